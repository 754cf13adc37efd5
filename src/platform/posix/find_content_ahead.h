// The search's side of the content jobs (platform/content_ahead.h): the hooks that the search
// calls when it learns the names of a folder ahead of its caller, and the workers' share.
//
// Every entry that a search can return ahead gets a content index: the entries read ahead by a
// worker first (their place in the replay), then the names handed to a status window, in the
// order they were handed. The search notes the index of the entry it returned last, and the
// caller's take finds that entry's slot.
#pragma once
#include <cstddef>
#include <cstdint>

struct FindSearch;
struct ContentQueue;

constexpr uint32_t NO_CONTENT = UINT32_MAX;

// At the open of the native `folder`: gives the search a queue when a job is registered.
void begin_content_queue(FindSearch* search, const char* folder);
// After a worker read the search's first entries into its replay: slots for its regular files.
void note_content_replay(FindSearch* search);
// For each name handed to the search's status window, and once after a batch of them.
void note_content_name(FindSearch* search, const char* name, size_t length, unsigned char type);
void publish_content_names(FindSearch* search);
// The entry returned comes from the status window (the next index of its names).
void content_taken_from_window(FindSearch* search);
// Frees the queue with the results left in it (waiting for jobs still running on it).
void release_content_queue(FindSearch* search);

// For the workers: true when jobs wait (`urgent`: so many that they go before reading more
// folders ahead); run_content_ahead runs a few of them, false when there was none.
bool content_ahead_claimable(bool urgent);
bool run_content_ahead();
