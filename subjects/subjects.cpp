/*
 * Works out and prepares a subject's folder from catalogue rows, and answers questions about the
 * selected search result. The statements on DataModule1 are shared. Sujet is reloaded by id for
 * each folder lookup and then closed, Update_Volume_Sujet moves a subject, and Similar_Subjects is
 * left open with its matches. The functions without an argument read the current row of Recherche
 * through selectedRow, which gives null when there is no row, so each has a set answer with no
 * selection. No path is stored: folderOf builds it from the volume and order number, choosing the
 * common or the archive base by comparing the volume with the current volume.
 */
#include "subjects/subjects.h"

#include "platform/dialogs.h"
#include "store/config.h"
#include "store/datamodule.h"
#include "subjects/subjectfolders.h"
#include "subjects/subjectstore.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kNotFound = QStringLiteral("Not found");

// Closes before setting vid so the new parameter is used by Open; the shared Sujet is returned
// open, for the caller to read and then close.
qvo::Statement& reloadSubject(qint64 id) {
  qvo::Statement& q = *DataModule1->Sujet;
  q.Close();
  q.ParamByName(QStringLiteral("vid")) = id;
  q.Open();
  return q;
}

QString folderOf(const qvo::Statement& q) {
  const qvo::Field volume = q.FieldByName(QStringLiteral("volume"));
  // A null volume means the subject has no folder, and kNoFolder lets callers tell that from a
  // path. With 1003 as the current volume and order 7, the result is the common base followed by
  // 1003/1003-07.
  if (volume.isNull()) return kNoFolder;
  const qint64 v = volume.asInt64();
  return qvo::subjectFolder(
      qvo::subjectBase(v, CurrentVolume(), QvoConfig->commonBasePath, QvoConfig->archiveBasePath), v,
      q.FieldByName(QStringLiteral("num_ordre")).asInt64());
}

// The selected result row, or nullptr when there is none.
const qvo::Statement* selectedRow() {
  const qvo::Statement* r = DataModule1 ? DataModule1->Recherche : nullptr;
  // A closed statement, or one with no rows, has no current row to read fields from, so both tests
  // are needed.
  return r != nullptr && r->Active() && !r->IsEmpty() ? r : nullptr;
}

QString selectedText(const char* field) {
  const qvo::Statement* r = selectedRow();
  // With no selection the text is empty, which IsCatalogued and SourceHoldsSubjectItem take as no
  // known source.
  return r ? r->FieldByName(QString::fromUtf8(field)).asString() : QString();
}

}  // namespace

QString SubjectFolderPath(qint64 id) {
  qvo::Statement& q = reloadSubject(id);
  const QString path = folderOf(q);
  q.Close();
  return path;
}

void PlaceInCurrentVolume(qint64 id) {
  const int volume = CurrentVolume();
  // One past MaxOrderNumber's value: when it gives 12, the subject takes order 13 in the current
  // volume.
  const int order = MaxOrderNumber(volume) + 1;
  qvo::Statement& u = *DataModule1->Update_Volume_Sujet;
  u.ParamByName(QStringLiteral("vvolume")) = volume;
  u.ParamByName(QStringLiteral("vnum_ordre")) = order;
  u.ParamByName(QStringLiteral("vid")) = id;
  u.ExecSQL();
  // The keywords are read back after the update, to name the content folder.
  qvo::Statement& q = reloadSubject(id);
  const QString keywords = q.FieldByName(QStringLiteral("mots_cles")).asString();
  q.Close();
  // A failure to make the folders is not reported: the subject then shows
  // as "Not found" in the files panel. Nothing is made outside the base.
  qvo::MakeSubjectFolders(QvoConfig->commonBasePath, volume, order, keywords);
}

bool IsCatalogued() {
  const QString source = selectedText("source");
  return source == u"Folder" || source == u"File";
}

bool SourceHoldsSubjectItem(const QString& folder) {
  const QString source = selectedText("source");
  const QString keywords = selectedText("mots_cles");
  // Keywords that cannot name a single folder (empty, "..", or holding a separator) would let the
  // joined path point elsewhere, so they give false before any file-system test.
  if (!qvo::isContentFolderName(keywords)) return false;
  const QFileInfo item(withTrailingSeparator(folder) + keywords);
  if (source == u"Folder") return item.isDir();
  // A File source needs an existing entry that is not a folder; exists alone would also accept a
  // folder of that name.
  if (source == u"File") return item.exists() && !item.isDir();
  return false;
}

bool IsInCurrentVolume() {
  const qvo::Statement* r = selectedRow();
  if (r == nullptr) return true;  // no volume to compare
  const qvo::Field volume = r->FieldByName(QStringLiteral("volume"));
  // Both sides go through volumeText, so volumes are compared as four-digit texts, the same rule
  // subjectBase uses; a null volume counts as current.
  return volume.isNull() || qvo::volumeText(volume.asInt64()) == qvo::volumeText(CurrentVolume());
}

bool CheckSubjectBases() {
  const qvo::Statement* r = selectedRow();
  const bool noVolume = r == nullptr || r->FieldByName(QStringLiteral("volume")).isNull();
  if (noVolume) {
    qvo::ShowMessage(QStringLiteral("Subject has no folder !"));
    return false;
  }
  // Another volume lies in the archive base and passes without a check here.
  if (!IsInCurrentVolume()) return true;
  return CheckCommonBasePresent() && CheckArchiveBasePresent();
}

bool SubjectExists(const QString& excludedId, const QString& volume, const QString& keywords, const QString& year) {
  qvo::Statement& q = *DataModule1->Similar_Subjects;
  q.Close();
  q.ParamByName(QStringLiteral("vid")) = excludedId;
  q.ParamByName(QStringLiteral("vvolume")) = volume;
  q.ParamByName(QStringLiteral("vmots_cles")) = keywords;
  q.ParamByName(QStringLiteral("vannee")) = year;
  q.Open();
  // Any row is a duplicate; the statement stays open so the caller can read the matches.
  return !q.IsEmpty();
}

SubjectFiles ShowSubjectFiles() {
  const qvo::Statement* r = selectedRow();
  if (r == nullptr) return {};
  const QString path = SubjectFolderPath(r->FieldByName(QStringLiteral("id")).asInt64());
  // kNoFolder means no volume: nothing is listed and no label is shown.
  if (path == kNoFolder) return {};
  if (!QFileInfo(path).isDir()) return {QString(), kNotFound};
  const QString content = qvo::contentFolder(path, r->FieldByName(QStringLiteral("mots_cles")).asString());
  // An empty content path (keywords naming no folder) or a missing content folder falls back to
  // the subject folder, which was just found to exist.
  return {!content.isEmpty() && QFileInfo(content).isDir() ? content : path, QString()};
}
