// The locks the organizer takes before its first window and holds while it
// runs: one copy per user (the runtime folder's lock, taken at entry) and one
// organizer per catalogue, kept out while the setup program migrates the
// installation (the lock beside the catalogue).
#pragma once

#include "platform/cataloguelock.h"
#include "platform/instancelock.h"

#include <QString>

namespace qvo {

// "Quarvo cannot start : its lock file cannot be made in <folder> : <reason> !"
QString lockNotMadeText(const LockAttempt& attempt);
// Why the organizer does not start on a catalogue whose lock another holds.
QString catalogueInUseText(const QString& catalogueFile, const CatalogueLock::Holder& holder);

class OrganizerLocks {
 public:
  enum class Start { Go, EndSilently, Refused };

  explicit OrganizerLocks(const QString& catalogueFile);
  // own: the attempt on the per-user lock, made at entry. A copy already
  // running for this user ends this one silently, unless what holds the
  // per-user lock is a migration of this installation; every other refusal
  // is told in a box (and the log). Go leaves the catalogue's lock held.
  Start take(const LockAttempt& own);

 private:
  QString catalogueFile_;
  CatalogueLock lock_;
};

}  // namespace qvo
