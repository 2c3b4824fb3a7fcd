/*
 * Implements the folder-choosing dialog. The constructor builds a read-only path box with a browse
 * button, and OK and Cancel wired to accept and reject. prepare sets the caption and label for
 * each use, and the browse button fills the box from the platform folder chooser; only a
 * successful choice changes the text, so a path carries over between uses.
 */
#include "transfer/formselectfolder.h"

#include "platform/dialogs.h"
#include "platform/services.h"
#include "platform/uncaught.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>

TFormSelectFolder* FormSelectFolder = nullptr;

TFormSelectFolder::TFormSelectFolder(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormSelectFolder"));
  LabelSelectFolder = new QLabel(QStringLiteral("Select folder :"), this);
  LabelSelectFolder->setObjectName(QStringLiteral("LabelSelectFolder"));
  EditRepertoire = new QLineEdit(this);
  EditRepertoire->setObjectName(QStringLiteral("EditRepertoire"));
  // The path is chosen with "...", never typed: the box looks as read-only as
  // it is (the window's colour, no caret), and takes no focus.
  EditRepertoire->setReadOnly(true);
  EditRepertoire->setFocusPolicy(Qt::NoFocus);
  QPalette look = EditRepertoire->palette();
  // Base, the field's background, takes the Window colour, so the box reads as not editable.
  look.setColor(QPalette::Base, look.color(QPalette::Window));
  EditRepertoire->setPalette(look);
  EditRepertoire->setMinimumWidth(360);
  CmdBrowse = new QPushButton(QStringLiteral("..."), this);
  CmdBrowse->setObjectName(QStringLiteral("CmdBrowse"));
  CmdBrowse->setAutoDefault(false);
  CmdOK = new QPushButton(QStringLiteral("OK"), this);
  CmdOK->setObjectName(QStringLiteral("CmdOK"));
  // OK is the default button, so Enter accepts; Browse and Cancel are not auto-default, so focus
  // on them does not take that role.
  CmdOK->setDefault(true);
  CmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
  CmdCancel->setObjectName(QStringLiteral("CmdCancel"));
  CmdCancel->setAutoDefault(false);
  auto* path = new QHBoxLayout;
  path->addWidget(EditRepertoire, 1);
  path->addWidget(CmdBrowse);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(CmdOK);
  buttons->addWidget(CmdCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(LabelSelectFolder);
  layout->addLayout(path);
  layout->addLayout(buttons);
  connect(CmdBrowse, &QPushButton::clicked, this, qvo::command([this] { CmdBrowseClick(); }));
  // OK and Cancel close through QDialog's accept and reject, so a caller running the dialog gets
  // the result code and then reads EditRepertoire.
  connect(CmdOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(CmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormSelectFolder::prepare(const QString& caption, const QString& label) {
  setWindowTitle(caption);
  LabelSelectFolder->setText(label);
}

void TFormSelectFolder::CmdBrowseClick() {
  // Nothing chosen yet: the browser starts in the user's home folder (the
  // program's own folders are no place to export to).
  const QString start = EditRepertoire->text().isEmpty() ? QDir::homePath() : EditRepertoire->text();
  // The dialog's own caption doubles as the folder chooser's title.
  const std::optional<QString> folder = qvo::dialogs().chooseFolder({windowTitle(), start});
  // A cancelled chooser returns nothing and the previous path stays.
  if (folder) EditRepertoire->setText(*folder);
}
