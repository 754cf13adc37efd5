/*
 * Each search root is joined into one shared buffer, cut back in place until the query accepts it
 * as a volume root, and then looked up in a list of the roots printed so far. Only a new root gets
 * its volume line and, in the fullest mode, its capability table. The list lives for a single
 * call, so a second call prints the same volumes again. Lines of the header go out through one
 * helper that tells the pager first.
 */
#include "output/volume_header.h"

#include <cstdio>
#include <cstring>

#include "cmdline/settings.h"
#include "control/ascii.h"
#include "control/console_output.h"
#include "control/failure.h"
#include "control/memory.h"
#include "discovery/walk.h"
#include "platform/errors.h"
#include "platform/limits.h"
#include "platform/volume.h"

namespace {

// A header mode that is neither of these two values prints the volume line without the
// capabilities.
constexpr int HEADER_ALL = 3;
constexpr int HEADER_OFF = 1;
constexpr size_t ROOT_BUFFER = MAX_PATH_CHARS + 1;

struct Capability {
  uint32_t flag;
  const char* sentence;
};

// The table's order is the order of the printed lines.
const Capability CAPABILITIES[] = {
    {FILE_CASE_SENSITIVE_SEARCH, "The file system supports case-sensitive file names."},
    {FILE_CASE_PRESERVED_NAMES,
     "The file system preserves the case of file names when it places a name on disk."},
    {FILE_UNICODE_ON_DISK,
     "The file system supports Unicode in file names as they appear on disk."},
    {FILE_PERSISTENT_ACLS, "The file system preserves and enforces ACLs."},
    {FILE_FILE_COMPRESSION, "The file system supports file-based compression."},
    {FILE_VOLUME_QUOTAS, "The file system supports disk quotas."},
    {FILE_SUPPORTS_SPARSE_FILES, "The file system supports sparse files."},
    {FILE_SUPPORTS_REPARSE_POINTS, "The file system supports reparse points."},
    {FILE_VOLUME_IS_COMPRESSED,
     "The specified volume is a compressed volume; for example, a DoubleSpace volume."},
    {FILE_SUPPORTS_OBJECT_IDS, "The file system supports object identifiers."},
    {FILE_SUPPORTS_ENCRYPTION, "The file system supports the Encrypted File System (EFS)."},
    {FILE_NAMED_STREAMS, "The file system supports named streams."},
    {FILE_READ_ONLY_VOLUME, "The specified volume is a read only volume."},
    {FILE_SEQUENTIAL_WRITE_ONCE, "The specified volume supports a single sequential write."},
    {FILE_SUPPORTS_TRANSACTIONS, "The specified volume supports transactions."},
    {FILE_SUPPORTS_HARD_LINKS, "The specified volume supports hard links."},
    {FILE_SUPPORTS_EXTENDED_ATTRIBUTES, "The specified volume supports extended attributes."},
    {FILE_SUPPORTS_OPEN_BY_FILE_ID, "The file system supports open by FileID."},
    {FILE_SUPPORTS_USN_JOURNAL,
     "The specified volume supports update sequence number (USN) journals."},
};
static_assert(sizeof CAPABILITIES / sizeof CAPABILITIES[0] == 19, "19 capabilities are named");

// The volume roots printed so far, upper-cased.
struct ShownRoot {
  // A copy owned by the node, since the caller's buffer is overwritten for the next root.
  char* root;
  ShownRoot* next;
};

// True when `root` was shown before; otherwise remembers it and returns false.
bool shown_before(ShownRoot** shown, const char* root) {
  // Case is ignored, so "c:\" and "C:\" count as one volume.
  for (ShownRoot* node = *shown; node; node = node->next)
    if (strcasecmp_ascii(node->root, root) == 0) return true;
  ShownRoot* node = static_cast<ShownRoot*>(counted_alloc_zeroed(sizeof(ShownRoot)));
  node->root = counted_strdup(root);
  for (char* p = node->root; *p; ++p) *p = ascii_upper(*p);
  node->next = *shown;
  *shown = node;
  return false;
}

void release_shown(ShownRoot* shown) {
  while (shown) {
    // The link is read before the node that holds it is freed.
    ShownRoot* next = shown->next;
    counted_free(shown->root);
    counted_free(shown);
    shown = next;
  }
}

// Every header line is counted for paging with its length before it is printed.
void print_header_line(const char* line) {
  paging_check(static_cast<uint32_t>(std::strlen(line)));
  std::fputs(line, stdout);
}

// Asks for the volume of `root`, shortening it by one component while the query answers that
// it is no volume root ("C:\a\b\" -> "C:\a\" -> "C:\"). Returns false after reporting (under /!)
// a failure or a path that ran out of components.
bool find_volume(VolumeQuery query, char* root, VolumeInfo* info) {
  // The loop ends because each retry has a root at least one character shorter, and a root without
  // a backslash left gives up.
  for (;;) {
    if (query(root, info)) return true;
    // The code is kept at once, before the calls that report it can replace the last error.
    uint32_t code = last_error();
    bool shortened = false;
    if (code == ERROR_DIR_NOT_ROOT) {
      size_t length = std::strlen(root);
      // The trailing backslash has to go first: otherwise the search below would find that one and
      // "C:\a\" would stay as it is. With it gone, the cut falls after the backslash of "C:\".
      if (length && root[length - 1] == '\\') root[--length] = '\0';
      char* separator = std::strrchr(root, '\\');
      if (separator) {
        separator[1] = '\0';
        shortened = true;
      }
    }
    if (!shortened) {
      if (g_settings.show_hidden_errors) {
        paging_check(0);
        // The root was shortened in place, so the message names the last path tried, which need
        // not be the listed folder.
        print_message("Can not get volume information for \"%s\": %s\n", root,
                      format_system_error(code));
      }
      return false;
    }
  }
}

bool is_drive_root(const char* root) {
  char letter = ascii_upper(root[0]);
  // The tests run from left to right and stop at the first mismatch, so an empty or short root is
  // not read past its terminator.
  return letter >= 'A' && letter <= 'Z' && root[1] == ':' && root[2] == '\\' && root[3] == '\0';
}

// Each table entry gets a line, with Y or N for its bit, and bits that the table lacks follow
// together in one hexadecimal line.
void print_capabilities(uint32_t flags) {
  char line[600];
  print_header_line(" File System Capabilities:\n");
  uint32_t named = 0;
  for (const Capability& capability : CAPABILITIES) {
    bounded_format(line, sizeof line, "  %08lX %c %s\n",
                   static_cast<unsigned long>(capability.flag),
                   (flags & capability.flag) ? 'Y' : 'N', capability.sentence);
    print_header_line(line);
    // Collected whether or not the volume has the flag, so that the complement afterwards leaves
    // just the bits without a sentence.
    named |= capability.flag;
  }
  if (flags & ~named) {
    bounded_format(line, sizeof line, "    %08lX\n", static_cast<unsigned long>(flags & ~named));
    print_header_line(line);
  }
}

void print_volume_line(const char* root, const VolumeInfo& info) {
  char line[ROOT_BUFFER + MAX_VOLUME_NAME_CHARS + 128];
  size_t used = is_drive_root(root) ? bounded_format(line, sizeof line, " Volume in drive %c is ",
                                                     ascii_upper(root[0]))
                                    : bounded_format(line, sizeof line, " Volume at %s is ", root);
  // Continues where the first part ended. The serial number is split into halves: 0x1234ABCD
  // prints as 1234:ABCD.
  bounded_format(line + used, sizeof line - used, "%-14s Serial Number: %04X:%04X Type: %s\n",
                 info.name, (info.serial >> 16) & 0xFFFFu, info.serial & 0xFFFFu, info.file_system);
  print_header_line(line);
}

}  // namespace

void print_volume_header_with(VolumeQuery query) {
  if (g_settings.bare || g_settings.header_mode == HEADER_OFF) return;
  char* root = static_cast<char*>(counted_alloc_zeroed(ROOT_BUFFER));
  ShownRoot* shown = nullptr;
  for (SearchRoot* listed = g_search_roots; listed; listed = listed->next) {
    bounded_format(root, ROOT_BUFFER, "%s%s", listed->drive, listed->folder);
    // Cleared for each root, so no facts of the previous volume carry over.
    VolumeInfo info = {};
    // The order matters: the lookup must see the shortened root, or two folders of one volume
    // would count as two volumes. A root that fails is not remembered, so listing it twice reports
    // it twice.
    if (!find_volume(query, root, &info) || shown_before(&shown, root)) continue;
    print_volume_line(root, info);
    // A volume that reports no flags gets no table, rather than one full of N.
    if (g_settings.header_mode == HEADER_ALL && info.flags) print_capabilities(info.flags);
  }
  release_shown(shown);
  counted_free(root);
}

void print_volume_header() {
  print_volume_header_with(volume_information);
}
