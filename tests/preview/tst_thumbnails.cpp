// Thumbnails made by their worker with the GUI thread's loop running: PDFs
// and images only, kept in the cache folder under a key of path, size and
// time, taken from it the next time, made anew for a changed file, never
// written beside the files; a cache folder that cannot be written only
// means no cache.
#include "previewfiles.h"
#include "testmain.h"
#include "trees.h"

#include "preview/previewjobs.h"
#include "preview/thumbnails.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace qvo;

// Every test shares the one temporary folder, and the tests build on each other's state.
// initTestCase creates the files. madeOnceThenTakenFromTheCache expects the cache to start empty,
// which holds only if it runs before any other test that stores a thumbnail.
class ThumbnailsTest : public QObject {
  Q_OBJECT
  QTemporaryDir dir_;
  // Holds the four source files; listing this folder before and after a run shows that nothing is
  // written beside them.
  QString subject() const { return dir_.filePath(QStringLiteral("subject")); }
  // The cache folder is expected under dir_/cache because initTestCase points the user's cache
  // home there before any path is asked for.
  QString cache() const { return dir_.filePath(QStringLiteral("cache/Quarvo/thumbnails")); }

  // Tests pick files by position: 0 the PDF, 1 the JPEG, 2 the text memo that gets no thumbnail, 3
  // the PNG.
  QStringList files() const {
    return {subject() + "/letter.pdf", subject() + "/photo.jpg", subject() + "/notes.txt", subject() + "/scan.png"};
  }

  // made maps each path to the image received through the thumbnail signal; fromCache and fresh
  // copy the job's own counters once it has finished.
  struct Run {
    QMap<QString, QImage> made;
    int fromCache = 0;
    int fresh = 0;
  };
  // Starts a job for a 96-pixel bound and waits up to 30 s for its thread to finish. On timeout it
  // returns what arrived so far with both counters at zero, so the caller's comparisons fail
  // instead of hanging.
  static Run run(const QStringList& paths, const preview::ThumbnailCache& cache) {
    preview::ThumbnailJob job(paths, 96, cache);
    Run out;
    // The job object lives on the GUI thread while the signal comes from its worker, so the lambda
    // runs queued on the GUI thread; that is why events are processed after the finish.
    QObject::connect(&job, &preview::ThumbnailJob::thumbnail, &job,
                     [&out](int, const QString& path, const QImage& image) { out.made.insert(path, image); });
    QSignalSpy finished(&job, &QThread::finished);
    job.start();
    if (!finished.wait(30000)) return out;
    QCoreApplication::processEvents();  // the last thumbnails, still queued
    // The counters are read only after finished, when the worker no longer changes them.
    out.fromCache = job.fromCache();
    out.fresh = job.made();
    return out;
  }
  static QStringList listing(const QString& folder) {
    // Hidden entries count too, so a dot-named half-written file would show; sorting by name lets
    // two listings compare equal.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
  }

 private slots:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    // Set before any cache path is computed, so the default cache resolves inside the temporary
    // folder and the user's real cache is untouched.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(dir_.filePath(QStringLiteral("cache"))));
    test::makeFolder(subject());
    test::writePdf(files()[0], 2);
    // A 300 x 150 picture stored with an orientation value; madeOnceThenTakenFromTheCache expects
    // it shown taller than wide.
    test::writeJpeg(files()[1], test::halves(300, 150, Qt::red, Qt::blue), 6);
    test::writeFile(files()[2], "a memo");
    QVERIFY(test::halves(50, 400, Qt::green, Qt::black).save(files()[3]));
  }

  void theCacheFolderIsTheUsersCache() { QCOMPARE(preview::defaultThumbnailFolder(), cache()); }

  // The keys must stay the same for an unchanged file and differ for a copy, a changed
  // modification time and a changed size; 64 characters is the length every key must have.
  void keyFollowsPathSizeAndTime() {
    const QString path = dir_.filePath(QStringLiteral("keyed.txt"));
    test::writeFile(path, "one");
    // Opened read-write only to set the modification time; ReadWrite does not truncate, so the
    // content stays.
    QFile f(path);
    const QString first = preview::thumbnailKey(QFileInfo(path));
    QCOMPARE(preview::thumbnailKey(QFileInfo(path)), first);
    QCOMPARE(first.size(), 64);
    // Another name, the same file.
    QVERIFY(QFile::copy(path, path + "2"));
    QVERIFY(preview::thumbnailKey(QFileInfo(path + "2")) != first);
    // Another time.
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(QDateTime::currentDateTime().addDays(-3), QFileDevice::FileModificationTime));
    f.close();
    const QString older = preview::thumbnailKey(QFileInfo(path));
    QVERIFY(older != first);
    // Another size, the time set back.
    test::writeFile(path, "three");
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(QDateTime::currentDateTime().addDays(-3), QFileDevice::FileModificationTime));
    f.close();
    QVERIFY(preview::thumbnailKey(QFileInfo(path)) != older);
  }

  void madeOnceThenTakenFromTheCache() {
    const QStringList before = listing(subject());
    const Run first = run(files(), preview::ThumbnailCache());
    // The PDF, the photograph and the scan; the memo has none.
    QCOMPARE(first.made.size(), 3);
    QVERIFY(!first.made.contains(files()[2]));
    QCOMPARE(first.fresh, 3);
    QCOMPARE(first.fromCache, 0);
    // Within 96 x 96, the photograph turned by its orientation (taller than wide).
    const QImage photo = first.made.value(files()[1]);
    // 300 x 150 turned gives 150 x 300; scaled by 96/300 it becomes 48 x 96. The 50 x 400 scan
    // scales by 96/400 = 0.24 to 12 x 96.
    QCOMPARE(photo.size(), QSize(48, 96));
    QCOMPARE(first.made.value(files()[3]).size(), QSize(12, 96));
    QVERIFY(first.made.value(files()[0]).height() == 96);
    // Three pictures in the cache, nothing left half-written, nothing beside the files.
    const QStringList cached = listing(cache());
    QCOMPARE(cached.size(), 3);
    // 68 characters is the 64-character key plus ".png".
    for (const QString& name : cached) QVERIFY2(name.endsWith(".png") && name.size() == 68, qPrintable(name));
    QCOMPARE(listing(subject()), before);

    const Run second = run(files(), preview::ThumbnailCache());
    QCOMPARE(second.fromCache, 3);
    QCOMPARE(second.fresh, 0);
    QCOMPARE(second.made.value(files()[1]).size(), QSize(48, 96));
  }

  void aChangedFileGetsANewThumbnail() {
    // The first run makes sure the old scan is cached, so the second run has a stale entry it must
    // ignore.
    const QString scan = files()[3];
    (void)run({scan}, preview::ThumbnailCache());
    QVERIFY(QFile::remove(scan));
    // 400 x 50 now, so the fresh thumbnail is 96 x 12, not the cached 12 x 96.
    QVERIFY(test::halves(400, 50, Qt::green, Qt::black).save(scan));
    QFile f(scan);
    QVERIFY(f.open(QIODevice::ReadWrite));
    // Moved 60 s ahead so the key changes even if the new PNG has the same byte size as the old
    // one.
    QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    f.close();
    const Run again = run({scan}, preview::ThumbnailCache());
    QCOMPARE(again.fresh, 1);
    QCOMPARE(again.made.value(scan).size(), QSize(96, 12));
  }

  void aCacheThatCannotBeWrittenMeansNoCache_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("read-only folder") << "read-only";
    QTest::newRow("a file in the way") << "file";
  }
  // "read-only" leaves the folder readable and enterable but not writable; "file" puts a plain
  // file where the cache folder's parent should be, so the folder cannot be created. In both cases
  // storing fails, and every run makes all three thumbnails anew.
  void aCacheThatCannotBeWrittenMeansNoCache() {
    QFETCH(QString, how);
    const QString folder = dir_.filePath("locked-cache-" + how);
    if (how == "read-only") {
      test::makeFolder(folder);
      QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
      // A user who can write even into a read-only folder cannot exercise this case.
      if (QFileInfo(folder).isWritable()) QSKIP("running as a user that writes anywhere");
    } else {
      test::writeFile(folder, "not a folder");
    }
    const preview::ThumbnailCache locked(folder + (how == "file" ? "/thumbnails" : ""));
    QVERIFY(!locked.store(QFileInfo(files()[0]), QImage(4, 4, QImage::Format_RGB32)));
    const Run first = run(files(), locked);
    QCOMPARE(first.made.size(), 3);
    QCOMPARE(first.fresh, 3);
    const Run second = run(files(), locked);
    QCOMPARE(second.fresh, 3);
    QCOMPARE(second.fromCache, 0);
    // Write permission is given back so the temporary folder can be removed at the end.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }

  // Cancelled before it starts, the job must finish without emitting anything. Events are
  // processed first, so a queued thumbnail would still be counted.
  void cancelledMakesNoMore() {
    preview::ThumbnailJob job(files(), 96, preview::ThumbnailCache(QString()));
    QSignalSpy made(&job, &preview::ThumbnailJob::thumbnail);
    QSignalSpy finished(&job, &QThread::finished);
    job.cancel();
    job.start();
    QVERIFY(finished.wait(30000));
    QCoreApplication::processEvents();
    QCOMPARE(made.count(), 0);
    QCOMPARE(job.made(), 0);
  }
};

QVO_TEST_MAIN(ThumbnailsTest)
#include "tst_thumbnails.moc"
