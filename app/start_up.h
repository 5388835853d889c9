#pragma once

// The program's entry: command line, expanded-memory check, images, screen, main loop.
[[noreturn]] void StartUp(int argc, char** argv);
