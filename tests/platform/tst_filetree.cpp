// Folder trees without surprises: listing leaves special files out and never
// enters a link, a copy never overwrites nor writes through a link, and a
// delete never follows a link nor crosses into another mounted file system.
#include "filesystems.h"
#include "trees.h"

#include "platform/filetree.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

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
};

QTEST_GUILESS_MAIN(FileTreeTest)
#include "tst_filetree.moc"
