/*
 * Keeps the directory aliases in a height-balanced search tree and substitutes them into path
 * arguments. Text from a file, from a single string or from a shared block is split into name and
 * replacement here, and each route ends in define_alias, which expands environment variables once
 * and inserts a node. apply_alias later looks up the start of a path through find_alias. The tree
 * hangs on one global root without a lock, so definitions, lookups and the release must not
 * overlap in time, and a pointer from find_alias is dead after release_aliases.
 */
#include "sources/aliases.h"

#include <cstdint>
#include <cstring>

#include "control/ascii.h"
#include "control/console_output.h"
#include "control/failure.h"
#include "control/memory.h"
#include "platform/process.h"
#include "platform/shared_memory.h"

namespace {

// The alias table: a balanced search tree by name, so that a file of many sorted definitions
// neither degrades into a list nor recurses deeply.
struct AliasNode {
  // The node owns both texts, and release_tree frees them with it; the name includes its colon.
  char* name;
  char* replacement;
  AliasNode* left;
  AliasNode* right;
  // Levels of the subtree: 1 for a leaf, while a missing child counts as 0.
  int height;
};

AliasNode* g_aliases = nullptr;

int height(const AliasNode* node) {
  return node ? node->height : 0;
}

void update_height(AliasNode* node) {
  int left = height(node->left);
  int right = height(node->right);
  node->height = (left > right ? left : right) + 1;
}

// Lifts the left child, which must exist, above `node` and returns it; the caller has to store the
// result where `node` hung. The child's right subtree holds the names between the two, so moving
// it under `node` keeps the order.
AliasNode* rotate_right(AliasNode* node) {
  AliasNode* top = node->left;
  node->left = top->right;
  top->right = node;
  // `node` now lies below `top`, so its height must be right before the height of `top` is
  // computed from it.
  update_height(node);
  update_height(top);
  return top;
}

AliasNode* rotate_left(AliasNode* node) {
  AliasNode* top = node->right;
  node->right = top->left;
  top->left = node;
  update_height(node);
  update_height(top);
  return top;
}

// Keeps sibling subtrees within one level of each other and returns the new top. Defining a:, b:,
// c: in this order leaves a: with heights 0 and 2, a balance of -2, and rotate_left puts b: on
// top.
AliasNode* rebalance(AliasNode* node) {
  update_height(node);
  int balance = height(node->left) - height(node->right);
  if (balance > 1) {
    // A left child that leans right would carry its excess to the other side in a single rotation,
    // so it is turned first.
    if (height(node->left->left) < height(node->left->right)) node->left = rotate_left(node->left);
    return rotate_right(node);
  }
  if (balance < -1) {
    if (height(node->right->right) < height(node->right->left))
      node->right = rotate_right(node->right);
    return rotate_left(node);
  }
  return node;
}

// Inserts `node` below `root` (its name is known to be new); the depth is logarithmic.
AliasNode* insert(AliasNode* root, AliasNode* node) {
  if (!root) return node;
  if (strcasecmp_ascii(node->name, root->name) < 0)
    root->left = insert(root->left, node);
  else
    root->right = insert(root->right, node);
  // Runs at each level on the way back up, because the new node may have raised the subtrees along
  // its path.
  return rebalance(root);
}

void release_tree(AliasNode* node) {
  while (node) {
    release_tree(node->left);
    // Read before the node is freed; looping to the right leaves recursion for the left side only.
    AliasNode* right = node->right;
    counted_free(node->name);
    counted_free(node->replacement);
    counted_free(node);
    node = right;
  }
}

[[noreturn]] void out_of_memory() {
  print_message("Out of memory\n");
  fatal_exit();
}

// A counted text that grows as it is appended to.
struct GrowingText {
  char* text = nullptr;
  size_t length = 0;
  size_t capacity = 0;

  // Reserves a byte for the terminator beyond `length`, so `text` is a C string after each call.
  // `piece` must not point into `text`, which the reallocation may move. The caller releases
  // `text` with counted_free.
  void append(const char* piece, size_t count) {
    if (length + count + 1 > capacity) {
      size_t grown = length + count + 1 + 1024;
      void* block = counted_realloc(text, grown);
      if (!block) out_of_memory();
      text = static_cast<char*>(block);
      capacity = grown;
    }
    std::memcpy(text + length, piece, count);
    length += count;
    text[length] = '\0';
  }
};

// The replacement with its variable references expanded, as a counted text.
char* expand_variables(const char* replacement) {
  GrowingText out;
  // Forces the first allocation (0 + 0 + 1 exceeds a capacity of 0, giving 1025 bytes), so an
  // empty replacement yields "" and not nullptr.
  out.append("", 0);
  const char* p = replacement;
  while (*p) {
    const char* percent = std::strchr(p, '%');
    if (!percent) {
      out.append(p, std::strlen(p));
      break;
    }
    out.append(p, static_cast<size_t>(percent - p));
    bool bracket = percent[1] == '[';
    const char* start = percent + (bracket ? 2 : 1);
    const char* end = std::strchr(start, bracket ? ']' : '%');
    if (!end) end = start + std::strlen(start);
    size_t length = static_cast<size_t>(end - start);
    char* name = static_cast<char*>(counted_alloc_zeroed(length + 1));
    std::memcpy(name, start, length);
    // An empty name, as in "%%", is not looked up and gives nothing.
    const char* value = length ? environment_value(name) : nullptr;
    if (value) out.append(value, std::strlen(value));
    counted_free(name);
    // Steps over the closing mark; after an unterminated reference `end` is the terminator, and
    // staying on it ends the loop.
    p = *end ? end + 1 : end;
  }
  return out.text;
}

bool is_separator(char c) {
  return c == '=' || c == ' ' || c == '\t';
}

// One examined line of alias text. Returns false when the line ends the reading.
bool define_from_line(char* line, size_t length) {
  size_t separator = 0;
  while (separator < length && !is_separator(line[separator])) ++separator;
  // Tested before the zero case, so that an empty line, where both are 0, is skipped and does not
  // end the reading.
  if (separator == length) return true;
  if (separator == 0) return false;
  // In "proj:=C:\work" the separator is at 5 and the colon at 4; cutting at 5 leaves the name
  // "proj:", and the replacement becomes "C:\work\".
  if (line[separator - 1] != ':') return true;
  char* replacement = line + separator + 1;
  while (*replacement == ' ' || *replacement == '\t') ++replacement;
  bool has_backslash = line[length - 1] == '\\';
  line[separator] = '\0';
  GrowingText value;
  value.append(replacement, std::strlen(replacement));
  if (!has_backslash) value.append("\\", 1);
  define_alias(line, value.text);
  counted_free(value.text);
  return true;
}

// Examines `line` (`length` bytes up to, not including, its line feed). Returns false when it
// ends the reading.
bool examine_line(char* line, size_t length) {
  size_t examined = 0;
  while (examined < length && line[examined] != '\r' && line[examined] != '\n') ++examined;
  if (examined > MAX_ALIAS_LINE) return true;
  line[examined] = '\0';
  return define_from_line(line, std::strlen(line));
}

void load_from_file(FILE* file) {
  char line[MAX_ALIAS_LINE + 2];
  for (;;) {
    // The bytes before the line's first carriage return are counted to the line feed but only
    // the head is kept: the tail of an over-long line is read and dropped with it, never taken
    // for a line of its own.
    size_t examined = 0;
    bool cut = false;
    // An int, since a char could not tell EOF from a byte of the text.
    int c;
    while ((c = std::getc(file)) != EOF && c != '\n') {
      if (c == '\r') cut = true;
      if (cut) continue;
      // Index 518 may still be written, but `examined` is then 519 and the line is dropped below;
      // counting goes on without storing.
      if (examined <= MAX_ALIAS_LINE) line[examined] = static_cast<char>(c);
      ++examined;
    }
    if (c == EOF && examined == 0 && !cut) return;
    if (examined <= MAX_ALIAS_LINE) {
      line[examined] = '\0';
      if (!define_from_line(line, std::strlen(line))) return;
    }
    if (c == EOF) return;
  }
}

}  // namespace

void load_aliases(FILE* file, const char* single) {
  if (file) {
    load_from_file(file);
    return;
  }
  if (!single) return;
  char line[MAX_ALIAS_LINE + 2];
  size_t length = std::strlen(single);
  // Keeps one character more than the limit, so that examine_line can still recognise an over-long
  // text: 600 characters become 519, which exceeds 518, and nothing is defined.
  if (length > MAX_ALIAS_LINE + 1) length = MAX_ALIAS_LINE + 1;
  std::memcpy(line, single, length);
  line[length] = '\0';
  examine_line(line, length);
}

void define_alias(const char* name, const char* replacement) {
  if (find_alias(name)) return;
  AliasNode* node = static_cast<AliasNode*>(counted_alloc_zeroed(sizeof(AliasNode)));
  node->name = counted_strdup(name);
  node->replacement = expand_variables(replacement);
  // A new node is a leaf; its zeroed links already say that it has no children.
  node->height = 1;
  g_aliases = insert(g_aliases, node);
}

const char* find_alias(const char* name) {
  for (AliasNode* node = g_aliases; node;) {
    int order = strcasecmp_ascii(name, node->name);
    if (order == 0) return node->replacement;
    node = order < 0 ? node->left : node->right;
  }
  return nullptr;
}

void load_shared_aliases() {
  const char* user = environment_value("USERNAME");
  if (!user) return;
  char object[300];
  if (bounded_format(object, sizeof object, "SharememUAlias%s", user) >= sizeof object - 1) return;
  SharedView view;
  if (!open_shared_view(object, &view)) return;
  size_t units = view.size / 2;
  // A private copy lets the view be closed before parsing, and later writes by the other process
  // cannot change the text under the loops.
  uint16_t* text = static_cast<uint16_t*>(counted_alloc_zeroed(units * 2 + 2));
  if (units) std::memcpy(text, view.data, units * 2);
  close_shared_view(&view);
  for (size_t start = 0; start < units;) {
    size_t end = start;
    while (end < units && text[end] != 0) ++end;
    // A string that the block cuts off is not taken: its writer may not have finished it.
    if (end == units || end == start) break;
    size_t equals = start;
    while (equals < end && text[equals] != '=') ++equals;
    if (equals == end || equals == start) break;
    if (text[equals - 1] == ':') {
      size_t name_units = equals - start;
      size_t value_units = end - equals - 1;
      char* name = static_cast<char*>(counted_alloc_zeroed(name_units * 3 + 1));
      // A UTF-16 unit takes at most 3 bytes in UTF-8; the two extra bytes are for the added
      // backslash and the terminator.
      char* value = static_cast<char*>(counted_alloc_zeroed(value_units * 3 + 2));
      wide_to_ansi(text + start, name_units, name, name_units * 3 + 1);
      size_t length = wide_to_ansi(text + equals + 1, value_units, value, value_units * 3 + 1);
      if (length == 0 || value[length - 1] != '\\') std::strcat(value, "\\");
      define_alias(name, value);
      counted_free(name);
      counted_free(value);
    }
    start = end + 1;
  }
  counted_free(text);
}

AliasResult apply_alias(const char* path, char* out, size_t size) {
  if (!g_aliases || path[0] == ':') return ALIAS_NONE;
  const char* colon = std::strchr(path, ':');
  // Fewer than two characters before the colon means a drive such as "C:", which is left alone.
  if (!colon || colon - path < 2) return ALIAS_NONE;
  size_t name_length = static_cast<size_t>(colon - path) + 1;
  char name[MAX_ALIAS_LINE + 2];
  if (name_length > MAX_ALIAS_LINE) return ALIAS_NONE;
  std::memcpy(name, path, name_length);
  name[name_length] = '\0';
  const char* replacement = find_alias(name);
  if (!replacement) return ALIAS_NONE;
  size_t first = std::strlen(replacement);
  size_t rest = std::strlen(colon + 1);
  // "proj:src" with "C:\work\" needs 8 + 3 + 1 = 12 bytes. `out` must not overlap `path`, as the
  // replacement is written before the rest is read.
  if (first + rest + 1 > size) return ALIAS_TOO_LONG;
  std::memcpy(out, replacement, first);
  std::memcpy(out + first, colon + 1, rest + 1);
  return ALIAS_APPLIED;
}

void release_aliases() {
  release_tree(g_aliases);
  g_aliases = nullptr;
}
