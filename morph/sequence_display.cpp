/*
 * Defines the one table of display functions that callers share.
 */
#include "morph/sequence_display.h"

SequenceDisplay sequenceDisplay;
