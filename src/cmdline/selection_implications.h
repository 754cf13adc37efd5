// What the selection and search options imply for other settings once all options are read.
#pragma once

// A folder count or folder size display without a recursion depth walks every level; the
// pattern search lists unsorted while the sort order is still "GNEP". Runs once after pass 1,
// before the output settings are validated.
void apply_selection_implications();
