// What the parts of the Jet SQL source share: the SQLite interface (the
// library itself, or the host program's routines in the loadable extension,
// QVO_SQLITE_EXTENSION) and the pieces registerAll puts together. Not for
// other users.
#pragma once

#include "store/jetsql.h"

#ifdef QVO_SQLITE_EXTENSION
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT3
#else
#include <sqlite3.h>
#endif

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace qvo::jet::detail {

inline std::string_view textOf(sqlite3_value* v) {
  const auto* s = reinterpret_cast<const char*>(sqlite3_value_text(v));
  return s ? std::string_view(s, std::size_t(sqlite3_value_bytes(v))) : std::string_view();
}

inline bool isAscii(std::string_view s) {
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

// ASCII capitals to small letters, every other byte as it is.
inline constexpr std::array<unsigned char, 256> kLower = [] {
  std::array<unsigned char, 256> t{};
  for (int c = 0; c < 256; ++c) t[std::size_t(c)] = (c >= 'A' && c <= 'Z') ? (unsigned char)(c + 32) : (unsigned char)c;
  return t;
}();

// QVOCASE (textorder.cpp): the comparison SQLite calls with a TextOrder, its
// release, and the tables every connection shares, made once.
int collate(void* order, int na, const void* a, int nb, const void* b);
void destroyOrder(void* order);
void prepareOrder();

// like (jetlike.cpp), and its shared tables.
void likeFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv);
// plain_like(pattern, text[, escape]): like with accents aside too, for the
// search's keywords ("impots" matches "Impôts", NFC or NFD).
void plainLikeFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void prepareLike();

}  // namespace qvo::jet::detail
