#include "shell/toolicons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

QIcon letterIcon(const QString& letters, const QColor& colour) {
  QIcon icon;
  for (int size : {16, 24, 32}) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(colour);
    p.setPen(colour.darker(140));
    p.drawRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), size / 5.0, size / 5.0);
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(letters.size() > 1 ? size * 9 / 20 : size * 5 / 8);
    p.setFont(font);
    p.setPen(colour.lightness() > 150 ? Qt::black : Qt::white);
    p.drawText(pixmap.rect(), Qt::AlignCenter, letters);
    p.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

QIcon specialKeywordIcon() {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  // A key: a ring and a bit.
  p.setPen(QPen(QColor(0xC0, 0x8A, 0x00), 2));
  p.drawEllipse(QRectF(1.5, 4.5, 6, 6));
  p.drawLine(QPointF(7.5, 7.5), QPointF(14.5, 7.5));
  p.drawLine(QPointF(12.5, 7.5), QPointF(12.5, 11));
  p.drawLine(QPointF(10, 7.5), QPointF(10, 10));
  p.end();
  return QIcon(pixmap);
}
