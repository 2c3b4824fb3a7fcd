// The function keys of the main window. They work while one of the given
// widgets has the focus (the search boxes, the grids, the panes, the URL and
// files lists). Ctrl with a key is a key of its own; Shift and Alt do not
// change a key.
#pragma once

#include <QHash>
#include <QObject>
#include <functional>

class QWidget;

// The menu key and Shift+F10 open a widget's pop-up menu at its current
// item, whatever the platform does with them.
class TPopupKeys : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  void watch(QWidget* widget);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

class TFunctionKeys : public QObject {
  Q_OBJECT
 public:
  explicit TFunctionKeys(QObject* parent = nullptr);
  // What a key does; ctrl: the key with Ctrl held.
  void bind(int key, bool ctrl, std::function<void()> action);
  // The key works while this widget has the focus.
  void watch(QWidget* widget);
  bool handles(int key, bool ctrl) const { return actions_.contains(code(key, ctrl)); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  static qint64 code(int key, bool ctrl) { return (qint64(key) << 1) | (ctrl ? 1 : 0); }
  QHash<qint64, std::function<void()>> actions_;
};
