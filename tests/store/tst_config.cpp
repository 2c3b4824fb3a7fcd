// The configuration row, the paths dialog, the write test, the base lights,
// the readiness checks and the volume utilities.
#include "catalogue.h"
#include "scripteddialogs.h"

#include "shell/formpathsconfig.h"
#include "store/config.h"
#include "store/datamodule.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QtTest>
#include <unistd.h>

using namespace qvo;
using qvo::test::Shown;

namespace {

// A folder no one can write into: a read-only file system for root, a folder
// without write permission for anyone else.
QString readOnlyFolder(const test::TempCatalogue& c) {
  // Permission bits do not hold back an effective user id of 0, so for root the folder is taken
  // from a file system where no file can be created.
  if (::geteuid() == 0) return QStringLiteral("/proc");
  const QString path = c.makeFolder(QStringLiteral("readonly"));
  // Owner may list and enter the folder but not create anything in it, which is what makes both
  // the write test and the archive light see it as write-protected.
  QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner);
  return path;
}

}  // namespace

// Every test starts from a fresh temporary catalogue, data module and configuration object built
// by init, and cleanup takes them down again, so no test sees another's rows, scripted answers or
// mounts.
class ConfigTest : public QObject {
  Q_OBJECT

 private:
  // Owned per test; cleanup resets them explicitly in reverse order of creation, so the
  // configuration object goes before the data module it was built on, and that before the
  // catalogue file.
  std::unique_ptr<test::TestServices> services_;
  std::unique_ptr<test::TempCatalogue> catalogue_;
  std::unique_ptr<TDataModule1> data_;
  std::unique_ptr<TQvoConfig> config_;

  // Closing and reopening the config query runs it again, so values just written by EditPaths are
  // read from the file rather than from the cursor's earlier row; the three paths are joined with
  // '|', so a row with all three empty reads "||".
  QString storedPaths() {
    Statement& q = *data_->Req_config;
    q.Close();
    q.Open();
    return QStringList{q.FieldByName(QStringLiteral("base_path")).asString(),
                       q.FieldByName(QStringLiteral("archive_path")).asString(),
                       q.FieldByName(QStringLiteral("db_backup_path")).asString()}
        .join(u'|');
  }

  // Writes straight into the config row, bypassing the dialog and its checks, then makes the
  // object reread it; the backup path is left as it was.
  void setPaths(const QString& common, const QString& archive) {
    catalogue_->execute(
        QStringLiteral("update config set base_path='%1', archive_path='%2';").arg(common, archive));
    config_->LoadPaths();
  }

 private slots:
  // Order matters: services exist before anything that might show a box, the data module connects
  // to the temporary file before the configuration object reads from it, and only then is the
  // object published through the global QvoConfig.
  void init() {
    services_ = std::make_unique<test::TestServices>();
    catalogue_ = std::make_unique<test::TempCatalogue>();
    data_ = std::make_unique<TDataModule1>();
    data_->Connect(ConnectionSettings{catalogue_->file(), {}});
    config_ = std::make_unique<TQvoConfig>(*data_);
    QvoConfig = config_.get();
  }

  void cleanup() {
    // Cleared first so the global never points at a destroyed object while the rest is torn down.
    QvoConfig = nullptr;
    config_.reset();
    data_.reset();
    catalogue_.reset();
    services_.reset();
  }

  // With nothing stored, each path comes back as the separator alone, the same rule that makes a
  // stored path come back with '/' appended in pathsDialogChecks.
  void freshRowGivesSingleSeparators() {
    QCOMPARE(config_->commonBasePath, QStringLiteral("/"));
    QCOMPARE(config_->archiveBasePath, QStringLiteral("/"));
    QCOMPARE(config_->backupPath, QStringLiteral("/"));
    QCOMPARE(config_->archiveSize, 0);
  }

  // Paths in the rows are relative to the temporary folder; pathsDialogChecks creates the folders,
  // links and mount points they name before filling the dialog.
  void pathsDialogChecks_data() {
    QTest::addColumn<QString>("common");
    QTest::addColumn<QString>("archive");
    QTest::addColumn<QString>("backup");
    QTest::addColumn<QString>("refusal");  // empty: accepted
    // Two disks, D and E, mounted in the temporary folder.
    QTest::newRow("common and archive on one drive")
        << "D/Common" << "D/Archive" << "E/Backup" << "The Common and Archive paths can not be on the same drive !";
    // Backup and archive may not share a drive, while common and backup may, as the next row
    // shows.
    QTest::newRow("backup and archive on one drive")
        << "D/Common" << "E/Archive" << "E/Backup"
        << "The Quarvo DB Backup and Archive paths can not be on the same drive !";
    QTest::newRow("common and backup may share a drive") << "D/Common" << "E/Archive" << "D/Backup" << "";
    // Each base, and the backup folder, must exist; "None" is never created by the test.
    QTest::newRow("missing common base") << "D/None" << "E/Archive" << "D/Backup" << "Common Base Path does not exists !";
    QTest::newRow("missing archive base") << "D/Common" << "E/None" << "D/Backup" << "Archive Base Path does not exists !";
    QTest::newRow("missing backup folder")
        << "D/Common" << "E/Archive" << "D/None" << "Quarvo DB Backup Path does not exists !";

    // Drives are found from where links lead.
    QTest::newRow("archive through a link onto the common drive")
        << "D/Common" << "E/LinkToD" << "E/Backup" << "The Common and Archive paths can not be on the same drive !";
    // D/LinkToE leads to E/Backup, so the backup lands on E together with the archive although its
    // name sits on D.
    QTest::newRow("backup through a link onto the archive drive")
        << "D/Common" << "E/Archive" << "D/LinkToE"
        << "The Quarvo DB Backup and Archive paths can not be on the same drive !";
    // D/ArchiveLink leads to E/Archive: the name sits on D with the common base, but the archive
    // is on E, so the paths are accepted.
    QTest::newRow("archive through a link onto another drive") << "D/Common" << "D/ArchiveLink" << "D/Backup" << "";

    // Disks mounted inside one another: D/Common/Nested, E/Archive/Nested and
    // D/Backup/Disk are mount points of their own.
    const QString nested = QStringLiteral("The Common and Archive paths can not be inside one another !");
    const QString backupInside =
        QStringLiteral("The Quarvo DB Backup path can not be inside the Common or Archive paths !");
    QTest::newRow("archive inside common") << "D/Common" << "D/Common/Nested" << "D/Backup" << nested;
    QTest::newRow("common inside archive") << "E/Archive/Nested" << "E/Archive" << "D/Backup" << nested;
    // E/LinkToNested leads to D/Common/Nested, a mount point inside the common base, so the
    // refusal is the nesting one even though the typed path starts on E.
    QTest::newRow("archive inside common through a link")
        << "D/Common" << "E/LinkToNested" << "D/Backup" << nested;
    // D/Common/Backup is an ordinary folder inside the common base, not a mount point of its own.
    QTest::newRow("backup inside common") << "D/Common" << "E/Archive" << "D/Common/Backup" << backupInside;
    QTest::newRow("backup inside archive") << "D/Common" << "E/Archive" << "E/Archive/Nested" << backupInside;
    // Backups are only added to their folder: a base inside it, or the common
    // base itself, harms nothing.
    QTest::newRow("backup folder is the common base") << "D/Common" << "E/Archive" << "D/Common" << "";
    QTest::newRow("common inside backup") << "D/Backup/Common" << "E/Archive" << "D/Backup" << "";
    QTest::newRow("archive inside backup") << "D/Common" << "D/Backup/Disk" << "D/Backup" << "";
  }

  void pathsDialogChecks() {
    QFETCH(QString, common);
    QFETCH(QString, archive);
    QFETCH(QString, backup);
    QFETCH(QString, refusal);
    // Mount points are canonical, as the kernel gives them.
    const QString root = QFileInfo(catalogue_->folder()).canonicalFilePath() + u'/';
    // D, E and D/Common come into being only as parents of these folders.
    for (const char* f : {"D/Common/Nested", "D/Common/Backup", "D/Archive", "D/Backup/Common", "D/Backup/Disk",
                          "E/Archive/Nested", "E/Backup"})
      catalogue_->makeFolder(QString::fromLatin1(f));
    // QFile::link takes the target first and the link's name second; the targets are absolute, so
    // each link resolves wherever it sits.
    for (auto [target, link] : {std::pair{"D/Archive", "E/LinkToD"}, std::pair{"E/Backup", "D/LinkToE"},
                                std::pair{"E/Archive", "D/ArchiveLink"}, std::pair{"D/Common/Nested", "E/LinkToNested"}})
      QVERIFY(QFile::link(root + QLatin1String(target), root + QLatin1String(link)));
    // Drives are judged from this scripted list of mount points, which is how D and E count as two
    // disks while both lie in one temporary folder.
    services_->mounts->points = {QStringLiteral("/"), root + u'D', root + u'E', root + QStringLiteral("D/Common/Nested"),
                                 root + QStringLiteral("E/Archive/Nested"), root + QStringLiteral("D/Backup/Disk")};

    TFormPathsConfig form;
    // Fills the three boxes with absolute paths and answers the form with 1, taken as acceptance;
    // the refusal rows queue a second answer of 0 to give up.
    auto fill = [&](QObject* f) {
      auto* paths = qobject_cast<TFormPathsConfig*>(f);
      paths->EditCommonBase->setText(root + common);
      paths->EditArchiveBase->setText(root + archive);
      paths->EditDBBackup->setText(root + backup);
      return 1;
    };
    dialogs().answerForm(fill);
    // After a refusal the dialog is shown again; without this second answer the script would run
    // out.
    if (!refusal.isEmpty()) dialogs().answerForm([](QObject*) { return 0; });  // then the user gives up

    const bool stored = config_->EditPaths(form);
    QCOMPARE(stored, refusal.isEmpty());
    // Every scripted answer was consumed, so the dialog was shown exactly as many times as
    // expected.
    QVERIFY(dialogs().allAnswersUsed());
    if (refusal.isEmpty()) {
      QVERIFY(dialogs().messageTexts().isEmpty());
      // Stored as typed; the object adds the separator.
      QCOMPARE(storedPaths(), QStringList({root + common, root + archive, root + backup}).join(u'|'));
      QCOMPARE(config_->archiveBasePath, root + archive + u'/');
    } else {
      QCOMPARE(dialogs().messageTexts(), QStringList{refusal});
      // Index 1 is the refusal box, between the first and the second showing of the dialog.
      const Shown& box = dialogs().shown().at(1);
      QCOMPARE(box.caption, QStringLiteral("Quarvo"));
      QCOMPARE(box.icon, MsgIcon::None);
      QCOMPARE(dialogs().shown().size(), 3);  // dialog, refusal, dialog again
      // A refused set of paths leaves the config row as the fresh catalogue had it, with all three
      // paths empty.
      QCOMPARE(storedPaths(), QStringLiteral("||"));
    }
  }

  // An accepted dialog with empty boxes is neither stored nor answered with a message: the dialog
  // just comes back, and the second scripted answer of 0 cancels it.
  void emptyBoxShowsTheDialogAgainWithoutAMessage() {
    const QString common = catalogue_->makeFolder(QStringLiteral("c"));
    catalogue_->execute(QStringLiteral("update config set base_path='%1';").arg(common));
    TFormPathsConfig form;
    QString shownCommon;
    dialogs().answerForm([&](QObject* f) {
      shownCommon = qobject_cast<TFormPathsConfig*>(f)->EditCommonBase->text();
      return 1;  // archive and backup boxes left empty
    });
    dialogs().answerForm([](QObject*) { return 0; });
    QVERIFY(!config_->EditPaths(form));
    // The boxes show the stored paths without their separator.
    QCOMPARE(shownCommon, common);
    // Two showings of the dialog and no message box between them.
    QCOMPARE(dialogs().shown().size(), 2);
    QVERIFY(dialogs().messageTexts().isEmpty());
  }

  // The probe writes testqvo.txt in the folder and removes it afterwards; a file already there
  // under that name is overwritten and removed too.
  void writeTest() {
    const QString base = catalogue_->makeFolder(QStringLiteral("base"));
    QVERIFY(canWriteFolder(base));
    QVERIFY(!QFileInfo::exists(base + QStringLiteral("/testqvo.txt")));
    // A file of that name is replaced, then removed.
    QFile old(base + QStringLiteral("/testqvo.txt"));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old content");
    old.close();
    QVERIFY(canWriteFolder(base));
    QVERIFY(!QFileInfo::exists(base + QStringLiteral("/testqvo.txt")));

    // A folder that does not exist fails the probe rather than being created.
    QVERIFY(!canWriteFolder(base + QStringLiteral("/missing")));
    QVERIFY(!canWriteFolder(readOnlyFolder(*catalogue_)));
    // A name that cannot become a file (a folder holds it) fails too.
    QDir(base).mkdir(QStringLiteral("testqvo.txt"));
    QVERIFY(!canWriteFolder(base));
  }

  void writeTestNeverFollowsALink_data() {
    QTest::addColumn<QString>("pointsTo");
    QTest::newRow("link to a file with content") << "outside/notes.txt";
    QTest::newRow("dangling link") << "outside/new.txt";
    QTest::newRow("link to a folder") << "outside";
  }

  // The test file's name is taken in advance by a link leading out of the base folder: to a file
  // with content, to a name that does not exist, or to a folder.
  void writeTestNeverFollowsALink() {
    QFETCH(QString, pointsTo);
    const QString base = catalogue_->makeFolder(QStringLiteral("base"));
    catalogue_->makeFolder(QStringLiteral("outside"));
    const QString notes = catalogue_->folder() + QStringLiteral("/outside/notes.txt");
    QFile f(notes);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("precious");
    f.close();
    const QString test = base + QStringLiteral("/testqvo.txt");
    QVERIFY(QFile::link(catalogue_->folder() + u'/' + pointsTo, test));

    // The probe still succeeds: the link itself is replaced and removed, never written through.
    QVERIFY(canWriteFolder(base));
    // The link is replaced and the test file removed; what the link pointed to
    // is untouched, and nothing is made where a dangling link pointed.
    QVERIFY(!QFileInfo(test).exists() && !QFileInfo(test).isSymLink());
    // f still names the outside file; reopening it shows its content unchanged.
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("precious"));
    QVERIFY(!QFileInfo::exists(catalogue_->folder() + QStringLiteral("/outside/new.txt")));
    QVERIFY(QFileInfo(catalogue_->folder() + QStringLiteral("/outside")).isDir());
  }

  // A writable common base is expected to be visible and lit in every row; only the archive's
  // light changes.
  void baseLights_data() {
    QTest::addColumn<QString>("archiveKind");
    QTest::addColumn<bool>("archVisible");
    QTest::addColumn<bool>("archOn");
    QTest::newRow("writable archive stays dark") << "writable" << true << false;
    QTest::newRow("write-protected archive is lit") << "readonly" << true << true;
    QTest::newRow("missing archive hides its light") << "missing" << false << false;
  }

  void baseLights() {
    QFETCH(QString, archiveKind);
    QFETCH(bool, archVisible);
    QFETCH(bool, archOn);
    const QString common = catalogue_->makeFolder(QStringLiteral("common"));
    // "missing" names a folder that is never created, so the archive light is hidden rather than
    // lit.
    const QString archive = archiveKind == u"writable"   ? catalogue_->makeFolder(QStringLiteral("archive"))
                            : archiveKind == u"readonly" ? readOnlyFolder(*catalogue_)
                                                         : catalogue_->folder() + QStringLiteral("/none");
    setPaths(common, archive);
    const BaseLights l = config_->baseLights();
    QVERIFY(l.comVisible);
    QVERIFY(l.comOn);
    QCOMPARE(l.archVisible, archVisible);
    QCOMPARE(l.archOn, archOn);
  }

  // The icon is kept as an int so the data table can hold it; 0 and empty texts mean no box is
  // expected, and %1 in a text is replaced by "Common" or "Archive".
  void readinessChecks_data() {
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("writable");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("icon");
    const int warning = int(MsgIcon::Warning), critical = int(MsgIcon::Critical);
    QTest::newRow("ready, write check") << "ready" << true << "" << "" << 0;
    QTest::newRow("ready, presence check") << "ready" << false << "" << "" << 0;
    // An absent drive gives the same warning whether the check is for writing or only for
    // presence.
    QTest::newRow("drive absent") << "absent" << true << "%1 drive is not present !" << "Quarvo - Warning" << warning;
    QTest::newRow("drive absent, presence check")
        << "absent" << false << "%1 drive is not present !" << "Quarvo - Warning" << warning;
    QTest::newRow("folder missing") << "missing" << true << "%1 Base is not found !" << "Quarvo - Critical" << critical;
    QTest::newRow("read-only") << "readonly" << true << "%1 Base is not ready for write !" << "Quarvo - Warning"
                               << warning;
    // A write-protected base still passes the presence check without any box.
    QTest::newRow("read-only is present") << "readonly" << false << "" << "" << 0;
  }

  void readinessChecks() {
    QFETCH(QString, state);
    QFETCH(bool, writable);
    QFETCH(QString, text);
    QFETCH(QString, caption);
    QFETCH(int, icon);
    const QString ready = catalogue_->makeFolder(QStringLiteral("ready"));
    // The "absent" path relies on nothing existing at that location on the machine running the
    // test.
    const QString path = state == u"ready"      ? ready
                         : state == u"absent"   ? QStringLiteral("/media/nobody/UnpluggedDisk/Base")
                         : state == u"missing"  ? catalogue_->folder() + QStringLiteral("/none")
                                                : readOnlyFolder(*catalogue_);
    // Each state is tried once for each base, with the other base set to the ready folder, so any
    // box comes only from the base under test.
    for (const QString& which : {QStringLiteral("Common"), QStringLiteral("Archive")}) {
      const bool common = which == u"Common";
      setPaths(common ? path : ready, common ? ready : path);
      // Counting boxes beforehand keeps the first pass's box out of the second pass's check.
      const int before = dialogs().shown().size();
      const bool ok = common ? (writable ? CheckCommonBaseWritable() : CheckCommonBasePresent())
                             : (writable ? CheckArchiveBaseWritable() : CheckArchiveBasePresent());
      QCOMPARE(ok, text.isEmpty());
      QCOMPARE(dialogs().shown().size(), before + (text.isEmpty() ? 0 : 1));
      if (!text.isEmpty()) {
        const Shown& box = dialogs().shown().last();
        QCOMPARE(box.text, text.arg(which));
        QCOMPARE(box.caption, caption);
        QCOMPARE(int(box.icon), icon);
      }
    }
  }

  // On an empty catalogue both are 0, so a first subject numbered from MaxOrderNumber plus one
  // gets 1.
  void volumeUtilities() {
    QCOMPARE(CurrentVolume(), 0);
    QCOMPARE(MaxOrderNumber(1000), 0);  // so the first subject gets number 1
    catalogue_->execute(QStringLiteral(
        "insert into volumes(volume) values (1000), (1001);"
        "insert into categorie values ('Tax', 3); insert into organisme values ('Bank', 3);"
        "insert into qvo_data(volume, num_ordre, categorie, organisme, organisme_to, mots_cles, securite, suivi, annee)"
        " values (1000, 7, 'Tax', 'Bank', 'Bank', 'a', 3, 0, 2020), (1000, 12, 'Tax', 'Bank', 'Bank', 'b', 3, 0, 2020),"
        " (null, null, 'Tax', 'Bank', 'Bank', 'c', 3, 0, 2020);"));
    // 1001, the later and higher of the two volumes, even though no subject is in it yet.
    QCOMPARE(CurrentVolume(), 1001);
    // The highest order number among volume 1000's rows, 7 and 12; the row with no volume and no
    // number counts for no volume.
    QCOMPARE(MaxOrderNumber(1000), 12);
    QCOMPARE(MaxOrderNumber(1001), 0);
  }

  void fingerprintHoldsLargeTotals() {
    // The size is far beyond the 32-bit range, so the total has to survive as a 64-bit value.
    const qint64 size = 5'000'000'000'123LL;
    config_->UpdateFingerprint(size, 70'000, 1'234);
    // A second object reads the row from the catalogue, so the values come from storage and not
    // from the first object's memory.
    TQvoConfig reloaded(*data_);
    QCOMPARE(reloaded.archiveSize, size);
    QCOMPARE(reloaded.archiveFilesCount, 70'000);
    QCOMPARE(reloaded.archiveFoldersCount, 1'234);
  }

 private:
  test::ScriptedDialogs& dialogs() { return *services_->dialogs; }
};

// QTEST_MAIN gives an application object able to host the paths form and its line edits.
QTEST_MAIN(ConfigTest)
#include "tst_config.moc"
