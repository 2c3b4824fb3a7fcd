// How a task list is cut into pages: bands inside the page body and in order,
// groups that fit kept on one page, headers never left alone at a page's foot,
// bands and groups taller than a page carried over line by line.
#include "testmain.h"

#include "lists/taskreportdocument.h"

#include <QtTest>

using namespace qvo;
using Kind = TaskReportDocument::BandKind;

namespace {

// Counts per level of the generated report: outer groups, inner groups per outer, subjects per
// inner, tasks per subject, and object lines per task; the defaults give one task without objects.
struct Shape {
  int outer = 1;
  int inner = 1;
  int subjects = 1;
  int tasks = 1;
  int objectLines = 0;
};

// Builds the report data directly, without a catalogue. Ids run from 1 across the whole report, so
// no two subjects share one; inner keys are letters from A, outer keys "Place 0", "Place 1" and so
// on, and each subject gets the inner and outer keys of its groups.
TaskReportData makeData(const Shape& shape) {
  TaskReportData data;
  data.grouping = TaskGrouping::ByPlace;
  data.date = QDate(2026, 3, 14);
  data.level = QStringLiteral("3");
  qint64 id = 0;
  for (int o = 0; o < shape.outer; ++o) {
    ReportOuterGroup outer{QStringLiteral("Place %1").arg(o), {}};
    for (int i = 0; i < shape.inner; ++i) {
      ReportInnerGroup inner{QString(QChar(u'A' + i)), {}};
      for (int s = 0; s < shape.subjects; ++s) {
        ReportSubject subject{++id, QStringLiteral("Subject %1").arg(id), inner.key, outer.key, {}};
        for (int t = 0; t < shape.tasks; ++t) {
          QStringList objects;
          // With objectLines 0 the list is empty and each task's objects text joins to an empty
          // string.
          for (int l = 0; l < shape.objectLines; ++l) objects << QStringLiteral("Object %1").arg(l);
          subject.tasks.push_back({QStringLiteral("Task %1").arg(t), objects.join(u'\n')});
        }
        inner.subjects.push_back(std::move(subject));
      }
      outer.groups.push_back(std::move(inner));
    }
    data.groups.push_back(std::move(outer));
  }
  return data;
}

// The kinds of the bands, page by page.
QList<QList<Kind>> kinds(const TaskReportDocument& document) {
  QList<QList<Kind>> pages;
  for (const auto& page : document.pages()) {
    QList<Kind> k;
    for (const auto& placed : page.bands) k << placed.band.kind;
    pages << k;
  }
  return pages;
}

}  // namespace

class TaskReportLayoutTest : public QObject {
  Q_OBJECT

  static void shapes() {
    QTest::addColumn<Shape>("shape");
    QTest::newRow("one task") << Shape{};
    // 3 places × 4 importances × 10 subjects × 3 tasks gives 360 tasks; the last rows carry single
    // tasks or groups taller than a page.
    QTest::newRow("many small subjects") << Shape{3, 4, 10, 3, 0};
    QTest::newRow("subjects with objects") << Shape{2, 2, 8, 4, 3};
    QTest::newRow("one subject over pages") << Shape{1, 1, 1, 200, 0};
    QTest::newRow("one task over pages") << Shape{1, 1, 1, 1, 500};
    QTest::newRow("tasks over pages each") << Shape{2, 1, 1, 3, 150};
    QTest::newRow("tasks of nearly a page each") << Shape{2, 2, 2, 2, 55};
  }

 private slots:
  void bandsStayInsideTheBodyInOrder_data() { shapes(); }
  void bandsStayInsideTheBodyInOrder() {
    QFETCH(Shape, shape);
    const TaskReportDocument document(makeData(shape));
    const double top = TaskReportDocument::bodyTop();
    const double bottom = TaskReportDocument::bodyBottom();
    for (int p = 0; p < document.pageCount(); ++p) {
      double y = top;
      for (const auto& placed : document.pages()[std::size_t(p)].bands) {
        // Each band must start no higher than where the previous one ended, the first one at the
        // body top; 0.01 allows for rounding in the double positions.
        QVERIFY2(placed.y >= y - 0.01, qPrintable(QStringLiteral("page %1 overlaps").arg(p + 1)));
        y = placed.y + placed.band.height();
        QVERIFY2(y <= bottom + 0.01, qPrintable(QStringLiteral("page %1 overflows").arg(p + 1)));
      }
    }
  }

  void everyLineIsPlacedOnce_data() { shapes(); }
  void everyLineIsPlacedOnce() {
    QFETCH(Shape, shape);
    const TaskReportDocument document(makeData(shape));
    int tasks = 0;
    int objectLines = 0;
    for (const auto& page : document.pages())
      for (const auto& placed : page.bands)
        if (placed.band.kind == Kind::Task) {
          // A task carried over pages shows up as several Task bands, so their line counts add up
          // to the whole: "one task over pages" must sum to 1 task line and 500 object lines.
          tasks += int(placed.band.cells[0].lines.size());
          objectLines += int(placed.band.cells[1].lines.size());
        }
    // For Shape{2, 2, 8, 4, 3} this is 2 × 2 × 8 × 4 = 128 tasks and 384 object lines.
    const int total = shape.outer * shape.inner * shape.subjects * shape.tasks;
    QCOMPARE(tasks, total);
    QCOMPARE(objectLines, total * shape.objectLines);
  }

  void headersAreNeverLeftAtThePageFoot_data() { shapes(); }
  void headersAreNeverLeftAtThePageFoot() {
    QFETCH(Shape, shape);
    const TaskReportDocument document(makeData(shape));
    for (const QList<Kind>& page : kinds(document)) {
      if (page.isEmpty()) continue;
      const Kind last = page.last();
      QVERIFY(last != Kind::OuterHeader && last != Kind::InnerHeader && last != Kind::SubjectHeader);
    }
  }

  void subjectsThatFitAreKeptTogether() {
    // 40 subjects of 7 tasks: several pages, no subject cut in two.
    const TaskReportDocument document(makeData(Shape{1, 2, 20, 7, 0}));
    QVERIFY(document.pageCount() > 2);
    const QList<QList<Kind>> pages = kinds(document);
    // Page 1 is not checked; any later page opening on a Task or SubjectFooter band would mean a
    // subject cut in two.
    for (int p = 1; p < pages.size(); ++p) {
      QVERIFY(!pages[p].isEmpty());
      QVERIFY2(pages[p].first() != Kind::Task && pages[p].first() != Kind::SubjectFooter,
               qPrintable(QStringLiteral("page %1 starts inside a subject").arg(p + 1)));
    }
  }

  void placesThatFitAreKeptTogether() {
    // Each place fills about half a page: two never share a page cut.
    const TaskReportDocument document(makeData(Shape{5, 1, 4, 6, 0}));
    QVERIFY(document.pageCount() >= 3);
    for (const QList<Kind>& page : kinds(document)) {
      QVERIFY(!page.isEmpty());
      // Every page opens on a place header and closes on a place footer, with as many of each, so
      // no place runs across a page cut.
      QCOMPARE(page.first(), Kind::OuterHeader);
      QCOMPARE(page.last(), Kind::OuterFooter);
      QCOMPARE(page.count(Kind::OuterHeader), page.count(Kind::OuterFooter));
    }
  }

  void aLongPlaceStartsWhereItIs() {
    // A place longer than a page does not wait for a fresh page.
    const TaskReportDocument document(makeData(Shape{1, 1, 1, 2, 0}));
    // The long report keeps its second place of 150 tasks but takes the two-task place from the
    // small document as its first; both headers on page 1 show the long place began right after
    // the short one.
    TaskReportData data = makeData(Shape{2, 1, 1, 150, 0});
    data.groups.front() = document.data().groups.front();
    const TaskReportDocument longer(data);
    const QList<QList<Kind>> pages = kinds(longer);
    QVERIFY(pages.size() >= 3);
    QCOMPARE(pages[0].count(Kind::OuterHeader), 2);
  }

  void emptyListIsOnePageWithoutBands() {
    const TaskReportDocument document{TaskReportData{}};
    QCOMPARE(document.pageCount(), 1);
    QVERIFY(document.pages().front().bands.empty());
    // With no level in the data the level text ends after its label.
    QCOMPARE(document.levelText(), QStringLiteral("SL : "));
  }
};

QVO_TEST_MAIN(TaskReportLayoutTest)
#include "tst_taskreportlayout.moc"
