// The entry of the optical flow module: a table of plain functions, shared by the module and
// the one core file that opens it.
#pragma once

extern "C" {

struct OpticalFlowTable {
    // Dense flow from `from` toward `to`, both grey, width x height bytes row by row: pixel (x, y)
    // of `from` is seen at (x + flow[2 k], y + flow[2 k + 1]) in `to`, k = y width + x. 0, or
    // non-zero with `reason` (reasonBytes long, ended) saying why.
    int (*denseFlow)(const unsigned char* from, const unsigned char* to, int width, int height,
                     float* flow, char* reason, int reasonBytes);
    // Threads the library may use from now on; 0 lets it choose.
    void (*setThreads)(int threads);
};

typedef const OpticalFlowTable* (*OpticalFlowEntry)();
}

#define TARVIK_OPTICAL_FLOW_ENTRY "tarvik_optical_flow"
