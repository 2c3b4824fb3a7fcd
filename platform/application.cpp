#include "platform/application.h"

#include "platform/qtservices.h"
#include "platform/uncaught.h"

#include <QPointer>
#include <QWidget>

namespace qvo {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event) {
  // Commands catch their own failures (see command()); what reaches here came
  // from some other handler.
  try {
    // Every window and box the program shows is wide enough for its caption
    // (once the window has laid itself out for showing).
    QPointer<QWidget> shown;
    if (event->type() == QEvent::Show && receiver->isWidgetType()) shown = static_cast<QWidget*>(receiver);
    const bool handled = QApplication::notify(receiver, event);
    if (shown && shown->isWindow() && (shown->windowType() == Qt::Window || shown->windowType() == Qt::Dialog))
      widenForCaption(*shown);
    return handled;
  } catch (...) {
    reportUncaught(std::current_exception());
    return false;
  }
}

}  // namespace qvo
