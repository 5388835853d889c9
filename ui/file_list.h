// The list widget of the file dialogs: eight rows of names, a scroll bar with two arrows and a
// thumb. Its behaviour (what a point hits, where the thumb stands, what a click does to the
// selection) is kept apart from its drawing.
#pragma once

#include <string>

#include "ui/dir_listing.h"

constexpr int kVisibleRows = 8;

enum class ListPart { None, UpArrow, DownArrow, Row };

struct ListHit {
    ListPart part = ListPart::None;
    int row = -1;  // the visible row, 0..7, for ListPart::Row
};

// The widget at dialog origin (X, Y): the directory list there, the file list 170 further right.
struct ListWidget {
    int X = 0;
    int Y = 0;
    NameList* list = nullptr;
    bool dirs = true;  // directory names with a leading separator, else file names
};

// What layout point (x, y) hits, edges included; the arrows before the rows.
ListHit HitList(int X, int Y, int x, int y);
// The thumb's T: Y + trunc(p x 110), p = firstVisible / (count - 8) when count > 8, else 0.
int ThumbTop(const NameList& list, int Y);
bool CanScrollDown(const NameList& list);
bool CanScrollUp(const NameList& list);

enum class RowClick { Nothing, Selected, Opened };
// A click on visible row i: a name not yet selected becomes the selection, a second click on the
// selected one opens it; rows past the end do nothing.
RowClick ClickRowState(NameList& list, int row);

// Drawing; the callers hide the pointer.
void DrawScrollArrow(bool up, int x, int y);
void DrawNameList(const ListWidget& w);
// Row i (0..7) afresh: its name, highlighted when it is the selected one.
void DrawListRow(const ListWidget& w, int row);
void DrawThumb(const ListWidget& w);
void EraseThumb(const ListWidget& w);

// Reacting to a left click at the pointer: scrolls by one name or selects or opens a name, with
// the drawing that goes with it. Returns Opened when a name was clicked a second time.
RowClick ClickList(const ListWidget& w);

// Text in plain black (no relief) at layout (x, y), clipped to layout columns x .. xMax.
void DrawClippedText(int x, int y, int xMax, const std::string& text, int colour);
