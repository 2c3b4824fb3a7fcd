#include "subjects/subjectinput.h"

#include "platform/pathsafety.h"
#include "subjects/subjects.h"

namespace qvo {

namespace {

const QString kInvalidInput = QStringLiteral("Invalid input !");

SubjectRefusal refuse(const char* message, SubjectField field) { return {QString::fromUtf8(message), field}; }

}  // namespace

QString missingInputText(SubjectField field) {
  QString how;
  switch (field) {
    case SubjectField::Keywords:
      how = QStringLiteral("The keywords are missing: type them in \"Keywords :\".");
      break;
    case SubjectField::Category:
      how = QStringLiteral("No category is chosen in \"Category :\": choose one, or add one to the list with the \"...\" "
                           "button beside it.");
      break;
    case SubjectField::Author:
      how = QStringLiteral("No author is chosen in \"Author :\": choose one, or add one to the organizations with the "
                           "\"...\" button beside it.");
      break;
    case SubjectField::Addressee:
      how = QStringLiteral("No addressee is chosen in \"Intended to :\": choose one, or add one to the organizations with "
                           "the \"...\" button beside \"Author :\".");
      break;
    case SubjectField::Year:
      how = QStringLiteral("The year is missing: type it in \"Year :\", with 4 digits.");
      break;
    case SubjectField::Privacy:
      how = QStringLiteral("No privacy is chosen in \"Privacy :\": choose one.");
      break;
    default:
      return kInvalidInput;
  }
  return kInvalidInput + u'\n' + how;
}

bool readInteger(const QString& text, int* value) {
  // Digits with an optional sign, nothing around them: the way the old
  // program read numbers (no blanks, no thousands separators).
  qsizetype i = 0;
  if (text.startsWith(u'+') || text.startsWith(u'-')) i = 1;
  if (i == text.size()) return false;
  for (qsizetype j = i; j < text.size(); ++j)
    if (text[j] < u'0' || text[j] > u'9') return false;
  bool ok = false;
  const int v = text.toInt(&ok, 10);
  if (ok && value != nullptr) *value = v;
  return ok;
}

bool isValidMainKeywords(const QString& keywords) {
  static const QString refused = QStringLiteral("\\/:*?\"<>|");
  for (const QChar c : keywords)
    if (refused.contains(c) || c.unicode() < 0x20 || c.unicode() == 0x7F) return false;
  return isValidEntryName(keywords);
}

SubjectRefusal CheckSubjectInput(SubjectInput& in) {
  // 1. The keywords line, trimmed.
  if (in.keywordsEditable) in.keywords = in.keywords.trimmed();
  // 2. Every required value given.
  // A value left empty is named, with how to give it.
  if (in.keywords.trimmed().isEmpty()) return {missingInputText(SubjectField::Keywords), SubjectField::Keywords};
  if (in.category.isEmpty()) return {missingInputText(SubjectField::Category), SubjectField::Category};
  if (in.author.isEmpty()) return {missingInputText(SubjectField::Author), SubjectField::Author};
  if (in.addressee.isEmpty()) return {missingInputText(SubjectField::Addressee), SubjectField::Addressee};
  int year = 0;
  if (in.year.isEmpty()) return {missingInputText(SubjectField::Year), SubjectField::Year};
  if (!readInteger(in.year, &year)) return {kInvalidInput, SubjectField::Year};
  if (in.privacy < 0) return {missingInputText(SubjectField::Privacy), SubjectField::Privacy};
  // 3. Four digits.
  if (year < 1000 || year > 9999) return refuse("Year must be 04 digits !", SubjectField::Year);
  // 4. The keywords name the content folder. A catalogued subject's keywords
  // are not checked: they already name its copied folder or file.
  if (in.keywordsEditable && !isValidMainKeywords(in.keywords))
    return refuse("Invalid letters in main keywords !", SubjectField::Keywords);
  // 5. The folio lies in a box.
  if (!in.folio.isEmpty()) {
    if (in.boxCode.isEmpty()) return refuse("Folio but no Box Code !", SubjectField::BoxCode);
    if (!readInteger(in.folio)) return refuse("Invalid Folio Number !", SubjectField::Folio);
  }
  // 6. A DVD range starts after a folio and has an end.
  if (!in.startDvd.isEmpty()) {
    if (in.folio.isEmpty()) return refuse("DVD N° but no Folio number !", SubjectField::Folio);
    if (in.endDvd.isEmpty()) return refuse("Start DVD N° but no End DVD N° !", SubjectField::EndDvd);
    if (!readInteger(in.startDvd)) return refuse("Invalid DVD Number !", SubjectField::StartDvd);
  }
  // 7. ... and a start.
  if (!in.endDvd.isEmpty()) {
    if (in.startDvd.isEmpty()) return refuse("End DVD N° but no Start DVD N° !", SubjectField::StartDvd);
    if (!readInteger(in.endDvd)) return refuse("Invalid End DVD Number !", SubjectField::EndDvd);
  }
  // 8. A new subject says whether it gets a folder.
  if (in.createFolderShown && in.createFolder < 0)
    return refuse("Create folder action is missing !", SubjectField::CreateFolder);
  // 9. No other subject with these keywords and year in the volume.
  if (SubjectExists(in.excludedId, in.duplicateVolume, in.keywords, QString::number(year)))
    return refuse("Subject already exists !", SubjectField::Keywords);
  return {};
}

}  // namespace qvo
