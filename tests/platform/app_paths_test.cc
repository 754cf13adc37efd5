// The registered application paths made from desktop entries: the entry reader, and the App
// Paths key over fixture folders (never the machine's own entries).
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstring>
#include <map>
#include <string>

#include "platform/errors.h"
#include "platform/posix/desktop_entry.h"
#include "platform/registry.h"
#include "temp_folder.h"

namespace {

struct EntryCase {
  const char* text;
  const char* program;  // nullptr: the entry gives none
};

// Escapes are undone in two passes, first those of the entry's string values and then those of the
// Exec quoting. Four backslashes in the file thus become two and then one, while \s turns into a
// blank in the first pass and so ends the unquoted program at "/opt/My". Only the first Exec of
// the [Desktop Entry] group counts, and Hidden=true cancels it even when it comes later.
TEST(DesktopEntry, ProgramOfExec) {
  const EntryCase cases[] = {
      {"[Desktop Entry]\nExec=gimp %U\n", "gimp"},
      {"[Desktop Entry]\nExec = /usr/bin/app\n", "/usr/bin/app"},
      {"[Desktop Entry]\r\nName=x\r\nExec=app\r\n", "app"},
      {"[Desktop Entry]\nExec=\"/opt/My App/run\" --x\n", "/opt/My App/run"},
      {"[Desktop Entry]\nExec=\"/opt/a\\\\\\\\b\\\\\"c\"\n", "/opt/a\\b\"c"},
      {"[Desktop Entry]\nExec=/opt/a\\\\ b x\n", "/opt/a b"},
      {"[Desktop Entry]\nExec=/opt/My\\sApp x\n", "/opt/My"},
      {"[Desktop Entry]\nExec=env A=1 prog\n", "env"},
      {"[Desktop Entry]\nExec=a\nExec=b\n", "a"},
      {"# only a comment\n[Desktop Entry]\n  Exec=app\n", "app"},
      {"[Desktop Entry]\nName=x\n[Desktop Action new]\nExec=action\n", nullptr},
      {"[Other]\nExec=app\n[Desktop Entry]\nName=x\n", nullptr},
      {"Exec=app\n", nullptr},
      {"[Desktop Entry]\nExec=app\nHidden=true\n", nullptr},
      {"[Desktop Entry]\nHidden=false\nExec=app\n", "app"},
      {"[Desktop Entry]\nExec=\"/opt/unclosed x\n", nullptr},
      {"[Desktop Entry]\nExec=   \n", nullptr},
      {"[Desktop Entry]\nExec=\"\" x\n", nullptr},
      {"", nullptr},
  };
  for (const EntryCase& c : cases) {
    std::string program;
    bool found = desktop_entry_program(c.text, std::strlen(c.text), &program);
    EXPECT_EQ(found, c.program != nullptr) << c.text;
    // program starts empty and has to stay so when no program is found.
    EXPECT_EQ(program, c.program ? c.program : "") << c.text;
  }
}

// Restores the variables that locate the entries and programs.
class AppPathsKey : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"XDG_DATA_HOME", "XDG_DATA_DIRS", "PATH", "HOME"}) {
      const char* value = getenv(name);
      // The leading "=" tells a variable that was set but empty ("=") from one that was not set
      // (""), so TearDown can restore either state.
      saved_[name] = value ? std::string("=") + value : "";
    }
    // Parents come before their subfolders, since each call makes one folder.
    for (const char* folder : {"home", "home/applications", "sys", "sys/applications",
                               "sys/applications/kde", "bin", "bin2"})
      tmp_.make_folder(folder);
    setenv("XDG_DATA_HOME", tmp_.native("home").c_str(), 1);
    // "relative" here, and the empty and "." elements of PATH below, are not absolute folders. The
    // expected listings name only programs in bin and bin2.
    setenv("XDG_DATA_DIRS", ("relative:" + tmp_.native("sys")).c_str(), 1);
    setenv("PATH", (tmp_.native("bin") + "::.:" + tmp_.native("bin2")).c_str(), 1);
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value.empty())
        unsetenv(name.c_str());
      else
        setenv(name.c_str(), value.c_str() + 1, 1);
    }
  }
  void program(const std::string& name, mode_t mode = 0755) {
    tmp_.write_file(name, "#!/bin/sh\n");
    // The mode is set explicitly, because whether a file is executable decides if it is accepted
    // as a program.
    chmod(tmp_.native(name).c_str(), mode);
  }
  // extra follows Exec within the same group, so "Hidden=true\n" applies to this entry.
  void entry(const std::string& name, const std::string& exec, const char* extra = "") {
    tmp_.write_file(name, "[Desktop Entry]\nType=Application\nExec=" + exec + "\n" + extra);
  }
  // Every subkey with its default value, in enumeration order.
  static std::string listing() {
    RegistryKey* key = nullptr;
    uint32_t status =
        registry_open_key(HKEY_LOCAL_MACHINE_ROOT,
                          "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths", false, &key);
    // Failures are returned as text, so they appear as a mismatch in the caller's comparison.
    if (status != ERROR_SUCCESS) return "open failed";
    uint32_t count = 0, longest = 0;
    registry_query_info_key(key, &count, &longest);
    std::string out;
    for (uint32_t i = 0; i < count; ++i) {
      char name[256];
      // longest doesn't count the terminator, so one is added for the buffer size. On return size
      // is the length without it, which the next check compares with strlen.
      uint32_t size = longest + 1;
      if (registry_enum_key(key, i, name, &size) != ERROR_SUCCESS) return "enum failed";
      if (size != std::strlen(name)) return "bad length";
      RegistryKey* sub = nullptr;
      // The path is spelled "SOFTWARE" here and "Software" above, so the listing also relies on
      // key names being matched without regard to case.
      std::string path =
          "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\" + std::string(name);
      if (registry_open_key(HKEY_LOCAL_MACHINE_ROOT, path.c_str(), false, &sub) != ERROR_SUCCESS)
        return "subkey failed";
      uint32_t type = 0, bytes = 0;
      // A null buffer with zero bytes asks for the size: the call answers ERROR_MORE_DATA and
      // stores the needed count in bytes. The second call then fetches the data.
      if (registry_query_value(sub, nullptr, &type, nullptr, &bytes) != ERROR_MORE_DATA)
        return "size";
      std::string value(bytes, '\0');
      registry_query_value(sub, nullptr, &type, value.data(), &bytes);
      registry_close_key(sub);
      if (type != REG_SZ || value.back() != '\0') return "type";
      // The stored string includes its terminator, which must go before the value is joined to the
      // text.
      value.pop_back();
      out += std::string(name) + "=" + value + "\n";
    }
    registry_close_key(key);
    return out;
  }
  TempFolder tmp_;
  std::map<std::string, std::string> saved_;
};

// Subkeys are named after the program file, not the entry, so ed.desktop yields "editor" and
// abs.desktop yields "sys-only". The home entry is read before the system ones, which is why
// z-editor.desktop can't replace bin/editor with bin2/editor. Entries whose program can't be found
// give no subkey, and the result comes out sorted by name.
TEST_F(AppPathsKey, EntriesInPrecedenceOrder) {
  program("bin/editor");
  program("bin2/editor");
  program("bin2/viewer");
  program("bin/plain", 0644);  // not executable: the next PATH folder is asked
  program("bin2/plain");
  program("bin/sys-only");
  entry("home/applications/ed.desktop", "editor %F");
  entry("sys/applications/viewer.desktop", "viewer");
  entry("sys/applications/z-editor.desktop", tmp_.native("bin2/editor"));  // the name is taken
  entry("sys/applications/plain.desktop", "plain");
  entry("sys/applications/gone.desktop", "no-such-program");
  entry("sys/applications/rel.desktop", "bin/sys-only");  // a folder that is not absolute
  entry("sys/applications/missing.desktop", tmp_.native("bin/missing"));
  // Covers an entry in a subfolder together with a quoted absolute path, which needs no PATH
  // lookup.
  entry("sys/applications/kde/abs.desktop", "\"" + tmp_.native("bin/sys-only") + "\" %u");
  tmp_.write_file("sys/applications/notes.txt", "[Desktop Entry]\nExec=editor\n");
  std::string bin = tmp_.windows("bin") + "\\";
  std::string bin2 = tmp_.windows("bin2") + "\\";
  EXPECT_EQ(listing(), "editor=" + bin + "editor\n" + "plain=" + bin2 + "plain\n" +
                           "sys-only=" + bin + "sys-only\n" + "viewer=" + bin2 + "viewer\n");
}

// Entries are matched by file name across the data folders. The hidden viewer.desktop in home
// gives no program itself and also blocks the one in sys, although bin/viewer exists.
TEST_F(AppPathsKey, AHiddenEntryHidesTheSameEntryBelowIt) {
  program("bin/viewer");
  program("bin/other");
  entry("home/applications/viewer.desktop", "viewer", "Hidden=true\n");
  entry("sys/applications/viewer.desktop", "viewer");
  entry("sys/applications/other.desktop", "other");
  EXPECT_EQ(listing(), "other=" + tmp_.windows("bin") + "\\other\n");
  // The table is made again when the variables change.
  unsetenv("XDG_DATA_HOME");
  // With XDG_DATA_HOME unset the data folder is derived from HOME. Pointing that at a folder that
  // doesn't exist keeps the user's own entries out, and with the hidden entry gone the system's
  // viewer appears.
  setenv("HOME", tmp_.native("nohome").c_str(), 1);
  EXPECT_EQ(listing(), "other=" + tmp_.windows("bin") + "\\other\n" +
                           "viewer=" + tmp_.windows("bin") + "\\viewer\n");
}

TEST_F(AppPathsKey, SubkeysOpenByNameAndRefuseWrites) {
  program("bin/Editor");
  entry("home/applications/e.desktop", "Editor");
  const char* base = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths";
  RegistryKey* key = nullptr;
  // The program is "Editor" but the key is opened as "editor", so the lookup ignores case.
  EXPECT_EQ(registry_open_key(HKEY_LOCAL_MACHINE_ROOT, (std::string(base) + "\\editor").c_str(),
                              false, &key),
            ERROR_SUCCESS);
  uint32_t size = 0;
  // The key has only its default value, so a named one such as "Path" is reported as not found.
  EXPECT_EQ(registry_query_value(key, "Path", nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
  char small[4];
  size = sizeof small;
  // Four bytes are too few for the path. The call fails but sets size to the bytes needed,
  // terminator included.
  EXPECT_EQ(registry_query_value(key, nullptr, nullptr, small, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, tmp_.windows("bin/Editor").size() + 1);
  registry_close_key(key);
  EXPECT_EQ(registry_open_key(HKEY_LOCAL_MACHINE_ROOT, (std::string(base) + "\\nothing").c_str(),
                              false, &key),
            ERROR_FILE_NOT_FOUND);
  // Asking for write access is refused even on the existing base key, and creating a subkey fails
  // the same way.
  EXPECT_EQ(registry_open_key(HKEY_LOCAL_MACHINE_ROOT, base, true, &key), ERROR_ACCESS_DENIED);
  EXPECT_EQ(
      registry_create_key(HKEY_LOCAL_MACHINE_ROOT, (std::string(base) + "\\new").c_str(), &key),
      ERROR_ACCESS_DENIED);
}

}  // namespace
