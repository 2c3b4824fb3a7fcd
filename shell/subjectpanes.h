// The panes below the results: URLs, additional keywords, files keywords,
// the files keywords that match the searched words, the tasks with the
// objects they require, and the notes; each with its title bar and tools.
#pragma once

#include <QListWidget>
#include <QWidget>

class QAction;
class QMenu;
class QPlainTextEdit;
class QSplitter;
class QToolBar;
class QToolButton;
class TDataGrid;
class TDataModule1;

// The URL list: its selected line is drawn on green, and leaving the list
// (other than for its own pop-up menu) clears the selection.
class TUrlList : public QListWidget {
  Q_OBJECT
 public:
  explicit TUrlList(QWidget* parent = nullptr);

 protected:
  void focusOutEvent(QFocusEvent* event) override;
};

namespace qvo::doctext {
class TDocumentMatches;
}

class TSubjectPanes : public QWidget {
  Q_OBJECT
 public:
  TSubjectPanes(TDataModule1& data, QWidget* parent = nullptr);

  // The current subject's text panes and URL list.
  void showSubject(const QString& urls, const QString& additionalKeywords, const QString& filesKeywords,
                   const QString& notes);
  void showMatchingLines(const QStringList& lines);
  // Every pane emptied.
  void clear();
  // The tasks grid's width shares applied again.
  void applyTaskColumnWidths();
  // The objects required by the selected task.
  void showRequiredObjects();

  TUrlList* JvListBoxUrls;
  QPlainTextEdit* DBMemoMotsClesSupp;
  QPlainTextEdit* DBMemoDetailContenu;
  QPlainTextEdit* JvMemoMatch;
  // Under the files keywords match: the documents holding the words.
  qvo::doctext::TDocumentMatches* DocumentMatches;
  TDataGrid* JvDBGridTasks;
  QPlainTextEdit* DBMemoObjetsRequis;
  QPlainTextEdit* DBMemoNotes;
  QSplitter* SplitterTasks;

  // Pane tools.
  QAction* CmdAddUrlTool;
  QAction* CmdCopyUrlTool;
  QToolButton* CmdAddSpecialKeysTool;
  QAction* CmdEditAddKeysTool;
  QAction* CmdUpdateKeywordsTool;
  QAction* CmdClearKeywordsTool;
  QAction* CmdExtensionsFichiersTool;
  QAction* CmdNewTaskTool;
  QAction* CmdEditTaskTool;
  QAction* CmdDeleteTaskTool;
  QAction* CmdDisableTaskTool;
  QAction* CmdEnableTaskTool;
  QAction* CmdEditNotesTool;
  // The "Add special keywords" drop-down of the additional keywords pane.
  QMenu* PopupMenuSpecKeys;

  // The widgets in which the function keys work.
  QList<QWidget*> keyTargets() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TDataModule1& data_;
};
