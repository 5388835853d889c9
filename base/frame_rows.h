// The frame panel's rows, one value of FrameParams each, in the panel's order.
#pragma once

enum FrameRow : int { RowTotal = 0, RowStart = 1, RowEnd = 2, RowFade = 3, RowWarp = 4 };
constexpr int kFrameRows = 5;
