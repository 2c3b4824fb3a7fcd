#include "platform/localeformat.h"

#include <QDateTime>
#include <QLocale>

namespace qvo {

QString formatCount(qint64 value) {
  QLocale locale = QLocale::system();
  locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
  return locale.toString(value);
}

namespace {

// The long time format less its time-zone fields ("HH:mm:ss t" gives
// "HH:mm:ss"); quoted text is kept as it is.
QString timeFormatWithoutZone(const QString& format) {
  QString out;
  bool quoted = false;
  for (const QChar c : format) {
    if (c == u'\'') quoted = !quoted;
    else if (!quoted && c == u't') continue;
    out += c;
  }
  return out.trimmed();
}

}  // namespace

QString logTimeStamp(const QDateTime& at) {
  const QLocale locale = QLocale::system();
  return locale.toString(at.date(), QLocale::ShortFormat) + u' ' +
         locale.toString(at.time(), timeFormatWithoutZone(locale.timeFormat(QLocale::LongFormat)));
}

QString logTimeStamp() { return logTimeStamp(QDateTime::currentDateTime()); }

}  // namespace qvo
