#include "platform/windowfit.h"

#include <QScreen>
#include <QStyle>
#include <QWidget>

namespace qvo {

QRect fittedGeometry(const QRect& wanted, const QMargins& frame, const QRect& available) {
  const QRect inner = available.marginsRemoved(frame);
  if (inner.isEmpty()) return wanted;
  QRect fitted(wanted.topLeft(), wanted.size().boundedTo(inner.size()));
  // Moved left or up only as far as needed, then right or down into the area.
  if (fitted.right() > inner.right()) fitted.moveRight(inner.right());
  if (fitted.bottom() > inner.bottom()) fitted.moveBottom(inner.bottom());
  if (fitted.left() < inner.left()) fitted.moveLeft(inner.left());
  if (fitted.top() < inner.top()) fitted.moveTop(inner.top());
  return fitted;
}

namespace {

QMargins frameOf(const QWidget& window) {
  const QRect frame = window.frameGeometry();
  const QRect inner = window.geometry();
  if (window.testAttribute(Qt::WA_WState_Created) && frame != inner)
    return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
            frame.bottom() - inner.bottom()};
  // Not shown yet: the window manager's frame is not known; a title bar is
  // what it adds most.
  return {0, window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window), 0, 0};
}

}  // namespace

void fitToScreen(QWidget& window, const QRect& available) {
  const QRect wanted = window.geometry();
  const QRect fitted = fittedGeometry(wanted, frameOf(window), available);
  if (fitted == wanted) return;
  // A window's least size gives way to the screen's.
  if (window.minimumWidth() > fitted.width() || window.minimumHeight() > fitted.height())
    window.setMinimumSize(window.minimumSize().boundedTo(fitted.size()));
  // A place fitted for the window is not one the user chose: the window
  // manager may still place a window nobody moved.
  const bool moved = window.testAttribute(Qt::WA_Moved);
  window.setGeometry(fitted);
  window.setAttribute(Qt::WA_Moved, moved);
}

void fitToScreen(QWidget& window) {
  const QScreen* screen = window.screen();
  if (screen == nullptr) return;
  fitToScreen(window, screen->availableGeometry());
}

}  // namespace qvo
