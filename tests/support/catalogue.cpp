/*
 * Gives tests a real catalogue database to work on. The shipped catalogue's bytes are read once
 * and cached; each TempCatalogue writes a fresh copy of them into its own temporary folder.
 * OpenCatalogue builds a TempCatalogue first, then connects a data module to its file, and tears
 * them down in the reverse order. dropRootPrivileges reads the shipped bytes before a root test
 * process takes on the "nobody" user, so later copies no longer need the build folder.
 */
#include "catalogue.h"

#include "store/connection.h"
#include "store/datamodule.h"

#include <QDir>
#include <QFile>
#include <grp.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <stdexcept>
#include <unistd.h>

namespace qvo::test {

// The path comes from the QVO_SHIPPED_DB_PATH macro, fixed when the tests are built.
QString shippedCatalogue() { return QStringLiteral(QVO_SHIPPED_DB_PATH); }

const QByteArray& shippedCatalogueBytes() {
  // A function-local static is initialised once, on the first call. If that first read throws, the
  // static stays uninitialised and the next call tries the read again.
  static const QByteArray bytes = [] {
    QFile f(shippedCatalogue());
    if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read the shipped catalogue");
    return f.readAll();
  }();
  return bytes;
}

TempCatalogue::TempCatalogue() {
  QFile f(file());
  // NewOnly refuses a file that already exists in the fresh folder. A short write counts as a
  // failure, so a copy is either whole or the constructor throws.
  if (!dir_.isValid() || !f.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
      f.write(shippedCatalogueBytes()) != shippedCatalogueBytes().size())
    throw std::runtime_error("cannot copy the shipped catalogue");
  f.close();
  // Only the owner may read and write the copy.
  QFile::setPermissions(file(), QFile::ReadOwner | QFile::WriteOwner);
}

QString TempCatalogue::makeFolder(const QString& name) const {
  const QString path = dir_.filePath(name);
  // mkpath also makes any missing parent folders; the path is returned whatever mkpath gave.
  QDir().mkpath(path);
  return path;
}

bool dropRootPrivileges() {
  // A process that is not root already runs under a user that file modes apply to, so nothing
  // changes.
  if (geteuid() != 0) return true;
  // Called only to fill the cache while the build folder can still be read.
  shippedCatalogueBytes();
  const passwd* nobody = getpwnam("nobody");
  // 65534 is used when the system has no "nobody" entry.
  const uid_t uid = nobody ? nobody->pw_uid : 65534;
  const gid_t gid = nobody ? nobody->pw_gid : 65534;
  // Groups and gid are dropped while still root, because once setuid has run the process can no
  // longer change them. The final geteuid check confirms the switch really took.
  if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0 || geteuid() != uid) return false;
  // A process that changed its user loses the reading of its own /proc
  // entries (its open files among them); it is still the same test.
  prctl(PR_SET_DUMPABLE, 1);
  return true;
}

void TempCatalogue::execute(const QString& sql) const {
  // Each call opens its own connection, separate from any data module connected to the same file.
  Connection c;
  c.open(ConnectionSettings{file(), {}});
  c.execute(sql);
}

OpenCatalogue::OpenCatalogue() = default;
OpenCatalogue::~OpenCatalogue() { close(); }

void OpenCatalogue::open() {
  // The copy must exist before the data module connects to its file.
  catalogue = std::make_unique<TempCatalogue>();
  data = std::make_unique<TDataModule1>();
  data->Connect(ConnectionSettings{catalogue->file(), {}});
}

void OpenCatalogue::close() {
  // Safe to call twice, as the destructor does after cleanup(): resetting an empty unique_ptr does
  // nothing.
  data.reset();
  catalogue.reset();
}

}  // namespace qvo::test
