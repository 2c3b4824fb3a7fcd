// Quarvo: the organizer's entry.
#include "doctext/updatecommand.h"
#include "platform/application.h"
#include "platform/instancelock.h"
#include "platform/qtservices.h"
#include "shell/formmain.h"
#include "shell/qvoapp.h"

#include <QApplication>
#include <QDir>

#include <cstring>

int main(int argc, char** argv) {
  // The document index brought up to date without a window.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], qvo::doctext::kUpdateIndexOption) == 0) {
      QCoreApplication core(argc, argv);
      QCoreApplication::setApplicationName(QStringLiteral("Quarvo"));
      // The catalogue is found beside the program.
      return qvo::doctext::updateDocumentIndex(
          QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Quarvo_DB12.quarvo")));
    }
  }
  // One copy per user: a second one ends at once, with no window and no message.
  qvo::InstanceLock lock(QStringLiteral("Quarvo"));
  if (!lock.acquire()) return 0;

  qvo::Application application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Quarvo"));
  // Closing the main window puts the program in the tray; only the quit
  // command (or the end of the session) ends it.
  QApplication::setQuitOnLastWindowClosed(false);
  qvo::installSystemServices();

  QvoApp app;
  // A catalogue that cannot be used ends the program with a non-zero code.
  if (!app.start()) return app.exitCode();
  app.FormMain->show();
  return application.exec();
}
