// The verifications kept in the catalogue: one row per volume verified, with
// its date and outcome. A catalogue made before the table existed gets it at
// the first verification recorded, and reads as holding none until then.
#pragma once

#include <QString>
#include <map>
#include <optional>

namespace qvo {

class Connection;

struct VerificationRecord {
  int volume = 0;
  QString date;     // the catalogue's local time, "YYYY-MM-DD HH:MM:SS"
  QString outcome;  // verificationOutcome()
  qint64 filesChecked = 0;
  qint64 differences = 0;
};

// Adds a row dated now. Throws DbError.
void recordVerification(Connection& db, const VerificationRecord& record);

// The last verification of each volume. Throws DbError.
std::map<int, VerificationRecord> lastVerifications(Connection& db);

// The most recent verification of any volume.
std::optional<VerificationRecord> lastArchiveVerification(Connection& db);

}  // namespace qvo

namespace qvo {
// "Last verification : " + date + ", " + outcome, or "Last verification : never".
// Reads the catalogue; a catalogue that cannot be read says so.
QString lastVerificationText(Connection& db);
}  // namespace qvo
