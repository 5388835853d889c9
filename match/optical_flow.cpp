/*
 * Computes dense flow through a function table fetched from a separately loaded module, so a
 * missing module becomes a reason to report. DenseFlow and SetFlowThreads both go through Table
 * first and share chosenThreads.
 */
#include "match/optical_flow.h"

#include "match/optical_flow_table.h"
#include "platform/module_loader.h"
#include "platform/worker_threads.h"

namespace {

// Threads set by SetFlowThreads; until then as many as TARVIK_THREADS allows.
int chosenThreads = -1;

const OpticalFlowTable* Table(std::string& reason) {
    std::string why;
    void* entry = platform::ModuleEntry("optical_flow", TARVIK_OPTICAL_FLOW_ENTRY, why);
    if (entry == nullptr) {
        reason =
            "Automatic matching needs OpenCV's video module (Debian package "
            "libopencv-video406): " +
            why;
        return nullptr;
    }
    return reinterpret_cast<OpticalFlowEntry>(entry)();
}

}  // namespace

bool DenseFlow(const GreyPicture& from, const GreyPicture& to, FlowField& flow,
               std::string& reason) {
    const OpticalFlowTable* table = Table(reason);
    if (table == nullptr) return false;
    if (from.width != to.width || from.height != to.height || from.width < 1 || from.height < 1) {
        reason = "The pictures differ in size";
        return false;
    }
    // Set before each run; a negative chosenThreads means the worker count is used.
    table->setThreads(chosenThreads >= 0 ? chosenThreads : platform::WorkerThreads());
    flow.width = from.width;
    flow.height = from.height;
    // Two floats a pixel. The field is already resized and zeroed if the run then fails, so only
    // the return value tells whether it holds a flow.
    flow.d.assign(2 * from.pixels.size(), 0.0f);
    char why[256] = {};
    if (table->denseFlow(from.pixels.data(), to.pixels.data(), from.width, from.height,
                         flow.d.data(), why, sizeof why) != 0) {
        reason = std::string("The optical flow failed: ") + why;
        return false;
    }
    return true;
}

bool SetFlowThreads(int threads, std::string& reason) {
    const OpticalFlowTable* table = Table(reason);
    if (table == nullptr) return false;
    // Remembered only once the module is found, so a failed call leaves the earlier choice in
    // force.
    chosenThreads = threads;
    table->setThreads(threads);
    return true;
}
