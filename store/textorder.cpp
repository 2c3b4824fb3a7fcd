// QVOCASE: ICU's root collation at secondary strength, with ASCII texts on a
// table drawn from it. Part of the source the organizer and the loadable
// extension share (see jetsql.h).

#include "store/jetsql_p.h"

#include <unicode/ucol.h>
#include <unicode/uset.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <vector>

namespace qvo::jet {
namespace {

struct CollatorCloser {
  void operator()(UCollator* c) const { ucol_close(c); }
};
using CollatorPtr = std::unique_ptr<UCollator, CollatorCloser>;

// The root collation at secondary strength, with normalisation on so that
// text in any normal form (names from some file systems arrive decomposed)
// compares as its composed form.
CollatorPtr openCollator(UColAttributeValue strength = UCOL_SECONDARY) {
  UErrorCode status = U_ZERO_ERROR;
  CollatorPtr c(ucol_open("", &status));
  if (U_FAILURE(status)) return nullptr;
  ucol_setStrength(c.get(), strength);
  ucol_setAttribute(c.get(), UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
  if (U_FAILURE(status)) return nullptr;
  return c;
}

std::vector<std::uint8_t> sortKey(const UCollator* c, const UChar* s, int32_t n) {
  std::vector<std::uint8_t> key(32);
  int32_t len = ucol_getSortKey(c, s, n, key.data(), int32_t(key.size()));
  if (len > int32_t(key.size())) {
    key.resize(std::size_t(len));
    len = ucol_getSortKey(c, s, n, key.data(), len);
  }
  key.resize(std::size_t(std::max(len, 0)));
  return key;
}

// Where each ASCII character stands in the collation, drawn from ICU itself:
// characters ICU holds equal (a letter and its capital) share a rank, the
// ones it ignores (control characters) have none. Comparing the ranks of two
// ASCII texts gives ICU's answer only when every ASCII character is one
// collation element of its own: the table proves that, or stays unused.
struct AsciiOrder {
  std::array<std::uint8_t, 128> rank{};
  bool usable = false;
};

bool anyAsciiString(const USet* set) {
  UErrorCode status = U_ZERO_ERROR;
  const int32_t items = uset_getItemCount(set);
  std::vector<UChar> str(64);
  for (int32_t i = 0; i < items; ++i) {
    UChar32 start, end;
    status = U_ZERO_ERROR;
    int32_t len = uset_getItem(set, i, &start, &end, str.data(), int32_t(str.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) continue;  // a long string is not all ASCII we care for
    if (U_FAILURE(status)) return true;
    if (len == 0) {
      if (start < 0x80) return true;  // a range of single characters
      continue;
    }
    if (std::all_of(str.begin(), str.begin() + len, [](UChar u) { return u < 0x80; })) return true;
  }
  return false;
}

AsciiOrder buildAsciiOrder() {
  AsciiOrder out;
  CollatorPtr secondary = openCollator();
  CollatorPtr primary = openCollator(UCOL_PRIMARY);
  if (!secondary || !primary) return out;

  // No contraction, prefix or expansion may touch an ASCII-only string.
  UErrorCode status = U_ZERO_ERROR;
  USet* contractions = uset_openEmpty();
  USet* expansions = uset_openEmpty();
  ucol_getContractionsAndExpansions(secondary.get(), contractions, expansions, true, &status);
  const bool clean = U_SUCCESS(status) && !anyAsciiString(contractions) && !anyAsciiString(expansions);
  uset_close(contractions);
  uset_close(expansions);
  if (!clean) return out;

  const UChar none = 0;
  const auto emptyKey = sortKey(secondary.get(), &none, 0);
  const auto emptyPrimary = sortKey(primary.get(), &none, 0);
  std::array<std::vector<std::uint8_t>, 128> keys, primaries;
  for (int c = 0; c < 128; ++c) {
    const UChar u = UChar(c);
    keys[std::size_t(c)] = sortKey(secondary.get(), &u, 1);
    primaries[std::size_t(c)] = sortKey(primary.get(), &u, 1);
  }
  std::array<int, 128> byKey;
  std::iota(byKey.begin(), byKey.end(), 0);
  std::stable_sort(byKey.begin(), byKey.end(), [&](int a, int b) { return keys[std::size_t(a)] < keys[std::size_t(b)]; });

  int rank = 0;
  int previous = -1;  // the last character given a rank
  for (int c : byKey) {
    const auto& key = keys[std::size_t(c)];
    if (key == emptyKey) {
      if (primaries[std::size_t(c)] != emptyPrimary) return out;
      continue;  // ignored, as ICU ignores it
    }
    if (primaries[std::size_t(c)] == emptyPrimary) return out;  // an accent-like mark: not one element
    if (previous < 0 || key != keys[std::size_t(previous)]) {
      // A new rank must also be a new first-level weight, or a difference
      // of accents further on would outweigh it.
      if (previous >= 0 && !(primaries[std::size_t(previous)] < primaries[std::size_t(c)])) return out;
      if (++rank > 255) return out;
    }
    out.rank[std::size_t(c)] = std::uint8_t(rank);
    previous = c;
  }
  out.usable = true;
  return out;
}

const AsciiOrder& asciiOrder() {
  static const AsciiOrder order = buildAsciiOrder();
  return order;
}

// QVOCASE's answer from the ASCII table, when the ASCII characters read so far
// decide it: false as soon as a character beyond ASCII could change it. A
// mark after a character can turn it into another one ("=" and a combining
// long solidus are "≠"), so a difference counts only when the characters
// after both are ASCII too.
bool compareAscii(const AsciiOrder& order, std::string_view a, std::string_view b, int* result) {
  const auto* pa = reinterpret_cast<const unsigned char*>(a.data());
  const auto* pb = reinterpret_cast<const unsigned char*>(b.data());
  const std::size_t na = a.size(), nb = b.size();
  auto asciiAfter = [](const unsigned char* p, std::size_t at, std::size_t n) { return at + 1 >= n || p[at + 1] < 0x80; };
  std::size_t i = 0, j = 0;
  for (;;) {
    // Equal ASCII bytes rank alike: the common start of two texts needs no table.
    while (i < na && j < nb && pa[i] == pb[j] && pa[i] < 0x80) {
      ++i;
      ++j;
    }
    while (i < na && pa[i] < 0x80 && order.rank[pa[i]] == 0) ++i;
    while (j < nb && pb[j] < 0x80 && order.rank[pb[j]] == 0) ++j;
    const bool endA = i == na, endB = j == nb;
    if ((!endA && pa[i] >= 0x80) || (!endB && pb[j] >= 0x80)) return false;
    if (endA && endB) {
      *result = 0;
      return true;
    }
    if (endA || endB) {
      // The longer text has a letter more.
      if (endA ? !asciiAfter(pb, j, nb) : !asciiAfter(pa, i, na)) return false;
      *result = endA ? -1 : 1;
      return true;
    }
    const int ra = order.rank[pa[i]], rb = order.rank[pb[j]];
    if (ra != rb) {
      if (!asciiAfter(pa, i, na) || !asciiAfter(pb, j, nb)) return false;
      *result = ra < rb ? -1 : 1;
      return true;
    }
    ++i;
    ++j;
  }
}

}  // namespace

namespace detail {

int collate(void* order, int na, const void* a, int nb, const void* b) {
  return static_cast<const TextOrder*>(order)->compare(std::string_view(static_cast<const char*>(a), std::size_t(na)),
                                                        std::string_view(static_cast<const char*>(b), std::size_t(nb)));
}

void destroyOrder(void* order) { delete static_cast<TextOrder*>(order); }

void prepareOrder() {
  asciiOrder();
  collationVersion();
}

}  // namespace detail

TextOrder::TextOrder() : collator_(openCollator().release()) {
  if (collator_ == nullptr) throw std::runtime_error("ICU's root collation is not available");
}

TextOrder::~TextOrder() { ucol_close(collator_); }

int TextOrder::compare(std::string_view a, std::string_view b) const {
  const AsciiOrder& order = asciiOrder();
  int result;
  if (order.usable && compareAscii(order, a, b, &result)) return result;
  return compareWithIcu(a, b);
}

bool TextOrder::hasAsciiTable() { return asciiOrder().usable; }

int TextOrder::compareWithIcu(std::string_view a, std::string_view b) const {
  UErrorCode status = U_ZERO_ERROR;
  const UCollationResult r = ucol_strcollUTF8(collator_, a.empty() ? "" : a.data(), int32_t(a.size()),
                                              b.empty() ? "" : b.data(), int32_t(b.size()), &status);
  if (U_FAILURE(status)) {
    // Still a total order, so an index stays usable.
    const int c = a.compare(b);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
  }
  return r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0;
}

const std::string& collationVersion() {
  static const std::string version = [] {
    std::string v = "icu-root-secondary";
    if (CollatorPtr c = openCollator()) {
      UVersionInfo info;
      ucol_getVersion(c.get(), info);
      char text[U_MAX_VERSION_STRING_LENGTH];
      u_versionToString(info, text);
      v += ' ';
      v += text;
    }
    return v;
  }();
  return version;
}

}  // namespace qvo::jet
