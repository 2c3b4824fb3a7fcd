// The commands on volumes: archiving the current volume, the Volumes window
// and copying an archived subject back into the current volume.
#include "shell/commands.h"

#include "doctext/indexer.h"
#include "platform/dialogs.h"
#include "platform/processguard.h"
#include "platform/services.h"
#include "platform/workerprocess.h"
#include "search/searcher.h"
#include "shell/filtermenus.h"
#include "shell/formmain.h"
#include "shell/searchpanel.h"
#include "store/config.h"
#include "store/datamodule.h"
#include "subjects/subjectcommands.h"
#include "subjects/subjectfolders.h"
#include "subjects/subjects.h"
#include "transfer/formcopieprogress.h"
#include "volumes/archiver.h"
#include "volumes/duplicater.h"
#include "volumes/formvolumes.h"

#include <QLineEdit>

namespace {

const QString kDuplicater = QStringLiteral("Quarvo - Duplicater");

// The search on one volume, its filter button showing it.
void searchVolume(int volume) {
  ResetSearch();
  FormMain->searchPanel()->JvArrowButtonVolumes->setCaption(qvo::volumeText(volume));
  RunSearch(true);
}

}  // namespace

void ArchiveCurrentVolume() {
  commandReached(QStringLiteral("ArchiveCurrentVolume"));
  if (!qvo::NoProcessRunning()) return;
  // Nothing is checked before this box; the bases are checked only after OK, once the user says
  // the files are closed.
  const qvo::MsgButton ready = qvo::dialogs().message(
      {QStringLiteral("Please, close all opened files on archive and current base\r\nand check write ability for both "
                      "bases.\r\nPress OK when ready."),
       QStringLiteral("Quarvo Archiver - Warning"), qvo::MsgIcon::Warning, qvo::Ok | qvo::Cancel, qvo::Cancel});
  if (ready != qvo::Ok) return;
  if (!CheckArchiveBaseWritable() || !CheckCommonBaseWritable()) return;
  // A base inside the other would have the volume copied into itself, or
  // the archive deleted with the old volume.
  if (qvo::basesOverlap(QvoConfig->commonBasePath, QvoConfig->archiveBasePath)) {
    qvo::ShowMessage(QStringLiteral("The common base and the archive base must not lie inside one another !"));
    return;
  }
  // typed keeps the last answer, so after a refusal the box opens again with it. next is filled
  // through its pointer by nextVolumeRefusal, and the loop ends only on an empty refusal.
  // Cancelling returns without archiving.
  QString typed;
  int next = 0;
  for (;;) {
    const std::optional<QString> answer =
        qvo::dialogs().input({QStringLiteral("Archive current volume"), QStringLiteral("Next volume :"), typed});
    if (!answer) return;
    typed = *answer;
    const QString refusal = qvo::nextVolumeRefusal(typed, CurrentVolume(), &next);
    if (refusal.isEmpty()) break;
    qvo::ShowMessage(refusal);
  }
  // The archiver gets the accepted next volume number.
  qvo::StartWorkerProcess(new TArchiver(next));
}

void ViewVolumes() {
  commandReached(QStringLiteral("ViewVolumes"));
  if (FormVolumes) qvo::dialogs().execForm(FormVolumes);
}

void CopySubjectToCurrentVolume() {
  commandReached(QStringLiteral("CopySubjectToCurrentVolume"));
  if (!qvo::HasSelectedSubject()) return;
  const qvo::Statement& r = *DataModule1->Recherche;
  const qint64 id = qvo::SelectedSubjectId();
  const qvo::Field volumeField = r.FieldByName(QStringLiteral("volume"));
  const QString keywords = r.FieldByName(QStringLiteral("mots_cles")).asString();
  const QString year = r.FieldByName(QStringLiteral("annee")).asString();
  const int current = CurrentVolume();
  // A subject without a volume counts as being in the current one. The two volumes are compared by
  // their text, so values that read alike count as the same volume.
  const qint64 volume = volumeField.isNull() ? current : volumeField.asInt64();
  if (qvo::volumeText(volume) == qvo::volumeText(current)) {
    qvo::ShowMessage(QStringLiteral("Subject is already in current volume !"), kDuplicater, qvo::MsgIcon::Warning);
    return;
  }
  // A subject with the same keywords and year already in the current volume stops the copy. The
  // search is then narrowed to the current volume and those keywords so the user sees the one that
  // is there.
  if (SubjectExists(QStringLiteral("-1"), QString::number(current), keywords, year)) {
    qvo::ShowMessage(QStringLiteral("Subject already exists in current volume !"));
    // The subject that is already there, shown.
    ClearAllSearchKeys();
    FormMain->searchPanel()->JvArrowButtonVolumes->setCaption(qvo::volumeText(current));
    FormMain->searchPanel()->EditKeyWord->setText(keywords);
    RunSearch(true);
    return;
  }
  // These checks come after the two existence checks, so those messages still appear while a
  // process runs.
  if (!CheckCommonBaseWritable() || !CheckArchiveBasePresent()) return;
  if (!qvo::NoProcessRunning()) return;
  if (!qvo::AskYesNo(QStringLiteral("Copy archive subject to current volume ?"), kDuplicater)) return;
  // The trash view is left and the keys cleared before the worker starts, so the search that ends
  // the copy starts from no filters.
  if (Searcher->trash) ToggleTrashView();
  ClearAllSearchKeys();
  // The callback keeps the archived subject's id. A new id of 0 means nothing was made, and
  // nothing follows. Otherwise the results show the new volume and the new subject is located.
  qvo::StartWorkerProcess(new TDuplicater(id, [id](int newVolume, qint64 newId, bool copied) {
    if (newId == 0) return;
    // The copied files are the archived ones: their text is known already.
    if (copied) qvo::doctext::copyIndexedSubject(DocumentIndexFile, id, newId);
    searchVolume(newVolume);
    LocateSubject(newId);
    if (copied && ::FormCopieProgress) ::FormCopieProgress->close();
  }));
}
