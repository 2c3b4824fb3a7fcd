// The Jet functions the statement texts use, the Unicode-aware case-insensitive
// "like" and the QVOCASE collation, registered on every connection.

#include "store/connection.h"
#include "store/dberror.h"

#include <QChar>
#include <QString>
#include <sqlite3.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

namespace qvo {
namespace {

constexpr int kTrue = -1;  // Jet's yes
constexpr int kFalse = 0;

// UTF-8 decoding to case-folded code points, one at a time. Invalid bytes pass
// through as themselves so that comparisons stay total.
class FoldedReader {
 public:
  FoldedReader(const unsigned char* s, int n) : p_(s), end_(s + n) {}
  bool atEnd() const { return p_ >= end_; }
  char32_t next() {
    unsigned c = *p_++;
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    char32_t cp = extra == 3 ? (c & 0x07) : extra == 2 ? (c & 0x0F) : (c & 0x1F);
    if (extra == 0) return 0xDC00 + c;  // stray continuation byte
    for (int i = 0; i < extra; ++i) {
      if (p_ >= end_ || (*p_ & 0xC0) != 0x80) return 0xDC00 + c;
      cp = (cp << 6) | (*p_++ & 0x3F);
    }
    return QChar::toCaseFolded(cp);
  }

 private:
  const unsigned char* p_;
  const unsigned char* end_;
};

int compareFolded(const unsigned char* a, int na, const unsigned char* b, int nb) {
  FoldedReader ra(a, na), rb(b, nb);
  while (!ra.atEnd() && !rb.atEnd()) {
    char32_t ca = ra.next(), cb = rb.next();
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (ra.atEnd() && rb.atEnd()) return 0;
  return ra.atEnd() ? -1 : 1;
}

int qvocaseCollation(void*, int na, const void* a, int nb, const void* b) {
  return compareFolded(static_cast<const unsigned char*>(a), na, static_cast<const unsigned char*>(b), nb);
}

std::u32string folded(const unsigned char* s, int n) {
  std::u32string out;
  out.reserve(std::size_t(n));
  FoldedReader r(s, n);
  while (!r.atEnd()) out.push_back(r.next());
  return out;
}

// Wildcard match with "%" (any run) and "_" (one character); backtracks only to
// the last "%", so it runs in linear-times-pattern time at worst.
bool likeMatch(const std::u32string& pattern, const std::u32string& text, char32_t escape) {
  std::size_t p = 0, t = 0, starP = std::u32string::npos, starT = 0;
  while (t < text.size()) {
    if (p < pattern.size()) {
      char32_t pc = pattern[p];
      if (escape && pc == escape && p + 1 < pattern.size()) {
        if (pattern[p + 1] == text[t]) { p += 2; ++t; continue; }
      } else if (pc == U'%') {
        starP = p++;
        starT = t;
        continue;
      } else if (pc == U'_' || pc == text[t]) {
        ++p; ++t;
        continue;
      }
    }
    if (starP == std::u32string::npos) return false;
    p = starP + 1;
    t = ++starT;
  }
  while (p < pattern.size() && pattern[p] == U'%') ++p;
  return p == pattern.size();
}

void likeFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  // "X like Y" calls like(Y, X): the pattern comes first.
  for (int i = 0; i < argc; ++i)
    if (sqlite3_value_type(argv[i]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  auto pat = sqlite3_value_text(argv[0]);
  int npat = sqlite3_value_bytes(argv[0]);
  auto txt = sqlite3_value_text(argv[1]);
  int ntxt = sqlite3_value_bytes(argv[1]);
  char32_t escape = 0;
  if (argc == 3) {
    auto e = sqlite3_value_text(argv[2]);
    std::u32string esc = folded(e, sqlite3_value_bytes(argv[2]));
    if (esc.size() != 1) {
      sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
      return;
    }
    escape = esc[0];
  }
  sqlite3_result_int(ctx, likeMatch(folded(pat, npat), folded(txt, ntxt), escape) ? 1 : 0);
}

bool parseNumber(const unsigned char* s, int n, double* out) {
  std::string text(reinterpret_cast<const char*>(s), std::size_t(n));
  std::size_t b = text.find_first_not_of(" \t");
  std::size_t e = text.find_last_not_of(" \t");
  if (b == std::string::npos) return false;
  text = text.substr(b, e - b + 1);
  // Plain decimal numbers only: no hexadecimal, infinities or NaN.
  for (char c : text)
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
      return false;
  char* endp = nullptr;
  double v = std::strtod(text.c_str(), &endp);
  if (endp != text.c_str() + text.size()) return false;
  *out = v;
  return true;
}

// IsNumeric(x): Jet's yes when x is a number or a text that reads as one.
void isNumericFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  switch (sqlite3_value_type(argv[0])) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
      return sqlite3_result_int(ctx, kTrue);
    case SQLITE_TEXT: {
      double v;
      bool ok = parseNumber(sqlite3_value_text(argv[0]), sqlite3_value_bytes(argv[0]), &v);
      return sqlite3_result_int(ctx, ok ? kTrue : kFalse);
    }
    default:
      return sqlite3_result_int(ctx, kFalse);
  }
}

// IIf(condition, a, b): a when the condition is a non-zero number, else b.
void iifFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  bool cond = false;
  switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL: cond = false; break;
    case SQLITE_INTEGER: cond = sqlite3_value_int64(argv[0]) != 0; break;
    case SQLITE_FLOAT: cond = sqlite3_value_double(argv[0]) != 0.0; break;
    default: {
      double v;
      cond = parseNumber(sqlite3_value_text(argv[0]), sqlite3_value_bytes(argv[0]), &v) && v != 0.0;
    }
  }
  sqlite3_result_value(ctx, argv[cond ? 1 : 2]);
}

// Format(value, pattern) for the digit patterns the statements use ("0000",
// "0#"): every placeholder from the first "0" on shows a digit, so "0#" gives
// 7 as "07" while "#0" gives "7". A value that is not a number comes back as
// it is; NULL stays NULL.
void formatFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  sqlite3_value* v = argv[0];
  int type = sqlite3_value_type(v);
  if (type == SQLITE_NULL) return sqlite3_result_null(ctx);
  const char* pattern = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
  int minDigits = 0;
  bool digitPattern = pattern != nullptr && *pattern != 0;
  for (const char* c = pattern; c && *c; ++c) {
    if (*c != '0' && *c != '#') digitPattern = false;
    else if (*c == '0' || minDigits > 0) ++minDigits;
  }
  double number = 0;
  bool numeric = type == SQLITE_INTEGER || type == SQLITE_FLOAT ||
                 (type == SQLITE_TEXT && parseNumber(sqlite3_value_text(v), sqlite3_value_bytes(v), &number));
  if (!digitPattern || !numeric) return sqlite3_result_value(ctx, v);
  if (type != SQLITE_TEXT) number = sqlite3_value_double(v);
  long long n = type == SQLITE_INTEGER ? sqlite3_value_int64(v) : std::llround(number);
  std::string digits = std::to_string(n < 0 ? -n : n);
  if (int(digits.size()) < minDigits) digits.insert(0, std::size_t(minDigits) - digits.size(), '0');
  if (n < 0) digits.insert(0, 1, '-');
  sqlite3_result_text(ctx, digits.c_str(), int(digits.size()), SQLITE_TRANSIENT);
}

void check(sqlite3* db, int rc) {
  if (rc != SQLITE_OK) throw DbError(QString::fromUtf8(sqlite3_errmsg(db)));
}

}  // namespace

void registerJetFunctions(sqlite3* db) {
  constexpr int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
  check(db, sqlite3_create_collation(db, "QVOCASE", SQLITE_UTF8, nullptr, qvocaseCollation));
  check(db, sqlite3_create_function(db, "like", 2, flags, nullptr, likeFunction, nullptr, nullptr));
  check(db, sqlite3_create_function(db, "like", 3, flags, nullptr, likeFunction, nullptr, nullptr));
  check(db, sqlite3_create_function(db, "format", 2, flags, nullptr, formatFunction, nullptr, nullptr));
  check(db, sqlite3_create_function(db, "iif", 3, flags, nullptr, iifFunction, nullptr, nullptr));
  check(db, sqlite3_create_function(db, "isnumeric", 1, flags, nullptr, isNumericFunction, nullptr, nullptr));
}

}  // namespace qvo
