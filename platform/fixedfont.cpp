/*
 * Chooses a font that resolves to fixed pitch here: the given font, else the first installed
 * fixed-pitch family, else a monospace request; the no-argument form starts from the system fixed
 * font.
 */
#include "platform/fixedfont.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

namespace qvo {

namespace {

// A font as it resolves on this machine: the family the request ends on.
bool resolvesFixedPitch(const QFont& font) { return QFontInfo(font).fixedPitch(); }

}  // namespace

QFont fixedPitchFont() { return fixedPitchFont(QFontDatabase::systemFont(QFontDatabase::FixedFont)); }

QFont fixedPitchFont(const QFont& systemFixed) {
  if (resolvesFixedPitch(systemFixed)) return systemFixed;
  const QStringList families = QFontDatabase::families();
  for (const QString& family : families) {
    if (QFontDatabase::isPrivateFamily(family) || !QFontDatabase::isFixedPitch(family)) continue;
    QFont font(systemFixed);
    font.setFamilies({family});
    // A family listed as fixed may still resolve to another, so each candidate is checked as it
    // resolves.
    if (resolvesFixedPitch(font)) return font;
  }
  QFont font(systemFixed);
  font.setFamilies({QStringLiteral("monospace")});
  font.setStyleHint(QFont::Monospace);
  font.setFixedPitch(true);
  return font;
}

}  // namespace qvo
