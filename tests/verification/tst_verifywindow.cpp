// Verification driven from its windows in the started organizer: the report
// of damaged files per volume and subject in the copy window, the outcome
// kept in the catalogue and shown by the Volumes window and the archive
// check, Cancel saying what was checked, and "Create manifest" for a volume
// archived without one.
#include "../shell/startedapp.h"
#include "../volumes/volumeswindow.h"
#include "../transfer/copyrun.h"
#include "testmain.h"
#include "trees.h"

#include "maintenance/formarchiveinfos.h"
#include "maintenance/formemptytrash.h"
#include "platform/filetree.h"
#include "platform/processguard.h"
#include "store/config.h"
#include "transfer/formcopieprogress.h"
#include "verification/volumecheck.h"
#include "volumes/formvolumes.h"

#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>

using namespace qvo;
using namespace qvo::test;

// Each test gets a fresh StartedApp from init: the catalogue records volume 1001 only, archive
// volumes 1001 and 1002 carry manifests, and volume 1003 sits in the common folder without one;
// cleanup then checks that every scripted dialog answer was asked for and used.
class VerifyWindowTest : public QObject {
  Q_OBJECT

  std::unique_ptr<StartedApp> started_;
  QString v1001_;  // archive/1001, with a manifest
  QString v1002_;  // archive/1002, with a manifest

  ScriptedDialogs& dialogs() { return started_->dialogs(); }
  TFormCopieProgress& copyWindow() { return *started_->app->FormCopieProgress; }
  // A lowercase "at" followed by a digit, through to the end of the line, becomes "at <stamp>", so
  // "Starting verification at 14:02..." compares equal on every run; the lines then go through
  // normalizedLog.
  QStringList log() {
    QStringList lines = copyWindow().logLines();
    for (QString& l : lines)
      l.replace(QRegularExpression(QStringLiteral("at \\d.*$")), QStringLiteral("at <stamp>"));
    return normalizedLog(lines);
  }
  // Lists and hashes the volume with default options and writes a manifest with no comment line; a
  // failed write fails the current test through QVERIFY.
  void manifestOf(const QString& volume) {
    const QByteArray folder = QFile::encodeName(volume);
    const ManifestBuild build = hashVolume(folder, listVolume(folder), {});
    QString problem;
    QVERIFY(writeManifest(folder, manifestText(build.entries, {}), false, &problem));
  }
  // The Volumes window opened by its command; script acts in it.
  void withVolumes(const std::function<void(TFormVolumes&)>& script) { withVolumesWindow(dialogs(), script); }
  // The archive check window opened by its command, its scan ended.
  void withArchiveCheck(const std::function<void(TFormArchiveInfos&)>& script) {
    // Forms other than TFormArchiveInfos get 0 back; the answer is registered before
    // CmdArchiveInfos so it is waiting when the window opens.
    dialogs().answerForm([&](QObject* form) {
      auto* w = qobject_cast<TFormArchiveInfos*>(form);
      if (w == nullptr) return 0;
      w->show();
      // The scan the window starts has ended, and its process with it.
      if (QTest::qWaitFor([] { return ArchiveInfosMayClose && !ProcessGuard::isSet(); }, 10000)) script(*w);
      // The script may already have hidden or closed the window, as Verify archive contents does,
      // so it is closed only if still shown; after a 10 s timeout the script is skipped but the
      // window is still closed.
      if (w->isVisible()) w->close();
      return 0;
    });
    CmdArchiveInfos();
  }
  // Every row whose first column equals the volume is selected; an unknown volume leaves the
  // selection as it was.
  void selectVolume(TFormVolumes& w, const QString& volume) {
    for (int r = 0; r < w.DBGridVolumes->rowCount(); ++r)
      if (w.DBGridVolumes->item(r, 0)->text() == volume) w.DBGridVolumes->selectRow(r);
  }
  // Columns 3 and 4 are Last verified and Outcome; an absent volume gives an empty list, so
  // value() yields empty strings.
  QStringList row(TFormVolumes& w, const QString& volume) {
    for (int r = 0; r < w.DBGridVolumes->rowCount(); ++r)
      if (w.DBGridVolumes->item(r, 0)->text() == volume)
        return {w.DBGridVolumes->item(r, 3)->text(), w.DBGridVolumes->item(r, 4)->text()};
    return {};
  }
  void waitForTheEnd() { QVERIFY(QTest::qWaitFor([] { return !ProcessGuard::isSet(); }, 60000)); }

 private slots:
  // A failure here stops every test of the suite.
  void initTestCase() { QVERIFY(dropRootPrivileges()); }

  // Volumes 1002 and 1003 exist only on disk, yet the Volumes window is expected to list both;
  // both manifests are written before the app starts.
  void init() {
    started_ = std::make_unique<StartedApp>();
    started_->withCatalogue([](Connection& c) { c.execute(QStringLiteral("insert into volumes(volume) values (1001);")); });
    v1001_ = started_->archive + QStringLiteral("1001");
    v1002_ = started_->archive + QStringLiteral("1002");
    writeFile(v1001_ + QStringLiteral("/1001-01/Bank/s.pdf"), "statement");
    writeFile(v1002_ + QStringLiteral("/1002-01/Taxes/a.pdf"), "the tax return");
    writeFile(v1002_ + QStringLiteral("/1002-01/Taxes/b.txt"), "notes");
    writeFile(v1002_ + QStringLiteral("/1002-02/Car/c.txt"), "the car's papers");
    manifestOf(v1001_);
    manifestOf(v1002_);
    writeFile(started_->common + QStringLiteral("1003/1003-01/New/n.txt"), "current, never verified");
  }
  // The running process must end before the copy window is closed, and rights are restored before
  // the temporary folders go away with started_.
  void cleanup() {
    waitForTheEnd();
    if (started_->app && copyWindow().isVisible()) copyWindow().CmdClose->click();
    QVERIFY(dialogs().unanswered().isEmpty());
    QVERIFY(dialogs().allAnswersUsed());
    restoreRights(started_->catalogue->folder());
    started_.reset();
  }

  // From the archive check window: every archived volume, the damage named
  // per volume and subject, the outcome kept and shown.
  void archiveCheckVerifiesEveryArchivedVolume() {
    QVERIFY(started_->start());
    // The damage comes after start, so the app sees the manifests as written in init: one file
    // changed, one missing, one added, all in volume 1002.
    writeFile(v1002_ + QStringLiteral("/1002-01/Taxes/a.pdf"), "the tax RETURN");
    QVERIFY(QFile::remove(v1002_ + QStringLiteral("/1002-02/Car/c.txt")));
    writeFile(v1002_ + QStringLiteral("/1002-02/Car/added.txt"), "added");
    QString before;
    withArchiveCheck([&](TFormArchiveInfos& w) {
      before = w.LabelLastVerification->text();
      QCOMPARE(w.CmdVerifyArchive->text(), QStringLiteral("Verify archive contents..."));
      w.CmdVerifyArchive->click();
      QVERIFY(!w.isVisible());
    });
    waitForTheEnd();
    QCOMPARE(before, QStringLiteral("Last verification : never"));
    // Worked numbers: 1001 holds "statement", 9 bytes; in 1002, the changed a.pdf (14 bytes) and
    // b.txt (5 bytes) are read, giving 2 files and 19 bytes, while the missing c.txt counts as a
    // difference and is not checked.
    QCOMPARE(log(), QStringList({"VERIFY START >: Starting verification at <stamp>",
                                 "",
                                 "VERIFYING VOLUME 1001 >: Please wait...",
                                 " Volume 1001 : 1 files checked (9 bytes), all sound.",
                                 "",
                                 "VERIFYING VOLUME 1002 >: Please wait...",
                                 "  Changed -> subject 1002-01 : Taxes/a.pdf",
                                 "  Missing -> subject 1002-02 : Car/c.txt",
                                 "  Not in the manifest -> subject 1002-02 : Car/added.txt",
                                 " Volume 1002 : 2 files checked (19 bytes), 3 differences.",
                                 "",
                                 "VERIFY RESULT >: Differences found ! See the lines above.",
                                 "END >: Unsuccessfully terminated ---> At <stamp>"}));
    QVERIFY(copyWindow().CmdSave->isEnabled());
    QCOMPARE(copyWindow().CmdClose->text(), QStringLiteral("Close"));
    // Verifying never writes to the archive: no manifest for the current volume either.
    QVERIFY(!QFileInfo::exists(started_->common + QStringLiteral("1003/SHA256SUMS")));
    copyWindow().CmdClose->click();

    // 1003 was never verified, so both of its columns stay empty.
    withVolumes([&](TFormVolumes& w) {
      QCOMPARE(w.DBGridVolumes->horizontalHeaderItem(3)->text(), QStringLiteral("Last verified"));
      QCOMPARE(w.DBGridVolumes->horizontalHeaderItem(4)->text(), QStringLiteral("Outcome"));
      QCOMPARE(row(w, QStringLiteral("1001")).value(1), QStringLiteral("Sound"));
      QCOMPARE(row(w, QStringLiteral("1002")).value(1), QStringLiteral("Differences"));
      QVERIFY(!row(w, QStringLiteral("1002")).value(0).isEmpty());
      QCOMPARE(row(w, QStringLiteral("1003")), QStringList({QString(), QString()}));
    });
    withArchiveCheck([&](TFormArchiveInfos& w) {
      const QString text = w.LabelLastVerification->text();
      // The date is matched by its shape only, since it is the time of this run.
      QVERIFY2(QRegularExpression(QStringLiteral("^Last verification : \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d, volume 1002, Differences$"))
                   .match(text)
                   .hasMatch(),
               qPrintable(text));
      w.close();
    });
  }

  // From the Volumes window, one volume; Cancel says what was checked (here
  // nothing: it is pressed as the volume begins).
  void cancelledVolumeSaysWhatItChecked() {
    // Sixty 1 MiB files make the run long enough to be cancelled; with a.pdf, b.txt and c.txt the
    // rewritten manifest lists 63 files.
    const QByteArray block(1 << 20, 'x');
    for (int i = 0; i < 60; ++i) writeFile(v1002_ + QStringLiteral("/1002-03/Big/f%1.bin").arg(i), block);
    // The manifest from init is removed first so the new one, listing the big files too, is
    // written in its place.
    QVERIFY(QFile::remove(v1002_ + QStringLiteral("/SHA256SUMS")));
    manifestOf(v1002_);
    QVERIFY(started_->start());
    // Connected before the run starts; the Cancel text check means the click happens only while
    // the run is still going.
    connect(&copyWindow(), &TFormCopieProgress::phaseShown, this, [this](const QString& phase) {
      if (phase == u"Verifying volume 1002..." && copyWindow().CmdClose->text() == u"Cancel")
        copyWindow().CmdClose->click();
    });
    withVolumes([&](TFormVolumes& w) {
      selectVolume(w, QStringLiteral("1002"));
      QCOMPARE(w.CmdVerifyVolume->text(), QStringLiteral("Verify contents..."));
      w.CmdVerifyVolume->click();
    });
    waitForTheEnd();
    const QStringList lines = log();
    QCOMPARE(lines.mid(2, 1), QStringList({"VERIFYING VOLUME 1002 >: Please wait..."}));
    // Any count of files is accepted, since how far the reading got before the cancel is not
    // fixed; the byte count may carry locale digit grouping.
    QVERIFY2(QRegularExpression(QStringLiteral("^ Volume 1002 : cancelled, \\d+ files checked \\([\\d,]+ bytes\\) of 63 in the manifest\\.$"))
                 .match(lines.value(3))
                 .hasMatch(),
             qPrintable(lines.join(u'\n')));
    QCOMPARE(lines.mid(4), QStringList({"", "VERIFY RESULT >: Aborted by User !", "END >: Unsuccessfully terminated ---> At <stamp>"}));
    copyWindow().CmdClose->click();
    withVolumes([&](TFormVolumes& w) { QCOMPARE(row(w, QStringLiteral("1002")).value(1), QStringLiteral("Cancelled")); });
  }

  // Emptying the trash of an archived subject takes its lines out of the
  // volume's manifest: the volume still verifies sound, and the renewed
  // fingerprint counts the manifest as rewritten.
  void emptiedArchivedSubjectLeavesTheManifest() {
    // The subject Car of volume 1002 with order number 2 matches folder 1002-02, whose lines the
    // test later expects gone from the manifest.
    started_->addSubject({{"mots_cles", "Car"}, {"volume", 1002}, {"num_ordre", 2}, {"supprime", -1}});
    // The stored archive counts are set to what is on disk, so the comparison after emptying
    // reflects only what the emptying changed.
    TreeCount count;
    countTree(QFile::encodeName(started_->archive), count);
    started_->withCatalogue([&](Connection& db) {
      test::execute(db, QStringLiteral("update config set archive_folders_count=:p1, archive_files_count=:p2, archive_size=:p3"),
                    {count.folders, count.files, count.bytes});
    });
    QVERIFY(started_->start());
    // Yes answers the confirmation; the form is left to run and waited on until it hides itself,
    // for up to 60 s.
    dialogs().answerMessage(Yes);
    dialogs().answerForm([](QObject* f) {
      auto* form = qobject_cast<TFormEmptyTrash*>(f);
      if (form == nullptr) return 0;
      form->show();
      (void)QTest::qWaitFor([form] { return !form->isVisible(); }, 60000);
      return 0;
    });
    EmptyTrash();
    waitForTheEnd();
    QVERIFY(FormEmptyTrash->LastFingerprintRenewed);
    QFile manifest(v1002_ + QStringLiteral("/SHA256SUMS"));
    QVERIFY(manifest.open(QIODevice::ReadOnly));
    const QByteArray text = manifest.readAll();
    QVERIFY(!text.contains("1002-02/"));
    QVERIFY(text.contains("  1002-01/Taxes/a.pdf\n"));
    TreeCount after;
    countTree(QFile::encodeName(started_->archive), after);
    // The stored size must match the tree after the folder and the rewritten manifest changed it.
    QCOMPARE(QvoConfig->archiveSize, after.bytes);
    withVolumes([&](TFormVolumes& w) {
      selectVolume(w, QStringLiteral("1002"));
      w.CmdVerifyVolume->click();
    });
    waitForTheEnd();
    // The same 19 bytes as before the damage: a.pdf and b.txt of 1002-01, with c.txt no longer
    // expected.
    QVERIFY2(log().contains(QStringLiteral(" Volume 1002 : 2 files checked (19 bytes), all sound.")), qPrintable(log().join(u'\n')));
  }

  // An older volume gets its manifest, marked as made after archiving; the
  // fingerprint takes it; a second one is refused.
  void createManifestForAnOlderVolume() {
    // The counts are set to round values so the change made by the new manifest can be read off
    // directly.
    QVERIFY(QFile::remove(v1001_ + QStringLiteral("/SHA256SUMS")));
    started_->withCatalogue([](Connection& c) {
      c.execute(QStringLiteral("update config set archive_folders_count=7, archive_files_count=4, archive_size=100;"));
    });
    QVERIFY(started_->start());
    withVolumes([&](TFormVolumes& w) {
      selectVolume(w, QStringLiteral("1001"));
      QCOMPARE(w.CmdCreateManifest->text(), QStringLiteral("Create manifest"));
      w.CmdCreateManifest->click();
    });
    waitForTheEnd();
    QCOMPARE(log(), QStringList({"CREATE MANIFEST >: Volume 1001, please wait...", " Manifest SHA256SUMS written : 1 files.",
                                 " Archive fingerprint updated with the manifest.", "",
                                 "MANIFEST RESULT >: Manifest successfully created.",
                                 "END >: Successfully terminated ---> At <stamp>"}));
    QFile manifest(v1001_ + QStringLiteral("/SHA256SUMS"));
    QVERIFY(manifest.open(QIODevice::ReadOnly));
    const QByteArray text = manifest.readAll();
    QVERIFY2(text.startsWith("# Made after archiving, on " + QDate::currentDate().toString(Qt::ISODate).toLatin1() + ", "),
             text.constData());
    QVERIFY(text.endsWith("  1001-01/Bank/s.pdf\n"));
    // The manifest adds one file and its own size to the stored counts, and no folder, since it
    // sits in the volume root: 4 becomes 5, and 100 becomes 100 plus its size.
    QCOMPARE(QvoConfig->archiveFilesCount, qint64(5));
    QCOMPARE(QvoConfig->archiveSize, qint64(100) + manifest.size());
    QCOMPARE(QvoConfig->archiveFoldersCount, qint64(7));
    copyWindow().CmdClose->click();

    // Ok answers the refusal message; no process is started, so there is no run to wait for.
    dialogs().answerMessage(Ok);
    withVolumes([&](TFormVolumes& w) {
      selectVolume(w, QStringLiteral("1001"));
      w.CmdCreateManifest->click();
    });
    QCOMPARE(dialogs().messageTexts().last(), QStringLiteral("This volume already has a manifest !"));
    QVERIFY(!ProcessGuard::isSet());
  }
};

QVO_TEST_MAIN(VerifyWindowTest)
#include "tst_verifywindow.moc"
