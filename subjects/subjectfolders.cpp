#include "subjects/subjectfolders.h"

#include "platform/pathsafety.h"

namespace qvo {

QString volumeText(qint64 volume) {
  return volume < 0 ? u'-' + QStringLiteral("%1").arg(-volume, 4, 10, QChar(u'0'))
                    : QStringLiteral("%1").arg(volume, 4, 10, QChar(u'0'));
}

QString subjectCode(qint64 volume, qint64 orderNumber) {
  return volumeText(volume) + u'-' + QStringLiteral("%1").arg(orderNumber, 2, 10, QChar(u'0'));
}

QString subjectBase(qint64 volume, qint64 currentVolume, const QString& commonBase, const QString& archiveBase) {
  return volumeText(volume) == volumeText(currentVolume) ? commonBase : archiveBase;
}

QString subjectFolder(const QString& base, qint64 volume, qint64 orderNumber) {
  return base + volumeText(volume) + u'/' + subjectCode(volume, orderNumber);
}

bool isContentFolderName(const QString& keywords) { return isValidEntryName(keywords); }

QString contentFolder(const QString& subjectFolder, const QString& keywords) {
  // Keywords that are no plain folder name would lead the path out of the
  // subject folder (into the volume folder, or anywhere): they name nothing.
  return isContentFolderName(keywords) ? subjectFolder + u'/' + keywords : QString();
}

}  // namespace qvo
