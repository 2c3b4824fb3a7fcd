/*
 * Draws the program icon at five sizes, 16 to 64 pixels, into one QIcon so Qt can pick the nearest
 * size. Every shape is scaled from the pixmap side: at 32 pixels the blue box starts about 2
 * pixels in and the letter is 16 pixels high.
 */
#include "shell/appicon.h"

#include <QPainter>
#include <QPixmap>

QIcon quarvoIcon() {
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64}) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // A box of papers: the archive.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x3A, 0x6E, 0xA5));
    p.drawRoundedRect(QRectF(size * 0.06, size * 0.18, size * 0.88, size * 0.76), size * 0.1, size * 0.1);
    p.setBrush(QColor(0xF4, 0xE3, 0xB5));
    p.drawRect(QRectF(size * 0.2, size * 0.06, size * 0.6, size * 0.34));
    p.setPen(QColor(Qt::white));
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(int(size * 0.5));
    p.setFont(f);
    p.drawText(QRectF(0, size * 0.3, size, size * 0.64), Qt::AlignCenter, QStringLiteral("Q"));
    // Painting is ended before the pixmap is added to the icon, so the painter is no longer active
    // on it.
    p.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}
