#include "image/picture_status.h"

#include <cstring>

#include "image/input_file.h"

PictureStatus PictureFailure(PictureProblem problem, const char* text, const std::string& path) {
    PictureStatus status;
    status.problem = problem;
    status.message = text;
    const size_t at = status.message.find("%s");
    if (at != std::string::npos) status.message.replace(at, 2, path);
    return status;
}

PictureStatus OpenPictureFile(InputFile& in, const std::string& path) {
    if (in.Open(path)) return {};
    return in.isDirectory
               ? PictureFailure(PictureProblem::IsDirectory, "%s is a directory, not a picture!\n",
                                path)
               : PictureFailure(PictureProblem::CannotOpen, "Cannot open file %s\n", path);
}
