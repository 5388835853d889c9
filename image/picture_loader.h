// Loading one picture into the store: the file read once, the decoder its bytes or name call
// for, then the working size, the store, the resampling, the messages, and the one end of the
// run when the picture cannot be had (with the exit code of the format's table).
#pragma once

#include <string>

#include "image/picture_decoder.h"

// Reads the picture into SlotLeft (image 1) or SlotRight (image 2), resampled to the working
// size. The left image fixes the working size where the command line did not, sets the panel
// scale and allocates the store.
void LoadPicture(const std::string& path, int image);
// The same with the format fixed whatever the file holds.
void LoadPicture(const std::string& path, int image, PictureFormat format);

// While the program runs (a picture dropped on its panel): the picture replaces the one in
// image's slot at the working size, which stays. False with the message the user is shown, and
// the slot unchanged, when it cannot be had.
bool ReplacePicture(const std::string& path, int image, std::string& message);

inline void ReadTga(const std::string& path, int image) {
    LoadPicture(path, image, PictureFormat::Tga);
}
inline void ReadGif(const std::string& path, int image) {
    LoadPicture(path, image, PictureFormat::Gif);
}
