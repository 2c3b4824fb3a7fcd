#include "volumes/duplicater.h"

#include "platform/dialogs.h"
#include "platform/filetree.h"
#include "platform/uncaught.h"
#include "store/config.h"
#include "store/datamodule.h"
#include "subjects/subjectfolders.h"
#include "transfer/copyengine.h"
#include "transfer/copyprogress.h"
#include "verification/archivemanifest.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sqlite3.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

using qvo::Worker;

namespace {

const QString kCaption = QStringLiteral("Quarvo - Duplicater");

QString withSlash(const QString& path) { return path.endsWith(u'/') ? path : path + u'/'; }

[[noreturn]] void fail(const QString& text) { throw std::runtime_error(text.toStdString()); }

// True when path is a folder (not a link to one) that holds nothing; errno
// as the failed mkdir left it otherwise.
bool isEmptyFolder(const QByteArray& path) {
  const int made = errno;
  struct stat st;
  bool empty = ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
  if (empty) {
    DIR* dir = ::opendir(path.constData());
    empty = dir != nullptr;
    while (empty)
      if (const dirent* e = ::readdir(dir)) empty = std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0;
      else break;
    if (dir) ::closedir(dir);
  }
  errno = made;
  return empty;
}

}  // namespace

void TDuplicater::Execute() {
  Result_ = NotCreated;
  bool created = false;
  Worker::synchronize([&] {
    try {
      CreateSubject();
      created = true;
    } catch (const qvo::ExplainedFailure&) {
      // A failure of the catalogue is told as every other one: in the
      // user's words, the catalogue's own text in the details.
      failure_ = qvo::exceptionText(std::current_exception());
      qvo::reportUncaught(std::current_exception());
    } catch (...) {
      failure_ = qvo::exceptionText(std::current_exception());
      qvo::ShowMessage(failure_, kCaption, qvo::MsgIcon::Warning);
    }
  });
  if (!created) return;
  // The files are checked against the archived volume's manifest as they are
  // read: a file that changed on the archive disk since it was archived is
  // named, and the window stays open on it.
  qvo::CopyJob job({SourceFolder}, {TargetFolder}, {}, {}, QStringLiteral("Quarvo Duplicater"), false,
                   withSlash(QvoConfig->commonBasePath));
  job.HashFiles = true;
  std::vector<qvo::FileDigests> digests;
  const int copied = qvo::RunCopyEngine(std::move(job), &digests);
  Result_ = qvo::CopyCompleted(copied) ? Copied : CopyFailed;
  if (Result_ == Copied && (digests.size() != 1 || !qvo::CheckReadAgainstManifest(SourceFolder, digests.front())))
    Result_ = CopyFailed;
  Finish();
}

void TDuplicater::CreateSubject() {
  qvo::Statement& q = *DataModule1->Sujet;
  q.Close();
  q.ParamByName(QStringLiteral("vid")) = OldId;
  q.Open();
  if (q.IsEmpty() || q.FieldByName(QStringLiteral("volume")).isNull())
    fail(QStringLiteral("Subject has no folder !"));
  OldVolume = q.FieldByName(QStringLiteral("volume")).asInteger();
  OldOrderNumber = q.FieldByName(QStringLiteral("num_ordre")).asInteger();
  SourceFolder = qvo::subjectFolder(withSlash(QvoConfig->archiveBasePath), OldVolume, OldOrderNumber);
  // Checked before anything is written: a copy of nothing would be a new
  // subject whose files were never there.
  if (!qvo::isFolder(QFile::encodeName(SourceFolder)))
    fail(QStringLiteral("Subject folder not found in archive base : ") + SourceFolder + QStringLiteral(" !"));

  qvo::Connection& db = DataModule1->ADOConnection1;
  QByteArray made;
  try {
    db.execute(QStringLiteral("BEGIN IMMEDIATE;"));
    NewVolume = CurrentVolume();
    MaxOrder = MaxOrderNumber(NewVolume);
    qvo::Statement& insert = *DataModule1->req_new_record;
    insert.clearParams();
    auto set = [&insert](const char* name, const QVariant& value) { insert.ParamByName(QString::fromLatin1(name)) = value; };
    auto copy = [&](const char* param, const char* column) {
      set(param, q.FieldByName(QString::fromLatin1(column)).value());
    };
    set("vvolume", NewVolume);
    set("vnum_ordre", MaxOrder + 1);
    copy("vcategorie", "categorie");
    copy("vorganisme", "organisme");
    copy("vorganisme_to", "organisme_to");
    copy("vmots_cles", "mots_cles");
    copy("vmots_cles_supp", "mots_cles_supp");
    copy("vsecurite", "securite");
    copy("vsuivi", "suivi");
    copy("vannee", "annee");
    copy("vcode_conteneur", "code_conteneur");
    copy("vfolio", "folio");
    copy("vnum_dvd", "num_dvd");
    copy("vend_dvd", "end_dvd");
    copy("vsource", "source");
    copy("vdetail_contenu", "detail_contenu");
    copy("vurls", "urls");
    copy("vsecret_data", "secret_data");
    copy("vnotes", "notes");
    insert.ExecSQL();
    // The row this insert made, whatever another writer did meanwhile.
    NewId_ = sqlite3_last_insert_rowid(db.handle());

    TargetFolder = qvo::subjectFolder(withSlash(QvoConfig->commonBasePath), NewVolume, MaxOrder + 1);
    const QByteArray target = QFile::encodeName(TargetFolder);
    const QByteArray parent = QFile::encodeName(withSlash(QvoConfig->commonBasePath) + qvo::volumeText(NewVolume));
    auto cannotCreate = [this] {
      fail(QStringLiteral("Can not create the folder ") + TargetFolder + QStringLiteral(" : ") +
           QString::fromLocal8Bit(std::strerror(errno)));
    };
    // An empty folder of that name is taken: a copy ended by a crash before
    // its row was written leaves one, which would otherwise block every
    // next copy.
    if (!qvo::makeFolderPath(parent)) cannotCreate();
    if (::mkdir(target.constData(), 0777) == 0) made = target;
    else if (errno != EEXIST || !isEmptyFolder(target)) cannotCreate();

    qvo::Statement& tasks = *DataModule1->move_tasks;
    tasks.ParamByName(QStringLiteral("vid_sujet_old")) = OldId;
    tasks.ParamByName(QStringLiteral("vid_sujet_new")) = NewId_;
    tasks.ExecSQL();
    qvo::Statement& follow = *DataModule1->req_enable_disable_suivi;
    follow.ParamByName(QStringLiteral("vid")) = NewId_;
    follow.ParamByName(QStringLiteral("vsuivi")) = -1;
    follow.ExecSQL();
    db.execute(QStringLiteral("COMMIT;"));
  } catch (...) {
    const std::exception_ptr failure = std::current_exception();
    try {
      db.rollbackOpenTransaction();
    } catch (...) {
    }
    if (!made.isEmpty()) ::rmdir(made.constData());
    NewId_ = 0;
    try {
      std::rethrow_exception(failure);
    } catch (const qvo::ExplainedFailure&) {
      throw;
    } catch (...) {
    }
    fail(QStringLiteral("Subject not copied, nothing was changed : ") + qvo::exceptionText(failure) +
         QStringLiteral(" !"));
  }
  q.Close();
}

void TDuplicater::Finish() {
  const bool copied = Result_ == Copied;
  if (!copied) {
    qvo::AppendLogLine(QStringLiteral(
        "SUBJECT DUPLICATING RESULT >: Failed ! Subject created but some errors where encountered during files copy "
        "process !"));
    qvo::AppendLogLine(qvo::EndLine(false));
    qvo::ExpandLogWindow();
  }
  Worker::synchronize([&] {
    if (copied) qvo::CopyWindowMayClose = true;
    if (showCopy_) showCopy_(NewVolume, NewId_, copied);
  });
}
