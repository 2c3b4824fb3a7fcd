// Numbers, dates and times as the user's regional settings write them.
#pragma once

#include <QString>
#include <QtGlobal>

class QDateTime;

namespace qvo {

// A count or a size with the user's thousands separator and no decimals
// ("#,##0"): 1,250 under an English locale, 1.250 under a German one.
QString formatCount(qint64 value);

// The user's short date, one blank, the user's long time: the time stamp of
// the result log (11/12/2025 20:15:07 under a French locale). The time is
// written without its time zone, as the user's clock shows it.
QString logTimeStamp(const QDateTime& at);
QString logTimeStamp();

}  // namespace qvo
