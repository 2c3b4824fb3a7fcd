// Subject codes and folders: the base follows the current volume, a subject
// without volume has no folder, the duplicate test, and what the files panel
// shows for the selected subject; on a real catalogue and real folders.
#include "catalogue.h"
#include "scripteddialogs.h"
#include "subjectrows.h"

#include "search/searcher.h"
#include "store/config.h"
#include "store/datamodule.h"
#include "subjects/subjectfolders.h"
#include "subjects/subjects.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace qvo;

class SubjectsTest : public QObject {
  Q_OBJECT

  std::unique_ptr<test::TestServices> services_;
  test::OpenCatalogue fixture_;
  std::unique_ptr<TQvoConfig> config_;
  std::unique_ptr<TSearcher> searcher_;
  // Both base folders end in "/", so paths are built by plain concatenation.
  QString common_, archive_;

  Connection& db() { return fixture_.data->ADOConnection1; }
  qint64 add(const QVariantMap& fields) { return test::insertSubject(db(), fields); }
  // Adding a higher volume makes the older ones archived, as folderFollowsTheCurrentVolume shows.
  void addVolume(int v) { test::execute(db(), QStringLiteral("insert into volumes(volume) values (:p1)"), {v}); }
  // Makes the subject the selected result row.
  void select(qint64 id) {
    // The search is run again so that a row inserted after the last search is among the results
    // before it is located.
    searcher_->Execute();
    QVERIFY(LocateSubject(id));
  }
  void makeFolder(const QString& path) { QVERIFY(QDir().mkpath(path)); }

 private slots:
  void init() {
    services_ = std::make_unique<test::TestServices>();
    fixture_.open();
    common_ = fixture_.catalogue->makeFolder(QStringLiteral("common")) + u'/';
    archive_ = fixture_.catalogue->makeFolder(QStringLiteral("archive")) + u'/';
    // The archive folder is listed as a mount point, so the archive base counts as present until
    // checkSubjectBases removes it.
    services_->mounts->points = {QStringLiteral("/"), archive_.chopped(1)};
    test::insertReferenceRows(db());
    test::execute(db(), QStringLiteral("update config set base_path=:p1, archive_path=:p2, db_backup_path=:p1"),
                  {common_, archive_});
    // Built after the config row is updated, so it reads the test's base paths.
    config_ = std::make_unique<TQvoConfig>(*fixture_.data);
    // The functions under test read the configuration through this global. cleanup clears it
    // before the object is destroyed.
    QvoConfig = config_.get();
    searcher_ = std::make_unique<TSearcher>();
  }
  void cleanup() {
    QvoConfig = nullptr;
    config_.reset();
    searcher_.reset();
    fixture_.close();
    services_.reset();
  }

  // The volume is padded to four digits and the order number to at least two. Examples: 999 with
  // 10 gives "0999-10", and 123 keeps its three digits.
  void codes_data() {
    QTest::addColumn<qint64>("volume");
    QTest::addColumn<qint64>("order");
    QTest::addColumn<QString>("code");
    QTest::newRow("first of a volume") << qint64(1003) << qint64(1) << "1003-01";
    QTest::newRow("one digit") << qint64(2015) << qint64(7) << "2015-07";
    QTest::newRow("three digits") << qint64(2015) << qint64(123) << "2015-123";
    QTest::newRow("short volume") << qint64(999) << qint64(10) << "0999-10";
  }
  void codes() {
    QFETCH(qint64, volume);
    QFETCH(qint64, order);
    QFETCH(QString, code);
    QCOMPARE(subjectCode(volume, order), code);
    // The catalogue's own code says the same.
    const qint64 id = add({{"volume", volume}, {"num_ordre", order}});
    // The catalogue's format patterns '0000' and '0#' must produce the same text as subjectCode.
    QCOMPARE(test::value(db(), QStringLiteral("select format(volume,'0000')||'-'||format(num_ordre,'0#') from qvo_data "
                                              "where id=:p1"),
                         {id})
                 .toString(),
             code);
  }

  void folderFollowsTheCurrentVolume() {
    const qint64 subject = add({{"volume", 2015}, {"num_ordre", 7}, {"mots_cles", "Tax return"}});
    const qint64 none = add({{"mots_cles", "no folder"}});
    // No volume at all: every subject with a volume resolves to the archive base.
    QCOMPARE(CurrentVolume(), 0);
    QCOMPARE(SubjectFolderPath(subject), archive_ + QStringLiteral("2015/2015-07"));
    addVolume(2015);
    // Once 2015 is current, the folder moves to the common base, under volume and then code.
    QCOMPARE(SubjectFolderPath(subject), common_ + QStringLiteral("2015/2015-07"));
    // A subject without a volume and an id with no row both give the text "None".
    QCOMPARE(SubjectFolderPath(none), QStringLiteral("None"));
    QCOMPARE(SubjectFolderPath(123456), QStringLiteral("None"));  // gone
    // 2015 archived, 2016 opened: the row stays as it was.
    const QVariant before = test::value(db(), QStringLiteral("select volume||'/'||num_ordre from qvo_data where id=:p1"), {subject});
    addVolume(2016);
    QCOMPARE(SubjectFolderPath(subject), archive_ + QStringLiteral("2015/2015-07"));
    // Archiving changes only which base is used; the stored volume and order stay as they were.
    QCOMPARE(test::value(db(), QStringLiteral("select volume||'/'||num_ordre from qvo_data where id=:p1"), {subject}), before);
    // A subject in the trash keeps its folder.
    test::execute(db(), QStringLiteral("update qvo_data set supprime=-1 where id=:p1"), {subject});
    QCOMPARE(SubjectFolderPath(subject), archive_ + QStringLiteral("2015/2015-07"));
  }

  // Each call gives the next order number in the current volume, 1003, and creates the subject
  // folder with a folder named by the keywords inside it.
  void placeInCurrentVolume() {
    addVolume(1003);
    const qint64 first = add({{"mots_cles", "Tax return"}});
    const qint64 second = add({{"mots_cles", "Bank"}});
    const qint64 hostile = add({{"mots_cles", ".."}});
    PlaceInCurrentVolume(first);
    PlaceInCurrentVolume(second);
    QCOMPARE(SubjectFolderPath(first), common_ + QStringLiteral("1003/1003-01"));
    QCOMPARE(SubjectFolderPath(second), common_ + QStringLiteral("1003/1003-02"));
    QVERIFY(QFileInfo(common_ + QStringLiteral("1003/1003-01/Tax return")).isDir());
    QVERIFY(QFileInfo(common_ + QStringLiteral("1003/1003-02/Bank")).isDir());
    // Keywords that are no folder name get the subject folder only.
    PlaceInCurrentVolume(hostile);
    QVERIFY(QFileInfo(common_ + QStringLiteral("1003/1003-03")).isDir());
    // Exactly three entries exist, so the ".." keywords created nothing beside the subject
    // folders.
    QCOMPARE(QDir(common_ + QStringLiteral("1003")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 3);
    // A base that cannot take the folder: the number is given, nothing reported.
    QvoConfig->commonBasePath = fixture_.catalogue->folder() + QStringLiteral("/Quarvo_DB12.quarvo/");
    const qint64 fourth = add({{"mots_cles", "late"}});
    PlaceInCurrentVolume(fourth);
    // The order number is still stored, as 4, even though the folder could not be made.
    QCOMPARE(test::value(db(), QStringLiteral("select num_ordre from qvo_data where id=:p1"), {fourth}).toInt(), 4);
    QVERIFY(services_->dialogs->shown().isEmpty());
  }

  // Only "Folder" and "File" count as catalogued sources. The lower-case "folder" does not, so the
  // test is case-sensitive. A subject without a volume counts as in the current volume.
  void selectedSubjectRules_data() {
    QTest::addColumn<QVariant>("volume");
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("catalogued");
    QTest::addColumn<bool>("inCurrentVolume");
    QTest::newRow("user subject, current volume") << QVariant(1003) << "User" << false << true;
    QTest::newRow("catalogued folder, archived volume") << QVariant(1002) << "Folder" << true << false;
    QTest::newRow("catalogued file, no volume") << QVariant() << "File" << true << true;
    QTest::newRow("other source") << QVariant(1003) << "folder" << false << true;
  }
  void selectedSubjectRules() {
    QFETCH(QVariant, volume);
    QFETCH(QString, source);
    QFETCH(bool, catalogued);
    QFETCH(bool, inCurrentVolume);
    addVolume(1002);
    addVolume(1003);
    // The order number is set only when a volume is given.
    select(add({{"volume", volume}, {"num_ordre", volume.isValid() ? QVariant(4) : QVariant()}, {"source", source}}));
    QCOMPARE(IsCatalogued(), catalogued);
    QCOMPARE(IsInCurrentVolume(), inCurrentVolume);
  }

  // For a Folder source the keywords must name a directory in the given folder, and for a File
  // source a file. A User source never matches, and ".." never matches.
  void sourceHoldsSubjectItem() {
    addVolume(1003);
    const QString folder = fixture_.catalogue->makeFolder(QStringLiteral("source"));
    makeFolder(folder + QStringLiteral("/Holiday"));
    QFile file(folder + QStringLiteral("/Scan.pdf"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    select(add({{"mots_cles", "Holiday"}, {"source", "Folder"}}));
    QVERIFY(SourceHoldsSubjectItem(folder));
    // A trailing "/" on the folder gives the same answer.
    QVERIFY(SourceHoldsSubjectItem(folder + u'/'));
    select(add({{"mots_cles", "Scan.pdf"}, {"source", "Folder"}}));
    QVERIFY(!SourceHoldsSubjectItem(folder));  // a file is no folder
    select(add({{"mots_cles", "Scan.pdf"}, {"source", "File"}}));
    QVERIFY(SourceHoldsSubjectItem(folder));
    select(add({{"mots_cles", "Holiday"}, {"source", "File"}}));
    QVERIFY(!SourceHoldsSubjectItem(folder));
    select(add({{"mots_cles", "Holiday"}, {"source", "User"}}));
    QVERIFY(!SourceHoldsSubjectItem(folder));
    select(add({{"mots_cles", ".."}, {"source", "Folder"}}));
    QVERIFY(!SourceHoldsSubjectItem(folder));
  }

  void checkSubjectBases() {
    addVolume(1002);
    addVolume(1003);
    select(add({{"mots_cles", "no folder"}}));
    // A subject without a folder is refused with a message, shown under the caption "Quarvo".
    QVERIFY(!CheckSubjectBases());
    QCOMPARE(services_->dialogs->messageTexts(), QStringList{"Subject has no folder !"});
    QCOMPARE(services_->dialogs->shown().last().caption, QStringLiteral("Quarvo"));
    select(add({{"volume", 1003}, {"num_ordre", 1}}));
    QVERIFY(CheckSubjectBases());
    // The archive disk is gone: the current volume's subjects need it.
    services_->mounts->points = {QStringLiteral("/")};
    QVERIFY(QDir(archive_).removeRecursively());
    // Both the mount point and the folder are removed, so the archive base is really absent.
    QVERIFY(!CheckSubjectBases());
    QCOMPARE(services_->dialogs->messageTexts().last(), QStringLiteral("Archive Base is not found !"));
    // An archived subject is not checked.
    const int shown = int(services_->dialogs->shown().size());
    select(add({{"volume", 1002}, {"num_ordre", 1}}));
    QVERIFY(CheckSubjectBases());
    // An archived subject passes without another dialog being shown.
    QCOMPARE(services_->dialogs->shown().size(), shown);
  }

  // Keywords match without regard to letter case, accented letters included. "%" and "_" act as
  // LIKE wildcards. An apostrophe gives a plain answer.
  void subjectExists_data() {
    QTest::addColumn<QString>("excluded");
    QTest::addColumn<QString>("volume");
    QTest::addColumn<QString>("keywords");
    QTest::addColumn<QString>("year");
    QTest::addColumn<bool>("exists");
    QTest::newRow("same subject") << "-1" << "1003" << "Tax return" << "2014" << true;
    QTest::newRow("letter case differs") << "-1" << "1003" << "TAX RETURN" << "2014" << true;
    QTest::newRow("accented letter case differs") << "-1" << "1003" << "ÉTÉ" << "2014" << true;
    QTest::newRow("other year") << "-1" << "1003" << "Tax return" << "2015" << false;
    QTest::newRow("other volume") << "-1" << "1002" << "Tax return" << "2014" << false;
    QTest::newRow("percent is a wildcard") << "-1" << "1003" << "Tax%" << "2014" << true;
    QTest::newRow("underscore is a wildcard") << "-1" << "1003" << "Tax_return" << "2014" << true;
    QTest::newRow("without volume counts as current") << "-1" << "1003" << "loose" << "2014" << true;
    QTest::newRow("apostrophe") << "-1" << "1003" << "l'été" << "2014" << false;
  }
  void subjectExists() {
    QFETCH(QString, excluded);
    QFETCH(QString, volume);
    QFETCH(QString, keywords);
    QFETCH(QString, year);
    QFETCH(bool, exists);
    addVolume(1002);
    addVolume(1003);
    add({{"mots_cles", "Tax return"}, {"volume", 1003}, {"num_ordre", 1}});
    add({{"mots_cles", "été"}, {"volume", 1003}, {"num_ordre", 2}});
    add({{"mots_cles", "loose"}});
    QCOMPARE(SubjectExists(excluded, volume, keywords, year), exists);
    QCOMPARE(fixture_.data->Similar_Subjects->Active(), true);  // kept open for display
  }

  // Excluding the id hides only that row: a second row whose keywords differ only in letter case
  // is still found.
  void subjectExistsExcludesTheSubjectItself() {
    addVolume(1003);
    const qint64 id = add({{"mots_cles", "Tax return"}, {"volume", 1003}, {"num_ordre", 1}});
    QVERIFY(!SubjectExists(QString::number(id), QStringLiteral("1003"), QStringLiteral("Tax return"), QStringLiteral("2014")));
    add({{"mots_cles", "tax return"}, {"volume", 1003}, {"num_ordre", 2}});
    QVERIFY(SubjectExists(QString::number(id), QStringLiteral("1003"), QStringLiteral("Tax return"), QStringLiteral("2014")));
  }

  // The panel shows the folder named by the keywords inside the subject folder if it exists,
  // otherwise the subject folder itself. If neither exists, it shows no folder and the label "Not
  // found".
  void showSubjectFiles() {
    addVolume(1002);
    addVolume(1003);
    const QString subjectFolder = common_ + QStringLiteral("1003/1003-05");
    const qint64 id = add({{"mots_cles", "Tax return"}, {"volume", 1003}, {"num_ordre", 5}});
    select(id);
    SubjectFiles shown = ShowSubjectFiles();
    QCOMPARE(shown.folder, QString());
    QCOMPARE(shown.label, QStringLiteral("Not found"));
    makeFolder(subjectFolder);
    select(id);
    QCOMPARE(ShowSubjectFiles().folder, subjectFolder);
    makeFolder(subjectFolder + QStringLiteral("/Tax return"));
    select(id);
    shown = ShowSubjectFiles();
    QCOMPARE(shown.folder, subjectFolder + QStringLiteral("/Tax return"));
    QCOMPARE(shown.label, QString());
    // After the volume is archived its folder is looked for under the archive base.
    addVolume(1004);
    select(id);
    QCOMPARE(ShowSubjectFiles().label, QStringLiteral("Not found"));
    makeFolder(archive_ + QStringLiteral("1003/1003-05"));
    select(id);
    QCOMPARE(ShowSubjectFiles().folder, archive_ + QStringLiteral("1003/1003-05"));
    // No volume: nothing, and no label.
    select(add({{"mots_cles", "no folder"}}));
    shown = ShowSubjectFiles();
    QCOMPARE(shown.folder, QString());
    QCOMPARE(shown.label, QString());
    // Keywords naming the parent never lead out of the subject folder.
    makeFolder(archive_ + QStringLiteral("1002/1002-01"));
    select(add({{"mots_cles", ".."}, {"volume", 1002}, {"num_ordre", 1}}));
    // With ".." as keywords, the subject folder is shown, never its parent.
    QCOMPARE(ShowSubjectFiles().folder, archive_ + QStringLiteral("1002/1002-01"));
    // No selected row at all.
    fixture_.data->Recherche->Close();
    shown = ShowSubjectFiles();
    QCOMPARE(shown.folder, QString());
    QCOMPARE(shown.label, QString());
  }
};

QTEST_GUILESS_MAIN(SubjectsTest)
#include "tst_subjects.moc"
