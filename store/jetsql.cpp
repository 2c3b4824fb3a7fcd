// The Jet functions Format, IIf and IsNumeric, and the registration of every
// function and the collation. Built twice: into the organizer, linked with
// SQLite, and into the loadable extension, where every SQLite call goes
// through the host program's routines (see jetsql_p.h). No exception leaves a
// function SQLite calls.

#include "store/jetsql_p.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <string>

namespace qvo::jet {
namespace {

using detail::textOf;

constexpr int kTrue = -1;  // Jet's yes
constexpr int kFalse = 0;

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
    detail::prepareOrder();
    detail::prepareLike();
    auto order = std::make_unique<TextOrder>();
    int rc = sqlite3_create_collation_v2(db, "QVOCASE", SQLITE_UTF8, order.get(), detail::collate, detail::destroyOrder);
    if (rc != SQLITE_OK) return failure(db, rc, error);  // SQLite did not take the collator
    order.release();
    constexpr int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    using Function = void (*)(sqlite3_context*, int, sqlite3_value**);
    const struct {
      const char* name;
      int args;
      Function function;
    } functions[] = {
        {"like", 2, detail::likeFunction}, {"like", 3, detail::likeFunction}, {"format", 2, formatFunction},
        {"plain_like", 2, detail::plainLikeFunction}, {"plain_like", 3, detail::plainLikeFunction},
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
