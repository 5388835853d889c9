/*
 * Builds failure statuses and later puts the file's path into their text.
 */
#include "image/picture_status.h"

PictureStatus PictureFailure(PictureProblem problem, const std::string& text) {
    PictureStatus status;
    status.problem = problem;
    status.message = text;
    return status;
}

std::string NamedMessage(const PictureStatus& status, const std::string& path) {
    std::string message = status.message;
    const size_t at = message.find("%s");
    // Text without a marker comes back unchanged.
    if (at != std::string::npos) message.replace(at, 2, path);
    return message;
}
