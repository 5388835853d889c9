/*
 * Shows short texts in a shadowed box until a key is pressed. NoticeLines wraps and cuts the
 * texts, and ShowNotice sizes the box by the widest line. Keeping and putting back the screen must
 * name the same rectangle.
 */
#include "ui/notice_box.h"

#include <algorithm>

#include "platform/keyboard.h"
#include "ui/fonts.h"
#include "ui/frames.h"
#include "ui/main_screen.h"
#include "ui/pointer.h"

namespace {

constexpr int kLineHeight = 16;
// Wide enough for a file path of the system's own, and kNoticeLines lines with the shadow stay
// inside the largest area the store keeps under a box.
constexpr int kTextWidth = 580;

}  // namespace

// A word wider than the limit gets a line to itself and is not broken. An empty text still gives
// one blank line.
std::vector<std::string> NoticeLines(const std::vector<std::string>& texts) {
    std::vector<std::string> lines;
    for (const std::string& text : texts) {
        std::string line;
        size_t at = 0;
        while (at < text.size()) {
            size_t end = text.find(' ', at);
            if (end == std::string::npos) end = text.size();
            const std::string word = text.substr(at, end - at);
            at = end + 1;
            const std::string longer = line.empty() ? word : line + " " + word;
            if (!line.empty() && TextWidth(longer) > kTextWidth) {
                lines.push_back(line);
                line = word;
            } else {
                line = longer;
            }
        }
        lines.push_back(line);
    }
    if (lines.size() > static_cast<size_t>(kNoticeLines)) lines.resize(kNoticeLines);
    return lines;
}

void ShowNotice(const std::vector<std::string>& texts) {
    const std::vector<std::string> lines = NoticeLines(texts);
    int width = 0;
    for (const std::string& line : lines) width = std::max(width, TextWidth(line));
    // A width of 200 gives a box from 200 to 430; the full 580 gives 10 to 620.
    const int x1 = 310 - width / 2 - 10, x2 = 330 + width / 2;
    const int y1 = 150, y2 = y1 + 10 + kLineHeight * static_cast<int>(lines.size());
    HidePointer();
    // The 6 extra units take in the shadow.
    KeepUnderPopup(x1, y1, x2 + 6, y2 + 6);
    DrawShadowedBox(x1, y1, x2, y2);
    for (size_t i = 0; i < lines.size(); ++i)
        DrawText(x1 + 6, y1 + 4 + kLineHeight * static_cast<int>(i), lines[i]);
    // Drops keys typed earlier, which would close the box before it is read.
    platform::FlushKeys();
    platform::ReadKey();
    PutBackUnderPopup(x1, y1, x2 + 6, y2 + 6);
    ShowPointer();
}
