// The ZIP backup of an old program folder, and reading it back to prove it
// whole before the folder is deleted.
#pragma once

#include <QList>
#include <QString>
#include <functional>

namespace qvo::setup {

// One entry as written: its name relative to the folder ("sub/" for a
// folder), and for files the size and CRC-32 of the data, for links the
// target.
struct ZipRecord {
  enum Kind { File, Folder, Link } kind = File;
  QString name;
  quint64 size = 0;
  quint32 crc = 0;
  QString linkTarget;
};

quint32 crc32Update(quint32 crc, const char* data, std::size_t size);

// Writes every entry of the folder (hidden ones included; links as links,
// never followed; pipes, sockets and devices left out) into a new ZIP with
// deflate compression, each named by its path relative to the folder. The
// archive is written under a temporary name beside zipPath and renamed at the
// end; nothing is left behind on a failure. progress is told the share of
// bytes written, in percent.
bool writeZipBackup(const QString& folder, const QString& zipPath, const std::function<void(int)>& progress,
                    QList<ZipRecord>* written, QString* error);

// Reads the archive back with a second reader and compares every entry's
// name, kind, size and CRC-32 (link target for links) with what was written:
// no entry missing, none more.
bool verifyZipBackup(const QString& zipPath, const QList<ZipRecord>& expected, QString* error);

}  // namespace qvo::setup
