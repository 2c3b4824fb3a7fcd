#include "catalogue.h"

#include "store/connection.h"
#include "store/datamodule.h"

#include <QDir>
#include <QFile>
#include <stdexcept>

namespace qvo::test {

QString shippedCatalogue() { return QStringLiteral(QVO_SHIPPED_DB_PATH); }

TempCatalogue::TempCatalogue() {
  if (!dir_.isValid() || !QFile::copy(shippedCatalogue(), file()))
    throw std::runtime_error("cannot copy the shipped catalogue");
  QFile::setPermissions(file(), QFile::ReadOwner | QFile::WriteOwner);
}

QString TempCatalogue::makeFolder(const QString& name) const {
  const QString path = dir_.filePath(name);
  QDir().mkpath(path);
  return path;
}

void TempCatalogue::execute(const QString& sql) const {
  Connection c;
  c.open(ConnectionSettings{file(), {}});
  c.execute(sql);
}

OpenCatalogue::OpenCatalogue() = default;
OpenCatalogue::~OpenCatalogue() { close(); }

void OpenCatalogue::open() {
  catalogue = std::make_unique<TempCatalogue>();
  data = std::make_unique<TDataModule1>();
  data->Connect(ConnectionSettings{catalogue->file(), {}});
}

void OpenCatalogue::close() {
  data.reset();
  catalogue.reset();
}

}  // namespace qvo::test
