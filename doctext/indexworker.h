// The document index kept up to date in the background: a worker thread at low
// priority reads what is new or changed, never blocking the window, and the
// status bar shows how far it got.
#pragma once

#include "doctext/indexer.h"

#include <QPointer>
#include <QThread>
#include <QWidget>
#include <atomic>

class QLabel;
class QProgressBar;
class QToolButton;

namespace qvo::doctext {

class IndexThread;

class TDocumentIndexing : public QObject {
  Q_OBJECT
 public:
  // catalogueFile: the catalogue the subjects are read from; the index lies
  // beside it.
  explicit TDocumentIndexing(const QString& catalogueFile, QObject* parent = nullptr);
  // Stops a run and waits for its thread.
  ~TDocumentIndexing() override;

  // Brings the index up to date; during a run, another run follows it.
  void update();
  // Empties the index and reads every document again.
  void rebuild();
  // Stops the run; what was read stays.
  void cancel();
  bool running() const { return thread_ != nullptr; }
  const IndexRun& lastRun() const { return lastRun_; }

  // How documents are read (tests point it at the helper they built).
  ReadOptions options = defaultReadOptions();
  // Asked by the worker between documents: true makes it wait.
  std::function<bool()> paused;

 signals:
  void progress(int done, int total);
  void started();
  // After each run, on the GUI thread.
  void finished();

 private:
  void startRun(bool clearFirst);
  void runEnded();
  QString catalogueFile_;
  IndexThread* thread_ = nullptr;
  bool again_ = false;
  bool rebuildAgain_ = false;
  IndexRun lastRun_;
};

// The status bar's part: "Indexing documents: 120 of 3,400", a progress bar
// and a button that stops the run; hidden between runs.
class TDocumentIndexStatus : public QWidget {
  Q_OBJECT
 public:
  explicit TDocumentIndexStatus(TDocumentIndexing& indexing, QWidget* parent = nullptr);
  QLabel* Label;
  QProgressBar* Progress;
  QToolButton* Cancel;

 private:
  void show(int done, int total);
};

// The status text for a run that got that far.
QString indexingText(int done, int total);

}  // namespace qvo::doctext
