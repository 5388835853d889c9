/*
 * Draws a scrolling list of names and turns a left click into a scroll step, a selection or an
 * opening. HitList, ThumbTop and ClickRowState only compute or change state; ClickList joins them
 * to the drawing and repaints just what changed. Selection and scroll position live in the
 * NameList behind the widget's pointer, so a ListWidget can be built afresh for each click. The
 * thumb's place is derived from firstVisible and not stored, so it must be erased before
 * firstVisible changes and drawn afterwards.
 */
#include "ui/file_list.h"

#include "base/settings.h"
#include "platform/graphics_library.h"
#include "platform/timer.h"
#include "ui/fonts.h"
#include "ui/frames.h"
#include "ui/palette.h"
#include "ui/pointer.h"
#include "ui/scroll_list.h"
#include "ui/video_modes.h"

namespace {

int RowY(int Y, int row) {
    return Y + 45 + 18 * row;
}

// Names stay inside the rows' field, left of the scroll region's last column, never on the
// separator or the scroll bar.
void ClipToRows(const ListWidget& w) {
    platform::GfxSetClipRegion(LayoutToPixel(w.X + 12), LayoutToPixel(w.Y + 41),
                               LayoutToPixel(w.X + 130), LayoutToPixel(w.Y + 191));
}

std::string Shown(const ListWidget& w, int index) {
    const std::string& name = w.list->names[static_cast<size_t>(index)];
    return w.dirs ? ShownDirName(name) : ShownFileName(name);
}

void Line(int x1, int y1, int x2, int y2) {
    platform::GfxMoveTo(x1, y1);
    platform::GfxLineTo(x2, y2);
}

// An arrow step acts once per click and repeats while the button is held, at the pace of the
// frame panel's values, not at the pace of the polling.
constexpr uint32_t kRepeatTicks = 2;

// Returns on release or after kRepeatTicks, whichever comes first. If the button is still held,
// the caller's polling loop reaches ClickList again and takes the next step.
void WaitReleaseOrRepeat() {
    uint32_t start = platform::TickCount();
    int16_t buttons = 1;
    do {
        buttons = ReadMouse(buttons);
        UpdatePointer();
    } while (buttons == 1 && platform::TickCount() - start < kRepeatTicks);
}

void WaitRelease() {
    int16_t buttons = 1;
    do {
        buttons = ReadMouse(buttons);
        UpdatePointer();
    } while (buttons == 1);
}

}  // namespace

ListHit HitList(int X, int Y, int x, int y) {
    auto in = [&](int x1, int y1, int x2, int y2) {
        return x1 <= x && x <= x2 && y1 <= y && y <= y2;
    };
    // Column X + 132 belongs to both the arrows and the rows, so the order of the tests decides
    // who gets it.
    if (in(X + 132, Y + 178, X + 147, Y + 191)) return {ListPart::DownArrow, -1};
    if (in(X + 132, Y + 40, X + 147, Y + 54)) return {ListPart::UpArrow, -1};
    for (int i = 0; i < kVisibleRows; ++i)
        if (in(X + 11, Y + 47 + 18 * i, X + 132, Y + 64 + 18 * i)) return {ListPart::Row, i};
    return {};
}

int ThumbTop(const NameList& list, int Y) {
    // With 20 names and firstVisible 6, p is 6 / 12 and the result is Y + 55. Testing the count
    // first also avoids a division by zero at exactly 8 names.
    double p = list.count > kVisibleRows
                   ? static_cast<double>(list.firstVisible) / (list.count - kVisibleRows)
                   : 0.0;
    return Y + static_cast<int>(p * 110);
}

bool CanScrollDown(const NameList& list) {
    return list.count > kVisibleRows && list.firstVisible + kVisibleRows < list.count;
}

bool CanScrollUp(const NameList& list) {
    return list.count > kVisibleRows && list.firstVisible > 0;
}

RowClick ClickRowState(NameList& list, int row) {
    // The selection is an index into the whole list, so it stays on its name while the rows
    // scroll: row 2 with firstVisible 5 is name 7.
    int index = list.firstVisible + row;
    if (row < 0 || row >= kVisibleRows || index >= list.count) return RowClick::Nothing;
    if (index == list.selected) return RowClick::Opened;
    list.selected = static_cast<int16_t>(index);
    return RowClick::Selected;
}

void DrawClippedText(int x, int y, int xMax, const std::string& text, int colour) {
    // Only the columns are limited; the region runs down all 480 layout rows. It is reset below so
    // that later drawing is not cut.
    platform::GfxSetClipRegion(LayoutToPixel(x) - 1, 0, LayoutToPixel(xMax), LayoutToPixel(480));
    platform::GfxSetColor(colour);
    platform::GfxOutTextPixels(LayoutToPixel(x), LayoutToPixel(y), text);
    platform::GfxResetClipRegion();
}

void DrawScrollArrow(bool up, int x, int y) {
    // Layout y grows downwards, so s leads from the tip to the tail: 9 units below the tip for the
    // up arrow, 9 above it for the down arrow.
    int s = up ? 1 : -1;
    platform::GfxSetColor(uiColors.light);
    platform::GfxMoveTo(x, y);
    platform::GfxLineTo(x - 5, y + 5 * s);
    platform::GfxLineTo(x - 2, y + 5 * s);
    platform::GfxLineTo(x - 2, y + 9 * s);
    platform::GfxSetColor(uiColors.dark);
    platform::GfxMoveTo(x, y);
    platform::GfxLineTo(x + 5, y + 5 * s);
    platform::GfxLineTo(x + 2, y + 5 * s);
    platform::GfxLineTo(x + 2, y + 9 * s);
    platform::GfxLineTo(x - 2, y + 9 * s);
}

void DrawListRow(const ListWidget& w, int row) {
    int index = w.list->firstVisible + row;
    int y = RowY(w.Y, row);
    // The whole band of the row, so that a highlight or a longer name leaves nothing behind.
    FillArea(w.X + 12, y, w.X + 130, y + 17 > w.Y + 190 ? w.Y + 190 : y + 17, uiColors.light);
    // A row past the last name ends here, already wiped and with no clip region left behind.
    if (index >= w.list->count) return;
    std::string text = Shown(w, index);
    ClipToRows(w);
    if (index == w.list->selected) {
        FillArea(w.X + 12, y, w.X + 128, y + 14, uiColors.dark);
        // DrawText sets its own dark and black colours, which would lose the light text the dark
        // band needs.
        platform::GfxSetColor(uiColors.light);
        platform::GfxOutTextPixels(LayoutToPixel(w.X + 15), LayoutToPixel(y), text);
    } else {
        DrawText(w.X + 15, y, text);
    }
    platform::GfxResetClipRegion();
}

void DrawThumb(const ListWidget& w) {
    // T runs from Y to Y + 110, which keeps the frame between Y + 56 and Y + 176, clear of the
    // arrows' dividing lines at Y + 54 and Y + 178.
    int T = ThumbTop(*w.list, w.Y);
    DrawFrame(w.X + 135, T + 56, w.X + 145, T + 66);
}

void EraseThumb(const ListWidget& w) {
    int T = ThumbTop(*w.list, w.Y);
    platform::GfxSetColor(uiColors.face);
    platform::GfxRectangle(false, w.X + 135, T + 56, w.X + 145, T + 66);
}

void DrawNameList(const ListWidget& w) {
    int X = w.X, Y = w.Y;
    FillArea(X + 11, Y + 41, X + 132, Y + 191, uiColors.light);
    // A raised frame complemented over the face: the list lies sunk into the dialog. The
    // 16-colour greys do not complement that way; there the edges are drawn sunken, as a
    // pressed button's are.
    if (settings.mode256) {
        platform::GfxSetWriteMode(platform::WriteMode::Xor);
        DrawFrame(X + 10, Y + 40, X + 148, Y + 192);
        platform::GfxSetWriteMode(platform::WriteMode::Plain);
    } else {
        DrawSunkenFrame(X + 10, Y + 40, X + 148, Y + 192);
    }
    FillArea(X + 16, Y + 193, X + 153, Y + 196, uiColors.dark);
    FillArea(X + 149, Y + 46, X + 153, Y + 196, uiColors.dark);
    // Rows without a name need no drawing, since the field was filled with their background above.
    for (int i = 0; i < kVisibleRows; ++i)
        if (w.list->firstVisible + i < w.list->count) DrawListRow(w, i);
    platform::GfxSetColor(0);
    Line(X + 132, Y + 41, X + 132, Y + 191);
    DrawFrame(X + 133, Y + 41, X + 147, Y + 191);
    platform::GfxSetColor(uiColors.dark);
    Line(X + 133, Y + 54, X + 147, Y + 54);
    Line(X + 133, Y + 178, X + 147, Y + 178);
    DrawScrollArrow(true, X + 140, Y + 43);
    DrawScrollArrow(false, X + 140, Y + 189);
    DrawThumb(w);
}

RowClick ClickList(const ListWidget& w) {
    ListHit hit = HitList(w.X, w.Y, pointer.x, pointer.y);
    NameList& list = *w.list;
    if (hit.part == ListPart::DownArrow || hit.part == ListPart::UpArrow) {
        bool down = hit.part == ListPart::DownArrow;
        // Stopping here keeps firstVisible within 0 .. count - 8, and an arrow at its end does not
        // make the pointer flicker.
        if (down ? !CanScrollDown(list) : !CanScrollUp(list)) return RowClick::Nothing;
        HidePointer();
        EraseThumb(w);
        list.firstVisible = static_cast<int16_t>(list.firstVisible + (down ? 1 : -1));
        DrawThumb(w);
        // The rows already on screen are moved by 18, the distance from one row to the next, so
        // only the row that comes into view has to be drawn.
        if (down)
            ScrollList(w.X + 12, w.Y + 45, w.X + 130, w.Y + 189, -18, uiColors.light);
        else
            ScrollList(w.X + 12, w.Y + 45, w.X + 130, w.Y + 190, 18, uiColors.light);
        DrawListRow(w, down ? kVisibleRows - 1 : 0);
        ShowPointer();
        WaitReleaseOrRepeat();
        return RowClick::Nothing;
    }
    if (hit.part != ListPart::Row) return RowClick::Nothing;
    // Kept now because ClickRowState overwrites the selection, and the old row still has to lose
    // its highlight.
    int previous = list.selected;
    RowClick result = ClickRowState(list, hit.row);
    if (result == RowClick::Nothing) return result;
    HidePointer();
    // The old selection may be none or scrolled out of view: index 3 with firstVisible 5 gives row
    // -2, which is not drawn.
    int previousRow = previous - list.firstVisible;
    if (previousRow >= 0 && previousRow < kVisibleRows && previous != list.selected)
        DrawListRow(w, previousRow);
    DrawListRow(w, hit.row);
    ShowPointer();
    // Without this wait, the next poll of a held button would find the name already selected and
    // open it.
    WaitRelease();
    return result;
}
