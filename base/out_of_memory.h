#pragma once

// The one exit for exhausted working memory: text mode, the two lines, exit code 7.
[[noreturn]] void OutOfMemory();
// Every allocation of the C++ library that finds no memory ends through OutOfMemory too,
// instead of an uncaught exception.
void InstallOutOfMemoryHandler();
