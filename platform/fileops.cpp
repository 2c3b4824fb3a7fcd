#include "platform/fileops.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace qvo {

bool createNewFile(const QString& path) {
  if (path.isEmpty()) return false;
  const QByteArray name = QFile::encodeName(path);
  int fd;
  do {
    fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

bool removeEntry(const QString& path) {
  if (path.isEmpty()) return false;
  return ::unlink(QFile::encodeName(path).constData()) == 0 || errno == ENOENT;
}

}  // namespace qvo
