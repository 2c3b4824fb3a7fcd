// like: "%" and "_" wildcards over case-folded compatibility forms, with ASCII
// and Latin texts on fast paths. Part of the source the organizer and the
// loadable extension share (see jetsql.h). No exception leaves a function
// SQLite calls.

#include "store/jetsql_p.h"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <emmintrin.h>

#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace qvo::jet {
namespace {

using detail::isAscii;
using detail::kLower;
using detail::textOf;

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
bool foldLatin(std::string_view utf8, Characters& out, const LatinFolds& folds = latinFolds()) {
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

// The plain form, where accents and case do not count: compatibility
// decomposition, combining marks dropped, case folded. Every character left
// is one code point.
std::u16string plainOf(const char16_t* units, int32_t length) {
  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2* nfkd = unorm2_getNFKDInstance(&status);
  if (U_FAILURE(status)) return {};
  std::u16string decomposed(std::size_t(length) * 3 + 8, u'\0');
  int32_t n = unorm2_normalize(nfkd, reinterpret_cast<const UChar*>(units), length,
                               reinterpret_cast<UChar*>(decomposed.data()), int32_t(decomposed.size()), &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    decomposed.resize(std::size_t(n));
    status = U_ZERO_ERROR;
    n = unorm2_normalize(nfkd, reinterpret_cast<const UChar*>(units), length, reinterpret_cast<UChar*>(decomposed.data()),
                         n, &status);
  }
  if (U_FAILURE(status)) return {};
  std::u16string kept;
  kept.reserve(std::size_t(n));
  for (int32_t i = 0; i < n;) {
    UChar32 c;
    U16_NEXT(decomposed.data(), i, n, c);
    if (u_charType(c) == U_NON_SPACING_MARK) continue;
    UChar buffer[2];
    int32_t k = 0;
    U16_APPEND_UNSAFE(buffer, k, c);
    kept.append(reinterpret_cast<const char16_t*>(buffer), std::size_t(k));
  }
  std::u16string folded(kept.size() * 3 + 8, u'\0');
  status = U_ZERO_ERROR;
  n = u_strFoldCase(reinterpret_cast<UChar*>(folded.data()), int32_t(folded.size()),
                    reinterpret_cast<const UChar*>(kept.data()), int32_t(kept.size()), U_FOLD_CASE_DEFAULT, &status);
  if (U_FAILURE(status)) return {};
  folded.resize(std::size_t(n));
  return folded;
}

LatinFolds buildPlainFolds() {
  LatinFolds folds;
  folds.length.fill(-1);
  for (char16_t c = 0; c < 0x300; ++c) {
    const std::u16string p = plainOf(&c, 1);
    if ((p.empty() && c != 0) || p.size() > 3 || std::any_of(p.begin(), p.end(), [](char16_t u) { return u >= 0x300; }))
      continue;
    std::copy(p.begin(), p.end(), folds.units[c].begin());
    folds.length[c] = std::int8_t(p.size());
  }
  return folds;
}

const LatinFolds& plainFolds() {
  static const LatinFolds folds = buildPlainFolds();
  return folds;
}

bool toPlainCharacters(std::string_view utf8, Characters& out) {
  if (foldLatin(utf8, out, plainFolds())) return true;
  thread_local std::u16string utf16;
  utf16.resize(utf8.size() + 1);
  int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strFromUTF8WithSub(reinterpret_cast<UChar*>(utf16.data()), int32_t(utf16.size()), &length,
                       utf8.empty() ? "" : utf8.data(), int32_t(utf8.size()), 0xFFFD, nullptr, &status);
  if (U_FAILURE(status)) return false;
  out.units = plainOf(utf16.data(), length);
  out.starts.clear();
  const int32_t n = int32_t(out.units.size());
  for (int32_t i = 0; i < n;) {
    out.starts.push_back(std::uint32_t(i));
    UChar32 c;
    U16_NEXT(out.units.data(), i, n, c);
  }
  out.starts.push_back(std::uint32_t(n));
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

// The search's keywords are "%word%": literal runs between "%", without "_"
// or an escape. Such a pattern matches when its runs are found in turn, the
// first at the start and the last at the end when no "%" frees them; the
// leftmost place of each run is as good as any.
struct Runs {
  std::vector<std::string> parts;  // folded, none empty
  bool anchoredStart = false;
  bool anchoredEnd = false;

  // From an ASCII pattern already folded; false for another shape.
  bool take(std::string_view folded) {
    if (folded.find('_') != std::string_view::npos) return false;
    // An empty pattern matches the empty text alone.
    anchoredStart = folded.empty() || folded.front() != '%';
    anchoredEnd = folded.empty() || folded.back() != '%';
    std::size_t i = 0;
    while (i < folded.size()) {
      const std::size_t j = std::min(folded.find('%', i), folded.size());
      if (j > i) parts.emplace_back(folded.substr(i, j - i));
      i = j + 1;
    }
    return true;
  }
};

bool sameFolded(const unsigned char* s, const std::string& part) {
  for (std::size_t k = 0; k < part.size(); ++k)
    if (kLower[s[k]] != (unsigned char)part[k]) return false;
  return true;
}

// Where part (folded) first lies in s[from, n), case aside; npos when
// nowhere. Sixteen places are tried at once for its first two letters.
std::size_t findFolded(const unsigned char* s, std::size_t n, std::size_t from, const std::string& part) {
  const std::size_t m = part.size();
  if (m > n || from > n - m) return std::string::npos;
  const std::size_t last = n - m;
  // A letter matches both cases: with 0x20 set, only its two forms equal it.
  const auto caseMask = [](unsigned char c) { return _mm_set1_epi8(c >= 'a' && c <= 'z' ? 0x20 : 0); };
  const unsigned char first = (unsigned char)part[0];
  const unsigned char second = m > 1 ? (unsigned char)part[1] : first;
  const std::size_t ahead = m > 1 ? 1 : 0;
  const __m128i mask1 = caseMask(first), want1 = _mm_set1_epi8(char(first));
  const __m128i mask2 = caseMask(second), want2 = _mm_set1_epi8(char(second));
  std::size_t i = from;
  for (; i + ahead + 16 <= n && i <= last; i += 16) {
    const __m128i a = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)), mask1);
    const __m128i b = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + ahead)), mask2);
    unsigned bits = unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, want1), _mm_cmpeq_epi8(b, want2))));
    while (bits != 0) {
      const std::size_t at = i + std::size_t(__builtin_ctz(bits));
      if (at > last) return std::string::npos;
      if (sameFolded(s + at, part)) return at;
      bits &= bits - 1;
    }
  }
  for (; i <= last; ++i)
    if (kLower[s[i]] == first && sameFolded(s + i, part)) return i;
  return std::string::npos;
}

bool runsMatch(const Runs& r, const unsigned char* s, std::size_t n) {
  if (r.parts.empty()) return !r.anchoredStart || n == 0;
  std::size_t pos = 0;
  const std::size_t count = r.parts.size();
  for (std::size_t i = 0; i < count; ++i) {
    const std::string& part = r.parts[i];
    const bool atStart = i == 0 && r.anchoredStart;
    const bool atEnd = i + 1 == count && r.anchoredEnd;
    if (atEnd) {
      // The last run ends the text, after what came before it.
      if (n < pos + part.size()) return false;
      if (atStart && n != part.size()) return false;
      return sameFolded(s + n - part.size(), part);
    }
    if (atStart) {
      if (n < part.size() || !sameFolded(s, part)) return false;
      pos = part.size();
      continue;
    }
    const std::size_t at = findFolded(s, n, pos, part);
    if (at == std::string::npos) return false;
    pos = at + part.size();
  }
  return true;
}

// A pattern made ready once per statement (SQLite keeps it while the pattern
// stays the same) in both forms: ASCII, and characters when a text needs them.
struct PreparedPattern {
  std::string source;
  std::string escapeSource;
  bool escapeOk = true;
  bool ascii = false;
  // Made of "%" alone: any text matches, without reading it (the search
  // passes "%" for every keyword it does not use).
  bool anything = false;
  AsciiPattern asciiForm;
  bool runsForm = false;
  Runs runs;
  bool charactersReady = false;
  bool charactersOk = false;
  CharacterPattern characterForm;
  // Accents aside too (plain_like).
  bool plain = false;

  bool form(std::string_view text, Characters& out) const { return plain ? toPlainCharacters(text, out) : toCharacters(text, out); }

  PreparedPattern(std::string_view pattern, std::string_view escape, bool plainForm = false)
      : source(pattern), escapeSource(escape), plain(plainForm) {
    ascii = isAscii(pattern) && isAscii(escape);
    anything = escape.empty() && !pattern.empty() &&
               std::all_of(pattern.begin(), pattern.end(), [](char c) { return c == '%'; });
    if (!ascii) return;
    asciiForm.folded.resize(pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) asciiForm.folded[i] = char(kLower[(unsigned char)pattern[i]]);
    if (!escape.empty()) {
      escapeOk = escape.size() == 1;
      asciiForm.escape = kLower[(unsigned char)escape[0]];
    } else {
      runsForm = runs.take(asciiForm.folded);
    }
  }
  bool sameAs(std::string_view pattern, std::string_view escape) const {
    return pattern == source && escape == escapeSource;
  }
  const CharacterPattern* characters() {
    if (!charactersReady) {
      charactersReady = true;
      Characters esc;
      charactersOk = form(source, characterForm.chars) && form(escapeSource, esc);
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
    if (anything) return true;
    if (ascii && isAscii(text)) {
      const auto* units = reinterpret_cast<const unsigned char*>(text.data());
      if (runsForm) return runsMatch(runs, units, text.size());
      return wildcardMatch(asciiForm, AsciiText{units, text.size()});
    }
    const CharacterPattern* p = characters();
    thread_local Characters t;
    if (p == nullptr || !form(text, t)) return false;
    if (p->chars.oneUnitEach() && p->escape.size() <= 1 && t.oneUnitEach())
      return wildcardMatch(UnitPattern{*p}, UnitText{t.units.data(), t.units.size()});
    return wildcardMatch(*p, t);
  }
};

void destroyPattern(void* p) { delete static_cast<PreparedPattern*>(p); }

}  // namespace

namespace detail {

namespace {

template <bool Plain>
void likeWith(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  // "X like Y escape Z" calls like(Y, X, Z): the pattern comes first.
  for (int i = 0; i < argc; ++i)
    if (sqlite3_value_type(argv[i]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  try {
    const std::string_view pattern = textOf(argv[0]);
    const std::string_view text = textOf(argv[1]);
    const std::string_view escape = argc == 3 ? textOf(argv[2]) : std::string_view();
    // "%" stands for a criterion left free (every row of a search meets
    // several): answered before anything is looked up.
    if (argc == 2 && pattern == "%") return sqlite3_result_int(ctx, 1);
    auto* prepared = static_cast<PreparedPattern*>(sqlite3_get_auxdata(ctx, 0));
    std::unique_ptr<PreparedPattern> fresh;
    if (prepared == nullptr || !prepared->sameAs(pattern, escape)) {
      fresh = std::make_unique<PreparedPattern>(pattern, escape, Plain);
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

}  // namespace

void likeFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) { likeWith<false>(ctx, argc, argv); }
void plainLikeFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) { likeWith<true>(ctx, argc, argv); }

void prepareLike() {
  latinFolds();
  plainFolds();
}

}  // namespace detail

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

}  // namespace qvo::jet
