// A fresh copy of the shipped catalogue in a temporary folder, for tests that
// need a real database file.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <memory>

class TDataModule1;

namespace qvo::test {

// The shipped catalogue built by this build.
QString shippedCatalogue();
// Its bytes, read once (before a test gives up root, the build folder may be
// out of reach).
const QByteArray& shippedCatalogueBytes();

// Tests of what the file system refuses need a user that file modes apply to:
// run as root (as CI does), the test process becomes the "nobody" user for the
// rest of its life. False when it cannot.
bool dropRootPrivileges();

class TempCatalogue {
 public:
  TempCatalogue();
  // The folder holding the copy (a program folder for start-up tests).
  QString folder() const { return dir_.path(); }
  QString file() const { return dir_.filePath(QStringLiteral("Quarvo_DB12.quarvo")); }
  // Makes a sub-folder of the temporary folder and returns its path.
  QString makeFolder(const QString& name) const;
  // Runs SQL on the copy through a connection of its own.
  void execute(const QString& sql) const;

 private:
  QTemporaryDir dir_;
};

// A fresh copy of the shipped catalogue with a data module connected to it,
// opened by a test's init() and closed by its cleanup().
struct OpenCatalogue {
  OpenCatalogue();
  ~OpenCatalogue();
  void open();
  void close();  // the data module first, then the copy
  std::unique_ptr<TempCatalogue> catalogue;
  std::unique_ptr<TDataModule1> data;
};

}  // namespace qvo::test
