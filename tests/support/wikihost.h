// The world the wiki library meets when the organizer loads it, laid out
// around a test program: a fresh copy of the shipped catalogue beside the
// program (the library finds it by its bare name there), a common base in a
// temporary folder named in the configuration row, and in place of the viewer
// under Programs/WikidPad a small script that writes down how it was started.
#pragma once

#include "trees.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>

namespace qvo::test {

class WikiHost {
 public:
  WikiHost();
  ~WikiHost();
  WikiHost(const WikiHost&) = delete;
  WikiHost& operator=(const WikiHost&) = delete;

  // The folder of the test program: the library's host folder.
  QString programFolder() const;
  QString catalogue() const;
  // The common and archive bases, each with a trailing separator.
  QString commonBase() const { return commonBase_; }
  QString archiveBase() const { return archiveBase_; }
  QString wikisDir() const { return commonBase_ + QStringLiteral("Wikis"); }
  QString viewerPath() const;

  // Runs SQL on the catalogue through a connection of its own.
  void execute(const QString& sql) const;
  // Sets the common base path of the configuration row as written.
  void setBasePath(const QString& path) const;

  // Each start of the viewer, as the list of its arguments, in order.
  QList<QStringList> viewerStarts() const;
  // Viewers in place of the shipped one.
  void useRecordingViewer();
  // Writes "started", waits until a file "release" exists, writes "ended"
  // (all in the viewer's folder).
  void useBlockingViewer();
  // The program this build made, linked in place.
  void useRealViewer(const QString& realViewer);
  void removeViewer();

 private:
  void writeViewer(const QByteArray& script);

  QTemporaryDir bases_;
  QString commonBase_;
  QString archiveBase_;
};

// Runs fn in a child process as the unprivileged user when the tests run as
// root (file modes then apply), as the same user otherwise; returns fn's
// result, or -1 when the child could not run it.
int runUnprivileged(const std::function<int()>& fn);
// Hands a folder tree to the user runUnprivileged runs as.
void giveToUnprivileged(const QString& path);

// The bytes of a file; "<missing>" when it cannot be read.
QByteArray fileBytes(const QString& path);
// Every entry below a folder, relative, folders ending with "/", with the
// bytes of each file: a picture of a tree to compare before and after.
QStringList treePicture(const QString& folder);

}  // namespace qvo::test
