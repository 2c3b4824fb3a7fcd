// The scanning layer on SANE's virtual scanners: listing, the options as the
// device offers them, frames of every kind, the statuses in words (made by
// the backend's own failure switch), a feeder that runs out, a cancel half
// way, a scanner that is gone; then the pages written as one PDF and read
// back with poppler's tools, and a name that is already taken.
#include "saneconfig.h"
#include "testmain.h"
#include "catalogue.h"
#include "trees.h"

#include "scanning/sanelayer.h"
#include "scanning/scanpages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <cerrno>
#include <cmath>
#include <unistd.h>

using namespace qvo;
using namespace qvo::scan;

class SaneLayerTest : public QObject {
  Q_OBJECT

  // Made once the test runs as an ordinary user, who can then remove it.
  std::unique_ptr<test::SaneConfig> config_;

  static std::unique_ptr<Device> openFirst() {
    QString error;
    std::unique_ptr<Device> d = Device::open(QStringLiteral("test:0"), &error);
    if (!d) qWarning() << error;
    return d;
  }
  // Pixels across the test area at a resolution, as a scanner counts them.
  static double pixels(double mm, double dpi) { return mm / 25.4 * dpi; }

  static ScanPage scanned(Device& d, Frame::Kind* kind = nullptr) {
    Frame frame;
    const ScanOutcome outcome = d.scanPage(&frame, {}, nullptr);
    d.endScan();
    if (outcome.result != ScanOutcome::Result::Page) qWarning() << outcome.message;
    if (kind) *kind = frame.kind;
    return pageOfFrame(frame);
  }

 private slots:
  void initTestCase() {
    QVERIFY2(test::dropRootPrivileges(), "cannot become an ordinary user");
    config_ = std::make_unique<test::SaneConfig>();
    QVERIFY(config_->ok());
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty(), "pdfinfo (poppler-utils) is missing");
    // Nothing starts libsane before the layer is first used.
    QVERIFY(!saneStarted());
    QCOMPARE(saneInitCount(), 0);
  }
  void init() { QVERIFY(test::resetVirtualScanners()); }

  void listsTheVirtualScannersAndStartsOnce() {
    QCOMPARE(saneInitCount(), 1);
    const DeviceList first = listDevices();
    QCOMPARE(first.error, QString());
    QCOMPARE(first.devices.size(), 2);
    QCOMPARE(first.devices.at(0).name, QStringLiteral("test:0"));
    QCOMPARE(first.devices.at(1).name, QStringLiteral("test:1"));
    QCOMPARE(first.devices.at(0).label(), QStringLiteral("Noname frontend-tester (test:0)"));
    // Listing again and opening start nothing again.
    QCOMPARE(listDevices().devices.size(), 2);
    QVERIFY(openFirst() != nullptr);
    QVERIFY(saneStarted());
    QCOMPARE(saneInitCount(), 1);
    // Once it is started, a backend's reader writing into a pipe the program
    // closed gets EPIPE; the program lives on.
    int ends[2];
    QCOMPARE(::pipe(ends), 0);
    ::close(ends[0]);
    QCOMPARE(::write(ends[1], "x", 1), ssize_t(-1));
    QCOMPARE(errno, EPIPE);
    ::close(ends[1]);
  }

  void optionsAsTheDeviceOffersThem() {
    std::unique_ptr<Device> d = openFirst();
    QVERIFY(d);
    const std::optional<OptionChoices> resolution = d->option(QStringLiteral("resolution"));
    QVERIFY(resolution);
    QCOMPARE(int(resolution->kind), int(OptionChoices::Kind::Range));
    QCOMPARE(resolution->min, 1.0);
    QCOMPARE(resolution->max, 1200.0);
    QCOMPARE(resolution->current.toDouble(), 50.0);
    const std::optional<OptionChoices> mode = d->option(QStringLiteral("mode"));
    QVERIFY(mode);
    QCOMPARE(int(mode->kind), int(OptionChoices::Kind::Texts));
    QCOMPARE(mode->texts, (QStringList{"Gray", "Color"}));
    QCOMPARE(mode->current.toString(), QStringLiteral("Gray"));
    const std::optional<OptionChoices> source = d->option(QStringLiteral("source"));
    QVERIFY(source);
    QCOMPARE(source->texts, (QStringList{"Flatbed", "Automatic Document Feeder"}));
    const std::optional<OptionChoices> depth = d->option(QStringLiteral("depth"));
    QVERIFY(depth);
    QCOMPARE(int(depth->kind), int(OptionChoices::Kind::Numbers));
    QCOMPARE(depth->numbers, (QList<double>{1, 8, 16}));
    QVERIFY(!d->option(QStringLiteral("no-such-option")));

    QString error;
    QVERIFY(d->setOption(QStringLiteral("resolution"), 75.0, &error));
    QCOMPARE(d->option(QStringLiteral("resolution"))->current.toDouble(), 75.0);
    QVERIFY(d->setOption(QStringLiteral("mode"), QStringLiteral("Color"), &error));
    QCOMPARE(d->option(QStringLiteral("mode"))->current.toString(), QStringLiteral("Color"));
    QVERIFY(!d->setOption(QStringLiteral("mode"), QStringLiteral("Sepia"), &error));
    QCOMPARE(error, QStringLiteral("The scanner refused a setting or a request."));
    QVERIFY(!d->setOption(QStringLiteral("no-such-option"), 1, &error));
    QCOMPARE(error, QStringLiteral("The scanner does not support this operation."));
  }

  void framesOfEveryKind_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("depth");
    QTest::addColumn<double>("dpi");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("format");
    QTest::newRow("grey 8 bits") << "Gray" << 8 << 50.0 << int(Frame::Kind::Gray) << int(QImage::Format_Grayscale8);
    QTest::newRow("grey 16 bits") << "Gray" << 16 << 60.0 << int(Frame::Kind::Gray) << int(QImage::Format_Grayscale8);
    QTest::newRow("colour") << "Color" << 8 << 75.0 << int(Frame::Kind::Color) << int(QImage::Format_RGB888);
    QTest::newRow("colour 16 bits") << "Color" << 16 << 40.0 << int(Frame::Kind::Color) << int(QImage::Format_RGB888);
    QTest::newRow("line art") << "Gray" << 1 << 100.0 << int(Frame::Kind::LineArt) << int(QImage::Format_Mono);
  }
  void framesOfEveryKind() {
    QFETCH(QString, mode);
    QFETCH(int, depth);
    QFETCH(double, dpi);
    QFETCH(int, kind);
    QFETCH(int, format);
    std::unique_ptr<Device> d = openFirst();
    QVERIFY(d);
    QVERIFY(d->setOption(QStringLiteral("mode"), mode, nullptr));
    QVERIFY(d->setOption(QStringLiteral("depth"), depth, nullptr));
    QVERIFY(d->setOption(QStringLiteral("resolution"), dpi, nullptr));
    Frame::Kind got;
    const ScanPage page = scanned(*d, &got);
    QCOMPARE(int(got), kind);
    QCOMPARE(int(page.image.format()), format);
    QCOMPARE(page.lineArt, kind == int(Frame::Kind::LineArt));
    QCOMPARE(page.dpi, dpi);
    QVERIFY2(std::abs(page.image.width() - pixels(test::kAreaWidthMm, dpi)) <= 1.0, qPrintable(QString::number(page.image.width())));
    QVERIFY2(std::abs(page.image.height() - pixels(test::kAreaHeightMm, dpi)) <= 1.0, qPrintable(QString::number(page.image.height())));
    // The grid is black lines on white: both are there, and nothing else in grey.
    QSet<QRgb> colours;
    for (int y = 0; y < page.image.height(); y += 3)
      for (int x = 0; x < page.image.width(); x += 3) colours.insert(page.image.pixel(x, y) & 0xFFFFFF);
    QVERIFY(colours.contains(0x000000));
    QVERIFY(colours.contains(0xFFFFFF));
  }

  void statusesInWords_data() {
    QTest::addColumn<QString>("returned");
    QTest::addColumn<QString>("text");
    QTest::newRow("busy") << "SANE_STATUS_DEVICE_BUSY"
                          << "The scanner is busy. Wait until it is free, or close the program that uses it, and try again.";
    QTest::newRow("jammed") << "SANE_STATUS_JAMMED" << "The scanner's feeder is jammed. Clear the paper path and try again.";
    QTest::newRow("unplugged") << "SANE_STATUS_IO_ERROR"
                               << "The scanner was unplugged or cannot be reached. Check its cable or network and its "
                                  "power, and try again.";
    QTest::newRow("cover") << "SANE_STATUS_COVER_OPEN" << "The scanner's cover is open. Close it and try again.";
    QTest::newRow("memory") << "SANE_STATUS_NO_MEM"
                            << "There is not enough memory for the scan. Choose a lower resolution and try again.";
    QTest::newRow("denied") << "SANE_STATUS_ACCESS_DENIED"
                            << "The scanner refused access. Check that your user account may use scanners.";
  }
  void statusesInWords() {
    QFETCH(QString, returned);
    QFETCH(QString, text);
    std::unique_ptr<Device> d = openFirst();
    QVERIFY(d);
    // The backend's own switch: its reads answer this status.
    QVERIFY(d->setOption(QStringLiteral("read-return-value"), returned, nullptr));
    Frame frame;
    // The failed read makes the scan cancel the virtual scanner, which cancels
    // its reader thread at once, asynchronously: cancelled while it still
    // allocates its buffers, that thread never ends (the allocator's lock
    // stays taken) and the cancel waits for it for ever. It was seen on a
    // loaded machine. The reader is given a moment to start before the first
    // read (the progress is told once before it).
    const ScanOutcome outcome = d->scanPage(&frame, [](int) { QThread::msleep(200); }, nullptr);
    QCOMPARE(int(outcome.result), int(ScanOutcome::Result::Failed));
    QCOMPARE(outcome.message, text);
    QCOMPARE(frame.pixels.size(), 0);
    // Once the fault is gone the same handle scans again.
    QVERIFY(d->setOption(QStringLiteral("read-return-value"), QStringLiteral("Default"), nullptr));
    QVERIFY(!scanned(*d).image.isNull());
  }

  void everyStatusHasASentence() {
    for (int status = 1; status <= 13; ++status) {
      const QString text = statusText(status);
      QVERIFY(!text.isEmpty());
      QVERIFY2(!text.contains(QStringLiteral("unknown")), qPrintable(QString::number(status)));
    }
    QCOMPARE(statusText(0), QString());
    QCOMPARE(statusText(99), QStringLiteral("The scanner reported an unknown error (code 99)."));
  }

  void feederRunsOut() {
    std::unique_ptr<Device> d = openFirst();
    QVERIFY(d);
    QVERIFY(d->setOption(QStringLiteral("source"), QStringLiteral("Automatic Document Feeder"), nullptr));
    int pages = 0;
    ScanOutcome outcome;
    for (int i = 0; i < 50; ++i) {
      Frame frame;
      outcome = d->scanPage(&frame, {}, nullptr);
      if (outcome.result != ScanOutcome::Result::Page) break;
      QVERIFY(!pageOfFrame(frame).image.isNull());
      ++pages;
    }
    d->endScan();
    QCOMPARE(int(outcome.result), int(ScanOutcome::Result::NoMorePages));
    QVERIFY2(pages > 1 && pages < 50, qPrintable(QString::number(pages)));
    QCOMPARE(outcome.message, QStringLiteral("The scanner's feeder is empty. Put the pages in the feeder and try again."));
  }

  void cancelHalfWay() {
    std::unique_ptr<Device> d = openFirst();
    QVERIFY(d);
    // Small slow reads, so that the page takes many of them.
    QVERIFY(d->setOption(QStringLiteral("read-limit"), true, nullptr));
    QVERIFY(d->setOption(QStringLiteral("read-limit-size"), 512, nullptr));
    QVERIFY(d->setOption(QStringLiteral("read-delay"), true, nullptr));
    QVERIFY(d->setOption(QStringLiteral("read-delay-duration"), 2000, nullptr));
    std::atomic_bool cancel = false;
    QList<int> seen;
    Frame frame;
    const ScanOutcome outcome = d->scanPage(&frame, [&](int percent) {
      seen << percent;
      if (percent >= 30) cancel = true;
    }, &cancel);
    QCOMPARE(int(outcome.result), int(ScanOutcome::Result::Cancelled));
    QCOMPARE(outcome.message, QStringLiteral("The scan was cancelled."));
    QVERIFY(!seen.isEmpty());
    QVERIFY2(seen.last() >= 30 && seen.last() < 100, qPrintable(QString::number(seen.last())));
    QCOMPARE(frame.pixels.size(), 0);
    // The device is free for the next page.
    QVERIFY(d->setOption(QStringLiteral("read-delay"), false, nullptr));
    QVERIFY(!scanned(*d).image.isNull());
  }

  void scannerThatIsGone() {
    // A name listed once whose scanner is no longer there.
    QString error;
    QVERIFY(!Device::open(QStringLiteral("test:7"), &error));
    QCOMPARE(error, QStringLiteral("The scanner was unplugged or cannot be reached. Check its cable or network and its "
                                   "power, and try again."));
    QVERIFY(!Device::open(QStringLiteral("nosuchbackend:0"), &error));
    QCOMPARE(error, statusText(9));
    // A handle closed under the window: the scan fails in the same words.
    std::unique_ptr<Device> d = openFirst();
    QVERIFY(d);
    d->close();
    Frame frame;
    const ScanOutcome outcome = d->scanPage(&frame, {}, nullptr);
    QCOMPARE(int(outcome.result), int(ScanOutcome::Result::Failed));
    QCOMPARE(outcome.message, error);
    QVERIFY(!d->option(QStringLiteral("resolution")));
  }

  void twoPagesMakeOnePdf() {
    std::unique_ptr<Device> d = openFirst();
    QVERIFY(d);
    QVERIFY(d->setOption(QStringLiteral("resolution"), 50.0, nullptr));
    const ScanPage grey = scanned(*d);
    QVERIFY(d->setOption(QStringLiteral("mode"), QStringLiteral("Color"), nullptr));
    QVERIFY(d->setOption(QStringLiteral("resolution"), 75.0, nullptr));
    const ScanPage colour = scanned(*d);
    QVERIFY(d->setOption(QStringLiteral("mode"), QStringLiteral("Gray"), nullptr));
    QVERIFY(d->setOption(QStringLiteral("depth"), 1, nullptr));
    QVERIFY(d->setOption(QStringLiteral("resolution"), 100.0, nullptr));
    const ScanPage lineArt = scanned(*d);
    QVERIFY(!grey.image.isNull() && !colour.image.isNull() && lineArt.lineArt);

    QTemporaryDir folder;
    const QDateTime when(QDate(2026, 3, 9), QTime(7, 5, 4));
    const SaveOutcome saved = savePdf({grey, colour, lineArt}, folder.path(), when);
    QVERIFY2(saved.saved, qPrintable(saved.message));
    QCOMPARE(QFileInfo(saved.path).fileName(), QStringLiteral("Scan 2026-03-09 07-05-04.pdf"));
    QVERIFY(!saved.nameTaken);
    // Nothing else is left in the folder (no temporary file).
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Scan 2026-03-09 07-05-04.pdf"});

    const test::PdfPages pdf = test::pdfPages(saved.path);
    QCOMPARE(pdf.count, 3);
    QCOMPARE(pdf.sizes.size(), 3);
    // Each page is the scan area at its own resolution: 80 x 100 mm, within
    // the one pixel a scanner rounds away and the half point the PDF's page
    // box is rounded to.
    const double dpis[] = {50, 75, 100};
    for (int i = 0; i < 3; ++i) {
      const double slack = 72.0 / dpis[i] + 0.5;
      QVERIFY2(std::abs(pdf.sizes[i].width() - test::kAreaWidthMm / 25.4 * 72) <= slack,
               qPrintable(QStringLiteral("page %1: %2 x %3 pt").arg(i).arg(pdf.sizes[i].width()).arg(pdf.sizes[i].height())));
      QVERIFY2(std::abs(pdf.sizes[i].height() - test::kAreaHeightMm / 25.4 * 72) <= slack,
               qPrintable(QStringLiteral("page %1: %2 x %3 pt").arg(i).arg(pdf.sizes[i].width()).arg(pdf.sizes[i].height())));
    }
    // The pictures at their scanned size: JPEG for grey and colour, line
    // art kept one bit a pixel and lossless.
    const QList<test::PdfImage> images = test::pdfImages(saved.path);
    QCOMPARE(images.size(), 3);
    QCOMPARE(images[0].encoding, QStringLiteral("jpeg"));
    QCOMPARE(QSize(images[0].width, images[0].height), grey.image.size());
    QCOMPARE(images[1].encoding, QStringLiteral("jpeg"));
    QCOMPARE(images[1].colour, QStringLiteral("rgb"));
    QCOMPARE(QSize(images[1].width, images[1].height), colour.image.size());
    QCOMPARE(images[2].encoding, QStringLiteral("image"));
    QCOMPARE(QSize(images[2].width, images[2].height), lineArt.image.size());
    // Every dot of the line art comes back as it was scanned.
    QVERIFY(!test::popplerOutput(QStringLiteral("pdfimages"), {QStringLiteral("-png"), QStringLiteral("-f"), QStringLiteral("3"),
                                                              saved.path, folder.filePath("back")})
                 .isNull());
    const QImage back(folder.filePath("back-000.png"));
    QCOMPARE(back.size(), lineArt.image.size());
    QCOMPARE(back.convertToFormat(QImage::Format_RGB32), lineArt.image.convertToFormat(QImage::Format_RGB32));
  }

  void turnedPageSwapsItsSides() {
    std::unique_ptr<Device> d = openFirst();
    QVERIFY(d);
    QVERIFY(d->setOption(QStringLiteral("depth"), 1, nullptr));
    const ScanPage page = scanned(*d);
    const ScanPage right = rotated(page, 1);
    QCOMPARE(right.image.size(), page.image.size().transposed());
    QCOMPARE(right.image.format(), QImage::Format_Mono);
    QVERIFY(right.lineArt);
    QCOMPARE(right.dpi, page.dpi);
    // The top left corner goes to the top right.
    QCOMPARE(right.image.pixel(right.image.width() - 1, 0), page.image.pixel(0, 0));
    QCOMPARE(rotated(right, -1).image, page.image);
    QCOMPARE(rotated(page, 4).image, page.image);
    QCOMPARE(pageSizeInPoints(right), pageSizeInPoints(page).transposed());
  }

  void nameTakenIsNeverReplaced() {
    std::unique_ptr<Device> d = openFirst();
    QVERIFY(d);
    const ScanPage page = scanned(*d);
    QTemporaryDir folder;
    const QDateTime when(QDate(2026, 12, 31), QTime(23, 59, 58));
    const QString taken = folder.filePath("Scan 2026-12-31 23-59-58.pdf");
    test::writeFile(taken, "the user's own file");
    const SaveOutcome second = savePdf({page}, folder.path(), when);
    QVERIFY2(second.saved, qPrintable(second.message));
    QVERIFY(second.nameTaken);
    QCOMPARE(second.path, folder.filePath("Scan 2026-12-31 23-59-58 (2).pdf"));
    const SaveOutcome third = savePdf({page}, folder.path(), when);
    QCOMPARE(third.path, folder.filePath("Scan 2026-12-31 23-59-58 (3).pdf"));
    QFile kept(taken);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("the user's own file"));
    QCOMPARE(test::pdfPages(second.path).count, 1);
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
  }

  void folderRefusingTheFile_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("read-only") << "read-only";
    QTest::newRow("vanished") << "vanished";
  }
  void folderRefusingTheFile() {
    QFETCH(QString, kind);
    std::unique_ptr<Device> d = openFirst();
    QVERIFY(d);
    const ScanPage page = scanned(*d);
    QTemporaryDir root;
    const QString folder = root.filePath("Letters");
    QVERIFY(QDir().mkpath(folder));
    if (kind == u"read-only") QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    if (kind == u"vanished") QVERIFY(QDir(folder).removeRecursively());
    const SaveOutcome outcome = savePdf({page}, folder, QDateTime::currentDateTime());
    QVERIFY(!outcome.saved);
    QVERIFY2(outcome.message.startsWith(QStringLiteral("The scan could not be saved in ") + folder + QStringLiteral(": ")),
             qPrintable(outcome.message));
    if (kind == u"vanished") QCOMPARE(outcome.message, QStringLiteral("The scan could not be saved in ") + folder +
                                                           QStringLiteral(": the folder does not exist."));
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
};

QVO_TEST_MAIN(SaneLayerTest)
#include "tst_sanelayer.moc"
