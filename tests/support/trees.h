// Real folder trees for the tests of the copy engine, the integrity check and
// the scans: files, links, special files, sparse giants, and a snapshot of a
// tree to prove that nothing was lost or changed.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

namespace qvo::test {

// Each makes its missing parent folders; a failure fails the test.
void writeFile(const QString& path, const QByteArray& content);
void makeFolder(const QString& path);
void makeLink(const QString& linkTarget, const QString& path);
void makeFifo(const QString& path);
void makeSocket(const QString& path);
// A file of that size that holds no data blocks.
void makeSparseFile(const QString& path, qint64 size);
void setMode(const QString& path, unsigned mode);

// What a tree holds, by path below the root (bytes, as on disk): "D" a
// folder, "F" + content a file (size only when it cannot be read), "L" + its
// target a link, "S" a special file. Links are never followed.
using Snapshot = QMap<QByteArray, QByteArray>;
Snapshot snapshot(const QString& root);

// Gives the owner every right on every folder below root again, so that a
// test's temporary folder can be removed after it took some away.
void restoreRights(const QString& root);

}  // namespace qvo::test
