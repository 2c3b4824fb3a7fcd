#include "subjects/fileskeywordscommands.h"

#include "platform/dialogs.h"
#include "search/searcher.h"
#include "store/config.h"
#include "store/datamodule.h"
#include "subjects/fileskeywords.h"
#include "subjects/subjects.h"

#include <QFileInfo>

namespace qvo {

namespace {

Statement& results() { return *DataModule1->Recherche; }
bool hasResults() { return DataModule1 && results().Active() && !results().IsEmpty(); }
qint64 selectedId() { return results().FieldByName(QStringLiteral("id")).asInt64(); }

void storeFilesKeywords(qint64 id, const QString& text) {
  Statement& u = *DataModule1->UpdateKeywords;
  u.ParamByName(QStringLiteral("vdetail_contenu")) = text;
  u.ParamByName(QStringLiteral("vid")) = id;
  u.ExecSQL();
}

// Recherche opened again with its current parameters, on the same subject.
void reopenResults(qint64 id) {
  results().Close();
  results().Open();
  LocateSubject(id);
}

}  // namespace

void UpdateSelectedFilesKeywords(WaitWindow& wait) {
  if (!hasResults()) return;
  if (results().FieldByName(QStringLiteral("volume")).isNull()) return;
  // The subject's folder is looked for on its base: on a base that is not
  // there it would not be found, and the lines the subject has would be lost.
  if (!(IsInCurrentVolume() ? CheckCommonBasePresent() : CheckArchiveBasePresent())) return;
  const qint64 id = selectedId();
  WaitShown shown(wait, QStringLiteral("Updating keywords from subject files, please wait..."));
  const QString folder = SubjectFolderPath(id);
  QStringList lines;
  // A subject folder that is not there holds no file: no lines.
  if (folder != kNoFolder && QFileInfo(folder).isDir()) {
    // Read once for the whole tree.
    const IncludedExtensions included = IncludedExtensions::load(DataModule1->ADOConnection1);
    const FilesKeywordsWalk walk = CollectFilesKeywords(folder, included, lines);
    if (!walk.complete()) {
      // Lines without that folder's files would look complete to a search;
      // the subject keeps the lines it had.
      shown.close();
      ShowMessage(unreadableFolderText(walk.unreadable.first()));
      return;
    }
  }
  storeFilesKeywords(id, FilesKeywordsText(lines));
  reopenResults(id);
  shown.close();
}

void ClearSelectedFilesKeywords() {
  if (!hasResults()) return;
  if (!AskYesNo(QStringLiteral("Clear files keywords ?"), QStringLiteral("Quarvo - Confirmation"))) return;
  const qint64 id = selectedId();
  storeFilesKeywords(id, QString());
  reopenResults(id);
}

}  // namespace qvo
