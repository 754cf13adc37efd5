// A temporary folder for the platform tests, removed with everything in it at the end.
#pragma once
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

class TempFolder {
 public:
  TempFolder() {
    char pattern[] = "/tmp/molquen_platform_XXXXXX";
    const char* made = mkdtemp(pattern);
    native_ = made != nullptr ? made : "";
  }
  ~TempFolder() {
    if (native_.empty()) return;
    // Give back write and search permission that a test took away, then remove the tree.
    nftw(
        native_.c_str(),
        [](const char* path, const struct stat*, int, struct FTW*) {
          chmod(path, 0700);
          return 0;
        },
        16, FTW_PHYS);
    nftw(
        native_.c_str(),
        [](const char* path, const struct stat*, int, struct FTW*) { return remove(path); }, 16,
        FTW_DEPTH | FTW_PHYS);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The native path of `name` inside the folder (the folder itself for "").
  std::string native(const std::string& name = "") const {
    return name.empty() ? native_ : native_ + "/" + name;
  }
  // The same path Windows-shaped: "C:\tmp\molquen_platform_...\name".
  std::string windows(const std::string& name = "") const {
    std::string shaped = "C:" + native(name);
    for (char& c : shaped) {
      if (c == '/') c = '\\';
    }
    return shaped;
  }
  // Creates a file holding `content`.
  void write_file(const std::string& name, const std::string& content = "") const {
    int fd = open(native(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return;
    ssize_t written = write(fd, content.data(), content.size());
    (void)written;
    close(fd);
  }
  void make_folder(const std::string& name) const { mkdir(native(name).c_str(), 0755); }

 private:
  std::string native_;
};
