// Subjects and reference rows written straight into a test catalogue, every
// value bound as the program binds its own.
#pragma once

#include <QVariantMap>

namespace qvo {
class Connection;
}

namespace qvo::test {

// The category Tax, the organizations Bank and State (all level 3) that the
// subject defaults name.
void insertReferenceRows(Connection& db);

// Inserts one subject and returns its id. Columns not given take test
// defaults: keywords "Subject", category Tax, author Bank, addressee State,
// level 3, year 2014, not followed, not deleted, source "User", no volume.
qint64 insertSubject(Connection& db, const QVariantMap& fields);

// Runs a statement with values bound to :p1, :p2...
void execute(Connection& db, const QString& sql, const QVariantList& values = {});
// The first field of the first row; an invalid QVariant for NULL or no row.
QVariant value(Connection& db, const QString& sql, const QVariantList& values = {});

}  // namespace qvo::test
