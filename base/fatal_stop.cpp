/*
 * Switches to text mode before printing, so that the message can be read, and can hold it there
 * for a key before EndProgram.
 */
#include "base/fatal_stop.h"

#include "base/program_end.h"
#include "base/text_mode.h"
#include "platform/keyboard.h"
#include "platform/terminal.h"

void FatalStop(const std::string& message, int exitCode, bool waitForKey) {
    ReturnToTextMode();
    platform::TextPrint(message.c_str());
    if (waitForKey) platform::ReadKey();
    EndProgram(exitCode);
}
