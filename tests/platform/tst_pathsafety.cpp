// Entry names typed by the user, and whether a path stays inside a folder once
// its links are followed, over a real tree with hostile links.
#include "platform/fileops.h"
#include "platform/pathsafety.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>
#include <unistd.h>

using qvo::EntryNameFault;
using qvo::SameFolder;

// Declaring these enums as metatypes lets QTest columns and QFETCH carry them;
// addColumn<EntryNameFault> needs it.
Q_DECLARE_METATYPE(EntryNameFault)
Q_DECLARE_METATYPE(SameFolder)

class TestPathSafety : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;
  // Kept resolved, so that results of canonicalPath, which follow links, compare equal to root_
  // plus a relative part even if the temporary folder's own path runs through a link.
  QString root_;  // canonical
  // The working folder before the tests, put back in cleanupTestCase because initTestCase moves it
  // to root_.
  QString savedCurrent_;

  // Makes a link named name under root_ pointing at target exactly as given, so a relative target
  // resolves from the link's own folder; a failure names the link that could not be made.
  void makeLink(const QString& target, const QString& name) {
    QVERIFY2(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(root_ + u'/' + name).constData()) == 0,
             qPrintable(name));
  }

 private slots:
  // Builds the tree: base with sub, basement whose name starts like base, outside holding
  // secret.txt, and links inside base that lead out, stay in, dangle or point to themselves.
  void initTestCase() {
    QVERIFY(dir_.isValid());
    root_ = QFileInfo(dir_.path()).canonicalFilePath();
    QDir r(root_);
    for (const char* f : {"base/sub", "basement", "outside"}) QVERIFY(r.mkpath(QString::fromLatin1(f)));
    QVERIFY(qvo::createNewFile(root_ + QStringLiteral("/outside/secret.txt")));
    // "../outside" is resolved from base, so base/escape leads to root_/outside.
    makeLink(QStringLiteral("../outside"), QStringLiteral("base/escape"));  // relative, leads out
    makeLink(root_ + QStringLiteral("/base/sub"), QStringLiteral("base/inner"));
    makeLink(root_ + QStringLiteral("/base"), QStringLiteral("link-to-base"));
    // outside/new does not exist, so this link dangles, but where it would lead is still outside
    // base.
    makeLink(QStringLiteral("../outside/new"), QStringLiteral("base/dangling"));
    // The target resolves within base and does not exist: a dangling link that stays inside.
    makeLink(QStringLiteral("inward-new"), QStringLiteral("base/dangling-inside"));
    // The link names its own path, so following it never ends.
    makeLink(root_ + QStringLiteral("/base/loop"), QStringLiteral("base/loop"));
    savedCurrent_ = QDir::currentPath();
    QDir::setCurrent(root_);  // for the relative rows
  }

  void cleanupTestCase() { QDir::setCurrent(savedCurrent_); }

  // Each row pairs a name with the one fault entryNameFault reports; a name breaking two rules, as
  // "../x", is expected to report Separator.
  void entryNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<EntryNameFault>("fault");
    const auto E = EntryNameFault::None;
    QTest::newRow("plain") << "Invoices 2024" << E;
    QTest::newRow("empty") << "" << EntryNameFault::Empty;
    QTest::newRow("dot") << "." << EntryNameFault::Dot;
    QTest::newRow("dot dot") << ".." << EntryNameFault::DotDot;
    QTest::newRow("three dots") << "..." << E;
    QTest::newRow("hidden") << ".hidden" << E;
    QTest::newRow("separator inside") << "a/b" << EntryNameFault::Separator;
    QTest::newRow("separator alone") << "/" << EntryNameFault::Separator;
    QTest::newRow("dot dot and separator") << "../x" << EntryNameFault::Separator;
    QTest::newRow("trailing separator") << "a/" << EntryNameFault::Separator;
    // The explicit size of 3 keeps the NUL in the string; a plain literal would end at it.
    QTest::newRow("nul") << QString::fromUtf8("a\0b", 3) << EntryNameFault::Nul;
    QTest::newRow("nul alone") << QString(QChar(u'\0')) << EntryNameFault::Nul;
    QTest::newRow("blanks only") << "  " << E;
    QTest::newRow("leading and trailing blanks") << "  name  " << E;
    QTest::newRow("backslash") << "a\\b" << E;
    QTest::newRow("tab and new line") << "a\tb\nc" << E;
    QTest::newRow("accents") << QString::fromUtf8("Été à Zürich") << E;
    QTest::newRow("combining accent") << QString::fromUtf8("e\u0301te\u0301") << E;
    // A lone high surrogate has no UTF-8 form, so the name cannot be written as bytes.
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) << EntryNameFault::Unencodable;
    // 255 one-byte letters pass and 256 fail, so 255 bytes is the limit these rows check.
    QTest::newRow("255 bytes") << QString(255, u'x') << E;
    QTest::newRow("256 bytes") << QString(256, u'x') << EntryNameFault::TooLong;
    // Length counts bytes once written, not characters.
    QTest::newRow("254 bytes of two-byte letters") << QString(127, QChar(0xE9)) << E;
    // 0xE9 takes two bytes in UTF-8: 127 × 2 = 254 passes, 128 × 2 = 256 fails.
    QTest::newRow("256 bytes of two-byte letters") << QString(128, QChar(0xE9)) << EntryNameFault::TooLong;
    // 0x20AC takes three bytes: 85 × 3 = 255 passes, 86 × 3 = 258 fails.
    QTest::newRow("255 bytes of three-byte signs") << QString(85, QChar(0x20AC)) << E;
    QTest::newRow("258 bytes of three-byte signs") << QString(86, QChar(0x20AC)) << EntryNameFault::TooLong;
    const QString emoji = QString::fromUtf8("\U0001F4C1");  // four bytes, two UTF-16 units
    // 63 × 4 + 3 = 255 bytes, though the string holds 129 UTF-16 units; 64 × 4 = 256 bytes fails.
    QTest::newRow("255 bytes with four-byte signs") << emoji.repeated(63) + QStringLiteral("abc") << E;
    QTest::newRow("256 bytes with four-byte signs") << emoji.repeated(64) << EntryNameFault::TooLong;
  }

  void entryNames() {
    QFETCH(QString, name);
    QFETCH(EntryNameFault, fault);
    QCOMPARE(qvo::entryNameFault(name), fault);
    QCOMPARE(qvo::isValidEntryName(name), fault == EntryNameFault::None);
    // Only valid names are written to disk.
    if (fault != EntryNameFault::None) return;
    // A valid name makes exactly one entry of that name, as typed, inside the folder.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.path() + u'/' + name;
    QVERIFY(qvo::createNewFile(path));
    // Hidden lets ".hidden" be listed and NoDotAndDotDot keeps "." and ".." out, so the list holds
    // just the new entry, which must match the typed name unchanged.
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{name});
    QVERIFY(qvo::isInsideFolder(path, folder.path()));
  }

  // Paths are relative to root_ unless empty; same says whether the folder counts as inside
  // itself.
  void insideFolder_data() {
    QTest::addColumn<QString>("path");    // relative to the tree's root
    QTest::addColumn<QString>("folder");
    QTest::addColumn<SameFolder>("same");
    QTest::addColumn<bool>("inside");
    const auto no = SameFolder::IsNotInside;
    QTest::newRow("child") << "base/sub" << "base" << no << true;
    // By default a folder is not inside itself.
    QTest::newRow("the folder itself") << "base" << "base" << no << false;
    QTest::newRow("the folder itself, when asked") << "base" << "base" << SameFolder::IsInside << true;
    // A trailing separator still names the folder itself.
    QTest::newRow("the folder with a separator") << "base/" << "base" << no << false;
    // Matching by string prefix would wrongly put basement inside base.
    QTest::newRow("name that only starts alike") << "basement/x" << "base" << no << false;
    QTest::newRow("folder inside the path") << "base" << "base/sub" << no << false;
    // Neither "New Folder " nor "leaf " exists; trailing blanks are kept, and the missing parts
    // sit under base.
    QTest::newRow("missing leaf") << "base/New Folder /leaf " << "base" << no << true;
    QTest::newRow("dot") << "base/./sub" << "base" << no << true;
    QTest::newRow("dot dot leaves") << "base/../outside" << "base" << no << false;
    QTest::newRow("dot dot twice leaves") << "base/sub/../../outside" << "base" << no << false;
    // ".." climbs over a part that does not exist: base/missing/../.. is root_, so the path lands
    // in outside.
    QTest::newRow("dot dot after a missing part") << "base/missing/../../outside/x" << "base" << no << false;
    QTest::newRow("dot dot stays") << "base/sub/../sub/x" << "base" << no << true;
    QTest::newRow("link leading out") << "base/escape" << "base" << no << false;
    QTest::newRow("missing leaf under a link leading out") << "base/escape/new/leaf" << "base" << no << false;
    QTest::newRow("existing file behind a link leading out") << "base/escape/secret.txt" << "base" << no << false;
    // ".." after a link goes up from where the link leads, not from the link.
    QTest::newRow("dot dot after a link leading out") << "base/escape/../outside/x" << "base" << no << false;
    QTest::newRow("dot dot after a link, back in") << "base/escape/../base/sub" << "base" << no << true;
    QTest::newRow("link staying inside") << "base/inner/x" << "base" << no << true;
    QTest::newRow("path through a link to the folder") << "link-to-base/sub" << "base" << no << true;
    // The folder is resolved too, so link-to-base stands for base.
    QTest::newRow("folder given through a link") << "base/sub" << "link-to-base" << no << true;
    QTest::newRow("dangling link leading out") << "base/dangling" << "base" << no << false;
    QTest::newRow("below a dangling link leading out") << "base/dangling/x" << "base" << no << false;
    QTest::newRow("dangling link staying inside") << "base/dangling-inside" << "base" << no << true;
    // A looping link has no resolved path and so is not inside.
    QTest::newRow("link that loops") << "base/loop" << "base" << no << false;
    QTest::newRow("below a link that loops") << "base/loop/x" << "base" << no << false;
    // An empty path or an empty folder gives false.
    QTest::newRow("empty path") << "" << "base" << no << false;
    QTest::newRow("empty folder") << "base/sub" << "" << no << false;
  }

  // Each row is checked twice: with absolute paths under root_, and as written, against the
  // working folder initTestCase set.
  void insideFolder() {
    QFETCH(QString, path);
    QFETCH(QString, folder);
    QFETCH(SameFolder, same);
    QFETCH(bool, inside);
    // Empty stays empty, so the empty rows pass the empty string rather than root_ with a slash.
    const auto absolute = [&](const QString& p) { return p.isEmpty() ? p : root_ + u'/' + p; };
    QCOMPARE(qvo::isInsideFolder(absolute(path), absolute(folder), same), inside);
    // Relative paths are taken from the current folder, the tree's root here.
    QCOMPARE(qvo::isInsideFolder(path, folder, same), inside);
  }

  // Every path is inside "/", "/" is inside only itself and only when asked, and "/.." resolves to
  // "/", so it is not inside root_.
  void insideTheRoot() {
    QVERIFY(qvo::isInsideFolder(root_, QStringLiteral("/")));
    QVERIFY(!qvo::isInsideFolder(QStringLiteral("/"), QStringLiteral("/")));
    QVERIFY(qvo::isInsideFolder(QStringLiteral("/"), QStringLiteral("/"), SameFolder::IsInside));
    QVERIFY(!qvo::isInsideFolder(QStringLiteral("/"), root_));
    QVERIFY(!qvo::isInsideFolder(QStringLiteral("/.."), root_));
  }

  // An empty canonical part stands for root_ itself.
  void canonicalPaths_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("canonical");  // relative to the tree's root
    QTest::newRow("existing") << "base/sub" << "base/sub";
    QTest::newRow("missing parts kept as written") << "base/New Folder /x " << "base/New Folder /x ";
    QTest::newRow("doubled separators and dots") << "base//./sub/" << "base/sub";
    QTest::newRow("link followed") << "base/escape/secret.txt" << "outside/secret.txt";
    // escape leads to root_/outside, so its ".." is root_, not base.
    QTest::newRow("dot dot after a link") << "base/escape/.." << "";
    QTest::newRow("dangling link followed") << "base/dangling/x" << "outside/new/x";
    // ".." over a missing part removes that part as written, leaving base/sub.
    QTest::newRow("dot dot over a missing part") << "base/missing/../sub" << "base/sub";
  }

  // The expected value is root_ joined with the canonical part, or root_ alone when that part is
  // empty.
  void canonicalPaths() {
    QFETCH(QString, path);
    QFETCH(QString, canonical);
    QCOMPARE(qvo::canonicalPath(root_ + u'/' + path), canonical.isEmpty() ? root_ : root_ + u'/' + canonical);
  }

  // An empty path and a looping link both give an empty result, while "/.." stops at the root.
  void canonicalPathOfNothing() {
    QCOMPARE(qvo::canonicalPath(QString()), QString());
    QCOMPARE(qvo::canonicalPath(root_ + QStringLiteral("/base/loop")), QString());
    QCOMPARE(qvo::canonicalPath(QStringLiteral("/..")), QStringLiteral("/"));
  }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestPathSafety)
#include "tst_pathsafety.moc"
