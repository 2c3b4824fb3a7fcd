// The search panel at the top of the main window: the keyword box, the
// order-number, folio and DVD boxes, the six filter buttons with their
// menus, the special-keyword button, Search, "C", "Clear", "Deep" and the
// results counter.
#pragma once

#include "search/searcher.h"

#include <QPushButton>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;

// A filter button: its caption is "All" or the value it filters on, and a
// press opens its menu. A value with "&" shows as it is, never as an access key.
class TFilterButton : public QPushButton {
  Q_OBJECT
 public:
  TFilterButton(const QString& name, const QString& hint, QWidget* parent);
  QString caption() const { return caption_; }
  void setCaption(const QString& caption);

 private:
  QString caption_;
};

class TSearchPanel : public QWidget {
  Q_OBJECT
 public:
  explicit TSearchPanel(QWidget* parent = nullptr);

  // The panel as the user filled it, and the panel put back as recorded.
  SearchPanelValues values() const;
  void setValues(const SearchPanelValues& values);
  // The four boxes emptied; the filter buttons keep their captions.
  void clearBoxes();
  // Every filter button back to "All".
  void resetFilters();
  // Grey while the trash view is on, the normal colour otherwise.
  void setTrashLook(bool trash);
  // The boxes in which Enter runs the search and the function keys work.
  QList<QLineEdit*> boxes() const;
  QList<TFilterButton*> filterButtons() const;

  QLineEdit* EditKeyWord;
  QToolButton* JvArrowButtonKeywords;
  QPushButton* CmdRechercher;
  QPushButton* CmdClearKeyword;
  QPushButton* CmdSpeedButtonClear;
  QCheckBox* CheckBoxDeep;
  QCheckBox* CheckBoxText;
  QLineEdit* EditNumOrdre;
  QLineEdit* EditFolio;
  QLineEdit* EditDVDNum;
  TFilterButton* JvArrowButtonCategories;
  TFilterButton* JvArrowButtonOrg;
  TFilterButton* JvArrowButtonOrgTo;
  TFilterButton* JvArrowButtonAnnee;
  TFilterButton* JvArrowButtonVolumes;
  TFilterButton* JvArrowButtonBox;
  QLabel* LabelCountResults;

  // The filter menus, one per button, and the special-keyword search menu
  // (the keyword button's drop-down and the Search button's right-click menu).
  QMenu* PopupMenuCategories;
  QMenu* PopupMenuOrganismes;
  QMenu* PopupMenuOrganismesTo;
  QMenu* PopupMenuAnnee;
  QMenu* PopupMenuVolumes;
  QMenu* PopupMenuBoxCode;
  QMenu* PopupMenuSearch;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};
