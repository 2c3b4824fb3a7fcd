/*
 * Builds the paths dialog: three rows, each with a label, an editable folder box and a browse
 * button, then OK and Cancel under them. setPaths fills the boxes, and the three getters read back
 * whatever text the boxes hold, with no checking. showModal runs the dialog through the platform
 * dialog service and reports whether it ended accepted. The dialog keeps its last position across
 * hides, so showing it again puts it back where the user left it.
 */
#include "shell/formpathsconfig.h"

#include "platform/dialogs.h"
#include "platform/services.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TFormPathsConfig::TFormPathsConfig(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormPathsConfig"));
  setWindowTitle(QStringLiteral("Quarvo paths configuration"));
  auto* grid = new QGridLayout;
  // row fills grid row r and returns the new box and button through the reference parameters, so
  // each member pointer is set as its row is built. The button is named "Browse" plus the box name
  // without its first four letters: "EditCommonBase" gives "BrowseCommonBase".
  auto row = [&](int r, const QString& label, QLineEdit*& box, QPushButton*& button, const char* name) {
    box = new QLineEdit(this);
    box->setObjectName(QString::fromLatin1(name));
    box->setMinimumWidth(360);
    button = new QPushButton(QStringLiteral("..."), this);
    button->setObjectName(QStringLiteral("Browse") + QString::fromLatin1(name).mid(4));
    // A browse button is never the auto-default, so Enter in a box presses OK, the default button,
    // and not the browse button of that row.
    button->setAutoDefault(false);
    grid->addWidget(new QLabel(label, this), r, 0);
    grid->addWidget(box, r, 1);
    grid->addWidget(button, r, 2);
    // The init-capture copies the box pointer now, instead of keeping the reference parameter, so
    // each button opens the chooser for its own row's box. The row's label goes along as the
    // chooser's caption.
    connect(button, &QPushButton::clicked, this, [this, box = box, label] { browse(box, label); });
  };
  row(0, QStringLiteral("Common Base Directory :"), EditCommonBase, BrowseCommonBase, "EditCommonBase");
  row(1, QStringLiteral("Archive Base Directory :"), EditArchiveBase, BrowseArchiveBase, "EditArchiveBase");
  row(2, QStringLiteral("DB Backup Directory :"), EditDBBackup, BrowseDBBackup, "EditDBBackup");

  ButtonOK = new QPushButton(QStringLiteral("OK"), this);
  ButtonOK->setDefault(true);
  ButtonCancel = new QPushButton(QStringLiteral("Cancel"), this);
  connect(ButtonOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ButtonOK);
  buttons->addWidget(ButtonCancel);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(buttons);
}

void TFormPathsConfig::setPaths(const QString& common, const QString& archive, const QString& backup) {
  EditCommonBase->setText(common);
  EditArchiveBase->setText(archive);
  EditDBBackup->setText(backup);
}

QString TFormPathsConfig::commonPath() const { return EditCommonBase->text(); }
QString TFormPathsConfig::archivePath() const { return EditArchiveBase->text(); }
QString TFormPathsConfig::backupPath() const { return EditDBBackup->text(); }

void TFormPathsConfig::showEvent(QShowEvent* event) {
  // A dialog is centred on its owner each time it shows; after a refusal the
  // user finds it where they had put it.
  QDialog::showEvent(event);
  // lastPosition_ stays empty until the first hide, so the first show keeps the position the base
  // class gives it.
  if (lastPosition_) move(*lastPosition_);
}

void TFormPathsConfig::hideEvent(QHideEvent* event) {
  // Taken on every hide, whether the dialog ended with OK or Cancel.
  lastPosition_ = pos();
  QDialog::hideEvent(event);
}

// True only when the dialog ends accepted, which OK does; Cancel rejects, and so gives false.
bool TFormPathsConfig::showModal() { return qvo::dialogs().execForm(this) == QDialog::Accepted; }

void TFormPathsConfig::browse(QLineEdit* box, const QString& caption) {
  QString label = caption;
  // The row label loses its " :", so "Common Base Directory :" becomes the title "Common Base
  // Directory". The chooser starts at the box's current text, and the box changes only when a
  // folder comes back.
  label.remove(QStringLiteral(" :"));
  if (auto folder = qvo::dialogs().chooseFolder({label, box->text()})) box->setText(*folder);
}
