// The program's exit codes, so that a script can tell how a run ended.
#pragma once

constexpr int kExitQuit = 0;          // the user quit, or asked only for help or the version
constexpr int kExitRendered = 0;      // /K: every frame and animation asked for was made
constexpr int kExitStartUp = 1;       // usage, options, memory manager, fonts, mouse, TGA refused,
                                      // a /M mesh file that cannot be used
constexpr int kExitRenderFailed = 1;  // /K: a failure that no other code names
constexpr int kExitScriptFile = 2;    // the input script cannot be read
constexpr int kExitScriptEnded = 3;   // the input script ran out or stalled
constexpr int kExitPictureUnreadable = 4;  // a picture cannot be opened (missing, a directory)
constexpr int kExitGifRefused = 5;         // a GIF picture is refused or damaged
constexpr int kExitVideoMode = 6;          // no usable video mode
constexpr int kExitOutOfMemory = 7;        // working memory exhausted
constexpr int kExitNoFace = 8;             // /FACE /K: a picture shows no face fit to be used
constexpr int kExitFacesUnavailable = 9;   // /FACE /K: dlib or its landmark model is missing
constexpr int kExitNoAutoMesh = 10;        // /AUTO under /K: the pictures could not be matched
