// Drive parts and drive presence over a mount table the test gives, and the
// parsing of the kernel's own table.
#include "platform/drives.h"
#include "platform/services.h"
#include "filesystems.h"
#include "scripteddialogs.h"

#include <QDir>
#include <QSignalSpy>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QtTest>

using qvo::test::FakeMountTable;

// Each pure slot hands drivePart, drivePresent or one of the parsers a FakeMountTable or raw
// bytes. Only the slots named systemSomething read the real mount table, through
// makeSystemMountTable.
class TestDrives : public QObject {
  Q_OBJECT

 private slots:
  void drivePartAndPresence_data();
  void drivePartAndPresence();
  void mountInfoParsing_data();
  void mountInfoParsing();
  void mountTypes();
  void systemMountTableMatchesQt();
  void linksAndExtraDrives_data();
  void linksAndExtraDrives();
  void extraDrivesFileParsing_data();
  void extraDrivesFileParsing();
  void systemTableReadsTheExtraDrivesFile();
  // Last: it puts the test process in a mount namespace of its own.
  void systemTableWatchesTheKernelTable();
};

// Each row gives the mount points, a path, the drive part expected and whether that drive counts
// as present. The drive is the longest mount point that holds the path as whole folders. A folder
// under /media/<user>/, /run/media/<user>/ or /mnt/ is a drive of its own, and it is present only
// when that exact folder is mounted.
void TestDrives::drivePartAndPresence_data() {
  QTest::addColumn<QStringList>("mounts");
  QTest::addColumn<QString>("path");
  QTest::addColumn<QString>("drive");
  QTest::addColumn<bool>("present");

  const QStringList fixed{"/", "/data", "/data/deep", "/home"};
  // With "/" as the only mount, every path falls to "/".
  QTest::newRow("root only") << QStringList{"/"} << "/srv/files/" << "/" << true;
  QTest::newRow("mount point itself") << fixed << "/data" << "/data" << true;
  QTest::newRow("trailing separator") << fixed << "/data/base/" << "/data" << true;
  QTest::newRow("longest mount wins") << fixed << "/data/deep/base/" << "/data/deep" << true;
  // "/data2" starts with the text "/data" but is not inside it, so only "/" matches.
  QTest::newRow("text prefix is not a parent") << fixed << "/data2/base/" << "/" << true;
  QTest::newRow("sibling of a nested mount") << fixed << "/data/deeper/x" << "/data" << true;
  // ".." is resolved before matching, so "/data/../home/u/" is taken as "/home/u/" and lands on
  // "/home".
  QTest::newRow("dot-dot leaves the mount") << fixed << "/data/../home/u/" << "/home" << true;
  QTest::newRow("mount with a blank") << QStringList{"/", "/srv/my disk"} << "/srv/my disk/base/" << "/srv/my disk"
                                      << true;
  // A mount point listed with a trailing separator still matches as "/data", and the drive is
  // given without it.
  QTest::newRow("mount given with trailing separator") << QStringList{"/", "/data/"} << "/data/base" << "/data" << true;

  const QStringList media{"/", "/media/ann/USB", "/run/media/ann/Disk", "/mnt/extra"};
  QTest::newRow("media mounted") << media << "/media/ann/USB/Archive/" << "/media/ann/USB" << true;
  // The drive part is still the media folder when nothing is mounted there, so an unplugged disk
  // keeps its name but is reported absent.
  QTest::newRow("media not mounted") << QStringList{"/"} << "/media/ann/USB/Archive/" << "/media/ann/USB" << false;
  QTest::newRow("other media name") << media << "/media/ann/USB2/Archive" << "/media/ann/USB2" << false;
  QTest::newRow("media folder itself") << media << "/media/ann/USB" << "/media/ann/USB" << true;
  QTest::newRow("run media mounted") << media << "/run/media/ann/Disk/a/b" << "/run/media/ann/Disk" << true;
  QTest::newRow("run media not mounted") << QStringList{"/"} << "/run/media/ann/Disk/a" << "/run/media/ann/Disk"
                                         << false;
  QTest::newRow("mnt mounted") << media << "/mnt/extra/Backup/" << "/mnt/extra" << true;
  QTest::newRow("mnt not mounted") << QStringList{"/", "/mnt"} << "/mnt/extra/Backup/" << "/mnt/extra" << false;
  // A mount deeper than the media folder does not count: the drive stays "/media/ann/USB", and it
  // is absent because that folder itself is not mounted.
  QTest::newRow("mount below the media folder only") << QStringList{"/", "/media/ann/USB/part"}
                                                     << "/media/ann/USB/part/x" << "/media/ann/USB" << false;
  // Only a folder two levels below /media is a media drive, so "/media/ann" falls back to the
  // mount "/media".
  QTest::newRow("user folder under media") << QStringList{"/", "/media"} << "/media/ann" << "/media" << true;
  QTest::newRow("mnt itself") << QStringList{"/"} << "/mnt" << "/" << true;
  QTest::newRow("run media user folder") << QStringList{"/", "/run"} << "/run/media/ann/" << "/run" << true;

  // An empty path has no drive and is never present.
  QTest::newRow("empty path") << fixed << "" << "" << false;
}

// Only the table's mount points are set here. Its extra drives stay empty, so only the mount rules
// apply.
void TestDrives::drivePartAndPresence() {
  QFETCH(QStringList, mounts);
  QFETCH(QString, path);
  QFETCH(QString, drive);
  QFETCH(bool, present);
  FakeMountTable table;
  table.points = mounts;
  QCOMPARE(qvo::drivePart(path, table), drive);
  QCOMPARE(qvo::drivePresent(path, table), present);
}

// Each line follows the kernel's mountinfo layout, where the fifth field is the mount point and
// special bytes in it appear as backslash and three octal digits.
void TestDrives::mountInfoParsing_data() {
  QTest::addColumn<QByteArray>("text");
  QTest::addColumn<QStringList>("points");

  QTest::newRow("plain lines") << QByteArray("22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                                             "23 22 8:2 / /home rw,relatime shared:2 - ext4 /dev/sda2 rw\n")
                               << QStringList{"/", "/home"};
  QTest::newRow("blank escaped") << QByteArray("40 22 8:17 / /media/ann/My\\040Disk rw - vfat /dev/sdb1 rw\n")
                                 << QStringList{"/media/ann/My Disk"};
  // Escapes are turned into bytes, and the whole point is then decoded as UTF-8, so the two
  // escaped bytes together become one "é".
  QTest::newRow("tab, backslash and utf-8")
      << QByteArray("41 22 0:5 / /mnt/a\\011b\\134c\\303\\251 rw - tmpfs none rw\n")
      << QStringList{QString::fromUtf8("/mnt/a\tb\\c\u00e9")};
  // An escape is still read when it ends the text and no line end follows.
  QTest::newRow("escape at the end") << QByteArray("42 22 0:6 / /mnt/x\\040 rw - tmpfs none rw")
                                     << QStringList{"/mnt/x "};
  // A backslash not followed by three digits is kept as it stands.
  QTest::newRow("backslash without digits") << QByteArray("43 22 0:7 / /mnt/x\\y rw - tmpfs none rw\n")
                                            << QStringList{"/mnt/x\\y"};
  // Empty lines and lines with too few fields give no mount point. Parsing goes on with the next
  // line.
  QTest::newRow("short and empty lines") << QByteArray("\n1 2 3\n44 22 0:8 / /srv rw - tmpfs none rw\n\n")
                                         << QStringList{"/srv"};
}

void TestDrives::mountInfoParsing() {
  QFETCH(QByteArray, text);
  QFETCH(QStringList, points);
  QCOMPARE(qvo::mountPointsFromMountInfo(text), points);
}

void TestDrives::mountTypes() {
  const QByteArray text("22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                        "30 22 0:40 / /tmp rw,nosuid shared:5 master:2 - tmpfs tmpfs rw\n"
                        "31 22 0:41 / /mnt/nas rw - nfs4 nas:/share rw\n"
                        "32 22 0:42 / /media/ann/My\\040Box rw,nosuid - fuse.sshfs ann@box: rw\n"
                        "33 22 0:43 / /mnt/nas rw - cifs //nas/share rw\n");
  QCOMPARE(qvo::mountTypeFromMountInfo(text, QStringLiteral("/")), QStringLiteral("ext4"));
  QCOMPARE(qvo::mountTypeFromMountInfo(text, QStringLiteral("/tmp")), QStringLiteral("tmpfs"));
  QCOMPARE(qvo::mountTypeFromMountInfo(text, QStringLiteral("/media/ann/My Box")), QStringLiteral("fuse.sshfs"));
  // Mounted over: the last mount is the one seen.
  QCOMPARE(qvo::mountTypeFromMountInfo(text, QStringLiteral("/mnt/nas")), QStringLiteral("cifs"));
  // "/mnt" is only the parent of a mount point, not one itself, so no type is found and an empty
  // string comes back.
  QCOMPARE(qvo::mountTypeFromMountInfo(text, QStringLiteral("/mnt")), QString());
}

void TestDrives::systemMountTableMatchesQt() {
  // Inside a chroot "/" itself may be missing from the table; the file systems
  // mounted below it are always there.
  const QStringList points = qvo::makeSystemMountTable()->mountPoints();
  QVERIFY2(!points.isEmpty(), "empty mount table");
  // Qt reads the same table on its own; every volume it knows is listed.
  for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
    QVERIFY2(points.contains(volume.rootPath()), qPrintable(volume.rootPath()));
}

// Extra drives are folders named beside the mount table. Links in a path are followed before the
// drive is chosen. The @/Gone folder is never made, and @/extra-link points to @/Third.
void TestDrives::linksAndExtraDrives_data() {
  // Paths starting with "@/" lie in a real temporary tree, where the test's
  // mount table has disks at @/D, @/E and @/E/Mounted.
  QTest::addColumn<QStringList>("extra");
  QTest::addColumn<QString>("path");
  QTest::addColumn<QString>("drive");
  QTest::addColumn<bool>("present");

  const QStringList none;
  QTest::newRow("on a disk") << none << "@/D/Common" << "@/D" << true;
  QTest::newRow("missing leaf on a disk") << none << "@/D/New/Leaf" << "@/D" << true;
  // The link in @/D leads into @/E, so the drive is found from where the link points.
  QTest::newRow("link from one disk into another") << none << "@/D/to-E/x" << "@/E" << true;
  QTest::newRow("link outside the disks into one") << none << "@/to-E-sub/Base" << "@/E" << true;
  QTest::newRow("link from a disk to the root disk") << none << "@/D/to-root/x" << "/" << true;
  // The link points to a missing folder under /media, so the media rule names the drive and finds
  // it absent.
  QTest::newRow("dangling link to an unplugged disk") << none << "@/D/to-usb/x" << "/media/nobody/USB" << false;
  // The link is followed before ".." is applied: @/to-E-sub is @/E/sub, two levels up is the root
  // of the tree, and @/D/x lands on @/D.
  QTest::newRow("dot dot through a link") << none << "@/to-E-sub/../../D/x" << "@/D" << true;

  const QStringList extra{"@/Second", "@/Gone", "@/extra-link", "@/D/Deeper", "@/E",
                          "/media/nobody/USB/Second"};
  QTest::newRow("inside an extra drive") << extra << "@/Second/Archive" << "@/Second" << true;
  QTest::newRow("the extra drive itself") << extra << "@/Second" << "@/Second" << true;
  // The tree itself is no mount, so a name that only shares a prefix with @/Second falls through
  // to "/".
  QTest::newRow("name that only starts alike") << extra << "@/Secondary/x" << "/" << true;
  QTest::newRow("extra drive missing") << extra << "@/Gone/Archive" << "@/Gone" << false;
  // @/Third is a drive only because the extra entry @/extra-link resolves to it.
  QTest::newRow("extra drive named through a link") << extra << "@/Third/x" << "@/Third" << true;
  QTest::newRow("path through the link of an extra drive") << extra << "@/extra-link/x" << "@/Third" << true;
  QTest::newRow("extra drive below a mount point") << extra << "@/D/Deeper/x" << "@/D/Deeper" << true;
  // @/E is both an extra drive and a mount point, but the deeper mount @/E/Mounted wins.
  QTest::newRow("mount point below an extra drive") << extra << "@/E/Mounted/x" << "@/E/Mounted" << true;
  QTest::newRow("extra drive on an unplugged disk") << extra << "/media/nobody/USB/Second/x"
                                                    << "/media/nobody/USB/Second" << false;
  QTest::newRow("beside it on the unplugged disk") << extra << "/media/nobody/USB/Other" << "/media/nobody/USB"
                                                   << false;
}

// The real tree is built afresh for each row. Links and missing folders then behave as they would
// on disk, while the mount table stays fake.
void TestDrives::linksAndExtraDrives() {
  QFETCH(QStringList, extra);
  QFETCH(QString, path);
  QFETCH(QString, drive);
  QFETCH(bool, present);
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  // The root is made canonical because drivePart resolves links. If the temporary folder sits
  // behind a link, the expected paths still match.
  const QString root = QFileInfo(dir.path()).canonicalFilePath();
  // Only paths that start with "@/" are rewritten. "/" and the /media paths pass through
  // unchanged.
  const auto at = [&](QString p) { return p.replace(QStringLiteral("@/"), root + u'/'); };
  QDir r(root);
  for (const char* f : {"D/Deeper", "E/sub", "E/Mounted", "Second", "Third"}) QVERIFY(r.mkpath(QLatin1String(f)));
  QVERIFY(QFile::link(at(QStringLiteral("@/E")), at(QStringLiteral("@/D/to-E"))));
  QVERIFY(QFile::link(at(QStringLiteral("@/E/sub")), at(QStringLiteral("@/to-E-sub"))));
  // This link leads out of the tree to "/", and the next one dangles toward a disk that is not
  // there.
  QVERIFY(QFile::link(QStringLiteral("/"), at(QStringLiteral("@/D/to-root"))));
  QVERIFY(QFile::link(QStringLiteral("/media/nobody/USB/Archive"), at(QStringLiteral("@/D/to-usb"))));
  QVERIFY(QFile::link(at(QStringLiteral("@/Third")), at(QStringLiteral("@/extra-link"))));

  FakeMountTable table;
  table.points = {QStringLiteral("/"), at(QStringLiteral("@/D")), at(QStringLiteral("@/E")),
                  at(QStringLiteral("@/E/Mounted"))};
  for (const QString& e : extra) table.extra << at(e);
  QCOMPARE(qvo::drivePart(at(path), table), at(drive));
  QCOMPARE(qvo::drivePresent(at(path), table), present);
}

// The file holds one folder per line. Only absolute paths are kept, and "#" lines, blank lines and
// relative paths are skipped.
void TestDrives::extraDrivesFileParsing_data() {
  QTest::addColumn<QByteArray>("text");
  QTest::addColumn<QStringList>("folders");
  QTest::newRow("one per line") << QByteArray("/srv/disk2\n/home/ann/Sample Archive\n")
                                << QStringList{"/srv/disk2", "/home/ann/Sample Archive"};
  QTest::newRow("no final line end") << QByteArray("/srv/disk2") << QStringList{"/srv/disk2"};
  QTest::newRow("CR LF line ends") << QByteArray("/a\r\n/b\r\n") << QStringList{"/a", "/b"};
  QTest::newRow("comments, blanks and relative paths skipped")
      << QByteArray("# second disk\n\n   \n  # indented comment\nrelative/folder\n/srv/x\n")
      << QStringList{"/srv/x"};
  // Leading blanks and tabs are trimmed, but a trailing blank stays part of the folder name.
  QTest::newRow("blanks before kept out, after kept in") << QByteArray("\t  /srv/name \n")
                                                          << QStringList{"/srv/name "};
  QTest::newRow("utf-8") << QByteArray("/m\xc3\xa9" "dia\n") << QStringList{QString::fromUtf8("/m\u00e9dia")};
  QTest::newRow("empty") << QByteArray() << QStringList{};
}

void TestDrives::extraDrivesFileParsing() {
  QFETCH(QByteArray, text);
  QFETCH(QStringList, folders);
  QCOMPARE(qvo::extraDrivesFromText(text), folders);
}

// The table reads Quarvo.drives from services().programFolder, so that folder is pointed at an
// empty temporary one. It is restored before any QCOMPARE, because a failed compare leaves the
// slot and would skip the restore.
void TestDrives::systemTableReadsTheExtraDrivesFile() {
  QTemporaryDir program;
  QVERIFY(program.isValid());
  const QString saved = qvo::services().programFolder;
  qvo::services().programFolder = program.path();
  const auto table = qvo::makeSystemMountTable();
  // No file exists yet, so the list starts empty. The same table object is then asked again after
  // the file is written.
  const QStringList before = table->extraDrives();
  QFile f(program.filePath(QStringLiteral("Quarvo.drives")));
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write("# Sample archive\n/srv/Quarvo Sample\n/data/disk2\n");
  f.close();
  const QStringList after = table->extraDrives();  // read afresh at each call
  qvo::services().programFolder = saved;
  QCOMPARE(before, QStringList{});
  QCOMPARE(after, QStringList({"/srv/Quarvo Sample", "/data/disk2"}));
}

// The spy listens on the table's watch and counts its changed signals while a small tmpfs is
// mounted and then unmounted.
void TestDrives::systemTableWatchesTheKernelTable() {
  QTemporaryDir dir;
  const QString disk = dir.filePath(QStringLiteral("disk"));
  QVERIFY(QDir().mkpath(disk));
  // The first mount moves the process to a namespace of its own, whose table
  // is the one watched from then on.
  if (!qvo::test::mountSmallTmpfs(disk, 1 << 20)) QSKIP("this process may not mount");
  QVERIFY(qvo::test::unmountFolder(disk));
  const std::unique_ptr<qvo::MountTable> table = qvo::makeSystemMountTable();
  QSignalSpy changes(&table->watch(), &qvo::MountWatch::changed);
  // watch() gives the same object on each call, so the spy made above stays on the watch that
  // later changes go through.
  QCOMPARE(&table->watch(), &table->watch());
  QVERIFY(!table->mountPoints().contains(disk));

  QVERIFY(qvo::test::mountSmallTmpfs(disk, 1 << 20));
  // The signal arrives through the event loop, so the check is retried until it holds or times
  // out.
  QTRY_VERIFY(changes.count() >= 1);
  QVERIFY(table->mountPoints().contains(disk));
  // The count after mounting is kept, so the unmount must add at least one signal of its own.
  const qsizetype afterMount = changes.count();

  QVERIFY(qvo::test::unmountFolder(disk));
  QTRY_VERIFY(changes.count() > afterMount);
  QVERIFY(!table->mountPoints().contains(disk));
}

QTEST_GUILESS_MAIN(TestDrives)
#include "tst_drives.moc"
