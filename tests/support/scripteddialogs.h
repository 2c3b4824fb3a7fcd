// Test doubles for the outside world: a dialogs service that answers from a
// script and records every request, a mount table, a shell and a desktop.
#pragma once

#include "platform/dialogs.h"
#include "platform/services.h"

#include <QHash>
#include <QList>
#include <QTest>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>
#include <utility>
#include <variant>

namespace qvo::test {

// One request the program made, as the user would have seen it.
struct Shown {
  enum Kind { Message, Input, Folder, Form, SaveFile } kind;
  QString text;      // message text, input prompt, form object name
  QString caption;   // caption / window title
  MsgIcon icon = MsgIcon::None;
  int buttons = 0;
  MsgButton defaultButton = NoButton;
  bool ownerless = false;
  bool masked = false;
  QStringList filters;            // save-file boxes
  bool confirmOverwrite = false;  // save-file boxes
  QString initial = QString();  // the text an input box started with
  bool onGuiThread = true;      // asked from the GUI thread, as every box must be
  QString details = QString();  // the text behind a message box's "Show Details..."
};

class ScriptedDialogs : public Dialogs {
 public:
  using FormScript = std::function<int(QObject* form)>;

  // Answers, consumed in order by requests of the matching kind.
  void answerMessage(MsgButton button) { messages_.push_back({button, {}}); }
  // The next message box is answered with button; whileShown runs first, as
  // if the user did something else before answering.
  void answerMessage(MsgButton button, std::function<void()> whileShown) {
    messages_.push_back({button, std::move(whileShown)});
  }
  void answerInput(std::optional<QString> text) { inputs_.push_back(std::move(text)); }
  void answerFolder(std::optional<QString> folder) { folders_.push_back(std::move(folder)); }
  void answerForm(FormScript script) { forms_.push_back(std::move(script)); }
  // The next form, which must be a Form, to the script; it closes with the
  // result the script leaves it with.
  template <typename Form>
  void answerFormOf(std::function<void(Form*)> script) {
    answerForm([script = std::move(script)](QObject* form) {
      auto* f = qobject_cast<Form*>(form);
      if (f == nullptr) {
        QTest::qFail("another window was shown", __FILE__, __LINE__);
        return 0;
      }
      script(f);
      return f->result();
    });
  }
  void answerSaveFile(std::optional<QString> path) { saves_.push_back(std::move(path)); }

  MsgButton message(const MessageRequest& r) override;
  std::optional<QString> input(const InputRequest& r) override;
  std::optional<QString> chooseFolder(const FolderRequest& r) override;
  // Recorded with the proposed name as text.
  std::optional<QString> saveFile(const SaveFileRequest& r) override;
  int execForm(QObject* form) override;

  const QList<Shown>& shown() const { return shown_; }
  // Forgets what was shown so far (a test's preparation).
  void forgetShown() { shown_.clear(); }
  // The texts of the message boxes shown, in order.
  QStringList messageTexts() const;
  // Requests that found no scripted answer; a test fails on any.
  const QStringList& unanswered() const { return unanswered_; }
  // Tests that only follow where a control leads (not what its command asks)
  // let every request without a script be cancelled quietly.
  void declineUnscripted(bool decline) { declineUnscripted_ = decline; }
  bool allAnswersUsed() const {
    return messages_.empty() && inputs_.empty() && folders_.empty() && forms_.empty() && saves_.empty();
  }

 private:
  std::optional<QString> takeText(std::deque<std::optional<QString>>& answers, const QString& request);

  std::deque<std::pair<MsgButton, std::function<void()>>> messages_;
  std::deque<std::optional<QString>> inputs_;
  std::deque<std::optional<QString>> folders_;
  std::deque<FormScript> forms_;
  std::deque<std::optional<QString>> saves_;
  QList<Shown> shown_;
  QStringList unanswered_;
  bool declineUnscripted_ = false;
};

class FakeMountTable : public MountTable {
 public:
  QStringList points{QStringLiteral("/")};
  QStringList extra;
  QHash<QString, QString> types;  // mount point -> file system type
  QStringList mountPoints() const override { return points; }
  QStringList extraDrives() const override { return extra; }
  QString fileSystemType(const QString& mountPoint) const override { return types.value(mountPoint); }
};

class FakeShell : public Shell {
 public:
  QList<QUrl> opened;
  QStringList started;  // "program|working folder"
  bool result = true;
  bool open(const QUrl& url) override {
    opened << url;
    return result;
  }
  bool start(const QString& program, const QString& workingFolder) override {
    started << program + u'|' + workingFolder;
    return result;
  }
};

class FakeDesktop : public Desktop {
 public:
  QString folder;
  bool tray = true;
  QString desktopFolder() const override { return folder; }
  bool trayAvailable() const override { return tray; }
};

// Puts the test doubles in place for the life of the object and restores the
// previous services afterwards.
class TestServices {
 public:
  TestServices();
  ~TestServices();
  ScriptedDialogs* dialogs;
  FakeMountTable* mounts;
  FakeShell* shell;
  FakeDesktop* desktop;

 private:
  Services saved_;
};

}  // namespace qvo::test
