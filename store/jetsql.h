// The QVOCASE collation and the Jet functions (Format, IIf, IsNumeric and the
// case-insensitive "like") on a raw SQLite handle. Plain C++ on ICU, without
// Qt: the organizer registers them on its connections and the loadable
// extension (libqvocatalogue.so) registers the very same code in the sqlite3
// tool, Python or a database browser.
//
// Order is people's order, ICU's root collation at secondary strength: accented
// letters sort beside their base letter and case is ignored (abc, ÉCOLE, été,
// Zebra); texts that differ by an accent stay distinct ("ecole" and "école" are
// two keys, "Tax" and "tax" one); canonically equivalent texts (é as one
// character or as e with a combining accent) are equal.
#pragma once

#include <string>
#include <string_view>

struct sqlite3;
typedef struct UCollator UCollator;

namespace qvo::jet {

// Registers QVOCASE, like (two and three arguments), Format, IIf and IsNumeric.
// Returns an SQLite result code; on failure *error holds the message.
int registerAll(sqlite3* db, std::string* error);

// Names the order QVOCASE sorts in. It changes when ICU's root collation or our
// use of it changes; an index built under another name must be rebuilt.
const std::string& collationVersion();

// QVOCASE's comparison of two UTF-8 texts. One instance per connection: an ICU
// collator may not be used by two threads at once.
class TextOrder {
 public:
  TextOrder();  // throws std::runtime_error when ICU has no root collation
  ~TextOrder();
  TextOrder(const TextOrder&) = delete;
  TextOrder& operator=(const TextOrder&) = delete;

  // Negative, zero or positive. Texts whose ASCII characters decide it are
  // compared through a table drawn from the same collation; the rest by ICU.
  int compare(std::string_view a, std::string_view b) const;
  // The same comparison always through ICU (to prove the table agrees).
  int compareWithIcu(std::string_view a, std::string_view b) const;
  // Whether ICU's collation let us draw the ASCII table from it.
  static bool hasAsciiTable();

 private:
  UCollator* collator_;
};

// like (registered by registerAll): "%" matches any run of characters, "_"
// exactly one, and a character after the escape character matches only
// itself. Both texts are compared in their case-folded compatibility form
// (NFKC_Casefold): case, canonical equivalence and the compatibility forms
// QVOCASE also holds equal (ﬁ and fi, full-width letters, x² and x2) do not
// count, accents do. Being a search, it also finds "straße" as "STRASSE",
// which QVOCASE keeps apart. A "character" is a letter of the folded text with
// the combining marks that follow it, so "_" matches "é" however it is written
// (but ß folds to "ss", two of them).
//
// like's form of a text, its characters parted by "|". Latin texts are folded
// through a table drawn from ICU; icuOnly asks ICU itself (the table must agree).
std::u16string likeFoldedForm(std::string_view text, bool icuOnly = false);

// A number as the catalogue writes it: optional blanks, an optional sign,
// decimal digits with an optional "." fraction and exponent. Never read with
// the user's locale (1.5 is one and a half under a German locale too); no
// hexadecimal, infinities, NaN or numbers beyond the range of a double.
bool parseNumber(std::string_view text, double* out);

}  // namespace qvo::jet
