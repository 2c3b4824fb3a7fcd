// Windows that open no larger than the screen they open on, and inside it.
#pragma once

#include <QMargins>
#include <QRect>

class QWidget;

namespace qvo {

// Where a window whose inner rectangle is `wanted` goes on a screen whose
// free area (without panels and docks) is `available`, its frame (title bar
// and borders) counted: no larger than the free area, moved inside it.
// A window that fits keeps its size and place.
QRect fittedGeometry(const QRect& wanted, const QMargins& frame, const QRect& available);

// Fits a top-level window to the free area of the screen it opens on (or to
// the area given). The frame is the window's own once it was shown, otherwise
// a title bar's height.
void fitToScreen(QWidget& window);
void fitToScreen(QWidget& window, const QRect& available);

}  // namespace qvo
