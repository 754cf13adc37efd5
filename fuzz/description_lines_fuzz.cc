// Writes the input as a folder's DESCRIPT.ION and asks for the names of its lines in reverse
// order, twice each, and for a name it lacks. Every answer must be the description of the first
// line for that name (names compared without regard to ASCII case), as a reference map built
// from the same lines in file order says, however the lazy reader got there.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "facts/descriptions.h"

namespace {

std::string folded(const std::string& text) {
  std::string out = text;
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return out;
}

struct Folder {
  std::string native;   // "/tmp/molquen-fuzz-N/"
  std::string windows;  // "\tmp\molquen-fuzz-N\"
};

const Folder& folder() {
  // Never destroyed, so that the clean-up at exit still finds its names.
  static Folder& f = *[] {
    Folder* made_folder = new Folder;
    Folder& made = *made_folder;
    made.native = "/tmp/molquen-description-fuzz-" + std::to_string(getpid()) + "/";
    mkdir(made.native.c_str(), 0700);
    // The folder goes with the process; the replay driver and libFuzzer both end by exit.
    std::atexit([] {
      std::remove((folder().native + "DESCRIPT.ION").c_str());
      rmdir(folder().native.c_str());
    });
    made.windows = made.native;
    for (char& c : made.windows)
      if (c == '/') c = '\\';
    return made_folder;
  }();
  return f;
}

// The lines as the reader takes them: pieces of at most DESCRIPTION_LINE_CHARS bytes, each
// ending at a line feed.
std::vector<std::string> pieces(const uint8_t* data, size_t size) {
  std::vector<std::string> out;
  std::string piece;
  for (size_t i = 0; i < size; ++i) {
    piece += static_cast<char>(data[i]);
    if (data[i] == '\n' || piece.size() == DESCRIPTION_LINE_CHARS) {
      out.push_back(piece);
      piece.clear();
    }
  }
  if (!piece.empty()) out.push_back(piece);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Folder& f = folder();
  std::string file = f.native + "DESCRIPT.ION";
  FILE* out = std::fopen(file.c_str(), "wb");
  if (!out) return 0;
  std::fwrite(data, 1, size, out);
  std::fclose(out);

  std::map<std::string, std::string> first;  // folded name -> description
  std::vector<std::string> names;
  for (std::string& piece : pieces(data, size)) {
    const char* name;
    const char* description;
    if (!split_description_line(piece.data(), &name, &description)) continue;
    names.push_back(name);
    first.emplace(folded(name), description);
  }
  for (size_t i = names.size(); i-- > 0;) {
    for (int pass = 0; pass < 2; ++pass) {
      std::string asked = pass ? folded(names[i]) : names[i];
      const char* got = find_description("C:", f.windows.c_str(), asked.c_str());
      if (first[folded(names[i])] != got) std::abort();
    }
  }
  const char* missing = "\x01no such name\x02";
  if (!first.count(folded(missing)) && *find_description("C:", f.windows.c_str(), missing))
    std::abort();
  reset_descriptions();
  return 0;
}
