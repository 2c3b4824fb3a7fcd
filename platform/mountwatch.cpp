#include "platform/mountwatch.h"

#include <QSocketNotifier>
#include <fcntl.h>
#include <unistd.h>

namespace qvo {

bool MountWatch::watchKernelTable() {
  if (watching_) return true;
  const int fd = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // The kernel clears the mark at each poll, so one change is told once; the
  // table is never read here, only by whoever is told.
  auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Exception, this);
  connect(notifier, &QSocketNotifier::activated, this, &MountWatch::changed);
  connect(notifier, &QObject::destroyed, [fd] { ::close(fd); });
  watching_ = true;
  return true;
}

}  // namespace qvo
