// The copy engine on real folder trees with its real window, the GUI event
// loop running while the engine and the process that waits for it run. After
// every fault the log says what happened, the result code is right and no
// source is lost.
#include "catalogue.h"
#include "copyrun.h"
#include "filesystems.h"
#include "scripteddialogs.h"
#include "testmain.h"
#include "trees.h"

#include "platform/processguard.h"
#include "store/dberror.h"
#include "transfer/copyengine.h"
#include "transfer/copyprogress.h"
#include "transfer/formcopieprogress.h"
#include "platform/treewalk.h"

#include <QCryptographicHash>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qvo;
using namespace qvo::test;

namespace {

const QString kStart = QStringLiteral("COPY START >: Starting copy at <stamp>");
const QString kSuccess = QStringLiteral("COPY RESULT >: Successfully terminated ---> At <stamp>");
const QString kFail = QStringLiteral("COPY RESULT >: Fail ! ---> At <stamp>");
const QString kAborted = QStringLiteral("COPY RESULT >: Aborted by User ! ---> At <stamp>");
const QString kIncomplete = QStringLiteral("COPY RESULT >: Terminated, except for the entries listed above ! ---> At <stamp>");

enum class Tree { Plain, Links, Specials, OddName, ReadOnly };
enum class ReadOnlyFolder { RootsFolder, SingleFilesFolder, KeptFolderInside };
enum class HardLinks { OneFolder, ThreeFolders, NameOutside, GivenAlone, Changed };
enum class Fault {
  TargetFileExists,
  ReadOnlyTargetParent,
  ReadOnlyTargetRoot,
  UnreadableSourceFile,
  MissingSourceRoot,
  UnlistableSubFolder,
  TargetInsideSource,
  VanishingSource,
  FailingStep,
  SingleFileExists,
};

// A window whose phase display fails, as a window may when memory runs out.
class FailingWindow : public TFormCopieProgress {
 public:
  void showPhase(const QString& phaseText, int stepMax) override {
    TFormCopieProgress::showPhase(phaseText, stepMax);
    if (phaseText == u"Copying files...") throw DbError(QStringLiteral("the window failed to draw"));
  }
};

Snapshot without(Snapshot s, const QByteArray& kind) {
  for (auto it = s.begin(); it != s.end();) it = it.value() == kind ? s.erase(it) : std::next(it);
  return s;
}

}  // namespace

Q_DECLARE_METATYPE(Tree)
Q_DECLARE_METATYPE(Fault)
Q_DECLARE_METATYPE(ReadOnlyFolder)
Q_DECLARE_METATYPE(HardLinks)

class CopyEngineTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<TestServices> services_;
  std::unique_ptr<TFormCopieProgress> form_;
  std::unique_ptr<QTemporaryDir> dir_;
  QString outside_;
  // Disks mounted inside a tree: src/disk and src/sub/disk below this folder.
  QString disks_;
  bool disksMounted_ = false;

  QString path(const QString& relative) const { return dir_->filePath(relative); }
  QStringList log() const { return normalizedLog(form_->logLines()); }

  // src/x.txt, src/sub/y.txt, src/sub/deeper/z.txt, src/.hidden/h.txt,
  // src/.dot, src/empty/
  void plainTree(const QString& src) {
    writeFile(src + "/x.txt", "x");
    writeFile(src + "/sub/y.txt", "yy");
    writeFile(src + "/sub/deeper/z.txt", "zzz");
    writeFile(src + "/.hidden/h.txt", "hidden in a hidden folder");
    writeFile(src + "/.dot", "hidden file");
    makeFolder(src + "/empty");
  }

 private slots:
  // Mounted while the test still may, before it gives up root: a tmpfs of
  // the test's own over a folder kept for it, so that nothing stays behind
  // when the test ends, and two small ones inside it, in a tree.
  bool mountDisks() {
    if (geteuid() != 0) return false;
    if (!QDir().mkpath(disks_) || !mountSmallTmpfs(disks_, qint64(16) << 20)) return false;
    for (const QString& inner : {QStringLiteral("/src/disk"), QStringLiteral("/src/sub/disk")})
      if (!QDir().mkpath(disks_ + inner) || !mountSmallTmpfs(disks_ + inner, qint64(1) << 20)) return false;
    // The test's user fills and empties the tree.
    return ::chmod(QFile::encodeName(disks_ + "/src").constData(), 0777) == 0 &&
           ::chmod(QFile::encodeName(disks_ + "/src/sub").constData(), 0777) == 0;
  }

  void initTestCase() {
    disks_ = QDir::tempPath() + QStringLiteral("/quarvo-test-disks");
    disksMounted_ = mountDisks();
    // File modes must apply to the test, as they do to the user.
    QVERIFY(dropRootPrivileges());
    QVERIFY(geteuid() != 0);
  }

  void init() {
    services_ = std::make_unique<TestServices>();
    form_ = std::make_unique<TFormCopieProgress>();
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    outside_ = path("outside");
    writeFile(outside_ + "/kept.txt", "outside the tree");
  }

  void cleanup() {
    restoreRights(dir_->path());
    dir_.reset();
    form_.reset();
    QVERIFY(services_->dialogs->unanswered().isEmpty());
    services_.reset();
    QVERIFY(!ProcessGuard::isSet());
  }

  void copiesWholeTrees_data() {
    QTest::addColumn<Tree>("tree");
    QTest::addColumn<bool>("move");
    QTest::newRow("hidden files and folders, empty folder") << Tree::Plain << false;
    QTest::newRow("moved") << Tree::Plain << true;
    QTest::newRow("links leaving the tree copied as what they point to, moved") << Tree::Links << true;
    QTest::newRow("FIFO and socket skipped") << Tree::Specials << false;
    QTest::newRow("FIFO and socket skipped, moved") << Tree::Specials << true;
    QTest::newRow("name that is not UTF-8, moved") << Tree::OddName << true;
    QTest::newRow("read-only sources, moved") << Tree::ReadOnly << true;
  }

  void copiesWholeTrees() {
    QFETCH(Tree, tree);
    QFETCH(bool, move);
    const QString src = path("src");
    const QString tgt = path("target/deep/copy");
    plainTree(src);
    switch (tree) {
      case Tree::Plain: break;
      case Tree::Links:
        makeLink(outside_ + "/kept.txt", src + "/to-file");
        makeLink(outside_, src + "/sub/to-folder");
        makeLink(path("nowhere"), src + "/dangling");
        break;
      case Tree::Specials:
        makeFifo(src + "/sub/fifo");
        makeSocket(src + "/socket");
        break;
      case Tree::OddName: {
        const QByteArray odd = QFile::encodeName(src) + "/caf\xe9-\xff.txt";
        const int fd = ::open(odd.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, "latin-1 name", 12), ssize_t(12));
        ::close(fd);
        break;
      }
      case Tree::ReadOnly:
        setMode(src + "/x.txt", 0444);
        setMode(src + "/sub/deeper", 0555);
        setMode(src + "/sub/deeper/z.txt", 0400);
        break;
    }
    const Snapshot before = snapshot(src);
    const Snapshot outsideBefore = snapshot(outside_);

    const int result = runCopy({{src}, {tgt}, {}, {}, QStringLiteral("Quarvo Cataloguer"), move});

    Snapshot expected = without(before, "S");
    QStringList lines{kStart};
    int expectedResult = 0;
    if (tree == Tree::Links) {
      // Both links leave the tree: their copies would point outside the
      // subject, so what they point to is copied; the dangling one stays a
      // link, and the log says which.
      expected["to-file"] = "Foutside the tree";
      expected["sub/to-folder"] = "D";
      expected["sub/to-folder/kept.txt"] = "Foutside the tree";
      lines << " Link copied as what it points to -> " + src + "/sub/to-folder"
            << " Link copied as what it points to -> " + src + "/to-file"
            << " Dangling link, copied as a link -> " + src + "/dangling";
    }
    if (tree == Tree::Specials) {
      expectedResult = 3;
      lines << " Skipped, not a regular file -> " + src + "/socket"
            << " Skipped, not a regular file -> " + src + "/sub/fifo";
    }
    lines << (expectedResult == 3 ? kIncomplete : kSuccess);
    QCOMPARE(result, expectedResult);
    QStringList shown = log();
    if (tree == Tree::Links || tree == Tree::Specials) {
      // The file system decides the order of a folder's entries.
      std::sort(shown.begin() + 1, shown.end() - 1);
      std::sort(lines.begin() + 1, lines.end() - 1);
    }
    QCOMPARE(shown, lines);
    QCOMPARE(snapshot(tgt), expected);
    QCOMPARE(snapshot(outside_), outsideBefore);
    if (tree == Tree::Specials && move) {
      // What a move never copied stays where it was, with its folders.
      QCOMPARE(snapshot(src), (Snapshot{{"socket", "S"}, {"sub", "D"}, {"sub/fifo", "S"}}));
    } else {
      QCOMPARE(QFileInfo::exists(src), !move);
      if (!move) QCOMPARE(snapshot(src), before);
    }
    if (tree == Tree::ReadOnly) {
      const mode_t mask = ::umask(0);
      ::umask(mask);
      struct stat st;
      QCOMPARE(::stat(QFile::encodeName(tgt + "/x.txt").constData(), &st), 0);
      QCOMPARE(st.st_mode & 0777, 0644 & ~mask);
      QCOMPARE(::stat(QFile::encodeName(tgt + "/sub/deeper/z.txt").constData(), &st), 0);
      QCOMPARE(st.st_mode & 0777, 0644 & ~mask);
      QVERIFY(QFileInfo(tgt + "/sub/deeper").isWritable());
    }
    // The window after the run.
    QCOMPARE(form_->LabelTitle->text(), QStringLiteral("Quarvo Cataloguer"));
    QCOMPARE(form_->ProgressBarGlobal->maximum(), 1);
    QCOMPARE(form_->ProgressBarGlobal->value(), 1);  // the run did it all
    QCOMPARE(form_->CmdClose->text(), QStringLiteral("Close"));
    QVERIFY(form_->CmdClose->isEnabled());
    QVERIFY(form_->CmdSave->isEnabled());
    // Entries left out are shown at once.
    QCOMPARE(form_->expanded(), expectedResult == 3);
    QVERIFY(CopyWindowMayClose);
  }

  void copiesSingleFiles() {
    writeFile(path("a.txt"), "a");
    writeFile(path("b.txt"), "bb");
    makeLink(outside_, path("link"));
    makeLink(outside_ + "/kept.txt", path("file-link"));
    const QString tgt = path("target/new folder/");
    const Snapshot outsideBefore = snapshot(outside_);
    const int result =
        runCopy({{}, {}, {path("a.txt"), path("b.txt"), path("link"), path("file-link")},
                 {tgt + "a.txt", tgt + "renamed.txt", tgt + "link", tgt + "file"}, QStringLiteral("Quarvo Importer"), true});
    QCOMPARE(result, 0);
    // Both links are taken as what they point to, the folder one too: a
    // link given alone leaves what is copied.
    QCOMPARE(log(), (QStringList{kStart, " Link copied as what it points to -> " + path("link"),
                                 " Link copied as what it points to -> " + path("file-link"), kSuccess}));
    QCOMPARE(snapshot(tgt), (Snapshot{{"a.txt", "Fa"},
                                      {"renamed.txt", "Fbb"},
                                      {"link", "D"},
                                      {"link/kept.txt", "Foutside the tree"},
                                      {"file", "Foutside the tree"}}));
    QVERIFY(!QFileInfo::exists(path("a.txt")));
    QVERIFY(!QFileInfo::exists(path("b.txt")));
    // The move takes the links away, never what they point to.
    QVERIFY(!QFileInfo(path("link")).isSymLink());
    QVERIFY(!QFileInfo(path("file-link")).isSymLink());
    QCOMPARE(snapshot(outside_), outsideBefore);
  }

  // A link to a folder given alone (pasted, dropped, ticked) is the folder
  // it points to, copied into a new folder of the link's name with the
  // rule of a tree below it; a move then takes the link away and nothing
  // else, and only once all of it was copied.
  void linkToAFolderGivenAlone_data() {
    QTest::addColumn<QString>("text");    // the link's text, in the temporary folder
    QTest::addColumn<QString>("target");  // its target, below the temporary folder
    QTest::addColumn<bool>("move");
    QTest::addColumn<int>("result");
    QTest::newRow("relative, moved") << "outside" << "target/link" << true << 0;
    QTest::newRow("relative, copied") << "outside" << "target/link" << false << 0;
    QTest::newRow("absolute, moved") << "<outside>" << "target/link" << true << 0;
    QTest::newRow("its folder holds a link back to it, moved") << "<loop>" << "target/link" << true << 3;
    QTest::newRow("onto a folder already there, moved") << "outside" << "target/there" << true << 1;
    QTest::newRow("into what it points to, moved") << "outside" << "outside/copy" << true << 1;
    QTest::newRow("a folder that cannot be listed below it, moved") << "<unreadable>" << "target/link" << true << 1;
  }

  void linkToAFolderGivenAlone() {
    QFETCH(QString, text);
    QFETCH(QString, target);
    QFETCH(bool, move);
    QFETCH(int, result);
    // What the folder holds: links that stay in it are kept, one that
    // climbs out of it is taken as what it points to.
    writeFile(outside_ + "/sub/deeper.txt", "deeper");
    makeLink("sub/deeper.txt", outside_ + "/inner");
    writeFile(path("beside.txt"), "beside the folder");
    makeLink("../beside.txt", outside_ + "/climbs");
    writeFile(path("target/there/older.txt"), "older, kept");
    if (text == u"<outside>") text = outside_;
    if (text == u"<loop>") {
      text = outside_;
      makeLink(outside_, outside_ + "/back");
    }
    if (text == u"<unreadable>") {
      text = outside_;
      makeFolder(outside_ + "/locked");
      setMode(outside_ + "/locked", 0);
    }
    makeLink(text, path("link"));
    const QString link = path("link");
    const QString tgt = path(target);
    const Snapshot outsideBefore = snapshot(outside_);
    const Snapshot targetBefore = snapshot(path("target"));

    QCOMPARE(runCopy({{}, {}, {link}, {tgt}, QStringLiteral("Quarvo moving files to subject folder"), move}), result);

    const QString followed = " Link copied as what it points to -> ";
    const QString error = " Error 1 : Error on copying -> " + link + " TO -> " + tgt;
    QStringList lines{followed + link, followed + link + "/climbs"};
    if (text == outside_ && QFileInfo(outside_ + "/back").isSymLink()) lines << " Skipped, link that loops -> " + link + "/back";
    if (result == 1) lines = QStringList{error};
    QStringList shown = log();
    std::sort(shown.begin() + 1, shown.end() - 1);
    std::sort(lines.begin(), lines.end());
    QCOMPARE(shown, QStringList{kStart} + lines + QStringList{result == 0 ? kSuccess : result == 3 ? kIncomplete : kFail});
    // What the link points to is never touched.
    QCOMPARE(snapshot(outside_), outsideBefore);
    if (result != 1) {
      QCOMPARE(snapshot(tgt), (Snapshot{{"kept.txt", "Foutside the tree"},
                                        {"sub", "D"},
                                        {"sub/deeper.txt", "Fdeeper"},
                                        {"inner", "Lsub/deeper.txt"},
                                        {"climbs", "Fbeside the folder"}}));
    } else if (target == u"target/there") {
      QCOMPARE(snapshot(path("target")), targetBefore);
    } else if (target == u"outside/copy") {
      QVERIFY(!QFileInfo::exists(tgt));
    }
    // The link goes with a move that copied all it points to, and only then.
    QCOMPARE(QFileInfo(link).isSymLink(), !move || result == 1);
    QVERIFY(QFileInfo::exists(path("beside.txt")));
  }

  void emptyListsTouchNothing() {
    const Snapshot before = snapshot(dir_->path());
    QCOMPARE(runCopy({{}, {}, {}, {}, QStringLiteral("Quarvo Exporter"), true}), 0);
    QCOMPARE(log(), (QStringList{kStart, kSuccess}));
    QCOMPARE(snapshot(dir_->path()), before);
    QVERIFY(form_->isVisible());
    QVERIFY(!form_->expanded());
  }

  // Pairs a move must never run: each is refused with its error line, and
  // nothing anywhere is copied or deleted.
  void refusedPairs_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("base");
    QTest::newRow("source inside its target") << "kw/A/A" << "kw/A" << "";
    QTest::newRow("source and target the same folder") << "kw/A" << "kw/A" << "";
    QTest::newRow("roots spelled with ..") << "user/docs/.." << "cb/sub/kw/.." << "";
    QTest::newRow("a root spelled with .") << "user/docs/." << "cb/sub/kw/docs" << "";
    QTest::newRow("a link above the target root") << "user/docs" << "cb/sub/listed/docs/new" << "cb/sub";
    QTest::newRow("a link at the target root") << "user/docs" << "cb/sub/listed/docs" << "cb/sub";
    QTest::newRow("a target outside its base") << "user/docs" << "cb/other" << "cb/sub";
  }

  void refusedPairs() {
    QFETCH(QString, source);
    QFETCH(QString, target);
    QFETCH(QString, base);
    writeFile(path("kw/A/A/A/x"), "x");
    writeFile(path("user/docs/letter.txt"), "letter");
    writeFile(path("user/private.txt"), "not listed");
    makeFolder(path("cb/sub/kw"));
    makeFolder(path("cb/sub/listed"));
    makeLink(outside_, path("cb/sub/listed/docs"));
    const Snapshot before = snapshot(dir_->path());

    CopyJob job{{path(source)}, {path(target)}, {}, {}, QStringLiteral("Quarvo moving files to subject folder"), true};
    if (!base.isEmpty()) job.TargetBase = path(base);
    QCOMPARE(runCopy(job), 1);

    QCOMPARE(log(), (QStringList{kStart, " Error 1 : Error on copying -> " + path(source) + "/ TO -> " + path(target) + "/",
                                 kFail}));
    QCOMPARE(snapshot(dir_->path()), before);
  }

  // A move deletes exactly what it copied: what came into the source or
  // changed there after the listing stays, with its folders, and the log
  // names it.
  void moveKeepsWhatCameAfterTheListing() {
    const QString src = path("src");
    const QString tgt = path("target");
    writeFile(src + "/x.txt", "x");
    writeFile(src + "/sub/y.txt", "yy");
    writeFile(src + "/sub/deeper/z.txt", "zzz");
    connect(form_.get(), &TFormCopieProgress::phaseShown, this, [&](const QString& phase) {
      if (phase != u"Deleting source files...") return;
      writeFile(src + "/sub/deeper/scan.pdf", "a scanner finished meanwhile");
      QFile f(src + "/x.txt");
      QVERIFY(f.open(QIODevice::Append));
      f.write(" and more");
    });

    QCOMPARE(runCopy({{src}, {tgt}, {}, {}, QStringLiteral("Quarvo moving files to subject folder"), true}), 3);

    QCOMPARE(log(), (QStringList{kStart, " Kept, changed since it was copied -> " + src + "/x.txt",
                                 " Kept, not copied -> " + src + "/sub/deeper/scan.pdf", kIncomplete}));
    QCOMPARE(snapshot(src), (Snapshot{{"x.txt", "Fx and more"},
                                      {"sub", "D"},
                                      {"sub/deeper", "D"},
                                      {"sub/deeper/scan.pdf", "Fa scanner finished meanwhile"}}));
    QCOMPARE(snapshot(tgt),
             (Snapshot{{"x.txt", "Fx"}, {"sub", "D"}, {"sub/y.txt", "Fyy"}, {"sub/deeper", "D"}, {"sub/deeper/z.txt", "Fzzz"}}));
    QVERIFY(form_->expanded());
  }

  // A file rewritten after its copy with as many other bytes, its
  // modification time put back, looks as it did to the size and the time:
  // only the change time tells, and the move must keep it.
  void moveKeepsAFileRewrittenWithItsTimePutBack_data() {
    QTest::addColumn<bool>("truncated");
    QTest::newRow("truncated and written again") << true;
    QTest::newRow("overwritten in place") << false;
  }

  void moveKeepsAFileRewrittenWithItsTimePutBack() {
    QFETCH(bool, truncated);
    const QString src = path("src");
    const QString tgt = path("target");
    writeFile(src + "/letter.txt", "The letter as it was scanned");
    writeFile(src + "/sub/y.txt", "yy");
    const QByteArray letter = QFile::encodeName(src + "/letter.txt");
    struct stat before;
    QCOMPARE(::stat(letter.constData(), &before), 0);
    connect(form_.get(), &TFormCopieProgress::phaseShown, this, [&](const QString& phase) {
      if (phase != u"Deleting source files...") return;
      const int fd = ::open(letter.constData(), O_WRONLY | (truncated ? O_TRUNC : 0) | O_CLOEXEC);
      QVERIFY(fd >= 0);
      const QByteArray other("THE LETTER AS IT WAS SCANNED");
      QCOMPARE(::pwrite(fd, other.constData(), size_t(other.size()), 0), ssize_t(other.size()));
      const timespec times[2] = {before.st_atim, before.st_mtim};
      QCOMPARE(::futimens(fd, times), 0);
      QCOMPARE(::close(fd), 0);
      struct stat after;
      QCOMPARE(::stat(letter.constData(), &after), 0);
      QCOMPARE(after.st_size, before.st_size);
      QCOMPARE(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
      QCOMPARE(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    });

    QCOMPARE(runCopy({{src}, {tgt}, {}, {}, QStringLiteral("Quarvo moving files to subject folder"), true}), 3);

    QCOMPARE(log(), (QStringList{kStart, " Kept, changed since it was copied -> " + src + "/letter.txt", kIncomplete}));
    QCOMPARE(snapshot(src), (Snapshot{{"letter.txt", "FTHE LETTER AS IT WAS SCANNED"}}));
    QCOMPARE(snapshot(tgt),
             (Snapshot{{"letter.txt", "FThe letter as it was scanned"}, {"sub", "D"}, {"sub/y.txt", "Fyy"}}));
  }

  // Links that stay in the tree are copied as links; those that leave it as
  // what they point to, once: a link back to a folder it lies in is left
  // out. The integrity check counts both trees alike.
  void linksInsideAndOutsideTheTree_data() {
    QTest::addColumn<bool>("move");
    QTest::newRow("copied") << false;
    QTest::newRow("moved") << true;
  }

  void linksInsideAndOutsideTheTree() {
    QFETCH(bool, move);
    const QString src = path("src");
    const QString tgt = path("target");
    writeFile(src + "/x.txt", "x");
    makeLink("x.txt", src + "/same-folder");
    makeLink("../x.txt", src + "/sub/up-inside");
    makeLink("../../outside/kept.txt", src + "/sub/escapes");
    makeLink(outside_, src + "/absolute");
    makeLink(outside_, outside_ + "/back");  // loops once followed
    const Snapshot outsideBefore = snapshot(outside_);
    CopyCount sourceCount;
    countCopyTree(QFile::encodeName(src), sourceCount);

    QCOMPARE(runCopy({{src}, {tgt}, {}, {}, QStringLiteral("Quarvo Exporter"), move}), 3);

    QStringList shown = log();
    QStringList lines{" Link copied as what it points to -> " + src + "/absolute",
                      " Link copied as what it points to -> " + src + "/sub/escapes",
                      " Skipped, link that loops -> " + src + "/absolute/back"};
    std::sort(shown.begin() + 1, shown.end() - 1);
    std::sort(lines.begin(), lines.end());
    QCOMPARE(shown, QStringList{kStart} + lines + QStringList{kIncomplete});
    QCOMPARE(snapshot(tgt), (Snapshot{{"x.txt", "Fx"},
                                      {"same-folder", "Lx.txt"},
                                      {"sub", "D"},
                                      {"sub/up-inside", "L../x.txt"},
                                      {"sub/escapes", "Foutside the tree"},
                                      {"absolute", "D"},
                                      {"absolute/kept.txt", "Foutside the tree"}}));
    // What the links pointed to is never touched, even by a move.
    QCOMPARE(snapshot(outside_), outsideBefore);
    QCOMPARE(QFileInfo::exists(src), !move);
    CopyCount targetCount;
    countCopyTree(QFile::encodeName(tgt), targetCount);
    QCOMPARE(targetCount.folders, sourceCount.folders);
    QCOMPARE(targetCount.files, sourceCount.files);
    QCOMPARE(targetCount.bytes, sourceCount.bytes);
    QCOMPARE(sourceCount.loops.size(), size_t(1));
  }

  // A link given alone to a FIFO is skipped with the line a tree writes for
  // it, and a move keeps it.
  void linkToASpecialFileGivenAlone() {
    makeFifo(outside_ + "/fifo");
    makeLink(outside_ + "/fifo", path("link"));
    QCOMPARE(runCopy({{}, {}, {path("link")}, {path("target/link")}, QStringLiteral("Quarvo Importer"), true}), 3);
    QCOMPARE(log(), (QStringList{kStart, " Skipped, not a regular file -> " + path("link"), kIncomplete}));
    QVERIFY(QFileInfo(path("link")).isSymLink());
    QVERIFY(!QFileInfo::exists(path("target/link")) && !QFileInfo(path("target/link")).isSymLink());
  }

  // A link is judged inside or outside the tree by where it really lies and
  // where it really leads, never by its depth in the copy: below a followed
  // link, ".." climbs out of the folder the link points to, and after a
  // followed link among a text's names it climbs from where that link leads.
  // Either way the copy holds what the source's link reads. The integrity
  // check counts both trees alike.
  void linksJudgedWhereTheyReallyLie_data() {
    QTest::addColumn<QString>("link");  // below src
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("move");
    QTest::newRow("below a followed link, climbing out of it") << "ext/y" << "../z" << false;
    QTest::newRow("below a followed link, climbing out of it, moved") << "ext/y" << "../z" << true;
    QTest::newRow("deeper below a followed link") << "ext/deeper/y" << "../../z" << false;
    QTest::newRow("a .. after a followed link among its names") << "y" << "ext/../z" << false;
    QTest::newRow("a .. after a followed link among its names, moved") << "sub/y" << "../ext/../z" << true;
  }

  void linksJudgedWhereTheyReallyLie() {
    QFETCH(QString, link);
    QFETCH(QString, text);
    QFETCH(bool, move);
    // src/ext is a link to the folder "elsewhere/real", beside which lies
    // the z its links mean; src holds a z of its own that they never mean.
    const QString src = path("src");
    const QString tgt = path("target");
    const QString real = path("elsewhere/real");
    writeFile(path("elsewhere/z"), "the z beside the real folder");
    writeFile(src + "/z", "the z of the tree");
    writeFile(real + "/deeper/kept.txt", "kept");
    makeFolder(src + "/sub");
    makeLink(real, src + "/ext");
    QString at = src + "/" + link;  // where the link really lies
    if (at.startsWith(src + "/ext/")) at = real + at.mid(src.size() + 4);
    makeLink(text, at);
    const Snapshot elsewhereBefore = snapshot(path("elsewhere"));
    CopyCount sourceCount;
    countCopyTree(QFile::encodeName(src), sourceCount);

    QCOMPARE(runCopy({{src}, {tgt}, {}, {}, QStringLiteral("Quarvo Exporter"), move}), 0);

    const QString followed = " Link copied as what it points to -> ";
    QStringList lines{followed + src + "/ext", followed + src + "/" + link};
    QStringList shown = log();
    std::sort(shown.begin() + 1, shown.end() - 1);
    std::sort(lines.begin(), lines.end());
    QCOMPARE(shown, QStringList{kStart} + lines + QStringList{kSuccess});
    // The copy's y reads what the source's y read, not the tree's z.
    Snapshot expected{{"z", "Fthe z of the tree"},
                      {"sub", "D"},
                      {"ext", "D"},
                      {"ext/deeper", "D"},
                      {"ext/deeper/kept.txt", "Fkept"}};
    expected[link.toUtf8()] = "Fthe z beside the real folder";
    QCOMPARE(snapshot(tgt), expected);
    QCOMPARE(snapshot(path("elsewhere")), elsewhereBefore);
    QCOMPARE(QFileInfo::exists(src), !move);
    CopyCount targetCount;
    countCopyTree(QFile::encodeName(tgt), targetCount);
    QCOMPARE(targetCount.folders, sourceCount.folders);
    QCOMPARE(targetCount.files, sourceCount.files);
    QCOMPARE(targetCount.bytes, sourceCount.bytes);
  }

  // A file of zeros keeps its holes, as cp does: it must not fill the disk.
  void sparseFilesKeepTheirHoles() {
    const QString src = path("src");
    const qint64 size = qint64(256) << 20;
    makeSparseFile(src + "/image.raw", size);
    {
      QFile f(src + "/image.raw");
      QVERIFY(f.open(QIODevice::ReadWrite));
      QVERIFY(f.seek(100 << 20));
      QCOMPARE(f.write("data in the middle"), qint64(18));
    }
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(src + "/image.raw").constData(), &st), 0);
    if (qint64(st.st_blocks) * 512 >= size) QSKIP("this file system stores no holes");

    QCOMPARE(runCopy({{src}, {path("target")}, {}, {}, QStringLiteral("Quarvo Archiver"), false}), 0);

    QCOMPARE(::stat(QFile::encodeName(path("target/image.raw")).constData(), &st), 0);
    QCOMPARE(qint64(st.st_size), size);
    QVERIFY2(qint64(st.st_blocks) * 512 < (qint64(4) << 20), qPrintable(QString::number(st.st_blocks)));
    QFile copy(path("target/image.raw"));
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QVERIFY(copy.seek((100 << 20) - 2));
    QCOMPARE(copy.read(22), QByteArray(2, '\0') + "data in the middle" + QByteArray(2, '\0'));
  }

  // With hashing on, each regular file's checksum is taken from the bytes it
  // is copied with, keyed by its path below the root; the copy itself is
  // what it is without hashing: exact, holes kept, a move's sources gone.
  void hashesWhatItCopies_data() {
    QTest::addColumn<bool>("move");
    QTest::newRow("copied") << false;
    QTest::newRow("moved") << true;
  }

  void hashesWhatItCopies() {
    QFETCH(bool, move);
    const QString src = path("src");
    const QString tgt = path("target");
    plainTree(src);
    writeFile(src + "/empty.txt", "");
    makeLink(outside_ + "/kept.txt", src + "/to-file");
    makeLink(outside_, src + "/sub/to-folder");
    makeLink("x.txt", src + "/inside");
    makeLink(path("nowhere"), src + "/dangling");
    // Large enough to be hashed a buffer behind the copy, of bytes that vary.
    QByteArray large(qint64(9) << 20, Qt::Uninitialized);
    for (qsizetype i = 0; i < large.size(); ++i) large[i] = char((i * 7919) >> 5);
    writeFile(src + "/large.bin", large);
    // A sparse giant: its holes are zeros to the checksum, holes in the copy.
    const qint64 size = qint64(24) << 20;
    makeSparseFile(src + "/sub/image.raw", size);
    {
      QFile f(src + "/sub/image.raw");
      QVERIFY(f.open(QIODevice::ReadWrite));
      QVERIFY(f.seek(qint64(10) << 20));
      QCOMPARE(f.write("data in the middle"), qint64(18));
    }
    QByteArray image(size, '\0');
    image.replace(qint64(10) << 20, 18, "data in the middle");
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(src + "/sub/image.raw").constData(), &st), 0);
    const bool holes = qint64(st.st_blocks) * 512 < size;
    const Snapshot before = snapshot(src);

    CopyJob job({src}, {tgt}, {}, {}, QStringLiteral("Quarvo Archiver"), move);
    job.HashFiles = true;
    std::vector<FileDigests> digests;
    QCOMPARE(runCopy(job, {}, &digests), 0);

    auto sha = [](const QByteArray& bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex(); };
    const FileDigests expected{
        {"x.txt", sha("x")},
        {"sub/y.txt", sha("yy")},
        {"sub/deeper/z.txt", sha("zzz")},
        {".hidden/h.txt", sha("hidden in a hidden folder")},
        {".dot", sha("hidden file")},
        {"empty.txt", sha("")},
        {"to-file", sha("outside the tree")},
        {"sub/to-folder/kept.txt", sha("outside the tree")},
        {"large.bin", sha(large)},
        {"sub/image.raw", sha(image)},
    };
    QCOMPARE(digests.size(), size_t(1));
    QCOMPARE(digests.front(), expected);

    Snapshot copied = before;
    copied["to-file"] = "Foutside the tree";
    copied["sub/to-folder"] = "D";
    copied["sub/to-folder/kept.txt"] = "Foutside the tree";
    QCOMPARE(snapshot(tgt), copied);
    QCOMPARE(::stat(QFile::encodeName(tgt + "/sub/image.raw").constData(), &st), 0);
    QCOMPARE(qint64(st.st_size), size);
    if (holes) QVERIFY(qint64(st.st_blocks) * 512 < (qint64(4) << 20));
    QCOMPARE(QFileInfo::exists(src), !move);

    // Without hashing, nothing is hashed.
    QCOMPARE(runCopy({{tgt}, {path("again")}, {}, {}, QStringLiteral("Quarvo Archiver"), false}, {}, &digests), 0);
    QCOMPARE(digests.size(), size_t(1));
    QVERIFY(digests.front().empty());
    // Only the pairs asked for: the second is copied without its checksums.
    CopyJob some({tgt, tgt}, {path("first"), path("second")}, {}, {}, QStringLiteral("Quarvo Exporter"), false);
    some.HashFiles = true;
    some.HashedPairs = {true, false};
    QCOMPARE(runCopy(some, {}, &digests), 0);
    QCOMPARE(digests.size(), size_t(2));
    QCOMPARE(digests[0].at("x.txt"), sha("x"));
    QVERIFY(digests[1].empty());
    QVERIFY(QFileInfo(path("second") + "/x.txt").isFile());
  }

  // A disk mounted inside a moved tree is copied with it, but a move
  // deletes only on its root's file system: the disk keeps all it holds, and
  // the log names it once.
  void moveKeepsWhatIsOnAnotherDisk_data() {
    QTest::addColumn<bool>("wholeTree");
    QTest::newRow("a disk below the root and one deeper") << true;
    QTest::newRow("a disk right below the root") << false;
  }

  void moveKeepsWhatIsOnAnotherDisk() {
    QFETCH(bool, wholeTree);
    if (!disksMounted_) QSKIP("no second file system: the test does not run as root or may not mount");
    const QString src = disks_ + "/src";
    // The mount points stay; everything else below them goes.
    const auto empty = qScopeGuard([src] { QDir(src).removeRecursively(); });
    QDir(src).removeRecursively();
    writeFile(src + "/x.txt", "x");
    writeFile(src + "/disk/a.txt", "on another disk");
    writeFile(src + "/disk/inner/b.txt", "deeper on it");
    writeFile(src + "/sub/y.txt", "yy");
    writeFile(src + "/sub/deeper/z.txt", "zzz");
    writeFile(src + "/sub/disk/c.txt", "on a third disk");
    const QString root = wholeTree ? src : src + "/sub";
    const Snapshot before = snapshot(root);
    const QString tgt = path("target");

    QCOMPARE(runCopy({{root}, {tgt}, {}, {}, QStringLiteral("Quarvo moving files to subject folder"), true}), 3);

    QStringList lines{" Kept, on another disk -> " + src + "/sub/disk"};
    if (wholeTree) lines.prepend(" Kept, on another disk -> " + src + "/disk");
    QStringList shown = log();
    std::sort(shown.begin() + 1, shown.end() - 1);
    QCOMPARE(shown, QStringList{kStart} + lines + QStringList{kIncomplete});
    QCOMPARE(snapshot(tgt), before);
    Snapshot left{{"disk", "D"},
                  {"disk/a.txt", "Fon another disk"},
                  {"disk/inner", "D"},
                  {"disk/inner/b.txt", "Fdeeper on it"},
                  {"sub", "D"},
                  {"sub/disk", "D"},
                  {"sub/disk/c.txt", "Fon a third disk"}};
    if (!wholeTree) left["x.txt"] = "Fx";
    QCOMPARE(snapshot(src), left);
    QVERIFY(form_->expanded());
  }

  // A move opens a write-protected folder only to empty one it moved: the
  // folder a moved root or a moved single file lies in keeps the mode the
  // user gave it (the entry stays, with its line), and a moved folder that
  // stays for what it still holds gets its own mode back.
  void readOnlyFoldersKeepTheirMode_data() {
    QTest::addColumn<ReadOnlyFolder>("folder");
    QTest::newRow("the folder of a moved root") << ReadOnlyFolder::RootsFolder;
    QTest::newRow("the folder of a moved single file") << ReadOnlyFolder::SingleFilesFolder;
    QTest::newRow("a moved folder kept for a changed file") << ReadOnlyFolder::KeptFolderInside;
  }

  void readOnlyFoldersKeepTheirMode() {
    QFETCH(ReadOnlyFolder, folder);
    const QString locked = path("locked");
    const QString tgt = path("target");
    QStringList folders, files, fileTargets;
    QString readOnly;
    switch (folder) {
      case ReadOnlyFolder::RootsFolder:
        writeFile(locked + "/src/x.txt", "x");
        writeFile(locked + "/src/sub/y.txt", "yy");
        folders << locked + "/src";
        readOnly = locked;
        break;
      case ReadOnlyFolder::SingleFilesFolder:
        writeFile(locked + "/one.txt", "1");
        files << locked + "/one.txt";
        fileTargets << tgt + "/one.txt";
        readOnly = locked;
        break;
      case ReadOnlyFolder::KeptFolderInside:
        writeFile(locked + "/x.txt", "x");
        writeFile(locked + "/sub/y.txt", "yy");
        writeFile(locked + "/sub/deeper/z.txt", "zzz");
        folders << locked;
        readOnly = locked + "/sub";
        connect(form_.get(), &TFormCopieProgress::phaseShown, this, [&](const QString& phase) {
          if (phase != u"Deleting source files...") return;
          QFile f(locked + "/sub/y.txt");
          QVERIFY(f.open(QIODevice::Append));
          f.write(" and more");
        });
        break;
    }
    setMode(readOnly, 0555);
    QStringList folderTargets;
    if (!folders.isEmpty()) folderTargets << tgt;

    const int result =
        runCopy({folders, folderTargets, files, fileTargets, QStringLiteral("Quarvo moving files to subject folder"), true});

    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(readOnly).constData(), &st), 0);
    QCOMPARE(st.st_mode & 07777, 0555u);
    switch (folder) {
      case ReadOnlyFolder::RootsFolder:
        QCOMPARE(result, 1);
        QCOMPARE(log(), (QStringList{kStart, " Error 1 : Error on deleting -> " + locked + "/src", kFail}));
        QCOMPARE(snapshot(tgt), (Snapshot{{"x.txt", "Fx"}, {"sub", "D"}, {"sub/y.txt", "Fyy"}}));
        QCOMPARE(snapshot(locked), (Snapshot{{"src", "D"}}));
        break;
      case ReadOnlyFolder::SingleFilesFolder:
        QCOMPARE(result, 1);
        QCOMPARE(log(), (QStringList{kStart, " Error 1 : Error on deleting -> " + locked + "/one.txt", kFail}));
        QCOMPARE(snapshot(tgt), (Snapshot{{"one.txt", "F1"}}));
        QCOMPARE(snapshot(locked), (Snapshot{{"one.txt", "F1"}}));
        break;
      case ReadOnlyFolder::KeptFolderInside:
        QCOMPARE(result, 3);
        QCOMPARE(log(), (QStringList{kStart, " Kept, changed since it was copied -> " + locked + "/sub/y.txt", kIncomplete}));
        QCOMPARE(snapshot(tgt), (Snapshot{{"x.txt", "Fx"},
                                          {"sub", "D"},
                                          {"sub/y.txt", "Fyy"},
                                          {"sub/deeper", "D"},
                                          {"sub/deeper/z.txt", "Fzzz"}}));
        QCOMPARE(snapshot(locked), (Snapshot{{"sub", "D"}, {"sub/y.txt", "Fyy and more"}}));
        break;
    }
  }

  // The names of a file with several (hard links) are moved like any
  // others: deleting one changes the others' change time, which is the
  // move's own doing, not a change of the file. A file changed after it was
  // copied still stays under every name.
  void hardLinksAreMovedWithAllTheirNames_data() {
    QTest::addColumn<HardLinks>("links");
    QTest::newRow("two names in one folder") << HardLinks::OneFolder;
    QTest::newRow("three names in three folders") << HardLinks::ThreeFolders;
    QTest::newRow("a name outside the tree") << HardLinks::NameOutside;
    QTest::newRow("two names given alone") << HardLinks::GivenAlone;
    QTest::newRow("changed after it was copied") << HardLinks::Changed;
  }

  void hardLinksAreMovedWithAllTheirNames() {
    QFETCH(HardLinks, links);
    const QString src = path("src");
    const QString tgt = path("target");
    auto addName = [](const QString& from, const QString& to) {
      makeFolder(QFileInfo(to).path());
      QCOMPARE(::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()), 0);
    };
    writeFile(src + "/letter.txt", "one file, several names");
    writeFile(src + "/other.txt", "o");
    QStringList folders{src}, files, fileTargets;
    switch (links) {
      case HardLinks::OneFolder:
      case HardLinks::Changed: addName(src + "/letter.txt", src + "/copy of letter.txt"); break;
      case HardLinks::ThreeFolders:
        addName(src + "/letter.txt", src + "/sub/letter.txt");
        addName(src + "/letter.txt", src + "/sub/deeper/letter.txt");
        break;
      case HardLinks::NameOutside: addName(src + "/letter.txt", outside_ + "/letter.txt"); break;
      case HardLinks::GivenAlone:
        addName(src + "/letter.txt", src + "/second name.txt");
        folders.clear();
        files << src + "/letter.txt" << src + "/second name.txt";
        fileTargets << tgt + "/letter.txt" << tgt + "/second name.txt";
        break;
    }
    if (links == HardLinks::Changed) {
      connect(form_.get(), &TFormCopieProgress::phaseShown, this, [&](const QString& phase) {
        if (phase != u"Deleting source files...") return;
        QFile f(src + "/letter.txt");
        QVERIFY(f.open(QIODevice::Append));
        f.write(" and more");
      });
    }
    const Snapshot before = snapshot(src);
    QStringList folderTargets;
    if (!folders.isEmpty()) folderTargets << tgt;

    const int result = runCopy({folders, folderTargets, files, fileTargets, QStringLiteral("Quarvo Importer"), true});

    Snapshot copied = before;
    if (links == HardLinks::GivenAlone) copied.remove("other.txt");
    QCOMPARE(snapshot(tgt), copied);
    if (links == HardLinks::Changed) {
      QCOMPARE(result, 3);
      QStringList shown = log();
      std::sort(shown.begin() + 1, shown.end() - 1);
      QCOMPARE(shown, (QStringList{kStart, " Kept, changed since it was copied -> " + src + "/copy of letter.txt",
                                   " Kept, changed since it was copied -> " + src + "/letter.txt", kIncomplete}));
      QCOMPARE(snapshot(src), (Snapshot{{"letter.txt", "Fone file, several names and more"},
                                        {"copy of letter.txt", "Fone file, several names and more"}}));
      return;
    }
    QCOMPARE(result, 0);
    QCOMPARE(log(), (QStringList{kStart, kSuccess}));
    if (links == HardLinks::GivenAlone) QCOMPARE(snapshot(src), (Snapshot{{"other.txt", "Fo"}}));
    else QVERIFY(!QFileInfo::exists(src));
    if (links == HardLinks::NameOutside) {
      // The name outside is not the move's: it stays, the file's last name.
      struct stat st;
      QCOMPARE(::stat(QFile::encodeName(outside_ + "/letter.txt").constData(), &st), 0);
      QCOMPARE(st.st_nlink, nlink_t(1));
      QCOMPARE(snapshot(outside_).value("letter.txt"), QByteArray("Fone file, several names"));
    }
  }

  void faults_data() {
    QTest::addColumn<Fault>("fault");
    QTest::newRow("target file already there, roots with separators") << Fault::TargetFileExists;
    QTest::newRow("target folder under a read-only parent") << Fault::ReadOnlyTargetParent;
    QTest::newRow("read-only target root") << Fault::ReadOnlyTargetRoot;
    QTest::newRow("unreadable source file") << Fault::UnreadableSourceFile;
    QTest::newRow("source root missing, given without separator") << Fault::MissingSourceRoot;
    QTest::newRow("sub-folder that cannot be listed") << Fault::UnlistableSubFolder;
    QTest::newRow("target inside its source") << Fault::TargetInsideSource;
    QTest::newRow("source gone between listing and copying") << Fault::VanishingSource;
    QTest::newRow("a step of the window fails") << Fault::FailingStep;
    QTest::newRow("single file onto an existing one") << Fault::SingleFileExists;
  }

  // Every fault is a move: nothing may be deleted after it.
  void faults() {
    QFETCH(Fault, fault);
    QString src = path("src");
    QString tgt = path("target");
    writeFile(src + "/x.txt", "x");
    writeFile(src + "/sub/y.txt", "yy");
    QStringList files, fileTargets;
    QStringList present, absent;  // in the target, after the run
    bool targetMade = true;
    switch (fault) {
      case Fault::TargetFileExists:
        writeFile(tgt + "/x.txt", "older, kept");
        present << "sub";
        absent << "sub/y.txt";
        break;
      case Fault::ReadOnlyTargetParent:
        makeFolder(path("locked"));
        setMode(path("locked"), 0555);
        tgt = path("locked/new");
        targetMade = false;
        break;
      case Fault::ReadOnlyTargetRoot:
        makeFolder(tgt);
        setMode(tgt, 0555);
        absent << "sub" << "x.txt";
        break;
      case Fault::UnreadableSourceFile:
        setMode(src + "/sub/y.txt", 0);
        present << "x.txt" << "sub";
        absent << "sub/y.txt";
        break;
      case Fault::MissingSourceRoot:
        src = path("no such folder");
        targetMade = false;
        break;
      case Fault::UnlistableSubFolder:
        setMode(src + "/sub", 0);
        absent << "x.txt" << "sub";
        break;
      case Fault::TargetInsideSource:
        tgt = src + "/inner";
        targetMade = false;
        break;
      case Fault::VanishingSource:
        // Another program removes a file once the tree is listed.
        connect(form_.get(), &TFormCopieProgress::phaseShown, this, [src](const QString& phase) {
          if (phase == u"Copying files...") QFile::remove(src + "/sub/y.txt");
        });
        present << "x.txt" << "sub";
        absent << "sub/y.txt";
        break;
      case Fault::FailingStep:
        form_ = std::make_unique<FailingWindow>();
        absent << "x.txt" << "sub";
        break;
      case Fault::SingleFileExists:
        writeFile(path("single/one.txt"), "1");
        writeFile(path("single/two.txt"), "2");
        writeFile(tgt + "/two.txt", "older two, kept");
        files << path("single/one.txt") << path("single/two.txt");
        fileTargets << tgt + "/one.txt" << tgt + "/two.txt";
        present << "x.txt" << "sub/y.txt" << "one.txt";
        break;
    }
    const Snapshot sourcesBefore = snapshot(path("src"));
    const Snapshot singlesBefore = snapshot(path("single"));
    const Snapshot targetBefore = snapshot(tgt);

    // Roots given with their separator keep just the one.
    const bool withSeparator = fault == Fault::TargetFileExists;
    const QString sep = withSeparator ? QStringLiteral("/") : QString();
    const int result = runCopy({{src + sep}, {tgt + sep}, files, fileTargets, QStringLiteral("Quarvo Archiver"), true});

    QString error = QStringLiteral(" Error 1 : Error on copying -> ") + src + QStringLiteral("/ TO -> ") + tgt + u'/';
    if (fault == Fault::FailingStep) error = QStringLiteral(" Error 1 : the window failed to draw");
    if (fault == Fault::SingleFileExists)
      error = QStringLiteral(" Error 1 : Error on copying -> ") + files[1] + QStringLiteral(" TO -> ") + fileTargets[1];
    QCOMPARE(result, 1);
    QCOMPARE(log(), (QStringList{kStart, error, kFail}));
    QVERIFY(form_->expanded());
    QCOMPARE(form_->CmdClose->text(), QStringLiteral("Close"));
    QVERIFY(CopyWindowMayClose);
    // Nothing deleted, nothing overwritten.
    Snapshot expected = sourcesBefore;
    if (fault == Fault::VanishingSource) expected.remove("sub/y.txt");
    QCOMPARE(snapshot(path("src")), expected);
    QCOMPARE(snapshot(path("single")), singlesBefore);
    QCOMPARE(QFileInfo::exists(tgt), targetMade);
    const Snapshot target = snapshot(tgt);
    for (const QString& p : present) QVERIFY2(target.contains(p.toUtf8()), qPrintable(p));
    for (const QString& p : absent) QVERIFY2(!target.contains(p.toUtf8()), qPrintable(p));
    for (auto it = targetBefore.begin(); it != targetBefore.end(); ++it) QCOMPARE(target.value(it.key()), it.value());
    if (fault == Fault::FailingStep) {
      QCOMPARE(services_->dialogs->messageTexts(),
               QStringList{"Quarvo could not use its catalogue.\nThe details of this message say what the catalogue reported."});
      QCOMPARE(services_->dialogs->shown().constFirst().details, QStringLiteral("the window failed to draw"));
      QCOMPARE(services_->dialogs->shown().constFirst().icon, MsgIcon::Critical);
    } else {
      QVERIFY(services_->dialogs->shown().isEmpty());
    }
  }

  void cancel_data() {
    QTest::addColumn<QString>("phase");
    QTest::addColumn<QStringList>("copied");
    QTest::newRow("while searching") << QStringLiteral("Searching files...") << QStringList{};
    QTest::newRow("while copying") << QStringLiteral("Copying files...") << QStringList{};
    QTest::newRow("while deleting") << QStringLiteral("Deleting source files...")
                                    << QStringList{".dot", ".hidden", ".hidden/h.txt", "empty", "sub", "sub/deeper",
                                                   "sub/deeper/z.txt", "sub/y.txt", "x.txt"};
  }

  void cancel() {
    QFETCH(QString, phase);
    QFETCH(QStringList, copied);
    const QString src = path("src");
    const QString tgt = path("target");
    plainTree(src);
    const Snapshot before = snapshot(src);
    bool buttonDisabled = false;
    connect(form_.get(), &TFormCopieProgress::phaseShown, this, [&](const QString& shown) {
      if (shown != phase) return;
      QCOMPARE(form_->CmdClose->text(), QStringLiteral("Cancel"));
      form_->CmdClose->click();
      buttonDisabled = !form_->CmdClose->isEnabled();
    });

    QCOMPARE(runCopy({{src}, {tgt}, {}, {}, QStringLiteral("Quarvo Importer"), true}), 2);

    QVERIFY(buttonDisabled);
    QCOMPARE(log(), (QStringList{kStart, kAborted}));
    QCOMPARE(snapshot(src), before);
    QStringList inTarget;
    for (const QByteArray& key : snapshot(tgt).keys()) inTarget << QString::fromUtf8(key);
    QCOMPARE(inTarget, copied);
    QVERIFY(form_->expanded());
    QCOMPARE(form_->CmdClose->text(), QStringLiteral("Close"));
    QVERIFY(form_->CmdClose->isEnabled());
  }

  void windowStaysWhileTheEngineRuns() {
    writeFile(path("src/x.txt"), "x");
    bool visibleAfterClose = false, mayClose = true, saveEnabled = true;
    connect(form_.get(), &TFormCopieProgress::phaseShown, this, [&](const QString& phase) {
      if (phase != u"Copying files...") return;
      form_->close();
      QTest::keyClick(form_.get(), Qt::Key_Escape);
      visibleAfterClose = form_->isVisible();
      mayClose = CopyWindowMayClose;
      saveEnabled = form_->CmdSave->isEnabled();
    });
    QCOMPARE(runCopy({{path("src")}, {path("target")}, {}, {}, QStringLiteral("Quarvo Duplicater"), false}), 0);
    QVERIFY(visibleAfterClose);
    QVERIFY(!mayClose);
    QVERIFY(!saveEnabled);
    form_->close();
    QVERIFY(!form_->isVisible());
  }

  void processLinesFollowTheEngine() {
    writeFile(path("src/x.txt"), "new");
    writeFile(path("target/x.txt"), "old");
    const int result = runCopy({{path("src")}, {path("target")}, {}, {}, QStringLiteral("Quarvo Cataloguer"), false},
                               [](int r) {
                                 AppendLogLine(QStringLiteral("CATALOGING PROCESS RESULT >: 1 subjects created"));
                                 AppendLogLine(EndLine(r == 0));
                                 ExpandLogWindow();
                               });
    QCOMPARE(result, 1);
    QCOMPARE(log(), (QStringList{kStart,
                                 QStringLiteral(" Error 1 : Error on copying -> ") + path("src/") + " TO -> " + path("target/"),
                                 kFail, QStringLiteral("CATALOGING PROCESS RESULT >: 1 subjects created"),
                                 QStringLiteral("END >: Unsuccessfully terminated ---> At <stamp>")}));
    QCOMPARE(form_->MemoErrors->toPlainText().split(u'\n'), form_->logLines());
  }

  void theGuiThreadNeverWaitsForTheEngine() {
    QVERIFY_THROWS_EXCEPTION(std::logic_error, RunCopyEngine({{}, {}, {}, {}, QStringLiteral("Quarvo"), false}));
  }
};

QVO_TEST_MAIN(CopyEngineTest)
#include "tst_copyengine.moc"
