/*
 * Builds the results grid over the data module's search dataset, and the panel that places that
 * grid above three selectable labels for the current subject. The grid gets its columns from a
 * fixed list of titles, dataset fields and alignments. A click on a column title goes to
 * sortByColumn, which has sort_ turn the clicked field into a sort and has the Recherche statement
 * reorder its fetched rows. forgetSort drops that state and hides the title marker, and the panel
 * fills its labels only when showSubjectLabels is called.
 */
#include "shell/resultsgrid.h"

#include "store/datamodule.h"

#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The title, dataset field and alignment of each column, in display order. The grid title Subject
// shows mots_cles1, while SearchLikeThis reads mots_cles.
QList<GridColumnShare> resultColumns() {
  const Qt::Alignment left = Qt::AlignLeft, centre = Qt::AlignHCenter;
  return {
      {{QStringLiteral("Subject"), QStringLiteral("mots_cles1"), left}, 3},
      {{QStringLiteral("Folder"), QStringLiteral("code"), left}, 10.88},
      {{QStringLiteral("Box"), QStringLiteral("code_conteneur"), centre}, 11.64},
      {{QStringLiteral("Fol"), QStringLiteral("folio"), centre}, 18.54},
      {{QStringLiteral("SDvd"), QStringLiteral("num_dvd"), centre}, 14.59},
      {{QStringLiteral("EDvd"), QStringLiteral("end_dvd"), centre}, 14.59},
      {{QStringLiteral("Fup"), QStringLiteral("suivi"), centre, true}, 20.17},
      {{QStringLiteral("SD"), QStringLiteral("SD"), centre}, 21.43},
      {{QStringLiteral("PL"), QStringLiteral("securite"), centre}, 27.44},
      {{QStringLiteral("Ins date"), QStringLiteral("insert_date"), left}, 8.57},
  };
}

}  // namespace

// The constructor gives TDataGrid the object name, the search dataset, the columns and a pale blue
// colour. data_ is kept so that each later click can reach the Recherche statement.
TResultsGrid::TResultsGrid(TDataModule1& data, QWidget* parent)
    : TDataGrid(QStringLiteral("JvDBGrid1"), data.ds_recherche, resultColumns(), QColor(0xE8, 0xF4, 0xFD), parent),
      data_(data) {
  verticalHeader()->setDefaultSectionSize(22);
  horizontalHeader()->setFixedHeight(17);
  // Column titles take clicks but show no marker until a sort has been applied.
  horizontalHeader()->setSectionsClickable(true);
  horizontalHeader()->setSortIndicatorShown(false);
  connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &TResultsGrid::sortByColumn);
}

// After Forget the marker is hidden, and sortByColumn shows it again only once sort_ names a
// field.
void TResultsGrid::forgetSort() {
  sort_.Forget();
  horizontalHeader()->setSortIndicatorShown(false);
}

void TResultsGrid::sortByColumn(int column) {
  qvo::Statement& results = *data_.Recherche;
  // The sort is refused when the statement is closed or empty, or when the index is outside the
  // columns. The marker then stays only if an earlier sort still names a field.
  if (!results.Active() || results.IsEmpty() || column < 0 || column >= columnsModel()->columnCount()) {
    // Nothing to sort: the title shows no marker.
    horizontalHeader()->setSortIndicatorShown(!sort_.field().isEmpty());
    return;
  }
  // The direction shown by the marker is read from sort_ after Click has updated it.
  results.Sort(sort_.Click(columnsModel()->columns()[column].field), ResultsNumberTextFields());
  horizontalHeader()->setSortIndicator(column, sort_.descending() ? Qt::DescendingOrder : Qt::AscendingOrder);
  horizontalHeader()->setSortIndicatorShown(true);
}

// The grid takes all spare height (stretch 1) and the captioned labels sit below it. The labels
// are plain text, so a name containing markup is shown as typed, and they can be selected for
// copying.
TResultsPanel::TResultsPanel(TDataModule1& data, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("PanelResults"));
  JvDBGrid1 = new TResultsGrid(data, this);
  auto label = [this](const char* name) {
    auto* l = new QLabel(this);
    l->setObjectName(QString::fromUtf8(name));
    l->setTextFormat(Qt::PlainText);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
  };
  LabelCategorie = label("LabelCategorie");
  LabelOrganisme = label("LabelOrganisme");
  LabelOrganismeTo = label("LabelOrganismeTo");
  auto* labels = new QFormLayout;
  labels->setContentsMargins(4, 2, 4, 2);
  labels->setVerticalSpacing(1);
  // The longest label ("Intended to :") is followed by a blank's room like
  // the others, whatever the style gives.
  labels->setHorizontalSpacing(qMax(6, 2 * fontMetrics().horizontalAdvance(u' ')));
  labels->addRow(QStringLiteral("Category :"), LabelCategorie);
  labels->addRow(QStringLiteral("Author :"), LabelOrganisme);
  labels->addRow(QStringLiteral("Intended to :"), LabelOrganismeTo);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(JvDBGrid1, 1);
  layout->addLayout(labels);
}

// An empty string leaves its label blank.
void TResultsPanel::showSubjectLabels(const QString& category, const QString& author, const QString& addressee) {
  LabelCategorie->setText(category);
  LabelOrganisme->setText(author);
  LabelOrganismeTo->setText(addressee);
}
