// The organizer's settings from the one configuration row: the three base
// directories and the archive fingerprint; the paths dialog logic, the write
// test, the readiness checks and the volume utilities.
#pragma once

#include <QString>

class TDataModule1;

// The paths dialog, as EditPaths drives it.
class PathsForm {
 public:
  virtual ~PathsForm() = default;
  virtual void setPaths(const QString& common, const QString& archive, const QString& backup) = 0;
  virtual QString commonPath() const = 0;
  virtual QString archivePath() const = 0;
  virtual QString backupPath() const = 0;
  // Shows the dialog modally; false when it was cancelled.
  virtual bool showModal() = 0;
};

// The state of the two base lights of the main toolbar.
struct BaseLights {
  bool comVisible = false;
  bool comOn = false;
  bool archVisible = false;
  bool archOn = false;  // on when the archive base is write-protected
};

class TQvoConfig {
 public:
  explicit TQvoConfig(TDataModule1& data);

  void LoadPaths();
  void LoadFingerprint();
  // The paths dialog: true when new paths were stored, false when cancelled.
  bool EditPaths(PathsForm& form);
  bool CanWriteCommonBase() const;
  bool CanWriteArchiveBase() const;
  void UpdateFingerprint(qint64 size, qint64 files, qint64 folders);
  BaseLights baseLights() const;

  // Paths end with a separator.
  QString commonBasePath;
  QString archiveBasePath;
  QString backupPath;
  qint64 archiveFoldersCount = 0;
  qint64 archiveFilesCount = 0;
  qint64 archiveSize = 0;
  // The counts of the most recent complete archive scan, the values
  // UpdateFingerprint is called with.
  qint64 ScannedFolders = 0;
  qint64 ScannedFiles = 0;
  qint64 ScannedSize = 0;

 private:
  TDataModule1& data_;
};

// The program's configuration object while it exists.
extern TQvoConfig* QvoConfig;

// Adds a trailing separator when it is missing; an empty text gives "/".
QString withTrailingSeparator(const QString& path);
QString withoutTrailingSeparator(const QString& path);

// The write test: an empty file testqvo.txt created (replacing any, a symbolic
// link of that name removed rather than followed) directly in the folder, then
// removed; true when it could be created.
bool canWriteFolder(const QString& folder);

// Readiness checks: each shows its message and returns false when the base is
// not ready.
bool CheckCommonBaseWritable();
bool CheckArchiveBaseWritable();
bool CheckCommonBasePresent();
bool CheckArchiveBasePresent();

// The highest volume; 0 when there is none.
int CurrentVolume();
// The highest order number of a volume; 0 when it has no subject.
int MaxOrderNumber(int volume);
