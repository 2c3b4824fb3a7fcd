// Writing subjects: a new subject and its folders come together or not at
// all, nothing is made outside the common base, the content folder follows
// the main keywords without ever replacing an entry, and the catalogue's
// multi-line texts and secret data keep what the user typed.
#include "catalogue.h"
#include "scripteddialogs.h"
#include "subjectrows.h"

#include "protection/secretdata.h"
#include "store/config.h"
#include "store/datamodule.h"
#include "store/dberror.h"
#include "subjects/subjectstore.h"

#include <QDir>
#include <sqlite3.h>
#include <QFile>
#include <QtTest>

using namespace qvo;

namespace {

// Every field except the keywords is fixed. Tests read securite 2 and annee 2015 back from the row
// to check that the record's values reached the catalogue.
SubjectRecord record(const QString& keywords) {
  SubjectRecord r;
  r.categorie = QStringLiteral("Tax");
  r.organisme = QStringLiteral("Bank");
  r.organisme_to = QStringLiteral("State");
  r.mots_cles = keywords;
  r.securite = 2;
  r.annee = 2015;
  return r;
}

QStringList entries(const QString& folder) {
  // Hidden and system entries are listed too, without "." and "..", sorted by name. An empty list
  // therefore means nothing at all is there, which is how tests check that no folder was left
  // behind.
  return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

}  // namespace

// Every test runs on a fresh catalogue copy, a fresh config and fresh test services, all built by
// init() and torn down by cleanup().
class SubjectStoreTest : public QObject {
  Q_OBJECT

  std::unique_ptr<test::TestServices> services_;
  // Holds the temporary catalogue and the data module connected to it; opened in init() and closed
  // in cleanup().
  test::OpenCatalogue fixture_;
  // Owns the config object that the global QvoConfig points to while a test runs.
  std::unique_ptr<TQvoConfig> config_;
  // The base folder, ending in '/' so that appending "1003" gives a path inside it.
  QString common_;

  Connection& db() { return fixture_.data->ADOConnection1; }
  QVariant column(qint64 id, const char* name) {
    // The column name is pasted into the SQL text, while the id is bound as :p1; tests pass only
    // literal column names.
    return test::value(db(), QStringLiteral("select %1 from qvo_data where id=:p1").arg(QString::fromUtf8(name)), {id});
  }
  int subjects() { return test::value(db(), QStringLiteral("select count(*) from qvo_data")).toInt(); }

 private slots:
  // The order matters. The folders must exist and the config rows must hold their paths before
  // TQvoConfig is built from the data module. Volume 1003 is inserted so subjects can be placed in
  // it.
  void init() {
    services_ = std::make_unique<test::TestServices>();
    fixture_.open();
    common_ = fixture_.catalogue->makeFolder(QStringLiteral("common")) + u'/';
    const QString archive = fixture_.catalogue->makeFolder(QStringLiteral("archive")) + u'/';
    test::insertReferenceRows(db());
    // :p1 is bound twice, so base_path and db_backup_path are both the common folder.
    test::execute(db(), QStringLiteral("update config set base_path=:p1, archive_path=:p2, db_backup_path=:p1"),
                  {common_, archive});
    db().execute(QStringLiteral("insert into volumes(volume) values (1003);"));
    config_ = std::make_unique<TQvoConfig>(*fixture_.data);
    // The code under test reads the global QvoConfig; cleanup() clears it before destroying the
    // object it points to.
    QvoConfig = config_.get();
  }
  void cleanup() {
    // Runs init()'s steps in reverse, so no global or data module outlives what it refers to.
    QvoConfig = nullptr;
    config_.reset();
    fixture_.close();
    services_.reset();
  }

  void newSubjectWithFolder() {
    // An existing subject with num_ordre 4 in volume 1003, so the new subject must get the next
    // number, 5.
    test::insertSubject(db(), {{"volume", 1003}, {"num_ordre", 4}});
    SubjectRecord r = record(QStringLiteral("Tax return"));
    r.suivi = true;
    r.urls = QStringList{"https://a.example", "https://b.example"};
    r.mots_cles_supp = QStringLiteral("one\r\ntwo");
    const qint64 id = InsertNewSubject(r, 1003);
    QCOMPARE(id, test::value(db(), QStringLiteral("select max(id) from qvo_data")).toLongLong());
    QCOMPARE(column(id, "volume").toInt(), 1003);
    QCOMPARE(column(id, "num_ordre").toInt(), 5);
    QCOMPARE(column(id, "source").toString(), QStringLiteral("User"));
    QCOMPARE(column(id, "detail_contenu").toString(), QString());
    QVERIFY(!column(id, "detail_contenu").isNull());
    // A true suivi is stored as -1, not 1.
    QCOMPARE(column(id, "suivi").toInt(), -1);
    QCOMPARE(column(id, "securite").toInt(), 2);
    QCOMPARE(column(id, "annee").toInt(), 2015);
    // The list of URLs is stored as one text with CR LF between the entries.
    QCOMPARE(column(id, "urls").toString(), QStringLiteral("https://a.example\r\nhttps://b.example"));
    QCOMPARE(column(id, "mots_cles_supp").toString(), QStringLiteral("one\r\ntwo"));
    for (const char* empty : {"code_conteneur", "folio", "num_dvd", "end_dvd"}) QVERIFY2(column(id, empty).isNull(), empty);
    // Folder names follow the pattern volume/volume-order/keywords: 1003, then 1003-05 (order 5
    // written with two digits), then the keywords.
    QVERIFY(QFileInfo(common_ + QStringLiteral("1003/1003-05/Tax return")).isDir());
    QVERIFY(db().isOpen());
    // Two rows: the one inserted above and the new subject.
    QCOMPARE(test::value(db(), QStringLiteral("select count(*) from qvo_data")).toInt(), 2);
  }

  void newSubjectWithoutFolder() {
    SubjectRecord r = record(QStringLiteral("Loose paper"));
    r.code_conteneur = QStringLiteral("B1");
    // The container row is added so the subject's code_conteneur names an existing container.
    db().execute(QStringLiteral("insert into conteneurs(code_conteneur) values ('B1');"));
    r.folio = QStringLiteral("12");
    r.num_dvd = QStringLiteral("3");
    r.end_dvd = QStringLiteral("4");
    const qint64 id = InsertNewSubject(r, std::nullopt);
    QVERIFY(column(id, "volume").isNull());
    QVERIFY(column(id, "num_ordre").isNull());
    QCOMPARE(column(id, "folio").toString(), QStringLiteral("12"));
    // num_dvd and end_dvd are given as text but come back as integers.
    QCOMPARE(column(id, "num_dvd"), QVariant(qint64(3)));
    QCOMPARE(column(id, "end_dvd"), QVariant(qint64(4)));
    // Without a volume, no folder is made in the base.
    QCOMPARE(entries(common_), QStringList());
  }

  void refusedRowLeavesNoFolder_data() {
    QTest::addColumn<bool>("atCommit");
    QTest::newRow("refused by the insert") << false;
    QTest::newRow("refused when committed") << true;
  }
  void refusedRowLeavesNoFolder() {
    QFETCH(bool, atCommit);
    const int before = subjects();
    SubjectRecord refused = record(QStringLiteral("Tax return"));
    // The catalogue refuses the row itself (a category not in the list), or
    // takes it and then cannot commit it: another program is reading the
    // file and does not let go.
    Connection reader;
    if (atCommit) {
      reader.open(ConnectionSettings{fixture_.catalogue->file(), {}});
      reader.execute(QStringLiteral("BEGIN; SELECT count(*) FROM qvo_data;"));
      // Makes the commit give up after 100 ms instead of waiting a long time for the reader to let
      // go.
      sqlite3_busy_timeout(db().handle(), 100);
    } else {
      refused.categorie = QStringLiteral("Unknown");
    }
    try {
      InsertNewSubject(refused, 1003);
      QFAIL("the subject was stored");
    } catch (const DbError& e) {
      // Only an error from the insert statement itself starts with "req_new_record"; a failed
      // commit reports something else.
      QCOMPARE(e.message().startsWith(QStringLiteral("req_new_record")), !atCommit);
    }
    if (atCommit) reader.close();
    QCOMPARE(subjects(), before);
    QCOMPARE(entries(common_), QStringList());  // not even the volume folder it made
    // The connection is usable again: no transaction was left open.
    QVERIFY(InsertNewSubject(record(QStringLiteral("Next")), 1003) > 0);
    QVERIFY(QFileInfo(common_ + QStringLiteral("1003/1003-01/Next")).isDir());
  }

  void foldersNeverLeaveTheBase() {
    // The volume folder is a link to somewhere else: nothing is made there.
    const QString elsewhere = fixture_.catalogue->makeFolder(QStringLiteral("elsewhere"));
    QVERIFY(QFile::link(elsewhere, common_ + QStringLiteral("1003")));
    const qint64 id = InsertNewSubject(record(QStringLiteral("Tax return")), 1003);
    // The insert still succeeds and gets order 1; only the folders are skipped.
    QCOMPARE(column(id, "num_ordre").toInt(), 1);  // the row is kept, as after any folder failure
    QCOMPARE(entries(elsewhere), QStringList());
    // While the volume folder is a link, both functions give an empty result rather than a path
    // through the link.
    QCOMPARE(MakeSubjectFolders(common_, 1003, 2, QStringLiteral("x")), QStringList());
    QCOMPARE(ContentFolderInBase(common_, 1003, 2, QStringLiteral("x")), QString());
  }

  void contentFolderNamesStayInside_data() {
    QTest::addColumn<QString>("keywords");
    QTest::addColumn<bool>("named");
    QTest::newRow("plain") << "Tax return" << true;
    QTest::newRow("parent") << ".." << false;
    QTest::newRow("itself") << "." << false;
    QTest::newRow("separator") << "../../etc" << false;
    QTest::newRow("empty") << "" << false;
  }
  void contentFolderNamesStayInside() {
    QFETCH(QString, keywords);
    QFETCH(bool, named);
    // "..", "." and anything with a separator would point outside the subject folder, and empty
    // keywords name nothing, so no content path is given for them.
    const QString content = ContentFolderInBase(common_, 1003, 7, keywords);
    QCOMPARE(content.isEmpty(), !named);
    const QStringList made = MakeSubjectFolders(common_, 1003, 7, keywords);
    // Deepest first: the content folder (when named), the subject folder, the volume folder.
    QCOMPARE(made.size(), named ? 3 : 2);
    QCOMPARE(made.last(), common_ + QStringLiteral("1003"));
    QCOMPARE(entries(common_ + QStringLiteral("1003/1003-07")), named ? QStringList{keywords} : QStringList());
    // Removing the list in its order (deepest first) leaves the base empty again.
    RemoveMadeFolders(made);
    QCOMPARE(entries(common_), QStringList());
  }

  void renameContentFolder_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    // "@Tax" makes a link named Tax that points to the "outside" folder.
    QTest::addColumn<QStringList>("before");  // entries of the subject folder ("@" marks a link)
    QTest::addColumn<QStringList>("after");
    QTest::newRow("renamed") << "Tax" << "Taxes" << QStringList{"Tax"} << QStringList{"Taxes"};
    QTest::newRow("letter case only") << "tax" << "Tax" << QStringList{"tax"} << QStringList{"Tax"};
    QTest::newRow("same keywords") << "Tax" << "Tax" << QStringList{"Tax"} << QStringList{"Tax"};
    QTest::newRow("new name taken") << "Tax" << "Taxes" << QStringList{"Tax", "Taxes"} << QStringList{"Tax", "Taxes"};
    QTest::newRow("old folder missing") << "Tax" << "Taxes" << QStringList{} << QStringList{};
    QTest::newRow("old name is a link") << "Tax" << "Taxes" << QStringList{"@Tax"} << QStringList{"Tax"};
    QTest::newRow("new name is the parent") << "Tax" << ".." << QStringList{"Tax"} << QStringList{"Tax"};
    QTest::newRow("old name is the parent") << ".." << "Taxes" << QStringList{"Tax"} << QStringList{"Tax"};
  }
  void renameContentFolder() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    const QString subject = common_ + QStringLiteral("1003/1003-01");
    QVERIFY(QDir().mkpath(subject));
    const QString outside = fixture_.catalogue->makeFolder(QStringLiteral("outside"));
    for (const QString& e : before) {
      if (e.startsWith(u'@'))
        QVERIFY(QFile::link(outside, subject + u'/' + e.mid(1)));
      else
        QVERIFY(QDir().mkpath(subject + u'/' + e));
    }
    // In each case the subject folder is 1003-01 in volume 1003. Only a real folder with the old
    // name is renamed, and only when the new name is free and stays inside the subject folder. A
    // change of letter case alone is still a rename.
    RenameContentFolder(common_, subject, from, to);
    QCOMPARE(entries(subject), after);
    // A link under the old name is neither renamed nor followed: nothing appears in the folder it
    // points to.
    QCOMPARE(entries(outside), QStringList());
    // Every case, refused ones included, passes without showing any dialog.
    QVERIFY(services_->dialogs->shown().isEmpty());
  }

  void renameNeverLeavesTheBase() {
    // A subject folder reached through a link out of the base is left alone.
    const QString outside = fixture_.catalogue->makeFolder(QStringLiteral("outside"));
    QVERIFY(QDir().mkpath(outside + QStringLiteral("/1003-01/Tax")));
    QVERIFY(QDir().mkpath(common_ + QStringLiteral("1003")));
    QVERIFY(QFile::link(outside + QStringLiteral("/1003-01"), common_ + QStringLiteral("1003/1003-01")));
    RenameContentFolder(common_, common_ + QStringLiteral("1003/1003-01"), QStringLiteral("Tax"), QStringLiteral("Taxes"));
    // The folder reached through the link keeps its old name.
    QCOMPARE(entries(outside + QStringLiteral("/1003-01")), QStringList{"Tax"});
  }

  void updateKeepsPlaceAndSource() {
    const qint64 id = test::insertSubject(db(), {{"volume", 1003}, {"num_ordre", 2}, {"source", "Folder"},
                                                 {"detail_contenu", "scan.pdf"}, {"mots_cles", "Scans"}});
    // record() leaves volume, num_ordre, source and detail_contenu unset, yet the update must keep
    // the values the row already has in those columns.
    SubjectRecord r = record(QStringLiteral("Scans"));
    r.notes = QStringLiteral("n");
    UpdateSubject(id, r);
    QCOMPARE(column(id, "volume").toInt(), 1003);
    QCOMPARE(column(id, "num_ordre").toInt(), 2);
    QCOMPARE(column(id, "source").toString(), QStringLiteral("Folder"));
    QCOMPARE(column(id, "detail_contenu").toString(), QStringLiteral("scan.pdf"));
    QCOMPARE(column(id, "notes").toString(), QStringLiteral("n"));
    QCOMPARE(column(id, "annee").toInt(), 2015);
  }

  void lines_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    // Empty text gives no lines at all. A final line end adds no empty last line, but empty lines
    // inside the text are kept.
    QTest::newRow("empty") << "" << QStringList{};
    QTest::newRow("one") << "a" << QStringList{"a"};
    QTest::newRow("CR LF") << "a\r\nb" << QStringList{"a", "b"};
    QTest::newRow("LF and CR") << "a\nb\rc" << QStringList{"a", "b", "c"};
    QTest::newRow("last line end") << "a\r\n" << QStringList{"a"};
    QTest::newRow("empty line inside") << "a\r\n\r\nb" << QStringList{"a", "", "b"};
  }
  void lines() {
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QCOMPARE(splitLines(text), lines);
    // Joining and splitting again gives the same list in every case, including the empty line
    // inside.
    QCOMPARE(splitLines(joinLines(lines)), lines);
  }

  void lineEnds() {
    // A lone LF or a lone CR becomes CR LF; an existing CR LF is not doubled.
    QCOMPARE(withCatalogueLineEnds(QStringLiteral("a\nb\r\nc\rd")), QStringLiteral("a\r\nb\r\nc\r\nd"));
    // A null string stays null.
    QCOMPARE(withCatalogueLineEnds(QString()), QString());
  }

  void secretDataToStore() {
    const QString sealed = SealSecretData(QStringLiteral("PIN 1234"));
    // Shown and changed: the new text is sealed.
    const QString changed = SecretDataToStore(QStringLiteral("PIN 9876"), QStringLiteral("PIN 1234"), sealed);
    // The plain text must not appear in what is stored.
    QVERIFY(!changed.contains(QStringLiteral("9876")));
    QCOMPARE(OpenSecretData(changed), std::optional<QString>(QStringLiteral("PIN 9876")));
    // Cleared: nothing stored.
    QCOMPARE(SecretDataToStore(QString(), QStringLiteral("PIN 1234"), sealed), QString());
    // Never shown (it could not be read) and left empty: kept as stored.
    QCOMPARE(SecretDataToStore(QString(), std::nullopt, sealed), sealed);
    // Never shown, a new secret typed: the new one.
    QCOMPARE(OpenSecretData(SecretDataToStore(QStringLiteral("new"), std::nullopt, sealed)),
             std::optional<QString>(QStringLiteral("new")));
  }
};

// No GUI application object is created; the dialogs come from the test services.
QTEST_GUILESS_MAIN(SubjectStoreTest)
#include "tst_subjectstore.moc"
