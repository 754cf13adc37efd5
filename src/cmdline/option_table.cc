/*
 * Maps an option letter to the functions that interpret it, through one constant table and a
 * linear search. The search hands back a whole row, so running the handlers is left to the caller.
 * A handler returning OPTION_NOT_MINE leaves the form to the next one in its row: "/S:5" is
 * declined by option_size, which refuses values starting with a digit. Rows with fewer than four
 * handlers are padded with null pointers, but the 'D' row fills all four slots and has no null
 * terminator.
 */
#include "cmdline/option_table.h"

#include "cmdline/option_handlers.h"

// Every option letter with the handlers that take its forms, tried in order. A letter whose
// forms are all refused by its handlers is an illegal argument.
static const OptionLetter OPTION_LETTERS[] = {
    {'?', {option_help}},
    {'A', {option_attributes}},
    {'[', {option_pattern_range}},
    {'B', {option_base_folders, option_bare}},
    {'(', {option_format}},
    {'{', {option_format}},
    {'C', {option_compression}},
    {'.', {option_junction_targets, option_aliases}},
    {'D', {option_error_codes, option_duty_cycle, option_debug_letters, option_color_disabled}},
    {'~', {option_short_names}},
    {'E', {option_error_level, option_upper_case}},
    {'>', {option_output}},
    {'F', {option_path_display, option_ftp}},
    {'_', {option_fragments}},
    {'G', {option_cluster_size}},
    {',', {option_wait_line}},
    {'H', {option_hide_dots}},
    {'=', {option_line_pattern, option_latest}},
    {'I', {option_unique_id}},
    {'!', {option_show_hidden_errors}},
    {'J', {option_justify}},
    {'#', {option_name_length}},
    {'K', {option_header_or_cluster}},
    {'@', {option_links}},
    {'L', {option_lower_case}},
    {'*', {option_list_all, option_ftp_path_chars}},
    {'M', {option_summary}},
    {':', {option_streams}},
    {'N', {option_exclusion_name, option_recursion_words, option_hex_names_and_words}},
    {'+', {option_pause_always, option_descriptions_and_color_codes}},
    {'O', {option_sort}},
    {'&', {option_duplicates}},
    {'P', {option_pause_screen, option_search_patterns}},
    {'\\', {option_named_folders, option_folder_columns}},
    {'Q', {option_owner_or_quotes}},
    {'-', {option_pause_never, option_junctions, option_negated_columns}},
    {'R', {option_regex_mode, option_colors}},
    {'3', {option_crc32}},
    {'S', {option_recursion, option_size}},
    {'5', {option_md5}},
    {'T', {option_times}},
    {'U', {option_summary_only}},
    {'V', {option_vertical}},
    {'W', {option_wide}},
    {'X', {option_short_name_column}},
    {'Y', {option_statistics}},
    {'Z', {option_truncate_names}},
};
// Adding or dropping a row fails the build until this count is changed too; a repeated letter
// would still pass.
static_assert(sizeof(OPTION_LETTERS) / sizeof(OPTION_LETTERS[0]) == 47, "47 option letters");

// Compares exactly, so 'S' finds its row but 's' yields nullptr. The returned row has static
// storage and must not be freed.
const OptionLetter* find_option_letter(char letter) {
  // Iterating by reference matters, since a copied entry's address would dangle after return.
  for (const OptionLetter& entry : OPTION_LETTERS)
    if (entry.letter == letter) return &entry;
  return nullptr;
}
