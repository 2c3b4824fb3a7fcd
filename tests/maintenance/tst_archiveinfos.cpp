// The archive check against a real catalogue and a real archive base: match
// and mismatch after a file or an empty folder is added, the fingerprint
// updated and matching again, a folder that cannot be read never taken for a
// complete scan, no closing during a scan, and the command's checks first.
#include "catalogue.h"
#include "scripteddialogs.h"
#include "testmain.h"
#include "trees.h"

#include "maintenance/archiveinfos.h"
#include "maintenance/formarchiveinfos.h"
#include "platform/processguard.h"
#include "store/config.h"
#include "store/datamodule.h"

#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>

using namespace qvo;
using namespace qvo::test;

namespace {

// Builds the expected size text by inserting the system locale's group separator every three
// digits, working from the right so earlier insert positions stay valid. For example, 5368709125
// has 10 digits, so separators go in at positions 7, 4 and 1, giving 5,368,709,125 when the
// separator is a comma.
QString grouped(qint64 n) {
  QString digits = QString::number(n);
  for (qsizetype at = digits.size() - 3; at > 0; at -= 3) digits.insert(at, QLocale::system().groupSeparator());
  return digits;
}

// The change checksAgainstTheFingerprint makes to the archive after the fingerprint is stored and
// before the command runs.
enum class Change { None, File, EmptyFolder, HiddenAndFifo, Giant };

// What the window showed once its scan had ended.
struct Seen {
  // Holds the actual folders, files and size label texts in that order; last holds the same three
  // for the stored fingerprint, and match and mismatch record whether Image1 and Image2 were
  // visible.
  QStringList actual;
  QStringList last;
  bool match = false;
  bool mismatch = false;
  QString status;
};

}  // namespace

// Lets Change be used as a data column with addColumn and QFETCH.
Q_DECLARE_METATYPE(Change)

class ArchiveInfosTest : public QObject {
  Q_OBJECT

 private:
  // Rebuilt in each init, so scripted dialog answers never carry over from one test to the next.
  std::unique_ptr<TestServices> services_;
  OpenCatalogue catalogue_;
  std::unique_ptr<TQvoConfig> config_;
  std::unique_ptr<TFormArchiveInfos> form_;
  std::unique_ptr<QTemporaryDir> dir_;
  QString archive_;

  ScriptedDialogs& dialogs() { return *services_->dialogs; }

  // Waits while ProcessGuard is set, which is the case during a scan, for at most 60 seconds. It
  // returns false on a timeout.
  bool waitForScan() { return QTest::qWaitFor([] { return !ProcessGuard::isSet(); }, 60000); }

  Seen seen() const {
    return {{form_->LabelActualFolders->text(), form_->LabelActualFiles->text(), form_->LabelActualSize->text()},
            {form_->LabelLastFolders->text(), form_->LabelLastFiles->text(), form_->LabelLastSize->text()},
            !form_->Image1->isHidden(), !form_->Image2->isHidden(), form_->StatusPanel->text()};
  }

  // The command, with the window opened, its first scan waited for, then
  // `act` done in it before it is closed.
  Seen runCommand(const std::function<void()>& act = {}) {
    // If the first scan times out, the callback returns before act runs and result stays
    // default-constructed, with empty texts and both flags false, so the test's comparisons fail.
    Seen result;
    // The answer must be queued before CmdArchiveInfos runs. Forms other than form_ are answered
    // with 0 and left alone.
    dialogs().answerForm([&](QObject* form) {
      if (form != form_.get()) return 0;
      form_->show();
      if (!waitForScan()) return 0;
      if (act) act();
      result = seen();
      form_->CmdClose->click();
      return 0;
    });
    CmdArchiveInfos();
    return result;
  }

  // Closes and reopens the configuration query so its fields are reread from the database rather
  // than left as they were when it was first opened.
  QList<qint64> storedFingerprint() {
    Statement& q = *catalogue_.data->Req_config;
    q.Close();
    q.Open();
    return {q.FieldByName(QStringLiteral("archive_folders_count")).asInt64(),
            q.FieldByName(QStringLiteral("archive_files_count")).asInt64(),
            q.FieldByName(QStringLiteral("archive_size")).asInt64()};
  }

 private slots:
  // Without this, running as root would read a folder of mode 0 anyway, and the unreadable-folder
  // case could not fail.
  void initTestCase() { QVERIFY(dropRootPrivileges()); }

  // The order matters: the archive folder and its path are in the config table before TQvoConfig
  // reads them, and the globals point at this test's objects before the form is built.
  void init() {
    services_ = std::make_unique<TestServices>();
    dir_ = std::make_unique<QTemporaryDir>();
    archive_ = dir_->filePath(QStringLiteral("archive"));
    makeFolder(archive_);
    catalogue_.open();
    catalogue_.data->ADOConnection1.execute(QStringLiteral("update config set archive_path = '%1';").arg(archive_));
    config_ = std::make_unique<TQvoConfig>(*catalogue_.data);
    QvoConfig = config_.get();
    form_ = std::make_unique<TFormArchiveInfos>();
    FormArchiveInfos = form_.get();
  }

  // Waits for any scan still running before the form is destroyed. Rights are restored so the
  // temporary folder can remove a folder set to mode 0. The dialog checks require that every
  // question shown was answered and every queued answer was used.
  void cleanup() {
    QVERIFY(waitForScan());
    form_.reset();
    QvoConfig = nullptr;
    config_.reset();
    catalogue_.close();
    restoreRights(dir_->path());
    dir_.reset();
    QVERIFY(dialogs().unanswered().isEmpty());
    QVERIFY(dialogs().allAnswersUsed());
    services_.reset();
  }

  // Only the folders and files below the archive root are counted; the root itself is not, as the
  // fresh row shows. The base tree 1000/1000-01/doc.txt gives 2 folders, 1 file and 5 bytes.
  // Adding .hidden/h.txt gives 3 folders, 2 files and 8 bytes. A 5 GiB sparse file gives
  // 5368709120 + 5 bytes.
  void checksAgainstTheFingerprint_data() {
    QTest::addColumn<Change>("change");
    QTest::addColumn<QStringList>("actual");
    QTest::addColumn<bool>("match");
    QTest::newRow("fresh, empty, fingerprint 0, 0, 0") << Change::None << QStringList{"0", "0", "0 bytes"} << true;
    QTest::newRow("a file of 10 bytes added") << Change::File << QStringList{"2", "2", "15 bytes"} << false;
    QTest::newRow("an empty folder added") << Change::EmptyFolder << QStringList{"3", "1", "5 bytes"} << false;
    QTest::newRow("hidden folder counted, FIFO not")
        << Change::HiddenAndFifo << QStringList{"3", "2", "8 bytes"} << false;
    QTest::newRow("above 4 GB, counted exactly")
        << Change::Giant << QStringList{"2", "2", grouped(Q_INT64_C(5368709125)) + " bytes"} << false;
  }

  void checksAgainstTheFingerprint() {
    QFETCH(Change, change);
    QFETCH(QStringList, actual);
    QFETCH(bool, match);
    QStringList last{"0", "0", "0 bytes"};
    // Only the None row keeps an empty archive against the stored 0, 0, 0, so it is the only
    // match.
    if (change != Change::None) {
      // The archive as the last fingerprint saw it: a volume with a subject.
      writeFile(archive_ + "/1000/1000-01/doc.txt", "12345");
      // Arguments go in the order size, files, folders, as the expected last labels 2, 1, 5 bytes
      // show.
      config_->UpdateFingerprint(5, 1, 2);
      last = {"2", "1", "5 bytes"};
    }
    switch (change) {
      case Change::None: break;
      case Change::File: writeFile(archive_ + "/1000/1000-01/new.txt", "0123456789"); break;
      case Change::EmptyFolder: makeFolder(archive_ + "/1000/1000-02"); break;
      case Change::HiddenAndFifo:
        writeFile(archive_ + "/1000/.hidden/h.txt", "abc");
        makeFifo(archive_ + "/1000/1000-01/fifo");
        break;
      case Change::Giant: makeSparseFile(archive_ + "/1000/1000-01/disk.img", Q_INT64_C(5) * 1024 * 1024 * 1024); break;
    }
    const Seen s = runCommand();
    QCOMPARE(s.actual, actual);
    QCOMPARE(s.last, last);
    QCOMPARE(s.match, match);
    QCOMPARE(s.mismatch, !match);
    QVERIFY(s.status.isEmpty());
    // The only dialog shown is the form itself.
    QCOMPARE(dialogs().shown().size(), 1);
    QCOMPARE(dialogs().shown().constFirst().caption, QStringLiteral("Quarvo - Check Archive Base"));
    QVERIFY(!form_->isVisible());
    // The scan's counts wait in the configuration object for an update.
    QCOMPARE(config_->ScannedFolders, actual[0].toLongLong());
  }

  // The archive already differs from the stored 0, 0, 0, so Image2 is shown. The No answer leaves
  // the database untouched, and the Yes answer then stores 2, 1, 5.
  void updatedFingerprintMatchesUntilTheNextChange() {
    writeFile(archive_ + "/1000/1000-01/doc.txt", "12345");
    const Seen s = runCommand([&] {
      QVERIFY(!form_->Image2->isHidden());
      dialogs().answerMessage(No);
      form_->CmdUpdateFingerPrint->click();
      QCOMPARE(storedFingerprint(), (QList<qint64>{0, 0, 0}));
      dialogs().answerMessage(Yes);
      form_->CmdUpdateFingerPrint->click();
    });
    // Index 0 is the form, so index 1 is the first question, the one answered No.
    const Shown& question = dialogs().shown().at(1);
    QCOMPARE(question.text, QStringLiteral("Update Fingerprint ?"));
    QCOMPARE(question.caption, QStringLiteral("Quarvo - Archive Infos"));
    QCOMPARE(question.icon, MsgIcon::Question);
    QCOMPARE(question.defaultButton, No);
    QCOMPARE(storedFingerprint(), (QList<qint64>{2, 1, 5}));
    QCOMPARE(s.last, (QStringList{"2", "1", "5 bytes"}));
    QVERIFY(s.match);
    QVERIFY(!s.mismatch);
    QCOMPARE(s.status, QStringLiteral("Fingerprint Successfully Created !"));

    // Checked again: a match, until the archive changes.
    QVERIFY(runCommand().match);
    // Without waiting after CheckAgain, the snapshot would be taken while the new scan is still
    // running.
    makeFolder(archive_ + "/1000/1000-02");
    const Seen changed = runCommand([&] {
      form_->CmdCheckAgain->click();
      QVERIFY(waitForScan());
    });
    QVERIFY(changed.mismatch);
    QCOMPARE(changed.actual, (QStringList{"3", "1", "5 bytes"}));
  }

  void anUnreadableFolderIsNeverAFingerprint() {
    writeFile(archive_ + "/1000/1000-01/doc.txt", "12345");
    // Mode 0 keeps the scan out of 1000 and everything below it.
    setMode(archive_ + "/1000", 0);
    const Seen s = runCommand([&] {
      dialogs().answerMessage(Yes);
      form_->CmdUpdateFingerPrint->click();
    });
    QVERIFY(s.mismatch);
    QCOMPARE(storedFingerprint(), (QList<qint64>{0, 0, 0}));
    QCOMPARE(dialogs().messageTexts(),
             (QStringList{"Update Fingerprint ?",
                          "The Archive Base could not be read entirely, the fingerprint is not updated !"}));
    QVERIFY(s.status.isEmpty());  // emptied by the refused update

    // The scan itself, as emptying the trash and archiving run it: a failure.
    auto result = std::make_shared<std::atomic<int>>(-1);
    QVERIFY(StartProcess([=, this] {
      TArchiveInfos scan(archive_);
      scan.start();
      scan.wait();
      result->store(scan.ReturnValue());
    }));
    // The result is read only once the process guard has cleared; 1 is the failure value here.
    QVERIFY(waitForScan());
    QCOMPARE(result->load(), 1);
    QCOMPARE(form_->StatusPanel->text(),
             QStringLiteral("Some folders of the Archive Base can not be read : ") + archive_ + QStringLiteral("/1000/ !"));
  }

  // Tries to close the window, both directly and with Escape, as soon as a scan begins. It records
  // whether the window stayed open, whether the guard was held and whether Close was disabled at
  // that moment.
  void noClosingDuringAScan() {
    bool visible = false, guarded = false, closeEnabled = true;
    connect(form_.get(), &TFormArchiveInfos::scanBegun, this, [&] {
      form_->close();
      QTest::keyClick(form_.get(), Qt::Key_Escape);
      visible = form_->isVisible();
      guarded = ProcessGuard::isSet();
      closeEnabled = form_->CmdClose->isEnabled();
    });
    const Seen s = runCommand();
    QVERIFY(visible);
    QVERIFY(guarded);
    QVERIFY(!closeEnabled);
    QVERIFY(s.match);
    // Once the scan ends, the Close click made by runCommand does close the window.
    QVERIFY(!form_->isVisible());
  }

  // A held process guard is checked with the archive still present. Removing the archive is
  // checked with no process running.
  void commandChecksFirst_data() {
    QTest::addColumn<bool>("processRunning");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("caption");
    QTest::newRow("a process runs") << true << QStringLiteral("A process is running, please wait for its end !")
                                    << QStringLiteral("Quarvo");
    QTest::newRow("archive base missing") << false << QStringLiteral("Archive Base is not found !")
                                          << QStringLiteral("Quarvo - Critical");
  }

  void commandChecksFirst() {
    QFETCH(bool, processRunning);
    QFETCH(QString, message);
    QFETCH(QString, caption);
    // Holding the guard makes the command see a running process. It is released afterwards, so
    // cleanup's waitForScan does not wait out its 60 seconds and fail.
    if (processRunning) QVERIFY(ProcessGuard::tryAcquire());
    else QVERIFY(QDir(archive_).removeRecursively());
    CmdArchiveInfos();
    if (processRunning) ProcessGuard::release();
    // Only the refusal message appears; the window is never opened.
    QCOMPARE(dialogs().shown().size(), 1);
    QCOMPARE(dialogs().shown().constFirst().text, message);
    QCOMPARE(dialogs().shown().constFirst().caption, caption);
  }
};

QVO_TEST_MAIN(ArchiveInfosTest)
#include "tst_archiveinfos.moc"
