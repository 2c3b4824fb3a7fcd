// The lock file of an open wiki. The viewer holds it while the wiki is open
// (QLockFile's format: the holder's process number, program name and host,
// then the machine's and the boot's identities). A lock whose holder is gone
// (the viewer crashed) no longer means the wiki is open.
#pragma once

#include <QString>

namespace qvo::wiki {

// True when the lock file exists and its holder may still have the wiki open:
// a running viewer of this machine, a holder on another machine or one that
// cannot be told (a lock in another format). False when there is no lock
// file, or its holder on this machine ended (no such process, or the process
// number now belongs to another program) or the machine was restarted since.
bool lockIsHeld(const QString& lockFile);

}  // namespace qvo::wiki
