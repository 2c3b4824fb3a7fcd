// The commands on volumes: archiving the current volume, the Volumes window
// and copying an archived subject back into the current volume.
#include "shell/commands.h"

#include "platform/dialogs.h"
#include "platform/processguard.h"
#include "platform/services.h"
#include "platform/workerprocess.h"
#include "store/config.h"
#include "volumes/archiver.h"
#include "volumes/formvolumes.h"

void ArchiveCurrentVolume() {
  commandReached(QStringLiteral("ArchiveCurrentVolume"));
  if (!qvo::NoProcessRunning()) return;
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
  qvo::StartWorkerProcess(new TArchiver(next));
}

void ViewVolumes() {
  commandReached(QStringLiteral("ViewVolumes"));
  if (FormVolumes) qvo::dialogs().execForm(FormVolumes);
}
