// The option handlers, grouped by the file that holds them. Each takes the forms of its letter
// that it knows (OPTION_TAKEN) and leaves the others (OPTION_NOT_MINE); a form it knows with a
// value it refuses ends the run with its own message.
#pragma once
#include "cmdline/dispatcher.h"

// options_control.cc: output, pauses, diagnostics and help.
OptionResult option_help(const OptionArg& option);           // /? and its values
OptionResult option_debug_letters(const OptionArg& option);  // /D:letters
OptionResult option_pause_screen(const OptionArg& option);   // /P
OptionResult option_pause_always(const OptionArg& option);   // /+P
OptionResult option_pause_never(const OptionArg& option);    // /-P
OptionResult option_output(const OptionArg& option);         // />n, />:file

// options_duty.cc: statistics, the duty cycle and the priorities.
OptionResult option_statistics(const OptionArg& option);  // /Y, /Y:T, /Y:P, /Y:S
OptionResult option_duty_cycle(const OptionArg& option);  // /D:run,sleep[,class[,thread]]

// options_selection.cc: attributes, pattern lists, ranges, base folders and matching switches.
OptionResult option_attributes(const OptionArg& option);       // /A, /A:letters
OptionResult option_pattern_range(const OptionArg& option);    // /[!, /[D, /[S, /[\ .
OptionResult option_exclusion_name(const OptionArg& option);   // /N:, /NP:, /Ntext
OptionResult option_line_pattern(const OptionArg& option);     // /=:pattern, /=:!pattern
OptionResult option_search_patterns(const OptionArg& option);  // /P:, /PathExt, /Path[E|R]
OptionResult option_base_folders(const OptionArg& option);     // /B:folders
OptionResult option_regex_mode(const OptionArg& option);       // /R, /R:*
OptionResult option_short_names(const OptionArg& option);      // /~
OptionResult option_list_all(const OptionArg& option);         // /* alone
OptionResult option_named_folders(const OptionArg& option);    // /\ alone

// options_aliases.cc: the directory aliases.
OptionResult option_aliases(const OptionArg& option);  // /.:?def, /.:-, /.:file, /.:

// options_ftp.cc: FTP credentials, the wait line and the FTP path characters.
OptionResult option_ftp(const OptionArg& option);             // /FTP:U, /FTP:P and their values
OptionResult option_wait_line(const OptionArg& option);       // /, and /,:ms
OptionResult option_ftp_path_chars(const OptionArg& option);  // /*:abc

// options_recursion.cc: recursion depth and start, junctions, hidden folders.
OptionResult option_recursion(const OptionArg& option);        // /S, /S:n, /S:+n
OptionResult option_junctions(const OptionArg& option);        // /-J, /-L, /-J:n, /-J:+n
OptionResult option_recursion_words(const OptionArg& option);  // /NJ, /ND

// options_display.cc: names, paths, header and summary.
OptionResult option_bare(const OptionArg& option);                 // /B
OptionResult option_path_display(const OptionArg& option);         // /F, /F:type
OptionResult option_junction_targets(const OptionArg& option);     // /.
OptionResult option_upper_case(const OptionArg& option);           // /E
OptionResult option_lower_case(const OptionArg& option);           // /L
OptionResult option_justify(const OptionArg& option);              // /J
OptionResult option_owner_or_quotes(const OptionArg& option);      // /Q, /Q:A, /Q:N, /Q:S
OptionResult option_hide_dots(const OptionArg& option);            // /H
OptionResult option_summary_only(const OptionArg& option);         // /U
OptionResult option_short_name_column(const OptionArg& option);    // /X
OptionResult option_unique_id(const OptionArg& option);            // /I
OptionResult option_hex_names_and_words(const OptionArg& option);  // /N, /NB /NE /NF /NH /NS /NV
OptionResult option_name_length(const OptionArg& option);          // /#
OptionResult option_links(const OptionArg& option);                // /@
OptionResult option_streams(const OptionArg& option);              // /:, /:-G
OptionResult option_fragments(const OptionArg& option);            // /_, /_:P, /_:N
OptionResult option_latest(const OptionArg& option);               // /=
OptionResult option_folder_columns(const OptionArg& option);       // /\:#, /\:S
OptionResult option_truncate_names(const OptionArg& option);       // /Z, /Z:n
OptionResult option_header_or_cluster(const OptionArg& option);    // /K, /K:A, /K:n
OptionResult option_summary(const OptionArg& option);              // /M, /M:N L 1 A T

// options_columns.cc: the output format and the size, checksum and compression columns.
OptionResult option_format(const OptionArg& option);           // /(format), /{format}
OptionResult option_size(const OptionArg& option);             // /S:abbreviation, /S:*, /SHA:n
OptionResult option_crc32(const OptionArg& option);            // /3
OptionResult option_md5(const OptionArg& option);              // /5
OptionResult option_compression(const OptionArg& option);      // /C, /C:P B N
OptionResult option_cluster_size(const OptionArg& option);     // /G, /G:n, /G:?n
OptionResult option_negated_columns(const OptionArg& option);  // /-C, /-S, /-T

// options_layout.cc: wide and vertical layouts, version strings and duplicates.
OptionResult option_wide(const OptionArg& option);        // /W, /W:n, /W:-n, /W:+n, /W=
OptionResult option_vertical(const OptionArg& option);    // /V, /V:n, /V:type
OptionResult option_duplicates(const OptionArg& option);  // /&, /&-..., /&:kind, /&:@n

// options_times.cc: the time letters and the attribute column.
OptionResult option_times(const OptionArg& option);  // /T, /T+..., /T-, /T:format

// options_colors.cc: colouring, the colour-code column and colour sources.
OptionResult option_color_disabled(const OptionArg& option);                // /D, /D-
OptionResult option_descriptions_and_color_codes(const OptionArg& option);  // /+, /+D, /+DX
OptionResult option_colors(const OptionArg& option);  // /R:*ANSI, /R:?def, /R?color, /R:file
// The definition text of one colour-file line: the text after the first "=" of a line that
// begins with ColorDir (either case), with its line end removed in place; nullptr for any other
// line.
char* color_file_definition(char* line);

// options_errors.cc: the error level, the exit levels of system errors, hidden messages.
OptionResult option_error_level(const OptionArg& option);         // /E:kind, /E:n
OptionResult option_error_codes(const OptionArg& option);         // /D:!, /D:!level=codes
OptionResult option_show_hidden_errors(const OptionArg& option);  // /!

// sort_order.cc: the sort order.
OptionResult option_sort(const OptionArg& option);  // /O:order
