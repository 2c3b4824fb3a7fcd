// Both task lists drawn into PDF files from a real catalogue and read back:
// what they list, how they group it, the page header and footer, and lists
// longer than a page.
#include "catalogue.h"
#include "pdftext.h"
#include "scripteddialogs.h"
#include "tasksfixture.h"
#include "testmain.h"

#include "lists/taskreport.h"
#include "lists/taskreportdocument.h"
#include "store/datamodule.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace qvo;
using namespace qvo::test;

namespace {

// Places added to the catalogue before every test; addTask refers to them by name.
const QString kHome = QStringLiteral("Home");
const QString kGarage = QStringLiteral("Garage");
const QString kTown = QStringLiteral("Town hall");

// Where each text first appears in the pages, in order: -1 when one is missing
// or out of order.
bool inOrder(const QString& text, const QStringList& parts) {
  // Each part is searched from the end of the previous match, so a text listed twice must occur
  // twice in that order; the result is false as soon as one part is not found, and true for an
  // empty list.
  qsizetype from = 0;
  for (const QString& part : parts) {
    const qsizetype at = text.indexOf(part, from);
    if (at < 0) return false;
    from = at + part.size();
  }
  return true;
}

}  // namespace

class TaskReportsTest : public QObject {
  Q_OBJECT

 private:
  // Test services are made fresh in init() and released in cleanup(), around each test function.
  std::unique_ptr<TestServices> services_;
  OpenCatalogue db_;
  // One temporary directory serves every test function; the renders_ counter keeps each PDF name
  // distinct within it, list1.pdf, list2.pdf and so on.
  QTemporaryDir out_;
  int renders_ = 0;

  // Valid only between init() and cleanup(), which open and close the catalogue.
  TDataModule1& data() { return *db_.data; }

  // The list prepared now from the catalogue, drawn into a PDF file and read
  // back page by page.
  QStringList render(TaskGrouping grouping, int* pageCount = nullptr) {
    // The grouping's query result goes through PrepareTaskReport and is laid out into pages by the
    // document before export.
    const TaskReportDocument document(PrepareTaskReport(taskReport(grouping)));
    const QString pdf = out_.filePath(QStringLiteral("list%1.pdf").arg(++renders_));
    QString error;
    // A failed export gives an empty page list, which the callers' checks then fail on.
    if (!document.exportPdf(pdf, &error)) {
      qWarning() << "export failed:" << error;
      return {};
    }
    // The document's own page count, for comparing with the pages read back from the file.
    if (pageCount) *pageCount = document.pageCount();
    QStringList pages = pdfPages(pdf, &error);
    // A read error is only logged; whatever pages were read are still returned.
    if (!error.isEmpty()) qWarning() << error;
    return pages;
  }

  // Data rows for the tests that run once per grouping.
  static void bothLists() {
    QTest::addColumn<int>("grouping");
    QTest::newRow("by place") << int(TaskGrouping::ByPlace);
    QTest::newRow("by importance") << int(TaskGrouping::ByImportance);
  }

 private slots:
  void init() {
    services_ = std::make_unique<TestServices>();
    db_.open();
    for (const QString& place : {kHome, kGarage, kTown}) addPlace(data(), place);
  }

  void cleanup() {
    db_.close();
    services_.reset();
  }

  void doneTasksDropOutAndComeBack_data() { bothLists(); }
  void doneTasksDropOutAndComeBack() {
    QFETCH(int, grouping);
    const qint64 roof = addSubject(data(), {QStringLiteral("Roof repair")});
    addTask(data(), roof, QStringLiteral("Call the roofer"), QStringLiteral("A"), kHome, QStringLiteral("Phone book"));
    addTask(data(), roof, QStringLiteral("Buy tiles"), QStringLiteral("B"), kTown, QStringLiteral("Cash"));

    // Pages are joined with a form feed so the whole list can be searched as one string.
    QString all = render(TaskGrouping(grouping)).join(u'\f');
    QVERIFY(all.contains(QStringLiteral("Call the roofer")));
    QVERIFY(all.contains(QStringLiteral("Buy tiles")));

    setTaskDone(data(), roof, QStringLiteral("Call the roofer"), true);
    all = render(TaskGrouping(grouping)).join(u'\f');
    QVERIFY(!all.contains(QStringLiteral("Call the roofer")));
    // The task's required objects go with it: Phone book disappears too.
    QVERIFY(!all.contains(QStringLiteral("Phone book")));
    QVERIFY(all.contains(QStringLiteral("Buy tiles")));

    // Set undone again, the task and its objects return.
    setTaskDone(data(), roof, QStringLiteral("Call the roofer"), false);
    all = render(TaskGrouping(grouping)).join(u'\f');
    QVERIFY(all.contains(QStringLiteral("Call the roofer")));
    QVERIFY(all.contains(QStringLiteral("Phone book")));
  }

  void tasksOfOneSubjectUnderOneHeading_data() { bothLists(); }
  void tasksOfOneSubjectUnderOneHeading() {
    QFETCH(int, grouping);
    const qint64 car = addSubject(data(), {QStringLiteral("Car insurance")});
    // Entered out of order: the list orders them by their text.
    addTask(data(), car, QStringLiteral("Phone the agent"), QStringLiteral("A"), kHome);
    addTask(data(), car, QStringLiteral("Compare offers"), QStringLiteral("A"), kHome, QStringLiteral("Last contract"));
    const QString all = render(TaskGrouping(grouping)).join(u'\f');
    // Two tasks of one subject give a single subject heading.
    QCOMPARE(all.count(QStringLiteral("Car insurance")), 1);
    QVERIFY2(inOrder(all, {QStringLiteral("Car insurance"), QStringLiteral("Compare offers"),
                           QStringLiteral("Last contract"), QStringLiteral("Phone the agent")}),
             qPrintable(all));
  }

  void subjectsWithTheSameKeywordsKeepTheirOwnHeadings_data() { bothLists(); }
  void subjectsWithTheSameKeywordsKeepTheirOwnHeadings() {
    QFETCH(int, grouping);
    const qint64 first = addSubject(data(), {QStringLiteral("Income taxes")});
    const qint64 second = addSubject(data(), {QStringLiteral("Income taxes")});
    // Each subject's task sorts before the other's by text: merged under one
    // heading they would swap.
    addTask(data(), first, QStringLiteral("Pay the balance"), QStringLiteral("A"), kHome);
    addTask(data(), second, QStringLiteral("Ask for a receipt"), QStringLiteral("A"), kHome);
    const QString all = render(TaskGrouping(grouping)).join(u'\f');
    QCOMPARE(all.count(QStringLiteral("Income taxes")), 2);
    QVERIFY2(inOrder(all, {QStringLiteral("Income taxes"), QStringLiteral("Pay the balance"),
                           QStringLiteral("Income taxes"), QStringLiteral("Ask for a receipt")}),
             qPrintable(all));
  }

  void groupsInTheirOrder_data() {
    QTest::addColumn<int>("grouping");
    // By place: Garage holds task four (A) then two (B), Home holds one (A) then three (B), places
    // in alphabetical order and importance inside.
    QTest::addColumn<QStringList>("order");
    // Tasks: t1 Home A, t2 Garage B, t3 Home B, t4 Garage A.
    QTest::newRow("by place") << int(TaskGrouping::ByPlace)
                              << QStringList{"Task four", "Task two", "Task one", "Task three"};
    // By importance: A holds four (Garage) then one (Home), B holds two (Garage) then three
    // (Home).
    QTest::newRow("by importance") << int(TaskGrouping::ByImportance)
                                   << QStringList{"Task four", "Task one", "Task two", "Task three"};
  }
  void groupsInTheirOrder() {
    QFETCH(int, grouping);
    QFETCH(QStringList, order);
    const qint64 a = addSubject(data(), {QStringLiteral("Subject alpha")});
    const qint64 b = addSubject(data(), {QStringLiteral("Subject beta")});
    // Tasks are entered out of group order, so the list must reorder them.
    addTask(data(), a, QStringLiteral("Task one"), QStringLiteral("A"), kHome);
    addTask(data(), b, QStringLiteral("Task two"), QStringLiteral("B"), kGarage);
    addTask(data(), a, QStringLiteral("Task three"), QStringLiteral("B"), kHome);
    addTask(data(), b, QStringLiteral("Task four"), QStringLiteral("A"), kGarage);
    const QString all = render(TaskGrouping(grouping)).join(u'\f');
    QVERIFY2(inOrder(all, order), qPrintable(all));
  }

  void everySubjectIsListedWhateverItsLevelOrTrash_data() { bothLists(); }
  void everySubjectIsListedWhateverItsLevelOrTrash() {
    QFETCH(int, grouping);
    // The trashed subject is given 3 and the noVolume subject 2 with a null third field; both must
    // still be listed.
    const qint64 trashed = addSubject(data(), {QStringLiteral("Old boiler"), 3, 1000, false, true});
    const qint64 noVolume = addSubject(data(), {QStringLiteral("Loose papers"), 2, QVariant()});
    addTask(data(), trashed, QStringLiteral("Sell the boiler"), QStringLiteral("C"), kGarage);
    addTask(data(), noVolume, QStringLiteral("Sort the papers"), QStringLiteral("D"), kHome);
    const QStringList pages = render(TaskGrouping(grouping));
    const QString all = pages.join(u'\f');
    QVERIFY(all.contains(QStringLiteral("Sell the boiler")));
    QVERIFY(all.contains(QStringLiteral("Sort the papers")));
    // The level expected is the lower of the listed subjects' levels, 3 and 2, as levelOnEveryPage
    // also expects with levels 3 and 1 to 3.
    QVERIFY(all.contains(QStringLiteral("SL : 2")));
  }

  void levelOnEveryPage_data() {
    QTest::addColumn<int>("grouping");
    QTest::addColumn<int>("privateLevel");
    for (const int level : {1, 2, 3}) {
      QTest::addRow("by place, most private %d", level) << int(TaskGrouping::ByPlace) << level;
      QTest::addRow("by importance, most private %d", level) << int(TaskGrouping::ByImportance) << level;
    }
  }
  void levelOnEveryPage() {
    QFETCH(int, grouping);
    QFETCH(int, privateLevel);
    const qint64 open = addSubject(data(), {QStringLiteral("Garden"), 3});
    // The 120 inserts run inside one Batch, ended by reset() before the other subjects are added.
    auto batch = std::make_unique<Batch>(data());
    for (int i = 0; i < 120; ++i)
      addTask(data(), open, QStringLiteral("Garden job %1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("B"), kHome);
    batch.reset();
    // The secret subject's level is the data row's privateLevel, from 1 to 3; with 3 it equals the
    // open subject's level.
    const qint64 secret = addSubject(data(), {QStringLiteral("Medical file"), privateLevel});
    addTask(data(), secret, QStringLiteral("Book the doctor"), QStringLiteral("A"), kTown);
    // A done task of a still more private subject counts for nothing.
    const qint64 done = addSubject(data(), {QStringLiteral("Closed matter"), 1});
    addTask(data(), done, QStringLiteral("Finished job"), QStringLiteral("A"), kTown);
    setTaskDone(data(), done, QStringLiteral("Finished job"), true);

    const QStringList pages = render(TaskGrouping(grouping));
    // 120 tasks of one subject are enough for more than one page.
    QVERIFY(pages.size() > 1);
    const QString level = QStringLiteral("SL : %1").arg(privateLevel);
    for (int i = 0; i < pages.size(); ++i) {
      // Once in the page header, once in its footer, and no other level.
      QVERIFY2(pages[i].count(level) == 2, qPrintable(QStringLiteral("page %1:\n%2").arg(i + 1).arg(pages[i])));
      // Exactly two SL labels per page: the level-1 subject whose only task is done must not show
      // up as a third or change the level.
      QCOMPARE(pages[i].count(QStringLiteral("SL : ")), 2);
    }
  }

  void pageNumbersOnSeveralPages_data() { bothLists(); }
  void pageNumbersOnSeveralPages() {
    QFETCH(int, grouping);
    // Several subjects at several places, more than two pages' worth.
    const QStringList importances{"A", "B", "C", "D"};
    auto batch = std::make_unique<Batch>(data());
    // 12 subjects of 12 tasks give 144 tasks; importance cycles with (s + t) % 4, the place with t
    // % 3, and tasks 0, 5 and 10 of each subject carry two object lines.
    for (int s = 0; s < 12; ++s) {
      const qint64 id = addSubject(data(), {QStringLiteral("Subject number %1").arg(s, 2, 10, QLatin1Char('0'))});
      for (int t = 0; t < 12; ++t)
        addTask(data(), id, QStringLiteral("Job %1-%2").arg(s).arg(t), importances[(s + t) % 4],
                t % 3 == 0 ? kHome : (t % 3 == 1 ? kGarage : kTown), t % 5 == 0 ? QStringLiteral("Ladder\nGloves") : QString());
    }
    batch.reset();
    int drawn = 0;
    // drawn receives the document's page count.
    const QStringList pages = render(TaskGrouping(grouping), &drawn);
    QVERIFY(pages.size() >= 3);
    // Pages read from the PDF must match the document's own page count.
    QCOMPARE(pages.size(), drawn);
    const int m = int(pages.size());
    for (int n = 1; n <= m; ++n) {
      const QString& page = pages[n - 1];
      QVERIFY2(page.contains(QStringLiteral("Quarvo Task List %1/%2").arg(n).arg(m)), qPrintable(page));
      QVERIFY2(page.contains(QStringLiteral("QVO Task List %1/%2").arg(n).arg(m)), qPrintable(page));
      // Only the header and footer titles hold "Task List ", one each.
      QCOMPARE(page.count(QStringLiteral("Task List ")), 2);
    }
    // Every task is on some page, once.
    const QString all = pages.join(u'\f');
    for (int s = 0; s < 12; ++s)
      for (int t = 0; t < 12; ++t) {
        // Word boundaries keep Job 1-1 from matching inside Job 1-10.
        const QRegularExpression job(QStringLiteral("\\bJob %1-%2\\b").arg(s).arg(t));
        QCOMPARE(all.count(job), 1);
      }
  }

  void emptyListShowsHeaderAndFooterOnly_data() {
    QTest::addColumn<int>("grouping");
    QTest::addColumn<bool>("withDoneTask");
    QTest::newRow("by place, no task") << int(TaskGrouping::ByPlace) << false;
    QTest::newRow("by importance, no task") << int(TaskGrouping::ByImportance) << false;
    QTest::newRow("by place, every task done") << int(TaskGrouping::ByPlace) << true;
    QTest::newRow("by importance, every task done") << int(TaskGrouping::ByImportance) << true;
  }
  void emptyListShowsHeaderAndFooterOnly() {
    QFETCH(int, grouping);
    QFETCH(bool, withDoneTask);
    // A done task alone must leave the list as empty as no task at all.
    if (withDoneTask) {
      const qint64 id = addSubject(data(), {QStringLiteral("Finished business"), 1});
      addTask(data(), id, QStringLiteral("Already done"), QStringLiteral("A"), kHome);
      setTaskDone(data(), id, QStringLiteral("Already done"), true);
    }
    // Prepared directly, without drawing, to check it is empty and to get the date text.
    const TaskReportData prepared = PrepareTaskReport(taskReport(TaskGrouping(grouping)));
    QVERIFY(prepared.isEmpty());
    QVERIFY(prepared.level.isEmpty());
    // The date is split into words as the page text is, since it may hold spaces.
    const QString date = TaskReportDocument(prepared).dateText();

    const QStringList pages = render(TaskGrouping(grouping));
    QCOMPARE(pages.size(), 1);
    // Sorting both word lists compares them as multisets, whatever order the PDF text comes out
    // in.
    QStringList words = pages[0].split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    // The header and the footer, with an empty level; nothing else.
    const QStringList dateWords = date.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    // The date and the SL label appear in both header and footer; Required appears in the header
    // only, with no level after either label.
    QStringList expected = dateWords + QStringList{"Quarvo", "Task", "List", "1/1", "SL", ":", "Required"} + dateWords +
                           QStringList{"QVO", "Task", "List", "1/1", "SL", ":"};
    words.sort();
    expected.sort();
    QCOMPARE(words, expected);
  }

  void groupTallerThanAPageGoesOn_data() {
    QTest::addColumn<int>("grouping");
    QTest::addColumn<int>("tasks");
    QTest::addColumn<int>("objectLines");
    QTest::newRow("by place, a subject with many tasks") << int(TaskGrouping::ByPlace) << 150 << 1;
    QTest::newRow("by importance, a subject with many tasks") << int(TaskGrouping::ByImportance) << 150 << 1;
    QTest::newRow("by place, a task with objects over pages") << int(TaskGrouping::ByPlace) << 1 << 400;
    QTest::newRow("by importance, a task with objects over pages") << int(TaskGrouping::ByImportance) << 1 << 400;
  }
  void groupTallerThanAPageGoesOn() {
    QFETCH(int, grouping);
    QFETCH(int, tasks);
    QFETCH(int, objectLines);
    // A small group first, so that the long one does not start at a page's top.
    const qint64 small = addSubject(data(), {QStringLiteral("Bicycle")});
    addTask(data(), small, QStringLiteral("Pump the tyres"), QStringLiteral("A"), kGarage);
    const qint64 big = addSubject(data(), {QStringLiteral("House move")});
    QStringList objects;
    for (int i = 0; i < objectLines; ++i) objects << QStringLiteral("Box %1").arg(i, 3, 10, QLatin1Char('0'));
    QStringList order{QStringLiteral("House move")};
    auto batch = std::make_unique<Batch>(data());
    // Each task gets a zero-padded room number and is appended to the expected order after House
    // move.
    for (int i = 0; i < tasks; ++i) {
      const QString task = QStringLiteral("Pack room %1").arg(i, 3, 10, QLatin1Char('0'));
      // Objects are attached only when objectLines is above 1, so the 150-task rows have none; the
      // single task of the other rows carries all 400 box lines.
      addTask(data(), big, task, QStringLiteral("A"), kGarage, objectLines > 1 ? objects.join(u'\n') : QString());
      order << task;
    }
    // The boxes are expected after their task, in their own order.
    if (objectLines > 1) order << objects;
    batch.reset();

    const QStringList pages = render(TaskGrouping(grouping));
    QVERIFY(pages.size() >= 3);
    const QString all = pages.join(u'\f');
    // The failure message shows only the first 4000 characters.
    QVERIFY2(inOrder(all, order), qPrintable(all.left(4000)));
    QVERIFY(pages.first().contains(QStringLiteral("Pump the tyres")));
    // The long group starts on the first page, after the small one, and goes on.
    QVERIFY(pages.first().contains(QStringLiteral("House move")));
    // The last line is two pages or more further on.
    const QString last = objectLines > 1 ? objects.last() : order.last();
    int lastPage = -1;
    for (int i = 0; i < pages.size(); ++i)
      if (pages[i].contains(last)) lastPage = i;
    // Index 2 is the third page.
    QVERIFY(lastPage >= 2);
  }
};

QVO_TEST_MAIN(TaskReportsTest)
#include "tst_taskreports.moc"
