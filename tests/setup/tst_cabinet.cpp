// Cabinets made with gcab, read and extracted through libarchive, and checked
// with cabextract as a second reader; the release cabinet of this build.
#include "setupfixture.h"

#include "catalogue.h"
#include "platform/versioninfo.h"
#include "setup/cabinet.h"
#include "setup/release.h"

#include <QRegularExpression>
#include <QtTest>

using namespace qvo::setup;
using qvo::test::CabItems;

namespace {

// Four items, in this cabinet order. The second is 20000 bytes of 'q'. Extraction is expected to
// report progress once per item, so four items give 25, 50, 75 and 100 percent.
CabItems smallRelease() {
  return {{QStringLiteral("EULA.txt"), QByteArray("agreement\n")},
          {QStringLiteral("Quarvo"), QByteArray(20000, 'q')},
          {QStringLiteral("XX/notes.txt"), QByteArray("notes\n")},
          {QStringLiteral("Programs/WikidPad/WikidPad"), QByteArray("viewer")}};
}

// Items expected to be extracted with mode 0755. Every other item must come out as 0644.
const QSet<QString> kPrograms{QStringLiteral("Quarvo"), QStringLiteral("Programs/WikidPad/WikidPad")};

// Runs the cabextract program found at the path QVO_CABEXTRACT. It is true only on exit code 0.
// With "-t" it checks every item without writing any file, and the listing goes to output.
bool cabextract(const QStringList& args, QString* output = nullptr) {
  return qvo::test::runTool(QStringLiteral(QVO_CABEXTRACT), args, {}, output);
}

// Gathers every entry below folder, including hidden and system entries and the folders
// themselves, as '/'-separated relative paths. They are sorted so that a comparison does not
// depend on the order in which the directory is walked.
QStringList entriesBelow(const QString& folder) {
  QStringList names;
  QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) names << QDir(folder).relativeFilePath(it.next());
  names.sort();
  return names;
}

}  // namespace

class TestCabinet : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void itemsInOrderAndHeaderSize();
  void extractsEveryItemWithItsMode();
  void progressCanStopTheExtraction();
  void itemsThatWouldLeaveTheTargetAreRefused_data();
  void itemsThatWouldLeaveTheTargetAreRefused();
  void damagedDataFailsTheExtraction();
  void releaseCabinetMatchesWhatTheSetupExpects();
  void setupProgramNeedsNoLibraryOfTheOrganizer();

 private:
  // Replaced in init before each test, which removes the previous test's folder and everything in
  // it.
  std::unique_ptr<QTemporaryDir> dir_;
  QString cab_;
  QString target_;
};

void TestCabinet::init() {
  dir_ = std::make_unique<QTemporaryDir>();
  cab_ = dir_->filePath(QStringLiteral("test.cab"));
  // The target sits one level below MyCBD, so a test can check that nothing was written beside it.
  target_ = dir_->filePath(QStringLiteral("MyCBD/Quarvo"));
  QVERIFY(QDir().mkpath(target_));
}

void TestCabinet::itemsInOrderAndHeaderSize() {
  CabItems items = smallRelease();
  std::swap(items[0], items[3]);  // any order gcab is given is kept
  QVERIFY(qvo::test::makeCabinet(cab_, items));
  QString error;
  const std::optional<QStringList> read = cabinetItems(cab_, &error);
  QVERIFY2(read, qPrintable(error));
  // After the swap, the items read back are in the order they were given to gcab, not sorted.
  QCOMPARE(*read, (QStringList{"Programs/WikidPad/WikidPad", "Quarvo", "XX/notes.txt", "EULA.txt"}));
  // The size recorded in the header must equal the number of bytes actually on disk.
  QCOMPARE(cabinetHeaderSize(cab_), std::optional<quint32>(quint32(QFileInfo(cab_).size())));
  QString listing;
  QVERIFY(cabextract({QStringLiteral("-t"), cab_}, &listing));
  QVERIFY(listing.contains(QStringLiteral("Programs/WikidPad/WikidPad  OK")));

  QFile text(dir_->filePath(QStringLiteral("not.cab")));
  QVERIFY(text.open(QIODevice::WriteOnly));
  text.write("MSCF");  // too short for a header
  text.close();
  // A four-byte file that starts with the signature yields neither a header size nor an item list.
  // cabinetItems must also fill error.
  QCOMPARE(cabinetHeaderSize(text.fileName()), std::nullopt);
  QVERIFY(!cabinetItems(text.fileName(), &error));
  QVERIFY(!error.isEmpty());
}

void TestCabinet::extractsEveryItemWithItsMode() {
  const CabItems items = smallRelease();
  QVERIFY(qvo::test::makeCabinet(cab_, items));
  QList<int> reports;
  QString error;
  const ExtractResult r = extractCabinet(cab_, ExtractOptions{target_, kPrograms, [&](int p) {
                                                                reports << p;
                                                                return true;
                                                              }},
                                         &error);
  QVERIFY2(r == ExtractResult::Done, qPrintable(error));
  // One report per item, in percent of the four items.
  QCOMPARE(reports, (QList<int>{25, 50, 75, 100}));
  for (const auto& [name, bytes] : items) {
    QFile f(target_ + u'/' + name);
    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(name));
    QCOMPARE(f.readAll(), bytes);
    QCOMPARE(qvo::test::modeOf(f.fileName()), kPrograms.contains(name) ? 0755u : 0644u);
  }
  // Only the target and its contents exist below MyCBD. The folders XX and Programs/WikidPad were
  // made as needed, and nothing landed beside the target.
  QCOMPARE(entriesBelow(dir_->filePath(QStringLiteral("MyCBD"))),
           (QStringList{"Quarvo", "Quarvo/EULA.txt", "Quarvo/Programs", "Quarvo/Programs/WikidPad",
                        "Quarvo/Programs/WikidPad/WikidPad", "Quarvo/Quarvo", "Quarvo/XX", "Quarvo/XX/notes.txt"}));
  // The calling thread's current folder is its own again.
  QCOMPARE(QDir::currentPath(), QDir(QStringLiteral(".")).absolutePath());
}

void TestCabinet::progressCanStopTheExtraction() {
  QVERIFY(qvo::test::makeCabinet(cab_, smallRelease()));
  QString error;
  int reports = 0;
  // The callback returns true on the first report (1 < 2) and false on the second (2 < 2). The
  // extraction therefore stops after its second item: only EULA.txt and Quarvo reach the target.
  const ExtractResult r = extractCabinet(cab_, ExtractOptions{target_, kPrograms, [&](int) { return ++reports < 2; }}, &error);
  QCOMPARE(int(r), int(ExtractResult::Stopped));
  QCOMPARE(reports, 2);
  QCOMPARE(entriesBelow(target_), (QStringList{"EULA.txt", "Quarvo"}));
}

void TestCabinet::itemsThatWouldLeaveTheTargetAreRefused_data() {
  QTest::addColumn<QByteArray>("storedAs");   // what the stored name "XX\notes.txt" is turned into
  QTest::addColumn<QString>("onDisk");        // what the target holds before
  // patchCabinet needs a replacement of the same length. "XX\notes.txt" is 12 bytes, and so is
  // each replacement here. The last two rows keep the name, and the danger lies in what the target
  // already holds.
  QTest::newRow("parent folder") << QByteArray("..\\notes.txt") << QString();
  QTest::newRow("absolute path") << QByteArray("\\X\\notes.txt") << QString();
  QTest::newRow("dot folder") << QByteArray(".\\\\notes.txt") << QString();
  QTest::newRow("link on the way") << QByteArray("XX\\notes.txt") << QStringLiteral("link");
  QTest::newRow("existing file") << QByteArray("XX\\notes.txt") << QStringLiteral("file");
}

void TestCabinet::itemsThatWouldLeaveTheTargetAreRefused() {
  QFETCH(QByteArray, storedAs);
  QFETCH(QString, onDisk);
  QVERIFY(qvo::test::makeCabinet(cab_, smallRelease()));
  // The cabinet stores paths with backslashes, so the patch looks for the backslash form of
  // XX/notes.txt.
  QVERIFY(qvo::test::patchCabinet(cab_, "XX\\notes.txt", storedAs));
  // cabextract reads the cabinet as sound: the danger is in the name alone.
  QVERIFY(cabextract({QStringLiteral("-t"), cab_}));
  const QString outside = dir_->filePath(QStringLiteral("outside"));
  QDir().mkpath(outside);
  // XX becomes a link to outside, so following it while writing XX/notes.txt would put the file
  // outside the target.
  if (onDisk == u"link") QVERIFY(QFile::link(outside, target_ + QStringLiteral("/XX")));
  if (onDisk == u"file") {
    QDir().mkpath(target_ + QStringLiteral("/XX"));
    QFile f(target_ + QStringLiteral("/XX/notes.txt"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("mine");
  }
  QString error;
  // No progress callback is given here.
  const ExtractResult r = extractCabinet(cab_, ExtractOptions{target_, kPrograms, {}}, &error);
  QCOMPARE(int(r), int(ExtractResult::Failed));
  QVERIFY(!error.isEmpty());
  // These check each way out: the link's destination, the folder one level up, and the absolute
  // path.
  QVERIFY(entriesBelow(outside).isEmpty());
  QVERIFY(!QFileInfo::exists(dir_->filePath(QStringLiteral("MyCBD/notes.txt"))));
  QVERIFY(!QFileInfo::exists(QStringLiteral("/X/notes.txt")));
  // An existing file is not overwritten: it keeps the four bytes written above.
  if (onDisk == u"file") {
    QFile f(target_ + QStringLiteral("/XX/notes.txt"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("mine"));
  }
}

void TestCabinet::damagedDataFailsTheExtraction() {
  QVERIFY(qvo::test::makeCabinet(cab_, smallRelease()));
  QFile f(cab_);
  QVERIFY(f.open(QIODevice::ReadWrite));
  QByteArray bytes = f.readAll();
  // XOR with the nonzero 0x5a always changes the byte. Because the length stays the same, the
  // header's size still matches the file.
  bytes[bytes.size() - 40] = char(bytes[bytes.size() - 40] ^ 0x5a);
  f.seek(0);
  f.write(bytes);
  f.close();
  // The table of items still reads: only the extraction finds the damage.
  QString error;
  QVERIFY(cabinetItems(cab_, &error));
  // The second reader finds the damage too.
  QVERIFY(!cabextract({QStringLiteral("-t"), cab_}));
  QCOMPARE(int(extractCabinet(cab_, ExtractOptions{target_, kPrograms, {}}, &error)), int(ExtractResult::Failed));
  // The damaged block's item is named (a checksum or the decompression fails).
  QVERIFY2(error.startsWith(QStringLiteral("EULA.txt: ")) || error.startsWith(QStringLiteral("Quarvo: ")), qPrintable(error));
}

void TestCabinet::releaseCabinetMatchesWhatTheSetupExpects() {
  const QString release = QStringLiteral(QVO_RELEASE_CABINET);
  // What the setup expects, compared with the release cabinet this build produced at
  // QVO_RELEASE_CABINET.
  const ExpectedCabinet expected = releaseCabinet();
  QString error;
  const std::optional<QStringList> items = cabinetItems(release, &error);
  QVERIFY2(items, qPrintable(error));
  QCOMPARE(*items, expected.items);
  QCOMPARE(items->mid(0, 6), (QStringList{"EULA.txt", "Quarvo", "Quarvo_1.2.0_Rev_1.html", "Quarvo_DB12.quarvo",
                                          "libfsaux.so", "libwikibind.so"}));
  QVERIFY(items->contains(QStringLiteral("Programs/WikidPad/WikidPad")));
  // The header's size, the file's size and the expected size must all be equal.
  QCOMPARE(cabinetHeaderSize(release), std::optional<quint32>(expected.size));
  QCOMPARE(QFileInfo(release).size(), qint64(expected.size));
  QVERIFY(cabextract({QStringLiteral("-t"), release}));

  // Extracting with releaseExecutables() must make the program, both libraries and the wiki viewer
  // executable, while the catalogue stays 0644.
  QCOMPARE(int(extractCabinet(release, ExtractOptions{target_, releaseExecutables(), {}}, &error)), int(ExtractResult::Done));
  for (const char* program : {"Quarvo", "libfsaux.so", "libwikibind.so", "Programs/WikidPad/WikidPad"})
    QCOMPARE(qvo::test::modeOf(target_ + u'/' + QLatin1String(program)), 0755u);
  QCOMPARE(qvo::test::modeOf(target_ + QStringLiteral("/Quarvo_DB12.quarvo")), 0644u);
  // The version is read from the program file, which is never run.
  const qvo::TEXEVersionData version = qvo::ReadVersionInfo(target_ + QStringLiteral("/Quarvo"));
  QCOMPARE(version.FileVersion, QStringLiteral("1.2.0.1"));
  QCOMPARE(version.ProductName, QStringLiteral("Quarvo"));
  QFile catalogue(target_ + QStringLiteral("/Quarvo_DB12.quarvo"));
  QVERIFY(catalogue.open(QIODevice::ReadOnly));
  // The extracted catalogue must equal the shipped one byte for byte.
  QVERIFY(catalogue.readAll() == qvo::test::shippedCatalogueBytes());
  // The user manual, with every picture it shows beside it.
  QFile manual(target_ + QStringLiteral("/Quarvo_1.2.0_Rev_1.html"));
  QVERIFY(manual.open(QIODevice::ReadOnly));
  const QString html = QString::fromUtf8(manual.readAll());
  QVERIFY(html.contains(QStringLiteral("User manual")));
  // Captures the value of each src attribute. Every picture named in the manual must be an item of
  // the cabinet and must be extracted as 0644.
  static const QRegularExpression picture(QStringLiteral("src=\"([^\"]+)\""));
  int pictures = 0;
  // ++pictures runs after each body, so it counts the matches. The final check needs at least one.
  for (auto it = picture.globalMatch(html); it.hasNext(); ++pictures) {
    const QString name = it.next().captured(1);
    QVERIFY2(items->contains(name), qPrintable(name));
    QCOMPARE(qvo::test::modeOf(target_ + u'/' + name), 0644u);
  }
  QVERIFY(pictures > 0);
}

void TestCabinet::setupProgramNeedsNoLibraryOfTheOrganizer() {
  // It runs from a folder holding nothing but itself and the cabinet.
  QString dynamic;
  QVERIFY(qvo::test::runTool(QStringLiteral("readelf"), {QStringLiteral("-d"), QStringLiteral(QVO_SETUP_PROGRAM)}, {}, &dynamic));
  // "(NEEDED)" shows the program does link libraries dynamically, so the absence of the
  // organizer's library names below is meaningful.
  QVERIFY(dynamic.contains(QStringLiteral("(NEEDED)")));
  for (const char* library : {"libwikibind", "libfsaux", "libqvocatalogue"})
    QVERIFY2(!dynamic.contains(QLatin1String(library)), library);
}

QTEST_GUILESS_MAIN(TestCabinet)
#include "tst_cabinet.moc"
