// The program's version and source stamp, shown in the banner.
#pragma once

#define MOLQUEN_VERSION "6.40"
#define MOLQUEN_SOURCE_STAMP "Source modified Tue Dec 22 2026"
