// The lock that keeps the organizer to one running copy per user.
#pragma once

#include <QString>
#include <memory>

class QLockFile;

namespace qvo {

class InstanceLock {
 public:
  // name: "Quarvo". The lock file lives in the user's runtime folder.
  explicit InstanceLock(const QString& name);
  ~InstanceLock();
  // True when this process now holds the lock; false when another copy does
  // or the lock cannot be made.
  [[nodiscard]] bool acquire();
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
  std::unique_ptr<QLockFile> lock_;
};

}  // namespace qvo
