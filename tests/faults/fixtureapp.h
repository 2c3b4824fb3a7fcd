// The organizer started in a campaign's child on the fixture's own folders:
// data/program holds the catalogue (the program folder), data/common,
// data/archive (a drive of its own) and data/backup are its bases. The
// parent makes them with makeProgramFixture before the child starts.
#pragma once

#include "campaign.h"
#include "catalogue.h"
#include "scripteddialogs.h"
#include "subjectrows.h"

#include "platform/processguard.h"
#include "platform/services.h"
#include "shell/formmain.h"
#include "shell/qvoapp.h"
#include "store/connection.h"
#include "transfer/formcopieprogress.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QtTest>
#include <functional>
#include <memory>

namespace qvo::faults {

// The catalogue, bases and volumes 1002 and 1003 under data; more rows
// through rows.
inline void makeProgramFixture(const QString& data, const std::function<void(Connection&)>& rows) {
  for (const char* f : {"program", "common", "archive", "backup"}) QDir().mkpath(data + u'/' + QLatin1String(f));
  const QString file = data + QStringLiteral("/program/Quarvo_DB12.quarvo");
  QFile out(file);
  if (!out.open(QIODevice::WriteOnly) || out.write(qvo::test::shippedCatalogueBytes()) != qvo::test::shippedCatalogueBytes().size())
    QFAIL("the fixture's catalogue cannot be written");
  out.close();
  Connection c;
  c.open(ConnectionSettings{file, {}});
  qvo::test::insertReferenceRows(c);
  qvo::test::execute(c, QStringLiteral("update config set base_path=:p1, archive_path=:p2, db_backup_path=:p3"),
                     {data + QStringLiteral("/common/"), data + QStringLiteral("/archive/"), data + QStringLiteral("/backup/")});
  c.execute(QStringLiteral("insert into volumes(volume) values (1002), (1003);"));
  if (rows) rows(c);
}

class FixtureApp {
 public:
  explicit FixtureApp(const ChildArgs& args) : args_(args) {
    services = std::make_unique<qvo::test::TestServices>();
    const QString data = QDir(args.data()).canonicalPath();
    services->mounts->points = {QStringLiteral("/"), data + QStringLiteral("/archive")};
    qvo::services().programFolder = data + QStringLiteral("/program");
    qputenv("HOME", QFile::encodeName(args.fixture + QStringLiteral("/home")));
    QDir().mkpath(args.fixture + QStringLiteral("/home"));
  }
  ~FixtureApp() {
    app.reset();
    services.reset();
  }
  bool start() {
    app = std::make_unique<QvoApp>();
    if (!app->start()) return false;
    app->FormMain->show();
    return QTest::qWaitForWindowExposed(app->FormMain);
  }
  qvo::test::ScriptedDialogs& dialogs() { return *services->dialogs; }
  static bool waitForTheRun() { return QTest::qWaitFor([] { return !ProcessGuard::isSet(); }, 100000); }

  // What the user saw: the boxes, the copy window's log (log.txt) and
  // whether that window was left shown (window.txt: "shown" or "hidden").
  void writeWhatWasTold() {
    writeShown(args_.shownFile(), dialogs().shown());
    const bool shown = app && app->FormCopieProgress && app->FormCopieProgress->isVisible();
    QSaveFile window(args_.fixture + QStringLiteral("/window.txt"));
    if (window.open(QIODevice::WriteOnly)) {
      window.write(shown ? "shown\n" : "hidden\n");
      window.commit();
    }
    QSaveFile f(args_.fixture + QStringLiteral("/log.txt"));
    if (!f.open(QIODevice::WriteOnly)) return;
    if (app && app->FormCopieProgress) f.write(app->FormCopieProgress->logLines().join(u'\n').toUtf8() + '\n');
    f.commit();
  }

  std::unique_ptr<qvo::test::TestServices> services;
  std::unique_ptr<QvoApp> app;

 private:
  ChildArgs args_;
};

}  // namespace qvo::faults
