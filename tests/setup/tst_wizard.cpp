// The setup wizard's pages with scripted dialogs: the cabinet check, every
// page's controls, checks and exact messages, the page flow, "Exit" on every
// page, and the end window's shortcut and start.
#include "setupfixture.h"

#include "testmain.h"
#include "setup/desktoplauncher.h"
#include "setup/formpages.h"
#include "setup/formselectpartitions.h"
#include "setup/formselectyourcbd.h"
#include "setup/formsetupprogress.h"
#include "setup/formstart.h"
#include "setup/formvolumesummary.h"
#include "setup/setupstate.h"
#include "setup/setuputils.h"
#include "setup/softwaresetup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

using namespace qvo::setup;
using qvo::MsgIcon;
using qvo::test::CabItems;
using qvo::test::SetupHarness;

namespace {

// Caption the setup gives its pages and message boxes; the tests compare against it exactly, so it
// must match the wizard's text character for character.
const QString kTitle = QStringLiteral("Quarvo 1.2.0 Rev 1 Setup");

// The one message box shown, with the setup's caption.
void expectMessage(const SetupHarness& h, const QString& text, MsgIcon icon = MsgIcon::Warning) {
  const QList<qvo::test::Shown>& shown = h.services.dialogs->shown();
  // Comparing with a one-element list requires that exactly one message box was shown during the
  // test, not just that the text appeared among others.
  QCOMPARE(h.services.dialogs->messageTexts(), QStringList{text});
  // Only the last entry of shown() is checked, because shown() also records other dialogs, such as
  // the folder dialog, which come before the message.
  QCOMPARE(shown.last().caption, kTitle);
  QCOMPARE(int(shown.last().icon), int(icon));
}

// Makes a folder that this process cannot write in: for root (whom file modes
// do not stop) the file system's immutable mark, for others a mode without
// write rights. Undone when it goes. unwritable() is false when neither
// works here (then the test is skipped).
class UnwritableFolder {
 public:
  // Root ignores mode bits, so for root the inode's immutable flag is used instead; for others the
  // owner keeps read and search rights but loses write. Neither result is trusted: the probe below
  // decides.
  explicit UnwritableFolder(const QString& folder) : folder_(folder) {
    if (::geteuid() == 0) {
      immutable_ = setImmutable(true);
    } else {
      // Sets the mode to owner r-x only, which also clears any group and other bits; the return
      // value is ignored because the probe is the real check.
      QFile::setPermissions(folder_, QFile::ReadOwner | QFile::ExeOwner);
    }
    // The proof: a folder cannot be made inside.
    const QString probe = folder_ + QStringLiteral("/probe");
    // A failed mkdir is taken as proof that the folder cannot be written; if the probe was made,
    // it is removed at once so the folder is as before and the caller can skip.
    unwritable_ = !QDir().mkdir(probe);
    if (!unwritable_) QDir().rmdir(probe);
  }
  // The immutable flag is cleared first: while it is set, even root cannot change the mode. The
  // mode is then set to owner rwx whatever it was before.
  ~UnwritableFolder() {
    if (immutable_) setImmutable(false);
    QFile::setPermissions(folder_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  // Copying is deleted so the restore in the destructor runs only once for one folder.
  UnwritableFolder(const UnwritableFolder&) = delete;
  UnwritableFolder& operator=(const UnwritableFolder&) = delete;
  bool unwritable() const { return unwritable_; }

 private:
  // Opens the folder itself with O_DIRECTORY, reads the inode flags, sets or clears only
  // FS_IMMUTABLE_FL, and writes them back. It returns false if the open or either ioctl fails, for
  // example on a file system without these flags; the descriptor is closed on every path after a
  // successful open.
  bool setImmutable(bool on) const {
    const int fd = ::open(QFile::encodeName(folder_).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
      // Read-modify-write keeps every other inode flag as it was, so undoing restores exactly the
      // earlier flags when only the immutable bit changed.
      flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
      done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
  }

  QString folder_;
  // Records whether this object set the flag, so the destructor only clears what was set here.
  bool immutable_ = false;
  // Stays false until the probe fails to make its folder; tests skip when it is false.
  bool unwritable_ = false;
};

}  // namespace

// Each private slot is one Qt Test case; a slot ending in _data supplies the rows for the slot of
// the same name, which reads them with QFETCH.
class TestWizard : public QObject {
  Q_OBJECT

 private slots:
  void missingCabinetEndsTheProgram();
  void cabinetCheck_data();
  void cabinetCheck();
  void startWindowWaitsForTheCheck();
  void welcomeAgreementAndSetupType();
  void partitionsNextNeedsEveryChoice();
  void partitionChecks_data();
  void partitionChecks();
  void firstVolume_data();
  void firstVolume();
  void summaryAndGoingBack();
  void existingBase_data();
  void existingBase();
  void programWithoutVersionBlock();
  void migrationRefusedWhileTheFolderIsUsed();
  void migrationRefusedOnAReadOnlyBase();
  void migrationNeedsRoom();
  void migrationFolderIsNeverTakenOver();
  void exitOnEveryPage_data();
  void exitOnEveryPage();
  void endWindowMakesTheShortcutAndStarts_data();
  void endWindowMakesTheShortcutAndStarts();
};

// An empty item list gives the harness no usable cabinet: startToWelcome must fail with a Critical
// box, one opened download page, quit code 1 and no start window, while CabFileName is still set
// to the cabinet's expected path in the setup folder.
void TestWizard::missingCabinetEndsTheProgram() {
  SetupHarness h(CabItems{});
  QVERIFY(!h.startToWelcome());
  expectMessage(h, QStringLiteral("Setup files are missing !\r\nPlease, make sure to download setup from original source."),
                MsgIcon::Critical);
  QCOMPARE(h.services.shell->opened, QList<QUrl>{QUrl(QStringLiteral("https://www.example.org/quarvo/"))});
  QCOMPARE(h.quitCodes, QList<int>{1});
  QVERIFY(!h.wizard->FormStart->isVisible());
  QCOMPARE(setupState().CabFileName, h.setupFolder + QStringLiteral("/Quarvo_1.2.0_Rev_1.cab"));
}

// Each change code is applied by cabinetCheck below; only the unchanged row, with an empty code,
// is expected to pass the check.
void TestWizard::cabinetCheck_data() {
  QTest::addColumn<QString>("change");
  QTest::addColumn<bool>("complete");
  QTest::newRow("complete") << "" << true;
  QTest::newRow("one item more") << "more" << false;
  QTest::newRow("one item less") << "less" << false;
  QTest::newRow("items in another order") << "order" << false;
  QTest::newRow("another size") << "size" << false;
  QTest::newRow("name in another case") << "case" << false;
  QTest::newRow("cut short") << "cut" << false;
  QTest::newRow("not a cabinet") << "text" << false;
}

void TestWizard::cabinetCheck() {
  QFETCH(QString, change);
  QFETCH(bool, complete);
  SetupHarness h;
  // Starts from the real release's item list, then alters it for the list-based change codes.
  CabItems items = qvo::test::testRelease();
  if (change == u"more") items << qMakePair(QStringLiteral("extra.txt"), QByteArray("x"));
  if (change == u"less") items.removeLast();
  if (change == u"order") std::swap(items[0], items[1]);
  if (change == u"case") items[0].first = QStringLiteral("eula.txt");
  // Only the list changes (more, less, order, case) rebuild the cabinet; "size" keeps the file but
  // alters what is expected, while "cut" and "text" damage the harness's own file, and the empty
  // row leaves everything as it is.
  if (!change.isEmpty() && change != u"size" && change != u"cut" && change != u"text")
    QVERIFY(qvo::test::makeCabinet(h.cabinet, items));
  // Expecting one byte more than the real file makes the size test alone fail, while the content
  // is still valid.
  if (change == u"size") h.wizard->expected.size += 1;
  QFile f(h.cabinet);
  // Drops the last 10 bytes, so the file is still a cabinet at its start but truncated.
  if (change == u"cut") QVERIFY(f.resize(f.size() - 10));
  if (change == u"text") {
    // WriteOnly truncates, so the cabinet is fully replaced by plain text.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("this is no cabinet");
    f.close();
  }
  QCOMPARE(h.startToWelcome(), complete);
  // A passing check leaves no dialog at all, marks CheckDone, hides the start window and fills the
  // version label of the welcome page.
  if (complete) {
    QVERIFY(h.services.dialogs->shown().isEmpty());
    QVERIFY(h.wizard->FormStart->CheckDone);
    QVERIFY(!h.wizard->FormStart->isVisible());
    QCOMPARE(h.wizard->FormMain->LabelVersion->text(), QStringLiteral("Quarvo Version : 1.2.0 Rev 1"));
    QVERIFY(h.quitCodes.isEmpty());
  } else {
    // Every failing row gets the "corrupted" text, not the "missing" one, plus one opened page and
    // quit code 1.
    expectMessage(h, QStringLiteral("Setup files are corrupted !\r\nPlease, make sure to download setup from original source."),
                  MsgIcon::Critical);
    QCOMPARE(h.services.shell->opened.size(), 1);
    QCOMPARE(h.quitCodes, QList<int>{1});
  }
}

void TestWizard::startWindowWaitsForTheCheck() {
  SetupHarness h;
  // start() is called directly, so the check and the start window run as in real use instead of
  // through the harness shortcut.
  h.wizard->start();
  QCOMPARE(h.wizard->FormStart->LabelWait->text(), QStringLiteral("Quarvo Setup is checking files, please wait..."));
  QCOMPARE(h.wizard->FormStart->windowTitle(), kTitle);
  // Closing is refused while the check runs: the window must still be visible afterwards.
  h.wizard->FormStart->close();
  QVERIFY(h.wizard->FormStart->isVisible());
  // The event loop is spun until the welcome page shows, for up to 20000 ms.
  QTRY_VERIFY_WITH_TIMEOUT(h.wizard->FormMain->isVisible(), 20000);
  QVERIFY(h.services.dialogs->shown().isEmpty());
}

void TestWizard::welcomeAgreementAndSetupType() {
  SetupHarness h;
  QVERIFY(h.startToWelcome());
  TFormMain* welcome = h.wizard->FormMain;
  QCOMPARE(welcome->windowTitle(), kTitle);
  QCOMPARE(welcome->LabelIntro->text(), QStringLiteral("This setup program will install Quarvo 1.2.0.1 or upgrade a previous "
                                                        "version. The installation is standalone and portable."));
  // Each Next hides the current page and shows the next one; the two visibility checks prove that
  // only one page is visible at a time.
  welcome->CmdNext->click();
  TFormEULA* eula = h.wizard->FormEULA;
  QVERIFY(eula->isVisible() && !welcome->isVisible());
  QVERIFY(eula->MemoEULA->toPlainText().startsWith(QStringLiteral("QUARVO END USER LICENSE AGREEMENT")));
  QCOMPARE(eula->CheckBoxAccept->text(), QStringLiteral("I accept the terms of this End User License Agreement"));
  // Next on the licence page follows the checkbox in both directions, not only the first time it
  // is ticked.
  QVERIFY(!eula->CmdNext->isEnabled());
  eula->CheckBoxAccept->setChecked(true);
  QVERIFY(eula->CmdNext->isEnabled());
  eula->CheckBoxAccept->setChecked(false);
  QVERIFY(!eula->CmdNext->isEnabled());
  eula->CheckBoxAccept->setChecked(true);
  eula->CmdNext->click();
  TFormSetupType* type = h.wizard->FormSetupType;
  QVERIFY(type->isVisible());
  // No setup type is preselected, so Next stays disabled until a radio button is chosen.
  QVERIFY(!type->CmdNext->isEnabled());
  type->RadioInstall->setChecked(true);
  QVERIFY(type->CmdNext->isEnabled());
  type->CmdNext->click();
  // INSTALL leads to the partitions page and MIGRATE to the existing-base page; Previous from
  // either returns to the type page.
  QCOMPARE(setupState().SetupMode, QStringLiteral("INSTALL"));
  QVERIFY(h.wizard->FormSelectPartitions->isVisible() && !type->isVisible());
  h.wizard->FormSelectPartitions->CmdPrevious->click();
  QVERIFY(type->isVisible());
  type->RadioMigrate->setChecked(true);
  type->CmdNext->click();
  QCOMPARE(setupState().SetupMode, QStringLiteral("MIGRATE"));
  QVERIFY(h.wizard->FormSelectYourCBD->isVisible());
  h.wizard->FormSelectYourCBD->CmdPrevious->click();
  // The type page keeps the last choice after coming back.
  QVERIFY(type->isVisible() && type->RadioMigrate->isChecked());
  QVERIFY(h.services.dialogs->shown().isEmpty());
}

void TestWizard::partitionsNextNeedsEveryChoice() {
  SetupHarness h;
  // drive() returns the text the drive lists show for that mount, so findText can select it.
  const QString rwp = h.drive(QStringLiteral("rwp"));
  const QString rop = h.drive(QStringLiteral("rop"));
  QVERIFY(h.toPartitions());
  TFormSelectPartitions* page = h.wizard->FormSelectPartitions;
  // No drive is preselected in any list, so Next starts disabled.
  QCOMPARE(page->DriveRWP->currentIndex(), -1);
  QVERIFY(!page->CmdNext->isEnabled());
  QCOMPARE(page->EditCBD->text(), QStringLiteral("MyCBD"));
  QCOMPARE(page->EditABD->text(), QStringLiteral("MyABD"));
  QCOMPARE(page->EditDBBD->text(), QStringLiteral("MyDBBD"));
  QVERIFY(page->DriveRWP->findText(rwp) >= 0);
  page->DriveRWP->setCurrentIndex(page->DriveRWP->findText(rwp));
  page->DriveROP->setCurrentIndex(page->DriveROP->findText(rop));
  // With RWP and ROP chosen but no DBBP, Next stays off; choosing the RWP drive again for DBBP is
  // enough to enable it.
  QVERIFY(!page->CmdNext->isEnabled());
  page->DriveDBBP->setCurrentIndex(page->DriveDBBP->findText(rwp));
  QVERIFY(page->CmdNext->isEnabled());
  // Each name field must be non-empty; one letter is enough.
  page->EditABD->clear();
  QVERIFY(!page->CmdNext->isEnabled());
  page->EditABD->setText(QStringLiteral("A"));
  QVERIFY(page->CmdNext->isEnabled());
  // A drive that goes away leaves its list without a choice.
  h.services.mounts->points.removeAll(rop);
  // RefreshDrives rebuilds the lists from the mount points; a list whose choice is gone is left at
  // -1, while the others keep their selection.
  page->RefreshDrives();
  QCOMPARE(page->DriveROP->currentIndex(), -1);
  QCOMPARE(page->DriveRWP->currentText(), rwp);
  QVERIFY(!page->CmdNext->isEnabled());
}

void TestWizard::partitionChecks_data() {
  QTest::addColumn<QString>("rwp");
  QTest::addColumn<QString>("rop");
  QTest::addColumn<QString>("dbbp");
  QTest::addColumn<QStringList>("names");  // CBD, ABD, DBBD
  // Byte count the free-space probe reports for any path.
  QTest::addColumn<quint64>("free");
  // Folder, relative to the test folder, made before the pages are used; empty for none.
  QTest::addColumn<QString>("existing");
  QTest::addColumn<QString>("message");   // empty: the first volume page shows
  const QStringList names{"MyCBD", "MyABD", "MyDBBD"};
  // 2^40 bytes, far more than any row needs.
  const quint64 plenty = quint64(1) << 40;
  QTest::newRow("three drives") << "a" << "b" << "c" << names << plenty << "" << "";
  QTest::newRow("RWP and ROP the same") << "a" << "a" << "c" << names << plenty << "" << "The ROP and RWP must be different !";
  QTest::newRow("DBBP and ROP the same") << "a" << "b" << "b" << names << plenty << "" << "The DBBP and ROP must be different !";
  // Using the same drive for DBBP and RWP is allowed; only DBBP against ROP and RWP against ROP
  // are refused.
  QTest::newRow("DBBP and RWP the same") << "a" << "b" << "a" << names << plenty << "" << "";
  // 41943040 bytes is exactly 40 × 1024 × 1024; that amount is refused and one byte more is
  // accepted, so the free space must be strictly greater than 40 MB.
  QTest::newRow("40 MB free") << "a" << "b" << "a" << names << quint64(41943040) << ""
                              << "Not enough space on your RWP !\r\nFree space needed : 40 MB";
  QTest::newRow("40 MB and a byte free") << "a" << "b" << "a" << names << quint64(41943041) << "" << "";
  // One row for each of the nine characters not allowed in a name, each put inside the CBD name;
  // addRow formats the row name from the character.
  for (const char* c : {"\\", "/", ":", "*", "?", "\"", "<", ">", "|"})
    QTest::addRow("CBD with %s", c) << "a" << "b" << "c" << QStringList{QStringLiteral("My%1CBD").arg(QLatin1String(c)), "A", "D"}
                                    << plenty << "" << "Bad CBD name !";
  // The names "." and ".." are refused as well, even though they hold none of the listed
  // characters.
  QTest::newRow("CBD named ..") << "a" << "b" << "c" << QStringList{"..", "A", "D"} << plenty << "" << "Bad CBD name !";
  QTest::newRow("ABD with a colon") << "a" << "b" << "c" << QStringList{"C", "My:ABD", "D"} << plenty << "" << "Bad ABD name !";
  QTest::newRow("ABD named .") << "a" << "b" << "c" << QStringList{"C", ".", "D"} << plenty << "" << "Bad ABD name !";
  QTest::newRow("DBBD with a bar") << "a" << "b" << "c" << QStringList{"C", "A", "My|DBBD"} << plenty << "" << "Bad DBBD name !";
  // Each existing folder lies on the drive chosen for it in that row: CBD on RWP "a", ABD on ROP
  // "b", DBBD on DBBP "c".
  QTest::newRow("CBD exists") << "a" << "b" << "c" << names << plenty << "a/MyCBD" << "The CBD already exists !";
  QTest::newRow("ABD exists") << "a" << "b" << "c" << names << plenty << "b/MyABD" << "The ABD already exists !";
  QTest::newRow("DBBD exists") << "a" << "b" << "c" << names << plenty << "c/MyDBBD" << "The DBBD already exists !";
}

void TestWizard::partitionChecks() {
  QFETCH(QString, rwp);
  QFETCH(QString, rop);
  QFETCH(QString, dbbp);
  QFETCH(QStringList, names);
  QFETCH(quint64, free);
  QFETCH(QString, existing);
  QFETCH(QString, message);
  SetupHarness h;
  // Three mounts a, b and c are made, so every row can pick its drives from them.
  for (const char* d : {"a", "b", "c"}) h.drive(QLatin1String(d));
  if (!existing.isEmpty()) QVERIFY(QDir().mkpath(h.dir.filePath(existing)));
  QStringList asked;
  // Replaces the real free-space query: every asked path is recorded and each gets the row's free
  // value.
  setFreeSpaceProbe([&](const QString& path) {
    asked << path;
    return std::optional<quint64>(free);
  });
  QVERIFY(h.toPartitions());
  TFormSelectPartitions* page = h.wizard->FormSelectPartitions;
  page->EditCBD->setText(names[0]);
  page->EditABD->setText(names[1]);
  page->EditDBBD->setText(names[2]);
  // Chooses the three drives by path and moves on through the page; it returns true only when the
  // checks let the wizard go on.
  const bool shown = h.toSummary(h.dir.filePath(rwp), h.dir.filePath(rop), h.dir.filePath(dbbp));
  if (message.isEmpty()) {
    QVERIFY(shown);
    QVERIFY(h.services.dialogs->shown().isEmpty());
    // Each folder path is the drive path, a slash and the typed name.
    QCOMPARE(setupState().CBDPath, h.dir.filePath(rwp) + u'/' + names[0]);
    QCOMPARE(setupState().ABDPath, h.dir.filePath(rop) + u'/' + names[1]);
    QCOMPARE(setupState().DBBDPath, h.dir.filePath(dbbp) + u'/' + names[2]);
    // Free space is asked exactly once, for the RWP path with a trailing slash, even when DBBP is
    // another drive.
    QCOMPARE(asked, QStringList{h.dir.filePath(rwp) + u'/'});
  } else {
    QVERIFY(!h.wizard->FormDefineFirstVolume->isVisible());
    QVERIFY(page->isVisible());
    expectMessage(h, message);
  }
  // Nothing is made before "Install now".
  QCOMPARE(QDir(h.dir.filePath(rwp)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), existing.startsWith(rwp + u'/') ? 1 : 0);
}

void TestWizard::firstVolume_data() {
  QTest::addColumn<QString>("volume");
  QTest::addColumn<bool>("accepted");
  QTest::newRow("2015") << "2015" << true;
  QTest::newRow("0999") << "0999" << true;
  // Refused: three digits, a letter, a sign, a leading space and non-ASCII digits; "0999" above
  // shows that a leading zero is fine.
  for (const char* v : {"215", "20a5", "-201", " 201", "٢٠١٥"}) QTest::newRow(v) << QString::fromUtf8(v) << false;
}

void TestWizard::firstVolume() {
  QFETCH(QString, volume);
  QFETCH(bool, accepted);
  SetupHarness h;
  h.drive(QStringLiteral("a"));
  h.drive(QStringLiteral("b"));
  QVERIFY(h.toPartitions());
  TFormDefineFirstVolume* page = h.wizard->FormDefineFirstVolume;
  // The field starts with the current year and takes at most 4 characters, so each refused value
  // here still fits in the field.
  QCOMPARE(page->EditVolume->text(), QDate::currentDate().toString(QStringLiteral("yyyy")));
  QCOMPARE(page->EditVolume->maxLength(), 4);
  // The volume is typed on the first-volume page; the result must equal whether the value is
  // accepted.
  QCOMPARE(h.toSummary(h.dir.filePath(QStringLiteral("a")), h.dir.filePath(QStringLiteral("b")),
                       h.dir.filePath(QStringLiteral("a")), volume),
           accepted);
  if (accepted) {
    QCOMPARE(setupState().FirstVolume, volume);
  } else {
    expectMessage(h, QStringLiteral("The volume must be a four digit number !"));
    QVERIFY(page->isVisible());
    // After a refusal the page stays, and an empty field disables Next.
    page->EditVolume->clear();
    QVERIFY(!page->CmdNext->isEnabled());
  }
}

void TestWizard::summaryAndGoingBack() {
  SetupHarness h;
  const QString a = h.drive(QStringLiteral("a"));
  const QString b = h.drive(QStringLiteral("b"));
  QVERIFY(h.toPartitions());
  // RWP and DBBP are both drive "a", so %1 fills three lines below and %2 fills the ROP and ABD
  // lines; drive lines end with a slash.
  QVERIFY(h.toSummary(a, b, a, QStringLiteral("2016")));
  QCOMPARE(h.wizard->FormSetupSummary->LabelSummary->text(),
           QStringLiteral("Setup type : INSTALL\nRWP : %1/\nCBD : %1/MyCBD\nROP : %2/\nABD : %2/MyABD\nDBBP : %1/\n"
                          "DBBD : %1/MyDBBD\nFirst volume : 2016")
               .arg(a, b));
  // Going back keeps what was entered: the volume "2016" and the ROP choice.
  h.wizard->FormSetupSummary->CmdPrevious->click();
  QVERIFY(h.wizard->FormDefineFirstVolume->isVisible());
  QCOMPARE(h.wizard->FormDefineFirstVolume->EditVolume->text(), QStringLiteral("2016"));
  h.wizard->FormDefineFirstVolume->CmdPrevious->click();
  QVERIFY(h.wizard->FormSelectPartitions->isVisible());
  QCOMPARE(h.wizard->FormSelectPartitions->DriveROP->currentText(), b);
}

void TestWizard::existingBase_data() {
  QTest::addColumn<QString>("fixture");
  // The status text the page shows; %1 is replaced by the chosen folder.
  QTest::addColumn<QString>("status");   // "%1" stands for the chosen folder
  // Text of the version label; empty means the label stays hidden.
  QTest::addColumn<QString>("version");  // shown when accepted
  QTest::newRow("no program folder") << "none" << "Directory <Quarvo> not found inside %1/ !" << "";
  QTest::newRow("no program file") << "folder" << "Quarvo not found inside directory %1/Quarvo !" << "";
  QTest::newRow("1.1.0.3") << "1.1.0.3" << "Unknown software !" << "";
  QTest::newRow("1.1.0.10") << "1.1.0.10" << "Unknown software !" << "";
  QTest::newRow("another maker") << "maker" << "Unknown software !" << "";
  QTest::newRow("no database") << "nodb" << "Your Quarvo database is not found !" << "1.1.0.4";
  QTest::newRow("text database") << "textdb" << "Unknown database !" << "1.1.0.4";
  QTest::newRow("Access database") << "jetdb" << "Unknown database !" << "1.1.0.4";
  QTest::newRow("1.1.0.4") << "1.1.0.4" << "OK" << "1.1.0.4";
  QTest::newRow("1.2.0.1") << "1.2.0.1" << "OK" << "1.2.0.1";
}

void TestWizard::existingBase() {
  QFETCH(QString, fixture);
  QFETCH(QString, status);
  QFETCH(QString, version);
  SetupHarness h;
  const QString cbd = h.drive(QStringLiteral("rwp")) + QStringLiteral("/MyCBD");
  const QString install = cbd + QStringLiteral("/Quarvo/");
  // The CBD folder is made for every row; "none" leaves it empty.
  QDir().mkpath(cbd);
  if (fixture == u"folder") QDir().mkpath(install);
  if (fixture.startsWith(u'1') || fixture.endsWith(u"db")) qvo::test::makeOldInstallation(cbd + u'/', fixture.startsWith(u'1') ? fixture : QStringLiteral("1.1.0.4"));
  if (fixture == u"maker") {
    qvo::test::makeOldInstallation(cbd + u'/');
    QFile::remove(install + QStringLiteral("Quarvo"));
    QVERIFY(QFile::copy(qvo::test::oldProgram(QStringLiteral("1.1.0.4"), QStringLiteral("Another Maker")), install + QStringLiteral("Quarvo")));
  }
  const QString db = install + QStringLiteral("Quarvo_DB11.quarvo");
  // The database rows remove the catalogue; "textdb" and "jetdb" then put another file of the same
  // name in its place.
  if (fixture.endsWith(u"db")) QVERIFY(QFile::remove(db));
  if (fixture == u"textdb") QVERIFY(QFile::copy(QStringLiteral(QVO_TEST_DATA "/text_not_a_database.quarvo"), db));
  if (fixture == u"jetdb") QVERIFY(QFile::copy(QStringLiteral(QVO_TEST_DATA "/jet_catalogue_1.1.0.4.quarvo"), db));
  QVERIFY(h.toExistingBase());
  TFormSelectYourCBD* page = h.wizard->FormSelectYourCBD;
  // Before browsing, Migrate is off, both labels are hidden and the field is read-only, so only
  // Browse can set the folder.
  QVERIFY(!page->CmdMigrate->isEnabled());
  QVERIFY(page->LabelStatus->isHidden() && page->LabelVersion->isHidden());
  QVERIFY(page->EditCBD->isReadOnly());
  // Scripts the answer of the next folder dialog before Browse opens it.
  h.services.dialogs->answerFolder(cbd);
  page->CmdBrowse->click();
  QCOMPARE(h.services.dialogs->shown().first().caption, QStringLiteral("Select your CBD"));
  QCOMPARE(page->EditCBD->text(), cbd);
  QCOMPARE(page->LabelStatus->text(), status.arg(cbd));
  QVERIFY(page->LabelStatus->isVisible());
  // Accepted folders show the status in green, all others in red.
  QCOMPARE(page->LabelStatus->styleSheet(), status == u"OK" ? QStringLiteral("color: green") : QStringLiteral("color: red"));
  QCOMPARE(page->CmdMigrate->isEnabled(), status == u"OK");
  QCOMPARE(page->LabelVersion->isVisible(), !version.isEmpty());
  QCOMPARE(page->LabelVersion->text(), version);
  // Results are given only on the page; no message box may be shown.
  QCOMPARE(h.services.dialogs->messageTexts(), QStringList{});
  // A catalogue that is looked at is not changed.
  if (fixture == u"1.1.0.4") QVERIFY(!QFileInfo::exists(db + QStringLiteral("-journal")));
}

void TestWizard::programWithoutVersionBlock() {
  SetupHarness h;
  const QString cbd = h.drive(QStringLiteral("rwp")) + QStringLiteral("/MyCBD");
  qvo::test::makeOldInstallation(cbd + u'/');
  QFile program(cbd + QStringLiteral("/Quarvo/Quarvo"));
  // Truncating and writing a shell script leaves a program file without a version block.
  QVERIFY(program.open(QIODevice::WriteOnly | QIODevice::Truncate));
  program.write("#!/bin/sh\n");
  program.close();
  QVERIFY(h.toExistingBase());
  h.services.dialogs->answerFolder(cbd);
  h.wizard->FormSelectYourCBD->CmdBrowse->click();
  // This case ends with a Critical message naming the file instead of a page status, and the page
  // stays with Migrate off.
  expectMessage(h, QStringLiteral("The file is not a program file: %1/Quarvo/Quarvo").arg(cbd), MsgIcon::Critical);
  QVERIFY(h.wizard->FormSelectYourCBD->isVisible());
  QVERIFY(!h.wizard->FormSelectYourCBD->CmdMigrate->isEnabled());
}

void TestWizard::migrationRefusedWhileTheFolderIsUsed() {
  SetupHarness h;
  const QString cbd = h.drive(QStringLiteral("rwp")) + QStringLiteral("/MyCBD");
  qvo::test::makeOldInstallation(cbd + u'/');
  QProcess user;
  user.setWorkingDirectory(cbd + QStringLiteral("/Quarvo"));
  // A process whose working directory is inside the install folder makes that folder in use for as
  // long as it runs.
  user.start(QStringLiteral("sleep"), {QStringLiteral("60")});
  QVERIFY(user.waitForStarted());
  QVERIFY(h.toExistingBase());
  // Answers for the next two message boxes: Retry asks again, and Cancel ends the attempt, so the
  // same text is expected twice.
  h.services.dialogs->answerMessage(qvo::Retry);
  h.services.dialogs->answerMessage(qvo::Cancel);
  h.chooseExistingBase(cbd);
  const QString text = QStringLiteral("Your Quarvo install directory %1/Quarvo/ is used by others processes !\r\n\r\n"
                                      "Please, close Quarvo and all applications using this directory.")
                           .arg(cbd);
  QCOMPARE(h.services.dialogs->messageTexts(), (QStringList{text, text}));
  const qvo::test::Shown& box = h.services.dialogs->shown().last();
  QCOMPARE(int(box.icon), int(MsgIcon::Critical));
  QCOMPARE(box.buttons, int(qvo::Retry | qvo::Cancel));
  QCOMPARE(box.caption, kTitle);
  QVERIFY(h.wizard->FormSelectYourCBD->isVisible());
  // A refused migration leaves no folder beside "Quarvo".
  QCOMPARE(QDir(cbd).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{"Quarvo"});
  // Stops the sleeper; the QProcess destructor would also kill it if a check above ended the test
  // first.
  user.kill();
  user.waitForFinished();
}

// A common base that cannot be written cannot give the program folder up:
// that is said once, as a base to check, with no Retry that would repeat for
// ever; nothing changes in it.
void TestWizard::migrationRefusedOnAReadOnlyBase() {
  SetupHarness h;
  const QString cbd = h.drive(QStringLiteral("rwp")) + QStringLiteral("/MyCBD");
  qvo::test::makeOldInstallation(cbd + u'/');
  // Listed before the folder is locked, including hidden entries, to prove nothing is added
  // afterwards.
  const QStringList before = QDir(cbd).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
  // The folder is made writable again when this object goes, including after QSKIP.
  UnwritableFolder readOnly(cbd);
  if (!readOnly.unwritable()) QSKIP("no folder can be made unwritable here");
  QVERIFY(h.toExistingBase());
  h.chooseExistingBase(cbd);
  expectMessage(h, QStringLiteral("Your CBD seems to be read only ! \r\nPlease, check your CBD !"));
  // Only Ok is offered, never Retry, because nothing would change between tries.
  QCOMPARE(h.services.dialogs->shown().last().buttons, int(qvo::Ok));
  QVERIFY(h.wizard->FormSelectYourCBD->isVisible());
  QCOMPARE(QDir(cbd).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
}

void TestWizard::migrationNeedsRoom() {
  SetupHarness h;
  const QString rwp = h.drive(QStringLiteral("rwp"));
  const QString cbd = rwp + QStringLiteral("/MyCBD");
  qvo::test::makeOldInstallation(cbd + u'/');
  // Required room is the old program tree, plus the database size, plus 40 MB (41943040 bytes).
  const quint64 files = treeSize(cbd + QStringLiteral("/Quarvo"));
  const quint64 database = quint64(QFileInfo(cbd + QStringLiteral("/Quarvo/Quarvo_DB11.quarvo")).size());
  const quint64 needed = files + database + 41943040;
  // The probe reports exactly the needed amount, which is refused, so the room must be strictly
  // greater.
  setFreeSpaceProbe([&](const QString&) { return std::optional<quint64>(needed); });
  QVERIFY(h.toExistingBase());
  h.chooseExistingBase(cbd);
  expectMessage(h, QStringLiteral("Not enough space on your RWP <%1> !\r\nFree space needed : %2 MB").arg(rwp, formatMegabytes(needed)));
  // These state values are filled in before the room check refuses, as the comparisons after the
  // message show.
  QCOMPARE(setupState().RWPRoot, rwp);
  QCOMPARE(setupState().OldVersion, QStringLiteral("1.1.0.4"));
  QCOMPARE(setupState().InstallDir, cbd + QStringLiteral("/Quarvo/"));
  QVERIFY(h.wizard->FormSelectYourCBD->isVisible());
  QCOMPARE(QDir(cbd).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{"Quarvo"});
}

void TestWizard::migrationFolderIsNeverTakenOver() {
  SetupHarness h;
  const QString cbd = h.drive(QStringLiteral("rwp")) + QStringLiteral("/MyCBD");
  qvo::test::makeOldInstallation(cbd + u'/');
  // Folders of the names the next seconds would give the migration folder.
  const QDateTime now = QDateTime::currentDateTime();
  QStringList taken{QStringLiteral("Quarvo")};
  for (int s = 0; s < 30; ++s) {
    taken << now.addSecs(s).toString(QStringLiteral("yyyyMMddhhmmss"));
    QVERIFY(QDir().mkpath(cbd + u'/' + taken.last() + QStringLiteral("/mine")));
  }
  // Sorted for comparison with the listing sorted by name; the digit names sort before "Quarvo".
  taken.sort();
  QVERIFY(h.toExistingBase());
  h.chooseExistingBase(cbd);
  expectMessage(h, QStringLiteral("Your CBD seems to be read only ! \r\nPlease, check your CBD !"));
  QVERIFY(h.wizard->FormSelectYourCBD->isVisible());
  // No folder is added or removed, and the first timestamp folder still holds its own "mine"
  // subfolder, so an existing folder is not reused.
  QCOMPARE(QDir(cbd).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name), taken);
  QVERIFY(QFileInfo(cbd + u'/' + taken.first() + QStringLiteral("/mine")).isDir());
  // The journal written before the folder is taken back with it.
  QCOMPARE(QDir(cbd).entryList(QDir::Files | QDir::Hidden), QStringList{});
}

// Seven pages, each closed by Exit and by the window's close button, give 14 rows; the page number
// indexes the list in exitOnEveryPage.
void TestWizard::exitOnEveryPage_data() {
  QTest::addColumn<int>("page");
  QTest::addColumn<bool>("byButton");
  for (int page = 0; page < 7; ++page) {
    QTest::addRow("page %d, Exit", page) << page << true;
    QTest::addRow("page %d, close button", page) << page << false;
  }
}

void TestWizard::exitOnEveryPage() {
  QFETCH(int, page);
  QFETCH(bool, byButton);
  SetupHarness h;
  h.drive(QStringLiteral("a"));
  h.drive(QStringLiteral("b"));
  QVERIFY(h.startToWelcome());
  SetupWizard& w = *h.wizard;
  const QList<SetupPage*> pages{w.FormMain,  w.FormEULA, w.FormSetupType, w.FormSelectPartitions, w.FormDefineFirstVolume,
                                w.FormSetupSummary, w.FormSelectYourCBD};
  SetupPage* shown = pages[page];
  // Pages 3 to 5 are reached through the real page flow: page 4 needs all three drives chosen and
  // Next, and page 5 also passes the first volume with its default year.
  if (page >= 3 && page <= 5) {
    QVERIFY(h.toPartitions());
    if (page >= 4) {
      w.FormSelectPartitions->DriveRWP->setCurrentIndex(w.FormSelectPartitions->DriveRWP->findText(h.dir.filePath(QStringLiteral("a"))));
      w.FormSelectPartitions->DriveROP->setCurrentIndex(w.FormSelectPartitions->DriveROP->findText(h.dir.filePath(QStringLiteral("b"))));
      w.FormSelectPartitions->DriveDBBP->setCurrentIndex(w.FormSelectPartitions->DriveDBBP->findText(h.dir.filePath(QStringLiteral("a"))));
      w.FormSelectPartitions->CmdNext->click();
    }
    if (page == 5) w.FormDefineFirstVolume->CmdNext->click();
  } else if (page == 6) {
    QVERIFY(h.toExistingBase());
  } else if (page > 0) {
    // Pages 1 and 2 are shown directly from the welcome page; page 0 is already showing.
    w.moveTo(w.FormMain, shown);
  }
  QVERIFY(shown->isVisible());
  QCOMPARE(shown->CmdExit->text(), QStringLiteral("Exit"));
  // close() goes through the close event, so both ways must ask the same question.
  const auto exit = [&] { byButton ? shown->CmdExit->click() : (void)shown->close(); };
  // No keeps the page open and quits nothing; Yes then quits with code 0 and hides every page.
  h.services.dialogs->answerMessage(qvo::No);
  exit();
  QVERIFY(shown->isVisible());
  QVERIFY(h.quitCodes.isEmpty());
  h.services.dialogs->answerMessage(qvo::Yes);
  exit();
  QCOMPARE(h.quitCodes, QList<int>{0});
  for (SetupPage* p : pages) QVERIFY(!p->isVisible());
  QCOMPARE(h.services.dialogs->messageTexts(), (QStringList{"Exit Setup ?", "Exit Setup ?"}));
  const qvo::test::Shown& box = h.services.dialogs->shown().last();
  QCOMPARE(int(box.icon), int(MsgIcon::Question));
  QCOMPARE(box.buttons, int(qvo::Yes | qvo::No));
  // No is the default button, so pressing Enter on the question does not end the setup.
  QCOMPARE(int(box.defaultButton), int(qvo::No));
  QCOMPARE(box.caption, kTitle);
}

void TestWizard::endWindowMakesTheShortcutAndStarts_data() {
  QTest::addColumn<int>("kind");
  QTest::addColumn<bool>("shortcut");
  QTest::addColumn<bool>("start");
  QTest::addColumn<bool>("desktopExists");
  QTest::addColumn<bool>("desktopStarts");
  // When true, a plain file is put where the applications folder would be made, so the menu
  // launcher cannot be saved.
  QTest::addColumn<bool>("menuBlocked");
  QTest::newRow("installed, both") << int(SetupOutcome::Installed) << true << true << true << true << false;
  QTest::newRow("installed, the desktop cannot start it") << int(SetupOutcome::Installed) << true << true << true << false << false;
  QTest::newRow("migrated, shortcut only") << int(SetupOutcome::Migrated) << true << false << true << true << false;
  QTest::newRow("installed, neither") << int(SetupOutcome::Installed) << false << false << true << true << false;
  QTest::newRow("installed, no desktop folder") << int(SetupOutcome::Installed) << true << false << false << true << false;
  QTest::newRow("installed, no desktop folder, no shortcut")
      << int(SetupOutcome::Installed) << false << false << false << true << false;
  QTest::newRow("installed, no desktop folder, no menu folder")
      << int(SetupOutcome::Installed) << true << false << false << true << true;
  QTest::newRow("installed, no menu folder") << int(SetupOutcome::Installed) << true << false << true << true << true;
  // Cancelled and failed outcomes offer neither box, so no launcher, start or message is expected
  // whatever the row asks.
  QTest::newRow("canceled") << int(SetupOutcome::Cancelled) << true << true << true << true << false;
  QTest::newRow("failed") << int(SetupOutcome::Failed) << true << true << true << true << false;
}

void TestWizard::endWindowMakesTheShortcutAndStarts() {
  QFETCH(int, kind);
  QFETCH(bool, shortcut);
  QFETCH(bool, start);
  QFETCH(bool, desktopExists);
  QFETCH(bool, desktopStarts);
  QFETCH(bool, menuBlocked);
  SetupHarness h;
  // A file where the applications folder would be: no launcher goes there.
  const QString applications = h.dir.filePath(QStringLiteral("data/applications"));
  if (menuBlocked) {
    QVERIFY(QDir().mkpath(h.dir.filePath(QStringLiteral("data"))));
    // Opening WriteOnly creates the empty file; it is closed when it goes out of scope.
    QFile blocker(applications);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
  }
  // Whether the scripted desktop service reports success when asked to start the program.
  h.services.shell->result = desktopStarts;
  h.services.desktop->folder = h.dir.filePath(QStringLiteral("Desktop"));
  if (desktopExists) QDir().mkpath(h.services.desktop->folder);
  // The CBD path ends with a slash; the launcher name and program path below are derived from it.
  setupState().CBDPath = QStringLiteral("/media/me/RWP/MyCBD/");
  TFormSetupEnd* end = h.wizard->FormSetupEnd;
  // The outcome lines are joined with a newline in the label.
  end->ShowOutcome(SetupOutcome{SetupOutcome::Kind(kind), {QStringLiteral("line one"), QStringLiteral("line two")}, {}});
  end->show();
  QCOMPARE(end->Label1->text(), QStringLiteral("line one\nline two"));
  const bool offered = kind == SetupOutcome::Installed || kind == SetupOutcome::Migrated;
  QCOMPARE(end->PanelLastOp->isVisible(), offered);
  QCOMPARE(end->LabelMenu->text(), QStringLiteral("A Quarvo launcher is put in your applications menu."));
  QCOMPARE(end->LabelMenu->isVisible(), offered);
  // Both boxes start checked in every row; the row then sets them.
  QVERIFY(end->CheckBoxCreateShortCut->isChecked() && end->CheckBoxStartSoftware->isChecked());
  end->CheckBoxCreateShortCut->setChecked(shortcut);
  end->CheckBoxStartSoftware->setChecked(start);
  end->CmdClose->click();
  // Expected name: "/media/me/RWP/MyCBD/" gives "_media_me_RWP_MyCBD", with each slash made an
  // underscore and no trailing one, after the version in front.
  const QString name = QStringLiteral("Quarvo 1.2.0.1 [_media_me_RWP_MyCBD].desktop");
  const QString link = h.services.desktop->folder + u'/' + name;
  // The desktop link exists only when offered, the box is checked and the desktop folder exists.
  QCOMPARE(QFileInfo::exists(link), offered && shortcut && desktopExists);
  // The applications menu has it whatever the box says.
  const QString menuEntry = h.dir.filePath(QStringLiteral("data/applications/")) + name;
  QCOMPARE(QFileInfo::exists(menuEntry), offered && !menuBlocked);
  if (offered && !menuBlocked) {
    QFile f(menuEntry);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // chopped(8) removes ".desktop", giving the title the entry is written with; the program path
    // is the CBD path plus "Quarvo/Quarvo".
    QCOMPARE(f.readAll(), desktopEntryText(QStringLiteral("/media/me/RWP/MyCBD/Quarvo/Quarvo"), name.chopped(8)));
  }
  // A desktop folder that does not exist is said, once, with where the
  // launcher is instead; a program the desktop could not start is named, to
  // be started by hand.
  QStringList messages;
  // Expected order: the menu failure first, then the missing desktop folder, then the start
  // failure.
  if (offered && menuBlocked) messages << QStringLiteral("The Quarvo launcher could not be saved in %1 !").arg(applications);
  if (offered && shortcut && !desktopExists)
    messages << QStringLiteral("Your desktop folder %1 does not exist : the Quarvo launcher is not on your desktop.")
                        .arg(h.services.desktop->folder) +
                    (menuBlocked ? QString() : QStringLiteral("\r\nThe Quarvo launcher is in your applications menu."));
  if (offered && start && !desktopStarts)
    messages << QStringLiteral("Quarvo could not be started:\n/media/me/RWP/MyCBD/Quarvo/Quarvo\nStart it by hand.");
  QCOMPARE(h.services.dialogs->messageTexts(), messages);
  // The scripted shell records a start as the program and its working folder, joined by a bar.
  QCOMPARE(h.services.shell->started,
           offered && start ? QStringList{"/media/me/RWP/MyCBD/Quarvo/Quarvo|/media/me/RWP/MyCBD/Quarvo"} : QStringList{});
  // The caption is checked only in the row where starting fails, whose last box is the start
  // failure.
  if (!desktopStarts) QCOMPARE(h.services.dialogs->shown().last().caption, kTitle);
  // Closing ends with code 0 for every outcome, including failed and cancelled.
  QCOMPARE(h.quitCodes, QList<int>{0});
  QVERIFY(!end->isVisible());
}

QVO_TEST_MAIN(TestWizard)
#include "tst_wizard.moc"
