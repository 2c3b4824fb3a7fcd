/*
 * A list of matching documents that hides itself when empty: showMatches keeps the subject folder
 * and the matches and adds one wrapped rich-text label per match in the same order, so a row index
 * is also an index into matches_, which openRow and the double-click handler rely on to open a
 * file under that folder.
 */
#include "doctext/documentmatches.h"

#include "platform/services.h"

#include <QDir>
#include <QLabel>
#include <QUrl>

namespace qvo::doctext {

TDocumentMatches::TDocumentMatches(QWidget* parent) : QListWidget(parent) {
  setObjectName(QStringLiteral("ListDocumentMatches"));
  setToolTip(QStringLiteral("Documents holding the searched words: double-click opens one"));
  setVisible(false);
  // Double-click maps the item to its row number, which openRow turns back into a match.
  connect(this, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) { openRow(row(item)); });
}

QString TDocumentMatches::rowHtml(const DocumentMatch& match) {
  return QStringLiteral("<span style=\"color:#1f3f8f\">%1</span><br>%2").arg(match.path.toHtmlEscaped(), match.snippetHtml);
}

void TDocumentMatches::showMatches(const QString& subjectFolder, const QList<DocumentMatch>& matches) {
  clear();
  folder_ = subjectFolder;
  matches_ = matches;
  for (const DocumentMatch& m : matches) {
    auto* item = new QListWidgetItem(this);
    auto* label = new QLabel(rowHtml(m));
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    // The label lets the clicks through to the list.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setContentsMargins(3, 2, 3, 2);
    // The row takes the label's own preferred size.
    item->setSizeHint(label->sizeHint());
    item->setToolTip(m.path);
    setItemWidget(item, label);
  }
  setVisible(!matches.isEmpty());
}

void TDocumentMatches::clearMatches() { showMatches({}, {}); }

bool TDocumentMatches::openRow(int r) {
  // Returns false without opening anything for a row outside the matches, or after clearMatches,
  // whose empty folder stops it here.
  if (r < 0 || r >= matches_.size() || folder_.isEmpty()) return false;
  // As the files panel does: a desktop that cannot open it says so, with
  // the file to open by hand.
  return openOrTell(QUrl::fromLocalFile(QDir(folder_).filePath(matches_[r].path)), QStringLiteral("the file"));
}

}  // namespace qvo::doctext
