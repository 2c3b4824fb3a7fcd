/*
 * Builds the lower part of the main window: six panes in two splitter rows, each with a tinted
 * title bar and its own tool buttons, over the subject's URLs, additional keywords, files
 * keywords, match lines, tasks with their required objects, and notes. The required-objects memo
 * follows the data module's task query, refilled whenever it scrolls or opens and emptied when it
 * closes. showSubject and clear fill or empty the panes from outside. The task columns are laid
 * out again on every resize of the grid and every drag of either task splitter.
 */
#include "shell/subjectpanes.h"

#include "doctext/documentmatches.h"

#include "shell/datagrid.h"
#include "shell/toolicons.h"
#include "store/datamodule.h"

#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Each text pane is a read-only plain-text editor; wrap chooses between wrapping at the widget's
// width and one line per text line with horizontal scrolling, and Tab moves the focus instead of
// inserting.
QPlainTextEdit* makeMemo(const QString& name, bool wrap, QWidget* parent) {
  auto* memo = new QPlainTextEdit(parent);
  memo->setObjectName(name);
  memo->setReadOnly(true);
  memo->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  memo->setTabChangesFocus(true);
  // Read-only, yet reachable and scrollable from the keyboard.
  memo->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  return memo;
}

// Adds an action with a letter icon to the bar; the name goes both on the action and on the button
// the bar made for it, so either can be found by object name.
QAction* tool(QToolBar* bar, const QString& name, const QString& hint, const QString& letters, const QColor& colour) {
  QAction* a = bar->addAction(letterIcon(letters, colour), hint);
  a->setObjectName(name);
  a->setToolTip(hint);
  if (QWidget* button = bar->widgetForAction(a)) button->setObjectName(name);
  return a;
}

// A pane: its title bar (the title, then its tools) above its content.
QWidget* pane(const QString& name, const QString& title, QToolBar* tools, QWidget* content, QWidget* parent) {
  auto* box = new QWidget(parent);
  box->setObjectName(name);
  auto* bar = new QWidget(box);
  // Without auto-fill the bar would not paint its palette's Window colour, the light blue set just
  // below, and the tint would not show.
  bar->setAutoFillBackground(true);
  QPalette p = bar->palette();
  p.setColor(QPalette::Window, QColor(0xD6, 0xE2, 0xF0));
  bar->setPalette(p);
  auto* barLayout = new QHBoxLayout(bar);
  barLayout->setContentsMargins(4, 0, 0, 0);
  auto* label = new QLabel(title, bar);
  QFont bold = label->font();
  bold.setBold(true);
  label->setFont(bold);
  barLayout->addWidget(label);
  // The stretch pushes the tools to the right end of the title bar, after the bold title.
  barLayout->addStretch(1);
  // A pane without tools, as the match pane, gets only its title; otherwise the tool bar moves
  // into the title bar with 16 by 16 icons.
  if (tools) {
    tools->setParent(bar);
    tools->setIconSize(QSize(16, 16));
    barLayout->addWidget(tools);
  }
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  // Stretch 1 gives the content all the height the title bar does not take.
  layout->addWidget(content, 1);
  return box;
}

// The bar starts without a parent; pane gives it one when it puts it in a title bar.
QToolBar* toolBar(const QString& name) {
  auto* bar = new QToolBar;
  bar->setObjectName(name);
  bar->setMovable(false);
  return bar;
}

}  // namespace

// One URL can be selected at a time, highlighted green with white text; setting both the Active
// and Inactive groups keeps that look whether or not the list has focus.
TUrlList::TUrlList(QWidget* parent) : QListWidget(parent) {
  setObjectName(QStringLiteral("JvListBoxUrls"));
  setSelectionMode(QAbstractItemView::SingleSelection);
  QPalette p = palette();
  for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
    p.setColor(g, QPalette::Highlight, QColor(0x00, 0x80, 0x00));
    p.setColor(g, QPalette::HighlightedText, Qt::white);
  }
  setPalette(p);
}

void TUrlList::focusOutEvent(QFocusEvent* event) {
  QListWidget::focusOutEvent(event);
  // Leaving the list drops its selection and current row, so no URL stays chosen once the focus is
  // elsewhere; a pop-up menu taking the focus keeps the selection, which CopyUrl reads.
  if (event->reason() != Qt::PopupFocusReason) {
    clearSelection();
    setCurrentRow(-1);
  }
}

TSubjectPanes::TSubjectPanes(TDataModule1& data, QWidget* parent) : QWidget(parent), data_(data) {
  setObjectName(QStringLiteral("PanelPanes"));
  const QColor blue(0x4A, 0x7E, 0xBB), green(0x3C, 0x9D, 0x4E), orange(0xE0, 0x8A, 0x1E), grey(0x80, 0x80, 0x80);

  JvListBoxUrls = new TUrlList(this);
  QToolBar* urlTools = toolBar(QStringLiteral("ToolBarUrls"));
  CmdAddUrlTool = tool(urlTools, QStringLiteral("CmdAddUrlTool"), QStringLiteral("Add URL"), QStringLiteral("+"), green);
  CmdCopyUrlTool = tool(urlTools, QStringLiteral("CmdCopyUrlTool"), QStringLiteral("Copy URL"), QStringLiteral("C"), blue);

  DBMemoMotsClesSupp = makeMemo(QStringLiteral("DBMemoMotsClesSupp"), false, this);
  QToolBar* keyTools = toolBar(QStringLiteral("ToolBarAddKeys"));
  // The special-keywords button opens its menu at once on a press, with no separate arrow; the
  // menu is created empty here.
  PopupMenuSpecKeys = new QMenu(this);
  PopupMenuSpecKeys->setObjectName(QStringLiteral("PopupMenuSpecKeys"));
  CmdAddSpecialKeysTool = new QToolButton(keyTools);
  CmdAddSpecialKeysTool->setObjectName(QStringLiteral("CmdAddSpecialKeysTool"));
  CmdAddSpecialKeysTool->setToolTip(QStringLiteral("Add special keywords"));
  CmdAddSpecialKeysTool->setIcon(specialKeywordIcon());
  CmdAddSpecialKeysTool->setMenu(PopupMenuSpecKeys);
  CmdAddSpecialKeysTool->setPopupMode(QToolButton::InstantPopup);
  keyTools->addWidget(CmdAddSpecialKeysTool);
  CmdEditAddKeysTool =
      tool(keyTools, QStringLiteral("CmdEditAddKeysTool"), QStringLiteral("Edit keywords"), QStringLiteral("E"), blue);

  DBMemoDetailContenu = makeMemo(QStringLiteral("DBMemoDetailContenu"), false, this);
  QToolBar* filesTools = toolBar(QStringLiteral("ToolBarFilesKeywords"));
  CmdUpdateKeywordsTool = tool(filesTools, QStringLiteral("CmdUpdateKeywordsTool"), QStringLiteral("Update files keywords"),
                               QStringLiteral("U"), green);
  CmdClearKeywordsTool = tool(filesTools, QStringLiteral("CmdClearKeywordsTool"), QStringLiteral("Clear files keywords"),
                              QStringLiteral("X"), orange);
  CmdExtensionsFichiersTool = tool(filesTools, QStringLiteral("CmdExtensionsFichiersTool"),
                                   QStringLiteral("Files extensions knowledge"), QStringLiteral("Ex"), grey);

  JvMemoMatch = makeMemo(QStringLiteral("JvMemoMatch"), false, this);
  DocumentMatches = new qvo::doctext::TDocumentMatches(this);
  auto* matchSplit = new QSplitter(Qt::Vertical, this);
  matchSplit->setObjectName(QStringLiteral("SplitterMatch"));
  matchSplit->addWidget(JvMemoMatch);
  matchSplit->addWidget(DocumentMatches);

  JvDBGridTasks = new TDataGrid(QStringLiteral("JvDBGridTasks"), data.ds_liste_taches,
                                {{{QStringLiteral("A-D"), QStringLiteral("Importance"), Qt::AlignHCenter}, 18},
                                 {{QStringLiteral("Place"), QStringLiteral("Lieu"), Qt::AlignLeft}, 3.5},
                                 {{QStringLiteral("Task"), QStringLiteral("Tache"), Qt::AlignLeft}, 1.95},
                                 {{QStringLiteral("Done"), QStringLiteral("terminee"), Qt::AlignHCenter, true}, 14.5}},
                                QColor(0xEC, 0xED, 0xFF), this);
  DBMemoObjetsRequis = makeMemo(QStringLiteral("DBMemoObjetsRequis"), true, this);
  QToolBar* taskTools = toolBar(QStringLiteral("ToolBarTasks"));
  CmdNewTaskTool = tool(taskTools, QStringLiteral("CmdNewTaskTool"), QStringLiteral("Add task"), QStringLiteral("+"), green);
  CmdEditTaskTool = tool(taskTools, QStringLiteral("CmdEditTaskTool"), QStringLiteral("Edit task"), QStringLiteral("E"), blue);
  CmdDeleteTaskTool =
      tool(taskTools, QStringLiteral("CmdDeleteTaskTool"), QStringLiteral("Delete task"), QStringLiteral("-"), orange);
  CmdDisableTaskTool =
      tool(taskTools, QStringLiteral("CmdDisableTaskTool"), QStringLiteral("Set task as done"), QStringLiteral("D"), grey);
  CmdEnableTaskTool =
      tool(taskTools, QStringLiteral("CmdEnableTaskTool"), QStringLiteral("Set task as undone"), QStringLiteral("U"), grey);

  DBMemoNotes = makeMemo(QStringLiteral("DBMemoNotes"), true, this);
  QToolBar* notesTools = toolBar(QStringLiteral("ToolBarNotes"));
  CmdEditNotesTool = tool(notesTools, QStringLiteral("CmdEditNotesTool"), QStringLiteral("Edit notes"), QStringLiteral("N"), blue);

  // Upper row: URLs, additional keywords, files keywords, match.
  auto* upper = new QSplitter(Qt::Horizontal, this);
  upper->setObjectName(QStringLiteral("SplitterPanes"));
  upper->addWidget(pane(QStringLiteral("PanelUrls"), QStringLiteral("Urls"), urlTools, JvListBoxUrls, upper));
  upper->addWidget(pane(QStringLiteral("PanelAddKeys"), QStringLiteral("Additional keywords"), keyTools,
                        DBMemoMotsClesSupp, upper));
  upper->addWidget(pane(QStringLiteral("PanelFilesKeywords"), QStringLiteral("Files keywords"), filesTools,
                        DBMemoDetailContenu, upper));
  upper->addWidget(
      pane(QStringLiteral("PanelMatch"), QStringLiteral("Files keywords match"), nullptr, matchSplit, upper));
  // Lower row: tasks with their required objects, notes.
  SplitterTasks = new QSplitter(Qt::Horizontal, this);
  SplitterTasks->setObjectName(QStringLiteral("SplitterTasks"));
  // The inner splitter gets its parent when pane puts it in its layout; when it grows, grid and
  // required objects share the width 3 to 1.
  auto* tasks = new QSplitter(Qt::Horizontal);
  tasks->setObjectName(QStringLiteral("SplitterRequiredObjects"));
  tasks->addWidget(JvDBGridTasks);
  tasks->addWidget(DBMemoObjetsRequis);
  tasks->setStretchFactor(0, 3);
  tasks->setStretchFactor(1, 1);
  SplitterTasks->addWidget(pane(QStringLiteral("PanelTasks"), QStringLiteral("Tasks"), taskTools, tasks, SplitterTasks));
  SplitterTasks->addWidget(pane(QStringLiteral("PanelNotes"), QStringLiteral("Notes"), notesTools, DBMemoNotes, SplitterTasks));
  // When the row grows, the tasks pane and the notes pane share its width 3 to 2.
  SplitterTasks->setStretchFactor(0, 3);
  SplitterTasks->setStretchFactor(1, 2);
  // A drag of either splitter lays out the task columns again, besides the grid's own resize
  // events caught in eventFilter.
  connect(tasks, &QSplitter::splitterMoved, this, [this] { applyTaskColumnWidths(); });
  connect(SplitterTasks, &QSplitter::splitterMoved, this, [this] { applyTaskColumnWidths(); });

  auto* rows = new QSplitter(Qt::Vertical, this);
  rows->setObjectName(QStringLiteral("SplitterPaneRows"));
  rows->addWidget(upper);
  rows->addWidget(SplitterTasks);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(rows);

  // The selected task shows what it needs.
  qvo::Statement* tasksQuery = data.liste_taches;
  connect(tasksQuery, &qvo::Statement::scrolled, this, [this] { showRequiredObjects(); });
  connect(tasksQuery, &qvo::Statement::opened, this, [this] { showRequiredObjects(); });
  connect(tasksQuery, &qvo::Statement::closed, this, [this] { DBMemoObjetsRequis->clear(); });
  // The panes watch the grid's events so that each resize of it lays out its columns again.
  JvDBGridTasks->installEventFilter(this);
}

bool TSubjectPanes::eventFilter(QObject* watched, QEvent* event) {
  // The event is passed on, so the grid still handles its own resize.
  if (watched == JvDBGridTasks && event->type() == QEvent::Resize) applyTaskColumnWidths();
  return QWidget::eventFilter(watched, event);
}

void TSubjectPanes::applyTaskColumnWidths() { JvDBGridTasks->applyColumnWidths(); }

// An inactive or empty task query gives an empty memo; otherwise the current task's objets_requis
// field is shown.
void TSubjectPanes::showRequiredObjects() {
  const qvo::Statement& q = *data_.liste_taches;
  DBMemoObjetsRequis->setPlainText(q.Active() && !q.IsEmpty() ? q.FieldByName(QStringLiteral("objets_requis")).asString()
                                                              : QString());
}

void TSubjectPanes::showSubject(const QString& urls, const QString& additionalKeywords, const QString& filesKeywords,
                                const QString& notes) {
  JvListBoxUrls->clear();
  // The URLs arrive as one text split on Windows, Unix or old Mac line ends, blank lines dropped,
  // so "a\r\n\r\nb" gives two items.
  for (const QString& line : urls.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")), Qt::SkipEmptyParts))
    JvListBoxUrls->addItem(line);
  DBMemoMotsClesSupp->setPlainText(additionalKeywords);
  DBMemoDetailContenu->setPlainText(filesKeywords);
  DBMemoNotes->setPlainText(notes);
}

void TSubjectPanes::showMatchingLines(const QStringList& lines) { JvMemoMatch->setPlainText(lines.join(u'\n')); }

// Empties every text pane and the document matches; the task grid is left to its query.
void TSubjectPanes::clear() {
  JvListBoxUrls->clear();
  JvMemoMatch->clear();
  DocumentMatches->clearMatches();
  DBMemoMotsClesSupp->clear();
  DBMemoDetailContenu->clear();
  DBMemoNotes->clear();
  DBMemoObjetsRequis->clear();
}

// The six widgets that take the keyboard, the upper row's in order then tasks and notes; the
// required-objects memo and the document matches are not among them.
QList<QWidget*> TSubjectPanes::keyTargets() const {
  return {JvListBoxUrls, DBMemoMotsClesSupp, DBMemoDetailContenu, JvMemoMatch, JvDBGridTasks, DBMemoNotes};
}
