/*
 * A Dialogs double that records every request as a Shown entry and then answers it from per-kind
 * FIFO queues, which the answer methods fill beforehand. A request with no queued answer is added
 * to unanswered_ unless declining is on, and it gets a cancelling answer. TestServices swaps these
 * doubles into the global services for its lifetime and puts the saved services back when it is
 * destroyed.
 */
#include "scripteddialogs.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>
#include <QWidget>

namespace qvo::test {

namespace {

Shown request(Shown::Kind kind, const QString& text, const QString& caption) {
  Shown s{};
  s.kind = kind;
  s.text = text;
  s.caption = caption;
  // With no application object the request counts as coming from the GUI thread; otherwise the
  // current thread is compared with the application's thread, which lets tests catch boxes raised
  // from worker threads.
  s.onGuiThread = QCoreApplication::instance() == nullptr || QThread::currentThread() == QCoreApplication::instance()->thread();
  return s;
}

}  // namespace

MsgButton ScriptedDialogs::message(const MessageRequest& r) {
  Shown s = request(Shown::Message, r.text, r.caption);
  s.icon = r.icon;
  s.buttons = r.buttons;
  s.defaultButton = r.defaultButton;
  s.ownerless = r.ownerless;
  s.details = r.details;
  shown_.push_back(s);
  // A queued answer wins over the Ok shortcut below, so even an Ok-only box consumes one.
  if (!messages_.empty()) {
    // The answer is removed before whileShown runs, so a box that whileShown raises takes the next
    // queued answer.
    auto [button, whileShown] = std::move(messages_.front());
    messages_.pop_front();
    if (whileShown) whileShown();
    return button;
  }
  // A box with only OK needs no script: it is acknowledged.
  if (r.buttons == Ok) return Ok;
  if (!declineUnscripted_) unanswered_ << QStringLiteral("message: ") + r.text;
  // An unscripted box gets Cancel when it offers Cancel and No otherwise: Yes|No|Cancel gives
  // Cancel, Yes|No gives No.
  return (r.buttons & Cancel) ? Cancel : No;
}

// The next scripted text; a request without one is recorded and cancelled.
std::optional<QString> ScriptedDialogs::takeText(std::deque<std::optional<QString>>& answers, const QString& request) {
  if (answers.empty()) {
    if (!declineUnscripted_) unanswered_ << request;
    return std::nullopt;
  }
  // A queued nullopt stands for the user cancelling. It is consumed and returned as nullopt, like
  // an empty queue, but it is not recorded as unanswered.
  const bool given = answers.front().has_value();
  const QString text = given ? *answers.front() : QString();
  answers.pop_front();
  if (!given) return std::nullopt;
  return text;
}

std::optional<QString> ScriptedDialogs::input(const InputRequest& r) {
  Shown s = request(Shown::Input, r.prompt, r.caption);
  s.masked = r.masked;
  s.initial = r.initial;
  shown_.push_back(s);
  return takeText(inputs_, QStringLiteral("input: ") + r.caption);
}

std::optional<QString> ScriptedDialogs::chooseFolder(const FolderRequest& r) {
  shown_.push_back(request(Shown::Folder, r.start, r.caption));
  return takeText(folders_, QStringLiteral("folder: ") + r.caption);
}

std::optional<QString> ScriptedDialogs::saveFile(const SaveFileRequest& r) {
  Shown s = request(Shown::SaveFile, r.fileName, r.caption);
  s.filters = r.filters;
  s.confirmOverwrite = r.confirmOverwrite;
  shown_.push_back(s);
  return takeText(saves_, QStringLiteral("save file: ") + r.caption);
}

int ScriptedDialogs::execForm(QObject* form) {
  const auto* w = qobject_cast<QWidget*>(form);
  // The form's object name is recorded as the text, and a widget's window title as the caption; a
  // form that is not a widget gets an empty caption.
  shown_.push_back(request(Shown::Form, form->objectName(), w ? w->windowTitle() : QString()));
  if (forms_.empty()) {
    if (!declineUnscripted_) unanswered_ << QStringLiteral("form: ") + form->objectName();
    // An unscripted form closes with 0.
    return 0;
  }
  // The script is taken off the queue before it runs, so a form it opens takes the next script.
  auto script = std::move(forms_.front());
  forms_.pop_front();
  return script(form);
}

QStringList ScriptedDialogs::messageTexts() const {
  QStringList texts;
  for (const Shown& s : shown_)
    if (s.kind == Shown::Message) texts << s.text;
  return texts;
}

TestServices::TestServices() {
  Services& s = services();
  // saved_ takes over the current dialogs, shell, mounts and desktop, and programFolder is
  // assigned; the destructor puts all five back, so a test may change programFolder freely.
  saved_.dialogs = std::move(s.dialogs);
  saved_.shell = std::move(s.shell);
  saved_.mounts = std::move(s.mounts);
  saved_.desktop = std::move(s.desktop);
  saved_.programFolder = s.programFolder;
  auto d = std::make_unique<ScriptedDialogs>();
  auto m = std::make_unique<FakeMountTable>();
  auto sh = std::make_unique<FakeShell>();
  auto de = std::make_unique<FakeDesktop>();
  // The raw pointers are taken before ownership passes to the services, so they are valid only
  // while this object keeps the doubles installed.
  dialogs = d.get();
  mounts = m.get();
  shell = sh.get();
  desktop = de.get();
  s.dialogs = std::move(d);
  s.mounts = std::move(m);
  s.shell = std::move(sh);
  s.desktop = std::move(de);
}

TestServices::~TestServices() {
  Services& s = services();
  s.dialogs = std::move(saved_.dialogs);
  s.shell = std::move(saved_.shell);
  s.mounts = std::move(saved_.mounts);
  s.desktop = std::move(saved_.desktop);
  s.programFolder = saved_.programFolder;
}

}  // namespace qvo::test
