// The subjects statistics window on a real catalogue: its rows and counts,
// its columns and colours, and its statement open only while it is shown.
#include "catalogue.h"
#include "scripteddialogs.h"
#include "tasksfixture.h"
#include "testmain.h"

#include "lists/formrecordsstatistics.h"
#include "lists/reportcommands.h"
#include "store/datamodule.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>

using namespace qvo;
using namespace qvo::test;

namespace {

// The grid as the user reads it: one "a|b|c|..." line per row.
QStringList gridRows(const QAbstractItemModel& model) {
  // Each cell is read through its display role, columns left to right and rows top to bottom; a
  // model with no rows gives an empty list.
  QStringList rows;
  for (int r = 0; r < model.rowCount(); ++r) {
    QStringList cells;
    for (int c = 0; c < model.columnCount(); ++c) cells << model.index(r, c).data().toString();
    rows << cells.join(u'|');
  }
  return rows;
}

}  // namespace

// Each test opens a fresh catalogue after creating the scripted dialogs and closes it before they
// are dropped.
class RecordsStatisticsTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<TestServices> services_;
  OpenCatalogue db_;

  TDataModule1& data() { return *db_.data; }

  // Shows the window through the command and returns what its grid showed.
  QStringList shownRows(bool* activeWhileShown = nullptr, QString* caption = nullptr) {
    QStringList rows;
    // The callback runs while the command's window is shown; it returns 0 for any other form. The
    // grid is read there because it holds no rows once the window has closed.
    services_->dialogs->answerForm([&](QObject* form) {
      auto* window = qobject_cast<TFormRecordsStatistics*>(form);
      if (!window) return 0;
      if (activeWhileShown) *activeWhileShown = data().req_records_statistics->Active();
      if (caption) *caption = window->windowTitle();
      rows = gridRows(*window->DBGridStatistics->model());
      return 1;
    });
    CmdViewRecordsStatistics();
    return rows;
  }

 private slots:
  void init() {
    services_ = std::make_unique<TestServices>();
    db_.open();
  }

  void cleanup() {
    db_.close();
    services_.reset();
  }

  // The rows run by volume from highest to lowest, each written with four zero-padded digits, and
  // a subject without a volume is counted under 0000. Traced for volume 1000: Bank (level 1,
  // followed), Family photos (level 2, in the trash), Recipes and Maps (level 3) give
  // "1000|1|1|2|4|1", so the trashed subject is still counted.
  void rowsPerVolumeWithoutVolumeLast() {
    // Volume 1000: mixed levels, one followed, one in the trash.
    addSubject(data(), {QStringLiteral("Bank"), 1, 1000, true});
    addSubject(data(), {QStringLiteral("Family photos"), 2, 1000, false, true});
    addSubject(data(), {QStringLiteral("Recipes"), 3, 1000});
    addSubject(data(), {QStringLiteral("Maps"), 3, 1000});
    // Volume 1001: free subjects only.
    addSubject(data(), {QStringLiteral("Manuals"), 3, 1001, true});
    addSubject(data(), {QStringLiteral("Leaflets"), 3, 1001});
    addSubject(data(), {QStringLiteral("Timetables"), 3, 1001});
    // Without a volume.
    addSubject(data(), {QStringLiteral("Draft"), 1, QVariant()});
    addSubject(data(), {QStringLiteral("Loose note"), 3, QVariant(), true});
    // Volume 999 sorts after 1001 and 1000 but before the row without volume.
    addSubject(data(), {QStringLiteral("Old volume"), 2, 999});

    bool active = false;
    QString caption;
    const QStringList rows = shownRows(&active, &caption);
    QCOMPARE(caption, QStringLiteral("Subjects statistics"));
    // The statement is open while the window is shown and closed again once it has gone.
    QVERIFY(active);
    QCOMPARE(rows, (QStringList{
                       QStringLiteral("1001|0|0|3|3|1"),
                       QStringLiteral("1000|1|1|2|4|1"),
                       QStringLiteral("0999|0|1|0|1|0"),
                       QStringLiteral("0000|1|0|1|2|1"),
                   }));
    QVERIFY(!data().req_records_statistics->Active());
    QVERIFY(services_->dialogs->allAnswersUsed());
  }

  // Even with no subjects the statement is opened for the window and closed after it.
  void emptyCatalogueShowsNoRow() {
    bool active = false;
    QCOMPARE(shownRows(&active), QStringList{});
    QVERIFY(active);
    QVERIFY(!data().req_records_statistics->Active());
  }

  void columnsAndColours() {
    addSubject(data(), {QStringLiteral("Recipes"), 3, 1000});
    TFormRecordsStatistics form(data().ds_record_statistics);
    // Constructing the window sets the global FormRecordsStatistics to it, which is why the
    // command shows this very window.
    QCOMPARE(FormRecordsStatistics, &form);
    QCOMPARE(form.windowTitle(), QStringLiteral("Subjects statistics"));
    QCOMPARE(form.ButtonClose->text(), QStringLiteral("Close"));
    QAbstractItemModel* model = form.DBGridStatistics->model();
    QStringList titles;
    for (int c = 0; c < model->columnCount(); ++c) titles << model->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(titles, (QStringList{"Volume", "Prv", "Fam", "Free", "Total", "Followed"}));

    bool shown = false;
    QList<QColor> colours;
    // Colours are read from row 0 while the window is shown, because the model has no rows once it
    // is closed.
    services_->dialogs->answerForm([&](QObject* f) {
      shown = f == &form;
      for (int c = 0; c < model->columnCount(); ++c)
        colours << model->index(0, c).data(Qt::ForegroundRole).value<QColor>();
      return 1;
    });
    // The program's own window is the one shown.
    CmdViewRecordsStatistics();
    QVERIFY(shown);
    // "Prv" red, "Fam" orange, "Free" green, "Total" dark blue; the others plain.
    QCOMPARE(colours, (QList<QColor>{QColor(), QColor(Qt::red), QColor(0xFF, 0x80, 0x00), QColor(0x00, 0x80, 0x00),
                                     QColor(0x00, 0x00, 0x8B), QColor()}));
    // The Prv column title is red too.
    QCOMPARE(model->headerData(1, Qt::Horizontal, Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    QCOMPARE(model->rowCount(), 0);  // closed with the window
  }

  void closeButtonClosesTheWindow() {
    TFormRecordsStatistics form(data().ds_record_statistics);
    QSignalSpy accepted(&form, &QDialog::accepted);
    form.show();
    QTest::mouseClick(form.ButtonClose, Qt::LeftButton);
    // Close accepts the dialog: accepted is emitted once and the window is hidden.
    QCOMPARE(accepted.count(), 1);
    QVERIFY(!form.isVisible());
  }

  void nothingWithoutACatalogue() {
    // With the catalogue disconnected the command shows nothing, so no answer needs to be queued.
    data().Disconnect();
    CmdViewRecordsStatistics();
    QVERIFY(services_->dialogs->shown().isEmpty());
  }

  void countsFollowTheCatalogueAtEachShowing() {
    addSubject(data(), {QStringLiteral("First"), 3, 1000});
    QCOMPARE(shownRows(), QStringList{QStringLiteral("1000|0|0|1|1|0")});
    addSubject(data(), {QStringLiteral("Second"), 1, 1000, true});
    // The query runs again at each showing: a level-1 followed subject adds one to Prv, Total and
    // Followed.
    QCOMPARE(shownRows(), QStringList{QStringLiteral("1000|1|0|1|2|1")});
  }
};

QVO_TEST_MAIN(RecordsStatisticsTest)
#include "tst_recordsstatistics.moc"
