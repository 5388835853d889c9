#include "image/image_loading.h"

#include <cctype>

#include "base/settings.h"
#include "image/colour_reduction.h"
#include "image/picture_loader.h"
#include "image/picture_reader.h"
#include "platform/terminal.h"

namespace {

void ReadImage(const std::string& path, int image) {
    // No TGA or GIF file starts like a PNG or a JPEG, so looking first changes no load.
    if (ReadPictureIfKnown(path, image)) return;
    LoadPicture(path, image, IsTgaName(path) ? PictureFormat::Tga : PictureFormat::Gif);
}

}  // namespace

bool IsTgaName(const std::string& path) {
    size_t start = path.size() >= 3 ? path.size() - 3 : 0;
    std::string last = path.substr(start);
    for (char& c : last) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return last == "TGA";
}

void LoadImages(const std::string& leftPath, const std::string& rightPath) {
    platform::TextClearScreen();
    platform::TextPrint("TARVIK 2.0\n");
    // Lines so far on the text screen: the title, then "EMS memory allocated.", "Loading left
    // image...", "Loading right image..." and possibly "Making histogram...".
    int line = 1;
    ReadImage(leftPath, 1);
    line += 2;
    platform::TextPrint("Loading right image...\n");
    ++line;
    ReadImage(rightPath, 2);
    if (settings.colorDisplay) {
        platform::TextPrint("Making histogram...\n");
        ++line;
        BuildColourTables();
    }
    if (settings.mode256) {
        platform::TextPrint("Mapping colors...\n");
        ++line;
        mapPercentTextRow = line + 1;
        MapDisplayCopies();
    }
}
