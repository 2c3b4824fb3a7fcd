/*
 * Paints the light as an antialiased circle inset 2 pixels inside its fixed 16 by 16 size. The
 * fill is the on colour when lit and dark grey when off.
 */
#include "shell/ledlight.h"

#include <QPainter>

LedLight::LedLight(QWidget* parent) : QWidget(parent) { setFixedSize(16, 16); }

void LedLight::setOn(bool on) {
  // Both setters schedule a repaint only when the value changes.
  if (on_ == on) return;
  on_ = on;
  update();
}

void LedLight::setOnColor(const QColor& colour) {
  if (onColor_ == colour) return;
  onColor_ = colour;
  update();
}

void LedLight::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::darkGray, 1));
  p.setBrush(on_ ? onColor_ : QColor(0x40, 0x40, 0x40));
  p.drawEllipse(rect().adjusted(2, 2, -2, -2));
}
