// The manifest's lines as sha256sum writes and reads them, names that need
// escaping included, and the lines a manifest from anywhere may hold that
// must never lead the reading out of the volume.
#include "catalogue.h"
#include "testmain.h"
#include "trees.h"

#include "verification/filehasher.h"
#include "verification/manifest.h"

#include <QProcess>
#include <QTemporaryDir>

using namespace qvo;
using namespace qvo::test;

namespace {
// The digest that digestOfKnownText checks against sha256Hex of "abc". The tests below reuse it as
// the digest of every line.
const QByteArray abcDigest = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
}

class ManifestTest : public QObject {
  Q_OBJECT

 private slots:
  // Under root the 0555 folder mode in unwritableFolderLeavesNothing would not stop the write.
  void initTestCase() { QVERIFY(dropRootPrivileges()); }
  // The in-memory digest and hashFile on a file must agree. hashFile also reports completion and
  // the bytes it read, 3 here.
  void digestOfKnownText() {
    QCOMPARE(sha256Hex("abc"), abcDigest);
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("abc.txt")), "abc");
    const HashOutcome o = hashFile(QFile::encodeName(dir.filePath(QStringLiteral("abc.txt"))), {});
    QVERIFY(o.done);
    QCOMPARE(o.digest, abcDigest);
    QCOMPARE(o.bytes, qint64(3));
  }

  // Plain and blank-containing names are written as digest, two blanks, name. A backslash, line
  // feed or carriage return makes the line start with a backslash and escapes that character, so
  // "a\nb" becomes a leading backslash, the digest, two blanks and a\nb.
  void linesAsSha256sumWritesThem_data() {
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("plain") << QByteArray("1003-01/Taxes/a.pdf") << QByteArray(abcDigest + "  1003-01/Taxes/a.pdf\n");
    QTest::newRow("blank") << QByteArray("1003-01/My file.pdf") << QByteArray(abcDigest + "  1003-01/My file.pdf\n");
    QTest::newRow("backslash") << QByteArray("a\\b") << QByteArray('\\' + abcDigest + "  a\\\\b\n");
    QTest::newRow("line feed") << QByteArray("a\nb") << QByteArray('\\' + abcDigest + "  a\\nb\n");
    QTest::newRow("carriage return") << QByteArray("a\rb") << QByteArray('\\' + abcDigest + "  a\\rb\n");
  }
  void linesAsSha256sumWritesThem() {
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, line);
    // Each line is then parsed back to exactly the raw path and digest, with nothing refused.
    QCOMPARE(manifestLine({path, abcDigest}), line);
    // And read back to the same name.
    const ParsedManifest parsed = parseManifest(line);
    QCOMPARE(parsed.refused.size(), size_t(0));
    QCOMPARE(parsed.entries.size(), size_t(1));
    QCOMPARE(parsed.entries[0].path, path);
    QCOMPARE(parsed.entries[0].digest, abcDigest);
  }

  // The real tool checks a manifest written here, names that need escaping
  // included, and this reader takes what the tool writes.
  void sha256sumReadsAndWritesTheSameFormat() {
    QTemporaryDir dir;
    const QString root = dir.path() + u'/';
    // The names include the escaped cases and "#hash.txt", whose leading # must not make its line
    // read as a comment.
    const QList<QByteArray> names = {"1003-01/plain.txt", "1003-01/with blank.txt", "1003-02/back\\slash.txt",
                                     "1003-02/line\nfeed.txt", "1003-02/carriage\rreturn.txt", "#hash.txt"};
    std::vector<ManifestEntry> entries;
    for (const QByteArray& n : names) {
      writeFile(root + QFile::decodeName(n), "content of " + n);
      entries.push_back({n, sha256Hex("content of " + n)});
    }
    QString problem;
    // False refuses to replace an existing manifest; the folder is fresh here, so the write must
    // succeed.
    QVERIFY(writeManifest(QFile::encodeName(dir.path()), manifestText(entries, QStringLiteral("made by a test")), false,
                          &problem));
    QProcess check;
    check.setWorkingDirectory(dir.path());
    // With --strict, sha256sum fails on any badly formatted line, so exit code 0 means every line
    // written here was accepted.
    check.start(QStringLiteral("sha256sum"), {QStringLiteral("-c"), QStringLiteral("--strict"), QString::fromLatin1(ManifestName)});
    QVERIFY(check.waitForFinished(30000));
    QCOMPARE(check.exitCode(), 0);
    QCOMPARE(check.readAllStandardOutput().count(": OK\n"), qsizetype(names.size()));

    // This is the other direction: sha256sum's own output for the same files, in argument order,
    // must parse to the same entries in the same order.
    QProcess tool;
    tool.setWorkingDirectory(dir.path());
    QStringList args;
    for (const QByteArray& n : names) args << QFile::decodeName(n);
    tool.start(QStringLiteral("sha256sum"), args);
    QVERIFY(tool.waitForFinished(30000));
    const ParsedManifest parsed = parseManifest(tool.readAllStandardOutput());
    QCOMPARE(parsed.refused.size(), size_t(0));
    QCOMPARE(parsed.entries.size(), entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
      QCOMPARE(parsed.entries[i].path, entries[i].path);
      QCOMPARE(parsed.entries[i].digest, entries[i].digest);
    }
  }

  // Each row is one bad line and its expected reason. Paths that climb, start at the root, hold an
  // empty or "." part, or climb once unescaped give "path leaves the volume". A wrong digest
  // length, non-hex digits, a single blank, an empty path or an escape other than \\, \n, \r give
  // "not a checksum line".
  void hostileLinesAreRefusedOneByOne_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("reason");
    QTest::newRow("climbs out") << QByteArray(abcDigest + "  ../x") << "path leaves the volume";
    QTest::newRow("climbs out below") << QByteArray(abcDigest + "  1003-01/../../x") << "path leaves the volume";
    QTest::newRow("absolute") << QByteArray(abcDigest + "  /etc/passwd") << "path leaves the volume";
    QTest::newRow("NUL") << QByteArray(abcDigest + "  a" + QByteArray(1, '\0') + "/../../x") << "path leaves the volume";
    QTest::newRow("empty path") << QByteArray(abcDigest + "  ") << "not a checksum line";
    QTest::newRow("empty part") << QByteArray(abcDigest + "  1003-01//a") << "path leaves the volume";
    QTest::newRow("dot") << QByteArray(abcDigest + "  ./a") << "path leaves the volume";
    QTest::newRow("escaped climb") << QByteArray('\\' + abcDigest + "  ..\\n/../x") << "path leaves the volume";
    QTest::newRow("bad escape") << QByteArray('\\' + abcDigest + "  a\\tb") << "not a checksum line";
    QTest::newRow("short digest") << QByteArray(abcDigest.left(63) + "  a") << "not a checksum line";
    QTest::newRow("not hex") << QByteArray(QByteArray(64, 'g') + "  a") << "not a checksum line";
    QTest::newRow("one blank") << QByteArray(abcDigest + " a") << "not a checksum line";
  }
  void hostileLinesAreRefusedOneByOne() {
    QFETCH(QByteArray, line);
    QFETCH(QString, reason);
    // Between two sound lines, which are still taken.
    const QByteArray text = abcDigest + "  first.txt\n" + line + '\n' + abcDigest + "  last.txt\n";
    const ParsedManifest parsed = parseManifest(text);
    QCOMPARE(parsed.refused.size(), size_t(1));
    QCOMPARE(parsed.refused[0].line, 2);
    QCOMPARE(parsed.refused[0].reason, reason);
    QCOMPARE(parsed.entries.size(), size_t(2));
    QCOMPARE(parsed.entries[0].path, QByteArray("first.txt"));
    QCOMPARE(parsed.entries[1].path, QByteArray("last.txt"));
  }

  void commentsBinaryMarksAndLineEnds() {
    const QByteArray text = "# made after archiving, on 2026-12-13\n" + abcDigest.toUpper() + " *bin.dat\r\n\n# note\n" +
                            abcDigest + "  twice.txt\n" + abcDigest + "  twice.txt\n";
    const ParsedManifest parsed = parseManifest(text);
    QCOMPARE(parsed.firstComment, QByteArray("made after archiving, on 2026-12-13"));
    QCOMPARE(parsed.entries.size(), size_t(2));
    QCOMPARE(parsed.entries[0].path, QByteArray("bin.dat"));
    QCOMPARE(parsed.entries[0].digest, abcDigest);
    QCOMPARE(parsed.refused.size(), size_t(1));
    QCOMPARE(parsed.refused[0].line, 6);
    QCOMPARE(parsed.refused[0].reason, QStringLiteral("path named twice"));
  }

  // A second write without permission to replace fails and leaves the first text in place. With
  // permission it replaces it. Hidden files are listed too, so a dot-named temporary file left
  // behind would show.
  void writtenWholeAndNeverOverAnother() {
    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(dir.path());
    QString problem;
    QVERIFY(writeManifest(folder, "first\n", false, &problem));
    QVERIFY(!writeManifest(folder, "second\n", false, &problem));
    QCOMPARE(problem, QStringLiteral("a manifest is already there"));
    QByteArray text;
    bool missing = true;
    QVERIFY(readManifest(folder, &text, &missing, &problem));
    QCOMPARE(text, QByteArray("first\n"));
    QVERIFY(writeManifest(folder, "second\n", true, &problem));
    QVERIFY(readManifest(folder, &text, &missing, &problem));
    QCOMPARE(text, QByteArray("second\n"));
    // No temporary file stays beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({QStringLiteral("SHA256SUMS")}));
  }

  // In a 0555 folder the write must fail with "Can not create ... : Permission denied" and leave
  // no file. The mode is restored right after the write so the listing and the folder's removal
  // work.
  void unwritableFolderLeavesNothing() {
    QTemporaryDir dir;
    setMode(dir.path(), 0555);
    QString problem;
    QVERIFY(!writeManifest(QFile::encodeName(dir.path()), "x\n", false, &problem));
    setMode(dir.path(), 0755);
    QVERIFY2(problem.startsWith(QStringLiteral("Can not create ")), qPrintable(problem));
    QVERIFY(problem.endsWith(QStringLiteral(" : Permission denied")));
    QVERIFY(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
  }
};

QVO_TEST_MAIN(ManifestTest)
#include "tst_manifest.moc"
