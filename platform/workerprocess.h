// A long process run by a worker class of its own (the archiver, the
// duplicater, the importer, the exporter, the trash and base size scans,
// emptying the trash): the one process guard is taken
// before the worker starts and cleared on the GUI thread once its thread has
// ended.
#pragma once

#include <functional>

namespace qvo {

class Worker;

// Takes the guard and starts the worker, which frees itself when it has
// ended. False, the worker freed unstarted and the refusal shown, when
// another process runs. finished runs on the GUI thread once the worker has
// ended, before it is freed and the guard cleared. A failure that ended the
// worker is shown in the error box once: a synchronized step's failure was
// already shown when the step failed. GUI thread.
bool StartWorkerProcess(Worker* worker, std::function<void()> finished = {});

}  // namespace qvo
