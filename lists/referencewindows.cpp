/*
 * Defines the six reference-list windows, each a TFormReferenceList given its own Setup. A Setup
 * holds the table, object name, caption, grid columns with their divisors, and the name input's
 * label, case and length limit. It also holds an optional meaning input, the delete failure text
 * and an optional note. Each constructor then stores its window in a global pointer that is
 * cleared when that window is destroyed. The extensions window also gets a context menu whose four
 * items set the include flag on the current row or on every row.
 */
#include "lists/referencewindows.h"

#include "lists/referencelists.h"
#include "platform/uncaught.h"

#include <QLineEdit>
#include <QMenu>

// Each global stays null until a window of its type is built, and holds only the first such
// window.
TFormCategory* FormCategory = nullptr;
TFormOrganismes* FormOrganismes = nullptr;
TFormConteneurs* FormConteneurs = nullptr;
TFormLieux* FormLieux = nullptr;
TFormSpecialKeywords* FormSpecialKeywords = nullptr;
TFormExtensions* FormExtensions = nullptr;

namespace {

using Case = TFormReferenceList::LetterCase;

// Keeps the global pointer to a window for its life.
template <typename T>
void registerWindow(T*& global, T* window) {
  // A later window of the same type leaves the pointer on the first one. The lambda captures
  // global by reference, so it must name a variable that outlives the window, as these file-scope
  // globals do.
  if (global == nullptr) global = window;
  QObject::connect(window, &QObject::destroyed, [&global, window] {
    if (global == window) global = nullptr;
  });
}

// Packs title, field, alignment and the yes/no flag with the divisor into one GridColumnShare.
// yesNo is false unless given; only the extensions' Include column sets it.
GridColumnShare column(const char* title, const char* field, double divisor, Qt::Alignment align = Qt::AlignLeft,
                       bool yesNo = false) {
  return {{QString::fromUtf8(title), QString::fromUtf8(field), align, yesNo}, divisor};
}

}  // namespace

// The empty meaning input has a null objectName, so no meaning box is made. The level list comes
// from the table, not from the setup.
TFormCategory::TFormCategory(TDataModule1& data, QWidget* parent)
    : TFormReferenceList(data,
                         {ReferenceTable::Categories,
                          "FormCategory",
                          "Categories",
                          {column("Category", "categorie", 1.35), column("PL", "sl", 4.2, Qt::AlignHCenter)},
                          {"EditCategorie", "Category :"},
                          {},
                          "Fail ! Value seems to be used !"},
                         parent),
      EditCategorie(nameBox) {
  // EditCategorie is an alias of nameBox, initialised after the base constructor has built the
  // box; each window below does the same.
  registerWindow(FormCategory, this);
}

TFormOrganismes::TFormOrganismes(TDataModule1& data, QWidget* parent)
    : TFormReferenceList(data,
                         {ReferenceTable::Organismes,
                          "FormOrganismes",
                          "Organizations",
                          {column("Organization", "organisme", 1.35), column("PL", "sl", 4.2, Qt::AlignHCenter)},
                          {"EditOrganisme", "Organization :"},
                          {},
                          "Fail ! Value seems to be used !"},
                         parent),
      EditOrganisme(nameBox) {
  registerWindow(FormOrganismes, this);
}

// Box codes are kept upper-case and have no length limit.
TFormConteneurs::TFormConteneurs(TDataModule1& data, QWidget* parent)
    : TFormReferenceList(data,
                         {ReferenceTable::Boxes,
                          "FormConteneurs",
                          "Boxes",
                          {column("Box Code", "code_conteneur", 1.05)},
                          {"EditCode", "Box Code :", Case::Upper},
                          {},
                          "Fail ! Value seems to be used !"},
                         parent),
      EditCode(nameBox) {
  registerWindow(FormConteneurs, this);
}

// Places are kept upper-case and are limited to 50 characters.
TFormLieux::TFormLieux(TDataModule1& data, QWidget* parent)
    : TFormReferenceList(data,
                         {ReferenceTable::Places,
                          "FormLieux",
                          "Places",
                          {column("Place", "lieu", 1.05)},
                          {"EditLieu", "Place :", Case::Upper, 50},
                          {},
                          "Fail ! Value seems to be used !"},
                         parent),
      EditLieu(nameBox) {
  registerWindow(FormLieux, this);
}

// Its delete failure text is the bare "Fail !", unlike the other windows.
TFormSpecialKeywords::TFormSpecialKeywords(TDataModule1& data, QWidget* parent)
    : TFormReferenceList(data,
                         {ReferenceTable::SpecialKeywords,
                          "FormSpecialKeywords",
                          "Special Keywords",
                          {column("Special Keyword", "mot_cle", 1.35), column("PL", "sl", 4.2, Qt::AlignHCenter)},
                          {"EditSpecialKeyword", "Special Keyword :"},
                          {},
                          "Fail !"},
                         parent),
      EditSpecialKeyword(nameBox) {
  registerWindow(FormSpecialKeywords, this);
}

// This is the only window with a meaning box and a note. Extensions are kept lower-case and
// meanings upper-case, and Include shows as a centred yes/no column.
TFormExtensions::TFormExtensions(TDataModule1& data, QWidget* parent)
    : TFormReferenceList(data,
                         {ReferenceTable::Extensions,
                          "FormExtensions",
                          "Files Extensions Knowledge",
                          {column("Extension", "extension", 3.6), column("Meaning", "signification", 1.75),
                           column("Include", "inclure", 6.5, Qt::AlignHCenter, true)},
                          {"EditExtension", "Extension :", Case::Lower},
                          {"EditMeaning", "Meaning :", Case::Upper},
                          "Fail ! Value seems to be used !",
                          "When cataloguing subject files, include only these files types"},
                         parent),
      EditExtension(nameBox),
      EditMeaning(meaningBox) {
  registerWindow(FormExtensions, this);
  PopupMenuExtensions = new QMenu(this);
  PopupMenuExtensions->setObjectName(QStringLiteral("PopupMenuExtensions"));
  // Each item runs its action through qvo::command, like the base window's buttons, and belongs to
  // this window's menu.
  auto item = [this](const char* name, const char* caption, auto action) {
    QAction* a = PopupMenuExtensions->addAction(QString::fromUtf8(caption));
    a->setObjectName(QString::fromUtf8(name));
    connect(a, &QAction::triggered, this, qvo::command(action));
  };
  // The actions capture the data module rather than the window, and act on the extensions list's
  // current row.
  TDataModule1* d = &data;
  item("CmdIncludePopUp", "Include", [d] { qvo::SetExtensionIncluded(*d, true); });
  item("CmdExcludePopUp", "Exclude", [d] { qvo::SetExtensionIncluded(*d, false); });
  item("CmdIncludeAllPopUp", "Include All", [d] { qvo::SetAllExtensionsIncluded(*d, true); });
  item("CmdExcludeAllPopUp", "Exclude All", [d] { qvo::SetAllExtensionsIncluded(*d, false); });
  DBGridList->setContextMenuPolicy(Qt::CustomContextMenu);
  // customContextMenuRequested gives the point in viewport coordinates, so it is mapped from the
  // viewport to the screen before the menu pops up there.
  connect(DBGridList, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { PopupMenuExtensions->popup(DBGridList->viewport()->mapToGlobal(at)); });
}
