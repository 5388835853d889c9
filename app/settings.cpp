/*
 * Defines the one settings object, which starts from its default member values.
 */
#include "app/settings.h"

Settings settings;
