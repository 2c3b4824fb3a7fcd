// Writing a subject as the editor and the subject commands do: the values of
// one row, the new subject with its folders, the update, the content folder
// kept in step with the main keywords, and the lines of the text columns.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace qvo {

// The values the editor writes (req_new_record, req_update_record).
struct SubjectRecord {
  QString categorie;
  QString organisme;
  QString organisme_to;
  QString mots_cles;
  QString mots_cles_supp;
  int securite = 3;
  bool suivi = false;
  int annee = 0;
  QString code_conteneur;  // empty: none (NULL)
  QString folio;           // empty: none (NULL)
  QString num_dvd;         // a whole number, or empty for none (NULL)
  QString end_dvd;         // a whole number, or empty for none (NULL)
  QStringList urls;
  QString secret_data;  // as stored (sealed), empty for none
  QString notes;
};

// The selected result row's values, its secret data read afresh from the
// catalogue; nullopt when the results are empty.
std::optional<SubjectRecord> SelectedSubjectRecord();

// The lines of a text column: any line end splits, a last line end adds no
// empty line.
QStringList splitLines(const QString& text);
// Lines joined with CR LF, as the catalogue keeps its multi-line texts.
QString joinLines(const QStringList& lines);
// A memo's text with its line ends written as CR LF.
QString withCatalogueLineEnds(const QString& text);

// The text to store for the secret data box. A stored secret that could not
// be read was shown as an empty box: left untouched, it is kept as it was
// rather than lost.
QString SecretDataToStore(const QString& typed, const std::optional<QString>& shown, const QString& stored);

// The content folder of a subject of the current volume, base + VVVV/VVVV-NN/K;
// empty when the keywords name no folder inside the subject folder or when the
// path, its links followed, would lead out of the base.
QString ContentFolderInBase(const QString& base, qint64 volume, qint64 orderNumber, const QString& keywords);
// Makes the subject folder and its content folder (the subject folder alone
// when the keywords name no content folder inside the base). Returns the
// folders it made, deepest first; a failure is not reported.
QStringList MakeSubjectFolders(const QString& base, qint64 volume, qint64 orderNumber, const QString& keywords);
// Removes folders that MakeSubjectFolders made, as long as they are empty.
void RemoveMadeFolders(const QStringList& made);

// Inserts a new subject ("User", no files keywords). With a volume, the
// subject takes the volume's next order number and its folders are made in
// the common base. The row and its folders come together: when the catalogue
// refuses, the transaction is rolled back, the folders made are removed and
// the failure is thrown on. Returns the new subject's id (Last_ID).
qint64 InsertNewSubject(const SubjectRecord& record, std::optional<int> volume);
// Writes every value of the record to the subject (req_update_record); its
// volume, order number, source and files keywords stay as they are.
void UpdateSubject(qint64 id, const SubjectRecord& record);
// After the main keywords of a subject of the current volume changed: its
// content folder takes the new keywords as its name. Nothing happens when the
// names are the same, the old folder is missing, the new name is taken, or
// either path would leave the subject folder or the base; nothing is reported.
void RenameContentFolder(const QString& base, const QString& subjectFolder, const QString& oldKeywords,
                         const QString& newKeywords);

}  // namespace qvo
