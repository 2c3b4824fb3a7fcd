// quarvo_mkdb SCHEMA.sql OUTPUT: writes a new catalogue file from a schema
// script. The file is built under a temporary name and renamed at the end, so
// a failed build leaves no half-made catalogue behind.
#include "store/connection.h"
#include "store/dberror.h"

#include <QFile>
#include <QTextStream>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: quarvo_mkdb SCHEMA.sql OUTPUT\n");
    return 2;
  }
  QFile script(QString::fromLocal8Bit(argv[1]));
  if (!script.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  const QString sql = QString::fromUtf8(script.readAll());
  const QString out = QString::fromLocal8Bit(argv[2]);
  const QString temp = out + QStringLiteral(".part");
  QFile::remove(temp);
  try {
    qvo::Connection db;
    db.create(temp);
    db.execute(sql);
    // The new catalogue's indexes are in the current order: say so in the file.
    qvo::reindexInCollationOrder(db.handle());
    db.close();
  } catch (const qvo::DbError& e) {
    std::fprintf(stderr, "schema: %s\n", e.what());
    QFile::remove(temp);
    return 1;
  }
  QFile::remove(out);
  if (!QFile::rename(temp, out)) {
    std::fprintf(stderr, "cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
