/*
 * Runs a cataloguing job on a worker thread, handing every piece that touches the GUI or the
 * catalogue to step, which runs it through Worker::synchronize and rethrows its exception on the
 * worker. Run checks each name against existing subjects of the volume and year, then Prepare
 * plans one row per folder or file, InsertSubjects writes the rows in a single transaction and
 * makes their folders, and the copy engine runs when CopyFiles is set. Result_ carries the outcome
 * to ReportCatalogResult. Any exception that escapes Run ends in Fail. StartCataloguer holds the
 * process guard for the whole life of the thread.
 */
#include "transfer/cataloguer.h"

#include "platform/dialogs.h"
#include "platform/filetree.h"
#include "platform/processguard.h"
#include "platform/uncaught.h"
#include "store/config.h"
#include "store/datamodule.h"
#include "subjects/fileskeywords.h"
#include "subjects/subjectfolders.h"
#include "subjects/subjects.h"
#include "transfer/copyengine.h"
#include "transfer/copyprogress.h"

#include <QCoreApplication>
#include <QFile>
#include <stdexcept>
#include <unistd.h>

namespace {

// Adds the slash only when it is missing, so "a" and "a/" both give "a/".
QString withSlash(const QString& path) { return path.endsWith(u'/') ? path : path + u'/'; }

// The lines of a memo as the catalogue stores them: each followed by CR LF.
QString memoText(const QStringList& lines) { return qvo::FilesKeywordsText(lines); }

// The folders a run made, so that a run that fails leaves none behind. Only
// folders that did not exist are made and remembered; they are removed
// deepest first, and only while empty (nothing has been copied into them).
class FoldersMade {
 public:
  // Makes the folder with its missing parents. False when one cannot be made.
  bool make(const QString& path) {
    // Walks the encoded path's prefixes that end just before each '/' and at the end of the path:
    // "/a/b" checks "/a" and then "/a/b". Starting at 1 keeps the root slash from giving an empty
    // prefix.
    const QByteArray p = QFile::encodeName(path);
    for (qsizetype at = 1; at <= p.size(); ++at) {
      if (at < p.size() && p.at(at) != '/') continue;
      // Skips a prefix that ends in '/', which comes from a doubled or trailing slash and names
      // the same folder as the prefix before it.
      if (p.at(at - 1) == '/') continue;
      const QByteArray part = p.left(at);
      if (qvo::isFolder(part)) continue;
      if (!qvo::makeFolder(part)) return false;
      // Only folders made here are remembered, so removeAll never touches folders that already
      // existed.
      made_.push_back(part);
    }
    return true;
  }
  void removeAll() noexcept {
    // Goes in reverse order of making, so the deepest folder comes first. rmdir fails on a folder
    // that is not empty, and that result is ignored, so a folder holding anything stays.
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) ::rmdir(it->constData());
    made_.clear();
  }
  // Called after the commit: the folders stay, since the rows now point to them.
  void keep() { made_.clear(); }

 private:
  std::vector<QByteArray> made_;
};

// Thrown inside the transaction when a subject folder cannot be made; its text becomes the
// reported failure.
class FolderNotMade : public std::runtime_error {
 public:
  explicit FolderNotMade(const QString& folder)
      : std::runtime_error((QStringLiteral("Can not create the folder ") + folder + QStringLiteral(" !")).toStdString()) {}
};

// Thrown by Prepare, before any row is written, when a folder's files could not all be listed.
class FolderNotRead : public std::runtime_error {
 public:
  explicit FolderNotRead(const QString& folder) : std::runtime_error(qvo::unreadableFolderText(folder).toStdString()) {}
};

}  // namespace

namespace qvo {

// Set false while a run shows the progress window and true whenever the run closes it or fails.
bool CatalogProgressMayClose = true;

namespace {
// The window the steps report to. When none is set, the steps only update the flags.
CatalogProgressView* currentView = nullptr;
}  // namespace

CatalogProgressView* catalogProgressView() { return currentView; }
void setCatalogProgressView(CatalogProgressView* view) { currentView = view; }

// When another run holds the guard, the cataloguer is deleted without being started and false is
// returned, so the caller must not use the pointer after this call.
bool StartCataloguer(TCataloguer* cataloguer) {
  if (!ProcessGuard::tryAcquire()) {
    delete cataloguer;
    ShowMessage(processRunningText());
    return false;
  }
  // The guard is released only when the thread finishes, and the object is then deleted on the
  // application's thread.
  QObject::connect(cataloguer, &QThread::finished, QCoreApplication::instance(), [cataloguer] {
    cataloguer->deleteLater();
    ProcessGuard::release();
  });
  cataloguer->start();
  return true;
}

}  // namespace qvo

using qvo::Worker;

void TCataloguer::step(const std::function<void()>& body) {
  std::exception_ptr failure;
  // The exception is caught inside the synchronized body and carried back, so it is raised again
  // on the worker and stops Run there.
  Worker::synchronize([&] {
    try {
      body();
    } catch (...) {
      failure = std::current_exception();
    }
  });
  if (failure) std::rethrow_exception(failure);
}

void TCataloguer::Execute() {
  try {
    // Any failure of Run, from a step or from the worker's own code, ends in Fail.
    Run();
  } catch (...) {
    Fail(std::current_exception());
  }
}

void TCataloguer::Run() {
  // Starts as success. Later steps only replace it with a duplicate or copy failure.
  Result_ = CatalogSucceeded;
  ShowCatalogProgress();
  step([this] { DuplicateTestVolume = CurrentVolume(); });
  // Names are joined to RootFolder by plain concatenation, which is why it needs the trailing
  // slash.
  RootFolder = withSlash(RootFolder);
  // On a duplicate nothing is written. The progress closes and the message names the duplicate.
  if (!DuplicateCheck()) {
    CloseCatalogProgress();
    ReportCatalogResult();
    return;
  }
  // Shown again for the second pass over the same names, made by Prepare.
  ShowCatalogProgress();
  Prepare();
  InsertSubjects();
  CloseCatalogProgress();
  if (CopyFiles) {
    // Set before the engine starts, so that Fail ends any later failure in the copy log.
    copyStarted_ = true;
    const int copied = qvo::RunCopyEngine({std::move(CopySourceFolders), std::move(CopyTargetFolders),
                                           std::move(CopySourceFiles), std::move(CopyTargetFiles),
                                           QStringLiteral("Quarvo Cataloguer"), false, withSlash(CommonBasePath)});
    if (!qvo::CopyCompleted(copied)) Result_ = CatalogCopyFailed;
    // A copy that is only incomplete still counts as success; the flag changes only the final log
    // line.
    copyIncomplete_ = copied == TQVOCopy::CopyIncomplete;
  }
  ReportCatalogResult();
}

bool TCataloguer::DuplicateCheck() {
  const QString volume = QString::number(DuplicateTestVolume);
  const QString year = QString::number(Year);
  const auto exists = [&](const QString& name) {
    CurrentName = name;
    ShowCatalogStep();
    bool found = false;
    // Each name is shown as a step before it is checked. Folder names are checked before file
    // names, and the first match ends the check.
    step([&] { found = SubjectExists(QStringLiteral("-1"), volume, name, year); });
    return found;
  };
  for (const QString& name : FolderNames) {
    if (exists(name)) {
      DuplicateName = name;
      Result_ = DuplicateFolder;
      return false;
    }
  }
  for (const QString& name : FileNames) {
    if (exists(name)) {
      DuplicateName = name;
      Result_ = DuplicateFile;
      return false;
    }
  }
  return true;
}

void TCataloguer::Prepare() {
  qvo::IncludedExtensions included;
  step([&] {
    if (CopyFiles) {
      const int volume = CurrentVolume();
      NewVolume = volume;
      // The new subjects take numbers after the volume's highest order number. In "catalog only"
      // mode, volume and number stay null.
      OrderCounter = MaxOrderNumber(volume);
    } else {
      NewVolume = QVariant();
      OrderCounter = QVariant();
    }
    // Read once for every folder of the run.
    if (AppendFileNames) included = qvo::IncludedExtensions::load(DataModule1->ADOConnection1);
  });
  planned_.clear();
  for (const QString& name : FolderNames) {
    CurrentName = name;
    ShowCatalogStep();
    Planned p{name, true, QString()};
    if (AppendFileNames) {
      QStringList lines;
      const qvo::FilesKeywordsWalk walk = qvo::CollectFilesKeywords(RootFolder + name, included, lines);
      // Lines without a folder's files would look complete to a search.
      if (!walk.complete()) throw FolderNotRead(walk.unreadable.first());
      p.filesKeywords = qvo::FilesKeywordsText(lines);
    }
    planned_.push_back(std::move(p));
  }
  for (const QString& name : FileNames) {
    CurrentName = name;
    ShowCatalogStep();
    planned_.push_back({name, false, QString()});
  }
}

void TCataloguer::InsertSubjects() {
  // One step on the GUI thread for the whole transaction: nothing else can
  // run a statement on the connection while it is open, so nothing else is
  // written, or undone, with the run's rows.
  step([this] {
    qvo::Connection& db = DataModule1->ADOConnection1;
    FoldersMade made;
    db.execute(QStringLiteral("BEGIN IMMEDIATE;"));
    try {
      const QString additional = memoText(AdditionalKeywords);
      for (const Planned& p : planned_) {
        // Numbers follow the counter: with a highest number of 12, three subjects get 13, 14 and
        // 15. A null counter gives null numbers.
        const QVariant order = OrderCounter.isNull() ? QVariant() : QVariant(OrderCounter.toInt() + 1);
        qvo::Statement& insert = *DataModule1->req_new_record;
        const auto set = [&insert](const char* name, const QVariant& value) {
          insert.ParamByName(QString::fromLatin1(name)) = value;
        };
        set("vvolume", NewVolume);
        set("vnum_ordre", order);
        set("vcategorie", Category);
        set("vorganisme", Organization);
        set("vorganisme_to", OrganizationTo);
        set("vmots_cles", p.name);
        set("vmots_cles_supp", additional);
        set("vsecurite", Security);
        set("vannee", Year);
        set("vcode_conteneur", BoxCode);
        set("vfolio", Folio);
        set("vnum_dvd", StartDvd);
        set("vend_dvd", EndDvd);
        set("vsuivi", FollowUp);
        set("vsource", p.folder ? QStringLiteral("Folder") : QStringLiteral("File"));
        set("vdetail_contenu", p.filesKeywords);
        set("vurls", QStringLiteral(""));
        set("vsecret_data", QStringLiteral(""));
        set("vnotes", QStringLiteral(""));
        insert.ExecSQL();
        // In "catalog only" mode, no folder is made and nothing is queued for copying.
        if (!CopyFiles) continue;
        const int volume = NewVolume.toInt();
        ContentFolder = qvo::subjectFolder(withSlash(CommonBasePath), volume, order.toInt()) + u'/' + p.name;
        if (!made.make(ContentFolder)) throw FolderNotMade(ContentFolder);
        if (p.folder) {
          CopySourceFolders << RootFolder + p.name;
          CopyTargetFolders << ContentFolder;
        } else {
          CopySourceFiles << RootFolder + p.name;
          CopyTargetFiles << ContentFolder + u'/' + p.name;
        }
        // The counter advances only once the row and its folder both exist.
        OrderCounter = order;
      }
      db.execute(QStringLiteral("COMMIT;"));
      made.keep();
    } catch (...) {
      // Any failure undoes the rows, removes the folders made, and empties the copy lists, so the
      // engine never copies for rows that were undone.
      db.rollbackOpenTransaction();
      made.removeAll();
      CopySourceFolders.clear();
      CopyTargetFolders.clear();
      CopySourceFiles.clear();
      CopyTargetFiles.clear();
      throw;
    }
  });
}

void TCataloguer::Fail(std::exception_ptr failure) {
  Result_ = CatalogFailed;
  // A failing step was already shown on the GUI thread; any other failure is
  // shown here, once the progress window is out of the way.
  bool shown = false;
  // A StepFailed was already shown on the GUI thread, so it is not reported a second time.
  try {
    std::rethrow_exception(failure);
  } catch (const qvo::StepFailed&) {
    shown = true;
  } catch (...) {
  }
  const QString text = qvo::exceptionText(failure);
  try {
    // Once the copy has started, the run ends in the copy log rather than in a message box.
    if (copyStarted_) {
      // The copy log is open: the run ends there, as a failure.
      qvo::AppendLogLine(QStringLiteral("CATALOGING PROCESS RESULT >: Failed ! ") + text);
      qvo::AppendLogLine(qvo::EndLine(false));
      qvo::ExpandLogWindow();
      return;
    }
    Worker::synchronize([&] {
      // Closes the progress only if this run still shows it.
      if (progressShown_) {
        progressShown_ = false;
        qvo::CatalogProgressMayClose = true;
        if (qvo::CatalogProgressView* view = qvo::catalogProgressView()) view->closeCatalogProgress();
      }
      if (!shown) qvo::reportUncaught(failure);
    });
  } catch (...) {
    // The GUI thread could not even be reached: the progress window must
    // still let itself be closed.
    try {
      // Even when nothing else could be done, the flag is restored so the window can be closed.
      Worker::synchronize([] { qvo::CatalogProgressMayClose = true; });
    } catch (...) {
    }
  }
}

// --- Synchronized steps -----------------------------------------------------

void TCataloguer::ShowCatalogProgress() {
  // One count for all names, folders and files together.
  const int count = int(FolderNames.size() + FileNames.size());
  step([&] {
    progressShown_ = true;
    qvo::CatalogProgressMayClose = false;
    if (qvo::CatalogProgressView* view = qvo::catalogProgressView()) view->showCatalogProgress(count);
  });
}

void TCataloguer::ShowCatalogStep() {
  step([&] {
    if (qvo::CatalogProgressView* view = qvo::catalogProgressView()) view->showCatalogStep(CurrentName);
  });
}

void TCataloguer::CloseCatalogProgress() {
  step([&] {
    progressShown_ = false;
    qvo::CatalogProgressMayClose = true;
    if (qvo::CatalogProgressView* view = qvo::catalogProgressView()) view->closeCatalogProgress();
  });
}

void TCataloguer::ReportCatalogResult() {
  const QString year = QString::number(Year);
  switch (Result_) {
    case CatalogSucceeded:
      if (CopyFiles) {
        // Special files are never copied; the engine's lines name them.
        qvo::AppendLogLine(copyIncomplete_ ? QStringLiteral("CATALOGING PROCESS RESULT >: Subjects where successfully "
                                                            "cataloged, except for the entries listed above.")
                                           : QStringLiteral("CATALOGING PROCESS RESULT >: Subjects where successfully cataloged."));
        qvo::AppendLogLine(qvo::EndLine(true));
        qvo::ExpandLogWindow();
      } else {
        step([] { qvo::ShowMessage(QStringLiteral("Subjects where successfully cataloged !")); });
      }
      break;
    case CatalogCopyFailed:
      qvo::AppendLogLine(
          QStringLiteral("CATALOGING PROCESS RESULT >: Failed ! Some errors where encountered during files copy process !"));
      qvo::AppendLogLine(qvo::EndLine(false));
      qvo::ExpandLogWindow();
      break;
    case DuplicateFolder:
    case DuplicateFile:
      step([&] { qvo::ShowMessage(DuplicateName + QStringLiteral(" already exists in year ") + year + QStringLiteral(" !")); });
      break;
    // CatalogFailed lands here, since Fail has already reported it.
    default:
      break;
  }
}
