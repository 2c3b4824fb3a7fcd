// Copying an archived subject back into the current volume, from its command
// in the started organizer: the refusals, the new row with the copied
// columns, the next order number, the tasks moved and the follow-up set, the
// folder copied and the copy selected; and the failures that must leave the
// catalogue as it was: a missing archived folder, a new folder that is
// already there, a catalogue that refuses the row. A copy that fails after
// the row is written says so in the log.
#include "../shell/startedapp.h"
#include "testmain.h"
#include "trees.h"

#include "platform/processguard.h"
#include "search/searcher.h"
#include "subjects/subjectcommands.h"
#include "shell/searchpanel.h"
#include "transfer/formcopieprogress.h"

#include <QCryptographicHash>
#include <QLineEdit>
#include <QRegularExpression>
#include <QPushButton>

using namespace qvo;
using namespace qvo::test;

// Each test builds a fresh StartedApp on a catalogue with one archived subject (volume 1002, order
// number 5, two tasks) and one subject in volume 1003 with order number 2; cleanup waits for any
// running copy, closes a finished copy window, and checks that every scripted answer was used and
// no dialog went unanswered.
class DuplicaterTest : public QObject {
  Q_OBJECT

  std::unique_ptr<StartedApp> started_;
  // Id of the archived subject written in init; the tests select it and compare the copy against
  // it.
  qint64 archived_ = 0;
  // The archived subject's folder, named from its volume and order number; the copy reads from
  // here and must never change it.
  QString source_;  // archive/1002/1002-05
  // Where the copy goes: volume 1003 already holds order number 2, so the copy takes 3, hence
  // 1003-03 and the num_ordre of 3 expected in the copied row.
  QString target_;  // common/1003/1003-03

  ScriptedDialogs& dialogs() { return started_->dialogs(); }
  // The connection the started application holds, so rows the tests write or read go through the
  // same catalogue the commands use.
  Connection& db() { return started_->data().ADOConnection1; }
  TFormCopieProgress& copyWindow() { return *started_->app->FormCopieProgress; }
  // Counts every row, trashed ones included; the failure tests compare it before and after to show
  // that no subject was added.
  int subjects() { return test::value(db(), QStringLiteral("select count(*) from qvo_data")).toInt(); }
  // Joins the columns with '|' in a fixed order so a whole row compares as one string; ifnull is
  // needed because concatenating a null in SQLite makes the whole result null.
  QString row(qint64 id) {
    return test::value(db(),
                       QStringLiteral("select volume||'|'||num_ordre||'|'||categorie||'|'||organisme||'|'||organisme_to||'|'||"
                                      "mots_cles||'|'||mots_cles_supp||'|'||securite||'|'||annee||'|'||code_conteneur||'|'||"
                                      "folio||'|'||num_dvd||'|'||end_dvd||'|'||suivi||'|'||source||'|'||detail_contenu||'|'||"
                                      "urls||'|'||secret_data||'|'||notes||'|'||supprime||'|'||ifnull(wiki_name,'<null>') "
                                      "from qvo_data where id=:p1"),
                       {id})
        .toString();
  }
  // The subject found and selected as the user would.
  void select(const QString& keywords, qint64 id) {
    // Earlier keys are cleared so only the keyword typed next filters the search.
    ClearAllSearchKeys();
    started_->window().searchPanel()->EditKeyWord->setText(keywords);
    RunSearch(false);
    // QVERIFY here returns only from select, but QtTest still records the failure for the running
    // test.
    QVERIFY(LocateSubject(id));
  }
  void copyBack(bool yes = true) {
    // The answer is queued before the command, which asks its question while it runs; an answer
    // left unused fails cleanup, so refusals, which ask nothing, call the command directly
    // instead.
    dialogs().answerMessage(yes ? Yes : No);
    CopySubjectToCurrentVolume();
    // The copy goes on after the command returns; ProcessGuard stays set while it runs, so the
    // checks wait up to a minute for it to clear.
    QVERIFY(QTest::qWaitFor([] { return !ProcessGuard::isSet(); }, 60000));
  }

 private slots:
  // Without root, the modes the tests set (0 on a file, 0555 on a folder) really stop reading.
  void initTestCase() { QVERIFY(dropRootPrivileges()); }

  void init() {
    started_ = std::make_unique<StartedApp>();
    started_->withCatalogue([this](Connection& c) {
      // A place and a container that the archived subject and its tasks refer to.
      c.execute(QStringLiteral("insert into lieux(lieu) values ('Home'); insert into conteneurs(code_conteneur) values ('B1');"));
      // Each copied column gets its own value, including CRLF text, a URL and secret data, so
      // row() shows each one carried over.
      archived_ = insertSubject(c, {{"volume", 1002}, {"num_ordre", 5}, {"mots_cles", "Lease"}, {"annee", 2011},
                                    {"mots_cles_supp", "flat\r\nrent"}, {"securite", 2}, {"code_conteneur", "B1"},
                                    {"folio", "F7"}, {"num_dvd", 3}, {"end_dvd", 4}, {"source", "Folder"},
                                    {"detail_contenu", "lease.pdf\r\n"}, {"urls", "https://example.org"},
                                    {"secret_data", "sealed"}, {"notes", "keep"}, {"suivi", 0}});
      // This subject fixes the copy's order number at 3 and is the "Other" that the search shows
      // after the copy.
      insertSubject(c, {{"volume", 1003}, {"num_ordre", 2}, {"mots_cles", "Other"}});
      // One open task and one finished task (terminee 0 and -1); both must move to the copy.
      execute(c, QStringLiteral("insert into taches(tache, id_sujet, lieu, terminee) values ('call', :p1, 'Home', 0), "
                                "('paid', :p1, 'Home', -1)"),
              {archived_});
    });
    source_ = started_->archive + QStringLiteral("1002/1002-05");
    target_ = started_->common + QStringLiteral("1003/1003-03");
    // A nested folder makes the copy recurse; these exact contents are what the manifest hashes
    // below are taken from.
    writeFile(source_ + QStringLiteral("/Lease/lease.pdf"), "%PDF lease");
    writeFile(source_ + QStringLiteral("/Lease/Annex/a.txt"), "annex");
    // Only the volume folder exists; the subject folder is left for the copy to make.
    makeFolder(started_->common + QStringLiteral("1003"));
    QVERIFY(started_->start());
    // The archived subject is a family one.
    ViewLevel = 1;
    Searcher->viewLevel = 1;
  }
  void cleanup() {
    QVERIFY(QTest::qWaitFor([] { return !ProcessGuard::isSet(); }, 60000));
    // A run that ends with errors leaves the window open with its Close button; closing it keeps
    // it out of the next test.
    if (copyWindow().isVisible() && copyWindow().CmdClose->text() == u"Close") copyWindow().CmdClose->click();
    QVERIFY(dialogs().unanswered().isEmpty());
    QVERIFY(dialogs().allAnswersUsed());
    // Modes changed under the catalogue folder are put back so the folders can be removed.
    restoreRights(started_->catalogue->folder());
    started_.reset();
  }

  void copyBackMakesAFollowedSubjectWithTheTasks() {
    const Snapshot archivedFiles = snapshot(source_);
    const QString archivedRow = row(archived_);
    select(QStringLiteral("Lease"), archived_);
    copyBack();
    // The first box shown is the confirmation that copyBack answered Yes.
    const Shown question = dialogs().shown().first();
    QCOMPARE(question.text, QStringLiteral("Copy archive subject to current volume ?"));
    QCOMPARE(question.caption, QStringLiteral("Quarvo - Duplicater"));
    QCOMPARE(question.icon, MsgIcon::Question);
    // No is the default button, so confirming by keyboard alone copies nothing.
    QCOMPARE(question.defaultButton, No);
    // The copy is the newest row, found as the largest id.
    const qint64 copy = test::value(db(), QStringLiteral("select max(id) from qvo_data")).toLongLong();
    QVERIFY(copy != archived_);
    // Every column as archived, but the place, the follow-up, the trash and
    // the wiki.
    QCOMPARE(row(copy), QStringLiteral("1003|3|Tax|Bank|State|Lease|flat\r\nrent|2|2011|B1|F7|3|4|-1|Folder|lease.pdf\r\n|"
                                       "https://example.org|sealed|keep|0|<null>"));
    // The archived row keeps every column; only its tasks leave it.
    QCOMPARE(row(archived_), archivedRow);
    QCOMPARE(test::value(db(), QStringLiteral("select group_concat(tache, ',') from taches where id_sujet=:p1"), {copy})
                 .toString(),
             QStringLiteral("call,paid"));
    QCOMPARE(test::value(db(), QStringLiteral("select count(*) from taches where id_sujet=:p1"), {archived_}).toInt(), 0);
    // The copied tree matches the archived one file for file, and the archive itself is unchanged.
    QCOMPARE(snapshot(target_), archivedFiles);
    QCOMPARE(snapshot(source_), archivedFiles);
    // The copy window went away and the copy is shown on the current volume.
    QVERIFY(!copyWindow().isVisible());
    // The volume button shows 1003, so the view moved to the current volume.
    QCOMPARE(started_->window().searchPanel()->JvArrowButtonVolumes->caption(), QStringLiteral("1003"));
    QCOMPARE(SelectedSubjectId(), copy);
    QStringList found = started_->found();
    // Sorted so the check does not depend on the order the results are listed in.
    found.sort();
    QCOMPARE(found, QStringList({"Lease", "Other"}));
  }

  void copyOfATrashedSubjectLeavesTheTrashView() {
    db().execute(QStringLiteral("update qvo_data set supprime=-1 where mots_cles='Lease';"));
    ToggleTrashView();
    QVERIFY(Searcher->trash);
    select(QStringLiteral("Lease"), archived_);
    copyBack();
    // The copy is not trashed, so showing it needs the trash view to be left.
    QVERIFY(!Searcher->trash);
    const qint64 copy = SelectedSubjectId();
    QVERIFY(copy != archived_);
    // The copy starts untrashed while the archived subject stays in the trash.
    QCOMPARE(test::value(db(), QStringLiteral("select supprime from qvo_data where id=:p1"), {copy}).toInt(), 0);
    QCOMPARE(test::value(db(), QStringLiteral("select supprime from qvo_data where id=:p1"), {archived_}).toInt(), -1);
  }

  void missingArchivedFolderChangesNothing() {
    QVERIFY(QDir(source_).removeRecursively());
    select(QStringLiteral("Lease"), archived_);
    // Taken after select so only rows added by the copy would change the count.
    const int before = subjects();
    copyBack();
    QCOMPARE(dialogs().messageTexts().last(),
             QStringLiteral("Subject folder not found in archive base : ") + source_ + QStringLiteral(" !"));
    QCOMPARE(dialogs().shown().last().caption, QStringLiteral("Quarvo - Duplicater"));
    QCOMPARE(subjects(), before);
    // Both tasks stay on the archived subject.
    QCOMPARE(test::value(db(), QStringLiteral("select count(*) from taches where id_sujet=:p1"), {archived_}).toInt(), 2);
    QVERIFY(!QFileInfo::exists(target_));
    QVERIFY(!copyWindow().isVisible());
  }

  // A copy ended by a crash after its folder was made and before its row
  // was written leaves an empty folder where the next copy goes: it is
  // taken, not a reason to refuse every copy from then on.
  void emptyFolderLeftWhereTheCopyGoesIsTaken() {
    // An empty folder where the copy goes; the copy must take it rather than refuse.
    makeFolder(target_);
    const Snapshot archivedFiles = snapshot(source_);
    select(QStringLiteral("Lease"), archived_);
    const int before = subjects();
    copyBack();
    // Only the question was shown: no refusal about the folder.
    QCOMPARE(dialogs().messageTexts(), QStringList{QStringLiteral("Copy archive subject to current volume ?")});
    QCOMPARE(subjects(), before + 1);
    QCOMPARE(SelectedSubjectId(), test::value(db(), QStringLiteral("select max(id) from qvo_data")).toLongLong());
    QCOMPARE(snapshot(target_), archivedFiles);
  }

  // A refusal of the catalogue is told in the user's words, as every other
  // one, with the catalogue's own text behind the box's details.
  void failuresBeforeTheCopyRollBack_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("details");  // what the details hold; none when empty
    const QString refused = QStringLiteral("Quarvo could not save the change in its catalogue.\n"
                                           "The catalogue refused it: a value is already there, is missing, or is "
                                           "still in use.");
    // A file inside the target makes it non-empty, unlike the empty folder that is taken; %1 is
    // filled with target_ when the message is checked.
    QTest::newRow("target folder present") << "folder"
                                           << "Subject not copied, nothing was changed : Can not create the folder %1 : "
                                              "File exists !"
                                           << "Quarvo - Duplicater" << int(MsgIcon::Warning) << "";
    // Each fault is the rest of a trigger definition, a trigger name and an event; the text after
    // ": " in details is what that trigger raises.
    QTest::newRow("catalogue refuses the tasks")
        << "no_tasks before update on taches" << refused << "Quarvo" << int(MsgIcon::Critical)
        << "move_tasks: tasks are read-only";
    QTest::newRow("catalogue refuses the new subject")
        << "no_subject before insert on qvo_data" << refused << "Quarvo" << int(MsgIcon::Critical)
        << "req_new_record: subjects are read-only";
    QTest::newRow("catalogue refuses the follow-up")
        << "no_follow_up before update of suivi on qvo_data" << refused << "Quarvo" << int(MsgIcon::Critical)
        << "req_enable_disable_suivi: follow-ups are read-only";
  }
  void failuresBeforeTheCopyRollBack() {
    QFETCH(QString, fault);
    QFETCH(QString, message);
    QFETCH(QString, caption);
    QFETCH(int, icon);
    QFETCH(QString, details);
    if (fault == u"folder") {
      writeFile(target_ + QStringLiteral("/mine.txt"), "someone's");
    } else {
      // Skips the colon and its space: "move_tasks: tasks are read-only" gives "tasks are
      // read-only".
      const QString refusal = details.mid(details.indexOf(u':') + 2);
      // raise(abort) stops the statement with that text, so the catalogue itself refuses the write
      // the command makes.
      db().execute(QStringLiteral("create trigger %1 begin select raise(abort, '%2'); end;").arg(fault, refusal));
    }
    // The whole common tree is compared so that a folder made before a refusal and left behind
    // would show.
    const Snapshot common = snapshot(started_->common);
    select(QStringLiteral("Lease"), archived_);
    const int before = subjects();
    copyBack();
    // Only the folder message holds %1; the refusal text has no placeholder, so arg leaves it as
    // it is.
    QCOMPARE(dialogs().messageTexts().last(), message.arg(target_));
    const Shown box = dialogs().shown().last();
    QCOMPARE(box.caption, caption);
    QCOMPARE(int(box.icon), icon);
    // An empty details column means the box must show no details at all.
    if (details.isEmpty()) QCOMPARE(box.details, QString());
    else QVERIFY2(box.details.contains(details), qPrintable(box.details));
    QCOMPARE(subjects(), before);
    QCOMPARE(test::value(db(), QStringLiteral("select count(*) from taches where id_sujet=:p1"), {archived_}).toInt(), 2);
    QCOMPARE(snapshot(started_->common), common);
  }

  void copyErrorsKeepTheSubjectAndSaySo() {
    // Mode 0 makes one nested file unreadable, so only part of the copy fails.
    setMode(source_ + QStringLiteral("/Lease/Annex/a.txt"), 0);
    select(QStringLiteral("Lease"), archived_);
    const int before = subjects();
    copyBack();
    // Mode restored before the checks, so a failing check cannot leave a file that cannot be
    // removed.
    setMode(source_ + QStringLiteral("/Lease/Annex/a.txt"), 0644);
    // The row stays even though the files did not all copy.
    QCOMPARE(subjects(), before + 1);
    QVERIFY(copyWindow().isVisible());
    const QStringList log = copyWindow().logLines();
    // The second-last line is the duplicating result; the last is the END line.
    QCOMPARE(log.at(log.size() - 2), QStringLiteral("SUBJECT DUPLICATING RESULT >: Failed ! Subject created but some "
                                                    "errors where encountered during files copy process !"));
    QVERIFY(log.last().startsWith(QStringLiteral("END >: Unsuccessfully terminated ---> At ")));
  }

  // What is read from the archive is checked against its volume's manifest:
  // a file changed, gone or added since archiving is named and keeps the
  // window open on a failed run; the archived folder is never touched.
  void copyBackChecksWhatItReadsAgainstTheManifest_data() {
    QTest::addColumn<QByteArray>("manifest");  // "none", "unreadable" or the text
    QTest::addColumn<bool>("copied");
    QTest::addColumn<QStringList>("lines");
    // Hex SHA-256 of the exact contents written in init, so matching lines report files as
    // archived.
    const QByteArray lease = QCryptographicHash::hash("%PDF lease", QCryptographicHash::Sha256).toHex();
    const QByteArray annex = QCryptographicHash::hash("annex", QCryptographicHash::Sha256).toHex();
    const QByteArray other = QCryptographicHash::hash("other", QCryptographicHash::Sha256).toHex();
    // Lines of other subjects, one whose code begins with this one's, are
    // not this subject's.
    const QByteArray others = other + "  1002-050/x.txt\n" + other + "  1002-06/Lease/lease.pdf\n";
    // Two lines for this subject; both hashes match, so the check reports 2 files.
    QTest::newRow("as archived") << QByteArray(lease + "  1002-05/Lease/lease.pdf\n" + annex +
                                               "  1002-05/Lease/Annex/a.txt\n" + others)
                                 << true << QStringList{" Checked against the manifest -> %1 : 2 files as archived"};
    QTest::newRow("no manifest") << QByteArray("none") << true
                                 << QStringList{" No manifest in volume 1002 ! The files read could not be checked -> %1"};
    // lease.pdf is listed with another hash (differs), gone.txt is listed but absent (missing),
    // a.txt is not listed (added).
    QTest::newRow("changed, gone and added")
        << QByteArray(other + "  1002-05/Lease/lease.pdf\n" + annex + "  1002-05/Lease/gone.txt\n" + others) << false
        << QStringList{" Not in the manifest -> %1/Lease/Annex/a.txt", " Differs from the manifest -> %1/Lease/lease.pdf",
                       " Missing, listed in the manifest -> %1/Lease/gone.txt"};
  }
  void copyBackChecksWhatItReadsAgainstTheManifest() {
    QFETCH(QByteArray, manifest);
    QFETCH(bool, copied);
    QFETCH(QStringList, lines);
    // "none" writes no manifest at all.
    if (manifest != "none") writeFile(started_->archive + QStringLiteral("1002/SHA256SUMS"), manifest);
    const Snapshot archivedFiles = snapshot(source_);
    select(QStringLiteral("Lease"), archived_);
    copyBack();
    // In every row the files are copied whole and the archive is untouched, even when the check
    // fails.
    QCOMPARE(snapshot(source_), archivedFiles);
    QCOMPARE(snapshot(target_), archivedFiles);
    for (QString& line : lines) line = line.arg(source_);
    std::sort(lines.begin(), lines.end());
    QStringList log = copyWindow().logLines();
    // The check lines follow the COPY RESULT line.
    const qsizetype end = log.indexOf(QRegularExpression(QStringLiteral("^COPY RESULT >: .*")));
    QVERIFY(end >= 0);
    // Only the first 35 characters are compared, showing that the file copy itself succeeded in
    // every row.
    QCOMPARE(log.at(end).left(35), QStringLiteral("COPY RESULT >: Successfully termina"));
    // Both sides are sorted, so the order in which mismatches are logged does not matter.
    QStringList after = log.mid(end + 1, lines.size());
    std::sort(after.begin(), after.end());
    QCOMPARE(after, lines);
    QCOMPARE(copyWindow().isVisible(), !copied);
    if (!copied) {
      QCOMPARE(log.at(log.size() - 2), QStringLiteral("SUBJECT DUPLICATING RESULT >: Failed ! Subject created but some "
                                                      "errors where encountered during files copy process !"));
      // A failed check adds two lines after the check lines: the duplicating result and END.
      QCOMPARE(log.size(), end + 1 + lines.size() + 2);
    } else {
      // A passing check ends the log right after its lines.
      QCOMPARE(log.size(), end + 1 + lines.size());
    }
  }

  void anUnreadableManifestFailsTheCheck() {
    const QString manifest = started_->archive + QStringLiteral("1002/SHA256SUMS");
    // An existing but unreadable manifest, told apart from a missing one.
    writeFile(manifest, "");
    setMode(manifest, 0);
    select(QStringLiteral("Lease"), archived_);
    copyBack();
    setMode(manifest, 0644);
    QVERIFY(copyWindow().isVisible());
    const QStringList log = copyWindow().logLines();
    // Third from last, just before the failure result and END lines.
    QCOMPARE(log.at(log.size() - 3), QStringLiteral(" Can not read ") + manifest +
                                         QStringLiteral(" : Permission denied ! The files read could not be checked -> ") +
                                         source_);
    // The files are still copied whole.
    QCOMPARE(snapshot(target_), snapshot(source_));
  }

  void refusals_data() {
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("message");
    // A subject with no volume is refused with the same words as one already in 1003.
    QTest::newRow("without volume") << "Loose" << "Subject is already in current volume !";
    QTest::newRow("current volume") << "Other" << "Subject is already in current volume !";
    // A Lease subject already in volume 1003 (order number 9) makes the archived one a duplicate.
    QTest::newRow("already copied") << "Lease" << "Subject already exists in current volume !";
  }
  void refusals() {
    QFETCH(QString, subject);
    QFETCH(QString, message);
    // Inserted in every row so "Loose" exists for the first one.
    db().execute(QStringLiteral("insert into qvo_data(mots_cles, categorie, organisme, organisme_to, securite, annee, "
                                "suivi, supprime, source) values ('Loose', 'Tax', 'Bank', 'State', 3, 2014, 0, 0, 'User');"));
    if (subject == u"Lease")
      db().execute(QStringLiteral("insert into qvo_data(volume, num_ordre, mots_cles, categorie, organisme, organisme_to, "
                                  "securite, annee, suivi, supprime, source) values (1003, 9, 'Lease', 'Tax', 'Bank', "
                                  "'State', 3, 2011, 0, 0, 'User');"));
    // For Lease, the archived subject is selected, not the one already in 1003.
    const qint64 id = subject == u"Lease" ? archived_
                                          : test::value(db(), QStringLiteral("select id from qvo_data where mots_cles=:p1"),
                                                        {subject})
                                                .toLongLong();
    select(subject, id);
    const int before = subjects();
    // Called without a queued answer: each refusal comes before any question.
    CopySubjectToCurrentVolume();
    QCOMPARE(dialogs().messageTexts(), QStringList({message}));
    QCOMPARE(subjects(), before);
    // A refusal must not leave the guard set, or later commands would wait on it.
    QVERIFY(!ProcessGuard::isSet());
    if (subject == u"Lease") {
      // The subject that is already there is shown.
      QCOMPARE(started_->window().searchPanel()->EditKeyWord->text(), QStringLiteral("Lease"));
      // Only the existing copy is found, on the current volume.
      QCOMPARE(started_->found(), QStringList({"Lease"}));
      QCOMPARE(started_->window().searchPanel()->JvArrowButtonVolumes->caption(), QStringLiteral("1003"));
    } else {
      // The other refusals are warnings under the Duplicater caption.
      QCOMPARE(dialogs().shown().last().caption, QStringLiteral("Quarvo - Duplicater"));
      QCOMPARE(dialogs().shown().last().icon, MsgIcon::Warning);
    }
  }
};

QVO_TEST_MAIN(DuplicaterTest)
#include "tst_duplicater.moc"
