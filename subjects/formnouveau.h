// The subject editor: one modal window for "New...", "New from..." and
// "Edit...". It refuses to close with OK until the input passes the nine
// checks; the commands then write what it holds.
#pragma once

#include "subjects/subjectinput.h"
#include "subjects/subjectstore.h"

#include <QDialog>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class TFormValidateSubject;

class TFormNouveau : public QDialog {
  Q_OBJECT
 public:
  explicit TFormNouveau(QWidget* parent = nullptr);

  // A new subject, empty or filled from the selected one ("New from..."):
  // caption "New subject", "Create Folder :" shown with nothing chosen, the
  // keywords line enabled, duplicates looked for in the current volume.
  void prepareNew(const std::optional<qvo::SubjectRecord>& from, int currentVolume);
  // The selected subject: caption "Edit subject", "Create Folder :" hidden,
  // the keywords line enabled only for a subject the user made.
  void prepareEdit(const qvo::SubjectRecord& subject, qint64 id, bool keywordsEditable, const QString& duplicateVolume);

  // The values as typed, for the checks.
  qvo::SubjectInput input() const;
  bool keywordsEditable() const { return keywordsEditable_; }
  // The values to store, once the checks passed (also after the window hid).
  qvo::SubjectRecord record() const;
  // Nothing of the secret stays in the window once its record was taken.
  void forgetSecret();
  // "Yes" is chosen in "Create Folder :".
  bool createFolder() const;
  // The category, organization and box lists read again; each keeps its choice.
  void loadLists();

  // The reference-list windows the "..." buttons open.
  std::function<void()> openCategories;
  std::function<void()> openOrganizations;
  std::function<void()> openBoxes;
  // Set by the command while the window is shown: stores the record once the
  // checks passed; false (the save failed and was told) keeps the window open
  // with everything as typed.
  std::function<bool()> saveOnOK;
  // The validation window of the "..." button beside the keywords.
  TFormValidateSubject* FormValidateSubject = nullptr;

  QComboBox* ComboCategorie;
  QPushButton* ButtonCategories;
  QComboBox* ComboOrganisme;
  QPushButton* ButtonOrganismes;
  QComboBox* ComboOrganismeTo;
  QLineEdit* EditMotsCles;
  QPushButton* ButtonValidate;
  QLineEdit* EditAnnee;
  QComboBox* ComboSecurite;
  QCheckBox* CheckBoxSuivi;
  QPlainTextEdit* MemoKeywordsSupp;
  QGroupBox* GroupLocation;
  QComboBox* EditBoxCode;
  QPushButton* ButtonBoxes;
  QLineEdit* EditFolio;
  QLineEdit* EditDvdNum;
  QLineEdit* EditEndDvdNum;
  QPushButton* ButtonClear;
  QGroupBox* GroupUrls;
  QListWidget* JvListBoxUrls;
  QLineEdit* EditUrl;
  QPushButton* ButtonAddUrl;
  QPushButton* ButtonRemoveUrl;
  QPlainTextEdit* MemoSecretData;
  QPlainTextEdit* MemoNotes;
  QLabel* LabelCreateFolder;
  QComboBox* ComboCreateFolder;
  QPushButton* ButtonOK;
  QPushButton* ButtonCancel;

  // Hidden values of the duplicate test.
  QString duplicateVolume;
  QString excludedId = QStringLiteral("-1");

 public slots:
  // OK: the checks, unless the session is ending (then invalid input closes
  // the window as Cancel, so that nothing keeps the session from ending).
  void accept() override;
  // Escape and the window's close button: an editor holding changes asks
  // before it drops them. "Cancel" drops them at once.
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;
  // The window lives for the whole run: the secret box is emptied as it
  // hides, its text kept only until the command took the record.
  void hideEvent(QHideEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void clearAll();
  void fill(const qvo::SubjectRecord& subject);
  void focusField(qvo::SubjectField field);
  void addUrl();
  void removeUrl();
  void clearLocation();
  void validateSubject();
  // Every value as the editor shows it, to tell whether something changed.
  QStringList shownValues() const;
  bool holdsChanges() const;

  // The secret as it was opened: nullopt when the stored text could not be
  // read (the box then starts empty, and the stored text is kept unless the
  // user types a new secret).
  std::optional<QString> shownSecret_;
  QString storedSecret_;
  // The secret box's text, taken out of the box as the window hid.
  std::optional<QString> hiddenSecret_;
  bool keywordsEditable_ = true;
  bool createFolderShown_ = true;
  // The values as the editor was prepared.
  QStringList preparedValues_;
};
