// Drive parts and drive presence over a mount table the test gives, and the
// parsing of the kernel's own table.
#include "platform/drives.h"
#include "platform/services.h"
#include "scripteddialogs.h"

#include <QStorageInfo>
#include <QtTest>

using qvo::test::FakeMountTable;

class TestDrives : public QObject {
  Q_OBJECT

 private slots:
  void drivePartAndPresence_data();
  void drivePartAndPresence();
  void mountInfoParsing_data();
  void mountInfoParsing();
  void systemMountTableMatchesQt();
};

void TestDrives::drivePartAndPresence_data() {
  QTest::addColumn<QStringList>("mounts");
  QTest::addColumn<QString>("path");
  QTest::addColumn<QString>("drive");
  QTest::addColumn<bool>("present");

  const QStringList fixed{"/", "/data", "/data/deep", "/home"};
  QTest::newRow("root only") << QStringList{"/"} << "/srv/files/" << "/" << true;
  QTest::newRow("mount point itself") << fixed << "/data" << "/data" << true;
  QTest::newRow("trailing separator") << fixed << "/data/base/" << "/data" << true;
  QTest::newRow("longest mount wins") << fixed << "/data/deep/base/" << "/data/deep" << true;
  QTest::newRow("text prefix is not a parent") << fixed << "/data2/base/" << "/" << true;
  QTest::newRow("sibling of a nested mount") << fixed << "/data/deeper/x" << "/data" << true;
  QTest::newRow("dot-dot leaves the mount") << fixed << "/data/../home/u/" << "/home" << true;
  QTest::newRow("mount with a blank") << QStringList{"/", "/srv/my disk"} << "/srv/my disk/base/" << "/srv/my disk"
                                      << true;
  QTest::newRow("mount given with trailing separator") << QStringList{"/", "/data/"} << "/data/base" << "/data" << true;

  const QStringList media{"/", "/media/ann/USB", "/run/media/ann/Disk", "/mnt/extra"};
  QTest::newRow("media mounted") << media << "/media/ann/USB/Archive/" << "/media/ann/USB" << true;
  QTest::newRow("media not mounted") << QStringList{"/"} << "/media/ann/USB/Archive/" << "/media/ann/USB" << false;
  QTest::newRow("other media name") << media << "/media/ann/USB2/Archive" << "/media/ann/USB2" << false;
  QTest::newRow("media folder itself") << media << "/media/ann/USB" << "/media/ann/USB" << true;
  QTest::newRow("run media mounted") << media << "/run/media/ann/Disk/a/b" << "/run/media/ann/Disk" << true;
  QTest::newRow("run media not mounted") << QStringList{"/"} << "/run/media/ann/Disk/a" << "/run/media/ann/Disk"
                                         << false;
  QTest::newRow("mnt mounted") << media << "/mnt/extra/Backup/" << "/mnt/extra" << true;
  QTest::newRow("mnt not mounted") << QStringList{"/", "/mnt"} << "/mnt/extra/Backup/" << "/mnt/extra" << false;
  QTest::newRow("mount below the media folder only") << QStringList{"/", "/media/ann/USB/part"}
                                                     << "/media/ann/USB/part/x" << "/media/ann/USB" << false;
  QTest::newRow("user folder under media") << QStringList{"/", "/media"} << "/media/ann" << "/media" << true;
  QTest::newRow("mnt itself") << QStringList{"/"} << "/mnt" << "/" << true;
  QTest::newRow("run media user folder") << QStringList{"/", "/run"} << "/run/media/ann/" << "/run" << true;

  QTest::newRow("empty path") << fixed << "" << "" << false;
}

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

void TestDrives::mountInfoParsing_data() {
  QTest::addColumn<QByteArray>("text");
  QTest::addColumn<QStringList>("points");

  QTest::newRow("plain lines") << QByteArray("22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                                             "23 22 8:2 / /home rw,relatime shared:2 - ext4 /dev/sda2 rw\n")
                               << QStringList{"/", "/home"};
  QTest::newRow("blank escaped") << QByteArray("40 22 8:17 / /media/ann/My\\040Disk rw - vfat /dev/sdb1 rw\n")
                                 << QStringList{"/media/ann/My Disk"};
  QTest::newRow("tab, backslash and utf-8")
      << QByteArray("41 22 0:5 / /mnt/a\\011b\\134c\\303\\251 rw - tmpfs none rw\n")
      << QStringList{QString::fromUtf8("/mnt/a\tb\\c\u00e9")};
  QTest::newRow("escape at the end") << QByteArray("42 22 0:6 / /mnt/x\\040 rw - tmpfs none rw")
                                     << QStringList{"/mnt/x "};
  QTest::newRow("backslash without digits") << QByteArray("43 22 0:7 / /mnt/x\\y rw - tmpfs none rw\n")
                                            << QStringList{"/mnt/x\\y"};
  QTest::newRow("short and empty lines") << QByteArray("\n1 2 3\n44 22 0:8 / /srv rw - tmpfs none rw\n\n")
                                         << QStringList{"/srv"};
}

void TestDrives::mountInfoParsing() {
  QFETCH(QByteArray, text);
  QFETCH(QStringList, points);
  QCOMPARE(qvo::mountPointsFromMountInfo(text), points);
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

QTEST_GUILESS_MAIN(TestDrives)
#include "tst_drives.moc"
