#include "platform/qtservices.h"

#include "platform/dialogs.h"
#include "platform/services.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QSpacerItem>
#include <QStandardPaths>
#include <QSystemTrayIcon>

namespace qvo {

namespace {

constexpr std::pair<MsgButton, QMessageBox::StandardButton> kButtons[] = {
    {Ok, QMessageBox::Ok},   {Cancel, QMessageBox::Cancel}, {Yes, QMessageBox::Yes},     {No, QMessageBox::No},
    {Abort, QMessageBox::Abort}, {Retry, QMessageBox::Retry}, {Ignore, QMessageBox::Ignore}};

QWidget* ownerWindow(bool ownerless) {
  if (ownerless) return nullptr;
  QWidget* w = QApplication::activeModalWidget();
  if (w == nullptr) w = QApplication::activeWindow();
  return w;
}

}  // namespace

int captionWidth(const QWidget& window) {
  // The title bar's font is the window manager's; the application's, a little
  // bolder, is as near as the program can tell.
  QFont font = window.font();
  font.setBold(true);
  return QFontMetrics(font).horizontalAdvance(window.windowTitle()) + 160;
}

// A small box is widened so that its title bar shows the whole caption
// (with room for the title bar's own buttons).
void fitCaption(QWidget& box) {
  box.ensurePolished();
  const int wanted = captionWidth(box);
  const QSize hint = box.sizeHint();
  if (hint.width() < wanted) box.resize(wanted, hint.height());
}

void widenForCaption(QWidget& window) {
  if (window.windowTitle().isEmpty()) return;
  const int wanted = captionWidth(window);
  if (window.width() >= wanted) return;
  const bool fixedWidth = window.minimumWidth() == window.maximumWidth();
  if (window.maximumWidth() < wanted) window.setMaximumWidth(wanted);
  if (fixedWidth) window.setMinimumWidth(wanted);
  window.resize(wanted, window.height());
}

void prepareMessageBox(QMessageBox& box, const MessageRequest& r) {
  box.setWindowTitle(r.caption);
  box.setText(r.text);
  if (!r.details.isEmpty()) box.setDetailedText(r.details);
  switch (r.icon) {
    case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MsgIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case MsgIcon::Critical: box.setIcon(QMessageBox::Critical); break;
    case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
    case MsgIcon::None: box.setIcon(QMessageBox::NoIcon); break;
  }
  QMessageBox::StandardButtons buttons;
  for (auto [ours, qt] : kButtons)
    if (r.buttons & ours) buttons |= qt;
  box.setStandardButtons(buttons);
  for (auto [ours, qt] : kButtons)
    if (r.defaultButton == ours) box.setDefaultButton(qt);
  // A message box sets its own fixed size from its layout when it shows: a
  // row as wide as the caption needs makes the layout, and so the box, wide
  // enough.
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
    box.ensurePolished();
    const QMargins margins = grid->contentsMargins();
    const int wanted = captionWidth(box) - margins.left() - margins.right();
    grid->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
  }
}

namespace {

class QtDialogs : public Dialogs {
 public:
  MsgButton message(const MessageRequest& r) override {
    QMessageBox box(ownerWindow(r.ownerless));
    prepareMessageBox(box, r);
    const int answer = box.exec();
    for (auto [ours, qt] : kButtons)
      if (answer == qt) return ours;
    return (r.buttons & Cancel) ? Cancel : (r.buttons & No) ? No : Ok;
  }

  std::optional<QString> input(const InputRequest& r) override {
    QInputDialog box(ownerWindow(false));
    box.setWindowTitle(r.caption);
    box.setLabelText(r.prompt);
    box.setTextEchoMode(r.masked ? QLineEdit::Password : QLineEdit::Normal);
    box.setTextValue(r.initial);
    fitCaption(box);
    if (box.exec() != QDialog::Accepted) return std::nullopt;
    return box.textValue();
  }

  std::optional<QString> chooseFolder(const FolderRequest& r) override {
    const QString dir = QFileDialog::getExistingDirectory(ownerWindow(false), r.caption, r.start);
    if (dir.isEmpty()) return std::nullopt;
    return dir;
  }

  std::optional<QString> saveFile(const SaveFileRequest& r) override {
    QFileDialog box(ownerWindow(false), r.caption);
    box.setAcceptMode(QFileDialog::AcceptSave);
    box.setFileMode(QFileDialog::AnyFile);
    box.setNameFilters(r.filters);
    box.setOption(QFileDialog::DontConfirmOverwrite, !r.confirmOverwrite);
    // A proposed path is split into its folder and its name: the dialog would
    // take a path in a folder that does not exist as a name relative to the
    // folder it opened in.
    const QFileInfo proposed(r.fileName);
    if (proposed.isAbsolute()) {
      box.setDirectory(proposed.absolutePath());
      box.selectFile(proposed.fileName());
    } else {
      box.selectFile(r.fileName);
    }
    if (box.exec() != QDialog::Accepted || box.selectedFiles().isEmpty()) return std::nullopt;
    return box.selectedFiles().constFirst();
  }

  int execForm(QObject* form) override {
    auto* dialog = qobject_cast<QDialog*>(form);
    return dialog ? dialog->exec() : 0;
  }
};

class SystemShell : public Shell {
 public:
  bool open(const QUrl& url) override { return QDesktopServices::openUrl(url); }
};

class SystemDesktop : public Desktop {
 public:
  QString desktopFolder() const override {
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
  }
  bool trayAvailable() const override { return QSystemTrayIcon::isSystemTrayAvailable(); }
};

}  // namespace

std::unique_ptr<Dialogs> makeQtDialogs() { return std::make_unique<QtDialogs>(); }
std::unique_ptr<Shell> makeSystemShell() { return std::make_unique<SystemShell>(); }
std::unique_ptr<Desktop> makeSystemDesktop() { return std::make_unique<SystemDesktop>(); }

}  // namespace qvo
