#include "platform/worker.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace qvo {

void Worker::synchronize(const std::function<void()>& step) {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr || QThread::currentThread() == app->thread()) {
    step();
    return;
  }
  QMetaObject::invokeMethod(app, step, Qt::BlockingQueuedConnection);
}

}  // namespace qvo
