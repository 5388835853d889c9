/*
 * Ends the run when working memory is exhausted, leaving graphics first so that the message lands
 * on a text screen.
 */
#include "app/out_of_memory.h"

#include "app/exit_codes.h"
#include "app/program_end.h"
#include "platform/terminal.h"
#include "ui/video_modes.h"

void OutOfMemory() {
    ReturnToTextMode();
    platform::TextPrint("\nError allocating memory\n\n");
    platform::TextPrint("TARVIK needs at least 600k of conventional memory to run correctly!\n ");
    EndProgram(kExitOutOfMemory);
}
