// The version block embedded in the program files, read back from the files.
#include "platform/versioninfo.h"

#include <QTemporaryDir>
#include <QtTest>

class TestVersionInfo : public QObject {
  Q_OBJECT

 private slots:
  void texts_data();
  void texts();
  void fixedVersion();
  void versionText_data();
  void versionText();
  void fileWithoutBlock_data();
  void fileWithoutBlock();
};

void TestVersionInfo::texts_data() {
  QTest::addColumn<QString>("file");
  QTest::addColumn<QString>("description");
  QTest::addColumn<QString>("internalName");
  QTest::newRow("organizer") << QStringLiteral(QVO_PROGRAM_FILE) << "Quarvo organizer" << "Quarvo";
  // Each program file carries its own block.
  QTest::newRow("this test") << QCoreApplication::applicationFilePath() << "Quarvo test" << "platform_versioninfo";
}

void TestVersionInfo::texts() {
  QFETCH(QString, file);
  QFETCH(QString, description);
  QFETCH(QString, internalName);
  const qvo::TEXEVersionData d = qvo::ReadVersionInfo(file);
  QCOMPARE(d.CompanyName, QStringLiteral("Quarvo"));
  QCOMPARE(d.FileDescription, description);
  QCOMPARE(d.FileVersion, QStringLiteral("1.2.0.1"));
  QCOMPARE(d.InternalName, internalName);
  QCOMPARE(d.LegalCopyright, QStringLiteral("Copyright (C) 2026 Quarvo developers"));
  QCOMPARE(d.LegalTrademarks, QString());
  QCOMPARE(d.OriginalFileName, internalName);
  QCOMPARE(d.ProductName, QStringLiteral("Quarvo"));
  QCOMPARE(d.ProductVersion, QStringLiteral("1.2.0.1"));
  QCOMPARE(d.Comments, QString());
  QCOMPARE(d.PrivateBuild, QString());
  QCOMPARE(d.SpecialBuild, QString());
}

void TestVersionInfo::fixedVersion() {
  const qvo::FixedVersion v = qvo::ReadFixedVersion(QStringLiteral(QVO_PROGRAM_FILE));
  QCOMPARE(v.major, 1);
  QCOMPARE(v.minor, 2);
  QCOMPARE(v.release, 0);
  QCOMPARE(v.build, 1);
  QCOMPARE(qvo::formatVersionText(v), QStringLiteral("1.2.0 Rev 1"));
}

void TestVersionInfo::versionText_data() {
  QTest::addColumn<int>("major");
  QTest::addColumn<int>("minor");
  QTest::addColumn<int>("release");
  QTest::addColumn<int>("build");
  QTest::addColumn<QString>("text");
  QTest::newRow("two-digit parts") << 1 << 10 << 3 << 12 << "1.10.3 Rev 12";
  QTest::newRow("zeros") << 0 << 0 << 0 << 0 << "0.0.0 Rev 0";
}

void TestVersionInfo::versionText() {
  QFETCH(int, major);
  QFETCH(int, minor);
  QFETCH(int, release);
  QFETCH(int, build);
  QFETCH(QString, text);
  QCOMPARE(qvo::formatVersionText(qvo::FixedVersion{major, minor, release, build}), text);
}

void TestVersionInfo::fileWithoutBlock_data() {
  QTest::addColumn<QString>("name");
  QTest::newRow("program without block") << "true";
  QTest::newRow("text file") << "notes.txt";
  QTest::newRow("empty file") << "empty";
  QTest::newRow("truncated program") << "truncated";
  QTest::newRow("missing file") << "missing";
}

void TestVersionInfo::fileWithoutBlock() {
  QFETCH(QString, name);
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  const QString path = dir.filePath(name);
  if (name == u"true") {
    QVERIFY(QFile::copy(QStringLiteral("/bin/true"), path));
  } else if (name != u"missing") {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    if (name == u"notes.txt") f.write("FileVersion 1.2.0.1\nQVOVERSION1\n");
    if (name == u"truncated") {
      // The ELF header survives; the section table at the end of the file does not.
      QFile program(QStringLiteral(QVO_PROGRAM_FILE));
      QVERIFY(program.open(QIODevice::ReadOnly));
      f.write(program.read(program.size() / 2));
    }
  }
  QVERIFY_THROWS_EXCEPTION(qvo::VersionError, qvo::ReadVersionInfo(path));
  QVERIFY_THROWS_EXCEPTION(qvo::VersionError, qvo::ReadFixedVersion(path));
}

QTEST_GUILESS_MAIN(TestVersionInfo)
#include "tst_versioninfo.moc"
