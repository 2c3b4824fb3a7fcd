// The setup utilities: versions and the file names they give, folder names,
// checking an installation, deleting trees, the desktop launcher, free-space
// texts, the drives offered, and whether a folder is in use.
#include "setupfixture.h"

#include "platform/instancelock.h"
#include "setup/desktoplauncher.h"
#include "setup/directoryinuse.h"
#include "setup/setupstate.h"
#include "setup/setuputils.h"

#include <QProcess>
#include <QSysInfo>
#include <QtTest>
#include <cerrno>
#include <sys/stat.h>

using namespace qvo::setup;

namespace {

// A process that keeps running until the test ends it.
struct Holder {
  // Child process owned by the holder. Ending it is left to the test or to the destructor.
  QProcess process;
  // Runs even when a failed QVERIFY returns early from a test. The child is killed and waited for,
  // up to 5 s, so no process outlives the test or keeps its folder in use.
  ~Holder() {
    process.kill();
    process.waitForFinished(5000);
  }
  // An empty folder leaves the working directory at QProcess's default. The result is whether the
  // process started within 5 s, so callers can wrap it in QVERIFY.
  bool start(const QString& program, const QStringList& args, const QString& folder = {}) {
    if (!folder.isEmpty()) process.setWorkingDirectory(folder);
    process.start(program, args);
    return process.waitForStarted(5000);
  }
};

// Creates every missing parent folder first, then writes the given bytes (one "x" by default). It
// returns the path so callers can keep it in one step, or an empty string if the file cannot be
// opened for writing.
QString writeFile(const QString& path, const QByteArray& bytes = "x") {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return {};
  f.write(bytes);
  return path;
}

}  // namespace

// Each test function gets a fresh temporary folder and a fresh set of test services from init().
// cleanup() drops them again, so no test sees another's files, mounts or desktop folder.
class TestSetupUtils : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();
  void versionToNumber_data();
  void versionToNumber();
  void databaseFileName_data();
  void databaseFileName();
  void validDirectoryName_data();
  void validDirectoryName();
  void checkInstallDirectory();
  void titleAndNames();
  void megabytes_data();
  void megabytes();
  void offeredDrivesLeaveTheSystemsOut();
  void deleteTreeWithOrWithoutSeparator_data();
  void deleteTreeWithOrWithoutSeparator();
  void deleteTreeRefusesRootsAndHome_data();
  void deleteTreeRefusesRootsAndHome();
  void deleteTreeRemovesLinksNotTheirTargets();
  void shortcutCreateFlag_data();
  void shortcutCreateFlag();
  void shortcutTextQuotesTheProgram();
  void shortcutWithoutDesktopOrWithABadName();
  void freeFolderKeepsItsName();
  void folderUsedByAProcess_data();
  void folderUsedByAProcess();
  void organizerLockNamesItsProgram();
  void trialMoveNotUndoneIsAnError();
  void trialMoveRefusedTellsReadOnlyFromInUse_data();
  void trialMoveRefusedTellsReadOnlyFromInUse();

 private:
  // Lives for the whole test case and serves as XDG_RUNTIME_DIR, which initTestCase() sets.
  QTemporaryDir runtime_;
  // Recreated before and removed after each test function, taking every file the test wrote with
  // it.
  std::unique_ptr<QTemporaryDir> dir_;
  // The tests fill its mounts and desktop members before calling the setup functions, and read its
  // dialogs afterwards.
  std::unique_ptr<qvo::test::TestServices> services_;
};

void TestSetupUtils::initTestCase() {
  QVERIFY(runtime_.isValid());
  // The organizer's lock of these tests lies in a runtime folder of their own.
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_.path()));
  // Restricts the folder to its owner (mode 0700), the mode a runtime folder is expected to have.
  QFile::setPermissions(runtime_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TestSetupUtils::init() {
  dir_ = std::make_unique<QTemporaryDir>();
  services_ = std::make_unique<qvo::test::TestServices>();
}

void TestSetupUtils::cleanup() {
  // Released in the reverse order of init(): services first, then the folder they may point into.
  services_.reset();
  dir_.reset();
}

void TestSetupUtils::versionToNumber_data() {
  QTest::addColumn<QString>("version");
  QTest::addColumn<qint64>("number");
  QTest::newRow("1.1.0.4") << "1.1.0.4" << qint64(1104);
  QTest::newRow("1.2.0.1") << "1.2.0.1" << qint64(1201);
  QTest::newRow("1.10.0.0") << "1.10.0.0" << qint64(11000);
  QTest::newRow("1.1.0.10") << "1.1.0.10" << qint64(11010);
  // Anything but exactly four non-empty parts of plain digits gives -1. This includes signs,
  // blanks and letters.
  QTest::newRow("three parts") << "1.2.0" << qint64(-1);
  QTest::newRow("five parts") << "1.2.0.1.0" << qint64(-1);
  QTest::newRow("letter") << "1.2.x.1" << qint64(-1);
  QTest::newRow("empty part") << "1..0.1" << qint64(-1);
  QTest::newRow("sign") << "1.2.-0.1" << qint64(-1);
  QTest::newRow("blank") << "1.2.0. 1" << qint64(-1);
  // The joined digits run to 22 places, beyond the 19 a qint64 holds. The result must be -1, not a
  // wrapped value.
  QTest::newRow("too large") << "9999999999.9999999999.1.1" << qint64(-1);
  QTest::newRow("empty") << "" << qint64(-1);
}

void TestSetupUtils::versionToNumber() {
  QFETCH(QString, version);
  QFETCH(qint64, number);
  QCOMPARE(VersionToNumber(version), number);
}

void TestSetupUtils::databaseFileName_data() {
  QTest::addColumn<QString>("version");
  QTest::addColumn<QString>("name");
  QTest::newRow("1.1.0.4") << "1.1.0.4" << "Quarvo_DB11.quarvo";
  QTest::newRow("1.2.0.1") << "1.2.0.1" << "Quarvo_DB12.quarvo";
  QTest::newRow("two parts") << "1.2" << "";
  // A version block is outside input: it never names a path.
  QTest::newRow("path in a part") << "1./..0.1" << "";
  QTest::newRow("letters") << "a.b.0.1" << "";
}

void TestSetupUtils::databaseFileName() {
  QFETCH(QString, version);
  QFETCH(QString, name);
  QCOMPARE(DatabaseFileName(version), name);
}

void TestSetupUtils::validDirectoryName_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<bool>("valid");
  QTest::newRow("MyCBD") << "MyCBD" << true;
  QTest::newRow("blank inside") << "My CBD" << true;
  QTest::newRow("accented") << QStringLiteral("Archivé") << true;
  // An empty name is accepted here.
  QTest::newRow("empty") << "" << true;
  // Each character reserved in Windows file names makes the name invalid, wherever it stands.
  for (const char* c : {"\\", "/", ":", "*", "?", "\"", "<", ">", "|"})
    QTest::addRow("with %s", c) << QStringLiteral("My%1CBD").arg(QLatin1String(c)) << false;
  QTest::newRow("dot") << "." << false;
  QTest::newRow("dot dot") << ".." << false;
  // Only the two special names "." and ".." are refused; a name made only of more dots passes.
  QTest::newRow("three dots") << "..." << true;
  QTest::newRow("NUL") << QStringLiteral("My") + QChar(0) + QStringLiteral("CBD") << false;
  // Every 'a' is one byte in UTF-8, so these rows check the 255-byte limit on a single file name.
  QTest::newRow("255 bytes") << QString(255, u'a') << true;
  QTest::newRow("256 bytes") << QString(256, u'a') << false;
}

void TestSetupUtils::validDirectoryName() {
  QFETCH(QString, name);
  QFETCH(bool, valid);
  QCOMPARE(IsValidDirectoryName(name), valid);
}

void TestSetupUtils::checkInstallDirectory() {
  // The trailing '/' matters: the expected messages append "Quarvo" straight to this text.
  const QString cbd = dir_->path() + u'/';
  QCOMPARE(CheckInstallDirectory(cbd), QStringLiteral("Directory <Quarvo> not found inside %1 !").arg(cbd));
  // A folder in the program's place must not count as an installed program.
  QVERIFY(QDir().mkpath(cbd + QStringLiteral("Quarvo/Quarvo")));  // a folder, not a program file
  QCOMPARE(CheckInstallDirectory(cbd), QStringLiteral("Quarvo not found inside directory %1Quarvo !").arg(cbd));
  // The folder has to go before a file of the same name can be written there.
  QVERIFY(QDir().rmdir(cbd + QStringLiteral("Quarvo/Quarvo")));
  writeFile(cbd + QStringLiteral("Quarvo/Quarvo"));
  QCOMPARE(CheckInstallDirectory(cbd), QStringLiteral("OK"));
}

void TestSetupUtils::titleAndNames() {
  QCOMPARE(applicationTitle(), QStringLiteral("Quarvo 1.2.0 Rev 1 Setup"));
  QCOMPARE(cabinetFileName(), QStringLiteral("Quarvo_1.2.0_Rev_1.cab"));
  QCOMPARE(currentVersion(), QStringLiteral("1.2.0.1"));
  QCOMPARE(DatabaseFileName(currentVersion()), QStringLiteral("Quarvo_DB12.quarvo"));
}

void TestSetupUtils::megabytes_data() {
  QTest::addColumn<quint64>("bytes");
  QTest::addColumn<QString>("text");
  // 41943040 bytes = 40 × 1048576, so whole megabytes show no decimals.
  QTest::newRow("40 MB") << quint64(41943040) << "40";
  // 47710208 = 45.5 × 1048576, shown with one decimal.
  QTest::newRow("45.5 MB") << quint64(47710208) << "45.5";
  // 41943040 + 1006632 = 42949672 bytes, or 40.96 MB. Rounded to one decimal this is 41.0, which
  // shows as "41".
  QTest::newRow("rounded up") << quint64(41943040 + 1048576 * 96 / 100) << "41";
  QTest::newRow("nothing") << quint64(0) << "0";
}

void TestSetupUtils::megabytes() {
  QFETCH(quint64, bytes);
  QFETCH(QString, text);
  QLocale::setDefault(QLocale::c());
  // Whatever the system's decimal separator is, it becomes '.' before comparing, so the rows hold
  // on any locale.
  QCOMPARE(formatMegabytes(bytes).replace(QLocale::system().decimalPoint(), QStringLiteral(".")), text);
}

void TestSetupUtils::offeredDrivesLeaveTheSystemsOut() {
  const QString usb = dir_->filePath(QStringLiteral("usb"));
  const QString extra = dir_->filePath(QStringLiteral("second disk"));
  QDir().mkpath(usb);
  QDir().mkpath(extra);
  // Only "/" survives from the system mounts. "usb" is listed twice, once with a trailing '/', and
  // must appear once. "gone" does not exist on disk and is dropped.
  services_->mounts->points = {QStringLiteral("/"), QStringLiteral("/proc"), QStringLiteral("/sys/fs/cgroup"),
                               QStringLiteral("/dev/shm"), QStringLiteral("/run"), QStringLiteral("/run/user/1000"),
                               QStringLiteral("/boot"), usb, usb + u'/', dir_->filePath(QStringLiteral("gone"))};
  // A relative extra path is left out; the absolute one is offered.
  services_->mounts->extra = {extra, QStringLiteral("relative")};
  // Memory file systems are left out; network and FUSE ones show their type.
  const QString ram = dir_->filePath(QStringLiteral("ram"));
  const QString tmp = dir_->filePath(QStringLiteral("tmp"));
  const QString nas = dir_->filePath(QStringLiteral("nas"));
  const QString box = dir_->filePath(QStringLiteral("box"));
  for (const QString& d : {ram, tmp, nas, box}) QDir().mkpath(d);
  services_->mounts->points << ram << tmp << nas << box;
  services_->mounts->types = {{ram, QStringLiteral("ramfs")}, {tmp, QStringLiteral("tmpfs")}, {nas, QStringLiteral("nfs4")},
                              {box, QStringLiteral("fuse.sshfs")}, {usb, QStringLiteral("vfat")}};
  // The result is compared with a sorted list, so offeredDrives() must return its entries sorted.
  QStringList expected{QStringLiteral("/"), usb, extra, nas, box};
  expected.sort();
  QCOMPARE(offeredDrives(), expected);
  QCOMPARE(driveCaption(nas), nas + QStringLiteral(" (nfs4)"));
  QCOMPARE(driveCaption(box), box + QStringLiteral(" (fuse.sshfs)"));
  // A local type such as vfat adds no suffix to the caption; only the network and FUSE types do.
  QCOMPARE(driveCaption(usb), usb);
  QCOMPARE(driveCaption(extra), extra);
}

void TestSetupUtils::deleteTreeWithOrWithoutSeparator_data() {
  QTest::addColumn<bool>("separator");
  QTest::newRow("with") << true;
  QTest::newRow("without") << false;
}

void TestSetupUtils::deleteTreeWithOrWithoutSeparator() {
  QFETCH(bool, separator);
  const QString tree = dir_->filePath(QStringLiteral("MyCBD"));
  writeFile(tree + QStringLiteral("/2015/1015-01/a.txt"));
  writeFile(tree + QStringLiteral("/.hidden"));
  // The file is made read-only, yet it still has to be deleted. Removing a file depends on its
  // folder's write permission, not its own.
  QFile::setPermissions(tree + QStringLiteral("/2015/1015-01/a.txt"), QFile::ReadOwner);
  // Both rows must delete the same tree, whether or not the path ends in a separator.
  QVERIFY(DeleteDirectoryTree(separator ? tree + u'/' : tree));
  QVERIFY(!QFileInfo::exists(tree));
  // Nothing was asked.
  QVERIFY(services_->dialogs->shown().isEmpty());
  // A tree that no longer exists counts as deleted.
  QVERIFY(DeleteDirectoryTree(tree));  // already gone
}

void TestSetupUtils::deleteTreeRefusesRootsAndHome_data() {
  QTest::addColumn<QString>("which");
  QTest::newRow("root") << "/";
  // "//" must be refused just as "/" is.
  QTest::newRow("root twice") << "//";
  QTest::newRow("home") << "home";
  QTest::newRow("mount point") << "mount";
  QTest::newRow("mount point with separator") << "mount/";
  QTest::newRow("extra drive") << "extra";
  QTest::newRow("empty") << "";
}

void TestSetupUtils::deleteTreeRefusesRootsAndHome() {
  QFETCH(QString, which);
  const QString mount = dir_->filePath(QStringLiteral("mount"));
  const QString extra = dir_->filePath(QStringLiteral("extra"));
  writeFile(mount + QStringLiteral("/keep.txt"));
  writeFile(extra + QStringLiteral("/keep.txt"));
  services_->mounts->points = {QStringLiteral("/"), mount};
  services_->mounts->extra = {extra};
  // Maps each row to its real path: the home folder, a mount point inside the test folder with or
  // without a trailing '/', or the extra drive. Other rows use the text as it stands.
  QString path = which;
  if (which == u"home") path = QDir::homePath();
  else if (which.startsWith(u"mount")) path = dir_->filePath(which);
  else if (which == u"extra") path = extra;
  // Every row must be refused, and the files under the mount point, the extra drive and the home
  // folder must remain.
  QVERIFY(!DeleteDirectoryTree(path));
  QVERIFY(QFileInfo::exists(mount + QStringLiteral("/keep.txt")));
  QVERIFY(QFileInfo::exists(extra + QStringLiteral("/keep.txt")));
  QVERIFY(QFileInfo(QDir::homePath()).isDir());
}

void TestSetupUtils::deleteTreeRemovesLinksNotTheirTargets() {
  const QString outside = writeFile(dir_->filePath(QStringLiteral("outside/keep.txt")));
  const QString tree = dir_->filePath(QStringLiteral("tree"));
  QDir().mkpath(tree);
  // A link inside the tree points outside it, to the folder of keep.txt.
  QVERIFY(QFile::link(QFileInfo(outside).absolutePath(), tree + QStringLiteral("/link")));
  const QString linkToTree = dir_->filePath(QStringLiteral("link-to-outside"));
  // Here the path handed to DeleteDirectoryTree is itself a link to that folder.
  QVERIFY(QFile::link(QFileInfo(outside).absolutePath(), linkToTree));
  QVERIFY(DeleteDirectoryTree(tree));
  QVERIFY(DeleteDirectoryTree(linkToTree));
  QVERIFY(!QFileInfo::exists(tree));
  // exists() would follow the link to its still-present target, so isSymLink() is what shows the
  // link itself is gone.
  QVERIFY(!QFileInfo(linkToTree).isSymLink());
  // Neither deletion may have passed through a link into its target.
  QVERIFY(QFileInfo::exists(outside));
}

void TestSetupUtils::shortcutCreateFlag_data() {
  QTest::addColumn<bool>("existing");
  QTest::addColumn<bool>("create");
  QTest::addColumn<bool>("saved");
  // The launcher ends up saved exactly when the box asks for one or a launcher of that name
  // already exists.
  QTest::newRow("none, create") << false << true << true;
  QTest::newRow("none, do not create") << false << false << false;
  QTest::newRow("existing, create") << true << true << true;
  // An existing launcher of that name is replaced whatever the box says.
  QTest::newRow("existing, do not create") << true << false << true;
}

void TestSetupUtils::shortcutCreateFlag() {
  QFETCH(bool, existing);
  QFETCH(bool, create);
  QFETCH(bool, saved);
  services_->desktop->folder = dir_->filePath(QStringLiteral("Desktop"));
  QDir().mkpath(services_->desktop->folder);
  // The launcher's file name is this text plus ".desktop" in the desktop folder.
  const QString name = QStringLiteral("Quarvo 1.2.0.1 [_home_me_MyCBD]");
  const QString link = services_->desktop->folder + u'/' + name + QStringLiteral(".desktop");
  if (existing) writeFile(link, "old launcher");
  const QString program = QStringLiteral("/home/me/MyCBD/Quarvo/Quarvo");
  QCOMPARE(CreateDesktopShortcut(program, name, create), saved);
  QCOMPARE(QFileInfo::exists(link), saved);
  if (saved) {
    QFile f(link);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The saved file must match desktopEntryText() byte for byte.
    QCOMPARE(f.readAll(), desktopEntryText(program, name));
    // The launcher is left executable.
    QCOMPARE(qvo::test::modeOf(link), 0755u);
  }
  // The launcher was written under another name and renamed: nothing else is left.
  QCOMPARE(QDir(services_->desktop->folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(),
           saved ? 1 : 0);
}

void TestSetupUtils::shortcutTextQuotesTheProgram() {
  const QString program = QStringLiteral("/media/me/My \"Disk\" $HOME 100%/a\\b/Quarvo/Quarvo");
  // The name starts with a blank and holds a newline. These become \s and \n in the Name line.
  const QString text = QString::fromUtf8(desktopEntryText(program, QStringLiteral(" Quarvo\n1")));
  QVERIFY(text.startsWith(QStringLiteral("[Desktop Entry]\n")));
  QVERIFY(text.contains(QStringLiteral("\nType=Application\n")));
  QVERIFY(text.contains(QStringLiteral("\nName=\\sQuarvo\\n1\n")));
  // Inside Exec's quotes, '"', '$' and '\' each get a backslash. Then every backslash is doubled
  // once more and '%' becomes "%%". So '"' ends up as \\", '$' as \\$, and '\' as four
  // backslashes.
  QVERIFY2(text.contains(QStringLiteral("\nExec=\"/media/me/My \\\\\"Disk\\\\\" \\\\$HOME 100%%/a\\\\\\\\b/Quarvo/Quarvo\"\n")),
           qPrintable(text));
  // Path is the program's folder, unquoted: only the backslash is doubled, and '"', '$' and '%'
  // stay as they are.
  QVERIFY(text.contains(QStringLiteral("\nPath=/media/me/My \"Disk\" $HOME 100%/a\\\\b/Quarvo\n")));
  QVERIFY(text.contains(QStringLiteral("\nTerminal=false\n")));
}

void TestSetupUtils::shortcutWithoutDesktopOrWithABadName() {
  services_->desktop->folder.clear();
  // No desktop folder means no launcher, even when one is asked for.
  QVERIFY(!CreateDesktopShortcut(QStringLiteral("/x/Quarvo"), QStringLiteral("Quarvo"), true));
  services_->desktop->folder = dir_->path();
  // 300 characters plus ".desktop" exceeds the file-name limit, so creation fails.
  QVERIFY(!CreateDesktopShortcut(QStringLiteral("/x/Quarvo"), QString(300, u'q'), true));
  // A '/' in the name would point into another folder, so it is refused.
  QVERIFY(!CreateDesktopShortcut(QStringLiteral("/x/Quarvo"), QStringLiteral("a/b"), true));
  // None of the refused calls may leave a file behind, not even a partly written one.
  QVERIFY(QDir(dir_->path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

void TestSetupUtils::freeFolderKeepsItsName() {
  const QString folder = dir_->filePath(QStringLiteral("Quarvo"));
  writeFile(folder + QStringLiteral("/Quarvo"));
  // The path is passed with a trailing separator.
  const DirectoryUseResult r = IsDirectoryInUse(folder + u'/');
  QCOMPARE(int(r.use), int(DirectoryUse::Free));
  QVERIFY(QFileInfo::exists(folder + QStringLiteral("/Quarvo")));
  // Checking a free folder must leave nothing else in the parent, such as a folder under another
  // name.
  QCOMPARE(QDir(dir_->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("Quarvo")});
}

void TestSetupUtils::folderUsedByAProcess_data() {
  QTest::addColumn<QString>("how");
  QTest::newRow("working folder") << "cwd";
  QTest::newRow("open file") << "file";
  QTest::newRow("program") << "program";
}

void TestSetupUtils::folderUsedByAProcess() {
  QFETCH(QString, how);
  const QString folder = dir_->filePath(QStringLiteral("Quarvo"));
  const QString file = writeFile(folder + QStringLiteral("/Quarvo_DB11.quarvo"));
  Holder holder;
  if (how == u"cwd") {
    // The first way of using the folder: sleep runs with the folder as its working directory.
    QVERIFY(holder.start(QStringLiteral("sleep"), {QStringLiteral("60")}, folder));
  } else if (how == u"file") {
    // "sh" fills $0 and the file fills $1. The shell opens the file on descriptor 3, and exec
    // keeps that descriptor open in sleep.
    QVERIFY(holder.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("exec 3<\"$1\"; exec sleep 60"),
                                               QStringLiteral("sh"), file}));
  } else {
    // Third way: a copy of an older program build runs from inside the folder. The test relies on
    // it still running, started with --hold, when the folder is checked.
    QVERIFY(QFile::copy(qvo::test::oldProgram(QStringLiteral("1.1.0.4")), folder + QStringLiteral("/Quarvo")));
    QVERIFY(holder.start(folder + QStringLiteral("/Quarvo"), {QStringLiteral("--hold")}));
  }
  const qint64 pid = holder.process.processId();
  // The child may not have changed folder or opened the file yet, so its process ID is awaited for
  // up to 5 s.
  QTRY_VERIFY_WITH_TIMEOUT(processesUsing(folder).contains(pid), 5000);
  QCOMPARE(int(IsDirectoryInUse(folder).use), int(DirectoryUse::InUse));
  QVERIFY(QFileInfo::exists(file));  // left where it was
  holder.process.kill();
  holder.process.waitForFinished(5000);
  // Once the process has ended, the same folder must count as free again.
  QCOMPARE(int(IsDirectoryInUse(folder).use), int(DirectoryUse::Free));
}

void TestSetupUtils::organizerLockNamesItsProgram() {
  const QString folder = dir_->filePath(QStringLiteral("Quarvo"));
  QDir().mkpath(folder);
  const QString program = folder + QStringLiteral("/Quarvo");
  QVERIFY(QFile::copy(qvo::test::oldProgram(QStringLiteral("1.1.0.4")), program));
  // Before any organizer runs, the lock names no program.
  QCOMPARE(qvo::InstanceLock::holderProgram(QStringLiteral("Quarvo")), QString());
  Holder organizer;
  QVERIFY(organizer.start(program, {QStringLiteral("--hold")}));
  // The organizer's lock file names its process.
  QFile lock(qvo::InstanceLock::lockFilePath(QStringLiteral("Quarvo")));
  QVERIFY(lock.open(QIODevice::WriteOnly));
  // The lock holds three lines: the process ID, the program name and the host name.
  lock.write(QByteArray::number(organizer.process.processId()) + "\nQuarvo\n" + QSysInfo::machineHostName().toUtf8() + "\n");
  lock.close();
  // The lock's process ID leads to the path of the program that process runs, here the copy inside
  // the test folder.
  QCOMPARE(qvo::InstanceLock::holderProgram(QStringLiteral("Quarvo")), program);
  QCOMPARE(int(IsDirectoryInUse(folder).use), int(DirectoryUse::InUse));
  organizer.process.kill();
  organizer.process.waitForFinished(5000);
  // A lock left by a copy that ended holds nothing.
  QCOMPARE(qvo::InstanceLock::holderProgram(QStringLiteral("Quarvo")), QString());
  // Removed so no later test finds this lock.
  QVERIFY(lock.remove());
}

void TestSetupUtils::trialMoveNotUndoneIsAnError() {
  const QString folder = dir_->filePath(QStringLiteral("Quarvo"));
  QDir().mkpath(folder);
  int moves = 0;
  QStringList seen;
  const DirectoryUseResult r = trialMove(folder + u'/', [&](const QString& from, const QString& to) {
    seen << from << to;
    // The first move goes through, the move back fails.
    return ++moves == 1 && moveFolder(from, to);
  });
  QCOMPARE(int(r.use), int(DirectoryUse::NotRestored));
  // Two calls, the move and the attempted move back, each record from and to.
  QCOMPARE(seen.size(), 4);
  // The folder is recorded without the trailing '/' it was passed with.
  QCOMPARE(seen[0], folder);
  QCOMPARE(r.movedTo, seen[1]);
  // Only the shape is checked: the new name ends in a date and time of the form 2-digit fields
  // after a 4-digit year.
  QVERIFY(QRegularExpression(QStringLiteral("/\\d{4}-\\d{2}-\\d{2}_\\d{2}-\\d{2}-\\d{2}$")).match(r.movedTo).hasMatch());
  // The folder stays under that new name, which r.movedTo reports.
  QVERIFY(QFileInfo(r.movedTo).isDir());
  // A first move that fails: the folder is in use.
  QCOMPARE(int(trialMove(folder, [](const QString&, const QString&) { return false; }).use), int(DirectoryUse::InUse));
}

void TestSetupUtils::trialMoveRefusedTellsReadOnlyFromInUse_data() {
  QTest::addColumn<int>("error");
  QTest::addColumn<int>("use");
  // A refusal for lack of permission or a read-only file system means no process is to blame, so
  // it yields ReadOnly. EBUSY and a missing reason yield InUse.
  QTest::newRow("parent not writable") << EACCES << int(DirectoryUse::ReadOnly);
  QTest::newRow("not permitted") << EPERM << int(DirectoryUse::ReadOnly);
  QTest::newRow("read-only file system") << EROFS << int(DirectoryUse::ReadOnly);
  QTest::newRow("busy (a mount point)") << EBUSY << int(DirectoryUse::InUse);
  QTest::newRow("no reason given") << 0 << int(DirectoryUse::InUse);
}

// A folder that cannot be moved because its common base cannot be written is
// no folder in use: no process to close would let it move.
void TestSetupUtils::trialMoveRefusedTellsReadOnlyFromInUse() {
  QFETCH(int, error);
  QFETCH(int, use);
  const QString folder = dir_->filePath(QStringLiteral("Quarvo"));
  QDir().mkpath(folder);
  // In the row with error 0, the callback leaves errno alone. Expecting InUse there shows
  // trialMove does not take this stale EACCES as the move's reason.
  errno = EACCES;  // left over from an earlier call: not the move's reason
  int moves = 0;
  const DirectoryUseResult r = trialMove(folder, [&](const QString&, const QString&) {
    ++moves;
    if (error != 0) errno = error;
    return false;
  });
  QCOMPARE(int(r.use), use);
  // After a refused first move, no move back is attempted.
  QCOMPARE(moves, 1);
  // The refused move must leave the folder in place under its own name.
  QVERIFY(QFileInfo(folder).isDir());
}

// Runs every private slot above as a test, with init() and cleanup() around each one.
QTEST_MAIN(TestSetupUtils)
#include "tst_utils.moc"
