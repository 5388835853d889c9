// Autodesk FLI animations (magic AF11h): 320 x 200, 256 colours. Frames are compressed against
// the previous frame; closing appends the ring frame back to the first and rewrites the header.
// All file access goes through DOS handles.
#pragma once

#include <cstdint>

constexpr int kFliWidth = 320;
constexpr int kFliHeight = 200;
constexpr int kFliPixels = kFliWidth * kFliHeight;
constexpr int kFliHeaderBytes = 128;

constexpr int kFliErrorNoMemory = -2;
constexpr int kFliErrorCreate = -4;
constexpr int kFliErrorBadFrame = -6;
constexpr int kFliErrorRead = -8;
constexpr int kFliErrorWrite = -9;
constexpr int kFliErrorSeek = -10;

constexpr int kFliChunkColour = 11;
constexpr int kFliChunkLineDelta = 12;
constexpr int kFliChunkBlack = 13;
constexpr int kFliChunkByteRun = 15;
constexpr int kFliChunkCopy = 16;

// One off-screen frame: 64000 palette indexes, rows top to bottom, and its palette of 256
// red, green, blue triples in 0..63.
struct FliScreen {
    int16_t x = 0;
    int16_t y = 0;
    int16_t width = kFliWidth;
    int16_t height = kFliHeight;
    int16_t bytesPerRow = kFliWidth;
    uint8_t* pixels = nullptr;   // paragraph-aligned inside `allocation`
    uint8_t* palette = nullptr;  // 768 bytes
    int32_t size = kFliPixels;
    uint8_t* allocation = nullptr;
};

// The file header as kept in memory; written little-endian as 128 bytes at offset 0.
struct FliHeader {
    uint32_t size = kFliHeaderBytes;  // every frame written adds its size, the ring frame too
    uint16_t magic = 0xAF11;
    uint16_t frames = 0;  // the ring frame is not counted
    uint16_t width = kFliWidth;
    uint16_t height = kFliHeight;
    uint16_t depth = 8;
    uint16_t flags = 0;  // 3 once finished
    uint16_t speed = 0;  // delay between frames in 1/70 s
};

// Null when any part cannot be had (what was had is freed again).
FliScreen* FliAllocScreen();
void FliFreeScreen(FliScreen* screen);  // null is accepted

// The handle, or kFliErrorCreate / kFliErrorWrite (the file is closed again then).
int FliCreate(const char* path, FliHeader& header, int speed);
// Appends one frame: a first frame (full palette, byte-run) while the header counts no frame,
// else the delta from `previous`. 0 or kFliErrorNoMemory / kFliErrorWrite.
int FliWriteFrame(int handle, FliHeader& header, const FliScreen& current,
                  const FliScreen* previous);
// Reads the first frame back into `scratch`, appends the ring frame from `last` to it and
// rewrites the header with flags 3. `last` and `scratch` may be the same screen. The handle
// stays open. 0 or an error number.
int FliFinish(int handle, FliHeader& header, const FliScreen& last, FliScreen& scratch);
// Reads the frame at the file position and applies its chunks. 0 or kFliErrorNoMemory /
// kFliErrorBadFrame / kFliErrorRead.
int FliReadFrame(int handle, FliScreen& screen);

// The frame as written, without writing it (first frame when `previous` is null): its bytes go
// to `out`, which holds kFliFrameBufferBytes; returns the frame size.
constexpr int kFliFrameBufferBytes = 16 + 6 + 772 + 6 + kFliPixels + 4096;
int32_t FliBuildFrame(uint8_t* out, const FliScreen& current, const FliScreen* previous);
