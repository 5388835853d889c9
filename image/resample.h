// Nearest-neighbour resampling of a source picture to the working size W x H, shared by the
// TGA and GIF readers. Source rows arrive one by one in file order and are stored as they come.
#pragma once

#include <cstdint>

// Source pixels per output pixel in thousandths: trunc(S_w / W x 1000).
int32_t HorizontalStep(int32_t sourceWidth, int32_t width);
// Output pixel x comes from source column floor(step x x / 1000); column[x] for x = 0 .. W-1.
void FillColumnTable(int32_t* column, int32_t step, int32_t sourceWidth, int32_t width);
// The W pixels (blue, green, red) of `out` from the source row's pixels at column[x].
void PickColumns(const uint8_t* source, const int32_t* column, int32_t width, uint8_t* out);

// Shrinking: source row r goes to target row trunc(H / S_h x r).
int32_t ShrinkTarget(int32_t height, int32_t sourceHeight, int32_t r);
// Enlarging: source row r fills the target rows up to, not including, trunc(H / S_h x (r + 1));
// the last source row fills them up to H.
int32_t EnlargeLimit(int32_t height, int32_t sourceHeight, int32_t r);

// Where the source rows of one image go in the store.
struct VerticalRule {
    int32_t sourceHeight = 0;
    int32_t width = 0;
    int32_t height = 0;
    int image = 1;          // 1: SlotLeft, 2: SlotRight
    bool bottomUp = false;  // the first row of the file is the picture's bottom row
    int32_t filled = 0;     // enlarging: the next target row to fill
    // A picture letterboxed into the working size fills width x height from (left, top) of a
    // slot of slotHeight rows; otherwise it fills the slot.
    int32_t left = 0;
    int32_t top = 0;
    int32_t slotHeight = 0;
};

VerticalRule MakeVerticalRule(int32_t sourceHeight, int image, bool bottomUp);
// The part of the working size that a picture of sourceWidth x sourceHeight fills when it keeps
// its aspect ratio against the before picture's (frameWidth x frameHeight), which fills it all:
// centred, the rest left as bars.
struct Letterbox {
    int32_t left = 0, top = 0, width = 0, height = 0;
};
Letterbox FitInto(int32_t width, int32_t height, int32_t frameWidth, int32_t frameHeight,
                  int32_t sourceWidth, int32_t sourceHeight);
// Whether two aspect ratios differ by more than 1 %.
bool AspectsDiffer(int32_t w1, int32_t h1, int32_t w2, int32_t h2);

// The RGB-area row of target row t, so that the store holds the top row first.
int32_t StoreRowOf(const VerticalRule& rule, int32_t t);
// Stores the resampled source row r (W pixels) at every target row the rule gives it.
void StoreSourceRow(VerticalRule& rule, const uint8_t* row, int32_t r);

// Takes the working size from the source where the command line did not give it. False (and
// nothing taken) when a source side to be taken is beyond 32767 pixels, the largest working size.
bool TakeWorkingSize(int32_t sourceWidth, int32_t sourceHeight);
