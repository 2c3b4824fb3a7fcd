/*
 * Shows a read-only list of the keyboard shortcuts. The static line table fills a list widget that
 * allows no selection. The platform helper lays a Close button under the list and returns it.
 */
#include "shell/formshortcuts.h"

#include "platform/closablewindow.h"

#include <QListWidget>
#include <QPushButton>

const QStringList& TShortCutsForm::lines() {
  // The list is built once, on the first call, and the same object is returned on every call
  // after. Each empty QString gives a blank row that separates one group of keys from the next.
  static const QStringList l = {
      QStringLiteral("F2 : Edit record"),
      QStringLiteral("F3 : Enter / Exit deleted subjects view"),
      QStringLiteral("F4 : Enter / Exit followed-up subjects view"),
      QStringLiteral("F5 : Security Level 1 Mode"),
      QStringLiteral("F6 : Security Level 2 Mode"),
      QStringLiteral("F7 : Security Level 3 Mode"),
      QStringLiteral("F8 : Secure all (Clear all search keys + Enter SL3 + Clear Search History)"),
      QString(),
      QStringLiteral("F9 : Clear edit boxes of search keywords"),
      QStringLiteral("Ctrl - F9 : Clear all search keywords (edit boxes + search menus)"),
      QStringLiteral("Alt - X : Search the text of the documents too (Text)"),
      QString(),
      QStringLiteral("F11 : Lock QVO"),
      QStringLiteral("F12 : Show SD"),
      QString(),
      QStringLiteral("Files management :"),
      QStringLiteral("Drop files to subject from explorer = Move files to subject folder"),
      QStringLiteral("Ctrl + Drop files to subject from explorer = Copy files to subject folder"),
      QStringLiteral("Ctrl - F7 : New folder in subject directory"),
  };
  return l;
}

TShortCutsForm::TShortCutsForm(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("ShortCutsForm"));
  setWindowTitle(QStringLiteral("Quarvo - Shortcuts"));
  ListShortCuts = new QListWidget(this);
  ListShortCuts->setObjectName(QStringLiteral("ListShortCuts"));
  ListShortCuts->addItems(lines());
  // Rows cannot be selected, so the list only shows the lines and never holds a current choice.
  ListShortCuts->setSelectionMode(QAbstractItemView::NoSelection);
  // The returned button is kept in ButtonClose.
  ButtonClose = qvo::layOutWithCloseButton(this, ListShortCuts);
  resize(560, 420);
}
