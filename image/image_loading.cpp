#include "image/image_loading.h"

#include "base/settings.h"
#include "image/colour_reduction.h"
#include "image/picture_loader.h"
#include "platform/terminal.h"

void LoadImages(const std::string& leftPath, const std::string& rightPath) {
    platform::TextClearScreen();
    platform::TextPrint("TARVIK 2.0\n");
    // Lines so far on the text screen: the title, then "EMS memory allocated.", "Loading left
    // image...", "Loading right image..." and possibly "Making histogram...".
    int line = 1;
    LoadPicture(leftPath, 1);
    line += 2;
    platform::TextPrint("Loading right image...\n");
    ++line;
    LoadPicture(rightPath, 2);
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
