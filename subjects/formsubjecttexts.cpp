/*
 * Builds the small modal editors of the subject commands: one memo window shared by the additional
 * keywords and the notes, and a one-line URL window. Both get their OK and Cancel row from
 * okCancel, whose OK reaches the window's own accept override. That override calls saveOnOK when
 * it is set and stays open when it returns false. A command calls prepare before each showing,
 * which resets the result, then reads text() or url().
 */
#include "subjects/formsubjecttexts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QHBoxLayout* okCancel(QDialog* dialog, QPushButton*& ok, QPushButton*& cancel) {
  ok = new QPushButton(QStringLiteral("OK"), dialog);
  ok->setObjectName(QStringLiteral("ButtonOK"));
  // OK is the default button, so Enter in the URL line presses it. Cancel has autoDefault off, so
  // it never takes that role when it has the focus.
  ok->setDefault(true);
  cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
  cancel->setObjectName(QStringLiteral("ButtonCancel"));
  cancel->setAutoDefault(false);
  // The pointer to the virtual QDialog::accept dispatches virtually, so the subclasses' accept
  // overrides run and saveOnOK is consulted.
  QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(ok);
  row->addWidget(cancel);
  return row;
}

}  // namespace

TFormEditMemo::TFormEditMemo(const QString& name, const QString& caption, const QString& memoLabel, QWidget* parent)
    : QDialog(parent) {
  setObjectName(name);
  setWindowTitle(caption);
  Memo = new QPlainTextEdit(this);
  Memo->setObjectName(QStringLiteral("Memo"));
  // Tab moves the focus on to OK instead of typing a tab character into the memo.
  Memo->setTabChangesFocus(true);
  auto* layout = new QVBoxLayout(this);
  // The notes window passes an empty label, so it has no label row.
  if (!memoLabel.isEmpty()) layout->addWidget(new QLabel(memoLabel, this));
  layout->addWidget(Memo, 1);
  layout->addLayout(okCancel(this, ButtonOK, ButtonCancel));
  resize(460, 300);
}

void TFormEditMemo::prepare(const QString& text) {
  QString shown = text;
  // "\r\n" is replaced before lone "\r", so each pair becomes a single line break: "a\r\nb\rc"
  // becomes "a\nb\nc". The copy is needed because replace changes the string in place.
  Memo->setPlainText(shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n'));
  Memo->setFocus();
  // Reset so that a window closed without OK reports Rejected, even when its previous showing was
  // accepted.
  setResult(QDialog::Rejected);
}

QString TFormEditMemo::text() const { return Memo->toPlainText(); }

void TFormEditMemo::accept() {
  // With no saveOnOK set, OK closes the window as accepted straight away.
  if (saveOnOK && !saveOnOK()) {
    Memo->setFocus();
    return;
  }
  QDialog::accept();
}

TFormEditAddKeys::TFormEditAddKeys(QWidget* parent)
    : TFormEditMemo(QStringLiteral("FormEditAddKeys"), QStringLiteral("Edit additional keywords"),
                    QStringLiteral("Additional keywords :"), parent) {}

TFormEditNotes::TFormEditNotes(QWidget* parent)
    : TFormEditMemo(QStringLiteral("FormEditNotes"), QStringLiteral("Edit subject notes"), QString(), parent) {}

TFormAdd_URL::TFormAdd_URL(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormAdd_URL"));
  setWindowTitle(QStringLiteral("Add url"));
  EditUrl = new QLineEdit(this);
  EditUrl->setObjectName(QStringLiteral("EditUrl"));
  EditUrl->setMinimumWidth(420);
  auto* line = new QHBoxLayout;
  line->addWidget(new QLabel(QStringLiteral("URL : "), this));
  line->addWidget(EditUrl, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(line);
  layout->addLayout(okCancel(this, ButtonOK, ButtonCancel));
}

void TFormAdd_URL::accept() {
  if (saveOnOK && !saveOnOK()) {
    EditUrl->setFocus();
    return;
  }
  QDialog::accept();
}

void TFormAdd_URL::prepare(const QString& clipboardText) {
  const bool web = clipboardText.startsWith(QLatin1String("http://")) || clipboardText.startsWith(QLatin1String("https://"));
  EditUrl->setText(web ? clipboardText : QString());
  EditUrl->selectAll();
  EditUrl->setFocus();
  setResult(QDialog::Rejected);
}

QString TFormAdd_URL::url() const {
  QString text = EditUrl->text();
  // One URL is one line of the subject's URL list.
  return text.remove(u'\r').remove(u'\n').trimmed();
}
