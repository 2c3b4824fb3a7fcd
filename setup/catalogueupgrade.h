// The catalogue work of the setup program: telling a catalogue from any other
// file, copying a live catalogue, bringing an earlier catalogue to this
// version's schema, and writing a new installation's configuration.
#pragma once

#include <QString>
#include <QStringList>

namespace qvo {
class Connection;
}

namespace qvo::setup {

// Why the file cannot be taken as a Quarvo catalogue (missing, not SQLite, an
// Access file, damaged, without the catalogue's tables or configuration row);
// empty when it can. The file is only read: not a byte of it changes.
QString catalogueFault(const QString& path);

// Copies the catalogue `from` into the new file `to` with SQLite's online
// backup, so a catalogue another program holds is copied whole. `to` must not
// exist. Throws DbError; nothing is left at `to` on a failure.
void copyCatalogue(const QString& from, const QString& to);

// Brings the catalogue on the connection to the schema of the shipped
// catalogue: tables it lacks are added (with the shipped rows of small tables
// such as the wiki counter), tables whose definition differs are rebuilt to
// the shipped definition with every row kept (yes/no values made -1 or 0),
// missing indexes and triggers are made. All in one transaction, which is
// committed only when no relation is broken, every table keeps its number of
// rows and the file passes SQLite's quick check. An earlier table column the
// shipped schema does not know stops the upgrade rather than being dropped.
// Returns one line per change (none for a catalogue already up to date).
// Throws DbError, leaving the catalogue as it was.
QStringList upgradeCatalogue(Connection& connection, const QString& shippedCatalogue);

// Writes the three base paths into the configuration row and the first volume
// into the volumes of a new installation's catalogue, in one transaction.
// Throws DbError when the configuration row is not there or a write fails.
void updateConfiguration(Connection& connection, const QString& cbdPath, const QString& abdPath,
                         const QString& dbbdPath, const QString& firstVolume);

}  // namespace qvo::setup
