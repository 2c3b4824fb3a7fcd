#include "shell/functionkeys.h"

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
