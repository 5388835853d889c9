// The one-line text entry: at most 13 characters, upper-cased, ended with Enter.
#pragma once

constexpr int kEditTextLimit = 13;

// buffer holds at least kEditTextLimit + 1 bytes; it starts empty. The text is drawn at layout
// (x, y) as it is typed.
void EditText(char* buffer, int x, int y);
