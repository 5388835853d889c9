/*
 * Defines the one settings object that base/settings.h declares for the whole program.
 */
#include "base/settings.h"

Settings settings;
