// The wiki library as the organizer uses it: loaded by its file, the factory
// found by name, one operation per object, the object released through its
// virtual destructor. Real catalogue, real folders; the viewer is a script
// that writes down how it was started, and once the program this build makes.
#include "wikibind/wikiclass.h"
#include "wikibind/wikilock.h"
#include "wikihost.h"

#include <QDir>
#include <QLockFile>
#include <QProcess>
#include <QtTest>
#include <csignal>
#include <dlfcn.h>
#include <functional>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using qvo::test::fileBytes;
using qvo::test::treePicture;
using qvo::test::writeFile;

namespace {

using Factory = TWiki* (*)();

// The result every operation returns on success; each refusal is a message text instead, compared
// word for word in the tests below.
const QString kOK = QStringLiteral("OK");
// The one refusal expected in invalidNames for every bad name, whatever the operation.
const QString kInvalid = QStringLiteral("Invalid letters in wiki name !");

// A new wiki's main file, written out here line by line.
QByteArray mainFile(const QString& name) {
  // The name goes in as UTF-8 in three keys: the wiki name, the expanded tree path under
  // wikipage/, and the last tree root. Every line ends in CR LF, 34 in all, which
  // createWritesTheFilesOfANewWiki counts.
  const QByteArray n = name.toUtf8();
  return "[wiki_db]\r\n"
         "data_dir = data\r\n"
         "\r\n"
         "[main]\r\n"
         "footnotes_as_wikiwords = False\r\n"
         "db_pagefile_suffix = .wiki\r\n"
         "last_wiki_word =\r\n"
         "hotkey_showhide_bywiki =\r\n"
         "log_window_autoshow = Gray\r\n"
         "export_default_dir =\r\n"
         "filestorage_identity_filenamemustmatch = False\r\n"
         "tabs_maxcharacters = 0\r\n"
         "wiki_icon =\r\n"
         "headingsasaliases_depth = 0\r\n"
         "wiki_name = " + n + "\r\n"
         "tree_expandednodes_descriptorpathes_main = wikipage/" + n + "\r\n"
         "wikipagetitleprefix = ++\r\n"
         "wikipagetitle_fromlinktitle = False\r\n"
         "first_wiki_word =\r\n"
         "wikipagefiles_gracefuloutsideaddandremove = True\r\n"
         "versioning_storagelocation = 0\r\n"
         "wikipagetitle_creationmode = 1\r\n"
         "wiki_wikilanguage = wikidpad_default_2_0\r\n"
         "tree_force_scratchpad_visibility = True\r\n"
         "further_wiki_words =\r\n"
         "tree_expandednodes_descriptorpathes_views =\r\n"
         "tree_last_root_wiki_word = " + n + "\r\n"
         "tree_expandednodes_rememberduration = 2\r\n"
         "filestorage_identity_moddatemustmatch = False\r\n"
         "filestorage_identity_moddateisenough = False\r\n"
         "wiki_database_type = original_sqlite\r\n"
         "wikipagefiles_asciionly = False\r\n"
         "versioning_completesteps = 10\r\n"
         "wiki_readonly = False\r\n";
}

// The root page is a "++" heading with the name, three blank lines and a link to WikiSettings: six
// CR LF ends in all.
QByteArray rootPage(const QString& name) { return "++ " + name.toUtf8() + "\r\n\r\n\r\n\r\n\t* WikiSettings\r\n\r\n"; }
// The scratch pad and settings pages hold fixed text that does not depend on the wiki's name.
const QByteArray kScratchPad = "++ Scratch Pad\r\n\r\n\r\n";
const QByteArray kSettings =
    "++ Wiki Settings\r\n"
    "\r\n"
    "These are your default global settings.\r\n"
    "\r\n"
    "[global.importance.low.color: grey]\r\n"
    "[global.importance.high.bold: true]\r\n"
    "[global.contact.icon: contact]\r\n"
    "[global.wrap: 70]\r\n"
    "\r\n"
    "[icon: cog]\r\n"
    "\r\n";

// A lock left by a viewer that is gone: the number of a process that ended.
QByteArray staleLock() {
  // Starts a process that exits at once and waits for it to end, so the number it had names no
  // running process when the lock is read. The three lines follow QLockFile's layout of process
  // number, application name and host name, and the host is this machine, so the number is one
  // that can be checked here.
  QProcess p;
  p.start(QStringLiteral("/bin/true"), {});
  p.waitForStarted();
  const qint64 pid = p.processId();
  p.waitForFinished();
  return QByteArray::number(pid) + "\nWikidPad\n" + QSysInfo::machineHostName().toUtf8() + "\n";
}

}  // namespace

// Loads the library once for the whole run and keeps its factory; each test gets a new WikiHost
// with its catalogue, folders and scripted viewer in init, and drops it in cleanup.
class WikiLibraryTest : public QObject {
  Q_OBJECT

 private:
  // Set by dlopen in initTestCase and closed in cleanupTestCase.
  void* handle_ = nullptr;
  Factory factory_ = nullptr;
  // Replaced for every test, so no wiki, row or viewer start carries over from one test to the
  // next.
  std::unique_ptr<qvo::test::WikiHost> host_;

  // One operation, as the organizer makes it.
  QString call(const std::function<void(TWiki&, QString&)>& operation) {
    // A new object for each operation, as the organizer makes it; the operation writes its outcome
    // into result, and the object is deleted through the TWiki pointer, so the library's own
    // virtual destructor runs.
    TWiki* wiki = factory_();
    QString result;
    operation(*wiki, result);
    delete wiki;
    return result;
  }
  // Each helper wraps one TWiki method in call; the lambdas capture the names by reference, which
  // is enough because call runs them before it returns.
  QString create(const QString& n) { return call([&](TWiki& w, QString& r) { w.CreateWiki(n, r); }); }
  QString rename(const QString& o, const QString& n) { return call([&](TWiki& w, QString& r) { w.RenameWiki(o, n, r); }); }
  QString remove(const QString& n) { return call([&](TWiki& w, QString& r) { w.DeleteWiki(n, r); }); }
  QString open(const QString& n) { return call([&](TWiki& w, QString& r) { w.OpenWiki(n, r); }); }

  // Path of a wiki folder in the Wikis folder, or of a file in it when file is given:
  // wiki("Garden", "data/Garden.wiki") gives <wikisDir>/Garden/data/Garden.wiki.
  QString wiki(const QString& name, const QString& file = QString()) const {
    return host_->wikisDir() + u'/' + name + (file.isEmpty() ? QString() : u'/' + file);
  }
  void addRow(const QString& name) const {
    // A catalogue row with a fixed creation date; the name is put into the SQL text with arg, and
    // the names passed here hold no quote.
    host_->execute(QStringLiteral("insert into wikis(wiki_name, created_on) values ('%1', '2024-05-01')").arg(name));
  }
  // A wiki as the library makes it, without a viewer start.
  void makeWiki(const QString& name) {
    // create starts the viewer once; the test waits for that start, then deletes the start log so
    // that a test calling makeWiki sees only the starts of its own operations.
    QCOMPARE(create(name), kOK);
    QTRY_COMPARE(host_->viewerStarts().size(), 1);
    QFile::remove(QFileInfo(host_->viewerPath()).absolutePath() + QStringLiteral("/starts.log"));
  }

 private slots:
  void initTestCase() {
    // RTLD_NOW resolves every symbol at load time, so a missing one fails here and not in the
    // middle of a test; RTLD_LOCAL keeps the library's symbols out of the global scope.
    handle_ = ::dlopen(QVO_WIKIBIND_PATH, RTLD_NOW | RTLD_LOCAL);
    QVERIFY2(handle_ != nullptr, ::dlerror());
    // The factory is looked up by its plain C name and cast to a function that returns a new
    // TWiki.
    factory_ = reinterpret_cast<Factory>(::dlsym(handle_, "GetWikiClass"));
    QVERIFY(factory_ != nullptr);
  }
  void cleanupTestCase() {
    // handle_ stays null when loading failed, and then there is nothing to close.
    if (handle_) ::dlclose(handle_);
  }
  void init() { host_ = std::make_unique<qvo::test::WikiHost>(); }
  void cleanup() { host_.reset(); }

  // The factory is the library's only export: the object's operations are
  // reached through its table of virtual operations.
  void onlyTheFactoryIsExported() {
    QProcess nm;
    // -D lists the dynamic symbol table, and --defined-only leaves out what the library takes from
    // other libraries, so the list holds only what it exports.
    nm.start(QStringLiteral("nm"), {QStringLiteral("-D"), QStringLiteral("--defined-only"), QStringLiteral(QVO_WIKIBIND_PATH)});
    QVERIFY(nm.waitForFinished());
    QCOMPARE(nm.exitCode(), 0);
    QStringList exported;
    // The symbol name is the last field of each nm line, after the last space; blank lines are
    // skipped.
    for (const QByteArray& line : nm.readAllStandardOutput().split('\n'))
      if (!line.trimmed().isEmpty()) exported << QString::fromLatin1(line.split(' ').last());
    QCOMPARE(exported, QStringList{QStringLiteral("GetWikiClass")});
  }

  void createWritesTheFilesOfANewWiki_data() {
    QTest::addColumn<QString>("name");
    // The rows cover ASCII letters, non-ASCII letters with blanks and a dash, and 245 ASCII bytes,
    // which with ".wiki" make a 250-byte main file name.
    QTest::newRow("plain") << "Garden";
    QTest::newRow("accents and blanks") << QStringLiteral("Été 2024 – notes");
    QTest::newRow("245 bytes") << QString(245, u'w');
  }
  void createWritesTheFilesOfANewWiki() {
    QFETCH(QString, name);
    // The Wikis folder must not exist beforehand, so the test shows that create makes it.
    QVERIFY(!QFileInfo::exists(host_->wikisDir()));
    QCOMPARE(create(name), kOK);
    // The first wiki makes the Wikis folder.
    const QStringList expected{
        name + QStringLiteral("/"),
        name + QStringLiteral("/") + name + QStringLiteral(".wiki: ") + QString::fromLatin1(mainFile(name).toHex()),
        name + QStringLiteral("/data/"),
        name + QStringLiteral("/data/") + name + QStringLiteral(".wiki: ") + QString::fromLatin1(rootPage(name).toHex()),
        name + QStringLiteral("/data/ScratchPad.wiki: ") + QString::fromLatin1(kScratchPad.toHex()),
        name + QStringLiteral("/data/WikiSettings.wiki: ") + QString::fromLatin1(kSettings.toHex()),
    };
    // The expected entries are sorted to compare with the picture: folders end in a slash, and
    // each file is followed by its bytes in hex.
    QStringList sorted = expected;
    sorted.sort();
    QCOMPARE(treePicture(host_->wikisDir()), sorted);
    // Line-end counts that match mainFile (34) and rootPage (6); checked apart from the hex, so a
    // change in line ends shows up plainly.
    QCOMPARE(fileBytes(wiki(name, name + QStringLiteral(".wiki"))).count("\r\n"), 34);
    QCOMPARE(fileBytes(wiki(name, QStringLiteral("data/") + name + QStringLiteral(".wiki"))).count("\r\n"), 6);
    // The viewer starts in the background, so the check retries; a new wiki is passed as --wiki,
    // its main file, then --rebuild.
    QTRY_COMPARE(host_->viewerStarts(),
                 (QList<QStringList>{{QStringLiteral("--wiki"), wiki(name, name + QStringLiteral(".wiki")), QStringLiteral("--rebuild")}}));
  }

  void createRefusals_data() {
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("result");
    QTest::newRow("row of that name") << "row" << "This Wiki already exists in database !";
    // The catalogue check ignores letter case: a GARDEN row blocks Garden.
    QTest::newRow("row of that name in other letters") << "row in capitals" << "This Wiki already exists in database !";
    QTest::newRow("folder without row") << "folder" << "The Directory of this Wiki already exists in CBD !";
    // Anything at the wiki's path blocks it, even a plain file or a link to nothing.
    QTest::newRow("a file of that name") << "file" << "The Directory of this Wiki already exists in CBD !";
    QTest::newRow("a dangling link of that name") << "link" << "The Directory of this Wiki already exists in CBD !";
    QTest::newRow("common base missing") << "no base folder" << "Error on creating Wiki directory !";
    // An empty base path and a relative one get the same refusal.
    QTest::newRow("empty base path") << "empty base" << "The Common Base Path is not set !";
    QTest::newRow("relative base path") << "relative base" << "The Common Base Path is not set !";
  }
  void createRefusals() {
    QFETCH(QString, situation);
    QFETCH(QString, result);
    // The Wikis folder exists first, so each refusal comes from the situation set up in its row.
    QDir().mkpath(host_->wikisDir());
    if (situation == u"row") addRow(QStringLiteral("Garden"));
    if (situation == u"row in capitals") addRow(QStringLiteral("GARDEN"));
    if (situation == u"folder") QDir().mkpath(wiki(QStringLiteral("Garden")));
    if (situation == u"file") writeFile(wiki(QStringLiteral("Garden")), "x");
    // The link points at a path that does not exist, so only the link itself is at the wiki's
    // place.
    if (situation == u"link") QFile::link(host_->commonBase() + QStringLiteral("elsewhere"), wiki(QStringLiteral("Garden")));
    if (situation == u"no base folder") host_->setBasePath(host_->commonBase() + QStringLiteral("unplugged"));
    if (situation == u"empty base") host_->setBasePath(QString());
    if (situation == u"relative base") host_->setBasePath(QStringLiteral("common"));
    // A picture of the whole common base, before and after, shows the refusal wrote nothing
    // anywhere in it.
    const QStringList before = treePicture(host_->commonBase());
    QCOMPARE(create(QStringLiteral("Garden")), result);
    QCOMPARE(treePicture(host_->commonBase()), before);
    // A missing base is never made: its drive may just not be mounted.
    QVERIFY(!QFileInfo::exists(host_->commonBase() + QStringLiteral("unplugged")));
    // Checked for every row: no Wikis folder appears beside the program or at the file system
    // root.
    QVERIFY(!QFileInfo::exists(host_->programFolder() + QStringLiteral("/Wikis")));
    QVERIFY(!QFileInfo::exists(QStringLiteral("/Wikis")));
    // A viewer start happens in the background; the short wait gives a wrong start time to show in
    // the log before the empty check.
    QTest::qWait(100);
    QVERIFY(host_->viewerStarts().isEmpty());
  }

  // Names that are no single entry of the Wikis folder never reach the disk:
  // deleting "..", say, would otherwise delete the whole common base.
  void invalidNames_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("name");
    // 123 copies of U+00E9 take two bytes each in UTF-8, 246 bytes, one more than the 245 accepted
    // above; the lone surrogate has no UTF-8 form.
    const QList<std::pair<const char*, QString>> names{
        {"empty", QString()},
        {"dot", QStringLiteral(".")},
        {"dot-dot", QStringLiteral("..")},
        {"separator", QStringLiteral("a/b")},
        {"leading separator", QStringLiteral("/Garden")},
        {"NUL", QStringLiteral("Gar") + QChar(u'\0') + QStringLiteral("den")},
        {"246 bytes", QString(123, QChar(0xE9))},
        {"lone surrogate", QStringLiteral("Gar") + QChar(0xD800) + QStringLiteral("den")},
    };
    // Each name goes through five operations, 40 rows in all; "rename from" uses it as the old
    // name and "rename to" as the new name of the existing Garden.
    for (const char* op : {"create", "rename from", "rename to", "delete", "open"})
      for (const auto& [label, name] : names) QTest::addRow("%s %s", op, label) << QString::fromLatin1(op) << name;
  }
  void invalidNames() {
    QFETCH(QString, operation);
    QFETCH(QString, name);
    // A real wiki and an unrelated file are in place, so a name that reached the disk, such as
    // "..", would change the picture.
    makeWiki(QStringLiteral("Garden"));
    writeFile(host_->commonBase() + QStringLiteral("precious.txt"), "keep");
    const QStringList before = treePicture(host_->commonBase());
    QString result;
    if (operation == u"create") result = create(name);
    if (operation == u"rename from") result = rename(name, QStringLiteral("Roses"));
    if (operation == u"rename to") result = rename(QStringLiteral("Garden"), name);
    if (operation == u"delete") result = remove(name);
    if (operation == u"open") result = open(name);
    QCOMPARE(result, kInvalid);
    QCOMPARE(treePicture(host_->commonBase()), before);
    QTest::qWait(100);
    QVERIFY(host_->viewerStarts().isEmpty());
  }

  // Files that cannot be written leave no half wiki behind, and a message.
  void createThatCannotWriteLeavesNothing() {
    QDir().mkpath(host_->wikisDir());
    struct rlimit saved {};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    // Writing past RLIMIT_FSIZE sends SIGXFSZ, which ends the process by default; while it is
    // ignored the write fails with an error that the library can report.
    const auto previous = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 100;  // shorter than the main file
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // Only the call runs under the small limit; the limit and the signal handler are put back
    // before any check, so a failing check leaves neither behind.
    const QString result = create(QStringLiteral("Garden"));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, previous);
    QCOMPARE(result, QStringLiteral("Error on creating Wiki files !"));
    // The Wikis folder stays, but empty: not even the wiki's own folder remains.
    QCOMPARE(treePicture(host_->wikisDir()), QStringList());
    QTest::qWait(100);
    QVERIFY(host_->viewerStarts().isEmpty());
  }

  // The root page is read in whatever encoding the viewer saved it and
  // written back as every wiki file, under its new heading.
  void renameReadsTheRootPageInEachEncoding_data() {
    // Every row holds the same page text: UTF-8 without and with a byte order mark, UTF-16 in both
    // byte orders with a mark, Windows-1252, LF ends, and CR ends.
    QTest::addColumn<QByteArray>("page");
    const QString text = QStringLiteral("++ Garden\r\nPommes, poires et pêches – 5 €\r\n\r\n\t* WikiSettings\r\n");
    QTest::newRow("UTF-8") << text.toUtf8();
    QTest::newRow("UTF-8 with mark") << QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    QStringEncoder le(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    QTest::newRow("UTF-16 LE") << QByteArray(le.encode(text));
    QStringEncoder be(QStringEncoder::Utf16BE, QStringEncoder::Flag::WriteBom);
    QTest::newRow("UTF-16 BE") << QByteArray(be.encode(text));
    // The literal is split after \xEA because a hex escape runs on through every hex digit that
    // follows, and the c of "ches" is one.
    QTest::newRow("Windows-1252") << QByteArray("++ Garden\r\nPommes, poires et p\xEA" "ches \x96 5 \x80\r\n\r\n\t* WikiSettings\r\n");
    QTest::newRow("LF ends") << QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).toUtf8();
    // The last row also drops the final CR, so the last line has no line end at all.
    QTest::newRow("CR ends, none after the last") << QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\r")).chopped(1).toUtf8();
  }
  void renameReadsTheRootPageInEachEncoding() {
    QFETCH(QByteArray, page);
    makeWiki(QStringLiteral("Garden"));
    addRow(QStringLiteral("Garden"));
    writeFile(wiki(QStringLiteral("Garden"), QStringLiteral("data/Garden.wiki")), page);
    // A second page that links to the old name, and a main file changed as by the viewer, show
    // what rename keeps and what it writes anew.
    writeFile(wiki(QStringLiteral("Garden"), QStringLiteral("data/Other.wiki")), "++ Other\r\n[[Garden]]\r\n");
    writeFile(wiki(QStringLiteral("Garden"), QStringLiteral("Garden.wiki")), "edited by the viewer\r\n");

    QCOMPARE(rename(QStringLiteral("Garden"), QStringLiteral("Roses")), kOK);

    // The new heading goes above the old text, and the whole page comes out in UTF-8 with CR LF
    // after every line, even for LF or CR input and for a missing last line end.
    const QByteArray newRoot =
        "++ Roses\r\n++ Garden\r\n" + QStringLiteral("Pommes, poires et pêches – 5 €").toUtf8() + "\r\n\r\n\t* WikiSettings\r\n";
    // The main file is written again from mainFile for the new name, so the viewer's edit is gone,
    // while Other.wiki keeps its bytes, its link to Garden included.
    QStringList expected{
        QStringLiteral("Roses/"),
        QStringLiteral("Roses/Roses.wiki: ") + QString::fromLatin1(mainFile(QStringLiteral("Roses")).toHex()),
        QStringLiteral("Roses/data/"),
        QStringLiteral("Roses/data/Roses.wiki: ") + QString::fromLatin1(newRoot.toHex()),
        QStringLiteral("Roses/data/Other.wiki: ") + QString::fromLatin1(QByteArray("++ Other\r\n[[Garden]]\r\n").toHex()),
        QStringLiteral("Roses/data/ScratchPad.wiki: ") + QString::fromLatin1(kScratchPad.toHex()),
        QStringLiteral("Roses/data/WikiSettings.wiki: ") + QString::fromLatin1(kSettings.toHex()),
    };
    expected.sort();
    QCOMPARE(treePicture(host_->wikisDir()), expected);
    // After the rename the viewer is started on the new main file with --rebuild, as for a new
    // wiki.
    QTRY_COMPARE(host_->viewerStarts(),
                 (QList<QStringList>{{QStringLiteral("--wiki"), wiki(QStringLiteral("Roses"), QStringLiteral("Roses.wiki")),
                                      QStringLiteral("--rebuild")}}));
  }

  void renameRefusals_data() {
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("result");
    QTest::newRow("new name has a row") << "new row" << "Another Wiki exists with this name in the database !";
    // The catalogue check comes first: with the old folder gone as well, the refusal is still
    // about the row.
    QTest::newRow("new name has a row, old wiki missing too") << "new row, no old" << "Another Wiki exists with this name in the database !";
    QTest::newRow("old folder missing") << "no old folder" << "Wiki directory not found !";
    QTest::newRow("old main file missing") << "no main file" << "Main Wiki file not found !";
    QTest::newRow("old root page missing") << "no root page" << "Wiki file not found !";
    QTest::newRow("wiki open") << "lock" << "The Wiki is opened. Please, close it and retry again !";
    // An empty lock file, not in the usual format, still counts as an open wiki.
    QTest::newRow("lock in another format") << "foreign lock" << "The Wiki is opened. Please, close it and retry again !";
    QTest::newRow("folder of the new name") << "new folder" << "The Directory of this Wiki already exists in CBD !";
    QTest::newRow("link of the new name") << "new link" << "The Directory of this Wiki already exists in CBD !";
    QTest::newRow("page of the new name") << "new page" << "A Wiki file with the new name already exists !";
    QTest::newRow("file of the new name beside the main file") << "new main" << "A Wiki file with the new name already exists !";
  }
  void renameRefusals() {
    QFETCH(QString, situation);
    QFETCH(QString, result);
    makeWiki(QStringLiteral("Garden"));
    std::unique_ptr<QLockFile> lock;
    // The "new row" rows add the name in lower case, so the clash with Roses holds only if case is
    // ignored.
    if (situation.startsWith(QLatin1String("new row"))) addRow(QStringLiteral("roses"));
    if (situation == u"new row, no old" || situation == u"no old folder") QDir(wiki(QStringLiteral("Garden"))).removeRecursively();
    if (situation == u"no main file") QFile::remove(wiki(QStringLiteral("Garden"), QStringLiteral("Garden.wiki")));
    if (situation == u"no root page") QFile::remove(wiki(QStringLiteral("Garden"), QStringLiteral("data/Garden.wiki")));
    if (situation == u"lock") {
      lock = std::make_unique<QLockFile>(wiki(QStringLiteral("Garden"), QStringLiteral("Garden.wiki.lock")));
      // tryLock(0) takes the lock at once or fails; the lock is held until the unique_ptr goes at
      // the end of the test.
      QVERIFY(lock->tryLock(0));
    }
    if (situation == u"foreign lock") writeFile(wiki(QStringLiteral("Garden"), QStringLiteral("Garden.wiki.lock")), "");
    if (situation == u"new folder") QDir().mkpath(wiki(QStringLiteral("Roses")));
    if (situation == u"new link") QFile::link(host_->commonBase() + QStringLiteral("nowhere"), wiki(QStringLiteral("Roses")));
    // Clashes inside the old wiki: a page, or a file beside the main file, that already has the
    // new name.
    if (situation == u"new page") writeFile(wiki(QStringLiteral("Garden"), QStringLiteral("data/Roses.wiki")), "++ Roses\r\n");
    if (situation == u"new main") writeFile(wiki(QStringLiteral("Garden"), QStringLiteral("Roses.wiki")), "mine\r\n");
    const QStringList before = treePicture(host_->commonBase());
    QCOMPARE(rename(QStringLiteral("Garden"), QStringLiteral("Roses")), result);
    QCOMPARE(treePicture(host_->commonBase()), before);
    QTest::qWait(100);
    QVERIFY(host_->viewerStarts().isEmpty());
  }

  // A step of the rename that fails puts back what the steps before it did.
  void renameFailureLeavesTheWikiAsItWas_data() {
    QTest::addColumn<QString>("readOnly");  // the folder that cannot be written
    QTest::addColumn<QString>("result");
    QTest::newRow("data folder") << "Garden/data" << "Error on renaming Wiki files !";
    // "." makes the Wikis folder itself read-only: the page files can be renamed, but the wiki
    // folder cannot, and the picture must still match.
    QTest::newRow("Wikis folder") << "." << "Error on renaming Wiki directory !";
  }
  void renameFailureLeavesTheWikiAsItWas() {
    QFETCH(QString, readOnly);
    QFETCH(QString, result);
    makeWiki(QStringLiteral("Garden"));
    // The tree is handed to an unprivileged user and the rename runs as that user, so the
    // permission bits set below take effect.
    qvo::test::giveToUnprivileged(host_->wikisDir());
    // Read and search only, no write, on the folder named by the row.
    QVERIFY(QFile::setPermissions(QDir(host_->wikisDir()).filePath(readOnly),
                                  QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
    const QStringList before = treePicture(host_->wikisDir());
    QString seen;
    const int code = qvo::test::runUnprivileged([&] {
      seen = rename(QStringLiteral("Garden"), QStringLiteral("Roses"));
      // Only a code comes out: 1 for the expected refusal, 2 for OK, 3 for anything else.
      return seen == result ? 1 : seen == kOK ? 2 : 3;
    });
    // Write permission comes back before the checks, so cleanup can remove the tree even when a
    // check fails.
    QFile::setPermissions(QDir(host_->wikisDir()).filePath(readOnly), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(code, 1);
    // Names and bytes of the whole tree must equal its picture from before the rename.
    QCOMPARE(treePicture(host_->wikisDir()), before);
  }

  void deleteWiki_data() {
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("result");
    QTest::addColumn<bool>("gone");
    QTest::newRow("a wiki with a row") << "row" << "OK" << true;
    QTest::newRow("a wiki without a row") << "" << "OK" << true;
    // A lock file that names an ended process does not block deletion.
    QTest::newRow("a lock whose viewer ended") << "stale lock" << "OK" << true;
    // A link in the data folder to a folder outside: deleting the wiki removes the link, not what
    // it points to.
    QTest::newRow("a link to a folder outside") << "link out" << "OK" << true;
    // A folder already gone is refused, and counts as gone since it is not there.
    QTest::newRow("folder already gone") << "no folder" << "Wiki directory not found !" << true;
    QTest::newRow("wiki open") << "lock" << "The Wiki is opened. Please, close it and retry again !" << false;
  }
  void deleteWiki() {
    QFETCH(QString, situation);
    QFETCH(QString, result);
    QFETCH(bool, gone);
    makeWiki(QStringLiteral("Garden"));
    // A second wiki whose tree must stay as it is while the first is deleted.
    makeWiki(QStringLiteral("Roses"));
    std::unique_ptr<QLockFile> lock;
    if (situation == u"row") addRow(QStringLiteral("Garden"));
    if (situation == u"stale lock") writeFile(wiki(QStringLiteral("Garden"), QStringLiteral("Garden.wiki.lock")), staleLock());
    if (situation == u"link out") {
      QDir().mkpath(host_->commonBase() + QStringLiteral("outside"));
      writeFile(host_->commonBase() + QStringLiteral("outside/kept.txt"), "kept");
      QFile::link(host_->commonBase() + QStringLiteral("outside"), wiki(QStringLiteral("Garden"), QStringLiteral("data/outside")));
    }
    if (situation == u"no folder") QDir(wiki(QStringLiteral("Garden"))).removeRecursively();
    if (situation == u"lock") {
      lock = std::make_unique<QLockFile>(wiki(QStringLiteral("Garden"), QStringLiteral("Garden.wiki.lock")));
      QVERIFY(lock->tryLock(0));
    }
    const QStringList roses = treePicture(wiki(QStringLiteral("Roses")));
    QCOMPARE(remove(QStringLiteral("Garden")), result);
    QCOMPARE(!QFileInfo::exists(wiki(QStringLiteral("Garden"))), gone);
    QCOMPARE(treePicture(wiki(QStringLiteral("Roses"))), roses);
    // The file behind the link survives the deletion.
    if (situation == u"link out") QCOMPARE(fileBytes(host_->commonBase() + QStringLiteral("outside/kept.txt")), QByteArray("kept"));
    QTest::qWait(100);
    QVERIFY(host_->viewerStarts().isEmpty());
  }

  void deleteThatCannotFinishSaysSo() {
    makeWiki(QStringLiteral("Garden"));
    qvo::test::giveToUnprivileged(host_->wikisDir());
    // A page folder the user cannot empty.
    const QString pages = wiki(QStringLiteral("Garden"), QStringLiteral("data"));
    // The data folder loses its write bit, so its pages cannot be removed and the folder cannot be
    // emptied.
    QVERIFY(QFile::setPermissions(pages, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
    QString seen;
    const int code = qvo::test::runUnprivileged([&] {
      seen = remove(QStringLiteral("Garden"));
      // 1 only for the expected message; any other outcome is 2.
      return seen == u"Unable to delete Wiki directory !" ? 1 : 2;
    });
    QFile::setPermissions(pages, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(code, 1);
    // The refused delete leaves the root page in place.
    QVERIFY(QFileInfo::exists(wiki(QStringLiteral("Garden"), QStringLiteral("data/Garden.wiki"))));
  }

  void openWiki_data() {
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("result");
    QTest::addColumn<bool>("starts");
    QTest::newRow("closed wiki") << "" << "OK" << true;
    QTest::newRow("closed wiki without a row") << "no row" << "OK" << true;
    QTest::newRow("lock whose viewer ended") << "stale lock" << "OK" << true;
    QTest::newRow("main file missing") << "no main file" << "Wiki not found !" << false;
    QTest::newRow("wiki open") << "lock" << "The Wiki is already opened !" << false;
    // Lock text that is not a process number still counts as an open wiki.
    QTest::newRow("lock in another format") << "foreign lock" << "The Wiki is already opened !" << false;
    QTest::newRow("viewer missing") << "no viewer" << "Unable to start WikidPad !" << false;
    QTest::newRow("viewer not a program") << "viewer not executable" << "Unable to start WikidPad !" << false;
  }
  void openWiki() {
    QFETCH(QString, situation);
    QFETCH(QString, result);
    QFETCH(bool, starts);
    makeWiki(QStringLiteral("Garden"));
    // Every row but "no row" has a catalogue row; open works without one.
    if (situation != u"no row") addRow(QStringLiteral("Garden"));
    std::unique_ptr<QLockFile> lock;
    if (situation == u"stale lock") writeFile(wiki(QStringLiteral("Garden"), QStringLiteral("Garden.wiki.lock")), staleLock());
    if (situation == u"no main file") QFile::remove(wiki(QStringLiteral("Garden"), QStringLiteral("Garden.wiki")));
    if (situation == u"lock") {
      lock = std::make_unique<QLockFile>(wiki(QStringLiteral("Garden"), QStringLiteral("Garden.wiki.lock")));
      QVERIFY(lock->tryLock(0));
    }
    if (situation == u"foreign lock") writeFile(wiki(QStringLiteral("Garden"), QStringLiteral("Garden.wiki.lock")), "locked\n");
    if (situation == u"no viewer") host_->removeViewer();
    // The viewer file loses its execute bits but is still there.
    if (situation == u"viewer not executable") QFile::setPermissions(host_->viewerPath(), QFile::ReadOwner | QFile::WriteOwner);
    QCOMPARE(open(QStringLiteral("Garden")), result);
    // An open passes the viewer the main file path alone, with no --wiki or --rebuild.
    if (starts)
      QTRY_COMPARE(host_->viewerStarts(), (QList<QStringList>{{wiki(QStringLiteral("Garden"), QStringLiteral("Garden.wiki"))}}));
    // Time for a wrong start to reach the log before the rows that expect none are checked.
    QTest::qWait(100);
    if (!starts) QVERIFY(host_->viewerStarts().isEmpty());
  }

  // The files are what counts: a wiki made without a viewer to show it is made.
  void createAndRenameWithoutAViewer() {
    // create and rename return OK although no viewer can start, unlike open, which refuses.
    host_->removeViewer();
    QCOMPARE(create(QStringLiteral("Garden")), kOK);
    QCOMPARE(rename(QStringLiteral("Garden"), QStringLiteral("Roses")), kOK);
    QVERIFY(QFileInfo::exists(wiki(QStringLiteral("Roses"), QStringLiteral("Roses.wiki"))));
  }

  // The viewer is started and left to run: the operation returns at once.
  void theViewerIsNotWaitedFor() {
    makeWiki(QStringLiteral("Garden"));
    // As the checks below use it, this viewer marks itself started, stays until a release file
    // appears, then marks itself ended.
    host_->useBlockingViewer();
    const QString folder = QFileInfo(host_->viewerPath()).absolutePath();
    // open returns while the viewer still runs: started appears and ended does not.
    QCOMPARE(open(QStringLiteral("Garden")), kOK);
    QTRY_VERIFY(QFileInfo::exists(folder + QStringLiteral("/started")));
    QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/ended")));
    // The release lets the viewer end, so no process outlives the test.
    writeFile(folder + QStringLiteral("/release"), "");
    QTRY_VERIFY(QFileInfo::exists(folder + QStringLiteral("/ended")));
  }

  // Whatever the operation and its outcome, the host's folder is current after it.
  void everyCallMakesTheProgramFolderCurrent() {
    // Four calls, each refused: ".." is no valid name, Missing does not exist for open or delete,
    // and there is no wiki A to rename.
    for (const auto& operation : std::initializer_list<std::function<QString()>>{
             [&] { return create(QStringLiteral("..")); }, [&] { return open(QStringLiteral("Missing")); },
             [&] { return remove(QStringLiteral("Missing")); }, [&] { return rename(QStringLiteral("A"), QStringLiteral("B")); }}) {
      // The current directory is moved to the temp folder before each call, so the check shows the
      // call itself set it.
      QDir::setCurrent(QDir::tempPath());
      QVERIFY(operation() != kOK);
      QCOMPARE(QDir::currentPath(), host_->programFolder());
    }
  }

  void aCatalogueThatCannotBeReadIsThrown() {
    // Without its catalogue file the object cannot be made: the factory throws, and the message
    // names the catalogue file.
    QFile::remove(host_->catalogue());
    QDir::setCurrent(QDir::tempPath());
    bool thrown = false;
    try {
      // delete runs only if the factory returns; thrown then stays false and the check fails.
      delete factory_();
    } catch (const std::exception& e) {
      thrown = QString::fromUtf8(e.what()).contains(QStringLiteral("Quarvo_DB12.quarvo"));
    }
    QVERIFY(thrown);
    // Even when the factory throws, the current directory is the program folder.
    QCOMPARE(QDir::currentPath(), host_->programFolder());
  }

  // The viewer this build makes, as a real process: it holds the lock while
  // the wiki is open, gives it back when it ends, and a lock left by a crash
  // does not keep the wiki closed for ever.
  void theRealViewerHoldsTheLockWhileOpen() {
    // The viewer here is the program built for this test, not a script.
    host_->useRealViewer(QStringLiteral(QVO_VIEWER_PATH));
    const QString lockFile = wiki(QStringLiteral("Garden"), QStringLiteral("Garden.wiki.lock"));
    // The number on the first line of the lock file, 0 when the file or the number is not there
    // yet.
    const auto holder = [&] { return fileBytes(lockFile).split('\n').value(0).toLongLong(); };
    // The viewer takes the lock before it writes its number into the file:
    // a number read too early is 0, and kill(0) would end this test's whole
    // process group (the test runner with it).
    const auto holds = [&] { return qvo::wiki::lockIsHeld(lockFile) && holder() > 0; };

    // Started on a new wiki ("--wiki <main file> --rebuild") ...
    QCOMPARE(create(QStringLiteral("Garden")), kOK);
    // create starts the viewer; the wait ends once it holds the lock and has written its number.
    QTRY_VERIFY(holds());
    // SIGTERM ends the viewer normally, and the lock file is removed when it ends.
    QCOMPARE(::kill(pid_t(holder()), SIGTERM), 0);
    QTRY_VERIFY(!QFileInfo::exists(lockFile));

    // ... and to open one ("<main file>").
    QCOMPARE(open(QStringLiteral("Garden")), kOK);
    QTRY_VERIFY(holds());
    // The viewer's number, kept so it can be ended after the refusals.
    const qint64 first = holder();
    // While the lock is held, a second open, a delete and a rename are all refused.
    QCOMPARE(open(QStringLiteral("Garden")), QStringLiteral("The Wiki is already opened !"));
    QCOMPARE(remove(QStringLiteral("Garden")), QStringLiteral("The Wiki is opened. Please, close it and retry again !"));
    QCOMPARE(rename(QStringLiteral("Garden"), QStringLiteral("Roses")), QStringLiteral("The Wiki is opened. Please, close it and retry again !"));

    QCOMPARE(::kill(pid_t(first), SIGTERM), 0);
    QTRY_VERIFY(!QFileInfo::exists(lockFile));

    // A crash leaves the file; the wiki opens again and the new viewer takes it.
    QCOMPARE(open(QStringLiteral("Garden")), kOK);
    QTRY_VERIFY(holds());
    const qint64 crashed = holder();
    // SIGKILL ends the viewer at once: the lock is no longer held, but the file stays.
    QCOMPARE(::kill(pid_t(crashed), SIGKILL), 0);
    QTRY_VERIFY(!qvo::wiki::lockIsHeld(lockFile));
    QVERIFY(QFileInfo::exists(lockFile));
    // The file left behind does not block: open succeeds and a new process takes the lock.
    QCOMPARE(open(QStringLiteral("Garden")), kOK);
    QTRY_VERIFY(holds() && holder() != crashed);
    QCOMPARE(::kill(pid_t(holder()), SIGTERM), 0);
    QTRY_VERIFY(!QFileInfo::exists(lockFile));

    // With no viewer left, the delete succeeds and the folder is gone.
    QCOMPARE(remove(QStringLiteral("Garden")), kOK);
    QVERIFY(!QFileInfo::exists(wiki(QStringLiteral("Garden"))));
  }
};

// QTEST_MAIN builds a main that runs each private slot of the class, once for every data row where
// a _data slot exists.
QTEST_MAIN(WikiLibraryTest)
#include "tst_library.moc"
