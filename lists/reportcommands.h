// The commands of the task lists and the subjects statistics, each called by
// the handler of its menu item and tool button. A failure to read the
// catalogue is left to the caller's guard (qvo::command), which shows it.
#pragma once

// "By Importance": every undone task, importance outermost, in the preview.
void CmdViewReportImportance();
// "By Place": every undone task, place outermost, in the preview.
void CmdViewReportPlace();
// "Subjects statistics...": the statistics window, its statement open only
// while the window is shown. Does nothing while no catalogue is connected.
void CmdViewRecordsStatistics();
