#include "cmdline/option_table.h"

#include "cmdline/option_handlers.h"

// Every option letter with the handlers that take its forms, tried in order. A letter whose
// forms are all refused by its handlers is an illegal argument.
static const OptionLetter OPTION_LETTERS[] = {
    {'?', {option_help}},
    {'A', {}},
    {'[', {}},
    {'B', {}},
    {'(', {}},
    {'{', {}},
    {'C', {}},
    {'.', {}},
    {'D', {option_debug_letters}},
    {'~', {}},
    {'E', {}},
    {'>', {option_output}},
    {'F', {}},
    {'_', {}},
    {'G', {}},
    {',', {}},
    {'H', {}},
    {'=', {}},
    {'I', {}},
    {'!', {}},
    {'J', {}},
    {'#', {}},
    {'K', {}},
    {'@', {}},
    {'L', {}},
    {'*', {}},
    {'M', {}},
    {':', {}},
    {'N', {}},
    {'+', {option_pause_always}},
    {'O', {}},
    {'&', {}},
    {'P', {option_pause_screen}},
    {'\\', {}},
    {'Q', {}},
    {'-', {option_pause_never}},
    {'R', {}},
    {'3', {}},
    {'S', {}},
    {'5', {}},
    {'T', {}},
    {'U', {}},
    {'V', {}},
    {'W', {}},
    {'X', {}},
    {'Y', {}},
    {'Z', {}},
};
static_assert(sizeof(OPTION_LETTERS) / sizeof(OPTION_LETTERS[0]) == 47, "47 option letters");

const OptionLetter* find_option_letter(char letter) {
  for (const OptionLetter& entry : OPTION_LETTERS)
    if (entry.letter == letter) return &entry;
  return nullptr;
}
