// Archiving driven from its command in the started organizer: the warning,
// the base checks, the next volume's refusals, a whole run with its log, and
// every way a run must fail without losing the volume: copy errors, cancel, a
// copy that differs from its source, an archive copy already there, a missing
// current folder, a catalogue that refuses the new volume, and an archive
// base unmounted or replaced, or an old folder changed, before the delete.
#include "../shell/startedapp.h"
#include "../transfer/copyrun.h"
#include "testmain.h"
#include "trees.h"

#include "platform/processguard.h"
#include "shell/searchpanel.h"
#include "platform/worker.h"
#include "store/config.h"
#include "transfer/copyprogress.h"
#include "transfer/formcopieprogress.h"
#include "volumes/archiver.h"
#include "volumes/formvolumes.h"

#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>

#include <fcntl.h>
#include <sys/stat.h>

using namespace qvo;
using namespace qvo::test;

class ArchiverTest : public QObject {
  Q_OBJECT

  std::unique_ptr<StartedApp> started_;
  QString old_;      // common/1003
  QString copy_;     // archive/1003
  Snapshot volume_;  // what common/1003 held before the run
  // The archived copy of the volume, its manifest set aside (it is checked
  // where the archiving is followed end to end).
  Snapshot archivedVolume() const {
    Snapshot copied = snapshot(copy_);
    copied.remove("SHA256SUMS");
    return copied;
  }

  ScriptedDialogs& dialogs() { return started_->dialogs(); }
  Connection& db() { return started_->data().ADOConnection1; }
  TFormCopieProgress& copyWindow() { return *started_->app->FormCopieProgress; }
  QString volumes() {
    return test::value(db(), QStringLiteral("select group_concat(volume, ',') from (select volume from volumes order by volume)"))
        .toString();
  }
  // The log with its stamps checked; the archiver's failure lines have an
  // arrow of two hyphens.
  QStringList log() {
    QStringList lines = copyWindow().logLines();
    QList<qsizetype> twoHyphens;
    for (qsizetype i = 0; i < lines.size(); ++i)
      if (lines[i].contains(QStringLiteral(" --> At "))) {
        lines[i].replace(QStringLiteral(" --> At "), QStringLiteral(" ---> At "));
        twoHyphens << i;
      }
    lines = normalizedLog(lines);
    for (qsizetype i : twoHyphens) lines[i].replace(QStringLiteral(" ---> At "), QStringLiteral(" --> At "));
    return lines;
  }
  // The log from the line that starts the archiver's own part.
  QStringList logFrom(const QString& first) {
    const QStringList all = log();
    const qsizetype at = all.indexOf(first);
    return at < 0 ? all : all.mid(at);
  }

  // The command answered OK and the volume typed (and the question about a
  // partial copy answered, when given); returns once the run ended.
  void archive(const QString& next = QStringLiteral("1005"), std::optional<MsgButton> partialCopy = {}) {
    dialogs().answerMessage(Ok);
    dialogs().answerInput(next);
    if (partialCopy) dialogs().answerMessage(*partialCopy);
    ArchiveCurrentVolume();
    QVERIFY(QTest::qWaitFor([] { return !ProcessGuard::isSet(); }, 60000));
  }
  void closeCopyWindow() {
    if (!copyWindow().isVisible()) return;
    QVERIFY(copyWindow().CmdClose->isEnabled());
    QCOMPARE(copyWindow().CmdClose->text(), QStringLiteral("Close"));
    copyWindow().CmdClose->click();
    QVERIFY(!copyWindow().isVisible());
  }
  // Nothing changed: the volumes, the old folder as it was, no archive copy.
  void verifyNothingChanged() {
    QCOMPARE(volumes(), QStringLiteral("1002,1003"));
    QCOMPARE(snapshot(old_), volume_);
    QVERIFY(!QFileInfo::exists(copy_));
    QVERIFY(!QFileInfo::exists(started_->common + QStringLiteral("1005")));
  }

  // A copy of volume 1003 as a failed archiving leaves it: some of the
  // volume, and the mark of a copy in progress.
  Snapshot leavePartialCopy(const QByteArray& mark = QByteArrayLiteral("Quarvo archiving of volume 1003 in progress\n")) {
    writeFile(copy_ + QStringLiteral("/1003-01/Taxes/a.pdf"), "a");
    writeFile(copy_ + QStringLiteral("/.quarvo-archiving"), mark);
    return snapshot(copy_);
  }
  // The line a run writes after its copy when it removed a partial copy
  // first.
  QString partialCopyRemovedLine() const {
    return QStringLiteral("PARTIAL COPY REMOVED >: The partial copy ") + copy_ +
           QStringLiteral(" left by a failed archiving was removed before this copy.");
  }
  // The partial copy's line stands right after the copy's result, its blank
  // line before it.
  void verifyPartialCopyRemovedSaid() {
    const QStringList lines = log();
    const qsizetype said = lines.indexOf(partialCopyRemovedLine());
    QVERIFY2(said >= 2, qPrintable(lines.join(u'\n')));
    QCOMPARE(lines.at(said - 1), QString());
    QVERIFY2(lines.at(said - 2).startsWith(QStringLiteral("COPY RESULT >: ")), qPrintable(lines.at(said - 2)));
    QCOMPARE(lines.count(partialCopyRemovedLine()), 1);
  }
  static QString partialCopyQuestion() {
    return QStringLiteral("A partial copy of volume 1003 left by a failed archiving is in the archive base. "
                          "Remove it and archive again ?");
  }
  // The question asked about a partial copy, in the program's confirmation
  // style.
  void verifyQuestionAsked() {
    QList<Shown> asked;
    for (const Shown& s : dialogs().shown())
      if (s.kind == Shown::Message && s.text == partialCopyQuestion()) asked << s;
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0].caption, QStringLiteral("Quarvo - Archive current volume"));
    QCOMPARE(asked[0].icon, MsgIcon::Question);
    QCOMPARE(asked[0].buttons, int(Yes | No));
    QCOMPARE(asked[0].defaultButton, No);
    QVERIFY(asked[0].onGuiThread);
  }

 private slots:
  void initTestCase() { QVERIFY(dropRootPrivileges()); }

  void init() {
    started_ = std::make_unique<StartedApp>();
    old_ = started_->common + QStringLiteral("1003");
    copy_ = started_->archive + QStringLiteral("1003");
    writeFile(old_ + QStringLiteral("/1003-01/Taxes/a.pdf"), "a");
    writeFile(old_ + QStringLiteral("/1003-01/Taxes/Sub/b.txt"), "bb");
    writeFile(old_ + QStringLiteral("/1003-02/Car/.hidden"), "hidden");
    makeFolder(old_ + QStringLiteral("/1003-03/Empty"));
    writeFile(started_->archive + QStringLiteral("1002/1002-01/Old/o.txt"), "old");
    volume_ = snapshot(old_);
  }
  void cleanup() {
    TArchiver::setStageObserver({});
    QVERIFY(QTest::qWaitFor([] { return !ProcessGuard::isSet(); }, 60000));
    if (started_->app) {
      closeCopyWindow();
      QVERIFY(dialogs().unanswered().isEmpty());
      QVERIFY(dialogs().allAnswersUsed());
    }
    restoreRights(started_->catalogue->folder());
    started_.reset();
  }

  // --- The command -----------------------------------------------------------

  void warningCancelledStopsBeforeAnything() {
    QVERIFY(started_->start());
    dialogs().answerMessage(Cancel);
    ArchiveCurrentVolume();
    QCOMPARE(dialogs().shown().size(), 1);
    const Shown s = dialogs().shown().first();
    QCOMPARE(s.text, QStringLiteral("Please, close all opened files on archive and current base\r\nand check write "
                                    "ability for both bases.\r\nPress OK when ready."));
    QCOMPARE(s.caption, QStringLiteral("Quarvo Archiver - Warning"));
    QCOMPARE(s.icon, MsgIcon::Warning);
    QCOMPARE(s.buttons, int(Ok | Cancel));
    QCOMPARE(s.defaultButton, Cancel);
    QVERIFY(!ProcessGuard::isSet());
    verifyNothingChanged();
  }

  void nextVolumeRefusals_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("text") << "abc" << "Invalid volume. Volume must be a number !";
    QTest::newRow("empty") << "" << "Invalid volume. Volume must be a number !";
    QTest::newRow("15") << "15" << "Volume must be 04 digits !";
    QTest::newRow("999") << "999" << "Volume must be 04 digits !";
    QTest::newRow("10000") << "10000" << "Volume must be 04 digits !";
    QTest::newRow("current") << "1003" << "Volume must be greater than current volume !";
    QTest::newRow("older") << "1002" << "Volume must be greater than current volume !";
  }
  void nextVolumeRefusals() {
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    QVERIFY(started_->start());
    dialogs().answerMessage(Ok);
    dialogs().answerInput(typed);
    dialogs().answerInput(std::nullopt);
    ArchiveCurrentVolume();
    QCOMPARE(dialogs().messageTexts().last(), refusal);
    QList<Shown> inputs;
    for (const Shown& s : dialogs().shown())
      if (s.kind == Shown::Input) inputs << s;
    QCOMPARE(inputs.size(), 2);
    QCOMPARE(inputs[0].caption, QStringLiteral("Archive current volume"));
    QCOMPARE(inputs[0].text, QStringLiteral("Next volume :"));
    QCOMPARE(inputs[0].initial, QString());
    // Shown again with what was typed last.
    QCOMPARE(inputs[1].initial, typed);
    QVERIFY(!ProcessGuard::isSet());
    verifyNothingChanged();
  }

  void overlappingBasesAreRefusedBeforeTheInput() {
    const QString inside = started_->common + QStringLiteral("Archive");
    makeFolder(inside);
    started_->withCatalogue([&](Connection& c) {
      execute(c, QStringLiteral("update config set archive_path=:p1"), {inside + u'/'});
    });
    started_->services->mounts->points = {QStringLiteral("/")};
    QVERIFY(started_->start());
    dialogs().answerMessage(Ok);
    ArchiveCurrentVolume();
    QCOMPARE(dialogs().messageTexts().last(),
             QStringLiteral("The common base and the archive base must not lie inside one another !"));
    for (const Shown& s : dialogs().shown()) QVERIFY(s.kind != Shown::Input);
    QVERIFY(!ProcessGuard::isSet());
    QCOMPARE(volumes(), QStringLiteral("1002,1003"));
  }

  // --- A whole run -------------------------------------------------------------

  void successfulRunArchivesAndOpensTheNextVolume() {
    QVERIFY(started_->start());
    // The window stays held between the workers: seen from the run itself.
    QStringList held;
    TArchiver::setStageObserver([&](TArchiver::Stage stage) {
      // Before the copy the window is not shown yet; during it, the copy
      // engine holds it.
      if (stage == TArchiver::Stage::Created || stage == TArchiver::Stage::Copying) return;
      Worker::synchronize([&] {
        const bool refused = !copyWindow().close() && copyWindow().isVisible();
        held << QStringLiteral("%1:%2:%3").arg(int(stage)).arg(copyWindow().CmdClose->isEnabled()).arg(refused);
      });
    });
    archive(QStringLiteral("1005"));  // numbers may be skipped
    QCOMPARE(held, QStringList({"1:0:1", "2:0:1", "3:0:1"}));
    QCOMPARE(volumes(), QStringLiteral("1002,1003,1005"));
    QVERIFY(!QFileInfo::exists(old_));
    // The copy holds the volume and its manifest (three lines of 64 digits,
    // two blanks, the path and a line feed).
    Snapshot copied = snapshot(copy_);
    QVERIFY(copied.remove("SHA256SUMS") == 1);
    QCOMPARE(copied, volume_);
    QVERIFY(QFileInfo(started_->common + QStringLiteral("1005")).isDir());
    // Archive: 1002, 1002-01, Old, 1003, three subject folders, Taxes, Sub,
    // Car, Empty; files o.txt, a.pdf, b.txt, .hidden and the manifest, which
    // was written before the fingerprint was made.
    const qint64 manifest = 3 * 67 + 19 + 23 + 19;
    QCOMPARE(QvoConfig->archiveFoldersCount, qint64(11));
    QCOMPARE(QvoConfig->archiveFilesCount, qint64(5));
    QCOMPARE(QvoConfig->archiveSize, qint64(3 + 1 + 2 + 6) + manifest);
    QCOMPARE(logFrom(QStringLiteral("CREATING THE NEW CURRENT VOLUME >: Please wait...")),
             QStringList({"CREATING THE NEW CURRENT VOLUME >: Please wait...",
                          " New current volume successfully created.",
                          "",
                          "CREATING ARCHIVE FINGERPRINT >: Please wait...",
                          "  Archive folders : 11",
                          "  Archive files : 5",
                          "  Archive size : 274 bytes",
                          " Archive fingerprint successfully created.",
                          "",
                          "DELETING THE OLD CURRENT VOLUME >: Please wait...",
                          " Old current volume successfully deleted.",
                          "",
                          "ARCHIVE PROCESS RESULT >: Current volume has been successfully archived.",
                          "END >: Successfully terminated ---> At <stamp>"}));
    QVERIFY(log().contains(QStringLiteral("COPY INTEGRITY CHECK RESULT >: Successful")));
    // No partial copy was there to remove, and none is said.
    QVERIFY(!log().join(u'\n').contains(QStringLiteral("PARTIAL COPY REMOVED")));
    QVERIFY(copyWindow().CmdSave->isEnabled());
    // The volume filter offers the new volume at once.
    QStringList offered;
    for (const QAction* a : started_->window().searchPanel()->PopupMenuVolumes->actions()) offered << a->text();
    QVERIFY2(offered.contains(QStringLiteral("1005")), qPrintable(offered.join(u',')));
    // The new volume is listed first, with the catalogue's count of no disks,
    // dated by the catalogue.
    TFormVolumes& volumesWindow = *started_->app->FormVolumes;
    volumesWindow.refresh();
    QCOMPARE(volumesWindow.DBGridVolumes->item(0, 0)->text(), QStringLiteral("1005"));
    QCOMPARE(volumesWindow.DBGridVolumes->item(0, 1)->text(), QStringLiteral("0"));
    QVERIFY(!volumesWindow.DBGridVolumes->item(0, 2)->text().isEmpty());
  }

  // --- Failures before the new volume: nothing changes -------------------------

  void copyFailureRemovesThePartialCopy() {
    setMode(old_ + QStringLiteral("/1003-01/Taxes/Sub/b.txt"), 0);
    QVERIFY(started_->start());
    archive();
    setMode(old_ + QStringLiteral("/1003-01/Taxes/Sub/b.txt"), 0644);
    verifyNothingChanged();
    QCOMPARE(logFrom(QStringLiteral("CANCELING VOLUME COPY >: Please wait...")),
             QStringList({"CANCELING VOLUME COPY >: Please wait...", " Copy successfully canceled.", "",
                          "ARCHIVE PROCESS RESULT >: Fail ! Unable to copy files !",
                          "END >: Unsuccessfully terminated --> At <stamp>"}));
  }

  void cancelRemovesThePartialCopy() {
    for (int i = 0; i < 200; ++i) writeFile(old_ + QStringLiteral("/1003-04/Many/f%1.txt").arg(i), "x");
    volume_ = snapshot(old_);
    QVERIFY(started_->start());
    connect(&copyWindow(), &TFormCopieProgress::phaseShown, this, [this](const QString& phase) {
      if (phase == u"Copying files..." && copyWindow().CmdClose->text() == u"Cancel") copyWindow().CmdClose->click();
    });
    archive();
    verifyNothingChanged();
    QVERIFY(log().contains(QStringLiteral("COPY RESULT >: Aborted by User ! ---> At <stamp>")));
    QCOMPARE(logFrom(QStringLiteral("CANCELING VOLUME COPY >: Please wait...")).mid(2),
             QStringList({"", "ARCHIVE PROCESS RESULT >: Fail ! Unable to copy files !",
                          "END >: Unsuccessfully terminated --> At <stamp>"}));
  }

  // The archive disk unmounted during the copy: its path now names the
  // empty mount point (here another folder, holding a folder of the volume's
  // name). The cleanup removes the partial copy on the disk it was made on,
  // and nothing at the path it used to have. A copy moved away is not
  // removed where it went: it is named. Whatever took its path is left.
  void failedCopyRemovedWhereItWasMade_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("lines");  // after the headline; <copy>, <moved>: the paths
    const QString other =
        QStringLiteral(" The folder <copy> is not the one the copy was made in : it was left as it is ! Please, check it.");
    const QString moved = QStringLiteral(
        " The partial copy <moved> could not be removed : it was moved or replaced since it was made ! Please, delete "
        "it manually.");
    QTest::newRow("archive disk unmounted") << "unmount" << QStringList{" Copy successfully canceled.", other};
    QTest::newRow("copy moved away") << "move" << QStringList{moved};
    QTest::newRow("copy replaced") << "replace" << QStringList{moved, other};
  }
  void failedCopyRemovedWhereItWasMade() {
    QFETCH(QString, change);
    QFETCH(QStringList, lines);
    setMode(old_ + QStringLiteral("/1003-01/Taxes/Sub/b.txt"), 0);
    QVERIFY(started_->start());
    const QString archiveFolder = started_->archive.chopped(1);
    const QString unmounted = archiveFolder + QStringLiteral("-unmounted");
    const QString moved = copy_ + QStringLiteral(" moved");
    Snapshot made;
    TArchiver::setStageObserver([&](TArchiver::Stage stage) {
      if (stage != TArchiver::Stage::Copied) return;
      QVERIFY(QFileInfo(copy_ + QStringLiteral("/.quarvo-archiving")).isFile());
      made = snapshot(copy_);
      if (change == u"unmount") QVERIFY(QDir().rename(archiveFolder, unmounted));
      else QVERIFY(QDir().rename(copy_, moved));
      if (change != u"move") writeFile(copy_ + QStringLiteral("/not the archiver's.txt"), "on the mount point");
    });
    archive();
    setMode(old_ + QStringLiteral("/1003-01/Taxes/Sub/b.txt"), 0644);
    if (change == u"unmount") {
      QVERIFY(!QFileInfo::exists(unmounted + QStringLiteral("/1003")));
      QVERIFY(QFileInfo(unmounted + QStringLiteral("/1002/1002-01/Old/o.txt")).isFile());
    } else {
      QCOMPARE(snapshot(moved), made);
    }
    if (change == u"move") QVERIFY(!QFileInfo::exists(copy_));
    else QCOMPARE(snapshot(copy_), (Snapshot{{"not the archiver's.txt", "Fon the mount point"}}));
    QCOMPARE(volumes(), QStringLiteral("1002,1003"));
    QCOMPARE(snapshot(old_), volume_);
    for (QString& line : lines) line.replace(QStringLiteral("<copy>"), copy_).replace(QStringLiteral("<moved>"), moved);
    const QStringList expected = QStringList{QStringLiteral("CANCELING VOLUME COPY >: Please wait...")} + lines +
                                 QStringList{QString(), QStringLiteral("ARCHIVE PROCESS RESULT >: Fail ! Unable to copy files !"),
                                             QStringLiteral("END >: Unsuccessfully terminated --> At <stamp>")};
    QCOMPARE(logFrom(QStringLiteral("CANCELING VOLUME COPY >: Please wait...")), expected);
  }

  // The archive disk unmounted during the run (its mount point left empty,
  // here the base renamed away and an empty folder made at its path): before
  // the first file, between two files, before the count check or before the
  // contents check. The run stops there, the log saying the disk was removed;
  // nothing lands in whatever took the base's path, and the copy made so far
  // is removed where it was made.
  void archiveDiskRemovedStopsTheRun_data() {
    QTest::addColumn<QString>("when");
    QTest::addColumn<QString>("copyResult");  // the copy engine's result line; empty: the engine never reached it
    QTest::addColumn<bool>("counted");        // the count check ran
    QTest::newRow("before the first file") << "first" << "COPY RESULT >: Fail ! ---> At <stamp>" << false;
    QTest::newRow("between two files") << "between" << "COPY RESULT >: Fail ! ---> At <stamp>" << false;
    QTest::newRow("before the count check")
        << "count" << "COPY RESULT >: Successfully terminated ---> At <stamp>" << false;
    QTest::newRow("before the contents check")
        << "contents" << "COPY RESULT >: Successfully terminated ---> At <stamp>" << true;
  }
  void archiveDiskRemovedStopsTheRun() {
    QFETCH(QString, when);
    QFETCH(QString, copyResult);
    QFETCH(bool, counted);
    QVERIFY(started_->start());
    const QString archiveFolder = started_->archive.chopped(1);
    const QString unmounted = archiveFolder + QStringLiteral("-unmounted");
    const QString held = unmounted + QStringLiteral("/1003");
    bool removed = false;
    auto removeDisk = [&] {
      if (removed) return;
      removed = true;
      QVERIFY(QDir().rename(archiveFolder, unmounted));
      makeFolder(archiveFolder);
    };
    // The files copied into the held folder, its mark left out.
    auto filesIn = [](const QString& root) {
      int files = 0;
      const Snapshot tree = snapshot(root);
      for (auto it = tree.cbegin(); it != tree.cend(); ++it)
        if (it.value().startsWith('F') && it.key() != ".quarvo-archiving") ++files;
      return files;
    };
    int copiedBeforeTheEnd = -1;
    TArchiver::setStageObserver([&](TArchiver::Stage stage) {
      if (stage == TArchiver::Stage::Created && when == u"first") removeDisk();
      // Once a first file is copied.
      if (stage == TArchiver::Stage::Copying && when == u"between" && !removed && filesIn(copy_) == 1) removeDisk();
      if (stage == TArchiver::Stage::Copied) {
        copiedBeforeTheEnd = filesIn(removed ? held : copy_);
        if (when == u"count") removeDisk();
      }
      if (stage == TArchiver::Stage::Checked && when == u"contents") removeDisk();
    });
    archive();
    QVERIFY(removed);
    // Stopped at once: nothing more was copied once the disk had gone.
    if (when == u"first") QCOMPARE(copiedBeforeTheEnd, 0);
    else if (when == u"between") QCOMPARE(copiedBeforeTheEnd, 1);
    else QCOMPARE(copiedBeforeTheEnd, 3);
    QCOMPARE(snapshot(archiveFolder), Snapshot());
    QVERIFY(!QFileInfo::exists(held));
    QVERIFY(QFileInfo(unmounted + QStringLiteral("/1002/1002-01/Old/o.txt")).isFile());
    QCOMPARE(volumes(), QStringLiteral("1002,1003"));
    QCOMPARE(snapshot(old_), volume_);
    QVERIFY(!QFileInfo::exists(started_->common + QStringLiteral("1005")));
    const QStringList lines = log();
    QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("^COPY RESULT >: "))), QStringList{copyResult});
    QCOMPARE(lines.contains(QStringLiteral("STARTING COPY INTEGRITY CHECK >: Please wait....")), counted);
    QVERIFY(!lines.contains(QStringLiteral("CHECKING COPY CONTENTS >: Please wait...")));
    const QString disk = QStringLiteral("ARCHIVE DRIVE REMOVED >: The archive base ") + started_->archive +
                         QStringLiteral(" no longer holds the folder the copy is made in ! Archiving stopped.");
    QCOMPARE(logFrom(disk), QStringList({disk, "CANCELING VOLUME COPY >: Please wait...", " Copy successfully canceled.",
                                         "", "ARCHIVE PROCESS RESULT >: Fail ! Unable to copy files !",
                                         "END >: Unsuccessfully terminated --> At <stamp>"}));
  }

  // A run that fails after the copy (its contents differ when read back, the
  // catalogue refuses the new volume) and cannot remove it: the copy keeps
  // its mark to the end, so that the next run knows it as partial, offers to
  // remove it, says so in its log and archives. The mark is never counted:
  // not by the contents check that reads the copy back meanwhile.
  void copyFailingLateStaysMarked_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QStringList>("lines");  // from the first line of the canceling
    const QString stays = QStringLiteral(" The partial copy %1 could not be removed : Permission denied ! Please, delete "
                                         "it manually.");
    QTest::newRow("contents differ")
        << "contents"
        << QStringList{"CANCELING VOLUME COPY >: Please wait...", stays, "",
                       "ARCHIVE PROCESS RESULT >: Fail ! Bad copy integrity check result !",
                       "END >: Unsuccessfully terminated --> At <stamp>"};
    QTest::newRow("new volume refused")
        << "volume"
        << QStringList{"CANCELING VOLUME COPY >: Please wait...", stays, "",
                       "ARCHIVE PROCESS RESULT >: Fail ! Unable to create the new current volume !",
                       "END >: Unsuccessfully terminated --> At <stamp>"};
  }
  void copyFailingLateStaysMarked() {
    QFETCH(QString, fault);
    QFETCH(QStringList, lines);
    if (fault == u"volume")
      started_->withCatalogue([](Connection& c) {
        c.execute(QStringLiteral("create trigger no_volume before insert on volumes begin "
                                 "select raise(abort, 'volumes are read-only'); end;"));
      });
    QVERIFY(started_->start());
    const QString stuck = copy_ + QStringLiteral("/1003-01/Taxes");
    TArchiver::setStageObserver([&](TArchiver::Stage stage) {
      if (stage != TArchiver::Stage::Checked) return;
      // Counted as equal; then one byte changed, read back later.
      if (fault == u"contents") writeFile(stuck + QStringLiteral("/a.pdf"), "b");
      setMode(stuck, 0555);
    });
    archive();
    TArchiver::setStageObserver({});
    setMode(stuck, 0755);
    QCOMPARE(volumes(), QStringLiteral("1002,1003"));
    QCOMPARE(snapshot(old_), volume_);
    QCOMPARE(snapshot(copy_).value(".quarvo-archiving"), QByteArray("FQuarvo archiving of volume 1003 in progress\n"));
    const QStringList said = log();
    if (fault == u"contents") {
      QVERIFY(said.contains(QStringLiteral(" Contents differ -> 1003-01/Taxes/a.pdf")));
    } else {
      // Read back before the volume was refused, the mark there: it is no
      // file of the volume (a.pdf, b.txt and .hidden).
      QVERIFY(said.contains(QStringLiteral(" Files compared : 3 files, 9 bytes")));
      QVERIFY(said.contains(QStringLiteral(" Manifest SHA256SUMS written.")));
    }
    QVERIFY(!said.join(u'\n').contains(QStringLiteral(".quarvo-archiving")));
    for (QString& line : lines) line = line.arg(copy_);
    QCOMPARE(logFrom(QStringLiteral("CANCELING VOLUME COPY >: Please wait...")), lines);
    closeCopyWindow();

    if (fault == u"volume") db().execute(QStringLiteral("drop trigger no_volume;"));
    dialogs().forgetShown();
    archive(QStringLiteral("1005"), Yes);
    verifyQuestionAsked();
    QVERIFY(!dialogs().messageTexts().contains(QStringLiteral("Abnormal : The current volume already exists in archive base !")));
    QCOMPARE(volumes(), QStringLiteral("1002,1003,1005"));
    QCOMPARE(archivedVolume(), volume_);
    QVERIFY(!QFileInfo::exists(old_));
    verifyPartialCopyRemovedSaid();
    QCOMPARE(log().last(), QStringLiteral("END >: Successfully terminated ---> At <stamp>"));
  }

  // A partial copy that cannot be removed is named in the log, the run
  // fails, and the copy keeps its mark: the next archiving offers to remove
  // it and archives.
  void partialCopyNotRemovedIsNamedThenRemovedByTheNextRun() {
    setMode(old_ + QStringLiteral("/1003-01/Taxes/Sub/b.txt"), 0);
    QVERIFY(started_->start());
    const QString stuck = copy_ + QStringLiteral("/1003-02/Car");
    TArchiver::setStageObserver([&](TArchiver::Stage stage) {
      if (stage != TArchiver::Stage::Copied) return;
      writeFile(stuck + QStringLiteral("/stuck.txt"), "stays");
      setMode(stuck, 0555);
    });
    archive();
    TArchiver::setStageObserver({});
    setMode(stuck, 0755);
    setMode(old_ + QStringLiteral("/1003-01/Taxes/Sub/b.txt"), 0644);
    QCOMPARE(volumes(), QStringLiteral("1002,1003"));
    QCOMPARE(snapshot(old_), volume_);
    QVERIFY(QFileInfo(stuck + QStringLiteral("/stuck.txt")).isFile());
    QVERIFY(QFileInfo(copy_ + QStringLiteral("/.quarvo-archiving")).isFile());
    const QStringList lines = logFrom(QStringLiteral("CANCELING VOLUME COPY >: Please wait..."));
    QCOMPARE(lines, QStringList({"CANCELING VOLUME COPY >: Please wait...",
                                 " The partial copy " + copy_ + " could not be removed : Permission denied ! "
                                 "Please, delete it manually.",
                                 "", "ARCHIVE PROCESS RESULT >: Fail ! Unable to copy files !",
                                 "END >: Unsuccessfully terminated --> At <stamp>"}));
    QVERIFY(!log().contains(QStringLiteral(" Copy successfully canceled.")));
    closeCopyWindow();

    dialogs().forgetShown();
    archive(QStringLiteral("1005"), Yes);
    verifyQuestionAsked();
    QCOMPARE(volumes(), QStringLiteral("1002,1003,1005"));
    QCOMPARE(archivedVolume(), volume_);
    QVERIFY(!QFileInfo::exists(old_));
    QCOMPARE(log().last(), QStringLiteral("END >: Successfully terminated ---> At <stamp>"));
  }

  // A partial copy found by the next archiving: the user decides; a copy
  // that cannot be removed is named and stays, marked.
  void partialCopyFoundByTheNextRun_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("removable");
    QTest::newRow("removed and archived") << int(Yes) << true;
    QTest::newRow("kept") << int(No) << true;
    QTest::newRow("cannot be removed") << int(Yes) << false;
  }
  void partialCopyFoundByTheNextRun() {
    QFETCH(int, answer);
    QFETCH(bool, removable);
    const Snapshot left = leavePartialCopy();
    if (!removable) setMode(copy_ + QStringLiteral("/1003-01/Taxes"), 0555);
    QVERIFY(started_->start());
    archive(QStringLiteral("1005"), MsgButton(answer));
    setMode(copy_ + QStringLiteral("/1003-01/Taxes"), 0755);
    verifyQuestionAsked();
    if (answer == Yes && removable) {
      QCOMPARE(volumes(), QStringLiteral("1002,1003,1005"));
      QCOMPARE(archivedVolume(), volume_);
      verifyPartialCopyRemovedSaid();
      return;
    }
    QCOMPARE(volumes(), QStringLiteral("1002,1003"));
    QCOMPARE(snapshot(old_), volume_);
    QVERIFY(!copyWindow().isVisible());
    if (answer == No) {
      QCOMPARE(snapshot(copy_), left);
      QCOMPARE(dialogs().messageTexts().last(), partialCopyQuestion());
    } else {
      // What could not be removed stays with its mark.
      QVERIFY(QFileInfo(copy_ + QStringLiteral("/1003-01/Taxes/a.pdf")).isFile());
      QVERIFY(QFileInfo(copy_ + QStringLiteral("/.quarvo-archiving")).isFile());
      QCOMPARE(dialogs().messageTexts().last(), "The partial copy " + copy_ +
                                                    " could not be removed : Permission denied ! Please, delete it "
                                                    "manually.");
    }
  }

  // A run ended between making the new volume's folder and committing the
  // volume leaves that folder empty beside the marked copy: removing the
  // copy takes the empty folder with it. A folder holding anything, or one
  // without a marked copy beside it, is refused as before.
  void newVolumeFolderLeftByAnEndedRun_data() {
    QTest::addColumn<bool>("markedCopy");
    QTest::addColumn<bool>("empty");
    QTest::addColumn<bool>("archived");
    QTest::newRow("empty, beside the marked copy") << true << true << true;
    QTest::newRow("holding a file, beside the marked copy") << true << false << false;
    QTest::newRow("empty, no copy beside it") << false << true << false;
  }
  void newVolumeFolderLeftByAnEndedRun() {
    QFETCH(bool, markedCopy);
    QFETCH(bool, empty);
    QFETCH(bool, archived);
    const QString newFolder = started_->common + QStringLiteral("1005");
    if (markedCopy) leavePartialCopy();
    makeFolder(newFolder);
    if (!empty) writeFile(newFolder + QStringLiteral("/note.txt"), "mine");
    const Snapshot leftCopy = snapshot(copy_);
    const Snapshot leftFolder = snapshot(newFolder);
    QVERIFY(started_->start());
    if (archived) {
      archive(QStringLiteral("1005"), Yes);
      verifyQuestionAsked();
      QCOMPARE(volumes(), QStringLiteral("1002,1003,1005"));
      QCOMPARE(archivedVolume(), volume_);
      verifyPartialCopyRemovedSaid();
      QVERIFY(log().contains(QStringLiteral("PARTIAL COPY REMOVED >: The empty folder ") + newFolder +
                             QStringLiteral(" left by the same archiving was removed before this copy.")));
      QVERIFY(QFileInfo(newFolder).isDir());
      return;
    }
    archive(QStringLiteral("1005"));
    QCOMPARE(dialogs().messageTexts().last(),
             QStringLiteral("Abnormal : The new volume to create already exists in the current base !"));
    QCOMPARE(volumes(), QStringLiteral("1002,1003"));
    QCOMPARE(snapshot(old_), volume_);
    QCOMPARE(snapshot(copy_), leftCopy);
    QCOMPARE(snapshot(newFolder), leftFolder);
  }

  // A run ended while it wrote the mark (a crash, a power cut) leaves the
  // mark cut short in a copy that holds nothing else yet: the next run offers
  // to remove it. Beside anything else a mark cut short proves nothing.
  void markCutShortByAnEndedRun_data() {
    QTest::addColumn<QByteArray>("mark");
    QTest::addColumn<bool>("aloneInTheCopy");
    QTest::addColumn<bool>("offered");
    QTest::newRow("empty, alone") << QByteArray() << true << true;
    QTest::newRow("half written, alone") << QByteArray("Quarvo archiving of vol") << true << true;
    QTest::newRow("empty, beside a file") << QByteArray() << false << false;
    QTest::newRow("another text, alone") << QByteArray("Quarvo archiving of volume 1002") << true << false;
  }
  void markCutShortByAnEndedRun() {
    QFETCH(QByteArray, mark);
    QFETCH(bool, aloneInTheCopy);
    QFETCH(bool, offered);
    makeFolder(copy_);
    writeFile(copy_ + QStringLiteral("/.quarvo-archiving"), mark);
    if (!aloneInTheCopy) writeFile(copy_ + QStringLiteral("/1003-01/Taxes/a.pdf"), "a");
    const Snapshot left = snapshot(copy_);
    QVERIFY(started_->start());
    if (offered) {
      archive(QStringLiteral("1005"), Yes);
      verifyQuestionAsked();
      QCOMPARE(volumes(), QStringLiteral("1002,1003,1005"));
      QCOMPARE(archivedVolume(), volume_);
      verifyPartialCopyRemovedSaid();
      return;
    }
    archive(QStringLiteral("1005"));
    QCOMPARE(dialogs().messageTexts().last(), QStringLiteral("Abnormal : The current volume already exists in archive base !"));
    QCOMPARE(volumes(), QStringLiteral("1002,1003"));
    QCOMPARE(snapshot(old_), volume_);
    QCOMPARE(snapshot(copy_), left);
  }

  void fileChangedBeforeTheCheckFailsTheRun() {
    QVERIFY(started_->start());
    TArchiver::setStageObserver([this](TArchiver::Stage stage) {
      if (stage == TArchiver::Stage::Copied) writeFile(old_ + QStringLiteral("/1003-02/Car/late.txt"), "late");
    });
    archive();
    QFile::remove(old_ + QStringLiteral("/1003-02/Car/late.txt"));
    verifyNothingChanged();
    QVERIFY(log().contains(QStringLiteral("COPY INTEGRITY CHECK RESULT >: Fail")));
    QCOMPARE(logFrom(QStringLiteral("CANCELING VOLUME COPY >: Please wait...")),
             QStringList({"CANCELING VOLUME COPY >: Please wait...", " Copy successfully canceled.", "",
                          "ARCHIVE PROCESS RESULT >: Fail ! Bad copy integrity check result !",
                          "END >: Unsuccessfully terminated --> At <stamp>"}));
  }

  void refusalsBeforeCopying_data() {
    QTest::addColumn<QString>("prepare");
    QTest::addColumn<QString>("message");
    QTest::newRow("archive copy present") << "archive" << "Abnormal : The current volume already exists in archive base !";
    QTest::newRow("copy marked for another volume")
        << "other mark" << "Abnormal : The current volume already exists in archive base !";
    QTest::newRow("marked copy behind a link") << "linked" << "Abnormal : The current volume already exists in archive base !";
    QTest::newRow("marked copy and new folder holding a file")
        << "marked, new" << "Abnormal : The new volume to create already exists in the current base !";
    QTest::newRow("current folder missing") << "missing" << "Critical error : Current volume not found !";
    QTest::newRow("new folder present") << "new" << "Abnormal : The new volume to create already exists in the current base !";
  }
  void refusalsBeforeCopying() {
    QFETCH(QString, prepare);
    QFETCH(QString, message);
    Snapshot earlierCopy;
    if (prepare == u"archive") {
      writeFile(copy_ + QStringLiteral("/1003-01/left/x.txt"), "from an earlier attempt");
      earlierCopy = snapshot(copy_);
    } else if (prepare == u"other mark") {
      earlierCopy = leavePartialCopy(QByteArrayLiteral("Quarvo archiving of volume 1002 in progress\n"));
    } else if (prepare == u"linked") {
      const QString elsewhere = started_->catalogue->folder() + QStringLiteral("/elsewhere");
      const QString saved = copy_;
      copy_ = elsewhere;
      leavePartialCopy();
      copy_ = saved;
      makeLink(elsewhere, copy_);
      earlierCopy = snapshot(elsewhere);
    } else if (prepare == u"marked, new") {
      // An empty one beside a marked copy is what an ended run leaves: see
      // newVolumeFolderLeftByAnEndedRun.
      earlierCopy = leavePartialCopy();
      writeFile(started_->common + QStringLiteral("1005/note.txt"), "mine");
    } else if (prepare == u"missing") {
      QVERIFY(QDir(old_).removeRecursively());
      volume_ = {};
    } else {
      makeFolder(started_->common + QStringLiteral("1005"));
    }
    QVERIFY(started_->start());
    archive();
    QCOMPARE(dialogs().messageTexts().last(), message);
    QVERIFY(!copyWindow().isVisible());
    QCOMPARE(volumes(), QStringLiteral("1002,1003"));
    QCOMPARE(snapshot(old_), volume_);
    // What was there stays: the archiver deletes only what it copied, and
    // asks about no folder it cannot own.
    QVERIFY(!dialogs().messageTexts().contains(partialCopyQuestion()));
    if (prepare == u"linked") QCOMPARE(snapshot(started_->catalogue->folder() + QStringLiteral("/elsewhere")), earlierCopy);
    else if (prepare == u"missing" || prepare == u"new") QVERIFY(!QFileInfo::exists(copy_));
    else QCOMPARE(snapshot(copy_), earlierCopy);
  }

  void refusedNewVolumeKeepsTheOldFolder() {
    started_->withCatalogue([](Connection& c) {
      c.execute(QStringLiteral("create trigger no_volume before insert on volumes begin "
                               "select raise(abort, 'volumes are read-only'); end;"));
    });
    QVERIFY(started_->start());
    archive();
    verifyNothingChanged();
    QCOMPARE(logFrom(QStringLiteral("CREATING THE NEW CURRENT VOLUME >: Please wait...")),
             QStringList({"CREATING THE NEW CURRENT VOLUME >: Please wait...",
                          " Failed on creating the new current volume : req_insert_volume: volumes are read-only",
                          "CANCELING VOLUME COPY >: Please wait...", " Copy successfully canceled.", "",
                          "ARCHIVE PROCESS RESULT >: Fail ! Unable to create the new current volume !",
                          "END >: Unsuccessfully terminated --> At <stamp>"}));
  }

  // --- Before the delete: the old folder stays unless all is sound ------------

  void oldFolderKeptWhenTheWorldChanged_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("line");
    QTest::newRow("archive base unmounted")
        << "unmount" << " Old current volume not deleted : the archive base is no longer the disk it was copied to ! "
                        "Please, check it and delete it manually.";
    QTest::newRow("archive base replaced")
        << "replace" << " Old current volume not deleted : the archive base is no longer the disk it was copied to ! "
                        "Please, check it and delete it manually.";
    QTest::newRow("old folder changed")
        << "write" << " Old current volume not deleted : it changed since it was copied ! Please, check it and "
                      "delete it manually.";
    // Rewritten to the same size, then with its time put back as well: the
    // checksums taken while copying no longer hold for it.
    QTest::newRow("file rewritten, same size")
        << "rewrite" << " Old current volume not deleted : it changed since it was copied ! Please, check it and "
                        "delete it manually.";
    QTest::newRow("file rewritten, same size and time")
        << "rewrite, time kept" << " Old current volume not deleted : it changed since it was copied ! Please, check "
                                   "it and delete it manually.";
    QTest::newRow("newer volume")
        << "volume" << " Old current volume not deleted : the new volume is not the current volume ! Please, check "
                       "it and delete it manually.";
  }
  void oldFolderKeptWhenTheWorldChanged() {
    QFETCH(QString, change);
    QFETCH(QString, line);
    QVERIFY(started_->start());
    const QString archiveFolder = started_->archive.chopped(1);
    TArchiver::setStageObserver([&](TArchiver::Stage stage) {
      if (stage != TArchiver::Stage::BeforeDelete) return;
      if (change == u"unmount") {
        started_->services->mounts->points = {QStringLiteral("/")};
      } else if (change == u"replace") {
        QVERIFY(QDir().rename(archiveFolder, archiveFolder + QStringLiteral("-elsewhere")));
        makeFolder(archiveFolder);
      } else if (change == u"write") {
        writeFile(old_ + QStringLiteral("/1003-01/Taxes/new.txt"), "written meanwhile");
      } else if (change.startsWith(u"rewrite")) {
        const QByteArray file = QFile::encodeName(old_ + QStringLiteral("/1003-01/Taxes/a.pdf"));
        struct stat before;
        QCOMPARE(::stat(file.constData(), &before), 0);
        QFile in(QString::fromUtf8(file));
        QVERIFY(in.open(QIODevice::ReadOnly));
        QByteArray bytes = in.readAll();
        in.close();
        QVERIFY(!bytes.isEmpty());
        bytes[0] = char(bytes[0] ^ 0x20);
        writeFile(QString::fromUtf8(file), bytes);
        if (change.endsWith(u"time kept")) {
          const timespec times[2] = {before.st_atim, before.st_mtim};
          QCOMPARE(::utimensat(AT_FDCWD, file.constData(), times, 0), 0);
        }
      } else {
        Connection other;
        other.open(ConnectionSettings{started_->catalogue->file(), {}});
        other.execute(QStringLiteral("insert into volumes(volume) values (1009);"));
      }
    });
    archive();
    // The run counts as done, the old folder stays.
    QVERIFY(QFileInfo(old_ + QStringLiteral("/1003-01/Taxes/a.pdf")).isFile());
    QVERIFY(volumes().startsWith(QStringLiteral("1002,1003,1005")));
    QCOMPARE(logFrom(QStringLiteral("DELETING THE OLD CURRENT VOLUME >: Please wait...")),
             QStringList({"DELETING THE OLD CURRENT VOLUME >: Please wait...", line, "",
                          "ARCHIVE PROCESS RESULT >: Volume successfully archived but some minors errors were encountered !",
                          "END >: Successfully terminated with some minors errors ---> At <stamp>"}));
  }
};

QVO_TEST_MAIN(ArchiverTest)
#include "tst_archiver.moc"
