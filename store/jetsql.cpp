// Built twice: into the organizer, linked with SQLite, and into the loadable
// extension, where every SQLite call goes through the host program's table
// of routines (QVO_SQLITE_EXTENSION). No exception leaves a function SQLite
// calls.

#include "store/jetsql.h"

#ifdef QVO_SQLITE_EXTENSION
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT3
#else
#include <sqlite3.h>
#endif

#include <unicode/uchar.h>
#include <unicode/ucol.h>
#include <unicode/unorm2.h>
#include <unicode/uset.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <numeric>
#include <stdexcept>
#include <vector>

namespace qvo::jet {
namespace {

constexpr int kTrue = -1;  // Jet's yes
constexpr int kFalse = 0;

std::string_view textOf(sqlite3_value* v) {
  const auto* s = reinterpret_cast<const char*>(sqlite3_value_text(v));
  return s ? std::string_view(s, std::size_t(sqlite3_value_bytes(v))) : std::string_view();
}

bool isAscii(std::string_view s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const std::size_t n = s.size();
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t w;
    std::memcpy(&w, p + i, sizeof w);
    if (w & 0x8080808080808080ULL) return false;
  }
  for (; i < n; ++i)
    if (p[i] & 0x80) return false;
  return true;
}

// ------------------------------------------------------------------ collation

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

int collate(void* arg, int na, const void* a, int nb, const void* b) {
  return static_cast<const TextOrder*>(arg)->compare(std::string_view(static_cast<const char*>(a), std::size_t(na)),
                                                      std::string_view(static_cast<const char*>(b), std::size_t(nb)));
}

void destroyOrder(void* arg) { delete static_cast<TextOrder*>(arg); }

// ------------------------------------------------------------------ like

const UNormalizer2* foldedForm() {
  static const UNormalizer2* form = [] {
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* n = unorm2_getNFKCCasefoldInstance(&status);
    return U_SUCCESS(status) ? n : nullptr;
  }();
  return form;
}

// A mark that belongs to the character before it: combining accents, spacing
// vowel signs, a joiner and the pictograph it joins.
bool joinsPrevious(UChar32 c, UChar32 previous) {
  if (c < 0x300) return false;
  switch (u_getIntPropertyValue(c, UCHAR_GRAPHEME_CLUSTER_BREAK)) {
    case U_GCB_EXTEND:
    case U_GCB_SPACING_MARK:
    case U_GCB_ZWJ:
      return true;
    default:
      return previous == 0x200D && u_hasBinaryProperty(c, UCHAR_EXTENDED_PICTOGRAPHIC);
  }
}

constexpr std::array<unsigned char, 256> kLower = [] {
  std::array<unsigned char, 256> t{};
  for (int c = 0; c < 256; ++c) t[std::size_t(c)] = (c >= 'A' && c <= 'Z') ? (unsigned char)(c + 32) : (unsigned char)c;
  return t;
}();

// A text in like's form, cut into characters.
struct Characters {
  std::u16string units;
  std::vector<std::uint32_t> starts;  // where each character starts, then the end
  std::size_t size() const { return starts.empty() ? 0 : starts.size() - 1; }
  // Every character is one unit: the units can be matched as they are.
  bool oneUnitEach() const { return size() == units.size(); }
  std::u16string_view at(std::size_t i) const {
    return std::u16string_view(units).substr(starts[i], starts[i + 1] - starts[i]);
  }
};

// The folded forms of the code points below U+0300 (ASCII, Latin letters with
// their accented forms, Latin-1 signs) whose folded form is made of such code
// points too. No combining mark comes before U+0300, so a text made of them
// folds character by character and each unit is a character of its own.
struct LatinFolds {
  std::array<std::array<char16_t, 3>, 0x300> units{};
  std::array<std::int8_t, 0x300> length{};  // -1: ask ICU
};

LatinFolds buildLatinFolds() {
  LatinFolds folds;
  folds.length.fill(-1);
  const UNormalizer2* form = foldedForm();
  if (form == nullptr) return folds;
  for (UChar c = 0; c < 0x300; ++c) {
    UChar folded[8];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n = unorm2_normalize(form, &c, 1, folded, 8, &status);
    if (U_FAILURE(status) || n > 3 || std::any_of(folded, folded + n, [](UChar u) { return u >= 0x300; })) continue;
    std::copy(folded, folded + n, folds.units[c].begin());
    folds.length[c] = std::int8_t(n);
  }
  return folds;
}

const LatinFolds& latinFolds() {
  static const LatinFolds folds = buildLatinFolds();
  return folds;
}

// The folded form through the table; false when the text needs ICU.
bool foldLatin(std::string_view utf8, Characters& out) {
  const LatinFolds& folds = latinFolds();
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  const std::size_t n = utf8.size();
  out.units.clear();
  out.starts.clear();
  for (std::size_t i = 0; i < n;) {
    unsigned cp = p[i];
    if (cp < 0x80) {
      ++i;
    } else if (cp >= 0xC2 && cp <= 0xCB && i + 1 < n && (p[i + 1] & 0xC0) == 0x80) {
      cp = ((cp & 0x1F) << 6) | (p[i + 1] & 0x3F);
      i += 2;
    } else {
      return false;
    }
    const int length = folds.length[cp];
    if (length < 0) return false;
    for (int k = 0; k < length; ++k) {
      out.starts.push_back(std::uint32_t(out.units.size()));
      out.units.push_back(folds.units[cp][std::size_t(k)]);
    }
  }
  out.starts.push_back(std::uint32_t(out.units.size()));
  return true;
}

bool toCharacters(std::string_view utf8, Characters& out, bool icuOnly = false) {
  if (!icuOnly && foldLatin(utf8, out)) return true;
  const UNormalizer2* form = foldedForm();
  if (form == nullptr) return false;
  thread_local std::u16string utf16;
  utf16.resize(utf8.size() + 1);
  int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strFromUTF8WithSub(utf16.data(), int32_t(utf16.size()), &length, utf8.empty() ? "" : utf8.data(),
                       int32_t(utf8.size()), 0xFFFD, nullptr, &status);
  if (U_FAILURE(status)) return false;
  out.units.resize(std::size_t(length) + std::size_t(length) / 2 + 8);
  status = U_ZERO_ERROR;
  int32_t n = unorm2_normalize(form, utf16.data(), length, out.units.data(), int32_t(out.units.size()), &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    out.units.resize(std::size_t(n));
    status = U_ZERO_ERROR;
    n = unorm2_normalize(form, utf16.data(), length, out.units.data(), n, &status);
  }
  if (U_FAILURE(status)) return false;
  out.units.resize(std::size_t(n));
  out.starts.clear();
  UChar32 previous = 0;
  for (int32_t i = 0; i < n;) {
    const int32_t start = i;
    UChar32 c;
    U16_NEXT(out.units.data(), i, n, c);
    if (out.starts.empty() || !joinsPrevious(c, previous)) out.starts.push_back(std::uint32_t(start));
    previous = c;
  }
  out.starts.push_back(std::uint32_t(n));
  return true;
}

// "%" matches any run, "_" one unit, the escape makes the next unit literal.
// Backtracks only to the last "%", so it takes at worst text times pattern.
template <class Pattern, class Text>
bool wildcardMatch(const Pattern& p, const Text& t) {
  constexpr std::size_t npos = std::size_t(-1);
  std::size_t pi = 0, ti = 0, starP = npos, starT = 0;
  const std::size_t np = p.size(), nt = t.size();
  while (ti < nt) {
    if (pi < np) {
      if (p.isEscape(pi)) {
        // An escape at the end of the pattern matches nothing, as in SQLite.
        if (pi + 1 < np && p.same(pi + 1, t, ti)) {
          pi += 2;
          ++ti;
          continue;
        }
      } else if (p.isPercent(pi)) {
        starP = pi++;
        starT = ti;
        continue;
      } else if (p.isUnderscore(pi) || p.same(pi, t, ti)) {
        ++pi;
        ++ti;
        continue;
      }
    }
    if (starP == npos) return false;
    pi = starP + 1;
    ti = ++starT;
  }
  while (pi < np && p.isPercent(pi)) ++pi;
  return pi == np;
}

struct AsciiText {
  const unsigned char* s;
  std::size_t n;
  std::size_t size() const { return n; }
};

struct AsciiPattern {
  std::string folded;
  int escape = -1;
  std::size_t size() const { return folded.size(); }
  bool isEscape(std::size_t i) const { return escape >= 0 && (unsigned char)folded[i] == escape; }
  bool isPercent(std::size_t i) const { return folded[i] == '%'; }
  bool isUnderscore(std::size_t i) const { return folded[i] == '_'; }
  bool same(std::size_t i, const AsciiText& t, std::size_t j) const { return (unsigned char)folded[i] == kLower[t.s[j]]; }
};

struct CharacterPattern {
  Characters chars;
  std::u16string escape;  // empty: none
  std::size_t size() const { return chars.size(); }
  bool isEscape(std::size_t i) const { return !escape.empty() && chars.at(i) == escape; }
  bool isPercent(std::size_t i) const { return chars.at(i) == u"%"; }
  bool isUnderscore(std::size_t i) const { return chars.at(i) == u"_"; }
  bool same(std::size_t i, const Characters& t, std::size_t j) const { return chars.at(i) == t.at(j); }
};

// The common case of the above: pattern, escape and text all of one-unit
// characters (accented letters written composed), matched unit by unit.
struct UnitText {
  const char16_t* units;
  std::size_t n;
  std::size_t size() const { return n; }
};

struct UnitPattern {
  const CharacterPattern& p;
  std::size_t size() const { return p.chars.units.size(); }
  bool isEscape(std::size_t i) const { return !p.escape.empty() && p.chars.units[i] == p.escape[0]; }
  bool isPercent(std::size_t i) const { return p.chars.units[i] == u'%'; }
  bool isUnderscore(std::size_t i) const { return p.chars.units[i] == u'_'; }
  bool same(std::size_t i, const UnitText& t, std::size_t j) const { return p.chars.units[i] == t.units[j]; }
};

// A pattern made ready once per statement (SQLite keeps it while the pattern
// stays the same) in both forms: ASCII, and characters when a text needs them.
struct PreparedPattern {
  std::string source;
  std::string escapeSource;
  bool escapeOk = true;
  bool ascii = false;
  AsciiPattern asciiForm;
  bool charactersReady = false;
  bool charactersOk = false;
  CharacterPattern characterForm;

  PreparedPattern(std::string_view pattern, std::string_view escape) : source(pattern), escapeSource(escape) {
    ascii = isAscii(pattern) && isAscii(escape);
    if (!ascii) return;
    asciiForm.folded.resize(pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) asciiForm.folded[i] = char(kLower[(unsigned char)pattern[i]]);
    if (!escape.empty()) {
      escapeOk = escape.size() == 1;
      asciiForm.escape = kLower[(unsigned char)escape[0]];
    }
  }
  bool sameAs(std::string_view pattern, std::string_view escape) const {
    return pattern == source && escape == escapeSource;
  }
  const CharacterPattern* characters() {
    if (!charactersReady) {
      charactersReady = true;
      Characters esc;
      charactersOk = toCharacters(source, characterForm.chars) && toCharacters(escapeSource, esc);
      if (charactersOk && !escapeSource.empty()) {
        escapeOk = esc.size() == 1;
        characterForm.escape = escapeOk ? std::u16string(esc.at(0)) : std::u16string();
      }
    }
    return charactersOk ? &characterForm : nullptr;
  }
  bool validEscape() {
    if (!ascii) characters();
    return escapeOk;
  }
  bool matches(std::string_view text) {
    if (ascii && isAscii(text))
      return wildcardMatch(asciiForm, AsciiText{reinterpret_cast<const unsigned char*>(text.data()), text.size()});
    const CharacterPattern* p = characters();
    thread_local Characters t;
    if (p == nullptr || !toCharacters(text, t)) return false;
    if (p->chars.oneUnitEach() && p->escape.size() <= 1 && t.oneUnitEach())
      return wildcardMatch(UnitPattern{*p}, UnitText{t.units.data(), t.units.size()});
    return wildcardMatch(*p, t);
  }
};

void destroyPattern(void* p) { delete static_cast<PreparedPattern*>(p); }

void likeFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  // "X like Y escape Z" calls like(Y, X, Z): the pattern comes first.
  for (int i = 0; i < argc; ++i)
    if (sqlite3_value_type(argv[i]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  try {
    const std::string_view pattern = textOf(argv[0]);
    const std::string_view text = textOf(argv[1]);
    const std::string_view escape = argc == 3 ? textOf(argv[2]) : std::string_view();
    auto* prepared = static_cast<PreparedPattern*>(sqlite3_get_auxdata(ctx, 0));
    std::unique_ptr<PreparedPattern> fresh;
    if (prepared == nullptr || !prepared->sameAs(pattern, escape)) {
      fresh = std::make_unique<PreparedPattern>(pattern, escape);
      prepared = fresh.get();
    }
    if (argc == 3 && (escape.empty() || !prepared->validEscape())) {
      sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
      return;
    }
    sqlite3_result_int(ctx, prepared->matches(text) ? 1 : 0);
    // Last: SQLite may let go of the pattern at once.
    if (fresh) sqlite3_set_auxdata(ctx, 0, fresh.release(), destroyPattern);
  } catch (const std::bad_alloc&) {
    sqlite3_result_error_nomem(ctx);
  }
}

// ------------------------------------------------------------------ numbers

std::string_view trimmed(std::string_view s) {
  const std::size_t b = s.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

// Drops a leading "+", which from_chars does not read; false for a sign
// after it or nothing at all.
bool withoutPlus(std::string_view& s) {
  if (!s.empty() && s[0] == '+') {
    s.remove_prefix(1);
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) return false;
  }
  return !s.empty();
}

// A whole number written with digits only (and a sign), within 64 bits.
bool parseInteger(std::string_view text, std::int64_t* out) {
  std::string_view s = trimmed(text);
  if (!withoutPlus(s)) return false;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), *out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// Digits of a whole number, at least minDigits of them, and the sign.
std::string withSign(bool negative, std::string digits, int minDigits) {
  if (int(digits.size()) < minDigits) digits.insert(0, std::size_t(minDigits) - digits.size(), '0');
  if (negative) digits.insert(0, 1, '-');
  return digits;
}

std::string formatInteger(std::int64_t n, int minDigits) {
  // The magnitude in unsigned arithmetic: -INT64_MIN does not fit in 64 bits.
  const std::uint64_t magnitude = n < 0 ? std::uint64_t(0) - std::uint64_t(n) : std::uint64_t(n);
  return withSign(n < 0, std::to_string(magnitude), minDigits);
}

// A finite real, rounded half away from zero. One beyond the 64-bit range
// shows every digit of its rounded value.
std::string formatReal(double x, int minDigits) {
  const double r = std::round(x);
  if (r >= -9223372036854775808.0 && r < 9223372036854775808.0) return formatInteger(std::int64_t(r), minDigits);
  char buf[400];
  const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(r), std::chars_format::fixed, 0);
  return withSign(r < 0, std::string(buf, res.ptr), minDigits);
}

// IsNumeric(x): Jet's yes when x is a number or a text that reads as one.
void isNumericFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  switch (sqlite3_value_type(argv[0])) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
      return sqlite3_result_int(ctx, kTrue);
    case SQLITE_TEXT: {
      double v;
      return sqlite3_result_int(ctx, parseNumber(textOf(argv[0]), &v) ? kTrue : kFalse);
    }
    default:
      return sqlite3_result_int(ctx, kFalse);
  }
}

// IIf(condition, a, b): a when the condition is a non-zero number, else b.
void iifFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  bool cond = false;
  switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL:
      break;
    case SQLITE_INTEGER:
      cond = sqlite3_value_int64(argv[0]) != 0;
      break;
    case SQLITE_FLOAT:
      cond = sqlite3_value_double(argv[0]) != 0.0;
      break;
    default: {
      double v;
      cond = parseNumber(textOf(argv[0]), &v) && v != 0.0;
    }
  }
  sqlite3_result_value(ctx, argv[cond ? 1 : 2]);
}

// Format(value, pattern) for the digit patterns the statements use ("0000",
// "0#"): every placeholder from the first "0" on shows a digit, so "0#" gives
// 7 as "07" while "#0" gives "7". A value that is not a number comes back as
// it is, and so does an infinity; NULL stays NULL.
void formatFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  sqlite3_value* v = argv[0];
  const int type = sqlite3_value_type(v);
  if (type == SQLITE_NULL) return sqlite3_result_null(ctx);
  const std::string_view pattern = textOf(argv[1]);
  int minDigits = 0;
  bool digitPattern = !pattern.empty();
  for (char c : pattern) {
    if (c != '0' && c != '#') digitPattern = false;
    else if (c == '0' || minDigits > 0) ++minDigits;
  }
  if (!digitPattern) return sqlite3_result_value(ctx, v);
  try {
    std::string shown;
    std::int64_t whole;
    double real;
    if (type == SQLITE_INTEGER) {
      shown = formatInteger(sqlite3_value_int64(v), minDigits);
    } else if (type == SQLITE_FLOAT && std::isfinite(real = sqlite3_value_double(v))) {
      shown = formatReal(real, minDigits);
    } else if (type == SQLITE_TEXT && parseInteger(textOf(v), &whole)) {
      shown = formatInteger(whole, minDigits);
    } else if (type == SQLITE_TEXT && parseNumber(textOf(v), &real)) {
      shown = formatReal(real, minDigits);
    } else {
      return sqlite3_result_value(ctx, v);
    }
    sqlite3_result_text(ctx, shown.data(), int(shown.size()), SQLITE_TRANSIENT);
  } catch (const std::bad_alloc&) {
    sqlite3_result_error_nomem(ctx);
  }
}

int failure(sqlite3* db, int rc, std::string* error) {
  if (error) *error = sqlite3_errmsg(db);
  return rc;
}

}  // namespace

// ------------------------------------------------------------------ public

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

bool likeEscapeIsValid(std::string_view escape) {
  PreparedPattern p({}, escape);
  return p.validEscape();
}

std::u16string likeFoldedForm(std::string_view text, bool icuOnly) {
  Characters c;
  if (!toCharacters(text, c, icuOnly)) return u"(no form)";
  // The cuts between characters shown as "|".
  std::u16string shown;
  for (std::size_t i = 0; i < c.size(); ++i) {
    if (i > 0) shown += u'|';
    shown += c.at(i);
  }
  return shown;
}

bool likeMatches(std::string_view pattern, std::string_view text, std::string_view escape) {
  PreparedPattern p(pattern, escape);
  return p.validEscape() && p.matches(text);
}

bool parseNumber(std::string_view text, double* out) {
  std::string_view s = trimmed(text);
  // Plain decimal numbers only: no hexadecimal, infinities or NaN.
  for (char c : s)
    if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E')) return false;
  if (!withoutPlus(s)) return false;
  double v;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

int registerAll(sqlite3* db, std::string* error) {
  try {
    // The shared tables are made once, here, rather than inside a comparison.
    asciiOrder();
    latinFolds();
    collationVersion();
    auto order = std::make_unique<TextOrder>();
    int rc = sqlite3_create_collation_v2(db, "QVOCASE", SQLITE_UTF8, order.get(), collate, destroyOrder);
    if (rc != SQLITE_OK) return failure(db, rc, error);  // SQLite did not take the collator
    order.release();
    constexpr int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    using Function = void (*)(sqlite3_context*, int, sqlite3_value**);
    const struct {
      const char* name;
      int args;
      Function function;
    } functions[] = {
        {"like", 2, likeFunction},     {"like", 3, likeFunction}, {"format", 2, formatFunction},
        {"iif", 3, iifFunction},       {"isnumeric", 1, isNumericFunction},
    };
    for (const auto& f : functions) {
      rc = sqlite3_create_function_v2(db, f.name, f.args, flags, nullptr, f.function, nullptr, nullptr, nullptr);
      if (rc != SQLITE_OK) return failure(db, rc, error);
    }
    return SQLITE_OK;
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return SQLITE_ERROR;
  }
}

}  // namespace qvo::jet
