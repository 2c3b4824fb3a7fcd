// The operations on subjects and on the catalogue run by the fault campaign:
// copy back an archived subject, export, import, empty the trash and back up
// the catalogue. Each has a fixture (a started organizer's folders: the
// catalogue beside the program, the common base, the archive base, the
// backup folder and a user folder, all under one root), a child side that
// runs it once for real in the started organizer, and the checks of what it
// must leave behind, whatever call failed.
#pragma once

#include "campaign.h"

#include <QString>
#include <QStringList>

namespace qvo::faults {

// One operation of the campaign.
struct Operation {
  QString scenario;  // the child's --scenario
  QString name;      // in the sentences of the failures
  // Folders below the root the operation may change (made, filled or
  // emptied); everything else must stay as it was.
  QStringList changing;
};
QList<Operation> operations(const QString& group);

// The fixture, made under data (a canonical path): the program folder with
// the catalogue and its subjects, the bases and a user folder.
void makeFixture(const QString& data);

// The child: runs the scenario ("restart": only starts the program again)
// on the fixture, and writes what the user was told. Returns the exit code.
int runScenario(const ChildArgs& args);

// The broken invariants of a run of op on data that started from before;
// cleanTree is what a clean run of the same fixture leaves (success),
// failed tells that a call failed, killed that the process was killed and
// started again. Empty when every invariant holds.
QStringList brokenInvariants(const Operation& op, const QString& data, const Tree& before, const Tree& cleanTree,
                             const Tree& after, const Outcome& run, bool failed, bool killed);

}  // namespace qvo::faults
