// WikidPad: the page viewer the wiki library starts on a wiki. Two forms of
// call: "--wiki <main file> --rebuild" (a new or renamed wiki) and
// "<main file>" (open). The wiki's lock file is held while the window is open.
#include "wikibind/viewer/viewerwindow.h"
#include "wikibind/viewer/wikisession.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QTextStream>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

void onSignal(int) {
  const char c = 1;
  [[maybe_unused]] const ssize_t n = ::write(signalPipe[0], &c, 1);
}

// A stop asked by the system (log-out, kill) closes the window the orderly
// way: changes saved, lock file removed. The handlers are in place before the
// lock is taken, so a stop that comes early is kept until the window runs.
bool catchStops() {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) return false;
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigset_t stops;
  sigemptyset(&stops);
  for (const int s : {SIGTERM, SIGINT, SIGHUP}) {
    ::sigaction(s, &action, nullptr);
    sigaddset(&stops, s);
  }
  // The program that started the viewer may have left these blocked.
  ::sigprocmask(SIG_UNBLOCK, &stops, nullptr);
  return true;
}

void stopOnSignals(qvo::wiki::ViewerWindow& window) {
  if (signalPipe[1] < 0) return;
  auto* notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, &window);
  QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window] {
    char c;
    [[maybe_unused]] const ssize_t n = ::read(signalPipe[1], &c, 1);
    window.closeSaving();
  });
}

int refuse(const QString& text, int code) {
  QTextStream(stderr) << text << Qt::endl;
  QMessageBox::warning(nullptr, QStringLiteral("WikidPad"), text);
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  catchStops();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("WikidPad"));

  QString mainFile;
  const QStringList args = QApplication::arguments().mid(1);
  for (qsizetype i = 0; i < args.size(); ++i) {
    if (args[i] == u"--wiki" && i + 1 < args.size()) {
      mainFile = args[++i];
    } else if (args[i] == u"--rebuild") {
      // The page files are read afresh at each start: nothing to rebuild.
    } else if (!args[i].startsWith(QLatin1String("--")) && mainFile.isEmpty()) {
      mainFile = args[i];
    } else {
      QTextStream(stderr) << "Usage: WikidPad [--wiki] <wiki file> [--rebuild]" << Qt::endl;
      return 2;
    }
  }
  if (mainFile.isEmpty()) {
    QTextStream(stderr) << "Usage: WikidPad [--wiki] <wiki file> [--rebuild]" << Qt::endl;
    return 2;
  }

  qvo::wiki::WikiSession session(mainFile);
  if (!QFileInfo(session.mainFile()).isFile()) return refuse(QStringLiteral("Wiki not found !"), 1);
  QString reason;
  if (!session.lock(&reason)) return refuse(reason, 1);

  qvo::wiki::ViewerWindow window;
  if (!window.openPage(session.name(), session.rootPage(), &reason)) return refuse(reason, 1);
  stopOnSignals(window);
  window.show();
  const int code = app.exec();
  session.unlock();
  return code;
}
