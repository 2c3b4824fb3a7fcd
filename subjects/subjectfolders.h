// Where a subject's folder lies. No row stores a path: the folder follows
// from the subject's volume and order number, and its base from comparing its
// volume with the current volume at the moment the path is needed.
#pragma once

#include <QString>

namespace qvo {

// A volume shown with four digits (1003, 0999).
QString volumeText(qint64 volume);
// The subject code VVVV-NN: the volume with four digits, a hyphen and the
// order number with at least two digits (1003-07, 1003-123).
QString subjectCode(qint64 volume, qint64 orderNumber);

// The base of a volume: the common base for the current volume, the archive
// base for any other. The two are compared as four-digit texts.
QString subjectBase(qint64 volume, qint64 currentVolume, const QString& commonBase, const QString& archiveBase);
// base + VVVV + "/" + VVVV-NN; the base ends with a separator.
QString subjectFolder(const QString& base, qint64 volume, qint64 orderNumber);

// True when the main keywords can name the content folder: a single folder
// name that stays inside the subject folder (not empty, ".", ".." or holding
// a separator or a NUL, nor longer than a folder name may be).
bool isContentFolderName(const QString& keywords);
// The subject folder + "/" + the main keywords; empty when the keywords cannot
// name a folder inside the subject folder.
QString contentFolder(const QString& subjectFolder, const QString& keywords);

}  // namespace qvo
