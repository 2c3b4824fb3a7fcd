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

// The fixture, made under root (a canonical path): every operation's
// folders and a catalogue with its subjects.
void makeFixture(const QString& root);

// The child: runs the scenario ("restart": only starts the program) on the
// fixture, writes what the user was told and the copy window's log
// (fixture/log.txt). Returns the exit code.
int runScenario(const ChildArgs& args);

// What a run left, read by the parent.
struct Outcome {
  QStringList told;  // the message boxes, "caption|text"
  QStringList log;   // the copy window's lines
  Tree tree;         // the data folder after the run
};
Outcome readOutcome(const QString& fixture);

// The broken invariants of a run of op that started from before; clean is a
// clean run's outcome of the same fixture (what success leaves), failed tells
// that a call failed, killed that the process was killed and started again.
// Empty when every invariant holds.
QStringList brokenInvariants(const Operation& op, const QString& root, const Tree& before, const Outcome& clean,
                             const Outcome& run, bool failed, bool killed);

}  // namespace qvo::faults
