#include "wikibind/viewer/wikisession.h"

#include "wikibind/wikifiles.h"
#include "wikibind/wikilock.h"

#include <QFile>
#include <QFileInfo>

namespace qvo::wiki {

WikiSession::WikiSession(const QString& mainFile) : mainFile_(QFileInfo(mainFile).absoluteFilePath()) {
  name_ = QFileInfo(mainFile_).fileName();
  if (name_.endsWith(QLatin1String(".wiki"))) name_.chop(5);
}

WikiSession::~WikiSession() { unlock(); }

QString WikiSession::rootPage() const {
  QString dataDir = QStringLiteral("data");
  QFile f(mainFile_);
  if (f.open(QIODevice::ReadOnly)) {
    bool inDb = false;
    while (!f.atEnd()) {
      const QString line = QString::fromUtf8(f.readLine()).trimmed();
      if (line.startsWith(u'[')) inDb = line == u"[wiki_db]";
      if (!inDb || !line.startsWith(QLatin1String("data_dir"))) continue;
      const qsizetype eq = line.indexOf(u'=');
      const QString value = eq < 0 ? QString() : line.mid(eq + 1).trimmed();
      // Only a folder of the wiki's own folder: a main file cannot send the
      // viewer to edit a file elsewhere.
      if (isValidWikiName(value)) dataDir = value;
      break;
    }
  }
  return QFileInfo(mainFile_).absolutePath() + u'/' + dataDir + u'/' + name_ + QStringLiteral(".wiki");
}

bool WikiSession::lock(QString* reason) {
  lock_ = std::make_unique<QLockFile>(lockFile());
  // Only a holder that is gone makes a lock stale, never its age: a wiki may
  // stay open for days.
  lock_->setStaleLockTime(0);
  if (lock_->tryLock(0)) return true;
  if (lock_->error() == QLockFile::LockFailedError && !lockIsHeld(lockFile())) {
    // The holder ended without being collected, or the lock is from before
    // the machine started: it is taken over.
    lock_->removeStaleLockFile();
    if (lock_->tryLock(0)) return true;
  }
  if (reason)
    *reason = lock_->error() == QLockFile::LockFailedError ? QStringLiteral("The Wiki is already opened !")
                                                           : QStringLiteral("Unable to lock the Wiki !");
  lock_.reset();
  return false;
}

void WikiSession::unlock() {
  if (lock_) lock_->unlock();
  lock_.reset();
}

bool WikiSession::locked() const { return lock_ && lock_->isLocked(); }

}  // namespace qvo::wiki
