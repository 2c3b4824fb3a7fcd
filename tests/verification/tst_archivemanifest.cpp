// Archiving with the contents check: the archive copy gets a manifest that
// sha256sum checks, and a copy whose bytes differ from its source (sizes and
// counts equal) fails the run as a failed integrity check does: the old
// folder stays, the copy goes, the catalogue is unchanged.
#include "../shell/startedapp.h"
#include "../transfer/copyrun.h"
#include "testmain.h"
#include "trees.h"

#include "platform/processguard.h"
#include "store/config.h"
#include "transfer/formcopieprogress.h"
#include "volumes/archiver.h"

#include <QCryptographicHash>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>

using namespace qvo;
using namespace qvo::test;

class ArchiveManifestTest : public QObject {
  Q_OBJECT

  std::unique_ptr<StartedApp> started_;
  QString old_;   // common/1003
  QString copy_;  // archive/1003
  Snapshot volume_;

  ScriptedDialogs& dialogs() { return started_->dialogs(); }
  TFormCopieProgress& copyWindow() { return *started_->app->FormCopieProgress; }
  QString volumes() {
    return test::value(started_->data().ADOConnection1,
                       QStringLiteral("select group_concat(volume, ',') from (select volume from volumes order by volume)"))
        .toString();
  }
  QStringList logFrom(const QString& first, int count) {
    QStringList lines = copyWindow().logLines();
    for (QString& l : lines) l.replace(QStringLiteral(" --> At "), QStringLiteral(" ---> At "));
    lines = normalizedLog(lines);
    const qsizetype at = lines.indexOf(first);
    return at < 0 ? lines : lines.mid(at, count);
  }
  void archive() {
    dialogs().answerMessage(Ok);
    dialogs().answerInput(QStringLiteral("1004"));
    ArchiveCurrentVolume();
    QVERIFY(QTest::qWaitFor([] { return !ProcessGuard::isSet(); }, 60000));
  }

 private slots:
  void initTestCase() { QVERIFY(dropRootPrivileges()); }

  void init() {
    started_ = std::make_unique<StartedApp>();
    old_ = started_->common + QStringLiteral("1003");
    copy_ = started_->archive + QStringLiteral("1003");
    writeFile(old_ + QStringLiteral("/1003-01/Taxes/a.pdf"), "abc");
    writeFile(old_ + QStringLiteral("/1003-01/Taxes/Sub/b.txt"), "bb");
    writeFile(old_ + QStringLiteral("/1003-02/Car/back\\slash.txt"), "named with a backslash");
    makeFolder(old_ + QStringLiteral("/1003-03/Empty"));
    volume_ = snapshot(old_);
  }
  void cleanup() {
    TArchiver::setStageObserver({});
    QVERIFY(QTest::qWaitFor([] { return !ProcessGuard::isSet(); }, 60000));
    if (started_->app && copyWindow().isVisible()) copyWindow().CmdClose->click();
    QVERIFY(dialogs().allAnswersUsed());
    restoreRights(started_->catalogue->folder());
    started_.reset();
  }

  void archivingWritesAManifestThatSha256sumChecks() {
    QVERIFY(started_->start());
    // The bars follow the reading of the copy as they follow the copy.
    QList<int> checkingBar;
    connect(copyWindow().ProgressBar1, &QProgressBar::valueChanged, this, [&](int value) {
      if (copyWindow().LabelInfo->text() == u"Checking copy contents...") checkingBar << value;
    });
    archive();
    // Full once everything is read, then emptied as after a copy.
    QVERIFY(checkingBar.contains(1000));
    QCOMPARE(copyWindow().ProgressBar1->value(), 0);
    QCOMPARE(volumes(), QStringLiteral("1002,1003,1004"));
    QVERIFY(!QFileInfo::exists(old_));
    QCOMPARE(logFrom(QStringLiteral("CHECKING COPY CONTENTS >: Please wait..."), 4),
             QStringList({"CHECKING COPY CONTENTS >: Please wait...", " Files compared : 3 files, 27 bytes",
                          "COPY CONTENTS CHECK RESULT >: Successful", " Manifest SHA256SUMS written."}));
    QFile manifest(copy_ + QStringLiteral("/SHA256SUMS"));
    QVERIFY(manifest.open(QIODevice::ReadOnly));
    const QByteArray text = manifest.readAll();
    QVERIFY(text.contains("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad  1003-01/Taxes/a.pdf\n"));
    QVERIFY(text.contains("\\"));  // the backslash name escaped as sha256sum escapes it
    QProcess tool;
    tool.setWorkingDirectory(copy_);
    tool.start(QStringLiteral("sha256sum"), {QStringLiteral("-c"), QStringLiteral("--strict"), QStringLiteral("SHA256SUMS")});
    QVERIFY(tool.waitForFinished(30000));
    QCOMPARE(tool.exitCode(), 0);
    QCOMPARE(tool.readAllStandardOutput().count(": OK\n"), qsizetype(3));
    // The fingerprint counts the manifest like any file.
    QCOMPARE(QvoConfig->archiveFilesCount, qint64(4));
    QCOMPARE(QvoConfig->archiveSize, qint64(27) + manifest.size());
  }

  // The checksums of the sources are taken while they are copied: the check
  // reads the copy back, never the sources again, and what it compares the
  // copy with is what was read for it.
  void sourcesAreReadOnceForTheirCopyAndChecksum() {
    QVERIFY(started_->start());
    const QString unreadable = old_ + QStringLiteral("/1003-01/Taxes/Sub/b.txt");
    TArchiver::setStageObserver([&](TArchiver::Stage stage) {
      if (stage == TArchiver::Stage::Copied) setMode(unreadable, 0);
    });
    archive();
    QCOMPARE(volumes(), QStringLiteral("1002,1003,1004"));
    QCOMPARE(logFrom(QStringLiteral("CHECKING COPY CONTENTS >: Please wait..."), 4),
             QStringList({"CHECKING COPY CONTENTS >: Please wait...", " Files compared : 3 files, 27 bytes",
                          "COPY CONTENTS CHECK RESULT >: Successful", " Manifest SHA256SUMS written."}));
    QFile manifest(copy_ + QStringLiteral("/SHA256SUMS"));
    QVERIFY(manifest.open(QIODevice::ReadOnly));
    QVERIFY(manifest.readAll().contains(QCryptographicHash::hash("bb", QCryptographicHash::Sha256).toHex() +
                                        "  1003-01/Taxes/Sub/b.txt\n"));
  }

  // Same size, other bytes: the counts and sizes match, the contents do not.
  void copyAlteredBeforeTheCheckFailsTheRun() {
    QVERIFY(started_->start());
    TArchiver::setStageObserver([this](TArchiver::Stage stage) {
      if (stage == TArchiver::Stage::Copied) writeFile(copy_ + QStringLiteral("/1003-01/Taxes/a.pdf"), "abd");
    });
    archive();
    QCOMPARE(volumes(), QStringLiteral("1002,1003"));
    QCOMPARE(snapshot(old_), volume_);
    QVERIFY(!QFileInfo::exists(copy_));
    QVERIFY(!QFileInfo::exists(started_->common + QStringLiteral("1004")));
    QVERIFY(copyWindow().logLines().contains(QStringLiteral("COPY INTEGRITY CHECK RESULT >: Successful")));
    QCOMPARE(logFrom(QStringLiteral("CHECKING COPY CONTENTS >: Please wait..."), 8),
             QStringList({"CHECKING COPY CONTENTS >: Please wait...", " Contents differ -> 1003-01/Taxes/a.pdf",
                          "COPY CONTENTS CHECK RESULT >: Fail", "CANCELING VOLUME COPY >: Please wait...",
                          " Copy successfully canceled.", "", "ARCHIVE PROCESS RESULT >: Fail ! Bad copy integrity check result !",
                          "END >: Unsuccessfully terminated ---> At <stamp>"}));
  }
};

QVO_TEST_MAIN(ArchiveManifestTest)
#include "tst_archivemanifest.moc"
