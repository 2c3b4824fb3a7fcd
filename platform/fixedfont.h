// The one place that chooses the font for text shown in columns (the text
// preview, and any log or report shown in a fixed-pitch font).
#pragma once

#include <QFont>

namespace qvo {

// The system's fixed font when the font database really finds it fixed-pitch;
// else the first installed family it reports as fixed-pitch, at the system
// font's size; else the system font asking for a monospace style. Some
// desktops resolve "monospace" to a family that declares no spacing (Noto Sans
// Mono does), which Qt reports as proportional: such a font is passed over.
QFont fixedPitchFont();

// The same choice, starting from the given font in place of the system's.
QFont fixedPitchFont(const QFont& systemFixed);

}  // namespace qvo
