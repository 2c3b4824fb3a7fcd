// The viewer's page handling in-process: each encoding recognised and kept on
// saving, line ends kept, the question on closing with changes, and the lock
// a session holds (taken over from a viewer that is gone).
#include "wikibind/pagetext.h"
#include "wikibind/viewer/viewerwindow.h"
#include "wikibind/viewer/wikisession.h"
#include "wikibind/wikilock.h"

#include <QLockFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

using namespace qvo::wiki;

namespace {

// Reads a whole file for comparison. A file that cannot be opened gives a marker that no expected
// byte array here equals, so a missing file fails the comparison instead of passing as an empty
// page.
QByteArray bytesOf(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A failed QVERIFY here returns only from this helper, so the calling test goes on and the failure
// also shows later as a wrong comparison. Truncate makes the new bytes replace anything already in
// the file.
void write(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

// Encodes with a leading byte order mark in whichever encoding is passed, so the decoder has a
// mark to find. It is used for the UTF-32 row as well as the UTF-16 rows.
QByteArray utf16(QStringEncoder::Encoding e, const QString& text) {
  QStringEncoder encoder(e, QStringEncoder::Flag::WriteBom);
  return encoder.encode(text);
}

}  // namespace

// Registers PageEncoding with the meta-type system so QTest::addColumn and QFETCH can carry it as
// a data column.
Q_DECLARE_METATYPE(qvo::wiki::PageEncoding)

class ViewerTest : public QObject {
  Q_OBJECT

 private:
  // Replaced in init before every test function, so each test writes into a new empty folder and
  // the previous folder is removed with the old object.
  std::unique_ptr<QTemporaryDir> dir_;
  // Valid only after init has made dir_.
  QString path(const char* name) const { return dir_->filePath(QLatin1String(name)); }

 private slots:
  void init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
  }

  // Each row gives raw bytes, the encoding decodePage must report and the text it must yield.
  // pageEncodings then requires encodePage to give back exactly the same bytes, so detection and
  // saving are checked as inverses for every encoding.
  void pageEncodings_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<PageEncoding>("encoding");
    QTest::addColumn<QString>("text");
    // The text holds CR LF and characters beyond ASCII and beyond Latin-1, so it tells UTF-8 apart
    // from the single-byte code page and shows that line ends pass through decoding untouched.
    const QString text = QStringLiteral("++ Été\r\n5 € – œuvre");
    QTest::newRow("UTF-8") << text.toUtf8() << PageEncoding::Utf8 << text;
    // Pure ASCII is reported as plain UTF-8, not as the code page, and saves back byte for byte.
    QTest::newRow("ASCII") << QByteArray("++ Garden\r\n") << PageEncoding::Utf8 << QStringLiteral("++ Garden\r\n");
    QTest::newRow("UTF-8 with mark") << QByteArray("\xEF\xBB\xBF") + text.toUtf8() << PageEncoding::Utf8Bom << text;
    QTest::newRow("UTF-16 LE") << utf16(QStringEncoder::Utf16LE, text) << PageEncoding::Utf16LE << text;
    QTest::newRow("UTF-16 BE") << utf16(QStringEncoder::Utf16BE, text) << PageEncoding::Utf16BE << text;
    QTest::newRow("UTF-32 LE") << utf16(QStringEncoder::Utf32LE, text) << PageEncoding::Utf32LE << text;
    // The same text as the Unicode rows, written in the code page. These bytes are not valid
    // UTF-8, so the decoder has to fall back to Windows-1252.
    QTest::newRow("Windows-1252") << QByteArray("++ \xC9t\xE9\r\n5 \x80 \x96 \x9C" "uvre") << PageEncoding::Windows1252 << text;
    // Bytes the code page leaves unassigned still come back unchanged.
    QTest::newRow("Windows-1252 unassigned byte") << QByteArray("a\x81" "b\xFF") << PageEncoding::Windows1252
                                                  << QStringLiteral("a\u0081b\u00FF");
    // A UTF-8 lead byte with nothing after it is not valid UTF-8, so the page is read in the code
    // page and that byte becomes one character that saves back as the same byte.
    QTest::newRow("UTF-8 cut in a character") << QByteArray("caf\xC3") << PageEncoding::Windows1252 << QStringLiteral("caf\u00C3");
    // No bytes at all decode as UTF-8 with empty text, and encoding that text gives no bytes back.
    QTest::newRow("empty") << QByteArray() << PageEncoding::Utf8 << QString();
  }
  void pageEncodings() {
    QFETCH(QByteArray, bytes);
    QFETCH(PageEncoding, encoding);
    QFETCH(QString, text);
    const PageText page = decodePage(bytes);
    QCOMPARE(page.encoding, encoding);
    QCOMPARE(page.text, text);
    // value_or turns a failed encode into a placeholder, so a failure shows as a mismatch against
    // bytes instead of a read from an empty optional.
    QCOMPARE(encodePage(page.text, page.encoding).value_or("<none>"), bytes);
  }

  // encodePage returns no value when a character has no place in the code page, while characters
  // the code page does hold are encoded one byte each.
  void windows1252LacksSomeCharacters() {
    QVERIFY(!encodePage(QStringLiteral("ĉ"), PageEncoding::Windows1252).has_value());
    QCOMPARE(encodePage(QStringLiteral("é€"), PageEncoding::Windows1252).value_or("<none>"), QByteArray("\xE9\x80"));
  }

  // CR LF, lone LF and lone CR all end a line, in any mix. A line end at the very end adds no
  // empty line after it, but an empty line before it is kept: "a\r\n\r\n" gives "a" and "". Empty
  // text gives no lines.
  void splitLines_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("CR LF") << "a\r\nb\r\n" << QStringList{"a", "b"};
    QTest::newRow("LF") << "a\nb" << QStringList{"a", "b"};
    QTest::newRow("CR") << "a\r\rb\r" << QStringList{"a", "", "b"};
    QTest::newRow("mixed") << "a\r\n\nb\rc" << QStringList{"a", "", "b", "c"};
    QTest::newRow("empty lines at the end") << "a\r\n\r\n" << QStringList{"a", ""};
    QTest::newRow("nothing") << "" << QStringList{};
  }
  void splitLines() {
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QCOMPARE(qvo::wiki::splitLines(text), lines);
  }

  // Whatever the page was read in, a change is saved in the same encoding,
  // with the same mark and the same line ends.
  void savesInTheEncodingItWasReadIn_data() {
    // before is the file as written; after is the same file once "End" and one non-ASCII character
    // are appended and saved. Each row keeps its own mark, line ends and encoding.
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    const QString text = QStringLiteral("++ Garden\r\nPêches\r\n");
    const QString changed = QStringLiteral("++ Garden\r\nPêches\r\nEnd\u00e9");
    QTest::newRow("UTF-8") << text.toUtf8() << changed.toUtf8();
    QTest::newRow("UTF-8 with mark") << "\xEF\xBB\xBF" + text.toUtf8() << "\xEF\xBB\xBF" + changed.toUtf8();
    QTest::newRow("UTF-16 LE") << utf16(QStringEncoder::Utf16LE, text) << utf16(QStringEncoder::Utf16LE, changed);
    QTest::newRow("UTF-16 BE") << utf16(QStringEncoder::Utf16BE, text) << utf16(QStringEncoder::Utf16BE, changed);
    QTest::newRow("Windows-1252") << QByteArray("++ Garden\r\nP\xEA" "ches\r\n") << QByteArray("++ Garden\r\nP\xEA" "ches\r\nEnd\xE9");
    // LF ends and only ASCII are read as UTF-8, so the appended character is saved as UTF-8 and
    // the LF ends stay LF.
    QTest::newRow("LF ends") << QByteArray("a\nb\n") << QByteArray("a\nb\nEnd\xC3\xA9");
  }
  void savesInTheEncodingItWasReadIn() {
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    write(path("Garden.wiki"), before);
    ViewerWindow window;
    QString reason;
    QVERIFY(window.openPage(QStringLiteral("Garden"), path("Garden.wiki"), &reason));
    // The editor holds no CR, so the CR LF ends expected in after must be restored by save from
    // what openPage read.
    QVERIFY(!window.editor()->toPlainText().contains(u'\r'));
    window.editor()->moveCursor(QTextCursor::End);
    // Both typed keys and the direct insert mark the document modified, which the next check
    // relies on.
    QTest::keyClicks(window.editor(), QStringLiteral("End"));
    window.editor()->insertPlainText(QStringLiteral("\u00e9"));
    QVERIFY(window.editor()->document()->isModified());
    // QVERIFY2 prints the reason save filled in when it fails.
    QVERIFY2(window.save(&reason), qPrintable(reason));
    QCOMPARE(bytesOf(path("Garden.wiki")), after);
    // A successful save clears the modified flag, so a later close would not ask.
    QVERIFY(!window.editor()->document()->isModified());
  }

  // A character the legacy code page cannot hold is not lost: the page
  // becomes UTF-8.
  void aLegacyPageTakesEveryCharacter() {
    // These bytes are not valid UTF-8, so the page opens in the code page, as checked next.
    write(path("Garden.wiki"), "caf\xE9\r\n");
    ViewerWindow window;
    QString reason;
    QVERIFY(window.openPage(QStringLiteral("Garden"), path("Garden.wiki"), &reason));
    QCOMPARE(window.encoding(), PageEncoding::Windows1252);
    window.editor()->moveCursor(QTextCursor::End);
    window.editor()->insertPlainText(QStringLiteral("ĉ"));
    QVERIFY(window.save(&reason));
    // The whole page, old text included, is rewritten in UTF-8 with its CR LF kept, and the
    // window's encoding changes so later saves stay UTF-8.
    QCOMPARE(bytesOf(path("Garden.wiki")), QStringLiteral("café\r\nĉ").toUtf8());
    QCOMPARE(window.encoding(), PageEncoding::Utf8);
  }

  // answer is a SaveAnswer held as int for the data column. saved is the file after close: only
  // Save writes "more"; Discard closes without writing; Cancel keeps the window open and the file
  // unchanged.
  void closingWithChangesAsks_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<QByteArray>("saved");
    QTest::newRow("save") << int(ViewerWindow::SaveAnswer::Save) << true << QByteArray("page\r\nmore");
    QTest::newRow("discard") << int(ViewerWindow::SaveAnswer::Discard) << true << QByteArray("page\r\n");
    QTest::newRow("cancel") << int(ViewerWindow::SaveAnswer::Cancel) << false << QByteArray("page\r\n");
  }
  void closingWithChangesAsks() {
    QFETCH(int, answer);
    QFETCH(bool, closes);
    QFETCH(QByteArray, saved);
    write(path("Garden.wiki"), "page\r\n");
    ViewerWindow window;
    QString reason;
    QVERIFY(window.openPage(QStringLiteral("Garden"), path("Garden.wiki"), &reason));
    window.show();
    int asked = 0;
    // Replaces the question with a stub, so each row picks the answer and the test counts how
    // often the window asked.
    window.askSaveChanges = [&] {
      ++asked;
      return ViewerWindow::SaveAnswer(answer);
    };
    window.editor()->moveCursor(QTextCursor::End);
    QTest::keyClicks(window.editor(), QStringLiteral("more"));
    // close() returns false when the close is refused, which is how Cancel shows here. Every row
    // must ask exactly once.
    QCOMPARE(window.close(), closes);
    QCOMPARE(asked, 1);
    QCOMPARE(bytesOf(path("Garden.wiki")), saved);
  }

  // No edit follows openPage, so the modified flag is clear and close must succeed without calling
  // askSaveChanges.
  void closingUnchangedAsksNothing() {
    write(path("Garden.wiki"), "page\r\n");
    ViewerWindow window;
    QString reason;
    QVERIFY(window.openPage(QStringLiteral("Garden"), path("Garden.wiki"), &reason));
    window.show();
    window.askSaveChanges = [] {
      // qFail records the failure. The returned Cancel would also make close() return false, so
      // the check below fails as well.
      QTest::qFail("asked", __FILE__, __LINE__);
      return ViewerWindow::SaveAnswer::Cancel;
    };
    QVERIFY(window.close());
  }

  // Told to stop (the session ends), the window keeps the changes and asks nothing.
  void stoppingSavesWithoutAsking() {
    write(path("Garden.wiki"), "page\r\n");
    ViewerWindow window;
    QString reason;
    QVERIFY(window.openPage(QStringLiteral("Garden"), path("Garden.wiki"), &reason));
    window.show();
    window.askSaveChanges = [] {
      QTest::qFail("asked", __FILE__, __LINE__);
      return ViewerWindow::SaveAnswer::Cancel;
    };
    window.editor()->moveCursor(QTextCursor::End);
    QTest::keyClicks(window.editor(), QStringLiteral("more"));
    // closeSaving writes the edit and hides the window without calling the stub.
    window.closeSaving();
    QVERIFY(!window.isVisible());
    QCOMPARE(bytesOf(path("Garden.wiki")), QByteArray("page\r\nmore"));
  }

  // mainFile is the wiki's main file; rootPage is where the session must place the root page,
  // relative to the temporary folder. Only data_dir under [wiki_db] is used; a value reaching
  // outside the wiki, or one under another section, falls back to data.
  void sessionFindsTheRootPage_data() {
    QTest::addColumn<QByteArray>("mainFile");
    QTest::addColumn<QString>("rootPage");
    QTest::newRow("data") << QByteArray("[wiki_db]\r\ndata_dir = data\r\n") << "data/Garden.wiki";
    QTest::newRow("own folder") << QByteArray("[wiki_db]\r\ndata_dir = pages\r\n[main]\r\n") << "pages/Garden.wiki";
    QTest::newRow("outside the wiki") << QByteArray("[wiki_db]\r\ndata_dir = ../../etc\r\n") << "data/Garden.wiki";
    QTest::newRow("in another section") << QByteArray("[main]\r\ndata_dir = pages\r\n") << "data/Garden.wiki";
  }
  void sessionFindsTheRootPage() {
    QFETCH(QByteArray, mainFile);
    QFETCH(QString, rootPage);
    write(path("Garden.wiki"), mainFile);
    // The session name is the main file's name without ".wiki".
    const WikiSession session(path("Garden.wiki"));
    QCOMPARE(session.name(), QStringLiteral("Garden"));
    QCOMPARE(session.rootPage(), dir_->filePath(rootPage));
  }

  // The lock file is the main file's path plus ".lock".
  void sessionHoldsTheLock() {
    write(path("Garden.wiki"), "[wiki_db]\r\n");
    const QString lockFile = path("Garden.wiki.lock");
    {
      WikiSession session(path("Garden.wiki"));
      QString reason;
      QVERIFY(session.lock(&reason));
      QVERIFY(lockIsHeld(lockFile));
      // A second viewer on the same wiki is refused.
      WikiSession second(path("Garden.wiki"));
      // A second session on the same main file cannot lock while the first holds it, and it
      // reports this exact text.
      QVERIFY(!second.lock(&reason));
      QCOMPARE(reason, QStringLiteral("The Wiki is already opened !"));
      QVERIFY(lockIsHeld(lockFile));
    }
    // Leaving the block destroys both sessions; afterwards the lock file is gone.
    QVERIFY(!QFileInfo::exists(lockFile));
  }

  // Three ways the owner of a lock can be gone. Each row writes a lock that lockIsHeld must judge
  // free, so a new session may replace it.
  void sessionTakesOverALockOfAViewerThatIsGone_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("process ended") << "ended";
    QTest::newRow("number now another program's") << "other program";
    QTest::newRow("machine restarted since") << "restarted";
  }
  void sessionTakesOverALockOfAViewerThatIsGone() {
    QFETCH(QString, how);
    write(path("Garden.wiki"), "[wiki_db]\r\n");
    const QString lockFile = path("Garden.wiki.lock");
    const QByteArray host = QSysInfo::machineHostName().toUtf8();
    if (how == u"ended") {
      QProcess p;
      // The process has ended by the time its id is written, so the id names no running viewer.
      p.start(QStringLiteral("/bin/true"), {});
      QVERIFY(p.waitForStarted());
      const qint64 pid = p.processId();
      QVERIFY(p.waitForFinished());
      // Lock lines in the form these rows use: process id, program name and host name, one per
      // line. The host matches this machine, so the id is the part that gets judged.
      write(lockFile, QByteArray::number(pid) + "\nWikidPad\n" + host + "\n");
    } else if (how == u"other program") {
      // This test's own number, written as the viewer's.
      write(lockFile, QByteArray::number(QCoreApplication::applicationPid()) + "\nWikidPad\n" + host + "\n");
    } else {
      // The id and program name are this test's own and the process is alive. The extra lines give
      // this machine's id and a boot entry that is not the current one, which the row name says
      // makes the lock stale.
      write(lockFile, QByteArray::number(QCoreApplication::applicationPid()) + "\n" +
                          QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8() + "\n" + host + "\n" +
                          QSysInfo::machineUniqueId() + "\nan earlier boot\n");
    }
    // The lock is checked as free before the session tries, so the test proves a takeover and not
    // some other path.
    QVERIFY(!lockIsHeld(lockFile));
    WikiSession session(path("Garden.wiki"));
    QString reason;
    QVERIFY2(session.lock(&reason), qPrintable(reason));
    // lock() has rewritten the file to name this process.
    QVERIFY(bytesOf(lockFile).startsWith(QByteArray::number(QCoreApplication::applicationPid()) + "\n"));
  }

  // Locks that cannot be judged keep the wiki closed to a second viewer.
  void lockIsHeldWhenItCannotBeJudged_data() {
    // Each content is written as a lock for Garden and must count as held. A lock file that was
    // never written must count as free.
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("another format") << QByteArray("locked by someone\n");
    // A well-formed lock from another host cannot be checked here, so it counts as held.
    QTest::newRow("another machine") << QByteArray("1\nWikidPad\nsome-other-host\n");
  }
  void lockIsHeldWhenItCannotBeJudged() {
    QFETCH(QByteArray, content);
    write(path("Garden.wiki.lock"), content);
    QVERIFY(lockIsHeld(path("Garden.wiki.lock")));
    QVERIFY(!lockIsHeld(path("Roses.wiki.lock")));
  }
};

// QTEST_MAIN creates the application object that the widget tests need.
QTEST_MAIN(ViewerTest)
#include "tst_viewer.moc"
