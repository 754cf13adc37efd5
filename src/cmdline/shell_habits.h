// What a user of a POSIX shell tries first: --help and --version, and a path written with
// forward slashes, which the command line reads as options.
#pragma once

// Pass 1: "--help" shows the banner and the brief help, "--version" the banner; both end the
// run with status 0. Any other text is left alone (false). A file of that name is still listed
// as ".\--help".
bool take_long_option(const char* text);

// The line that a usage error prints after its message when a word of the command line begins
// with "/" and names an existing file or folder: the shell passed a path with forward slashes,
// which the command line reads as options. It tells how to write that path ("To list
// /usr/include, write 'C:\usr\include' or '\usr\include'.\n"). Returns "" when no word
// names one. The text stays valid until the next call.
const char* path_hint();
