// Creating a new file and removing an entry never act through a symbolic link.
#include "platform/fileops.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <unistd.h>

// init runs before each slot with a new temporary folder holding target.txt ("kept") and an empty
// folder. These are the places that links point to, and they must come out unchanged.
class TestFileOps : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<QTemporaryDir> dir_;

  QString path(const char* name) const { return dir_->filePath(QLatin1String(name)); }
  void write(const QString& file, const QByteArray& content) {
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
  }
  // A missing or unreadable file reads as "<missing>", which equals none of the contents written
  // here.
  QByteArray read(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }
  void link(const QString& target, const char* name) {
    // The link is made with ::symlink, which fails if the name is already taken.
    QVERIFY(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path(name)).constData()) == 0);
  }

 private slots:
  void init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    write(path("target.txt"), "kept");
    QVERIFY(QDir(dir_->path()).mkdir(QStringLiteral("folder")));
  }

  void createNewFile_data() {
    QTest::addColumn<QString>("existing");  // what holds the name before
    QTest::addColumn<bool>("created");
    // Only a free name gets a new file. A dangling link counts as taken, so nothing is made where
    // it points.
    QTest::newRow("nothing") << "" << true;
    QTest::newRow("a file") << "file" << false;
    QTest::newRow("a link to a file") << "link" << false;
    QTest::newRow("a dangling link") << "dangling" << false;
    QTest::newRow("a folder") << "folder" << false;
  }

  void createNewFile() {
    QFETCH(QString, existing);
    QFETCH(bool, created);
    // For the folder row the existing folder itself is the name asked for.
    const QString name = existing == u"folder" ? path("folder") : path("new.txt");
    if (existing == u"file") write(name, "old");
    if (existing == u"link") link(path("target.txt"), "new.txt");
    if (existing == u"dangling") link(path("elsewhere.txt"), "new.txt");
    QCOMPARE(qvo::createNewFile(name), created);
    if (created) QCOMPARE(QFileInfo(name).size(), 0);
    if (existing == u"file") QCOMPARE(read(name), QByteArray("old"));
    // Nothing is made or emptied where a link points.
    QCOMPARE(read(path("target.txt")), QByteArray("kept"));
    QVERIFY(!QFileInfo::exists(path("elsewhere.txt")));
    // An empty name never makes a file.
    QVERIFY(!qvo::createNewFile(QString()));
  }

  // The entry itself is removed, and a link goes without its target. A name that is already gone
  // counts as removed, and a folder is refused.
  void removeEntry() {
    link(path("target.txt"), "link.txt");
    QVERIFY(qvo::removeEntry(path("link.txt")));
    QVERIFY(!QFileInfo(path("link.txt")).isSymLink());
    QCOMPARE(read(path("target.txt")), QByteArray("kept"));
    link(path("folder"), "folder-link");
    QVERIFY(qvo::removeEntry(path("folder-link")));
    QVERIFY(QFileInfo(path("folder")).isDir());
    QVERIFY(qvo::removeEntry(path("missing.txt")));  // nothing left to remove
    QVERIFY(!qvo::removeEntry(path("folder")));      // folders are not removed here
    QVERIFY(qvo::removeEntry(path("target.txt")));
    QVERIFY(!QFileInfo::exists(path("target.txt")));
  }
};

QTEST_GUILESS_MAIN(TestFileOps)
#include "tst_fileops.moc"
