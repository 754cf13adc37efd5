// Builds small PE programs and DLLs with a resource script of the test's choosing, through the
// mingw-w64 resource compiler and linker, for the tests of the version reader and column.
#pragma once
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

enum class PeKind { PE32_PLUS_PROGRAM, PE32_PROGRAM, PE32_PLUS_DLL };

// The tools of one target: "x86_64-w64-mingw32" or "i686-w64-mingw32".
inline const char* pe_tool_prefix(PeKind kind) {
  return kind == PeKind::PE32_PROGRAM ? "i686-w64-mingw32" : "x86_64-w64-mingw32";
}

// Why PE files cannot be built here, or "" when the tools are installed.
inline std::string pe_tools_missing() {
  for (const char* prefix : {"x86_64-w64-mingw32", "i686-w64-mingw32"}) {
    for (const char* tool : {"windres", "gcc"}) {
      std::string command = std::string("command -v ") + prefix + "-" + tool + " >/dev/null 2>&1";
      if (std::system(command.c_str()) != 0)
        return std::string(prefix) + "-" + tool +
               " is not installed (packages binutils-mingw-w64-*, g++-mingw-w64-*)";
    }
  }
  return "";
}

// Compiles `rc` (UTF-8; empty for no resources at all) and links a program or DLL of `kind` in
// `folder`, written to `folder`/`name` (which needs an extension: the linker adds ".exe" to a
// name without one). Returns false with the tools' output in `log`.
inline bool build_pe(const std::string& folder, const std::string& name, const std::string& rc,
                     PeKind kind, std::string* log) {
  std::string base = folder + "/" + name;
  std::ofstream(base + ".c") << "void start(void) {}\nvoid _start(void) {}\n";
  std::string prefix = pe_tool_prefix(kind);
  std::string objects = base + ".c";
  std::string command;
  if (!rc.empty()) {
    std::ofstream(base + ".rc") << rc;
    command = prefix + "-windres -c 65001 '" + base + ".rc' -O coff -o '" + base + ".o' && ";
    objects += "' '" + base + ".o";
  }
  const char* entry = kind == PeKind::PE32_PLUS_DLL  ? "-shared -Wl,-e,0 "
                      : kind == PeKind::PE32_PROGRAM ? "-Wl,-e,_start "
                                                     : "-Wl,-e,start ";
  command += prefix + "-gcc -Os -s -nostdlib " + entry + "'" + objects + "' -o '" + base + "'";
  command = "(" + command + ") > '" + base + ".log' 2>&1";
  int status = std::system(command.c_str());
  std::ifstream in(base + ".log");
  std::stringstream text;
  text << in.rdbuf();
  *log = command + "\n" + text.str();
  struct stat st;
  return status == 0 && stat(base.c_str(), &st) == 0;
}

// A version resource with the given translation list (e.g. "0x409, 1200") and string tables,
// each written as the block's "LLLLCCCC" key followed by its VALUE lines.
inline std::string version_rc(const std::string& translations, const std::string& tables) {
  return "1 VERSIONINFO\nFILEVERSION 1,2,3,4\nPRODUCTVERSION 5,6,0,0\nBEGIN\n"
         "  BLOCK \"StringFileInfo\"\n  BEGIN\n" +
         tables + "  END\n  BLOCK \"VarFileInfo\"\n  BEGIN\n    VALUE \"Translation\", " +
         translations + "\n  END\nEND\n";
}
inline std::string string_table(const std::string& key, const std::string& values) {
  return "    BLOCK \"" + key + "\"\n    BEGIN\n" + values + "    END\n";
}
