// The viewer's window: the wiki's root page for reading and editing, saved in
// the encoding and with the line ends it was read with.
#pragma once

#include "wikibind/pagetext.h"

#include <QMainWindow>
#include <functional>

class QAction;
class QLabel;
class QPlainTextEdit;

namespace qvo::wiki {

class ViewerWindow : public QMainWindow {
  Q_OBJECT
 public:
  explicit ViewerWindow(QWidget* parent = nullptr);

  // Reads the page into the editor. False, with the reason, when it cannot
  // be read.
  bool openPage(const QString& wikiName, const QString& pagePath, QString* reason);
  // Writes the editor's text back to the page (through a temporary file, so
  // the page is never half-written). False, with the reason, on failure.
  bool save(QString* reason);
  // Ends the window without asking: changes are saved first. Used when the
  // session ends or the viewer is told to stop.
  void closeSaving();

  QPlainTextEdit* editor() const { return editor_; }
  PageEncoding encoding() const { return encoding_; }
  QString pagePath() const { return path_; }

  // The questions the window asks; tests answer them.
  enum class SaveAnswer { Save, Discard, Cancel };
  std::function<SaveAnswer()> askSaveChanges;
  std::function<void(const QString&)> showError;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void showEncoding();

  QPlainTextEdit* editor_;
  QLabel* encodingLabel_;
  QAction* saveAction_;
  QString path_;
  QString lineEnd_ = QStringLiteral("\r\n");
  PageEncoding encoding_ = PageEncoding::Utf8;
  bool closing_ = false;
};

}  // namespace qvo::wiki
