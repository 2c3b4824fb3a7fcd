/*
 * Small file-system helpers shared by the sample tools; each throws SampleError instead of
 * returning a status, so a caller stops at the first failure. prepareOutput resolves and checks a
 * target before anything is written there.
 */
#include "sampleio.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qvo::sample {

void copyCatalogue(const QString& shipped, const QString& target) {
  if (!QFileInfo(shipped).isFile()) throw SampleError(QStringLiteral("The shipped catalogue is missing: %1").arg(shipped));
  // Removing first lets QFile::copy succeed, since it does not overwrite an existing file.
  QFile::remove(target);
  if (!QFile::copy(shipped, target)) throw SampleError(QStringLiteral("Cannot copy the catalogue to %1").arg(target));
  QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
}

void makeFolder(const QString& path) {
  if (!QDir().mkpath(path)) throw SampleError(QStringLiteral("Cannot create the folder %1").arg(path));
}

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  // NewOnly makes the open fail when the path already exists.
  if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly) || f.write(bytes) != bytes.size() || !f.flush())
    throw SampleError(QStringLiteral("Cannot write %1: %2").arg(path, f.errorString()));
}

QString prepareOutput(const QString& path, bool emptyFolderAllowed) {
  const QFileInfo info(QDir::cleanPath(QDir::current().absoluteFilePath(path)));
  if (info.fileName().isEmpty()) throw SampleError(QStringLiteral("Not a usable output: %1").arg(path));
  makeFolder(info.absolutePath());
  // Only the parent is canonicalised, so a link at the final name is left as it is and caught by
  // the isSymLink test below.
  const QString resolved = QDir(QFileInfo(info.absolutePath()).canonicalFilePath()).filePath(info.fileName());
  const QFileInfo target(resolved);
  if (target.exists() || target.isSymLink()) {
    const bool emptyFolder = target.isDir() && !target.isSymLink() && QDir(resolved).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (!(emptyFolderAllowed && emptyFolder))
      throw SampleError(QStringLiteral("%1 exists already; the sample never replaces anything").arg(resolved));
  }
  return resolved;
}

}  // namespace qvo::sample
