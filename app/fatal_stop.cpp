/*
 * Returns to text mode before printing, so that the message lands on the text screen, then ends
 * the program.
 */
#include "app/fatal_stop.h"

#include "app/program_end.h"
#include "platform/keyboard.h"
#include "platform/terminal.h"
#include "ui/video_modes.h"

void FatalStop(const std::string& message, int exitCode, bool waitForKey) {
    ReturnToTextMode();
    platform::TextPrint(message.c_str());
    if (waitForKey) platform::ReadKey();
    EndProgram(exitCode);
}
