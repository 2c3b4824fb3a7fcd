// The catalogue backup on real files: the stamped name, the folder made with
// its parents, two backups in one second kept apart, a backup that SQLite
// opens and finds whole, and a folder that cannot be written or a damaged
// catalogue leaving nothing.
#include "catalogue.h"
#include "testmain.h"
#include "trees.h"

#include "volumes/databasebackup.h"
#include "store/connection.h"
#include "store/statement.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/inotify.h>
#include <unistd.h>

using namespace qvo;

class DatabaseBackupTest : public QObject {
  Q_OBJECT

  std::unique_ptr<test::TempCatalogue> catalogue_;
  std::unique_ptr<QTemporaryDir> dir_;

  static QStringList integrity(const QString& file) {
    Connection c;
    c.open(ConnectionSettings{file, {}, 5000, false, true});
    Statement q(c, StatementDef{"check", "PRAGMA integrity_check;", {}, CursorKind::Static});
    q.Open();
    QStringList lines;
    for (q.First(); !q.Eof(); q.Next()) lines << q.FieldByName(QStringLiteral("integrity_check")).asString();
    return lines;
  }

 private slots:
  void initTestCase() { QVERIFY(test::dropRootPrivileges()); }
  void init() {
    catalogue_ = std::make_unique<test::TempCatalogue>();
    dir_ = std::make_unique<QTemporaryDir>();
    catalogue_->execute(QStringLiteral("insert into volumes(volume) values (1003);"));
  }
  void cleanup() {
    test::restoreRights(dir_->path());
    dir_.reset();
    catalogue_.reset();
  }

  void fileName_data() {
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("name");
    QTest::newRow("first") << 1 << "Quarvo_DB12.quarvo.2015-03-07_18-05-09.DBBackup";
    QTest::newRow("second in the same second") << 2 << "Quarvo_DB12.quarvo.2015-03-07_18-05-09_2.DBBackup";
  }
  void fileName() {
    QFETCH(int, number);
    QFETCH(QString, name);
    QCOMPARE(backupFileName(QDateTime(QDate(2015, 3, 7), QTime(18, 5, 9)), number), name);
  }

  void twoBackupsInOneSecondIntoAMissingFolder() {
    const QString folder = dir_->filePath(QStringLiteral("backups/of/quarvo"));
    const QDateTime at(QDate(2015, 3, 7), QTime(18, 5, 9));
    const BackupResult first = BackupCatalogue(catalogue_->file(), folder, at);
    QVERIFY2(first.ok, qPrintable(first.problem));
    QCOMPARE(first.path, folder + "/Quarvo_DB12.quarvo.2015-03-07_18-05-09.DBBackup");
    catalogue_->execute(QStringLiteral("insert into volumes(volume) values (1004);"));
    const BackupResult second = BackupCatalogue(catalogue_->file(), folder, at);
    QVERIFY2(second.ok, qPrintable(second.problem));
    QCOMPARE(second.path, folder + "/Quarvo_DB12.quarvo.2015-03-07_18-05-09_2.DBBackup");
    // Only the two backups, no temporary file; each whole and as it was.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden),
             (QStringList{"Quarvo_DB12.quarvo.2015-03-07_18-05-09.DBBackup",
                          "Quarvo_DB12.quarvo.2015-03-07_18-05-09_2.DBBackup"}));
    for (const QString& path : {first.path, second.path}) QCOMPARE(integrity(path), QStringList{"ok"});
    Connection c;
    c.open(ConnectionSettings{first.path, {}, 5000, false, true});
    Statement q(c, StatementDef{"n", "select count(*) as n from volumes;", {}, CursorKind::Static});
    q.Open();
    QCOMPARE(q.FieldByName(QStringLiteral("n")).asInt64(), 1);
  }

  void folderThatCannotBeWrittenLeavesNothing() {
    const QString folder = dir_->filePath(QStringLiteral("locked"));
    test::makeFolder(folder);
    test::setMode(folder, 0555);
    const BackupResult r = BackupCatalogue(catalogue_->file(), folder, QDateTime::currentDateTime());
    QVERIFY(!r.ok);
    QVERIFY(!r.problem.isEmpty());
    QVERIFY(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    // Nor can a folder be made under it.
    QVERIFY(!BackupCatalogue(catalogue_->file(), folder + "/sub", QDateTime::currentDateTime()).ok);
  }

  // A catalogue damaged on disk is copied page for page as it is: the check
  // of the copy must refuse it, say what it found and leave nothing behind.
  void damagedCatalogueIsRefusedAndLeavesNothing_data() {
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("found");  // %1: the page
    // Offsets inside the table's one page (a leaf of rows). Cells out of
    // their page stop the check itself once it has named them.
    QTest::newRow("cell pointers out of the page")
        << 8 << QByteArray("\xff\xf0\xff\xf1", 4) << "\nOn tree page %1 cell 0: Offset 65520 out of range ";
    QTest::newRow("cell count beyond the cells")
        << 3 << QByteArray("\x01\x90", 2) << "\nOn tree page %1 cell 399: Offset 0 out of range ";
  }
  void damagedCatalogueIsRefusedAndLeavesNothing() {
    QFETCH(int, offset);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, found);
    catalogue_->execute(QStringLiteral("insert into volumes(volume) values (1004), (1005), (1006), (1007);"));
    qint64 pageSize = 0;
    qint64 rootPage = 0;
    {
      Connection c;
      c.open(ConnectionSettings{catalogue_->file(), {}, 5000, false, true});
      Statement size(c, StatementDef{"size", "PRAGMA page_size;", {}, CursorKind::Static});
      size.Open();
      pageSize = size.FieldByName(QStringLiteral("page_size")).asInt64();
      Statement root(c, StatementDef{"root", "select rootpage from sqlite_master where name = 'volumes';", {},
                                     CursorKind::Static});
      root.Open();
      rootPage = root.FieldByName(QStringLiteral("rootpage")).asInt64();
    }
    QVERIFY(pageSize > 0);
    QVERIFY(rootPage > 1);
    {
      QFile f(catalogue_->file());
      QVERIFY(f.open(QIODevice::ReadWrite));
      QVERIFY(f.seek((rootPage - 1) * pageSize));
      // A leaf page of a table, as the damage must hit.
      QCOMPARE(f.read(1), QByteArray("\x0d", 1));
      QVERIFY(f.seek((rootPage - 1) * pageSize + offset));
      QCOMPARE(f.write(bytes), qint64(bytes.size()));
    }
    QFile original(catalogue_->file());
    QVERIFY(original.open(QIODevice::ReadOnly));
    const QByteArray damaged = original.readAll();
    original.close();

    const QString folder = dir_->filePath(QStringLiteral("backups"));
    const BackupResult r = BackupCatalogue(catalogue_->file(), folder, QDateTime(QDate(2015, 3, 7), QTime(18, 5, 9)));
    QVERIFY(!r.ok);
    QVERIFY(r.path.isEmpty());
    QVERIFY2(r.problem.startsWith(QStringLiteral("quick_check: ")), qPrintable(r.problem));
    QVERIFY2(r.problem.contains(found.arg(rootPage)), qPrintable(r.problem));
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{});
    // The catalogue is only read.
    QVERIFY(original.open(QIODevice::ReadOnly));
    QCOMPARE(original.readAll(), damaged);
  }

  // Every entry a backup makes in the folder is one a failure can leave
  // there: only its temporary file and the backup itself. (A journal beside
  // the temporary file stayed in the folder when its removal failed.)
  void backupMakesOnlyItsTemporaryFileAndTheBackup_data() {
    QTest::addColumn<int>("earlier");
    QTest::newRow("first backup") << 0;
    QTest::newRow("second backup in the same second") << 1;
  }
  void backupMakesOnlyItsTemporaryFileAndTheBackup() {
    QFETCH(int, earlier);
    const QString folder = dir_->filePath(QStringLiteral("watched"));
    test::makeFolder(folder);
    const QDateTime at(QDate(2015, 3, 7), QTime(18, 5, 9));
    for (int i = 0; i < earlier; ++i) QVERIFY(BackupCatalogue(catalogue_->file(), folder, at).ok);
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    QVERIFY(watch >= 0);
    QVERIFY(::inotify_add_watch(watch, QFile::encodeName(folder).constData(), IN_CREATE | IN_MOVED_TO) >= 0);
    const BackupResult r = BackupCatalogue(catalogue_->file(), folder, at);
    QVERIFY2(r.ok, qPrintable(r.problem));
    QStringList made;
    alignas(inotify_event) char buffer[8192];
    ssize_t n;
    while ((n = ::read(watch, buffer, sizeof buffer)) > 0)
      for (char* p = buffer; p < buffer + n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(p);
        made << QString::fromUtf8(e->name) + ((e->mask & IN_MOVED_TO) ? QStringLiteral(" (renamed)") : QString());
        p += sizeof(inotify_event) + e->len;
      }
    ::close(watch);
    QCOMPARE(made.size(), 2);
    QVERIFY2(made[0].startsWith(u'.' + backupFileName(at)) && made[0].endsWith(QStringLiteral(".tmp")),
             qPrintable(made.join(u", ")));
    QCOMPARE(made[1], backupFileName(at, earlier + 1) + QStringLiteral(" (renamed)"));
  }

  void missingCatalogueLeavesNoTemporaryFile() {
    const QString folder = dir_->filePath(QStringLiteral("b"));
    const BackupResult r = BackupCatalogue(dir_->filePath(QStringLiteral("none.quarvo")), folder, QDateTime::currentDateTime());
    QVERIFY(!r.ok);
    QVERIFY(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
  }
};

QVO_TEST_MAIN(DatabaseBackupTest)
#include "tst_databasebackup.moc"
