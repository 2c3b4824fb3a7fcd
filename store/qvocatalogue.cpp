// The loadable SQLite extension libqvocatalogue.so: the catalogue's collation
// and Jet functions for the sqlite3 tool, Python or a database browser, so
// that they can check, sort and search the catalogue as the organizer does.
//   sqlite3 -cmd ".load ./libqvocatalogue" Quarvo_DB12.quarvo "pragma integrity_check"
#include "store/jetsql.h"

#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1

#include <string>

extern "C" __attribute__((visibility("default"))) int sqlite3_qvocatalogue_init(sqlite3* db, char** errorOut,
                                                                                   const sqlite3_api_routines* api) {
  SQLITE_EXTENSION_INIT2(api);
  std::string error;
  const int rc = qvo::jet::registerAll(db, &error);
  if (rc != SQLITE_OK && errorOut != nullptr) *errorOut = sqlite3_mprintf("%s", error.c_str());
  return rc;
}
