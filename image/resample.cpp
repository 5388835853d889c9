/*
 * Maps source rows and columns to the working size by nearest neighbour, without holding a whole
 * picture. A caller builds the column table once from HorizontalStep, then passes each row,
 * already at the working width, to StoreSourceRow, which turns its number into store rows. The
 * VerticalRule carries the enlarging progress between rows, so each picture needs its own. The
 * working size in settings must be settled before MakeVerticalRule copies it.
 */
#include "image/resample.h"

#include <cstddef>

#include "base/settings.h"
#include "image/image_store.h"

int32_t HorizontalStep(int32_t sourceWidth, int32_t width) {
    return static_cast<int32_t>(static_cast<double>(sourceWidth) / width * 1000.0);
}

// The truncated step can stop short of the right edge: 1000 columns to 1920 give step 520, and x =
// 1919 reads column 997.
void FillColumnTable(int32_t* column, int32_t step, int32_t sourceWidth, int32_t width) {
    for (int32_t x = 0; x < width; ++x) {
        int32_t source = step * x / 1000;
        column[x] = source < sourceWidth ? source : sourceWidth - 1;
    }
}

void PickColumns(const uint8_t* source, const int32_t* column, int32_t width, uint8_t* out) {
    for (int32_t x = 0; x < width; ++x, out += 3) {
        const uint8_t* from = source + 3 * static_cast<size_t>(column[x]);
        out[0] = from[0];
        out[1] = from[1];
        out[2] = from[2];
    }
}

// From 1080 rows to 480, source rows 0 to 2 all give target 0 and row 3 gives 1. With a scale
// below 1 no target row is skipped.
int32_t ShrinkTarget(int32_t height, int32_t sourceHeight, int32_t r) {
    return static_cast<int32_t>(static_cast<double>(height) / sourceHeight * r);
}

// From 200 rows to 480 the limits for r = 0, 1, 2 are 2, 4, 7, so those rows fill 2, 2 and 3
// target rows.
int32_t EnlargeLimit(int32_t height, int32_t sourceHeight, int32_t r) {
    // The product falls one short for the last row at many sizes (48 / 47 x 47 is 47.99...):
    // the last source row always fills the picture to its end.
    if (r + 1 >= sourceHeight) return height;
    return static_cast<int32_t>(static_cast<double>(height) / sourceHeight * (r + 1));
}

VerticalRule MakeVerticalRule(int32_t sourceHeight, int image, bool bottomUp) {
    VerticalRule rule;
    rule.sourceHeight = sourceHeight;
    rule.width = settings.workWidth;
    rule.height = settings.workHeight;
    rule.image = image;
    rule.bottomUp = bottomUp;
    return rule;
}

Letterbox FitInto(int32_t width, int32_t height, int32_t frameWidth, int32_t frameHeight,
                  int32_t sourceWidth, int32_t sourceHeight) {
    Letterbox box{0, 0, width, height};
    // The source against the frame: wider fills the width, taller the height.
    const double ratio = (static_cast<double>(sourceWidth) / sourceHeight) /
                         (static_cast<double>(frameWidth) / frameHeight);
    if (ratio > 1) {
        // Rounds to nearest. A square source against a 1920 x 1080 frame has ratio 0.5625, so in
        // 1280 x 720 it becomes 720 wide with left = 280.
        box.height = static_cast<int32_t>(height / ratio + 0.5);
        if (box.height < 1) box.height = 1;
    } else {
        box.width = static_cast<int32_t>(width * ratio + 0.5);
        if (box.width < 1) box.width = 1;
    }
    box.left = (width - box.width) / 2;
    box.top = (height - box.height) / 2;
    return box;
}

bool AspectsDiffer(int32_t w1, int32_t h1, int32_t w2, int32_t h2) {
    const double ratio = (static_cast<double>(w2) * h1) / (static_cast<double>(h2) * w1);
    // The bounds are reciprocal, so swapping the two pictures gives the same answer.
    return ratio > 1.01 || ratio < 1 / 1.01;
}

int32_t StoreRowOf(const VerticalRule& rule, int32_t t) {
    const int32_t slot = rule.slotHeight > 0 ? rule.slotHeight : rule.height;
    const int32_t base = rule.image == 1 ? 0 : slot;
    // The flip stays within the picture's own rows, leaving the bars in place: image 2, slot 480,
    // top 90, height 300, bottom-up, t = 0 gives 480 + 90 + 299 = 869.
    return base + rule.top + (rule.bottomUp ? rule.height - 1 - t : t);
}

void StoreSourceRow(VerticalRule& rule, const uint8_t* row, int32_t r) {
    if (r < 0 || r >= rule.sourceHeight) return;
    if (rule.sourceHeight == rule.height) {
        WriteRgbRow(row, rule.left, StoreRowOf(rule, r), rule.width);
    } else if (rule.sourceHeight > rule.height) {
        int32_t t = ShrinkTarget(rule.height, rule.sourceHeight, r);
        if (t < rule.height) WriteRgbRow(row, rule.left, StoreRowOf(rule, t), rule.width);
    } else {
        int32_t limit = EnlargeLimit(rule.height, rule.sourceHeight, r);
        if (limit > rule.height) limit = rule.height;
        // Continues where the previous source row stopped, so rows must arrive in rising order.
        while (rule.filled < limit)
            WriteRgbRow(row, rule.left, StoreRowOf(rule, rule.filled++), rule.width);
    }
}

bool TakeWorkingSize(int32_t sourceWidth, int32_t sourceHeight) {
    constexpr int32_t kLargest = 32767;
    bool takeWidth = settings.workWidth == -1;
    bool takeHeight = settings.workHeight == -1;
    // Both sides are tested before either is stored, which also keeps the int16_t casts in range.
    if ((takeWidth && sourceWidth > kLargest) || (takeHeight && sourceHeight > kLargest))
        return false;
    if (takeWidth) settings.workWidth = static_cast<int16_t>(sourceWidth);
    if (takeHeight) settings.workHeight = static_cast<int16_t>(sourceHeight);
    return true;
}
