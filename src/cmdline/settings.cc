/*
 * Defines the shared settings record and the built-in texts, recognised elsewhere by address.
 */
#include "cmdline/settings.h"

Settings g_settings;

const char DEFAULT_SORT_ORDER[] = "GNEP";
const char DEFAULT_TIME_FIELDS[] = "W";
