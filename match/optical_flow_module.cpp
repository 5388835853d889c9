// The optical flow module: OpenCV's dense inverse search behind the table of
// match/optical_flow_table.h.
#include <cstdio>
#include <exception>
#include <opencv2/core.hpp>
#include <opencv2/video/tracking.hpp>

#include "match/optical_flow_table.h"

namespace {

// The medium preset is the one measured good to a third of a pixel on smooth warps of photos;
// the finer search that DIS offers only adds time there. Variational refinement stays on: it is
// what pulls the flow into flat areas from their edges.
int DenseFlow(const unsigned char* from, const unsigned char* to, int width, int height,
              float* flow, char* reason, int reasonBytes) {
    try {
        const cv::Mat a(height, width, CV_8UC1, const_cast<unsigned char*>(from));
        const cv::Mat b(height, width, CV_8UC1, const_cast<unsigned char*>(to));
        cv::Mat out(height, width, CV_32FC2, flow);
        cv::Ptr<cv::DISOpticalFlow> dis =
            cv::DISOpticalFlow::create(cv::DISOpticalFlow::PRESET_MEDIUM);
        dis->calc(a, b, out);
        if (out.data != reinterpret_cast<uchar*>(flow)) {
            std::snprintf(reason, reasonBytes, "the flow came back in a buffer of its own");
            return 1;
        }
        return 0;
    } catch (const std::exception& e) {
        std::snprintf(reason, reasonBytes, "%s", e.what());
        return 1;
    }
}

void SetThreads(int threads) {
    cv::setNumThreads(threads > 0 ? threads : -1);
}

const OpticalFlowTable kTable = {DenseFlow, SetThreads};

}  // namespace

extern "C" __attribute__((visibility("default"))) const OpticalFlowTable* tarvik_optical_flow() {
    return &kTable;
}
