/*
 * Draws the program's own tool icons. letterIcon gives Qt an icon engine that paints a coloured
 * rounded square with centred letters only when a size is asked for, while specialKeywordIcon
 * paints a small key once into a 16 by 16 pixmap. The engine's pixmap path renders through paint
 * into a transparent pixmap and keeps it in the application-wide QPixmapCache, so icons with equal
 * letters and colour share one drawing per mode and size.
 */
#include "shell/toolicons.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPixmapCache>

namespace {

// Draws the rounded square and its letters at whatever size is asked, when
// it is first shown: a window with many tools draws none of them at start.
class LetterIconEngine : public QIconEngine {
 public:
  LetterIconEngine(QString letters, QColor colour) : letters_(std::move(letters)), colour_(colour) {}

  void paint(QPainter* p, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
    const int size = std::min(rect.width(), rect.height());
    // The box is the largest square centred in rect, moved half a pixel and one pixel smaller so
    // the outline falls on whole pixels: a 24x16 rect gives size 16 and a 15-wide box at x 4.5, y
    // 0.5.
    const QRectF box(rect.x() + (rect.width() - size) / 2.0 + 0.5, rect.y() + (rect.height() - size) / 2.0 + 0.5,
                     size - 1, size - 1);
    QColor fill = colour_;
    // A disabled icon keeps its shape and letters but always sits on the same grey, whatever its
    // colour.
    if (mode == QIcon::Disabled) fill = QColor(0xB0, 0xB0, 0xB0);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setBrush(fill);
    p->setPen(fill.darker(140));
    p->drawRoundedRect(box, size / 5.0, size / 5.0);
    QFont font = p->font();
    font.setBold(true);
    // Two letters get 9/20 of the side and one letter 5/8: at 16 pixels, 7 and 10 pixels.
    font.setPixelSize(std::max(1, letters_.size() > 1 ? size * 9 / 20 : size * 5 / 8));
    p->setFont(font);
    // The letters' colour follows the fill's lightness, so they stay readable on a light or a dark
    // fill.
    p->setPen(fill.lightness() > 150 ? Qt::black : Qt::white);
    p->drawText(box, Qt::AlignCenter, letters_);
    p->restore();
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    // The key holds everything paint draws from; the state is left out because paint ignores it.
    const QString key = QStringLiteral("qvo-letter-%1-%2-%3-%4x%5")
                            .arg(letters_, colour_.name())
                            .arg(int(mode))
                            .arg(size.width())
                            .arg(size.height());
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap)) return pixmap;
    pixmap = QPixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    paint(&p, QRect(QPoint(0, 0), size), mode, state);
    p.end();
    QPixmapCache::insert(key, pixmap);
    return pixmap;
  }

  QIconEngine* clone() const override { return new LetterIconEngine(letters_, colour_); }

 private:
  QString letters_;
  QColor colour_;
};

}  // namespace

QIcon letterIcon(const QString& letters, const QColor& colour) { return QIcon(new LetterIconEngine(letters, colour)); }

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
