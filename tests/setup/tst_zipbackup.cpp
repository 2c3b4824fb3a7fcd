// The ZIP backup of an old program folder: written with deflate, read back by
// a second reader, and listed by unzip.
#include "setupfixture.h"

#include "setup/zipbackup.h"

#include <QtTest>
#include <sys/stat.h>

using namespace qvo::setup;

namespace {

// Makes the parent folders first, so one call can write a nested path such as
// Programs/WikidPad/WikidPad. If the open fails, QVERIFY marks the test failed and returns from
// this helper only, so the caller goes on.
void write(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// Runs the unzip program whose path is QVO_UNZIP, with no input. When output is given it receives
// what the tool printed. The result is runTool's success.
bool unzip(const QStringList& args, QString* output = nullptr) {
  return qvo::test::runTool(QStringLiteral(QVO_UNZIP), args, {}, output);
}

}  // namespace

class TestZipBackup : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void backupHoldsTheWholeFolder();
  void secondReaderFindsEveryDifference_data();
  void secondReaderFindsEveryDifference();
  void anExistingArchiveIsNeverReplaced();

 private:
  void makeOldFolder();
  std::unique_ptr<QTemporaryDir> dir_;
  QString folder_;
  QString zip_;
};

// QtTest calls init before each test function. Each test therefore gets a fresh temporary folder,
// and no archive exists unless the test writes one. The archive path is the folder path plus
// ".zip", so it sits beside the folder.
void TestZipBackup::init() {
  dir_ = std::make_unique<QTemporaryDir>();
  folder_ = dir_->filePath(QStringLiteral("Backup_Quarvo_1.1.0.4_2015-06-15_10-30-00"));
  zip_ = folder_ + QStringLiteral(".zip");
  makeOldFolder();
}

// Gives the backup one of each kind of entry: a large repetitive text file, a zero-filled file, a
// hidden file, nested folders, an empty file, an empty folder, a relative link and a named pipe.
void TestZipBackup::makeOldFolder() {
  QByteArray big;
  // 50000 decimal numbers joined by spaces make a long, repetitive text. The -v listing later
  // expects this file to be stored with deflate.
  for (int i = 0; i < 50000; ++i) big += QByteArray::number(i) + ' ';
  write(folder_ + QStringLiteral("/Quarvo"), big);
  // 70000 zero bytes followed by text. After extraction the file must match the source byte for
  // byte.
  write(folder_ + QStringLiteral("/Quarvo_DB11.quarvo"), QByteArray(70000, '\0') + "catalogue");
  write(folder_ + QStringLiteral("/.settings"), "hidden");
  write(folder_ + QStringLiteral("/Programs/WikidPad/WikidPad"), "viewer");
  write(folder_ + QStringLiteral("/Programs/WikidPad/empty.txt"), "");
  QVERIFY(QDir().mkpath(folder_ + QStringLiteral("/Empty")));
  // The link target is relative ("Quarvo"), so after extraction it points at the extracted Quarvo,
  // not at the source folder.
  QVERIFY(QFile::link(QStringLiteral("Quarvo"), folder_ + QStringLiteral("/Quarvo.link")));
  // A pipe is no file of an installation: it is left out.
  QCOMPARE(::mkfifo(QFile::encodeName(folder_ + QStringLiteral("/pipe")).constData(), 0600), 0);
}

void TestZipBackup::backupHoldsTheWholeFolder() {
  QList<ZipRecord> written;
  QList<int> progress;
  QString error;
  // The callback collects every percentage reported. The checks below require at least one value,
  // a last value of 100 and no step backwards.
  QVERIFY2(writeZipBackup(folder_, zip_, [&](int p) { progress << p; }, &written, &error), qPrintable(error));
  QVERIFY(!progress.isEmpty());
  QCOMPARE(progress.last(), 100);
  QVERIFY(std::is_sorted(progress.begin(), progress.end()));
  QStringList names;
  for (const ZipRecord& r : written) names << r.name;
  // Expected order: the top folder's files sorted by name, then the folders, each followed by its
  // content. Folders end with "/". The pipe is absent.
  QCOMPARE(names, (QStringList{".settings", "Quarvo", "Quarvo.link", "Quarvo_DB11.quarvo", "Empty/", "Programs/",
                               "Programs/WikidPad/", "Programs/WikidPad/WikidPad", "Programs/WikidPad/empty.txt"}));
  // Verification runs against the same records the writer returned, so a passing write is checked
  // by a reader of its own.
  QVERIFY2(verifyZipBackup(zip_, written, &error), qPrintable(error));
  // After a successful write, no file named like the archive plus ".part" is left beside it.
  QVERIFY(!QFileInfo::exists(zip_ + QStringLiteral(".part")));

  // A reader of its own says the same.
  QString listing;
  QVERIFY2(unzip({QStringLiteral("-t"), zip_}, &listing), qPrintable(listing));
  QVERIFY(listing.contains(QStringLiteral("No errors detected")));
  // -Z1 prints one entry name per line. Both lists are sorted before comparing, so only the set of
  // names is checked, not their order.
  QVERIFY(unzip({QStringLiteral("-Z1"), zip_}, &listing));
  QStringList entries = listing.split(u'\n', Qt::SkipEmptyParts);
  entries.sort();
  QStringList sorted = names;
  sorted.sort();
  QCOMPARE(entries, sorted);
  QVERIFY(unzip({QStringLiteral("-v"), zip_}, &listing));
  // The pattern " Quarvo$" matches only the line of the file Quarvo, not Quarvo.link or
  // Quarvo_DB11.quarvo. Its method column must read "Defl:".
  const QString quarvoLine = listing.split(u'\n').filter(QRegularExpression(QStringLiteral(" Quarvo$"))).value(0);
  QVERIFY2(quarvoLine.contains(QStringLiteral("Defl:")), qPrintable(listing));
  // The link is kept as a link.
  const QString out = dir_->filePath(QStringLiteral("out"));
  QVERIFY(unzip({QStringLiteral("-q"), zip_, QStringLiteral("-d"), out}));
  // symLinkTarget returns an absolute path, so it is compared with the absolute path of the
  // extracted Quarvo.
  QCOMPARE(QFileInfo(out + QStringLiteral("/Quarvo.link")).symLinkTarget(), QFileInfo(out + QStringLiteral("/Quarvo")).absoluteFilePath());
  QCOMPARE(qvo::test::treeContents(out).value(QStringLiteral("Quarvo_DB11.quarvo")),
           qvo::test::treeContents(folder_).value(QStringLiteral("Quarvo_DB11.quarvo")));
}

// Each row changes one thing in the written list, or in the list's relation to the archive.
// Verification must see each change.
void TestZipBackup::secondReaderFindsEveryDifference_data() {
  QTest::addColumn<QString>("change");
  QTest::newRow("size") << "size";
  QTest::newRow("crc") << "crc";
  QTest::newRow("entry missing") << "missing";
  QTest::newRow("entry more") << "more";
  QTest::newRow("link target") << "link";
  QTest::newRow("kind") << "kind";
}

void TestZipBackup::secondReaderFindsEveryDifference() {
  QFETCH(QString, change);
  QList<ZipRecord> written;
  QString error;
  QVERIFY(writeZipBackup(folder_, zip_, {}, &written, &error));
  // Finds a record by name, falling back to the first record. Every name used below is in the list
  // the writer returned.
  const auto at = [&](const QString& name) -> ZipRecord& {
    for (ZipRecord& r : written)
      if (r.name == name) return r;
    return written.first();
  };
  if (change == u"size") at(QStringLiteral("Quarvo")).size += 1;
  // XOR with 1 flips the lowest bit, so the CRC differs from the stored one by exactly one bit.
  if (change == u"crc") at(QStringLiteral("Quarvo_DB11.quarvo")).crc ^= 1;
  // Adds a record for a name the archive does not hold, so an entry the list expects is missing.
  if (change == u"missing") written << ZipRecord{ZipRecord::File, QStringLiteral("Quarvo_DB12.quarvo"), 0, 0, {}};
  // Removes the first record (".settings"), so the archive holds one entry more than the list.
  if (change == u"more") written.removeAt(0);
  if (change == u"link") at(QStringLiteral("Quarvo.link")).linkTarget = QStringLiteral("elsewhere");
  // The empty folder's record is turned into a file record, so only the entry kind differs.
  if (change == u"kind") at(QStringLiteral("Empty/")).kind = ZipRecord::File;
  QVERIFY(!verifyZipBackup(zip_, written, &error));
  // The error names the archive first, as "<archive path>: ...".
  QVERIFY2(error.startsWith(zip_ + QStringLiteral(": ")), qPrintable(error));
}

// A file already at the archive path must make the write fail. Nothing is reported as written, the
// old bytes stay as they were, and no ".part" file is left behind.
void TestZipBackup::anExistingArchiveIsNeverReplaced() {
  write(zip_, "somebody's archive");
  QList<ZipRecord> written;
  QString error;
  QVERIFY(!writeZipBackup(folder_, zip_, {}, &written, &error));
  QVERIFY(written.isEmpty());
  QFile f(zip_);
  QVERIFY(f.open(QIODevice::ReadOnly));
  QCOMPARE(f.readAll(), QByteArray("somebody's archive"));
  QVERIFY(!QFileInfo::exists(zip_ + QStringLiteral(".part")));
}

QTEST_GUILESS_MAIN(TestZipBackup)
#include "tst_zipbackup.moc"
