// The readers on documents made here: every word comes back (accents and case
// aside), and damaged, encrypted or huge files are skipped with a reason.
#include "doctext/extract.h"
#include "doctext/reader.h"
#include "documents.h"
#include "testmain.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

using namespace qvo::doctext;
using namespace qvo::test;

namespace {

// Lower case, accents dropped: how the index compares words.
QString plain(const QString& text) {
  // NFKD splits an accented letter into its base letter and a non-spacing mark, which the loop
  // drops: "É" becomes "E" and is then case-folded to "e".
  QString d = text.normalized(QString::NormalizationForm_KD);
  QString out;
  for (const QChar c : d)
    if (c.category() != QChar::Mark_NonSpacing) out += c.toCaseFolded();
  return out;
}

QStringList wordsOf(const QString& text) {
  // The Unicode option makes \w match accented letters, so "réparation" stays one word instead of
  // being split at "é".
  static const QRegularExpression nonWord(QStringLiteral("[^\\w]+"), QRegularExpression::UseUnicodePropertiesOption);
  return plain(text).split(nonWord, Qt::SkipEmptyParts);
}

// The share of the expected words found among the words of the text.
double found(const QStringList& expectedLines, const QString& text) {
  const QStringList got = wordsOf(text);
  const QStringList want = wordsOf(expectedLines.join(u' '));
  int hits = 0;
  // Each expected word is looked up anywhere in the text, so word order and repeats in the
  // extracted text do not matter.
  for (const QString& w : want) hits += got.contains(w) ? 1 : 0;
  // No expected words give 0 instead of a division by zero; for kLines, 12 hits out of 12 words
  // give 1.0.
  return want.isEmpty() ? 0 : double(hits) / double(want.size());
}

// The lines hold accents, capitals and a number, so each test also checks that the readers keep
// non-ASCII letters.
const QStringList kLines = {QStringLiteral("Réparation de la toiture, devis accepté"),
                            QStringLiteral("Impôts fonciers ÉCOLE crèche café 2014")};

ExtractOptions noOcr() {
  ExtractOptions o;
  // Set to 0 for the tests whose results must not depend on OCR.
  o.ocrSecondsPerPage = 0;
  return o;
}

}  // namespace

class TestExtract : public QObject {
  Q_OBJECT
  QTemporaryDir dir_;
  // All of a test object's files go in one temporary folder, which is removed with the object.
  QString path(const QString& name) const { return dir_.filePath(name); }

 private slots:
  void documentNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("document");
    // Mixed-case suffixes such as b.ODT and n.JPG check that suffixes are compared without regard
    // to case.
    for (const char* n : {"a.pdf", "b.ODT", "c.docx", "d.xlsx", "e.pptx", "f.ods", "g.odp", "h.txt", "i.md", "j.csv",
                          "k.html", "l.eml", "m.png", "n.JPG", "o.jpeg", "p.tif", "q.tiff"})
      QTest::newRow(n) << QString::fromLatin1(n) << true;
    // c.pdf.part checks that only the last suffix counts, and "b" that a name with no suffix is
    // refused.
    for (const char* n : {"a.exe", "b", "c.pdf.part", "d.zip", "e.doc"}) QTest::newRow(n) << QString::fromLatin1(n) << false;
  }
  void documentNames() {
    QFETCH(QString, name);
    QFETCH(bool, document);
    QCOMPARE(isDocumentName(name), document);
  }

  void textPdf() {
    writeTextPdf(path(QStringLiteral("letter.pdf")), kLines);
    const Extraction e = extractText(path(QStringLiteral("letter.pdf")), noOcr());
    QCOMPARE(e.status, Extraction::Text);
    QCOMPARE(found(kLines, e.text), 1.0);
  }

  void officeDocuments() {
    writeDocx(path(QStringLiteral("quote.docx")), kLines);
    writeOdt(path(QStringLiteral("quote.odt")), kLines);
    for (const char* name : {"quote.docx", "quote.odt"}) {
      const Extraction e = extractText(path(QString::fromLatin1(name)), noOcr());
      QCOMPARE(e.status, Extraction::Text);
      QCOMPARE(found(kLines, e.text), 1.0);
      // Paragraphs do not run into each other.
      QVERIFY2(!plain(e.text).contains(QStringLiteral("accepteimpots")), qPrintable(e.text));
    }
  }

  void plainTexts_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    const QString text = kLines.join(u'\n');
    QTest::newRow("UTF-8") << "a.txt" << text.toUtf8();
    QTest::newRow("UTF-8 with mark") << "b.md" << QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    // toLatin1 stands in for Windows-1252 here because each letter of kLines has the same byte in
    // both.
    QTest::newRow("Windows-1252") << "c.csv" << text.toLatin1();
    // The byte-order mark comes first, then the QString's code units copied as they lie in memory,
    // two bytes each.
    QByteArray utf16("\xFF\xFE");
    utf16.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    QTest::newRow("UTF-16 LE") << "d.txt" << utf16;
    // The second paragraph is written with named and numeric entities that the reader must decode;
    // the text inside the style and script blocks must not come through.
    QTest::newRow("HTML") << "e.html"
                          << ("<html><head><style>p{color:red}</style><script>var x='hidden';</script></head><body><p>" +
                              kLines[0].toUtf8() + "</p><p>Imp&ocirc;ts fonciers &Eacute;COLE cr&egrave;che caf&#233; 2014</p></body></html>");
    // The subject is an encoded word and the body is quoted-printable. Together they hold every
    // expected word, and the image part must add nothing.
    QTest::newRow("mail") << "f.eml"
                          << QByteArray("From: a@b.c\r\nSubject: =?utf-8?Q?R=C3=A9paration_de_la_toiture,?=\r\n"
                                        "MIME-Version: 1.0\r\nContent-Type: multipart/alternative; boundary=\"XX\"\r\n\r\n"
                                        "--XX\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"
                                        "devis accept=C3=A9\r\nIMP=C3=94TS fonciers =C3=89COLE cr=C3=A8che caf=C3=A9 2014\r\n"
                                        "--XX\r\nContent-Type: image/png\r\nContent-Transfer-Encoding: base64\r\n\r\niVBORw0KGgo=\r\n--XX--\r\n");
  }
  void plainTexts() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    writeFile(path(name), bytes);
    const Extraction e = extractText(path(name), noOcr());
    QCOMPARE(e.status, Extraction::Text);
    QCOMPARE(found(kLines, e.text), 1.0);
    // "hidden" and "color" occur only in the script and style blocks, and "<" only in tags.
    QVERIFY2(!e.text.contains(QStringLiteral("hidden")) && !e.text.contains(QStringLiteral("color")), qPrintable(e.text));
    QVERIFY(!e.text.contains(u'<'));
  }

  void hostileFilesSkipped_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    // Each file begins like its format and breaks right after, so the reader must give a skip with
    // a reason instead of text.
    QTest::newRow("damaged PDF") << "a.pdf" << QByteArray("%PDF-1.4\n1 0 obj << /Type /Catalog >> garbage");
    QTest::newRow("not a ZIP") << "b.docx" << QByteArray("PK\x03\x04 this is not a zip at all");
    QTest::newRow("not an image") << "c.png" << QByteArray("\x89PNG\r\n\x1a\n broken");
  }
  void hostileFilesSkipped() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    writeFile(path(name), bytes);
    const Extraction e = extractText(path(name), noOcr());
    QCOMPARE(e.status, Extraction::Skipped);
    QVERIFY(!e.reason.isEmpty());
  }

  void brokenXmlAndNoTextPart() {
    // broken.docx has unclosed XML, and empty.xlsx is a valid ZIP without the part that holds the
    // text.
    writeZip(path(QStringLiteral("broken.docx")), {{QStringLiteral("word/document.xml"), "<w:document><w:body><w:p>"}});
    writeZip(path(QStringLiteral("empty.xlsx")), {{QStringLiteral("docProps/app.xml"), "<a/>"}});
    for (const char* name : {"broken.docx", "empty.xlsx"}) {
      const Extraction e = extractText(path(QString::fromLatin1(name)), noOcr());
      QCOMPARE(e.status, Extraction::Skipped);
    }
  }

  void limits() {
    // 5000 bytes exceed the 4000-byte limit and are refused as too large.
    writeFile(path(QStringLiteral("big.txt")), QByteArray(5000, 'a'));
    ExtractOptions o = noOcr();
    o.maxFileBytes = 4000;
    Extraction e = extractText(path(QStringLiteral("big.txt")), o);
    QCOMPARE(e.status, Extraction::Skipped);
    QVERIFY(e.reason.contains(QStringLiteral("too large")));
    // Under a 10000-byte limit the file is read, but its text is cut to the 100-character limit.
    o.maxFileBytes = 10000;
    o.maxTextChars = 100;
    e = extractText(path(QStringLiteral("big.txt")), o);
    QCOMPARE(e.status, Extraction::Text);
    QCOMPARE(e.text.size(), 100);
    writePageImage(path(QStringLiteral("wide.png")), kLines);
    // The page image of 1750 by 370 pixels is far over 1000 pixels, so it is refused as too large
    // even though OCR is allowed.
    o.maxImagePixels = 1000;
    o.ocrSecondsPerPage = 30;
    e = extractText(path(QStringLiteral("wide.png")), o);
    QCOMPARE(e.status, Extraction::Skipped);
    QVERIFY(e.reason.contains(QStringLiteral("too large")));
  }

  // One clean page: OCR is slow, so the image and the scanned PDF share the
  // page's lines and the helper reads the image.
  void ocrOfACleanPage() {
    const QStringList lines = {QStringLiteral("The roof repair was agreed on Monday"),
                               QStringLiteral("Facture de réparation de la toiture"),
                               QStringLiteral("Total amount due within thirty days")};
    writePageImage(path(QStringLiteral("scan.png")), lines);
    ReadOptions o;
    // QVO_DOCREAD is the helper program's path, defined when the tests are built.
    o.helper = QStringLiteral(QVO_DOCREAD);
    o.extract.ocrLanguages = ocrLanguagesSetting();
    const Extraction e = readDocument(path(QStringLiteral("scan.png")), o);
    QCOMPARE(e.status, Extraction::Text);
    // The lines hold 19 expected words, and 18 of them give 0.947, so in practice every word must
    // be read.
    QVERIFY2(found(lines, e.text) >= 0.95, qPrintable(e.text));
  }

  void scannedPdfPageReadByOcr() {
    const QStringList lines = {QStringLiteral("Invoice for the roof repair")};
    writeScannedPdf(path(QStringLiteral("scan.pdf")), lines);
    ExtractOptions o;
    o.ocrLanguages = ocrLanguagesSetting();
    const Extraction e = extractText(path(QStringLiteral("scan.pdf")), o);
    QCOMPARE(e.status, Extraction::Text);
    // With five expected words, four give only 0.8, so the whole line must be read.
    QVERIFY2(found(lines, e.text) >= 0.95, qPrintable(e.text));
  }

  void helperFailuresAreSkips() {
    writeFile(path(QStringLiteral("note.txt")), "roof");
    ReadOptions o;
    // A helper that cannot be started must give a skip, not a failure for the caller.
    o.helper = path(QStringLiteral("no-such-helper"));
    Extraction e = readDocument(path(QStringLiteral("note.txt")), o);
    QCOMPARE(e.status, Extraction::Skipped);
    QVERIFY(e.reason.contains(QStringLiteral("cannot start")));
    // A reader that dies on a file takes only the helper down.
    writeFile(path(QStringLiteral("crash.sh")), "#!/bin/sh\nkill -SEGV $$\n");
    // The script kills itself with SIGSEGV, the way a reader that crashes on a file would end.
    QFile::setPermissions(path(QStringLiteral("crash.sh")), QFile::ReadOwner | QFile::ExeOwner | QFile::WriteOwner);
    o.helper = path(QStringLiteral("crash.sh"));
    e = readDocument(path(QStringLiteral("note.txt")), o);
    QCOMPARE(e.status, Extraction::Skipped);
    QCOMPARE(e.reason, QStringLiteral("the document reader crashed on it"));
    // One that hangs is stopped.
    writeFile(path(QStringLiteral("hang.sh")), "#!/bin/sh\nexec sleep 30\n");
    QFile::setPermissions(path(QStringLiteral("hang.sh")), QFile::ReadOwner | QFile::ExeOwner | QFile::WriteOwner);
    o.helper = path(QStringLiteral("hang.sh"));
    // A 1-second limit against a 30-second sleep: the helper is stopped, and the reason names the
    // limit.
    o.secondsPerFile = 1;
    e = readDocument(path(QStringLiteral("note.txt")), o);
    QCOMPARE(e.status, Extraction::Skipped);
    QVERIFY(e.reason.contains(QStringLiteral("longer than 1 s")));
    // The real helper passes its reason on.
    writeFile(path(QStringLiteral("bad.pdf")), "not a pdf");
    // Reset to the defaults so the real helper runs without the 1-second limit.
    o = ReadOptions();
    o.helper = QStringLiteral(QVO_DOCREAD);
    e = readDocument(path(QStringLiteral("bad.pdf")), o);
    QCOMPARE(e.status, Extraction::Skipped);
    QCOMPARE(e.reason, QStringLiteral("not a readable PDF"));
    // After the failed PDF, the same options must still read a plain text.
    e = readDocument(path(QStringLiteral("note.txt")), o);
    QCOMPARE(e.status, Extraction::Text);
    QCOMPARE(e.text, QStringLiteral("roof"));
  }

  // One helper reads file after file; a file it fails on, or takes too long
  // on, is skipped alone and the next file is read by a fresh helper.
  void oneHelperForManyFiles() {
    writeFile(path(QStringLiteral("note.txt")), "roof");
    writeFile(path(QStringLiteral("bad.pdf")), "not a pdf");
    // A newline in the file name checks that the path reaches the helper whole.
    writeFile(path(QStringLiteral("odd\nname.txt")), "repair");
    QStringList lines;
    // Forty lines make a page that is meant to take longer than the 1-second limit.
    for (int i = 0; i < 40; ++i) lines << QStringLiteral("Line %1 of a long page that takes the reader a while").arg(i);
    writePageImage(path(QStringLiteral("long.png")), lines);
    ReadOptions o;
    o.helper = QStringLiteral(QVO_DOCREAD);
    o.extract.ocrLanguages = ocrLanguagesSetting();
    o.secondsPerFile = 1;
    DocumentReader reader(o);
    // The order of reads matters: a text, a failed PDF, a timed-out image, then a text again,
    // which a fresh helper must read after the timeout.
    Extraction e = reader.read(path(QStringLiteral("note.txt")));
    QCOMPARE(e.status, Extraction::Text);
    QCOMPARE(e.text, QStringLiteral("roof"));
    e = reader.read(path(QStringLiteral("bad.pdf")));
    QCOMPARE(e.status, Extraction::Skipped);
    QCOMPARE(e.reason, QStringLiteral("not a readable PDF"));
    e = reader.read(path(QStringLiteral("long.png")));
    QCOMPARE(e.status, Extraction::Skipped);
    QCOMPARE(e.reason, QStringLiteral("reading took longer than 1 s"));
    e = reader.read(path(QStringLiteral("odd\nname.txt")));
    QCOMPARE(e.status, Extraction::Text);
    QCOMPARE(e.text, QStringLiteral("repair"));
  }

  // A hostile file cannot make the helper take more than 4 GiB: its address
  // space is capped, or, under the address sanitizer (which reserves far more
  // address space than that for itself), the sanitizer's allocator is.
  void theHelperCapsItsMemory() {
    QProcess helper;
#if defined(QVO_SANITIZE)
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // help=1 makes the sanitizer print its flags with their current values on stderr; appending
    // keeps any options that are already set.
    env.insert(QStringLiteral("ASAN_OPTIONS"), env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":help=1"));
    helper.setProcessEnvironment(env);
    helper.start(QStringLiteral(QVO_DOCREAD), {QStringLiteral("--serve")});
    QVERIFY(helper.waitForStarted());
    // With its input closed and no request sent, the helper is expected to end with code 0.
    helper.closeWriteChannel();
    QVERIFY(helper.waitForFinished());
    QCOMPARE(helper.exitCode(), 0);
    const QString flags = QString::fromUtf8(helper.readAllStandardError());
    for (const char* flag : {"max_allocation_size_mb", "hard_rss_limit_mb"}) {
      // Finds the flag's name on its own tab-indented line and takes the value from "(Current
      // Value: ...)" on the line after it.
      const QRegularExpression value(QStringLiteral("\\t%1\\n[^\\n]*\\(Current Value: ([^)]*)\\)").arg(QLatin1String(flag)));
      const QRegularExpressionMatch m = value.match(flags);
      QVERIFY2(m.hasMatch(), flag);
      // 4096 MB is 4 GiB; base 0 lets toLongLong read either a decimal or a 0x value.
      QCOMPARE(m.captured(1).toLongLong(nullptr, 0), 4096);
    }
    const QRegularExpressionMatch mayFail =
        QRegularExpression(QStringLiteral("\\tallocator_may_return_null\\n[^\\n]*\\(Current Value: ([^)]*)\\)")).match(flags);
    QVERIFY(mayFail.hasMatch());
    // With allocator_may_return_null true, an allocation over the cap returns null instead of
    // aborting the helper.
    QCOMPARE(mayFail.captured(1), QStringLiteral("true"));
#else
    writeFile(path(QStringLiteral("note.txt")), "roof");
    helper.start(QStringLiteral(QVO_DOCREAD), {QStringLiteral("--serve")});
    QVERIFY(helper.waitForStarted());
    // Once it has answered a request, the helper has set its limits.
    const QByteArray request = QFile::encodeName(path(QStringLiteral("note.txt")));
    char length[4];
    // Each request is a 4-byte little-endian length followed by the path's bytes.
    qToLittleEndian(quint32(request.size()), length);
    helper.write(length, sizeof length);
    helper.write(request);
    // Reads until at least 13 bytes have come, a 9-byte header and "roof", or until 30 s pass with
    // nothing new.
    QByteArray answer;
    while (answer.size() < 9 + 4 && helper.waitForReadyRead(30000)) answer += helper.readAllStandardOutput();
    QCOMPARE(answer, QByteArray("\0\4\0\0\0\0\0\0\0roof", 13));
    // Linux lists a process's soft and hard limits in /proc/PID/limits; both must equal 4294967296
    // bytes, which is 4 GiB.
    QFile limits(QStringLiteral("/proc/%1/limits").arg(helper.processId()));
    QVERIFY(limits.open(QIODevice::ReadOnly));
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^Max address space +(\\S+) +(\\S+) +bytes"), QRegularExpression::MultilineOption)
            .match(QString::fromLatin1(limits.readAll()));
    QVERIFY(m.hasMatch());
    QCOMPARE(m.captured(1), QStringLiteral("4294967296"));
    QCOMPARE(m.captured(2), QStringLiteral("4294967296"));
    // Closing the helper's input ends the serve loop that the test expects to finish with code 0.
    helper.closeWriteChannel();
    QVERIFY(helper.waitForFinished());
    QCOMPARE(helper.exitCode(), 0);
#endif
  }
};

QVO_TEST_MAIN(TestExtract)
#include "tst_extract.moc"
