// The documents of the selected subject that hold the searched words, each
// with a stretch of its text around them, the words in bold. Double-click
// opens the document.
#pragma once

#include "doctext/textindex.h"

#include <QListWidget>

namespace qvo::doctext {

class TDocumentMatches : public QListWidget {
  Q_OBJECT
 public:
  explicit TDocumentMatches(QWidget* parent = nullptr);
  // The matches of a subject whose folder is subjectFolder; hidden when
  // there are none.
  void showMatches(const QString& subjectFolder, const QList<DocumentMatch>& matches);
  void clearMatches();
  // The document of the row, opened by the desktop's program for it.
  bool openRow(int row);
  const QList<DocumentMatch>& matches() const { return matches_; }
  // The text a row shows (HTML).
  static QString rowHtml(const DocumentMatch& match);

 private:
  QString folder_;
  QList<DocumentMatch> matches_;
};

}  // namespace qvo::doctext
