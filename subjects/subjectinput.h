// What the subject editor checks when it is closed with OK: the values as
// the user typed them, and the first rule they break, with its message and
// the control to put the focus in.
#pragma once

#include <QString>

namespace qvo {

// The editor's values, as typed.
struct SubjectInput {
  QString keywords;
  QString category;
  QString author;
  QString addressee;
  QString year;
  int privacy = -1;  // item position, -1 when none is chosen
  QString boxCode;
  QString folio;
  QString startDvd;
  QString endDvd;
  // The keywords line can be changed (a subject the user made). A catalogued
  // subject's keywords name its copied folder or file: they stay as stored.
  bool keywordsEditable = true;
  // "Create Folder :" is shown (a new subject) and which item is chosen (-1: none).
  bool createFolderShown = false;
  int createFolder = -1;
  // The duplicate test's hidden values: the id it ignores ("-1" for a new
  // subject) and the volume it looks in.
  QString excludedId = QStringLiteral("-1");
  QString duplicateVolume;
};

// The control a refusal puts the focus in.
enum class SubjectField { None, Keywords, Category, Author, Addressee, Year, Privacy, BoxCode, Folio, StartDvd, EndDvd, CreateFolder };

struct SubjectRefusal {
  QString message;  // empty when the input is accepted
  SubjectField field = SubjectField::None;
  explicit operator bool() const { return !message.isEmpty(); }
};

// A whole number as the editor reads one ("0999" reads as 999); false for
// anything else, an empty text included.
[[nodiscard]] bool readInteger(const QString& text, int* value = nullptr);

// True when the main keywords can name a content folder: none of
// \ / : * ? " < > | nor a control character, not "." or "..", and a name
// the file system takes (at most 255 bytes).
[[nodiscard]] bool isValidMainKeywords(const QString& keywords);

// "Invalid input !" for a value left empty, with a second line naming the
// input and how to give it (for a list, how to add a value to it). Field is
// one of Keywords, Category, Author, Addressee, Year, Privacy; the editor and
// the cataloguer label these inputs alike.
QString missingInputText(SubjectField field);

// The nine checks, in order; the first that fails decides. The keywords are
// trimmed first (when the line can be changed) and the caller writes them
// back into the line. The last check looks in the catalogue for another
// subject with the same keywords and year (Similar_Subjects stays open).
SubjectRefusal CheckSubjectInput(SubjectInput& input);

}  // namespace qvo
