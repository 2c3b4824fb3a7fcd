// A long process run by a worker class of its own (the archiver, the
// duplicater, the importer, the exporter): the one process guard is taken
// before the worker starts and cleared on the GUI thread once its thread has
// ended.
#pragma once

namespace qvo {

class Worker;

// Takes the guard and starts the worker, which frees itself when it has
// ended. False, the worker freed unstarted and the refusal shown, when
// another process runs. GUI thread.
bool StartWorkerProcess(Worker* worker);

}  // namespace qvo
