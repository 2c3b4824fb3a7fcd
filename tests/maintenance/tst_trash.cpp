// The size scans on real trees: every file counted once, hidden ones too,
// links never followed, special files left out, sizes beyond 32 bits exact,
// a missing folder adding nothing, and Cancel stopping the scan.
#include "testmain.h"
#include "trees.h"

#include "maintenance/trash.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace qvo;

class TrashScanTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;

  QString path(const QString& name) const { return dir_.filePath(name); }

 private slots:
  void sizesOfATree() {
    const QString root = path("tree");
    test::writeFile(root + "/a.txt", "12345");
    test::writeFile(root + "/.hidden/b.txt", "123");
    test::writeFile(path("elsewhere/big.txt"), QByteArray(1000, 'x'));
    test::makeLink(path("elsewhere"), root + "/folder-link");
    test::makeFifo(root + "/fifo");
    quint64 total = 0;
    std::atomic<bool> cancel{false};
    QVERIFY(AddFolderSize(QFile::encodeName(root), total, cancel));
    // The link is one entry of its own size (its target's name), never followed.
    QCOMPARE(total, quint64(5 + 3 + QFile::encodeName(path("elsewhere")).size()));
  }

  void giantFileCountsFully() {
    test::makeSparseFile(path("giant/disk.img"), Q_INT64_C(5) * 1024 * 1024 * 1024);
    quint64 total = 7;
    std::atomic<bool> cancel{false};
    QVERIFY(AddFolderSize(QFile::encodeName(path("giant")), total, cancel));
    QCOMPARE(total, quint64(7) + quint64(5) * 1024 * 1024 * 1024);
  }

  void missingFolderAddsNothing() {
    quint64 total = 0;
    std::atomic<bool> cancel{false};
    QVERIFY(AddFolderSize(QFile::encodeName(path("none")), total, cancel));
    QCOMPARE(total, quint64(0));
  }

  void cancelStopsTheScan() {
    test::writeFile(path("c/a.txt"), "1");
    quint64 total = 0;
    std::atomic<bool> cancel{true};
    QVERIFY(!AddFolderSize(QFile::encodeName(path("c")), total, cancel));
    QCOMPARE(total, quint64(0));
  }
};

QVO_TEST_MAIN(TrashScanTest)
#include "tst_trash.moc"
