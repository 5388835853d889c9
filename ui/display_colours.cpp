/*
 * Defines both colour tables, which hold zeros until they are filled.
 */
#include "ui/display_colours.h"

uint8_t LeftColours[62][3] = {};
uint8_t RightColours[62][3] = {};
