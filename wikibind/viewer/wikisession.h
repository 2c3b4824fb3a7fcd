// One open wiki in the viewer: the wiki's files as named by its main file, and
// the lock file held for as long as the wiki is open, so that the organizer
// neither renames nor deletes a wiki being edited, nor opens it twice.
#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

namespace qvo::wiki {

class WikiSession {
 public:
  // The wiki whose main file is given ("<folder>/<N>.wiki").
  explicit WikiSession(const QString& mainFile);
  ~WikiSession();

  const QString& mainFile() const { return mainFile_; }
  const QString& name() const { return name_; }
  // The root page: the data folder the main file names (normally "data")
  // + "/" + N + ".wiki".
  QString rootPage() const;
  QString lockFile() const { return mainFile_ + QStringLiteral(".lock"); }

  // Takes the lock. A lock left by a viewer that ended without removing it
  // (a crash) is taken over. False, with the reason, when another viewer
  // holds it or it cannot be made.
  bool lock(QString* reason);
  // Gives the lock back (also done when the session ends).
  void unlock();
  bool locked() const;

 private:
  QString mainFile_;
  QString name_;
  std::unique_ptr<QLockFile> lock_;
};

}  // namespace qvo::wiki
