// Word that the table of mounted file systems may have changed: a disk
// mounted, unmounted or mounted again read-only.
#pragma once

#include <QObject>

namespace qvo {

class MountWatch : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  // Starts watching the kernel's mount table of this process: the kernel
  // marks /proc/self/mountinfo (POLLPRI, POLLERR) after every change, seen
  // through the event loop of the calling thread. False when the table
  // cannot be opened; changed() is then only emitted by whoever emits it.
  bool watchKernelTable();

 signals:
  void changed();

 private:
  bool watching_ = false;
};

}  // namespace qvo
