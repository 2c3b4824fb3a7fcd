// The program's QApplication: the last door for a failure that escaped an
// event handler, so that it is reported and never ends the program.
#pragma once

#include <QApplication>

namespace qvo {

class Application : public QApplication {
  Q_OBJECT
 public:
  Application(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace qvo
