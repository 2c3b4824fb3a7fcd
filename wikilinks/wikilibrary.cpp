/*
 * Runs one operation on a fresh library wiki object and returns the text the operation wrote.
 */
#include "wikilinks/wikilibrary.h"

#include "wikibind/wikiclass.h"

namespace qvo {

QString CallWikiLibrary(WikiOperation operation, const QString& name, const QString& newName) {
  TWiki* wiki = GetWikiClass();
  QString result;
  try {
    switch (operation) {
      case WikiOperation::Create: wiki->CreateWiki(name, result); break;
      case WikiOperation::Rename: wiki->RenameWiki(name, newName, result); break;
      case WikiOperation::Delete: wiki->DeleteWiki(name, result); break;
      case WikiOperation::Open: wiki->OpenWiki(name, result); break;
    }
  } catch (...) {
    // The object is deleted on both paths, so a throw neither leaks it nor hides the failure.
    delete wiki;
    throw;
  }
  // The object is released inside the library, by its own destructor.
  delete wiki;
  return result;
}

}  // namespace qvo
