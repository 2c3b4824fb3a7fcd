// A round indicator light, on or off.
#pragma once

#include <QColor>
#include <QWidget>

// A light fixed at 16 by 16 pixels whose lit colour can be changed; it starts off.
class LedLight : public QWidget {
  Q_OBJECT
 public:
  explicit LedLight(QWidget* parent = nullptr);
  bool isOn() const { return on_; }
  void setOn(bool on);
  QColor onColor() const { return onColor_; }
  void setOnColor(const QColor& colour);
  QSize sizeHint() const override { return {16, 16}; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  bool on_ = false;
  // The lit colour is pure green until setOnColor changes it.
  QColor onColor_ = QColor(0x00, 0xFF, 0x00);
};
