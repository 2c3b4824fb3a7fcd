/*
 * Guards the two verification commands before handing their worker objects to StartWorkerProcess.
 * A refusal shows a message and returns false with nothing started. The manifest command also
 * checks on disk that the volume folder exists, that nothing already takes the manifest's name
 * there, and that the archive base can be written.
 */
#include "verification/verifycommands.h"

#include "platform/dialogs.h"
#include "platform/processguard.h"
#include "platform/workerprocess.h"
#include "store/config.h"
#include "subjects/subjectfolders.h"
#include "verification/archiveverifier.h"
#include "verification/manifest.h"
#include "verification/manifestmaker.h"

#include <QFile>
#include <sys/stat.h>

namespace qvo {

namespace {

QString volumeFolder(int volume) {
  QString base = QvoConfig->archiveBasePath;
  if (!base.endsWith(u'/')) base += u'/';
  return base + volumeText(volume);
}

// Archived means nonzero and below the current volume: with current volume 1005, volume 1003 is
// archived and 1005 is not.
bool isArchived(int volume) { return volume != 0 && volume < CurrentVolume(); }

}  // namespace

bool VerifyArchiveContents(int volume, std::function<void()> ended) {
  if (!NoProcessRunning()) return false;
  if (!CheckArchiveBasePresent()) return false;
  // Volume 0 skips this check, as it asks for every archived volume.
  if (volume != 0 && !isArchived(volume)) {
    ShowMessage(QStringLiteral("Only an archived volume can be verified !"));
    return false;
  }
  return StartWorkerProcess(new TArchiveVerifier(volume), std::move(ended));
}

bool CreateVolumeManifest(int volume, std::function<void()> ended) {
  if (!NoProcessRunning()) return false;
  if (!CheckArchiveBasePresent()) return false;
  if (!isArchived(volume)) {
    ShowMessage(QStringLiteral("Only an archived volume can have a manifest !"));
    return false;
  }
  const QByteArray folder = QFile::encodeName(volumeFolder(volume));
  struct stat st;
  if (::stat(folder.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    ShowMessage(QStringLiteral("Volume not found in the archive base !"));
    return false;
  }
  // lstat, so a link named like the manifest counts as one even when it dangles.
  if (::lstat((folder + '/' + ManifestName).constData(), &st) == 0) {
    ShowMessage(QStringLiteral("This volume already has a manifest !"));
    return false;
  }
  if (!CheckArchiveBaseWritable()) return false;
  return StartWorkerProcess(new TManifestMaker(volume), std::move(ended));
}

}  // namespace qvo
