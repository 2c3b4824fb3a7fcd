// One door for every message box, question, input box, folder chooser and modal
// form of the program. Production shows Qt dialogs; tests install a scripted
// implementation that answers and records each request.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class QObject;

namespace qvo {

enum class MsgIcon { None, Information, Warning, Critical, Question };

enum MsgButton : int {
  NoButton = 0,
  Ok = 0x1,
  Cancel = 0x2,
  Yes = 0x4,
  No = 0x8,
  Abort = 0x10,
  Retry = 0x20,
  Ignore = 0x40,
};

struct MessageRequest {
  QString text;
  QString caption;
  MsgIcon icon = MsgIcon::None;
  int buttons = Ok;                // a set of MsgButton values
  MsgButton defaultButton = Ok;
  bool ownerless = false;          // shown with no owner window (start-up messages)
  QString details = QString();     // technical text behind a "Show Details..." button
};

struct InputRequest {
  QString caption;
  QString prompt;
  QString initial;
  bool masked = false;             // characters shown as "*"
};

struct FolderRequest {
  QString caption;
  QString start;
};

struct SaveFileRequest {
  QString caption;
  QString fileName;           // proposed name
  QStringList filters;        // "Log (*.log)", the first one chosen at first
  bool confirmOverwrite = true;
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // Returns the button that closed the box.
  virtual MsgButton message(const MessageRequest& request) = 0;
  // Empty optional when the box was cancelled.
  virtual std::optional<QString> input(const InputRequest& request) = 0;
  virtual std::optional<QString> chooseFolder(const FolderRequest& request) = 0;
  // The file the user chose to write; empty optional when cancelled.
  virtual std::optional<QString> saveFile(const SaveFileRequest& request) = 0;
  // Shows a form (a QDialog in production) modally; returns its result code,
  // 1 for accepted, 0 for rejected. Tests receive the form itself and fill it in.
  virtual int execForm(QObject* form) = 0;
};

// The application title, used as the caption of plain message boxes: "Quarvo"
// unless the program sets its own (the setup program).
QString applicationTitle();
void setApplicationTitle(const QString& title);

// Plain message box: the text, the application title as caption, no icon, OK.
void ShowMessage(const QString& text);
// Message box with a caption and an icon, OK only.
void ShowMessage(const QString& text, const QString& caption, MsgIcon icon, bool ownerless = false);
// Yes/No question with the question icon and "No" as the default button.
[[nodiscard]] bool AskYesNo(const QString& text, const QString& caption);

}  // namespace qvo
