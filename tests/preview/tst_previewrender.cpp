// The preview made of each kind of file, without widgets: PDF pages fitted
// and zoomed, pages too big for memory made smaller, images turned by their
// EXIF orientation and decoded at the area's size, texts in their encoding,
// anything else described; broken, locked, missing and too big files as
// messages; the file never left open, and a shown PDF turning pages after its
// file is gone.
#include "previewfiles.h"
#include "testmain.h"
#include "trees.h"

#include "preview/previewrender.h"

#include <QFile>
#include <QTemporaryDir>

using namespace qvo;
using preview::Fit;
using preview::Preview;
using preview::PreviewRequest;

// Calls makePreview directly, with no widgets and no threads, so each result can be checked field
// by field against sizes worked out from the input.
class PreviewRenderTest : public QObject {
  Q_OBJECT
  QTemporaryDir dir_;
  QString file(const QString& name) const { return dir_.filePath(name); }

  // The defaults are a 400 x 300 area, fit to page and the first page; tests that need a scale or
  // limits build the request themselves.
  static Preview make(const QString& path, QSize area = QSize(400, 300), Fit fit = Fit::Page, int page = 0) {
    PreviewRequest request;
    request.path = path;
    request.area = area;
    request.fit = fit;
    request.page = page;
    return preview::makePreview(request);
  }

 private slots:
  void pdfPagesFitted_data() {
    QTest::addColumn<int>("fit");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("shownPage");
    QTest::addColumn<QSize>("imageSize");
    // A4 is 595 x 842 points; the area 400 x 300.
    QTest::newRow("fit page") << int(Fit::Page) << 0 << 0 << QSize(212, 300);
    // Fit width scales by 400 / 595, about 0.672, so 842 points become about 566 pixels, taller
    // than the area.
    QTest::newRow("fit width") << int(Fit::Width) << 1 << 1 << QSize(400, 566);
    QTest::newRow("last page") << int(Fit::Page) << 2 << 2 << QSize(212, 300);
    // Out-of-range pages are clamped: 7 shows the last page, 2, and -1 shows the first, 0.
    QTest::newRow("page after the last") << int(Fit::Page) << 7 << 2 << QSize(212, 300);
    QTest::newRow("page before the first") << int(Fit::Page) << -1 << 0 << QSize(212, 300);
  }
  void pdfPagesFitted() {
    QFETCH(int, fit);
    QFETCH(int, page);
    QFETCH(int, shownPage);
    QFETCH(QSize, imageSize);
    const QString pdf = file(QStringLiteral("three pages.pdf"));
    // The PDF is written once and then shared by every data row.
    if (!QFile::exists(pdf)) test::writePdf(pdf, 3);
    const Preview shown = make(pdf, QSize(400, 300), Fit(fit), page);
    QCOMPARE(int(shown.kind), int(Preview::Kind::Pdf));
    QCOMPARE(shown.pageCount, 3);
    QCOMPARE(shown.page, shownPage);
    // Within a pixel: the page's size in points is not a whole number.
    QVERIFY2(std::abs(shown.image.width() - imageSize.width()) <= 1 && std::abs(shown.image.height() - imageSize.height()) <= 1,
             qPrintable(QStringLiteral("%1x%2").arg(shown.image.width()).arg(shown.image.height())));
    // A4 at these sizes stays far under any byte limit, so no reduction is expected.
    QVERIFY(!shown.reduced);
    // Rendering must have closed the file once makePreview returns.
    QVERIFY(!test::openInProcess(pdf));
  }

  void pdfZoomedByScale() {
    const QString pdf = file(QStringLiteral("zoom.pdf"));
    test::writePdf(pdf, 1);
    PreviewRequest request;
    request.path = pdf;
    request.area = QSize(400, 300);
    request.fit = Fit::Scale;
    request.scale = 0.5;
    const Preview shown = preview::makePreview(request);
    QCOMPARE(shown.scale, 0.5);
    // With Fit::Scale the area is ignored: 595 points at 0.5 give 297.5, so 297 within a pixel.
    QVERIFY(std::abs(shown.image.width() - 297) <= 1);
  }

  void pageBiggerThanTheLimitIsReduced() {
    // A poster page of 5 x 5 metres, fitted by width to a wide area.
    const QString pdf = file(QStringLiteral("poster.pdf"));
    // 5000 mm is about 14,173 points; fitted to 6000 pixels wide, the page would be 6000 x 6000
    // pixels, 144 MB at four bytes each.
    test::writePdf(pdf, {QPageSize(QSizeF(5000, 5000), QPageSize::Millimeter)});
    PreviewRequest request;
    request.path = pdf;
    request.area = QSize(6000, 600);
    request.fit = Fit::Width;
    request.imageBytesLimit = 16 * 1024 * 1024;
    const Preview shown = preview::makePreview(request);
    QCOMPARE(int(shown.kind), int(Preview::Kind::Pdf));
    QVERIFY(shown.reduced);
    // With a 16 MB limit the image can be at most about 2048 x 2048 pixels, which is still wider
    // than 1000.
    QVERIFY(qint64(shown.image.sizeInBytes()) <= request.imageBytesLimit);
    QVERIFY(shown.image.width() > 1000);
  }

  void fittedSizeAtTheLimit_data() {
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<bool>("reduced");
    // 100 x 100 pixels of 4 bytes: 40,000 bytes.
    QTest::newRow("limit - 1") << qint64(39999) << true;
    QTest::newRow("limit") << qint64(40000) << false;
    QTest::newRow("limit + 1") << qint64(40001) << false;
    // A limit of 0 means none, so the image is never reduced.
    QTest::newRow("no limit") << qint64(0) << false;
  }
  void fittedSizeAtTheLimit() {
    QFETCH(qint64, limit);
    QFETCH(bool, reduced);
    double scale = 0;
    // Starts as the opposite of the expected value, so the compare below holds only if fittedSize
    // writes the flag.
    bool smaller = !reduced;
    // A 50 x 50 page fitted into a 100 x 100 area at scale 1.0 gives 100 x 100 pixels, 40,000
    // bytes, against each limit.
    const QSize size = preview::fittedSize(QSizeF(50, 50), QSize(100, 100), Fit::Page, 1.0, limit, &scale, &smaller);
    QCOMPARE(smaller, reduced);
    // Whatever the limit, the returned size must fit in it; with no limit, the full 40,000 bytes
    // are allowed.
    QVERIFY(qint64(size.width()) * size.height() * 4 <= (limit > 0 ? limit : 40000));
    if (!reduced) QCOMPARE(size, QSize(100, 100));
  }

  void imageTurnedByItsOrientation_data() {
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QSize>("shownSize");
    QTest::addColumn<QString>("where");  // where the left half (red) ends up
    // Stored 400 x 200, red at the left, blue at the right; fitted in 100 x 100.
    QTest::newRow("1 upright") << 1 << QSize(100, 50) << "left";
    // 400 x 200 fitted into 100 x 100 gives 100 x 50; orientations 5 to 8 swap width and height,
    // so those rows give 50 x 100.
    QTest::newRow("3 upside down") << 3 << QSize(100, 50) << "right";
    QTest::newRow("6 turned right") << 6 << QSize(50, 100) << "top";
    QTest::newRow("8 turned left") << 8 << QSize(50, 100) << "bottom";
  }
  void imageTurnedByItsOrientation() {
    QFETCH(int, orientation);
    QFETCH(QSize, shownSize);
    QFETCH(QString, where);
    const QString jpeg = file(QStringLiteral("photo%1.jpg").arg(orientation));
    test::writeJpeg(jpeg, test::halves(400, 200, Qt::red, Qt::blue), orientation);
    const Preview shown = make(jpeg, QSize(100, 100));
    QCOMPARE(int(shown.kind), int(Preview::Kind::Image));
    QCOMPARE(shown.image.size(), shownSize);
    // fullSize is reported after the turn, so turned orientations give 200 x 400.
    QCOMPARE(shown.fullSize, orientation >= 5 ? QSize(200, 400) : QSize(400, 200));
    const QImage& image = shown.image;
    const QPoint redAt = where == "left"    ? QPoint(5, image.height() / 2)
                         : where == "right" ? QPoint(image.width() - 5, image.height() / 2)
                         : where == "top"   ? QPoint(image.width() / 2, 5)
                                            : QPoint(image.width() / 2, image.height() - 5);
    // Blue is checked at the point mirrored through the centre, five pixels in from the opposite
    // edge.
    const QPoint blueAt(image.width() - 1 - redAt.x(), image.height() - 1 - redAt.y());
    QVERIFY2(test::near(image.pixelColor(redAt), Qt::red), qPrintable(image.pixelColor(redAt).name()));
    QVERIFY2(test::near(image.pixelColor(blueAt), Qt::blue), qPrintable(image.pixelColor(blueAt).name()));
    QVERIFY(!test::openInProcess(jpeg));
  }

  void largePhotographDecodedAtTheAreaSize() {
    // 6000 x 4000 pixels (24 megapixels): decoded whole it would take 96 MB.
    const QString jpeg = file(QStringLiteral("large.jpg"));
    QImage big(6000, 4000, QImage::Format_RGB32);
    big.fill(QColor(30, 140, 60));
    QVERIFY(big.save(jpeg, "jpg", 80));
    // Frees the 96 MB image, so that only the preview's decoding is measured.
    big = QImage();
    const Preview shown = make(jpeg, QSize(600, 600));
    QCOMPARE(shown.fullSize, QSize(6000, 4000));
    // The scale is the smaller of 600 / 6000 and 600 / 4000, 0.1, which gives 600 x 400.
    QCOMPARE(shown.image.size(), QSize(600, 400));
    QVERIFY(std::abs(shown.scale - 0.1) < 1e-9);
  }

  void imageTooBigToDecode() {
    // A PNG whose header says 30,000 x 30,000 pixels (3.6 GB decoded),
    // followed by an empty data chunk and the end.
    auto chunk = [](const QByteArray& type, const QByteArray& data) {
      QByteArray out;
      // The chunk length is four bytes, high byte first, and it counts the data only.
      for (int shift = 24; shift >= 0; shift -= 8) out += char((quint32(data.size()) >> shift) & 0xFF);
      const QByteArray body = type + data;
      quint32 crc = 0xFFFFFFFFu;
      for (const char c : body) {
        crc ^= static_cast<unsigned char>(c);
        // The CRC-32 that PNG requires, computed bit by bit over the type and the data, and stored
        // after them.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
      }
      crc ^= 0xFFFFFFFFu;
      out += body;
      for (int shift = 24; shift >= 0; shift -= 8) out += char((crc >> shift) & 0xFF);
      return out;
    };
    QByteArray header;
    for (int i = 0; i < 2; ++i) header += QByteArray("\0\0\x75\x30", 4);  // 30000
    header += QByteArray("\x08\x02\0\0\0", 5);
    const QByteArray png = QByteArray("\x89PNG\r\n\x1A\n", 8) + chunk("IHDR", header) + chunk("IDAT", QByteArray()) +
                           chunk("IEND", QByteArray());
    const QString path = file(QStringLiteral("huge.png"));
    test::writeFile(path, png);
    const Preview shown = make(path);
    // 30,000 x 30,000 pixels at four bytes each would be 3.6 GB, so the header alone has to be
    // enough for the preview to refuse the image.
    QCOMPARE(int(shown.kind), int(Preview::Kind::Message));
    QCOMPARE(shown.message, QStringLiteral("This image is too big to be previewed (30000 x 30000 pixels)."));
  }

  void imageZoomed() {
    const QString png = file(QStringLiteral("zoomed.png"));
    QVERIFY(test::halves(200, 100, Qt::red, Qt::blue).save(png));
    PreviewRequest request;
    request.path = png;
    request.area = QSize(100, 100);
    request.fit = Fit::Scale;
    request.scale = 1.5;
    const Preview shown = preview::makePreview(request);
    // At scale 1.5 the 200 x 100 image becomes 300 x 150, larger than the 100 x 100 area, because
    // Fit::Scale does not fit to the area.
    QCOMPARE(shown.image.size(), QSize(300, 150));
  }

  void texts_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("UTF-8") << QByteArray("caf\xC3\xA9 cr\xC3\xA8me\n") << QStringLiteral("café crème\n");
    QTest::newRow("UTF-8 with a mark") << QByteArray("\xEF\xBB\xBF\xC3\xA9t\xC3\xA9") << QStringLiteral("été");
    QTest::newRow("Windows-1252") << QByteArray("caf\xE9 \x80 5") << QStringLiteral("café € 5");
    QTest::newRow("UTF-16 LE") << QByteArray("\xFF\xFEh\0\xE9\0", 6) << QStringLiteral("hé");
    // An empty file is still a text preview, with empty text.
    QTest::newRow("empty") << QByteArray() << QString();
  }
  void texts() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    // Each row gets its own file, named after its data tag.
    const QString path = file(QStringLiteral("%1.txt").arg(QTest::currentDataTag()));
    test::writeFile(path, bytes);
    const Preview shown = make(path);
    QCOMPARE(int(shown.kind), int(Preview::Kind::Text));
    QCOMPARE(shown.text, text);
    QVERIFY(!shown.truncated);
  }

  void longTextCutAtItsStart_data() {
    QTest::addColumn<int>("asciiBefore");
    QTest::addColumn<bool>("truncated");
    // "é" is two bytes; the cut at 256 KB falls before it, inside it, or after.
    QTest::newRow("cut inside a character") << int(preview::kTextBytes - 1) << true;
    QTest::newRow("cut after a character") << int(preview::kTextBytes - 2) << true;
    // kTextBytes - 2 ASCII bytes plus the two-byte "é" fill the limit exactly, with nothing after
    // them, so nothing is cut.
    QTest::newRow("exactly the limit") << int(preview::kTextBytes - 2) << false;
  }
  void longTextCutAtItsStart() {
    QFETCH(int, asciiBefore);
    QFETCH(bool, truncated);
    QByteArray bytes(asciiBefore, 'a');
    bytes += "\xC3\xA9";
    // The 1000 trailing bytes push the file past the limit only in the truncated rows.
    if (truncated) bytes += QByteArray(1000, 'b');
    const QString path = file(QStringLiteral("long.txt"));
    test::writeFile(path, bytes);
    const Preview shown = make(path);
    QCOMPARE(int(shown.kind), int(Preview::Kind::Text));
    QCOMPARE(shown.truncated, truncated);
    // Still read as UTF-8: no legacy code page letters from a cut character.
    QVERIFY(!shown.text.contains(QChar(0x00C3)));
    QCOMPARE(shown.text.startsWith(QString(asciiBefore, u'a')), true);
    // The "é" survives only when it ends at or before the cut: kTextBytes - 2 + 2 does, kTextBytes
    // - 1 + 2 does not.
    QCOMPARE(shown.text.contains(u'é'), asciiBefore + 2 <= preview::kTextBytes);
    QVERIFY(shown.text.size() <= preview::kTextBytes);
  }

  void otherFilesDescribed() {
    const QString path = file(QStringLiteral("data.bin"));
    test::writeFile(path, QByteArray("\x00\x01\x02\x03\xFF\xFE\x00\x00", 8));
    const Preview shown = make(path);
    QCOMPARE(int(shown.kind), int(Preview::Kind::Other));
    // The size is the file's byte count, 8 here.
    QCOMPARE(shown.size, 8);
    QVERIFY(!shown.typeName.isEmpty());
    QVERIFY(shown.modified.isValid());
    QVERIFY(!test::openInProcess(path));
  }

  void failuresAreMessages_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("fileLimit");
    QTest::addColumn<QString>("message");
    QTest::newRow("damaged PDF") << "damaged.pdf" << QByteArray("%PDF-1.4\n1 0 obj << /Type /Catalog garbage\n%%EOF")
                                 << qint64(0) << "This PDF is damaged and cannot be shown.";
    // Rows built by the test itself carry empty bytes; their files are made in the branches of the
    // test.
    QTest::newRow("PDF cut short") << "cut.pdf" << QByteArray() << qint64(0) << "This PDF is damaged and cannot be shown.";
    QTest::newRow("locked PDF") << "locked.pdf" << QByteArray() << qint64(0)
                                << "This PDF is protected by a password and cannot be shown.";
    QTest::newRow("PNG cut short") << "cut.png" << QByteArray() << qint64(0) << "This image is damaged and cannot be shown.";
    QTest::newRow("PNG without pixels") << "header.png" << QByteArray("\x89PNG\r\n\x1A\n", 8) << qint64(0)
                                        << "This image is damaged and cannot be shown.";
    QTest::newRow("missing") << "missing.pdf" << QByteArray() << qint64(0) << "The file is no longer there.";
    // The two-page PDF is a few kilobytes, over the 1000-byte limit; its size is shown in MB with
    // one decimal.
    QTest::newRow("too big") << "big.pdf" << QByteArray() << qint64(1000)
                             << "This file is too big to be previewed (0.0 MB).";
  }
  void failuresAreMessages() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, fileLimit);
    QFETCH(QString, message);
    const QString path = file(name);
    if (name == "cut.pdf" || name == "big.pdf") {
      test::writePdf(path, 2);
      // Cut to a third, the PDF loses the cross reference table at its end.
      if (name == "cut.pdf") QVERIFY(QFile::resize(path, QFileInfo(path).size() / 3));
    } else if (name == "cut.png") {
      // Noise, so the compressed pixels fill the file and a cut loses rows.
      QImage noise(300, 300, QImage::Format_RGB32);
      for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 300; ++x) noise.setPixel(x, y, qRgb((x * 7919 + y * 104729) % 251, (x * y) % 253, (x ^ y) & 0xFF));
      QVERIFY(noise.save(path, "png"));
      // Half of the compressed noise is cut away, so rows of pixels are lost.
      QVERIFY(QFile::resize(path, QFileInfo(path).size() / 2));
    } else if (name == "locked.pdf") {
      test::writeLockedPdf(path);
    } else if (name != "missing.pdf") {
      test::writeFile(path, bytes);
    }
    PreviewRequest request;
    request.path = path;
    request.area = QSize(300, 300);
    // Only positive limits are set; otherwise the request keeps its own default.
    if (fileLimit > 0) request.fileBytesLimit = fileLimit;
    const Preview shown = preview::makePreview(request);
    QCOMPARE(int(shown.kind), int(Preview::Kind::Message));
    if (name == "big.pdf")
      QCOMPARE(shown.message, QStringLiteral("This file is too big to be previewed (%1 MB).")
                                  .arg(QString::number(QFileInfo(path).size() / 1048576.0, 'f', 1)));
    else
      QCOMPARE(shown.message, message);
    // A failure carries only its message, with no image.
    QVERIFY(shown.image.isNull());
    QVERIFY(!test::openInProcess(path));
  }

  void cancelledBeforeRendering() {
    const QString pdf = file(QStringLiteral("cancelled.pdf"));
    test::writePdf(pdf, 2);
    PreviewRequest request;
    request.path = pdf;
    // The flag is already set when the call starts, so the result is Nothing and no page is
    // rendered.
    const std::atomic<bool> cancelled{true};
    const Preview shown = preview::makePreview(request, &cancelled);
    QCOMPARE(int(shown.kind), int(Preview::Kind::Nothing));
    QVERIFY(shown.image.isNull());
  }

  void pagesTurnAfterTheFileIsGone() {
    const QString pdf = file(QStringLiteral("gone.pdf"));
    test::writePdf(pdf, 3);
    const Preview first = make(pdf);
    QCOMPARE(first.pageCount, 3);
    // bytes holds the PDF's content read in by the first call, which lets later pages be rendered
    // from memory.
    QVERIFY(!first.bytes.isEmpty());
    QVERIFY(QFile::remove(pdf));
    PreviewRequest request;
    request.path = pdf;
    request.area = QSize(400, 300);
    request.page = 2;
    // With the bytes passed back, page 2 is rendered although the path is gone.
    request.bytes = first.bytes;
    const Preview third = preview::makePreview(request);
    QCOMPARE(int(third.kind), int(Preview::Kind::Pdf));
    QCOMPARE(third.page, 2);
    QVERIFY(!third.image.isNull());
    // Without the bytes, the file is missed.
    QCOMPARE(make(pdf).message, QStringLiteral("The file is no longer there."));
  }
};

QVO_TEST_MAIN(PreviewRenderTest)
#include "tst_previewrender.moc"
