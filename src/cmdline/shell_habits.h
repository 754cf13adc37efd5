// What a user of a POSIX shell tries first: --help and --version, and a path written with
// forward slashes, which the command line reads as options.
#pragma once

// Pass 1: "--help" shows the banner and the brief help, "--version" the banner; both end the
// run with status 0. Any other text is left alone (false). A file of that name is still listed
// as ".\--help".
bool take_long_option(const char* text);

// The line to print after "Illegal argument: <option>" when the command-line word that the
// option was cut from names an existing file or folder: how to write that path so that it is
// read as one ("To list /usr/include, write 'C:\usr\include' or '\usr\include'.\n"). Returns
// "" when no such word exists. The text stays valid until the next call.
const char* path_hint(const char* option_text);
