// The lock that keeps the organizer to one running copy per user.
#pragma once

#include <QString>
#include <memory>

class QLockFile;

namespace qvo {

// What came of an attempt to take a lock: taken, held by another process, or
// impossible because its file cannot be made (a folder that cannot be
// written, a missing folder, a file system without locks). Tests as true when
// the lock was taken.
struct LockAttempt {
  enum State { Taken, Held, CannotMake };
  State state = CannotMake;
  QString folder;  // the folder of the lock file
  QString reason;  // the system's reason, when the file cannot be made

  bool taken() const { return state == Taken; }
  bool held() const { return state == Held; }
  explicit operator bool() const { return taken(); }
};

class InstanceLock {
 public:
  // name: "Quarvo". The lock file lives in the user's runtime folder.
  explicit InstanceLock(const QString& name);
  ~InstanceLock();
  // Taken when this process now holds the lock; Held when another copy does;
  // CannotMake, with the folder and the reason, when the lock file cannot be
  // made there.
  [[nodiscard]] LockAttempt acquire();
  QString fileName() const { return fileName_; }

  // The lock file of that name in the user's runtime folder.
  static QString lockFilePath(const QString& name);
  // The program file of the running copy that holds the lock of that name,
  // read from the process the lock file names; empty when no live process on
  // this machine holds it. The setup program asks it before it moves an
  // installation away.
  static QString holderProgram(const QString& name);

 private:
  QString fileName_;
  QString folderError_;  // why the folder could not be made, if it could not
  std::unique_ptr<QLockFile> lock_;
};

}  // namespace qvo
