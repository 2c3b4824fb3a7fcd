// Quarvo: the organizer's entry.
#include "doctext/updatecommand.h"
#include "platform/application.h"
#include "platform/instancelock.h"
#include "platform/qtservices.h"
#include "platform/services.h"
#include "shell/formmain.h"
#include "shell/qvoapp.h"
#include "shell/startlocks.h"
#include "store/connection.h"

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
  // One copy per user: a second one ends at once, with no window and no
  // message (told apart from a lock file that cannot be made, once there is
  // an application to say it).
  qvo::InstanceLock lock(QStringLiteral("Quarvo"));
  const qvo::LockAttempt own = lock.acquire();

  qvo::Application application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Quarvo"));
  // Closing the main window puts the program in the tray; only the quit
  // command (or the end of the session) ends it.
  QApplication::setQuitOnLastWindowClosed(false);
  qvo::installSystemServices();

  // One organizer per catalogue, whatever the session, and none while the
  // setup program migrates the installation: held until the program ends.
  qvo::OrganizerLocks locks(QDir(qvo::programFolder()).filePath(qvo::catalogueSettings().dataSource));
  switch (locks.take(own)) {
    case qvo::OrganizerLocks::Start::Go:
      break;
    case qvo::OrganizerLocks::Start::EndSilently:
      return 0;
    case qvo::OrganizerLocks::Start::Refused:
      return 1;
  }

  QvoApp app;
  // A catalogue that cannot be used ends the program with a non-zero code.
  if (!app.start()) return app.exitCode();
  app.FormMain->show();
  return application.exec();
}
