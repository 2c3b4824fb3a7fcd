// A bare Qt Widgets program: an empty main window shown, nothing else. It
// prints when the window is painted and ends. Started by bench_startup.
#include "shownclock.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QMainWindow window;
  window.resize(1180, 780);
  ShownClock shown;
  window.installEventFilter(&shown);
  window.show();
  return application.exec();
}
