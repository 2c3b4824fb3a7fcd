// A disk that fills up during a copy: the half-written copy is removed, never
// reported as copied, the log says so and a move deletes nothing. Two real
// full disks: a small tmpfs (when the test runs as root and may mount) and
// the preloaded shim that fails writes under a folder with ENOSPC. The same
// shim makes a file system that copies short, and one whose kernel copies
// give nothing.
#include "copyrun.h"
#include "filesystems.h"
#include "scripteddialogs.h"
#include "testmain.h"
#include "trees.h"

#include "transfer/formcopieprogress.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace qvo;
using namespace qvo::test;

class FullDiskTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir mountPoint_;
  bool tmpfs_ = false;

 private slots:
  void initTestCase() {
    QVERIFY(mountPoint_.isValid());
    tmpfs_ = mountSmallTmpfs(mountPoint_.path(), 1024 * 1024);
  }

  void cleanupTestCase() {
    if (tmpfs_) QVERIFY(unmountFolder(mountPoint_.path()));
  }

  void partialCopyIsRemoved_data() {
    QTest::addColumn<bool>("onTmpfs");
    QTest::newRow("1 MiB tmpfs") << true;
    QTest::newRow("writes refused after 64 KiB") << false;
  }

  void partialCopyIsRemoved() {
    QFETCH(bool, onTmpfs);
    if (onTmpfs && !tmpfs_) QSKIP("no tmpfs: the test does not run as root or may not mount (the other row covers it)");
    TestServices services;
    TFormCopieProgress form;
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("src"));
    writeFile(src + "/small.txt", "fits");
    writeFile(src + "/sub/big.bin", QByteArray(2 * 1024 * 1024, 'b'));
    const Snapshot before = snapshot(src);
    QString tgt;
    if (onTmpfs) {
      tgt = mountPoint_.path() + "/copy";
    } else {
      tgt = dir.filePath(QStringLiteral("copy"));
      makeFolder(tgt);
      QVERIFY2(fullDiskUnder(QFileInfo(tgt).canonicalFilePath(), 64 * 1024), "the full-disk shim is not preloaded");
    }

    const int result = runCopy({{src}, {tgt}, {}, {}, QStringLiteral("Quarvo Importer"), true});
    fullDiskUnder({}, 0);

    QCOMPARE(result, 1);
    QCOMPARE(normalizedLog(form.logLines()),
             (QStringList{QStringLiteral("COPY START >: Starting copy at <stamp>"),
                          QStringLiteral(" Error 1 : Error on copying -> ") + src + "/ TO -> " + tgt + u'/',
                          QStringLiteral("COPY RESULT >: Fail ! ---> At <stamp>")}));
    // The half-written file is gone; what was copied before it stays.
    QCOMPARE(snapshot(tgt), (Snapshot{{"small.txt", "Ffits"}, {"sub", "D"}}));
    QCOMPARE(snapshot(src), before);
    removeTreeOf(tgt);
  }

  // A file system whose copy stops early, as if the file ended there: the
  // copy is not the file, so it is removed and a move deletes nothing.
  void shortCopyIsAFailedCopy() {
    TestServices services;
    TFormCopieProgress form;
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("src"));
    const QString tgt = dir.filePath(QStringLiteral("copy"));
    writeFile(src + "/scan.pdf", QByteArray(256 * 1024, 's'));
    const Snapshot before = snapshot(src);
    QVERIFY2(shortCopiesUnder(QFileInfo(src).canonicalFilePath(), 4096), "the shim is not preloaded");

    const int result = runCopy({{src}, {tgt}, {}, {}, QStringLiteral("Quarvo moving files to subject folder"), true});
    shortCopiesUnder({}, 0);

    QCOMPARE(result, 1);
    QCOMPARE(normalizedLog(form.logLines()),
             (QStringList{QStringLiteral("COPY START >: Starting copy at <stamp>"),
                          QStringLiteral(" Error 1 : Error on copying -> ") + src + "/ TO -> " + tgt + u'/',
                          QStringLiteral("COPY RESULT >: Fail ! ---> At <stamp>")}));
    QCOMPARE(snapshot(tgt), Snapshot{});
    QCOMPARE(snapshot(src), before);
  }

  // Some file systems (FUSE ones, those of the kernel's own files) report a
  // size but give nothing to a kernel copy, wherever it starts: the copy
  // takes the bytes with plain reads, as cp does, and is whole.
  void kernelCopyThatGivesNothing_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("hashed");
    QTest::addColumn<bool>("move");
    QByteArray large(qint64(9) << 20, Qt::Uninitialized);
    for (qsizetype i = 0; i < large.size(); ++i) large[i] = char((i * 7919) >> 5);
    QTest::newRow("small file") << QByteArray("3 b") << false << false;
    QTest::newRow("small file, moved") << QByteArray("scanned letter") << false << true;
    QTest::newRow("large file hashed behind the copy, moved") << large << true << true;
    QTest::newRow("1 MiB and a byte") << QByteArray((1 << 20) + 1, 'm') << false << false;
  }

  void kernelCopyThatGivesNothing() {
    QFETCH(QByteArray, content);
    QFETCH(bool, hashed);
    QFETCH(bool, move);
    TestServices services;
    TFormCopieProgress form;
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("src"));
    const QString tgt = dir.filePath(QStringLiteral("copy"));
    writeFile(src + "/sub/file.bin", content);
    writeFile(src + "/empty.txt", "");
    const Snapshot before = snapshot(src);
    QVERIFY2(kernelCopiesGiveNothingUnder(QFileInfo(src).canonicalFilePath()), "the shim is not preloaded");

    CopyJob job({src}, {tgt}, {}, {}, QStringLiteral("Quarvo Archiver"), move);
    job.HashFiles = hashed;
    std::vector<FileDigests> digests;
    const int result = runCopy(job, {}, &digests);
    const qint64 refused = kernelCopiesThatGaveNothing();
    kernelCopiesGiveNothingUnder({});

    QVERIFY(refused > 0);  // the file system was asked, and gave nothing
    QCOMPARE(result, 0);
    QCOMPARE(normalizedLog(form.logLines()),
             (QStringList{QStringLiteral("COPY START >: Starting copy at <stamp>"),
                          QStringLiteral("COPY RESULT >: Successfully terminated ---> At <stamp>")}));
    QCOMPARE(snapshot(tgt), before);
    QCOMPARE(QFileInfo::exists(src), !move);
    if (hashed) {
      QCOMPARE(digests.size(), size_t(1));
      QCOMPARE(digests.front().at("sub/file.bin"), QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex());
    }
  }

  // A file that really ends before its size still fails when the kernel
  // copy gives nothing: the plain reads that take over find its end.
  void kernelCopyThatGivesNothingOfAShortFile() {
    TestServices services;
    TFormCopieProgress form;
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("src"));
    const QString tgt = dir.filePath(QStringLiteral("copy"));
    writeFile(src + "/scan.pdf", QByteArray(256 * 1024, 's'));
    const Snapshot before = snapshot(src);
    const QString canonical = QFileInfo(src).canonicalFilePath();
    QVERIFY2(kernelCopiesGiveNothingUnder(canonical) && shortCopiesUnder(canonical, 4096), "the shim is not preloaded");

    const int result = runCopy({{src}, {tgt}, {}, {}, QStringLiteral("Quarvo moving files to subject folder"), true});
    kernelCopiesGiveNothingUnder({});
    shortCopiesUnder({}, 0);

    QCOMPARE(result, 1);
    QCOMPARE(normalizedLog(form.logLines()),
             (QStringList{QStringLiteral("COPY START >: Starting copy at <stamp>"),
                          QStringLiteral(" Error 1 : Error on copying -> ") + src + "/ TO -> " + tgt + u'/',
                          QStringLiteral("COPY RESULT >: Fail ! ---> At <stamp>")}));
    QCOMPARE(snapshot(tgt), Snapshot{});
    QCOMPARE(snapshot(src), before);
  }

 private:
  static void removeTreeOf(const QString& folder) { QDir(folder).removeRecursively(); }
};

QVO_TEST_MAIN(FullDiskTest)
#include "tst_fulldisk.moc"
