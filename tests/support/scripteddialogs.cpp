#include "scripteddialogs.h"

#include <QObject>
#include <QWidget>

namespace qvo::test {

MsgButton ScriptedDialogs::message(const MessageRequest& r) {
  shown_.push_back({Shown::Message, r.text, r.caption, r.icon, r.buttons, r.defaultButton, r.ownerless, false});
  if (!messages_.empty()) {
    MsgButton b = messages_.front();
    messages_.pop_front();
    return b;
  }
  // A box with only OK needs no script: it is acknowledged.
  if (r.buttons == Ok) return Ok;
  unanswered_ << QStringLiteral("message: ") + r.text;
  return (r.buttons & Cancel) ? Cancel : No;
}

// The next scripted text; a request without one is recorded and cancelled.
std::optional<QString> ScriptedDialogs::takeText(std::deque<std::optional<QString>>& answers, const QString& request) {
  if (answers.empty()) {
    unanswered_ << request;
    return std::nullopt;
  }
  const bool given = answers.front().has_value();
  const QString text = given ? *answers.front() : QString();
  answers.pop_front();
  if (!given) return std::nullopt;
  return text;
}

std::optional<QString> ScriptedDialogs::input(const InputRequest& r) {
  shown_.push_back({Shown::Input, r.prompt, r.caption, MsgIcon::None, 0, NoButton, false, r.masked});
  return takeText(inputs_, QStringLiteral("input: ") + r.caption);
}

std::optional<QString> ScriptedDialogs::chooseFolder(const FolderRequest& r) {
  shown_.push_back({Shown::Folder, r.start, r.caption});
  return takeText(folders_, QStringLiteral("folder: ") + r.caption);
}

std::optional<QString> ScriptedDialogs::saveFile(const SaveFileRequest& r) {
  Shown s{Shown::SaveFile, r.fileName, r.caption};
  s.filters = r.filters;
  s.confirmOverwrite = r.confirmOverwrite;
  shown_.push_back(s);
  return takeText(saves_, QStringLiteral("save file: ") + r.caption);
}

int ScriptedDialogs::execForm(QObject* form) {
  const auto* w = qobject_cast<QWidget*>(form);
  shown_.push_back({Shown::Form, form->objectName(), w ? w->windowTitle() : QString()});
  if (forms_.empty()) {
    unanswered_ << QStringLiteral("form: ") + form->objectName();
    return 0;
  }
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
  saved_.dialogs = std::move(s.dialogs);
  saved_.shell = std::move(s.shell);
  saved_.mounts = std::move(s.mounts);
  saved_.desktop = std::move(s.desktop);
  saved_.programFolder = s.programFolder;
  auto d = std::make_unique<ScriptedDialogs>();
  auto m = std::make_unique<FakeMountTable>();
  auto sh = std::make_unique<FakeShell>();
  auto de = std::make_unique<FakeDesktop>();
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
