#include "ui/message_box.h"

#include <sstream>
#include <vector>

#include "platform/keyboard.h"
#include "ui/fonts.h"
#include "ui/frames.h"
#include "ui/main_screen.h"
#include "ui/pointer.h"

namespace {

constexpr int kLeft = 40, kTop = 150, kRight = 600;
constexpr int kLineHeight = 19;
constexpr size_t kMostLines = 6;
constexpr int kRoom = kRight - kLeft - 10;

// The line broken at spaces into pieces that fit the box (a word longer than the box is cut).
void Wrap(const std::string& line, std::vector<std::string>& out) {
    std::istringstream words(line);
    std::string piece, word;
    while (words >> word) {
        const std::string longer = piece.empty() ? word : piece + " " + word;
        if (piece.empty() || TextWidth(longer) <= kRoom) {
            piece = longer;
            continue;
        }
        out.push_back(piece);
        piece = word;
    }
    if (!piece.empty()) out.push_back(piece);
}

}  // namespace

void ShowMessageBox(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // Measured in the small font, which all but the first line use; the first fits it too.
    SelectFont(1);
    for (std::string line; std::getline(in, line);) Wrap(line, lines);
    SelectFont(0);
    if (lines.size() > kMostLines) lines.resize(kMostLines);
    if (lines.empty()) return;
    const int bottom = kTop + 4 + kLineHeight * static_cast<int>(lines.size());
    HidePointer();
    KeepUnderPopup(kLeft, kTop, kRight + 10, bottom + 10);
    DrawShadowedBox(kLeft, kTop, kRight, bottom);
    for (size_t k = 0; k < lines.size(); ++k) {
        SelectFont(1);
        DrawText(kLeft + 5, kTop + 4 + kLineHeight * static_cast<int>(k), lines[k]);
    }
    SelectFont(0);
    platform::ReadKey();
    PutBackUnderPopup(kLeft, kTop, kRight + 10, bottom + 10);
    ShowPointer();
}
