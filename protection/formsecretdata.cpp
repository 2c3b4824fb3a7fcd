/*
 * A read-only window for one subject's secret text. setSecret fills it, and hiding the window
 * empties it again. The text cannot be selected and has no context menu, but it keeps the keyboard
 * focus so it can still be scrolled.
 */
#include "protection/formsecretdata.h"

#include "platform/closablewindow.h"

#include <QPlainTextEdit>
#include <QPushButton>

TFormSecretData::TFormSecretData(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormSecretData"));
  setWindowTitle(QStringLiteral("Secret Data for Subject"));
  MemoSecretData = new QPlainTextEdit(this);
  MemoSecretData->setObjectName(QStringLiteral("MemoSecretData"));
  MemoSecretData->setReadOnly(true);
  // With no text interaction nothing can be selected or copied, and with no context menu no Copy
  // entry appears.
  MemoSecretData->setTextInteractionFlags(Qt::NoTextInteraction);
  MemoSecretData->setContextMenuPolicy(Qt::NoContextMenu);
  MemoSecretData->setUndoRedoEnabled(false);
  MemoSecretData->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  MemoSecretData->setFocusPolicy(Qt::StrongFocus);  // reachable to scroll with the keys
  ButtonClose = qvo::layOutWithCloseButton(this, MemoSecretData);
  resize(420, 300);
}

void TFormSecretData::setSecret(const QString& text) { MemoSecretData->setPlainText(text); }

void TFormSecretData::hideEvent(QHideEvent* event) {
  // Called whichever way the window is hidden.
  QDialog::hideEvent(event);
  // The window lives for the whole run: the secret does not stay in it.
  MemoSecretData->clear();
}
