#include "wikilinks/wikimanager.h"

#include "fsaux/fsaux.h"
#include "platform/dialogs.h"
#include "platform/services.h"
#include "store/config.h"
#include "store/datamodule.h"
#include "store/statement.h"
#include "wikibind/wikifiles.h"
#include "wikilinks/wikilibrary.h"

#include <QDate>
#include <QUrl>

namespace qvo {

namespace {

using T = ParamType;

const StatementDef kInsertWiki{
    "InsertWiki", "insert into wikis(wiki_name,created_on,image_id) values(:vwiki_name,:vcreated_on,0);",
    {{"vwiki_name", T::Text}, {"vcreated_on", T::Untyped}}};
const StatementDef kWikiNamed{"WikiNamed", "select wiki_name from wikis where wiki_name=:vwiki_name;", {{"vwiki_name", T::Text}}};
const StatementDef kRenameWiki{"RenameWiki", "update wikis set wiki_name=:vnew_wiki_name where wiki_name=:vold_wiki_name;",
                               {{"vnew_wiki_name", T::Text}, {"vold_wiki_name", T::Text}}};
const StatementDef kClearLinks{"ClearWikiLinks", "update qvo_data set wiki_name=null where wiki_name=:vwiki_name;",
                               {{"vwiki_name", T::Text}}};
const StatementDef kDeleteWiki{"DeleteWiki", "delete from wikis where wiki_name=:vwiki_name;", {{"vwiki_name", T::Text}}};
const StatementDef kAttachWiki{"AttachWiki", "update qvo_data set wiki_name=:vwiki_name where ID=:vsubject_id;",
                               {{"vwiki_name", T::Text}, {"vsubject_id", T::Integer}}};
const StatementDef kDetachWiki{"DetachWiki", "update qvo_data set wiki_name=null where ID=:vsubject_id;",
                               {{"vsubject_id", T::Integer}}};

// A statement in a query object of its own, run once and freed.
void run(const StatementDef& def, std::initializer_list<std::pair<const char*, QVariant>> values) {
  Statement q(DataModule1->ADOConnection1, def);
  for (const auto& [name, value] : values) q.ParamByName(QString::fromLatin1(name)) = value;
  q.ExecSQL();
}

// The catalogue's write lock, taken before the wiki library changes any
// file: a catalogue held by another program or that cannot be written stops
// the command before anything happened. Rolled back unless committed.
class CatalogueTransaction {
 public:
  CatalogueTransaction() : connection_(DataModule1->ADOConnection1) { connection_.execute(QStringLiteral("BEGIN IMMEDIATE;")); }
  ~CatalogueTransaction() { rollback(); }
  CatalogueTransaction(const CatalogueTransaction&) = delete;
  CatalogueTransaction& operator=(const CatalogueTransaction&) = delete;

  void commit() {
    connection_.execute(QStringLiteral("COMMIT;"));
    done_ = true;
  }
  void rollback() noexcept {
    if (done_) return;
    done_ = true;
    try {
      connection_.rollbackOpenTransaction();
    } catch (...) {
      // Nothing more can be done here; the failure that brought us here is
      // the one the user is told.
    }
  }

 private:
  Connection& connection_;
  bool done_ = false;
};

// The folder of every wiki, as the wiki library derives it.
QString wikisFolder() { return QvoConfig->commonBasePath + QStringLiteral("Wikis"); }

Statement& wikis() { return *DataModule1->Wikis; }
Statement& results() { return *DataModule1->Recherche; }
bool hasResults() { return results().Active() && !results().IsEmpty(); }
bool hasWikis() { return wikis().Active() && !wikis().IsEmpty(); }

bool wikiRowExists(const QString& name) {
  Statement q(DataModule1->ADOConnection1, kWikiNamed);
  q.ParamByName(QStringLiteral("vwiki_name")) = name;
  q.Open();
  return !q.IsEmpty();
}

qint64 subjectId() { return results().FieldByName(QStringLiteral("id")).asInt64(); }

// A name is checked before the library is called; a result other than "OK"
// is shown as the library wrote it. True when the library said "OK".
bool libraryAgrees(const QString& result) {
  if (result == kWikiOK) return true;
  ShowMessage(result);
  return false;
}

bool refuseName(const QString& name) {
  if (IsValidWikiName(name)) return false;
  ShowMessage(kInvalidWikiName);
  return true;
}

void reloadSubjectsIfAny(qint64 id, bool hadResults) {
  if (hadResults) ReloadSubjects(id);
}

}  // namespace

bool IsValidWikiName(const QString& name) {
  static const QString refused = QStringLiteral("\\/:*?\"<>|");
  for (const QChar c : name)
    if (refused.contains(c)) return false;
  return wiki::isValidWikiName(name);
}

void ReloadWikis() {
  wikis().Close();
  wikis().Open();
}

bool LocateWiki(const QString& name) {
  Statement& w = wikis();
  if (!w.Active()) w.Open();
  const int col = w.rows().columnIndex(QStringLiteral("wiki_name"));
  if (col < 0) return false;
  for (const Qt::CaseSensitivity cs : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
    for (int row = 0; row < w.RecordCount(); ++row) {
      if (w.rows().text(row, col).compare(name, cs) == 0) {
        w.SetRecNo(row + 1);
        return true;
      }
    }
  }
  return false;
}

QString SelectedWikiName() { return hasWikis() ? wikis().FieldByName(QStringLiteral("wiki_name")).asString() : QString(); }

void ReloadSubjects(qint64 id) {
  Statement& r = results();
  r.Close();
  r.Open();
  const int col = r.rows().columnIndex(QStringLiteral("id"));
  for (int row = 0; col >= 0 && row < r.RecordCount(); ++row) {
    if (r.rows().integer(row, col) == id) {
      r.SetRecNo(row + 1);
      return;
    }
  }
}

void CreateNewWiki() {
  const std::optional<QString> name =
      dialogs().input(InputRequest{QStringLiteral("Create new Wiki"), QStringLiteral("Wiki name : "), QString()});
  if (!name || refuseName(*name)) return;
  CatalogueTransaction transaction;
  // The row goes in first, inside the transaction: the library makes the
  // folder and starts the viewer on it, so it runs only once the catalogue
  // took the row. A refused row leaves nothing on disk and no viewer open on
  // a wiki that does not exist. A name the catalogue already holds is left to
  // the library, which refuses it in its own words before touching the disk.
  if (!wikiRowExists(*name)) run(kInsertWiki, {{"vwiki_name", *name}, {"vcreated_on", QDate::currentDate()}});
  if (!libraryAgrees(CallWikiLibrary(WikiOperation::Create, *name))) return;
  try {
    transaction.commit();
  } catch (...) {
    transaction.rollback();
    // The catalogue keeps no row for it: the new wiki's folder goes again.
    const QString folder = wikisFolder() + u'/' + *name;
    DelDir(reinterpret_cast<const char16_t*>(folder.utf16()));
    throw;
  }
  ReloadWikis();
  LocateWiki(*name);
}

void RenameSelectedWiki() {
  if (!hasWikis()) return;
  const QString oldName = SelectedWikiName();
  const std::optional<QString> newName =
      dialogs().input(InputRequest{QStringLiteral("Rename Wiki"), QStringLiteral("New Wiki name : "), oldName});
  if (!newName || *newName == oldName || refuseName(*newName)) return;
  const bool hadResults = hasResults();
  const qint64 id = hadResults ? subjectId() : 0;
  CatalogueTransaction transaction;
  if (!libraryAgrees(CallWikiLibrary(WikiOperation::Rename, oldName, *newName))) return;
  try {
    // The foreign key carries the new name into every linked subject.
    run(kRenameWiki, {{"vold_wiki_name", oldName}, {"vnew_wiki_name", *newName}});
    transaction.commit();
  } catch (...) {
    transaction.rollback();
    // The catalogue still knows the old name: so does the disk again, the
    // heading the rename put on the root page taken off.
    wiki::renameWikiFiles(wikisFolder(), *newName, oldName, [](const QStringList& lines) { return lines.mid(1); });
    throw;
  }
  ReloadWikis();
  LocateWiki(*newName);
  reloadSubjectsIfAny(id, hadResults);
}

void DeleteSelectedWiki() {
  if (!hasWikis()) return;
  const QString name = SelectedWikiName();
  if (refuseName(name)) return;
  const MessageRequest question{
      QStringLiteral("This will permanently delete the Wiki Directory !\r\nAll your Wiki files and notes will be "
                     "permanently deleted !\r\nAre you sure you want to delete the Wiki ") +
          name + QStringLiteral(" ?"),
      QStringLiteral("Delete selected Wiki : ") + name, MsgIcon::Warning, Yes | No, No, false};
  if (dialogs().message(question) != Yes) return;
  const bool hadResults = hasResults();
  const qint64 id = hadResults ? subjectId() : 0;
  // A deleted folder cannot come back: the rows go first, in the same
  // transaction, and are kept only when the library deleted the folder.
  CatalogueTransaction transaction;
  run(kClearLinks, {{"vwiki_name", name}});
  run(kDeleteWiki, {{"vwiki_name", name}});
  if (!libraryAgrees(CallWikiLibrary(WikiOperation::Delete, name))) return;
  transaction.commit();
  ReloadWikis();
  reloadSubjectsIfAny(id, hadResults);
}

void OpenSelectedWiki() {
  if (!hasWikis()) return;
  const QString name = SelectedWikiName();
  if (refuseName(name)) return;
  libraryAgrees(CallWikiLibrary(WikiOperation::Open, name));
}

bool AttachSelectedWiki() {
  if (!hasResults() || !hasWikis()) return false;
  const qint64 id = subjectId();
  run(kAttachWiki, {{"vwiki_name", SelectedWikiName()}, {"vsubject_id", id}});
  ReloadSubjects(id);
  return true;
}

QString SubjectWikiName() {
  return hasResults() ? results().FieldByName(QStringLiteral("wiki_name")).asString() : QString();
}

void OpenSubjectWiki() {
  const QString name = SubjectWikiName();
  if (name.isEmpty() || refuseName(name)) return;
  libraryAgrees(CallWikiLibrary(WikiOperation::Open, name));
}

void DetachSubjectWiki() {
  if (SubjectWikiName().isEmpty()) return;
  if (!AskYesNo(QStringLiteral("Detach linked Wiki from selected subject ?"), QStringLiteral("Detach linked Wiki"))) return;
  const qint64 id = subjectId();
  run(kDetachWiki, {{"vsubject_id", id}});
  ReloadSubjects(id);
}

std::optional<QString> SubjectWikiLinkText() {
  if (!hasResults()) return std::nullopt;
  const Field volume = results().FieldByName(QStringLiteral("volume"));
  if (volume.isNull()) {
    ShowMessage(QStringLiteral("No folder for this subject !"));
    return std::nullopt;
  }
  // One link per base: whichever holds the subject's folder now, one of them
  // still points at it after its volume is archived.
  const QString folder = QString::number(volume.asInt64()) + u'/' + results().FieldByName(QStringLiteral("code")).asString();
  const auto link = [&folder](const QString& base) {
    return QUrl::fromLocalFile(base + folder).toString(QUrl::FullyEncoded);
  };
  return QStringLiteral("Quarvo CBD Folder : ") + link(QvoConfig->commonBasePath) + QStringLiteral("\r\n\r\n") +
         QStringLiteral("Quarvo ABD Folder : ") + link(QvoConfig->archiveBasePath) + QStringLiteral("\r\n");
}

}  // namespace qvo
