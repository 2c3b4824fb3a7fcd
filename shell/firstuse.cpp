/*
 * Checks the first volume typed at first use, tells whether the three base paths still need to be
 * asked for, and derives the version text and the manual's path from the program file.
 */
#include "shell/firstuse.h"

#include "platform/services.h"
#include "platform/versioninfo.h"
#include "store/config.h"

#include <QCoreApplication>
#include <QDir>

int readFirstVolume(const QString& text, QString* message) {
  bool ok = false;
  const int volume = text.trimmed().toInt(&ok);
  if (!ok) {
    *message = QStringLiteral("Invalid volume. Volume must be a number !");
    return 0;
  }
  // Only four-digit values pass: "999" and "0999" both parse to 999 and are refused, while "  1234
  // " is trimmed and gives 1234.
  if (volume < 1000 || volume > 9999) {
    *message = QStringLiteral("Volume must be 04 digits !");
    return 0;
  }
  // On success the message is left empty.
  message->clear();
  return volume;
}

bool needsFirstUsePaths(const QString& common, const QString& archive, const QString& backup) {
  return withoutTrailingSeparator(common).isEmpty() || withoutTrailingSeparator(archive).isEmpty() ||
         withoutTrailingSeparator(backup).isEmpty();
}

QString VersionText() {
  // Computed once per run; if the version block can't be read, the empty text is kept for the rest
  // of the run.
  static const QString text = [] {
    try {
      return qvo::formatVersionText(qvo::ReadFixedVersion(QCoreApplication::applicationFilePath()));
    } catch (const qvo::VersionError&) {
      return QString();
    }
  }();
  return text;
}

QString HelpFilePath() {
  QString version = VersionText();
  // Spaces become underscores, so "1.2.0 Rev 1" gives "Quarvo_1.2.0_Rev_1.html".
  version.replace(u' ', u'_');
  return QDir(qvo::programFolder()).filePath(QStringLiteral("Quarvo_") + version + QStringLiteral(".html"));
}
