// The grouping of undone tasks into places, importances and subjects, on rows
// as the task queries return them.
#include "lists/taskreport.h"

#include <QtTest>

using namespace qvo;

namespace {

// Builds an UndoneTask from arguments in a readable order; in the aggregate the task text comes
// first and the last field is left as an empty QString.
UndoneTask row(qint64 id, const QString& subject, const QString& importance, const QString& place, const QString& task) {
  return UndoneTask{task, id, subject, importance, place, QString()};
}

// "place|importance|subject#id:task,task;..." for the place list (importance
// and place swapped for the other), one outer group per line.
QString shape(const std::vector<ReportOuterGroup>& groups) {
  // Flattens the grouping into one string: outer groups one per line, inner groups joined by '/',
  // subjects by ';', tasks by ',', each key followed by '|' and each subject written as text#id.
  // One place "Home" with importance "A" and subject Car (id 1) holding two tasks gives
  // "Home|A|Car#1:Compare offers,Phone the agent"; no groups give an empty string.
  QStringList outer;
  for (const ReportOuterGroup& o : groups) {
    QStringList inner;
    for (const ReportInnerGroup& i : o.groups) {
      QStringList subjects;
      for (const ReportSubject& s : i.subjects) {
        QStringList tasks;
        for (const ReportTask& t : s.tasks) tasks << t.tache;
        subjects << QStringLiteral("%1#%2:%3").arg(s.sujet).arg(s.id).arg(tasks.join(u','));
      }
      inner << i.key + u'|' + subjects.join(u';');
    }
    outer << o.key + u'|' + inner.join(u'/');
  }
  return outer.join(u'\n');
}

}  // namespace

class TaskGroupingTest : public QObject {
  Q_OBJECT

 private slots:
  void groups_data() {
    // The grouping travels as an int and is cast back to TaskGrouping in groups().
    QTest::addColumn<int>("grouping");
    QTest::addColumn<QList<UndoneTask>>("rows");
    QTest::addColumn<QString>("expected");

    QTest::newRow("one subject, two tasks under one heading")
        << int(TaskGrouping::ByPlace)
        << QList<UndoneTask>{row(1, "Car", "A", "Home", "Compare offers"), row(1, "Car", "A", "Home", "Phone the agent")}
        << "Home|A|Car#1:Compare offers,Phone the agent";
    // Equal subject text with ids 4 and 9 still gives two subject entries, in row order.
    QTest::newRow("same keywords, two subjects, two headings")
        << int(TaskGrouping::ByPlace)
        << QList<UndoneTask>{row(4, "Taxes", "A", "Home", "Pay"), row(9, "Taxes", "A", "Home", "Ask")}
        << "Home|A|Taxes#4:Pay;Taxes#9:Ask";
    // The merged group takes the spelling of its first row, so the key reads "Home", not "HOME".
    QTest::newRow("places equal but for case are one group")
        << int(TaskGrouping::ByPlace)
        << QList<UndoneTask>{row(1, "Car", "A", "Home", "One"), row(2, "Roof", "A", "HOME", "Two")}
        << "Home|A|Car#1:One;Roof#2:Two";
    // Case is folded but accents are not, so Ecole and École stay apart.
    QTest::newRow("places differing by an accent are two groups")
        << int(TaskGrouping::ByPlace)
        << QList<UndoneTask>{row(1, "Car", "A", "Ecole", "One"), row(2, "Roof", "A", "École", "Two")}
        << "Ecole|A|Car#1:One\nÉcole|A|Roof#2:Two";
    // A null place and an empty one share the empty key, which is why the line starts with '|'.
    QTest::newRow("no place and an empty place are one group")
        << int(TaskGrouping::ByPlace)
        << QList<UndoneTask>{row(1, "Car", "A", QString(), "One"), row(2, "Roof", "A", QStringLiteral(""), "Two")}
        << "|A|Car#1:One;Roof#2:Two";
    QTest::newRow("inner group starts again in a new outer group")
        << int(TaskGrouping::ByPlace)
        << QList<UndoneTask>{row(1, "Car", "A", "Garage", "One"), row(1, "Car", "A", "Home", "Two")}
        << "Garage|A|Car#1:One\nHome|A|Car#1:Two";
    // Importance outside, place inside: the B task of subject 1 comes after the A place groups, in
    // an outer group of its own.
    QTest::newRow("importance outermost")
        << int(TaskGrouping::ByImportance)
        << QList<UndoneTask>{row(1, "Car", "A", "Garage", "One"), row(2, "Roof", "A", "Home", "Two"),
                             row(1, "Car", "B", "Garage", "Three")}
        << "A|Garage|Car#1:One/Home|Roof#2:Two\nB|Garage|Car#1:Three";
    QTest::newRow("a subject split by another place is two headings")
        << int(TaskGrouping::ByImportance)
        << QList<UndoneTask>{row(1, "Car", "A", "Garage", "One"), row(1, "Car", "A", "Home", "Two")}
        << "A|Garage|Car#1:One/Home|Car#1:Two";
    QTest::newRow("no rows") << int(TaskGrouping::ByPlace) << QList<UndoneTask>{} << "";
  }

  void groups() {
    QFETCH(int, grouping);
    QFETCH(QList<UndoneTask>, rows);
    QFETCH(QString, expected);
    // groupUndoneTasks takes a std::vector, so the QList rows are copied into one.
    const std::vector<UndoneTask> input(rows.begin(), rows.end());
    QCOMPARE(shape(groupUndoneTasks(input, TaskGrouping(grouping))), expected);
  }
};

QTEST_GUILESS_MAIN(TaskGroupingTest)
#include "tst_taskgrouping.moc"
