/*
 * Turns the editor's values into catalogue writes and keeps a subject's folders on disk in step
 * with them. bindRecord fills the parameters that req_new_record and req_update_record share,
 * turning empty texts into NULL. InsertNewSubject adds the volume, order and source inside a BEGIN
 * IMMEDIATE transaction and makes the folders before it commits, so a failure undoes both. Every
 * folder path comes from subjectFolder and contentFolder and is tested with isInsideFolder against
 * the base before anything is made or renamed. The line helpers convert between a QStringList and
 * the CR LF text the catalogue keeps.
 */
#include "subjects/subjectstore.h"

#include "platform/fileops.h"
#include "platform/pathsafety.h"
#include "protection/secretdata.h"
#include "store/config.h"
#include "store/datamodule.h"
#include "subjects/subjectfolders.h"
#include "subjects/subjectinput.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace qvo {

namespace {

// An empty text becomes a null QVariant, so the column gets NULL instead of an empty text.
QVariant textOrNull(const QString& text) { return text.isEmpty() ? QVariant() : QVariant(text); }

// Only a text that readInteger accepts becomes a number: "0999" binds 999, while "" or "12a" binds
// NULL.
QVariant numberOrNull(const QString& text) {
  int n = 0;
  return readInteger(text, &n) ? QVariant(n) : QVariant();
}

// The values both writing statements share.
void bindRecord(Statement& s, const SubjectRecord& r) {
  // The urls are joined with CR LF here, the form that splitLines reads back in
  // SelectedSubjectRecord.
  auto set = [&s](const char* name, const QVariant& value) { s.ParamByName(QString::fromUtf8(name)) = value; };
  set("vcategorie", r.categorie);
  set("vorganisme", r.organisme);
  set("vorganisme_to", r.organisme_to);
  set("vmots_cles", r.mots_cles);
  set("vmots_cles_supp", r.mots_cles_supp);
  set("vsecurite", r.securite);
  set("vsuivi", r.suivi);
  set("vannee", r.annee);
  set("vcode_conteneur", textOrNull(r.code_conteneur));
  set("vfolio", textOrNull(r.folio));
  set("vnum_dvd", numberOrNull(r.num_dvd));
  set("vend_dvd", numberOrNull(r.end_dvd));
  set("vurls", joinLines(r.urls));
  set("vsecret_data", r.secret_data);
  set("vnotes", r.notes);
}

// Opened afresh on each call so Last_ID reflects the latest insert, and closed once it has been
// read.
qint64 lastId() {
  Statement& q = *DataModule1->Last_ID;
  q.Close();
  q.Open();
  const qint64 id = q.FieldByName(QStringLiteral("last_id")).asInt64();
  q.Close();
  return id;
}

bool entryExists(const QString& path) {
  const QFileInfo info(path);
  // A dangling link fails QFileInfo's exists test but is still an entry; counting it stops
  // MakeSubjectFolders from treating the link's name as a folder it must make.
  return info.exists() || info.isSymLink();
}

}  // namespace

std::optional<SubjectRecord> SelectedSubjectRecord() {
  const Statement* r = DataModule1 ? DataModule1->Recherche : nullptr;
  if (r == nullptr || !r->Active() || r->IsEmpty()) return std::nullopt;
  auto text = [r](const char* field) { return r->FieldByName(QString::fromUtf8(field)).asString(); };
  SubjectRecord s;
  s.categorie = text("categorie");
  s.organisme = text("organisme");
  s.organisme_to = text("organisme_to");
  s.mots_cles = text("mots_cles");
  s.mots_cles_supp = text("mots_cles_supp");
  s.securite = r->FieldByName(QStringLiteral("securite")).asInteger();
  s.suivi = r->FieldByName(QStringLiteral("suivi")).asBoolean();
  s.annee = r->FieldByName(QStringLiteral("annee")).asInteger();
  s.code_conteneur = text("code_conteneur");
  s.folio = text("folio");
  s.num_dvd = text("num_dvd");
  s.end_dvd = text("end_dvd");
  s.urls = splitLines(text("urls"));
  // Empty lines are dropped, so a blank line between links adds no empty URL.
  s.urls.removeAll(QString());
  // Never the row's copy: a password change since the search sealed it anew.
  s.secret_data = StoredSecretData(r->FieldByName(QStringLiteral("id")).asInt64());
  s.notes = text("notes");
  return s;
}

QStringList splitLines(const QString& text) {
  static const QRegularExpression lineEnd(QStringLiteral("\r\n|\n|\r"));
  QStringList lines = text.split(lineEnd);
  // "a\r\nb\r\n" splits into a, b and an empty last item, which is dropped. An empty text splits
  // into one empty item, which is dropped too, so the list is empty.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

QString joinLines(const QStringList& lines) { return lines.join(QStringLiteral("\r\n")); }

QString withCatalogueLineEnds(const QString& text) {
  static const QRegularExpression lineEnd(QStringLiteral("\r\n|\n|\r"));
  // Unlike splitLines, this keeps the last line end: "a\nb\n" becomes "a\r\nb\r\n".
  return text.split(lineEnd).join(QStringLiteral("\r\n"));
}

QString SecretDataToStore(const QString& typed, const std::optional<QString>& shown, const QString& stored) {
  // In every case except an unreadable secret left empty, what was typed is sealed, an empty box
  // included.
  if (!shown && typed.isEmpty()) return stored;
  return SealSecretData(typed);
}

QString ContentFolderInBase(const QString& base, qint64 volume, qint64 orderNumber, const QString& keywords) {
  const QString content = contentFolder(subjectFolder(base, volume, orderNumber), keywords);
  // Beyond contentFolder's rule on names, the whole path must also stay inside the base.
  if (content.isEmpty() || !isInsideFolder(content, base)) return {};
  return content;
}

QStringList MakeSubjectFolders(const QString& base, qint64 volume, qint64 orderNumber, const QString& keywords) {
  const QString folder = subjectFolder(base, volume, orderNumber);
  const QString content = ContentFolderInBase(base, volume, orderNumber, keywords);
  // Making the content folder also makes the subject folder above it, so only one target is
  // needed.
  const QString target = content.isEmpty() ? folder : content;
  // Nothing is made outside the base, whatever links lie on the way.
  if (!isInsideFolder(target, base)) return {};
  QStringList missing;
  // Walks up one parent at a time and collects each path that is missing and still inside the
  // base. With only VVVV present, it collects VVVV/VVVV-NN/K and then VVVV/VVVV-NN, deepest first.
  for (QString p = target; !entryExists(p) && isInsideFolder(p, base); p = QFileInfo(p).path()) missing << p;
  // mkpath's result is not used; what was made is read back from the file system instead.
  QDir().mkpath(target);
  QStringList made;
  for (const QString& p : std::as_const(missing)) {
    const QFileInfo info(p);
    // Only a real folder counts as made, so RemoveMadeFolders never acts on a link or on a path
    // that is still missing.
    if (info.isDir() && !info.isSymLink()) made << p;
  }
  return made;
}

void RemoveMadeFolders(const QStringList& made) {
  // rmdir leaves folders that are not empty; because the list is deepest first, a content folder
  // is removed before its subject folder.
  for (const QString& p : made) QDir().rmdir(p);
}

qint64 InsertNewSubject(const SubjectRecord& record, std::optional<int> volume) {
  Connection& db = DataModule1->ADOConnection1;
  // IMMEDIATE takes SQLite's write lock at once, so no other writer can come between reading the
  // highest order number and the insert.
  db.execute(QStringLiteral("BEGIN IMMEDIATE;"));
  QStringList made;
  qint64 id = 0;
  try {
    Statement& s = *DataModule1->req_new_record;
    s.clearParams();
    bindRecord(s, record);
    std::optional<int> order;
    // Without a volume, the subject gets a NULL volume and order and no folders.
    if (volume) order = MaxOrderNumber(*volume) + 1;
    s.ParamByName(QStringLiteral("vvolume")) = volume ? QVariant(*volume) : QVariant();
    s.ParamByName(QStringLiteral("vnum_ordre")) = order ? QVariant(*order) : QVariant();
    s.ParamByName(QStringLiteral("vsource")) = QStringLiteral("User");
    // detail_contenu is stored as an empty text, not NULL.
    s.ParamByName(QStringLiteral("vdetail_contenu")) = QString(QLatin1String(""));
    s.ExecSQL();
    // A failure to make the folders is not reported: the subject then shows
    // as "Not found" in the files panel.
    if (volume) made = MakeSubjectFolders(QvoConfig->commonBasePath, *volume, *order, record.mots_cles);
    // Read within the transaction: once it is committed nothing may fail,
    // or a save tried again would store the subject twice.
    id = lastId();
    db.execute(QStringLiteral("COMMIT;"));
  } catch (...) {
    // made is still empty when the failure came before MakeSubjectFolders, so only folders from
    // this call are removed before the exception goes on to the caller.
    db.rollbackOpenTransaction();
    RemoveMadeFolders(made);
    throw;
  }
  return id;
}

void UpdateSubject(qint64 id, const SubjectRecord& record) {
  Statement& s = *DataModule1->req_update_record;
  // Cleared first so that no value left from an earlier call is bound.
  s.clearParams();
  bindRecord(s, record);
  s.ParamByName(QStringLiteral("vid")) = id;
  s.ExecSQL();
}

void RenameContentFolder(const QString& base, const QString& subjectFolder, const QString& oldKeywords,
                         const QString& newKeywords) {
  if (oldKeywords == newKeywords) return;
  const QString from = contentFolder(subjectFolder, oldKeywords);
  const QString to = contentFolder(subjectFolder, newKeywords);
  // Keywords that name no folder in the subject folder leave the disk as it is.
  if (from.isEmpty() || to.isEmpty()) return;
  // Only a real folder of the subject, inside the base, is renamed; a link
  // of that name could lead anywhere.
  const QFileInfo old(from);
  if (!old.isDir() || old.isSymLink()) return;
  // The subject folder must lie in the base, and both names must lie in the subject folder.
  if (!isInsideFolder(subjectFolder, base) || !isInsideFolder(from, subjectFolder) || !isInsideFolder(to, subjectFolder))
    return;
  (void)renameWithoutReplacing(from, to);
}

}  // namespace qvo
