// The organizer's start as its entry runs it (single instance, every window,
// the whole start-up sequence, filter menus, main window shown), on the
// program folder given with --folder; it prints when the main window is
// painted and ends. Started by bench_startup.
#include "shownclock.h"

#include "platform/application.h"
#include "platform/cataloguelock.h"
#include "platform/instancelock.h"
#include "platform/qtservices.h"
#include "platform/services.h"
#include "shell/formmain.h"
#include "shell/qvoapp.h"
#include "store/connection.h"

#include <QApplication>
#include <QDir>

int main(int argc, char** argv) {
  qvo::InstanceLock lock(QStringLiteral("Quarvo"));
  if (!lock.acquire()) return 1;
  qvo::Application application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Quarvo"));
  QApplication::setQuitOnLastWindowClosed(false);
  qvo::installSystemServices();
  const QStringList args = application.arguments();
  const qsizetype at = args.indexOf(QStringLiteral("--folder"));
  if (at > 0 && at + 1 < args.size()) qvo::services().programFolder = args[at + 1];
  // The catalogue's lock as the entry takes it, without its boxes.
  qvo::CatalogueLock catalogueLock(QDir(qvo::programFolder()).filePath(qvo::catalogueSettings().dataSource),
                                   qvo::CatalogueLock::Role::Organizer);
  if (!catalogueLock.acquire()) return 1;

  QvoApp app;
  if (!app.start()) return 1;
  ShownClock shown;
  app.FormMain->installEventFilter(&shown);
  app.FormMain->show();
  const int rc = application.exec();
  app.CmdQuitMenuClick();
  return rc;
}
