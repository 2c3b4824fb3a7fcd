// What archiving adds to its integrity check: after counts and sizes matched,
// every file of the archive copy is read back from the disk itself (not from
// memory), hashed and compared with the checksum the copy engine took of its
// source while copying it, and the copy's manifest is written into the
// archive copy. Runs on the archiver's thread and writes into the copy
// window's log, its bars showing the reading.
#pragma once

#include "platform/treewalk.h"
#include "transfer/copyengine.h"

#include <QString>

namespace qvo {

// True when every file of the copy holds the bytes of its source (their
// checksums taken while copying, by path relative to the volume folder) and
// the manifest is written (before the archive fingerprint is made, so that
// the fingerprint counts it like any file). False, the log saying why,
// otherwise: archiving then fails as on a failed integrity check. A file
// named marker at the top of the copy (the mark of a copy in progress) is
// no part of the volume: it is neither read nor listed.
[[nodiscard]] bool CheckContentsAndWriteManifest(const FileDigests& sourceDigests, const QString& copyFolder,
                                                 const QByteArray& marker = {});

// Files read out of an archived volume (a subject copied back into the
// current volume, or exported), their checksums taken while they were copied
// (by path relative to the subject folder), against the volume's manifest: a
// line in the copy log for each file that differs from it, is listed in it
// but was not read, or is not listed; a line saying the subject matched; one
// line when the volume has no manifest to check with. True when nothing
// differs, a volume without a manifest included (the line says the files
// could not be checked); false when a file differs or the manifest exists
// but cannot be read.
[[nodiscard]] bool CheckReadAgainstManifest(const QString& subjectFolder, const FileDigests& digests);

// Counts of an archive copy as its source counts: without the manifest the
// archiving wrote into it.
void discountManifest(const QByteArray& volumeFolder, CopyCount& count);

}  // namespace qvo

namespace qvo {
// A subject folder of an archived volume was deleted (emptying the trash):
// its lines leave the volume's manifest, every other line stays as written,
// so that verifying does not report as missing what the user deleted. True
// when there was no manifest or it was rewritten; false, with the reason,
// when it could not be.
[[nodiscard]] bool forgetSubjectInManifest(const QString& subjectFolder, QString* problem);
}  // namespace qvo
