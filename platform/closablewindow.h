// The layout of the read-only windows that show one thing and a "Close"
// button under it, on the right.
#pragma once

class QDialog;
class QPushButton;
class QWidget;

namespace qvo {

// Lays out content above a default "Close" button (object name
// "ButtonClose") that accepts the dialog, and returns that button.
QPushButton* layOutWithCloseButton(QDialog* dialog, QWidget* content);

}  // namespace qvo
