// The organizer started on a configured test catalogue (paths set, volumes
// 1002 and 1003, the reference rows of the subject defaults), its main window
// shown on the offscreen platform, with the test doubles for dialogs, shell,
// mounts and desktop.
#pragma once

#include "catalogue.h"
#include "scripteddialogs.h"
#include "subjectrows.h"

#include "platform/services.h"
#include "shell/commands.h"
#include "shell/formmain.h"
#include "shell/qvoapp.h"
#include "store/connection.h"
#include "store/datamodule.h"

#include <QDir>
#include <QMenu>
#include <QtTest>
#include <functional>
#include <memory>

namespace qvo::test {

// Another program writing in the catalogue: it holds the file from its
// creation until it lets go (or ends).
class CatalogueHolder {
 public:
  explicit CatalogueHolder(const QString& file) {
    other_.open(ConnectionSettings{file, {}});
    other_.execute(QStringLiteral("begin immediate; update config set import_folder='held';"));
  }
  void letGo() {
    if (other_.isOpen()) other_.close();
  }

 private:
  Connection other_;
};

class StartedApp {
 public:
  StartedApp() {
    services = std::make_unique<TestServices>();
    catalogue = std::make_unique<TempCatalogue>();
    common = catalogue->makeFolder(QStringLiteral("common")) + u'/';
    archive = catalogue->makeFolder(QStringLiteral("archive")) + u'/';
    backup = catalogue->makeFolder(QStringLiteral("backup")) + u'/';
    services->mounts->points = {QStringLiteral("/"), archive.chopped(1)};
    qvo::services().programFolder = catalogue->folder();
    withCatalogue([this](Connection& db) {
      insertReferenceRows(db);
      execute(db, QStringLiteral("update config set base_path=:p1, archive_path=:p2, db_backup_path=:p3"),
              {common, archive, backup});
      db.execute(QStringLiteral("insert into volumes(volume) values (1002), (1003);"));
    });
  }
  ~StartedApp() {
    setCommandObserver({});
    app.reset();
    catalogue.reset();
    services.reset();
  }

  // Runs f on a connection of its own, before the program starts.
  void withCatalogue(const std::function<void(Connection&)>& f) {
    Connection c;
    c.open(ConnectionSettings{catalogue->file(), {}});
    f(c);
  }
  qint64 addSubject(const QVariantMap& fields) {
    qint64 id = 0;
    withCatalogue([&](Connection& db) { id = insertSubject(db, fields); });
    return id;
  }
  // One column of a subject's row, read on a connection of its own.
  QVariant subjectColumn(qint64 id, const char* name) {
    QVariant v;
    withCatalogue([&](Connection& db) {
      v = value(db, QStringLiteral("select %1 from qvo_data where id=:p1").arg(QString::fromUtf8(name)), {id});
    });
    return v;
  }

  // Starts the program and shows its main window.
  bool start() {
    app = std::make_unique<QvoApp>();
    if (busyTimeoutMs > 0) app->connectionSettings.busyTimeoutMs = busyTimeoutMs;
    if (!app->start()) return false;
    app->FormMain->show();
    return QTest::qWaitForWindowExposed(app->FormMain);
  }
  TFormMain& window() { return *app->FormMain; }
  TDataModule1& data() { return *app->DataModule; }
  Statement& results() { return *app->DataModule->Recherche; }
  ScriptedDialogs& dialogs() { return *services->dialogs; }

  // The main keywords of the rows found, in the grid's order.
  QStringList found() {
    QStringList out;
    Statement& r = results();
    if (!r.Active()) return out;
    const int col = r.rows().columnIndex(u"mots_cles");
    for (int i = 0; i < r.RecordCount(); ++i) out << r.rows().text(i, col);
    return out;
  }

  // The values a filter menu offers, separators left out.
  static QStringList menuValues(const QMenu* menu) {
    QStringList out;
    for (QAction* a : menu->actions())
      if (!a->isSeparator()) out << a->data().toString();
    return out;
  }

  std::unique_ptr<TestServices> services;
  std::unique_ptr<TempCatalogue> catalogue;
  std::unique_ptr<QvoApp> app;
  QString common, archive, backup;
  // How long the program's statements wait for another program holding the
  // catalogue; 0: the program's own setting.
  int busyTimeoutMs = 0;
};

}  // namespace qvo::test
