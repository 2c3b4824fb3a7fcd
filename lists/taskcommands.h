// The task commands of the main window (Tasks menu, the tasks pane's tools
// and pop-up menu): each does nothing when what it needs is missing (no
// current subject, or no current task).
#pragma once

class TFormNewTask;

// "New task...": the editor for the current subject; the task stored, the
// subject put under follow-up, the search run again and both found again.
void CmdNewTask(TFormNewTask& editor);
// "Edit task...": the editor on the current task.
void CmdEditTask(TFormNewTask& editor);
// "Delete task...", after the question.
void CmdDeleteTask();
// "Set as done": the subject's follow-up is left as it is.
void CmdSetTaskDone();
// "Set as undone": the subject under follow-up again.
void CmdSetTaskUndone();
