// Test data and test paths that several tests use: the sample programs kept under
// tests/data/version, and the drive form of a temporary path.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// The bytes of a sample program of tests/data/version (empty when it is missing).
inline std::string version_sample(const char* name) {
  std::ifstream in(std::string(MOLQUEN_TEST_DATA) + "/version/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// "C:" and the path with "\" separators, as a command line names it.
inline std::string windows_path(const std::filesystem::path& path) {
  std::string text = "C:" + path.string();
  for (char& c : text)
    if (c == '/') c = '\\';
  return text;
}
