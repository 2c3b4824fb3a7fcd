// Folder trees without surprises: listing leaves special files out and never
// enters a link, a copy never overwrites nor writes through a link and keeps
// a sparse file whole with its holes, and a delete never follows a link nor
// crosses into another mounted file system.
#include "filesystems.h"
#include "trees.h"

#include "platform/filetree.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

using namespace qvo;
using namespace qvo::test;

namespace {
QByteArray b(const QString& path) { return QFile::encodeName(path); }
}  // namespace

class FileTreeTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<QTemporaryDir> dir_;
  QString path(const QString& relative) const { return dir_->filePath(relative); }

 private slots:
  void init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    writeFile(path("outside/kept.txt"), "kept");
  }

  void cleanup() {
    restoreRights(dir_->path());
    dir_.reset();
  }

  void listingLeavesSpecialFilesOut() {
    writeFile(path("tree/a.txt"), "a");
    makeFolder(path("tree/.hidden"));
    makeLink(path("outside"), path("tree/link"));
    makeFifo(path("tree/fifo"));
    makeSocket(path("tree/socket"));
    std::vector<FolderEntry> entries;
    QVERIFY(listFolder(b(path("tree")), entries, FollowRoot::No, EntrySizes::Read));
    QMap<QByteArray, int> kinds;
    for (const FolderEntry& e : entries) kinds[e.name] = int(e.kind);
    QCOMPARE(kinds, (QMap<QByteArray, int>{{"a.txt", int(EntryKind::File)},
                                           {".hidden", int(EntryKind::Folder)},
                                           {"link", int(EntryKind::Link)}}));
    // A link named as the folder itself is entered only when asked.
    makeLink(path("tree"), path("to-tree"));
    entries.clear();
    QVERIFY(!listFolder(b(path("to-tree")), entries));
    QVERIFY(listFolder(b(path("to-tree")), entries, FollowRoot::Yes));
    QCOMPARE(entries.size(), size_t(3));
  }

  void copyNeverOverwrites_data() {
    QTest::addColumn<QString>("atTarget");
    QTest::newRow("a file") << "file";
    QTest::newRow("a link to a file") << "link";
    QTest::newRow("a dangling link") << "dangling";
  }

  void copyNeverOverwrites() {
    QFETCH(QString, atTarget);
    writeFile(path("new.txt"), "new");
    const QString target = path("target.txt");
    if (atTarget == u"file") writeFile(target, "old");
    if (atTarget == u"link") makeLink(path("outside/kept.txt"), target);
    if (atTarget == u"dangling") makeLink(path("outside/made-through-link.txt"), target);
    int error = 0;
    QVERIFY(!copyEntry(b(path("new.txt")), b(target), &error));
    QCOMPARE(error, EEXIST);
    QCOMPARE(snapshot(path("outside")), (Snapshot{{"kept.txt", "Fkept"}}));
    if (atTarget == u"file") QCOMPARE(snapshot(dir_->path()).value("target.txt"), QByteArray("Fold"));
  }

  void folderNeverMadeThroughALink() {
    makeLink(path("outside"), path("made"));
    QVERIFY(!makeFolder(b(path("made"))));
    QVERIFY(makeFolder(b(path("real"))));
    QVERIFY(makeFolder(b(path("real"))));
    QVERIFY(makeFolderPath(b(path("a/b/c"))));
    QVERIFY(isFolder(b(path("a/b/c"))));
  }

  void deleteNeverFollowsLinks() {
    writeFile(path("tree/a.txt"), "a");
    writeFile(path("tree/sub/b.txt"), "b");
    makeLink(path("outside"), path("tree/sub/to-folder"));
    makeLink(path("outside/kept.txt"), path("tree/to-file"));
    makeFifo(path("tree/fifo"));
    QVERIFY(removeTree(b(path("tree/"))));
    QVERIFY(!QFileInfo::exists(path("tree")));
    QCOMPARE(snapshot(path("outside")), (Snapshot{{"kept.txt", "Fkept"}}));
    // A link given as the tree is removed itself.
    makeLink(path("outside"), path("link"));
    QVERIFY(removeTree(b(path("link"))));
    QCOMPARE(snapshot(path("outside")), (Snapshot{{"kept.txt", "Fkept"}}));
    QVERIFY(!removeTree(b(path("no such folder"))));
  }

  void deleteNeverCrossesIntoAnotherFileSystem() {
    writeFile(path("tree/a.txt"), "a");
    makeFolder(path("tree/sub/disk"));
    if (!mountSmallTmpfs(path("tree/sub/disk"), 64 * 1024))
      QSKIP("mounting needs root and a system that allows it");
    writeFile(path("tree/sub/disk/on-the-other-disk.txt"), "safe");
    QVERIFY(!removeTree(b(path("tree"))));
    QCOMPARE(snapshot(path("tree")), (Snapshot{{"sub", "D"}, {"sub/disk", "D"},
                                               {"sub/disk/on-the-other-disk.txt", "Fsafe"}}));
    QVERIFY(unmountFolder(path("tree/sub/disk")));
  }

  void countsATree() {
    writeFile(path("tree/a.txt"), "12");
    writeFile(path("tree/.h/b.txt"), "345");
    makeFolder(path("tree/empty"));
    makeLink(path("outside"), path("tree/link"));
    makeFifo(path("tree/.h/fifo"));
    TreeCount count;
    countTree(b(path("tree")), count);
    QCOMPARE(count.folders, 2);
    QCOMPARE(count.files, 3);
    QCOMPARE(count.bytes, 5 + qint64(b(path("outside")).size()));
    QVERIFY(count.unreadable.empty());
    TreeCount none;
    countTree(b(path("no such folder")), none);
    QCOMPARE(none.files + none.folders + none.bytes, 0);
    QVERIFY(none.unreadable.empty());
  }

  // A long count tells its progress after each folder and stops between
  // folders once asked to.
  void aCountReportsProgressAndStopsWhenCancelled() {
    for (int i = 0; i < 6; ++i) writeFile(path(QStringLiteral("tree/f%1/x.txt").arg(i)), "1234");
    std::atomic<bool> cancel{false};
    QList<qint64> filesSeen;
    CountControl control;
    control.cancel = &cancel;
    control.progress = [&](const TreeCount& c) { filesSeen << c.files; };
    TreeCount whole;
    QVERIFY(countTree(b(path("tree")), whole, control));
    QCOMPARE(whole.folders, 6);
    QCOMPARE(whole.files, 6);
    QCOMPARE(filesSeen.size(), 7);  // the root and its six folders
    QCOMPARE(filesSeen.last(), 6);
    // Asked to stop after the third folder.
    filesSeen.clear();
    control.progress = [&](const TreeCount& c) {
      filesSeen << c.files;
      if (filesSeen.size() == 3) cancel = true;
    };
    TreeCount part;
    QVERIFY(!countTree(b(path("tree")), part, control));
    QCOMPARE(filesSeen.size(), 3);
    QVERIFY(part.files < 6);
  }

  // A sparse file whose data runs to its very last byte: a hole first (and
  // one between data, for some), then a written tail. The copy has every
  // byte, the same length and the holes, with a feed or without; a feed gets
  // every byte, the holes as zeros. From 8 MiB a feed is given its bytes by a
  // thread of its own.
  void sparseFileWithDataToItsLastByte_data() {
    QTest::addColumn<qint64>("size");
    QTest::addColumn<qint64>("head");  // data at the start, 0 for a hole first
    QTest::addColumn<qint64>("tail");  // data that ends at the last byte
    QTest::addColumn<bool>("fed");
    const qint64 mib = qint64(1) << 20;
    QTest::newRow("one byte at the end") << 2 * mib << qint64(0) << qint64(1) << false;
    QTest::newRow("a tail that starts inside a block") << 2 * mib + 1000 << qint64(0) << qint64(5000) << false;
    QTest::newRow("a whole block at the end") << 2 * mib << qint64(0) << qint64(65536) << false;
    QTest::newRow("data, a hole, a tail") << 2 * mib << qint64(4096) << qint64(3) << false;
    QTest::newRow("one byte at the end, fed") << 2 * mib << qint64(0) << qint64(1) << true;
    QTest::newRow("data, a hole, a tail, fed") << 2 * mib << qint64(100) << qint64(5000) << true;
    QTest::newRow("a large file, fed by a thread") << 24 * mib << qint64(0) << qint64(70000) << true;
  }

  void sparseFileWithDataToItsLastByte() {
    QFETCH(qint64, size);
    QFETCH(qint64, head);
    QFETCH(qint64, tail);
    QFETCH(bool, fed);
    QByteArray expected(size, '\0');
    for (qint64 i = 0; i < head; ++i) expected[i] = char('a' + i % 26);
    for (qint64 i = size - tail; i < size; ++i) expected[i] = char('A' + i % 26);
    const QString source = path("image.raw");
    makeSparseFile(source, size);
    {
      QFile f(source);
      QVERIFY(f.open(QIODevice::ReadWrite));
      QCOMPARE(f.write(expected.left(head)), head);
      QVERIFY(f.seek(size - tail));
      QCOMPARE(f.write(expected.right(tail)), tail);
    }
    struct stat st;
    QCOMPARE(::stat(b(source).constData(), &st), 0);
    QCOMPARE(qint64(st.st_size), size);
    if (qint64(st.st_blocks) * 512 >= size) QSKIP("this file system stores no holes");

    struct Collected : ByteFeed {
      QByteArray got;
      int begun = 0;
      void begin() override { ++begun; }
      void bytes(const char* data, size_t n) override { got.append(data, qsizetype(n)); }
    } feed;
    const QString target = path("copy.raw");
    int error = 0;
    EntryIdentity copied;
    QVERIFY2(copyEntry(b(source), b(target), &error, FollowLink::No, &copied, fed ? &feed : nullptr),
             qPrintable(QString::number(error)));
    QCOMPARE(copied.size, size);
    QFile copy(target);
    QVERIFY(copy.open(QIODevice::ReadOnly));
    const QByteArray bytes = copy.readAll();
    QCOMPARE(bytes.size(), size);
    QVERIFY(bytes == expected);
    QCOMPARE(::stat(b(target).constData(), &st), 0);
    QVERIFY2(qint64(st.st_blocks) * 512 < size - (qint64(1) << 20), qPrintable(QString::number(st.st_blocks)));
    if (fed) {
      QCOMPARE(feed.begun, 1);
      QCOMPARE(feed.got.size(), size);
      QVERIFY(feed.got == expected);
    } else {
      QCOMPARE(feed.begun, 0);
    }
  }
};

QTEST_GUILESS_MAIN(FileTreeTest)
#include "tst_filetree.moc"
