// What both samples share: their failure, the copy of the shipped catalogue
// and file writes that fail loudly.
#pragma once

#include <QByteArray>
#include <QString>
#include <stdexcept>

namespace qvo::sample {

class SampleError : public std::runtime_error {
 public:
  explicit SampleError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// Copies the shipped catalogue to a new file the owner can write.
void copyCatalogue(const QString& shipped, const QString& target);
void makeFolder(const QString& path);
void writeFile(const QString& path, const QByteArray& bytes);
// Makes the parent folder of a new output and returns the output's absolute
// path with links resolved in the parent; refuses an output that exists,
// unless it is an empty folder and emptyFolderAllowed.
QString prepareOutput(const QString& path, bool emptyFolderAllowed);

}  // namespace qvo::sample
