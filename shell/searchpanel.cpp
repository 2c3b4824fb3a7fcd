/*
 * Builds the search panel. It holds a free keyword box and three upper-casing boxes for folder,
 * folio and DVD, plus six filter buttons that each own a menu. Beside them are the Search and
 * clear buttons, the Deep and Text boxes and a result-count label. values and setValues copy the
 * same ten fields between the widgets and a SearchPanelValues, so a history entry restores exactly
 * what was read. A filter button keeps its caption apart from the text it displays, and values
 * reads the caption. While any of the four boxes has focus, Search is the default button and Enter
 * in a box clicks it.
 */
#include "shell/searchpanel.h"

#include "shell/toolicons.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QValidator>

namespace {

// The caption a filter has when it filters nothing. Each new button starts with it, and
// resetFilters puts it back.
const QString kAll = QStringLiteral("All");

// Upper-cases what is typed, as the box shows and keeps it.
class UpperCase : public QValidator {
 public:
  using QValidator::QValidator;
  // The result is always Acceptable: typed text is only upper-cased, never refused, and the cursor
  // position is left as it was.
  State validate(QString& input, int&) const override {
    input = input.toUpper();
    return Acceptable;
  }
};

QLineEdit* makeBox(const QString& name, const QString& hint, bool upper, QWidget* parent) {
  auto* box = new QLineEdit(parent);
  box->setObjectName(name);
  box->setToolTip(hint);
  // The validator is parented to its box, so it is destroyed together with the box.
  if (upper) box->setValidator(new UpperCase(box));
  return box;
}

QMenu* makeMenu(const QString& name, QWidget* parent) {
  auto* menu = new QMenu(parent);
  menu->setObjectName(name);
  return menu;
}

// A caption shown as it is: "&" doubled so that it is no access key.
QString literal(const QString& text) { return QString(text).replace(u'&', QStringLiteral("&&")); }

}  // namespace

// autoDefault is off so that Enter in the panel never presses a filter button instead of Search.
TFilterButton::TFilterButton(const QString& name, const QString& hint, QWidget* parent) : QPushButton(parent) {
  setObjectName(name);
  setToolTip(hint);
  setAutoDefault(false);
  setCaption(kAll);
}

// caption_ keeps the text as given, for example "R&D". The button shows "R&&D", which Qt draws as
// R&D with no access key.
void TFilterButton::setCaption(const QString& caption) {
  caption_ = caption;
  setText(literal(caption));
}

TSearchPanel::TSearchPanel(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("PanelSearch"));
  // Needed so that the Window colour set by setTrashLook is actually painted behind the panel.
  setAutoFillBackground(true);

  EditKeyWord = makeBox(QStringLiteral("EditKeyWord"), QStringLiteral("Keywords"), false, this);
  EditNumOrdre = makeBox(QStringLiteral("EditNumOrdre"), QStringLiteral("Folder number"), true, this);
  EditFolio = makeBox(QStringLiteral("EditFolio"), QStringLiteral("Folio"), true, this);
  EditDVDNum = makeBox(QStringLiteral("EditDVDNum"), QStringLiteral("DVD number"), true, this);
  EditNumOrdre->setMaximumWidth(90);
  EditFolio->setMaximumWidth(90);
  EditDVDNum->setMaximumWidth(90);

  // One menu serves both the arrow button beside the keywords and the right-click on Search.
  PopupMenuSearch = makeMenu(QStringLiteral("PopupMenuSearch"), this);
  JvArrowButtonKeywords = new QToolButton(this);
  JvArrowButtonKeywords->setObjectName(QStringLiteral("JvArrowButtonKeywords"));
  JvArrowButtonKeywords->setToolTip(QStringLiteral("Search a special keyword"));
  JvArrowButtonKeywords->setIcon(specialKeywordIcon());
  JvArrowButtonKeywords->setMenu(PopupMenuSearch);
  JvArrowButtonKeywords->setPopupMode(QToolButton::InstantPopup);
  JvArrowButtonKeywords->setFocusPolicy(Qt::StrongFocus);

  CmdRechercher = new QPushButton(QStringLiteral("Search"), this);
  CmdRechercher->setObjectName(QStringLiteral("CmdRechercher"));
  CmdRechercher->setToolTip(QStringLiteral("Search"));
  CmdRechercher->setContextMenuPolicy(Qt::CustomContextMenu);
  // mapToGlobal turns the point local to Search into the screen point that popup needs.
  connect(CmdRechercher, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { PopupMenuSearch->popup(CmdRechercher->mapToGlobal(at)); });
  CmdClearKeyword = new QPushButton(QStringLiteral("C"), this);
  CmdClearKeyword->setObjectName(QStringLiteral("CmdClearKeyword"));
  CmdClearKeyword->setToolTip(QStringLiteral("Clear edit boxes of search keywords"));
  CmdClearKeyword->setMaximumWidth(32);
  CmdSpeedButtonClear = new QPushButton(QStringLiteral("Clear"), this);
  CmdSpeedButtonClear->setObjectName(QStringLiteral("CmdSpeedButtonClear"));
  CmdSpeedButtonClear->setToolTip(QStringLiteral("Clear all fields"));
  // No button takes Enter by itself; only eventFilter makes Search the default while a box has
  // focus.
  for (QPushButton* b : {CmdRechercher, CmdClearKeyword, CmdSpeedButtonClear}) b->setAutoDefault(false);
  CheckBoxDeep = new QCheckBox(QStringLiteral("D&eep"), this);
  CheckBoxDeep->setObjectName(QStringLiteral("CheckBoxDeep"));
  CheckBoxDeep->setToolTip(QStringLiteral("Search the files keywords too"));
  CheckBoxText = new QCheckBox(QStringLiteral("Te&xt"), this);
  CheckBoxText->setObjectName(QStringLiteral("CheckBoxText"));
  CheckBoxText->setToolTip(QStringLiteral("Search the text of the documents too"));

  // menu is taken by reference, so each call stores the new menu in the matching member. The
  // button opens that menu when clicked.
  auto filter = [this](const QString& name, const QString& hint, QMenu*& menu, const QString& menuName) {
    auto* b = new TFilterButton(name, hint, this);
    menu = makeMenu(menuName, this);
    b->setMenu(menu);
    return b;
  };
  JvArrowButtonCategories =
      filter(QStringLiteral("JvArrowButtonCategories"), QStringLiteral("Categories"), PopupMenuCategories,
             QStringLiteral("PopupMenuCategories"));
  JvArrowButtonOrg = filter(QStringLiteral("JvArrowButtonOrg"), QStringLiteral("Author"), PopupMenuOrganismes,
                            QStringLiteral("PopupMenuOrganismes"));
  JvArrowButtonOrgTo = filter(QStringLiteral("JvArrowButtonOrgTo"), QStringLiteral("Intended to"),
                              PopupMenuOrganismesTo, QStringLiteral("PopupMenuOrganismesTo"));
  JvArrowButtonAnnee = filter(QStringLiteral("JvArrowButtonAnnee"), QStringLiteral("Year"), PopupMenuAnnee,
                              QStringLiteral("PopupMenuAnnee"));
  JvArrowButtonVolumes = filter(QStringLiteral("JvArrowButtonVolumes"), QStringLiteral("Volumes"), PopupMenuVolumes,
                                QStringLiteral("PopupMenuVolumes"));
  JvArrowButtonBox = filter(QStringLiteral("JvArrowButtonBox"), QStringLiteral("Box code"), PopupMenuBoxCode,
                            QStringLiteral("PopupMenuBoxCode"));

  LabelCountResults = new QLabel(this);
  LabelCountResults->setObjectName(QStringLiteral("LabelCountResults"));
  // Its room is kept while it is empty: the row does not move under the
  // pointer when a count appears.
  LabelCountResults->setMinimumWidth(LabelCountResults->fontMetrics().horizontalAdvance(QStringLiteral("9999999 records found")));

  // Labels with access keys take the keyboard to their box or button.
  auto label = [this](const QString& text, QWidget* buddy) {
    auto* l = new QLabel(text, this);
    l->setBuddy(buddy);
    return l;
  };
  // Two rows: the keywords with their buttons and the count on top, and the three boxes with the
  // six filters below, pushed left by the final stretch.
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(6, 4, 6, 4);
  auto* top = new QHBoxLayout;
  top->addWidget(label(QStringLiteral("&Keywords :"), EditKeyWord));
  top->addWidget(EditKeyWord, 1);
  top->addWidget(JvArrowButtonKeywords);
  top->addWidget(CmdRechercher);
  top->addWidget(CmdClearKeyword);
  top->addWidget(CmdSpeedButtonClear);
  top->addWidget(CheckBoxDeep);
  top->addWidget(CheckBoxText);
  top->addSpacing(12);
  top->addWidget(LabelCountResults);
  grid->addLayout(top, 0, 0);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(label(QStringLiteral("F&older :"), EditNumOrdre));
  bottom->addWidget(EditNumOrdre);
  bottom->addWidget(label(QStringLiteral("Fol&io :"), EditFolio));
  bottom->addWidget(EditFolio);
  bottom->addWidget(label(QStringLiteral("&DVD :"), EditDVDNum));
  bottom->addWidget(EditDVDNum);
  bottom->addSpacing(12);
  bottom->addWidget(label(QStringLiteral("&Category :"), JvArrowButtonCategories));
  bottom->addWidget(JvArrowButtonCategories);
  bottom->addWidget(label(QStringLiteral("&Author :"), JvArrowButtonOrg));
  bottom->addWidget(JvArrowButtonOrg);
  bottom->addWidget(label(QStringLiteral("I&ntended to :"), JvArrowButtonOrgTo));
  bottom->addWidget(JvArrowButtonOrgTo);
  bottom->addWidget(label(QStringLiteral("&Year :"), JvArrowButtonAnnee));
  bottom->addWidget(JvArrowButtonAnnee);
  bottom->addWidget(label(QStringLiteral("Vo&lume :"), JvArrowButtonVolumes));
  bottom->addWidget(JvArrowButtonVolumes);
  bottom->addWidget(label(QStringLiteral("&Box :"), JvArrowButtonBox));
  bottom->addWidget(JvArrowButtonBox);
  bottom->addStretch(1);
  grid->addLayout(bottom, 1, 0);

  // In a box, Search is the default button: Enter runs it.
  for (QLineEdit* box : boxes()) {
    // Each box's focus changes reach eventFilter below.
    box->installEventFilter(this);
    connect(box, &QLineEdit::returnPressed, CmdRechercher, &QPushButton::click);
  }
  setTabOrder(EditKeyWord, JvArrowButtonKeywords);
  setTabOrder(JvArrowButtonKeywords, CmdRechercher);
  setTabOrder(CmdRechercher, CmdClearKeyword);
  setTabOrder(CmdClearKeyword, CmdSpeedButtonClear);
  setTabOrder(CmdSpeedButtonClear, CheckBoxDeep);
  setTabOrder(CheckBoxDeep, CheckBoxText);
  setTabOrder(CheckBoxText, EditNumOrdre);
  setTabOrder(EditNumOrdre, EditFolio);
  setTabOrder(EditFolio, EditDVDNum);
  setTabOrder(EditDVDNum, JvArrowButtonCategories);
  // The chain continues from Categories through the rest of filterButtons. Categories comes first
  // in that list, so it is skipped rather than ordered after itself.
  QWidget* previous = JvArrowButtonCategories;
  for (TFilterButton* b : filterButtons()) {
    if (b == previous) continue;
    setTabOrder(previous, b);
    previous = b;
  }
  // The panel starts in the normal view colour.
  setTrashLook(false);
}

// Only the four boxes are watched. Moving from one box to another sends FocusOut and then FocusIn,
// so Search ends as the default. The event is passed on and never consumed.
bool TSearchPanel::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn) CmdRechercher->setDefault(true);
  if (event->type() == QEvent::FocusOut) CmdRechercher->setDefault(false);
  return QWidget::eventFilter(watched, event);
}

QList<QLineEdit*> TSearchPanel::boxes() const { return {EditKeyWord, EditNumOrdre, EditFolio, EditDVDNum}; }

QList<TFilterButton*> TSearchPanel::filterButtons() const {
  return {JvArrowButtonCategories, JvArrowButtonOrg, JvArrowButtonOrgTo, JvArrowButtonAnnee, JvArrowButtonVolumes,
          JvArrowButtonBox};
}

SearchPanelValues TSearchPanel::values() const {
  SearchPanelValues v;
  // Captions are read, not button text, so a doubled ampersand never reaches the searcher.
  v.category = JvArrowButtonCategories->caption();
  v.author = JvArrowButtonOrg->caption();
  v.addressee = JvArrowButtonOrgTo->caption();
  v.year = JvArrowButtonAnnee->caption();
  v.volume = JvArrowButtonVolumes->caption();
  v.boxCode = JvArrowButtonBox->caption();
  v.orderNumber = EditNumOrdre->text();
  v.folio = EditFolio->text();
  v.dvdNumber = EditDVDNum->text();
  v.keywords = EditKeyWord->text();
  return v;
}

// The ten fields are set in the same order and from the same widgets that values reads.
void TSearchPanel::setValues(const SearchPanelValues& v) {
  JvArrowButtonCategories->setCaption(v.category);
  JvArrowButtonOrg->setCaption(v.author);
  JvArrowButtonOrgTo->setCaption(v.addressee);
  JvArrowButtonAnnee->setCaption(v.year);
  JvArrowButtonVolumes->setCaption(v.volume);
  JvArrowButtonBox->setCaption(v.boxCode);
  EditNumOrdre->setText(v.orderNumber);
  EditFolio->setText(v.folio);
  EditDVDNum->setText(v.dvdNumber);
  EditKeyWord->setText(v.keywords);
}

void TSearchPanel::clearBoxes() {
  for (QLineEdit* box : boxes()) box->clear();
}

void TSearchPanel::resetFilters() {
  for (TFilterButton* b : filterButtons()) b->setCaption(kAll);
}

void TSearchPanel::setTrashLook(bool trash) {
  QPalette p = palette();
  // The normal colour comes from a default-constructed palette, not from the panel's current one.
  // This lets a trash-to-normal switch undo the grey.
  p.setColor(QPalette::Window, trash ? QColor(0x72, 0x72, 0x72) : QPalette().color(QPalette::Button));
  setPalette(p);
}
