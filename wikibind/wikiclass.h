// The wiki library's interface, as the organizer sees it: the factory
// GetWikiClass, exported by name, and TWiki, whose operations the organizer
// calls through the object's table of virtual operations. The order of the
// five virtual operations (CreateWiki, RenameWiki, DeleteWiki, OpenWiki, then
// the destructor) binds both programs. Each module frees what it allocates:
// the organizer releases the object through its virtual destructor, which
// runs inside the library, and names and results cross as QString values.
#pragma once

#include <QString>
#include <QStringList>

#if defined(WIKIBIND_BUILDING)
#define WIKIBIND_API __attribute__((visibility("default")))
#else
#define WIKIBIND_API
#endif

class TDAL_WikiClass;

class TWiki {
 public:
  // Opens the object's own read-only connection to the catalogue. Throws
  // when the catalogue cannot be read.
  TWiki();
  TWiki(const TWiki&) = delete;
  TWiki& operator=(const TWiki&) = delete;

  // Each operation fills Result with "OK" when it was carried out, else with
  // a message for the user, shown unchanged; nothing has then been changed.
  virtual void CreateWiki(const QString& Name, QString& Result);
  virtual void RenameWiki(const QString& OldName, const QString& NewName, QString& Result);
  virtual void DeleteWiki(const QString& Name, QString& Result);
  virtual void OpenWiki(const QString& Name, QString& Result);
  virtual ~TWiki();

  // The folder holding every wiki folder: the common base + "Wikis"; empty
  // when the catalogue names no usable common base.
  QString WikisDir;
  // The folder of the host program + "/Programs"; the viewer lies below it.
  QString ProgramsDir;
  TDAL_WikiClass* Dal = nullptr;
  // The buffer every wiki file is written from.
  QStringList Lines;

 private:
  // The checks every operation starts with: a name that is no wiki name, or
  // no common base. Empty when both pass.
  QString refusal(const QString& name) const;
  bool saveLines(const QString& path);
  bool startViewer(const QStringList& arguments) const;
  QString createFiles(const QString& name);
};

extern "C" {
// A new wiki object, owned by the caller. Makes the host program's folder the
// current directory first. Throws when the object cannot be made (catalogue
// missing or unreadable).
WIKIBIND_API TWiki* GetWikiClass();
}
