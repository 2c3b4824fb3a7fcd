// The cataloguer: the ticked entries of one user folder turned into new
// subjects in one pass. Every entry is first tested for a duplicate, before
// anything is written; then one row per entry is inserted (folders first, then
// files), numbered on from the current volume's highest order number, and with
// "Copy Files" each gets its content folder and the entries are handed to the
// copy engine.
//
// The inserts of a run are all or nothing: they are written in one
// transaction, and a failure half way leaves no row of the run and removes
// the folders made for them; the user sees the catalogue's own message and
// nothing is copied.
#pragma once

#include "platform/worker.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <exception>
#include <functional>
#include <vector>

namespace qvo {

// The cataloguing progress window, as the cataloguer sees it; GUI thread.
class CatalogProgressView {
 public:
  virtual ~CatalogProgressView() = default;
  // The bar's range, position 0, the subject label emptied, the window shown
  // (the cataloguing window beneath disabled) and repainted.
  virtual void showCatalogProgress(int count) = 0;
  // The subject label, the bar one step on, repainted.
  virtual void showCatalogStep(const QString& name) = 0;
  // The window closed (the cataloguing window enabled again) and the year
  // filter list of the main window rebuilt.
  virtual void closeCatalogProgress() = 0;
};

CatalogProgressView* catalogProgressView();
void setCatalogProgressView(CatalogProgressView* view);

// False while the progress window is shown: it refuses to close. GUI thread.
extern bool CatalogProgressMayClose;

}  // namespace qvo

class TCataloguer : public qvo::Worker {
  Q_OBJECT
 public:
  // The run's result.
  enum : int {
    CatalogSucceeded = 0,
    CatalogCopyFailed = 1,   // subjects recorded, the copy failed or was aborted
    DuplicateFolder = 2,     // nothing recorded
    DuplicateFile = 3,       // nothing recorded
    CatalogFailed = 4,       // nothing recorded: a failure the user was shown
  };

  // Created suspended; the caller sets the inputs below, then starts it.
  TCataloguer() = default;

  QStringList FolderNames;
  QStringList FileNames;
  QString RootFolder;
  QStringList AdditionalKeywords;
  int Security = 3;
  bool FollowUp = false;
  QString Category;
  QString Organization;
  QString OrganizationTo;
  int Year = 0;
  QVariant BoxCode;  // the text, or null when the field was empty
  QVariant Folio;
  QVariant StartDvd;
  QVariant EndDvd;
  bool AppendFileNames = false;
  bool CopyFiles = true;
  // The common base the content folders are made under (the configured one
  // when the run starts).
  QString CommonBasePath;

  // Once the thread has ended.
  int Result() const { return Result_; }

 protected:
  void Execute() override;

 private:
  // One subject to write.
  struct Planned {
    QString name;
    bool folder = true;
    QString filesKeywords;
  };

  void Run();
  bool DuplicateCheck();
  void Prepare();
  void InsertSubjects();
  void Fail(std::exception_ptr failure);
  // Runs a step on the GUI thread; a failure in it is thrown here, in the
  // cataloguer's thread, without being shown yet.
  static void step(const std::function<void()>& body);

  // Synchronized steps.
  void ShowCatalogProgress();
  void ShowCatalogStep();
  void CloseCatalogProgress();
  void ReportCatalogResult();

  QString CurrentName;
  QString DuplicateName;
  QVariant NewVolume;
  int DuplicateTestVolume = 0;
  QVariant OrderCounter;
  QString ContentFolder;
  QStringList CopySourceFolders;
  QStringList CopyTargetFolders;
  QStringList CopySourceFiles;
  QStringList CopyTargetFiles;
  std::vector<Planned> planned_;
  bool progressShown_ = false;
  bool copyStarted_ = false;
  bool copyIncomplete_ = false;  // copied, but for special files the log names
  int Result_ = CatalogSucceeded;
};

namespace qvo {

// Starts the cataloguer as the program's one running process: false, and the
// refusal shown, when another process runs. The cataloguer frees itself when
// it has ended, and the guard is cleared then. GUI thread.
bool StartCataloguer(TCataloguer* cataloguer);

}  // namespace qvo
