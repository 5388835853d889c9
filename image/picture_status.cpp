#include "image/picture_status.h"

#include <cstring>

PictureStatus PictureFailure(PictureProblem problem, const char* text, const std::string& path) {
    PictureStatus status;
    status.problem = problem;
    status.message = text;
    const size_t at = status.message.find("%s");
    if (at != std::string::npos) status.message.replace(at, 2, path);
    return status;
}
