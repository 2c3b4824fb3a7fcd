#include "platform/application.h"

#include "platform/uncaught.h"

namespace qvo {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event) {
  // Commands catch their own failures (see command()); what reaches here came
  // from some other handler.
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    reportUncaught(std::current_exception());
    return false;
  }
}

}  // namespace qvo
