/*
 * Builds the refusal texts and decides whether the organizer may start. It works from the per-user
 * lock attempt made at entry and from its own attempt on the catalogue's lock. take refuses at
 * once when the per-user lock could not be made. Otherwise it tries the catalogue lock; when
 * another copy holds the per-user lock, it reads who holds the catalogue lock, releases it and
 * ends silently unless that holder is a migration. Each refusal goes to the log and to a critical
 * box.
 */
#include "shell/startlocks.h"

#include "platform/dialogs.h"
#include "platform/services.h"

#include <QDebug>

namespace qvo {

QString lockNotMadeText(const LockAttempt& attempt) {
  return QStringLiteral("Quarvo cannot start : its lock file cannot be made in %1 : %2 !").arg(attempt.folder, attempt.reason);
}

QString catalogueInUseText(const QString& catalogueFile, const CatalogueLock::Holder& holder) {
  // A pid of 0 or less leaves the process part empty: a holder with pid 1234 adds " (process
  // 1234)" after the file name, an unknown pid adds nothing.
  const QString process = holder.pid > 0 ? QStringLiteral(" (process %1)").arg(holder.pid) : QString();
  switch (holder.role) {
    case CatalogueLock::Role::Migration:
      return QStringLiteral("Quarvo cannot start : Quarvo Setup is migrating it to a new version%1.\n"
                            "Start Quarvo again when the migration is over.")
          .arg(process);
    case CatalogueLock::Role::Organizer:
      return QStringLiteral("Quarvo cannot start : it is already running on the database %1%2, in another session.")
          .arg(catalogueFile, process);
    case CatalogueLock::Role::DocumentIndex:
      return QStringLiteral("Quarvo cannot start : the document index of the database %1 is being updated%2.\n"
                            "Start Quarvo again when the update is over.")
          .arg(catalogueFile, process);
    case CatalogueLock::Role::Unknown:
      break;
  }
  // Unknown, and any role the switch does not return for, ends here with the generic
  // locked-by-another-program text.
  return QStringLiteral("Quarvo cannot start : the database %1 is locked by another program%2.").arg(catalogueFile, process);
}

OrganizerLocks::OrganizerLocks(const QString& catalogueFile)
    : catalogueFile_(catalogueFile), lock_(catalogueFile, CatalogueLock::Role::Organizer) {}

OrganizerLocks::Start OrganizerLocks::take(const LockAttempt& own) {
  const auto refuse = [](const QString& text) {
    qWarning().noquote() << text;
    dialogs().message(MessageRequest{text, QStringLiteral("Quarvo"), MsgIcon::Critical, Ok, Ok, true});
    return Start::Refused;
  };
  if (own.state == LockAttempt::CannotMake) return refuse(lockNotMadeText(own));
  const LockAttempt attempt = lock_.acquire();
  if (own.held()) {
    // Another copy runs for this user. Only a migration of this installation
    // (which holds the per-user lock too) is worth a word; the catalogue's
    // lock, if this attempt took it, is not kept.
    const CatalogueLock::Holder holder = attempt.held() ? CatalogueLock::holder(catalogueFile_) : CatalogueLock::Holder{};
    lock_.release();
    if (holder.role == CatalogueLock::Role::Migration) return refuse(catalogueInUseText(catalogueFile_, holder));
    return Start::EndSilently;
  }
  switch (attempt.state) {
    case LockAttempt::Taken:
      return Start::Go;
    case LockAttempt::Held:
      return refuse(catalogueInUseText(catalogueFile_, CatalogueLock::holder(catalogueFile_)));
    case LockAttempt::CannotMake:
      break;
  }
  // Only CannotMake reaches this line, and the text names the folder and reason of the catalogue
  // attempt, not those of the per-user one.
  return refuse(lockNotMadeText(attempt));
}

}  // namespace qvo
