// The six reference-list windows: categories, organizations, boxes, places,
// special keywords and the knowledge of file extensions.
#pragma once

#include "lists/formreferencelist.h"

class QMenu;

class TFormCategory : public TFormReferenceList {
  Q_OBJECT
 public:
  explicit TFormCategory(TDataModule1& data, QWidget* parent = nullptr);
  QLineEdit* EditCategorie;
};

class TFormOrganismes : public TFormReferenceList {
  Q_OBJECT
 public:
  explicit TFormOrganismes(TDataModule1& data, QWidget* parent = nullptr);
  QLineEdit* EditOrganisme;
};

// Box codes are kept in upper case.
class TFormConteneurs : public TFormReferenceList {
  Q_OBJECT
 public:
  explicit TFormConteneurs(TDataModule1& data, QWidget* parent = nullptr);
  QLineEdit* EditCode;
};

// Places, in upper case, at most 50 characters; a rename shows at once in
// the task list.
class TFormLieux : public TFormReferenceList {
  Q_OBJECT
 public:
  explicit TFormLieux(TDataModule1& data, QWidget* parent = nullptr);
  QLineEdit* EditLieu;
};

class TFormSpecialKeywords : public TFormReferenceList {
  Q_OBJECT
 public:
  explicit TFormSpecialKeywords(TDataModule1& data, QWidget* parent = nullptr);
  QLineEdit* EditSpecialKeyword;
};

// Extensions (lower case) with their meaning (upper case), listed by meaning,
// and whether the cataloguer takes files of that type; the grid's pop-up menu
// sets that flag for one row or for all.
class TFormExtensions : public TFormReferenceList {
  Q_OBJECT
 public:
  explicit TFormExtensions(TDataModule1& data, QWidget* parent = nullptr);
  QLineEdit* EditExtension;
  QLineEdit* EditMeaning;
  QMenu* PopupMenuExtensions;
};

// The program's windows while they exist.
extern TFormCategory* FormCategory;
extern TFormOrganismes* FormOrganismes;
extern TFormConteneurs* FormConteneurs;
extern TFormLieux* FormLieux;
extern TFormSpecialKeywords* FormSpecialKeywords;
extern TFormExtensions* FormExtensions;
