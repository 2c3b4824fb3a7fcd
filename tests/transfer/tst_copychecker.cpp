// The copy integrity check on real trees: a complete copy matches, the three
// kinds of difference fail and expand the window, sizes above 4 GB are counted
// exactly, and a folder that cannot be read is a failure, never a match.
// Runs again under a German locale (thousands separated by dots).
#include "catalogue.h"
#include "scripteddialogs.h"
#include "testlocale.h"
#include "testmain.h"
#include "trees.h"

#include "platform/processguard.h"
#include "transfer/copychecker.h"
#include "transfer/copyprogress.h"
#include "transfer/formcopieprogress.h"

#include <QLocale>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>

using namespace qvo;
using namespace qvo::test;

namespace {

// "#,##0" written out by hand with the user's thousands separator.
QString grouped(qint64 n) {
  QString digits = QString::number(n);
  for (qsizetype at = digits.size() - 3; at > 0; at -= 3) digits.insert(at, QLocale::system().groupSeparator());
  return digits;
}

QStringList counts(const QString& side, qint64 folders, qint64 files, qint64 bytes) {
  return {u' ' + side + QStringLiteral(" Folders : ") + grouped(folders) + QStringLiteral(" folders"),
          u' ' + side + QStringLiteral(" Files : ") + grouped(files) + QStringLiteral(" files"),
          u' ' + side + QStringLiteral(" Size : ") + grouped(bytes) + QStringLiteral(" bytes")};
}

enum class Change { None, FileMissing, OtherSize, ExtraFolder, NothingAtAll, Giant, UnreadableFolder };

}  // namespace

Q_DECLARE_METATYPE(Change)

class CopyCheckerTest : public QObject {
  Q_OBJECT

 private:
  int check(const QString& source, const QString& target, const QString& marker = QString()) {
    auto result = std::make_shared<std::atomic<int>>(-1);
    StartProcess([=] {
      TCopyChecker checker;
      checker.SourcePath = source;
      checker.TargetPath = target;
      checker.TargetMarker = marker;
      checker.start();
      checker.wait();
      result->store(checker.ReturnValue());
    });
    if (!QTest::qWaitFor([] { return !ProcessGuard::isSet(); }, 60000)) return -1;
    return result->load();
  }

 private slots:
  void initTestCase() {
    requireTestLocale();
    QVERIFY(dropRootPrivileges());
  }

  void compares_data() {
    QTest::addColumn<Change>("change");
    QTest::addColumn<QStringList>("source");  // folders, files, bytes
    QTest::addColumn<QStringList>("target");
    QTest::addColumn<int>("result");
    // The tree: 4 folders (one hidden, one empty), 5 files (one hidden, one
    // link of 9 bytes: its target's name) holding 1 + 22 + 333 + 4444 + 9
    // bytes; a FIFO that counts for nothing.
    const QStringList same{"4", "5", "4809"};
    QTest::newRow("complete copy") << Change::None << same << same << 0;
    QTest::newRow("a file missing") << Change::FileMissing << same << QStringList{"4", "4", "365"} << 1;
    QTest::newRow("a file of another size") << Change::OtherSize << same << QStringList{"4", "5", "4810"} << 1;
    QTest::newRow("an extra empty folder") << Change::ExtraFolder << same << QStringList{"5", "5", "4809"} << 1;
    QTest::newRow("empty source, missing target") << Change::NothingAtAll << QStringList{"0", "0", "0"}
                                                  << QStringList{"0", "0", "0"} << 0;
    QTest::newRow("sizes above 4 GB") << Change::Giant << QStringList{"5", "6", "5368713932"}
                                      << QStringList{"5", "6", "5368713932"} << 0;
  }

  void compares() {
    QFETCH(Change, change);
    QFETCH(QStringList, source);
    QFETCH(QStringList, target);
    QFETCH(int, result);
    TestServices services;
    TFormCopieProgress form;
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("volume"));
    const QString tgt = dir.filePath(QStringLiteral("archive/volume"));
    if (change == Change::NothingAtAll) {
      makeFolder(src);
    } else {
      for (const QString& root : {src, tgt}) {
        writeFile(root + "/a.txt", "1");
        writeFile(root + "/1000-01/b.txt", QByteArray(22, 'b'));
        writeFile(root + "/1000-01/deep/c.txt", QByteArray(333, 'c'));
        writeFile(root + "/.hidden/.d", QByteArray(4444, 'd'));
        makeFolder(root + "/empty");
        makeLink(QStringLiteral("123456789"), root + "/link");
        makeFifo(root + "/1000-01/fifo");
        if (change == Change::Giant) makeSparseFile(root + "/big/disk.img", Q_INT64_C(5) * 1024 * 1024 * 1024 + 3);
      }
    }
    if (change == Change::FileMissing) QVERIFY(QFile::remove(tgt + "/.hidden/.d"));
    if (change == Change::OtherSize) writeFile(tgt + "/a.txt", "12");
    if (change == Change::ExtraFolder) makeFolder(tgt + "/1000-01/new");
    // The engine's lines are already there.
    form.initWindow(QStringLiteral("Quarvo Archiver"), 1);
    form.appendLine(QStringLiteral("COPY RESULT >: Successfully terminated ---> At 11/12/2025 20:15:07"));
    form.finishWindow();

    QCOMPARE(check(src, tgt), result);

    QStringList expected{QStringLiteral("COPY RESULT >: Successfully terminated ---> At 11/12/2025 20:15:07"), QString(),
                         QStringLiteral("STARTING COPY INTEGRITY CHECK >: Please wait....")};
    // The FIFO is no part of either count, and the log says so.
    const bool fifo = change != Change::NothingAtAll;
    auto skipped = [&](const QString& root) {
      return fifo ? QStringList{" Skipped, not a regular file -> " + root + "/1000-01/fifo"} : QStringList{};
    };
    expected << skipped(src)
             << counts("Source", source[0].toLongLong(), source[1].toLongLong(), source[2].toLongLong()) << QString()
             << skipped(tgt) << counts("Target", target[0].toLongLong(), target[1].toLongLong(), target[2].toLongLong())
             << (result != 0 ? QStringLiteral("COPY INTEGRITY CHECK RESULT >: Fail")
                 : fifo      ? QStringLiteral("COPY INTEGRITY CHECK RESULT >: Successful, except for the entries skipped above")
                             : QStringLiteral("COPY INTEGRITY CHECK RESULT >: Successful"));
    QCOMPARE(form.logLines(), expected);
    QCOMPARE(form.expanded(), result != 0);
    QVERIFY(CopyWindowMayClose);
    QVERIFY(form.CmdSave->isEnabled());
    QVERIFY(form.CmdClose->isEnabled());
    QCOMPARE(form.CmdClose->text(), QStringLiteral("Close"));
  }

  // The process's own mark in the target root is not part of the copy; a
  // file of that name anywhere else is.
  void theProcessMarkIsNotCounted_data() {
    QTest::addColumn<QString>("where");  // of the mark-named file in the target
    QTest::addColumn<QString>("marker");
    QTest::addColumn<int>("result");
    QTest::newRow("in the root, named") << "" << ".mark" << 0;
    QTest::newRow("in the root, not named") << "" << "" << 1;
    QTest::newRow("deeper") << "/sub" << ".mark" << 1;
  }
  void theProcessMarkIsNotCounted() {
    QFETCH(QString, where);
    QFETCH(QString, marker);
    QFETCH(int, result);
    TestServices services;
    TFormCopieProgress form;
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("volume"));
    const QString tgt = dir.filePath(QStringLiteral("copy"));
    for (const QString& root : {src, tgt}) writeFile(root + "/sub/a.txt", "aaa");
    writeFile(tgt + where + "/.mark", "in progress");
    form.initWindow(QStringLiteral("Quarvo Archiver"), 1);

    QCOMPARE(check(src, tgt, marker), result);

    const QStringList lines = form.logLines();
    QVERIFY(lines.contains(counts("Source", 1, 1, 3).constLast()));
    QCOMPARE(lines.contains(counts("Target", 1, 1, 3).constLast()), result == 0);
  }

  // Both trees hide the same unreadable folder: equal counts, yet the copy
  // cannot be known to be complete.
  void anUnreadableFolderFails() {
    TestServices services;
    TFormCopieProgress form;
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("volume"));
    const QString tgt = dir.filePath(QStringLiteral("copy"));
    for (const QString& root : {src, tgt}) writeFile(root + "/locked/secret.txt", "s");
    setMode(src + "/locked", 0);
    setMode(tgt + "/locked", 0);
    form.initWindow(QStringLiteral("Quarvo Archiver"), 1);

    QCOMPARE(check(src, tgt), 1);

    const QStringList lines = form.logLines();
    QVERIFY(lines.contains(QStringLiteral(" Error on reading -> ") + src + QStringLiteral("/locked/")));
    QVERIFY(lines.contains(QStringLiteral(" Error on reading -> ") + tgt + QStringLiteral("/locked/")));
    QVERIFY(lines.contains(counts("Source", 1, 0, 0).constFirst()));
    QCOMPARE(lines.constLast(), QStringLiteral("COPY INTEGRITY CHECK RESULT >: Fail"));
    QVERIFY(form.expanded());
    restoreRights(dir.path());
  }
};

QVO_TEST_MAIN(CopyCheckerTest)
#include "tst_copychecker.moc"
