#pragma once

// The one exit for exhausted working memory: text mode, the two lines, exit code 7.
[[noreturn]] void OutOfMemory();
