/*
 * Runs DocumentIndexer on a worker thread and shows its progress in the status bar.
 * TDocumentIndexing owns at most one IndexThread at a time. The thread opens the catalogue
 * read-only, lists the subjects, opens the index beside the catalogue and runs one update, leaving
 * its IndexRun in result. Progress is posted back to the owner's thread. runEnded, queued there
 * too, collects the result and starts any run asked for in the meantime.
 */
#include "doctext/indexworker.h"

#include "platform/localeformat.h"
#include "store/connection.h"
#include "store/dberror.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QToolButton>

namespace qvo::doctext {

class IndexThread : public QThread {
 public:
  IndexThread(TDocumentIndexing& owner, QString catalogueFile, bool clearFirst)
      : owner_(owner), catalogueFile_(std::move(catalogueFile)), clearFirst_(clearFirst) {}
  // Written by the GUI thread and read by the indexer between documents, hence atomic; result is
  // read only after the thread has finished.
  std::atomic<bool> cancel{false};
  IndexRun result;

 protected:
  void run() override {
    // Reading documents must not slow the window nor the user's own work.
    lowerThreadPriority();
    QList<SubjectFolder> subjects;
    try {
      // The catalogue connection lives only within this block, so it is closed before the long
      // reading starts.
      Connection catalogue;
      ConnectionSettings settings = catalogueSettings(catalogueFile_);
      settings.readOnly = true;
      settings.requireWritable = false;
      catalogue.open(settings);
      QString error;
      if (!subjectFolders(catalogue, subjects, &error)) {
        result = {false, false, error};
        return;
      }
    } catch (const DbError& e) {
      result = {false, false, e.message()};
      return;
    }
    TextIndex index;
    // With clearFirst the index is emptied right after opening, so every file counts as new in
    // this run.
    if (!index.open(indexPathFor(catalogueFile_)) || (clearFirst_ && !index.clear())) {
      result = {false, false, index.errorText()};
      return;
    }
    DocumentIndexer indexer;
    indexer.options = owner_.options;
    indexer.cancelled = [this] { return cancel.load(); };
    // Copied from the owner and called on this worker thread.
    indexer.paused = owner_.paused;
    indexer.progress = [this](int done, int total) {
      // Emitting inside a lambda queued to the owner's thread delivers progress to listeners on
      // the GUI thread, in order.
      QMetaObject::invokeMethod(&owner_, [o = &owner_, done, total] { emit o->progress(done, total); },
                                Qt::QueuedConnection);
    };
    result = indexer.update(index, subjects);
  }

 private:
  TDocumentIndexing& owner_;
  QString catalogueFile_;
  bool clearFirst_;
};

TDocumentIndexing::TDocumentIndexing(const QString& catalogueFile, QObject* parent)
    : QObject(parent), catalogueFile_(catalogueFile) {}

TDocumentIndexing::~TDocumentIndexing() {
  // The thread holds a reference to this object, so it must have ended before the object goes.
  if (thread_) {
    thread_->cancel = true;
    thread_->wait();
    delete thread_;
  }
}

void TDocumentIndexing::update() {
  // Any number of update calls during a run collapse into one following run.
  if (thread_) {
    again_ = true;
    return;
  }
  startRun(false);
}

void TDocumentIndexing::rebuild() {
  // The current run is cancelled, since the rebuild discards its work, and the rebuild starts once
  // that run has ended.
  if (thread_) {
    thread_->cancel = true;
    rebuildAgain_ = true;
    return;
  }
  startRun(true);
}

void TDocumentIndexing::cancel() {
  // With both flags cleared, runEnded starts no follow-up run.
  again_ = rebuildAgain_ = false;
  if (thread_) thread_->cancel = true;
}

void TDocumentIndexing::startRun(bool clearFirst) {
  thread_ = new IndexThread(*this, catalogueFile_, clearFirst);
  // Queued, so runEnded runs on this object's thread after run() has returned.
  connect(thread_, &QThread::finished, this, &TDocumentIndexing::runEnded, Qt::QueuedConnection);
  emit started();
  thread_->start(QThread::LowPriority);
}

void TDocumentIndexing::runEnded() {
  if (!thread_) return;
  // finished is emitted as run() returns, so this wait is short, and afterwards result can be
  // read.
  thread_->wait();
  lastRun_ = thread_->result;
  delete thread_;
  thread_ = nullptr;
  if (!lastRun_.ok) qWarning().noquote() << "Document index: the run failed:" << lastRun_.error;
  emit finished();
  // A pending rebuild covers a pending update, so both flags are cleared.
  if (rebuildAgain_) {
    rebuildAgain_ = again_ = false;
    startRun(true);
  } else if (again_) {
    again_ = false;
    startRun(false);
  }
}

QString indexingText(int done, int total) {
  return QStringLiteral("Indexing documents: %1 of %2").arg(formatCount(done), formatCount(total));
}

TDocumentIndexStatus::TDocumentIndexStatus(TDocumentIndexing& indexing, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("DocumentIndexStatus"));
  Label = new QLabel(this);
  Label->setObjectName(QStringLiteral("LabelIndexing"));
  Progress = new QProgressBar(this);
  Progress->setObjectName(QStringLiteral("ProgressIndexing"));
  Progress->setMaximumWidth(160);
  Progress->setTextVisible(false);
  Cancel = new QToolButton(this);
  Cancel->setObjectName(QStringLiteral("CmdCancelIndexing"));
  Cancel->setText(QStringLiteral("Stop"));
  Cancel->setToolTip(QStringLiteral("Stop indexing documents"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(Label);
  row->addWidget(Progress);
  row->addWidget(Cancel);
  setVisible(false);
  connect(Cancel, &QToolButton::clicked, &indexing, &TDocumentIndexing::cancel);
  connect(&indexing, &TDocumentIndexing::progress, this, &TDocumentIndexStatus::show);
  connect(&indexing, &TDocumentIndexing::finished, this, [this] { setVisible(false); });
}

void TDocumentIndexStatus::show(int done, int total) {
  // A run with nothing to read shows nothing.
  if (total <= 0 || done >= total) {
    setVisible(false);
    return;
  }
  Label->setText(indexingText(done, total));
  Progress->setRange(0, total);
  Progress->setValue(done);
  setVisible(true);
}

}  // namespace qvo::doctext
