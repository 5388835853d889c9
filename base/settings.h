// The one global record of options, display mode, working size, frame parameters and output
// names. Every part of the program reads and changes these fields under their names.
#pragma once

#include <cstdint>
#include <string>

enum class VideoMode : int16_t {
    None = -1,
    Mode640x480x16 = 0,
    Mode640x480x256 = 1,
    Mode800x600x256 = 2,
    Mode1024x768x256 = 3,
};

enum ZoomState : int16_t { Both = 0, LeftOnly = 1, RightOnly = 2 };

struct FrameParams {
    int16_t totalFrames = 20;
    int16_t startFrame = 1;
    int16_t endFrame = 20;
    int16_t fadeMidpoint = 50;
    int16_t warpMidpoint = 50;
};

// Text fields hold at most this many characters.
constexpr size_t kMaxPathChars = 255;

struct Settings {
    VideoMode videoMode = VideoMode::None;
    std::string modeWord;
    int16_t screenWidth = 0;
    int16_t colorCount = 0;
    int16_t mode256 = 0;
    int32_t bankGranularity = 0;
    int16_t workWidth = -1;
    int16_t workHeight = -1;
    int16_t colorDisplay = 0;
    int16_t resample = 0;
    int16_t makeFli = 0;
    int16_t rleCompress = 1;
    int16_t textDisplay = 0;
    int16_t splineMorph = 0;
    int16_t fullSplineDisplay = 0;
    int16_t splinePrecision = 3;
    int16_t warpEffects = 1;
    int16_t startWithHandles = 0;  // /HANDLES: point handles shown from the start
    int16_t warpMode = 0;
    ZoomState zoomState = Both;
    int16_t meshColor = 0;
    FrameParams frames;
    std::string outputDir;
    std::string meshDir;
    std::string tgaPrefix = "KIVO";
    std::string leftImagePath;
    std::string rightImagePath;
    // Beyond the original: video out and renders without a window.
    int16_t makeMp4 = 0;        // "/MP4": <prefix>.mp4 after the frames
    int16_t makeGif = 0;        // "/GIF": <prefix>.gif after the frames
    int16_t videoFps = 25;      // "/FPS", 1 to 60
    int16_t renderAtOnce = 0;   // "/K": render at start-up with no window, then end
    int16_t startInWarp = 0;    // "/W": start in warp mode
    std::string meshFile;       // "/M": a mesh file loaded at start-up
    int16_t autoMeshLines = 0;  // "/AUTO N": an N x N mesh, mesh 2 matched (0: not given)
    int16_t faceMeshes = 0;     // "/FACE": meshes from the pictures' faces at start-up

    // Where the output goes and how the pictures come in.
    std::string outputDirWord;  // "/O": the output directory as typed (empty: not given)
    int16_t noFrameFiles = 0;   // "/NOTGA": with /MP4 or /GIF, the videos only
    int16_t fitPicture = 0;     // "/FIT": the after picture letterboxed, not stretched
    int16_t noExif = 0;         // "/NOEXIF": JPEG pictures as stored, not as viewers show them
};

extern Settings settings;
