// libfsaux: a folder or an empty memo made under a name asked through the
// program's input box (scripted here), and folder trees deleted without
// following links or crossing into another mounted file system.
#include "fsaux/fsaux.h"
#include "platform/fsauxhost.h"
#include "scripteddialogs.h"
#include "wikihost.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using qvo::test::fileBytes;
using qvo::test::treePicture;
using qvo::test::writeFile;

namespace {

// Views the string's own UTF-16 buffer as char16_t without copying it, so the pointer holds only
// while that QString lives; every call here passes a temporary that lasts until the end of the
// full call expression, which is long enough.
const char16_t* utf16(const QString& text) { return reinterpret_cast<const char16_t*>(text.utf16()); }

}  // namespace

// Each test row gets a fresh temporary folder holding an empty "listed" subfolder and fresh
// scripted dialogs; cleanup then requires that no dialog went unanswered and every queued answer
// was used, and leaves no host installed.
class FsauxTest : public QObject {
  Q_OBJECT

 private:
  // Recreated in init for every test and every data row, so files left by one row never reach the
  // next.
  std::unique_ptr<QTemporaryDir> dir_;
  std::unique_ptr<qvo::test::TestServices> services_;

  QString path(const QString& name) const { return dir_->filePath(name); }
  // The folder handed to the create and memo functions; it starts empty, so after a call its entry
  // list holds only what that call made.
  QString listed() const { return path(QStringLiteral("listed")); }

 private slots:
  void init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    QDir().mkpath(listed());
    services_ = std::make_unique<qvo::test::TestServices>();
    // The host is installed anew each time because cleanup sets it back to null.
    qvo::installFsauxHost();
  }
  void cleanup() {
    // The unanswered dialogs, one per line, become the failure message.
    QVERIFY2(services_->dialogs->unanswered().isEmpty(), qPrintable(services_->dialogs->unanswered().join(u'\n')));
    QVERIFY(services_->dialogs->allAnswersUsed());
    services_.reset();
    // No host stays installed between tests, which is the state withoutAHostNothingIsAsked sets up
    // for itself.
    fsaux_SetHost(nullptr);
  }

  // One row per name typed into the input box; "existing" says what already holds that name, and
  // an empty "message" means the folder must be made.
  void createFolder_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("existing");  // what holds the name before
    QTest::addColumn<QString>("message");   // empty: the folder is made
    QTest::newRow("plain") << "Letters" << "" << "";
    QTest::newRow("blanks kept") << "  Letters 2024 " << "" << "";
    QTest::newRow("accents") << QStringLiteral("Été") << "" << "";
    // 255 ASCII letters give 255 bytes, which is the longest name the rows accept.
    QTest::newRow("255 bytes") << QString(255, u'f') << "" << "";
    QTest::newRow("empty") << "" << "" << "Invalid folder name !";
    QTest::newRow("dot") << "." << "" << "Invalid folder name !";
    QTest::newRow("dot-dot") << ".." << "" << "Invalid folder name !";
    // A name with a separator is refused, not followed, so nothing appears outside the listed
    // folder.
    QTest::newRow("separator") << "../escaped" << "" << "Invalid folder name !";
    QTest::newRow("NUL") << QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b") << "" << "Invalid folder name !";
    // 128 copies of U+00E9 take two UTF-8 bytes each, 256 in all, one byte over the 255 accepted
    // in the row above.
    QTest::newRow("256 bytes") << QString(128, QChar(0xE9)) << "" << "Invalid folder name !";
    QTest::newRow("a folder of that name") << "Letters" << "folder" << "This name already exists !";
    QTest::newRow("a file of that name") << "Letters" << "file" << "This name already exists !";
    // A link whose target does not exist still takes the name and blocks it.
    QTest::newRow("a dangling link of that name") << "Letters" << "link" << "This name already exists !";
  }
  void createFolder() {
    QFETCH(QString, name);
    QFETCH(QString, existing);
    QFETCH(QString, message);
    // For "../escaped" this path leads out of the listed folder; the failure branch compares the
    // whole temporary tree, so a folder made there would be caught.
    const QString target = QDir(listed()).filePath(name);
    if (existing == u"folder") QDir().mkpath(target);
    if (existing == u"file") writeFile(target, "kept");
    if (existing == u"link") QFile::link(path(QStringLiteral("elsewhere")), target);
    // The snapshot is taken after the existing entry is made, so in the failure rows it proves the
    // call changed nothing anywhere in the temporary folder.
    const QStringList before = treePicture(dir_->path());
    services_->dialogs->answerInput(name);
    // The call returns 1 when the folder was made and 0 otherwise.
    QCOMPARE(fsaux_CreateFolder(nullptr, utf16(listed())), message.isEmpty() ? 1 : 0);
    const auto& shown = services_->dialogs->shown();
    // The input box comes first in every row; on failure a message box follows it.
    QCOMPARE(shown.first().kind, qvo::test::Shown::Input);
    QCOMPARE(shown.first().caption, QStringLiteral("Quarvo - Create folder"));
    QCOMPARE(shown.first().text, QStringLiteral("Folder name : "));
    if (message.isEmpty()) {
      QCOMPARE(shown.size(), 1);
      QVERIFY(QFileInfo(target).isDir());
      // Exactly one entry, under the typed name unchanged: leading and trailing blanks and accents
      // are kept.
      QCOMPARE(QDir(listed()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{name});
    } else {
      // One message box only, under the plain caption, and the tree as it was before.
      QCOMPARE(services_->dialogs->messageTexts(), QStringList{message});
      QCOMPARE(shown.last().caption, QStringLiteral("Quarvo"));
      QCOMPARE(treePicture(dir_->path()), before);
    }
  }

  // The memo file is the typed name plus ".txt", so the length limit counts those four bytes: 251
  // + 4 = 255 passes, 252 + 4 = 256 is refused.
  void newMemo_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("existing");
    QTest::addColumn<QString>("message");
    QTest::newRow("plain") << "todo" << "" << "";
    QTest::newRow("251 bytes, 255 with .txt") << QString(251, u'm') << "" << "";
    QTest::newRow("252 bytes, 256 with .txt") << QString(252, u'm') << "" << "Invalid memo name !";
    QTest::newRow("empty") << "" << "" << "Invalid memo name !";
    QTest::newRow("separator") << "a/b" << "" << "Invalid memo name !";
    QTest::newRow("dot-dot") << ".." << "" << "Invalid memo name !";
    QTest::newRow("a memo of that name") << "todo" << "file" << "This name already exists !";
    QTest::newRow("a link of that name to a file") << "todo" << "link" << "This name already exists !";
  }
  void newMemo() {
    QFETCH(QString, name);
    QFETCH(QString, existing);
    QFETCH(QString, message);
    const QString target = QDir(listed()).filePath(name + QStringLiteral(".txt"));
    // Written in every row: it is the link target in the link row, and checking it at the end
    // shows that no memo is ever written through a link.
    writeFile(path(QStringLiteral("outside.txt")), "kept");
    if (existing == u"file") writeFile(target, "kept");
    if (existing == u"link") QFile::link(path(QStringLiteral("outside.txt")), target);
    const QStringList before = treePicture(dir_->path());
    services_->dialogs->answerInput(name);
    QCOMPARE(fsaux_NewMemo(nullptr, utf16(listed())), message.isEmpty() ? 1 : 0);
    QCOMPARE(services_->dialogs->shown().first().caption, QStringLiteral("Quarvo - New memo"));
    QCOMPARE(services_->dialogs->shown().first().text, QStringLiteral("Memo name : "));
    if (message.isEmpty()) {
      // A new memo is an empty file.
      QCOMPARE(fileBytes(target), QByteArray());
      // isFile follows links, so the isSymLink check is what shows a real file was made and not a
      // link.
      QVERIFY(QFileInfo(target).isFile() && !QFileInfo(target).isSymLink());
    } else {
      QCOMPARE(services_->dialogs->messageTexts(), QStringList{message});
      QCOMPARE(treePicture(dir_->path()), before);
    }
    QCOMPARE(fileBytes(path(QStringLiteral("outside.txt"))), QByteArray("kept"));
  }

  void cancellingMakesNothing() {
    // Two cancels are queued in order, one for each of the two calls below; a cancel shows no
    // message and makes nothing.
    services_->dialogs->answerInput(std::nullopt);
    services_->dialogs->answerInput(std::nullopt);
    QCOMPARE(fsaux_CreateFolder(nullptr, utf16(listed())), 0);
    QCOMPARE(fsaux_NewMemo(nullptr, utf16(listed())), 0);
    QVERIFY(services_->dialogs->messageTexts().isEmpty());
    QCOMPARE(QDir(listed()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
  }

  void aFolderThatIsGoneSaysSo() {
    services_->dialogs->answerInput(QStringLiteral("Letters"));
    services_->dialogs->answerInput(QStringLiteral("todo"));
    // The parent folder does not exist, so each call fails after the name is asked and shows its
    // own message.
    QCOMPARE(fsaux_CreateFolder(nullptr, utf16(path(QStringLiteral("vanished")))), 0);
    QCOMPARE(fsaux_NewMemo(nullptr, utf16(path(QStringLiteral("vanished")))), 0);
    QCOMPARE(services_->dialogs->messageTexts(),
             (QStringList{QStringLiteral("Unable to create folder !"), QStringLiteral("Unable to create memo !")}));
    // Neither call creates the missing parent folder.
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("vanished"))));
  }

  // With no host not even the input box is shown, and the call returns 0; cleanup then passes
  // because nothing was queued.
  void withoutAHostNothingIsAsked() {
    fsaux_SetHost(nullptr);
    QCOMPARE(fsaux_CreateFolder(nullptr, utf16(listed())), 0);
    QVERIFY(services_->dialogs->shown().isEmpty());
  }

  void delDirDeletesTheTreeAndNothingElse() {
    const QString tree = path(QStringLiteral("tree"));
    QDir().mkpath(tree + QStringLiteral("/a/b/c"));
    QDir().mkpath(path(QStringLiteral("outside")));
    writeFile(path(QStringLiteral("outside/kept.txt")), "kept");
    writeFile(tree + QStringLiteral("/a/b/c/deep.txt"), "x");
    writeFile(tree + QStringLiteral("/.hidden"), "x");
    // Removing an entry depends on the write permission of its folder, not on the file's own
    // permission, so a read-only file is removed like any other.
    QFile::setPermissions(tree + QStringLiteral("/.hidden"), QFile::ReadOwner);  // read-only files go too
    // A link to a folder outside the tree; descending through it would delete outside/kept.txt.
    QFile::link(path(QStringLiteral("outside")), tree + QStringLiteral("/a/to-folder"));
    QFile::link(path(QStringLiteral("outside/kept.txt")), tree + QStringLiteral("/to-file"));
    QFile::link(path(QStringLiteral("nowhere")), tree + QStringLiteral("/dangling"));
    // Opening a FIFO for reading blocks until a writer appears, so this test would hang if the
    // tree walk opened it instead of removing it.
    QCOMPARE(::mkfifo(QFile::encodeName(tree + QStringLiteral("/a/pipe")).constData(), 0600), 0);
    // The path is given with a trailing slash, which is accepted.
    QVERIFY(DelDir(utf16(tree + QStringLiteral("/"))));
    // exists() is false for a dangling link, so isSymLink is checked too to prove no link is left
    // in the tree's place.
    QVERIFY(!QFileInfo::exists(tree) && !QFileInfo(tree).isSymLink());
    QCOMPARE(fileBytes(path(QStringLiteral("outside/kept.txt"))), QByteArray("kept"));
  }

  // An absent path counts as deleted and returns true; a link to a folder is removed without
  // touching what it points to; the root, an empty path and a path ending in ".." are refused with
  // false.
  void delDirOfWhatIsNoFolder_data() {
    QTest::addColumn<QString>("what");
    QTest::addColumn<bool>("result");
    QTest::newRow("nothing there") << "missing" << true;
    QTest::newRow("nothing there, nor its folder") << "missing parent" << true;
    QTest::newRow("a link to a folder: the link goes") << "link" << true;
    QTest::newRow("the root") << "root" << false;
    QTest::newRow("empty path") << "empty" << false;
    QTest::newRow("dot-dot") << "dot-dot" << false;
  }
  void delDirOfWhatIsNoFolder() {
    QFETCH(QString, what);
    QFETCH(bool, result);
    QDir().mkpath(path(QStringLiteral("outside")));
    writeFile(path(QStringLiteral("outside/kept.txt")), "kept");
    QString target = path(QStringLiteral("gone"));
    // Neither "gone" nor "gone/too" exists, yet the answer is still true.
    if (what == u"missing parent") target = path(QStringLiteral("gone/too"));
    if (what == u"link") QFile::link(path(QStringLiteral("outside")), target);
    if (what == u"root") target = QStringLiteral("/");
    if (what == u"empty") target.clear();
    // "outside/.." names the temporary folder itself, the parent of everything here; it must be
    // refused, and outside/kept.txt must survive.
    if (what == u"dot-dot") target = path(QStringLiteral("outside/.."));
    QCOMPARE(DelDir(utf16(target)), result);
    // In the link row this shows the link went; in every row no link is left under that name.
    QVERIFY(!QFileInfo(path(QStringLiteral("gone"))).isSymLink());
    QCOMPARE(fileBytes(path(QStringLiteral("outside/kept.txt"))), QByteArray("kept"));
  }

  // What the user may not delete stays, and the answer says the tree is not gone.
  void delDirSaysWhenSomethingStays() {
    const QString tree = path(QStringLiteral("tree"));
    QDir().mkpath(tree + QStringLiteral("/locked"));
    writeFile(tree + QStringLiteral("/locked/kept.txt"), "kept");
    writeFile(tree + QStringLiteral("/free.txt"), "x");
    // The temporary folder is opened to others so the process running with fewer rights can reach
    // the tree inside it.
    QFile::setPermissions(dir_->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                                            QFile::WriteOther | QFile::ExeOther);
    qvo::test::giveToUnprivileged(tree);
    // Read and search only: the locked folder's entries can be listed but not removed.
    QFile::setPermissions(tree + QStringLiteral("/locked"), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    // DelDir runs with fewer rights than the test, so the permission above actually stops it; its
    // answer comes back as 1 or 0.
    const int result = qvo::test::runUnprivileged([&] { return DelDir(utf16(tree)) ? 1 : 0; });
    // Write permission is restored before any check, so a failing comparison still leaves a folder
    // the temporary directory can remove.
    QFile::setPermissions(tree + QStringLiteral("/locked"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // False, because locked/kept.txt could not be removed.
    QCOMPARE(result, 0);
    QCOMPARE(fileBytes(tree + QStringLiteral("/locked/kept.txt")), QByteArray("kept"));
    // The walk goes on past what it could not delete: free.txt went.
    QVERIFY(!QFileInfo::exists(tree + QStringLiteral("/free.txt")));
  }

  // A file system mounted inside the tree is not entered: its files are not
  // the tree's. Needs a mount namespace of its own (root, or user namespaces).
  void delDirStopsAtAnotherFileSystem() {
    const QString tree = path(QStringLiteral("tree"));
    QDir().mkpath(tree + QStringLiteral("/mounted"));
    writeFile(tree + QStringLiteral("/free.txt"), "x");
    // The pipe carries one outcome byte from the child to the parent.
    int report[2];
    QCOMPARE(::pipe(report), 0);
    // The namespace change and the mount happen only in the child, so the parent's view of the
    // tree is never changed.
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(report[0]);
      // 0: no namespace here; 1: DelDir said gone; 2: refused and the mounted
      // file stayed; 3: refused but the file went.
      char outcome = 0;
      const QByteArray mounted = QFile::encodeName(tree + QStringLiteral("/mounted"));
      // A mount namespace alone needs privilege; without it, a new user namespace taken together
      // with it can still allow the mount.
      const bool ns = ::unshare(CLONE_NEWNS) == 0 || ::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0;
      // Making every mount under / private keeps the tmpfs mount from propagating back into the
      // parent's namespace.
      if (ns && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
          ::mount("tmpfs", mounted.constData(), "tmpfs", 0, nullptr) == 0) {
        const QString inside = tree + QStringLiteral("/mounted/theirs.txt");
        QFile f(inside);
        if (f.open(QIODevice::WriteOnly) && f.write("theirs") == 6) {
          f.close();
          const bool gone = DelDir(utf16(tree));
          // Example: DelDir returns false and theirs.txt still reads "theirs", so the outcome is
          // 2, the only value the parent accepts.
          outcome = gone ? 1 : fileBytes(inside) == "theirs" ? 2 : 3;
        }
      }
      // Any outcome, including 0 when a step above failed, is sent as one byte before the child
      // exits.
      [[maybe_unused]] const ssize_t n = ::write(report[1], &outcome, 1);
      ::_exit(0);
    }
    ::close(report[1]);
    char outcome = 0;
    // The parent closed its write end first, so if the child dies without writing, read returns 0
    // at end of file and this comparison fails instead of blocking.
    QCOMPARE(::read(report[0], &outcome, 1), ssize_t(1));
    ::close(report[0]);
    ::waitpid(child, nullptr, 0);
    // Outcome 0 covers every failed set-up step in the child: no namespace, a failed mount or a
    // failed write.
    if (outcome == 0) QSKIP("no mount namespace can be made here");
    // When the child exits its namespace goes with it, so the parent still sees an empty "mounted"
    // folder, which the temporary directory removes.
    QCOMPARE(int(outcome), 2);
    // The tree's own entries around the mount went.
    QVERIFY(!QFileInfo::exists(tree + QStringLiteral("/free.txt")));
  }
};

QTEST_MAIN(FsauxTest)
#include "tst_fsaux.moc"
