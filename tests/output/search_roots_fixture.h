// Test help: lists search roots as the walker records them ("C:" and "\dir\").
#pragma once
#include <utility>
#include <vector>

#include "control/memory.h"
#include "discovery/walk.h"

inline void add_search_roots(const std::vector<std::pair<const char*, const char*>>& roots) {
  SearchRoot** link = &g_search_roots;
  while (*link) link = &(*link)->next;
  for (const auto& [drive, folder] : roots) {
    SearchRoot* root = static_cast<SearchRoot*>(counted_alloc_zeroed(sizeof(SearchRoot)));
    root->drive = counted_strdup(drive);
    root->folder = counted_strdup(folder);
    *link = root;
    link = &root->next;
  }
}
