// A volume folder against its manifest: the files a manifest is made of
// (the volume as the copy took it, platform/treewalk.h), the manifest made
// from them, and a verification that names every file changed, missing or
// not in the manifest. A file that cannot be read is a finding, never the end
// of the run; a cancelled run says what it checked.
#pragma once

#include "verification/filehasher.h"
#include "verification/manifest.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace qvo {

struct VolumeFile {
  QByteArray relative;  // below the volume folder
  qint64 size = 0;
};

// The files of a volume folder that a manifest lists: regular files, and
// links that leave the tree (the copy took them as the files they point to).
// Links kept as links (their target is listed under its own name), dangling
// links and special files are not content of their own. The manifest, and a
// manifest's temporary file left by an interrupted write, are left out.
struct VolumeListing {
  std::vector<VolumeFile> files;
  std::vector<QByteArray> unreadable;  // folders that could not be listed
  qint64 bytes = 0;
};
VolumeListing listVolume(const QByteArray& volumeFolder);

// Hashes the listed files of a volume folder; a file that cannot be read is
// named in `errors` and the build is not complete.
struct ManifestBuild {
  std::vector<ManifestEntry> entries;
  QStringList errors;  // "<path> (<reason>)"
  bool cancelled = false;
  bool complete() const { return errors.isEmpty() && !cancelled; }
};
ManifestBuild hashVolume(const QByteArray& volumeFolder, const VolumeListing& listing, const HashOptions& options);

enum class FindingKind { Changed, Missing, NotInManifest, ReadError };

struct Finding {
  FindingKind kind = FindingKind::Changed;
  QByteArray path;  // relative to the volume folder
  QString detail;   // the reason of a read error
};

struct VolumeVerification {
  bool manifestFound = false;
  QString problem;             // the manifest could not be read, or the folder is missing
  bool cancelled = false;
  qint64 filesInManifest = 0;
  qint64 filesChecked = 0;     // read to their end and compared
  qint64 bytesChecked = 0;
  std::vector<Finding> findings;
  std::vector<ManifestRefusal> refused;  // manifest lines not taken
  QByteArray comment;                    // the manifest's first comment line
  bool sound() const {
    return manifestFound && problem.isEmpty() && !cancelled && findings.empty() && refused.empty();
  }
};

// Reads every file the manifest lists and compares; lists what the volume
// holds beyond it. Never writes. With options.confinedTo empty, the volume
// folder's real path is used: no line of the manifest leads outside it.
VolumeVerification verifyVolume(const QByteArray& volumeFolder, HashOptions options);

// The subject code folder a relative path lies in (its first part), empty
// for a file lying in the volume folder itself.
QByteArray subjectOf(const QByteArray& relative);

// The report lines of one volume's verification: a line per finding, grouped
// by subject, then the refused manifest lines, then the summary.
QStringList verificationReport(int volume, const VolumeVerification& v);

// The outcome kept in the catalogue: "Sound", "Differences", "No manifest",
// "Not readable" or "Cancelled".
QString verificationOutcome(const VolumeVerification& v);

}  // namespace qvo
