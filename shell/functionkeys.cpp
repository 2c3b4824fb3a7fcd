#include "shell/functionkeys.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QWidget>

TFunctionKeys::TFunctionKeys(QObject* parent) : QObject(parent) { setObjectName(QStringLiteral("FunctionKeys")); }

void TFunctionKeys::bind(int key, bool ctrl, std::function<void()> action) { actions_.insert(code(key, ctrl), std::move(action)); }

void TFunctionKeys::watch(QWidget* widget) { widget->installEventFilter(this); }

bool TFunctionKeys::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  const bool ctrl = key->modifiers().testFlag(Qt::ControlModifier);
  const auto it = actions_.constFind(code(key->key(), ctrl));
  if (it == actions_.constEnd()) return false;
  if (event->type() == QEvent::ShortcutOverride) {
    // The key is ours, not a shortcut's: it comes back as a key press.
    event->accept();
    return true;
  }
  const std::function<void()> action = it.value();  // the action may rebind keys
  action();
  return true;
}

void TPopupKeys::watch(QWidget* widget) { widget->installEventFilter(this); }

bool TPopupKeys::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  const bool menuKey = key->key() == Qt::Key_Menu ||
                       (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier);
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!menuKey || widget == nullptr || widget->contextMenuPolicy() != Qt::CustomContextMenu) return false;
  // At the current item of a list or grid, else in the middle of the widget;
  // the position is the viewport's, as a mouse click gives it.
  QPoint at = widget->rect().center();
  if (auto* view = qobject_cast<QAbstractItemView*>(widget)) {
    const QRect item = view->visualRect(view->currentIndex());
    at = item.isValid() ? item.center() : view->viewport()->rect().topLeft();
  }
  emit widget->customContextMenuRequested(at);
  return true;
}
