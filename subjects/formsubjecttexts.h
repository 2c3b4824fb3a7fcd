// The small windows of the subject commands: the additional keywords, the
// notes, and a URL to add.
#pragma once

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// One memo with OK and Cancel.
class TFormEditMemo : public QDialog {
  Q_OBJECT
 public:
  // The memo holds the text (catalogue line ends shown as the memo's own);
  // the focus goes to it.
  void prepare(const QString& text);
  // The memo's whole text.
  QString text() const;

  // Set by the command while the window is shown: stores the text when OK is
  // clicked; false (the save failed and was told) keeps the window open with
  // the text as typed.
  std::function<bool()> saveOnOK;

 public slots:
  void accept() override;

 public:
  QPlainTextEdit* Memo;
  QPushButton* ButtonOK;
  QPushButton* ButtonCancel;

 protected:
  TFormEditMemo(const QString& name, const QString& caption, const QString& memoLabel, QWidget* parent);
};

class TFormEditAddKeys : public TFormEditMemo {
  Q_OBJECT
 public:
  explicit TFormEditAddKeys(QWidget* parent = nullptr);
};

class TFormEditNotes : public TFormEditMemo {
  Q_OBJECT
 public:
  explicit TFormEditNotes(QWidget* parent = nullptr);
};

class TFormAdd_URL : public QDialog {
  Q_OBJECT
 public:
  explicit TFormAdd_URL(QWidget* parent = nullptr);

  // The line starts with the clipboard's text when it is a web address
  // ("http://" or "https://", letter case as written), else empty; it is
  // selected and has the focus.
  void prepare(const QString& clipboardText);
  // The URL typed, blanks and line breaks taken away.
  QString url() const;

  // Set by the command while the window is shown: stores the URL when OK is
  // clicked; false (the save failed and was told) keeps the window open.
  std::function<bool()> saveOnOK;

 public slots:
  void accept() override;

 public:

  QLineEdit* EditUrl;
  QPushButton* ButtonOK;
  QPushButton* ButtonCancel;
};
