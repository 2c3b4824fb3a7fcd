// The wiki library's own access to the catalogue: a connection of its own,
// read-only, beside the organizer's, and one query reused for each question.
#pragma once

#include "store/connection.h"

#include <QString>
#include <memory>

namespace qvo {
class Statement;
}

// The folder of the program that loaded the library (the organizer).
QString hostProgramFolder();
// Makes that folder the current directory.
void setCurrentToHostFolder();

class TDAL_WikiClass {
 public:
  // Makes the host program's folder the current directory and opens the
  // catalogue found there by its bare file name. Throws qvo::DbError.
  TDAL_WikiClass();
  ~TDAL_WikiClass();
  TDAL_WikiClass(const TDAL_WikiClass&) = delete;
  TDAL_WikiClass& operator=(const TDAL_WikiClass&) = delete;

  // The common base path of the configuration row, with a trailing separator;
  // empty when the row holds none.
  void GetBasePath(QString& Path);
  // A wikis row of that name exists (letter case aside, as the key compares).
  bool WikiExists(const QString& Name);

  qvo::Connection Connection;
  std::unique_ptr<qvo::Statement> Query;
};
