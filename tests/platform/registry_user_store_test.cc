#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/errors.h"
#include "platform/registry.h"
#include "temp_folder.h"

namespace {

const char KEY[] = "Software\\Molquen";

// Points the store at a fresh folder for one test and puts the environment back afterwards.
class UserStore : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("XDG_CONFIG_HOME");
    had_old_ = old != nullptr;
    if (had_old_) old_ = old;
    setenv("XDG_CONFIG_HOME", temp_.native("config").c_str(), 1);
  }
  void TearDown() override {
    if (had_old_)
      setenv("XDG_CONFIG_HOME", old_.c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
  }
  std::string store() const { return temp_.native("config/molquen/registry"); }

  // Every path in the temporary folder, relative to it.
  std::vector<std::string> all_paths() const {
    std::vector<std::string> paths;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(temp_.native()))
      paths.push_back(std::filesystem::relative(entry.path(), temp_.native()).string());
    return paths;
  }

  std::vector<std::string> subkey_names(RegistryKey* key) {
    std::vector<std::string> names;
    char name[300];
    for (uint32_t index = 0;; ++index) {
      uint32_t size = sizeof name;
      uint32_t status = registry_enum_key(key, index, name, &size);
      if (status == ERROR_NO_MORE_ITEMS) break;
      EXPECT_EQ(status, ERROR_SUCCESS);
      if (status != ERROR_SUCCESS) break;
      names.push_back(name);
    }
    return names;
  }

  TempFolder temp_;
  bool had_old_ = false;
  std::string old_;
};

uint32_t set_empty_default(RegistryKey* key) {
  return registry_set_value(key, nullptr, REG_SZ, "", 1);
}

TEST_F(UserStore, NamesWithSeparatorsAndDotsStayOneKeyInsideTheStore) {
  RegistryKey* key = nullptr;
  ASSERT_EQ(registry_open_key(HKEY_CURRENT_USER_ROOT, KEY, false, &key), ERROR_FILE_NOT_FOUND);
  ASSERT_EQ(registry_create_key(HKEY_CURRENT_USER_ROOT, KEY, &key), ERROR_SUCCESS);
  const char* const NAMES[] = {"/S:n", "/\\:", "/\\",     "..",    "../../escape",
                               "/*:",  "/??-", ".values", "a b%2F"};
  for (const char* name : NAMES) {
    RegistryKey* sub = nullptr;
    ASSERT_EQ(registry_create_subkey(key, name, &sub), ERROR_SUCCESS) << name;
    EXPECT_EQ(set_empty_default(sub), ERROR_SUCCESS) << name;
    registry_close_key(sub);
  }
  std::vector<std::string> names = subkey_names(key);
  EXPECT_EQ(names.size(), std::size(NAMES));
  for (const char* name : NAMES) {
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    RegistryKey* sub = nullptr;
    ASSERT_EQ(registry_open_subkey(key, name, false, &sub), ERROR_SUCCESS) << name;
    uint32_t type = 0, size = 8;
    char data[8] = "x";
    EXPECT_EQ(registry_query_value(sub, "", &type, data, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, 1u);
    EXPECT_EQ(data[0], '\0');
    registry_close_key(sub);
  }
  // Names compare without regard to case, and "/\" is not the key above "/\:".
  RegistryKey* sub = nullptr;
  EXPECT_EQ(registry_open_subkey(key, "/s:N", false, &sub), ERROR_SUCCESS);
  registry_close_key(sub);
  EXPECT_EQ(registry_delete_subkey_tree(key, "/\\"), ERROR_SUCCESS);
  EXPECT_EQ(registry_open_subkey(key, "/\\:", false, &sub), ERROR_SUCCESS);
  registry_close_key(sub);
  EXPECT_EQ(registry_open_subkey(key, "/\\", false, &sub), ERROR_FILE_NOT_FOUND);
  registry_close_key(key);
  for (const std::string& path : all_paths())
    EXPECT_TRUE(path == "config" || path.rfind("config/molquen", 0) == 0) << path;
}

TEST_F(UserStore, DeletingTheTreeRemovesEverythingAndAMissingKeyIsNotFound) {
  EXPECT_EQ(registry_delete_tree(HKEY_CURRENT_USER_ROOT, KEY), ERROR_FILE_NOT_FOUND);
  RegistryKey* key = nullptr;
  ASSERT_EQ(registry_create_key(HKEY_CURRENT_USER_ROOT, "Software\\Molquen\\a\\b", &key),
            ERROR_SUCCESS);
  ASSERT_EQ(set_empty_default(key), ERROR_SUCCESS);
  registry_close_key(key);
  ASSERT_EQ(registry_open_key(HKEY_CURRENT_USER_ROOT, "Software\\molquen\\A", true, &key),
            ERROR_SUCCESS);
  uint32_t subkeys = 0, longest = 0;
  EXPECT_EQ(registry_query_info_key(key, &subkeys, &longest), ERROR_SUCCESS);
  EXPECT_EQ(subkeys, 1u);
  EXPECT_EQ(longest, 1u);
  // A key deleted under an open handle refuses new subkeys and values.
  ASSERT_EQ(registry_delete_tree(HKEY_CURRENT_USER_ROOT, KEY), ERROR_SUCCESS);
  RegistryKey* sub = nullptr;
  EXPECT_EQ(registry_create_subkey(key, "c", &sub), ERROR_KEY_DELETED);
  registry_close_key(key);
  EXPECT_EQ(registry_open_key(HKEY_CURRENT_USER_ROOT, KEY, false, &key), ERROR_FILE_NOT_FOUND);
  std::vector<std::string> left = all_paths();
  for (const std::string& path : left)
    EXPECT_TRUE(path == "config" || path == "config/molquen" ||
                path == "config/molquen/registry.lock")
        << path;
}

TEST_F(UserStore, ForeignEntriesAreNoKeysAndLinksAreNotFollowed) {
  temp_.make_folder("outside");
  RegistryKey* key = nullptr;
  ASSERT_EQ(registry_create_key(HKEY_CURRENT_USER_ROOT, KEY, &key), ERROR_SUCCESS);
  temp_.write_file("config/molquen/registry/plainfile");
  temp_.make_folder("config/molquen/registry/with.dot");
  temp_.make_folder("config/molquen/registry/bad%zz");
  ASSERT_EQ(symlink(temp_.native("outside").c_str(), store().append("/evil").c_str()), 0);
  EXPECT_TRUE(subkey_names(key).empty());
  RegistryKey* sub = nullptr;
  EXPECT_NE(registry_open_subkey(key, "evil", false, &sub), ERROR_SUCCESS);
  EXPECT_NE(registry_create_subkey(key, "evil", &sub), ERROR_SUCCESS);
  EXPECT_NE(registry_create_subkey(key, "plainfile", &sub), ERROR_SUCCESS);
  EXPECT_EQ(registry_create_subkey(key, std::string(256, 'x').c_str(), &sub),
            ERROR_INVALID_PARAMETER);
  EXPECT_TRUE(std::filesystem::is_empty(temp_.native("outside")));
  // A values file that someone else wrote is reported as a corrupt store, not read past.
  temp_.write_file("config/molquen/registry/.values", "molquen-registry-values 1\n1 999 1\nab\n");
  uint32_t size = 0;
  EXPECT_EQ(registry_query_value(key, "", nullptr, nullptr, &size), ERROR_BADDB);
  // Deleting the tree removes the link, not what it points at.
  registry_close_key(key);
  temp_.write_file("outside/keep");
  EXPECT_EQ(registry_delete_tree(HKEY_CURRENT_USER_ROOT, KEY), ERROR_SUCCESS);
  EXPECT_TRUE(std::filesystem::exists(temp_.native("outside/keep")));
}

TEST_F(UserStore, AFileInThePlaceOfTheStoreIsLeftAlone) {
  struct Case {
    const char* file;  // a file where a folder of the store should be
    uint32_t create_status;
  };
  const Case CASES[] = {{"config/molquen", ERROR_PATH_NOT_FOUND},
                        {"config/molquen/registry", ERROR_PATH_NOT_FOUND}};
  for (const Case& c : CASES) {
    std::filesystem::remove_all(temp_.native("config"));
    temp_.make_folder("config");
    if (std::string(c.file) != "config/molquen") temp_.make_folder("config/molquen");
    temp_.write_file(c.file, "user data");
    RegistryKey* key = nullptr;
    EXPECT_NE(registry_open_key(HKEY_CURRENT_USER_ROOT, KEY, false, &key), ERROR_SUCCESS);
    EXPECT_EQ(registry_create_key(HKEY_CURRENT_USER_ROOT, KEY, &key), c.create_status) << c.file;
    EXPECT_EQ(registry_delete_tree(HKEY_CURRENT_USER_ROOT, KEY), ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(std::filesystem::is_regular_file(temp_.native(c.file))) << c.file;
  }
}

TEST_F(UserStore, AnUnreadableStoreIsRefused) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every folder";
  RegistryKey* key = nullptr;
  ASSERT_EQ(registry_create_key(HKEY_CURRENT_USER_ROOT, KEY, &key), ERROR_SUCCESS);
  registry_close_key(key);
  chmod(store().c_str(), 0);
  EXPECT_EQ(registry_open_key(HKEY_CURRENT_USER_ROOT, KEY, false, &key), ERROR_ACCESS_DENIED);
  EXPECT_EQ(registry_create_key(HKEY_CURRENT_USER_ROOT, KEY, &key), ERROR_ACCESS_DENIED);
}

TEST_F(UserStore, ConcurrentWritersAndDeletersLeaveAConsistentStore) {
  std::atomic<bool> bad{false};
  auto writer = [&](const char* prefix) {
    for (int round = 0; round < 150; ++round) {
      RegistryKey* key = nullptr;
      uint32_t status = registry_create_key(HKEY_CURRENT_USER_ROOT, KEY, &key);
      if (status != ERROR_SUCCESS) {
        bad = true;
        continue;
      }
      for (int i = 0; i < 4; ++i) {
        std::string name = std::string(prefix) + std::to_string(i);
        RegistryKey* sub = nullptr;
        status = registry_create_subkey(key, name.c_str(), &sub);
        if (status == ERROR_SUCCESS) status = set_empty_default(sub);
        registry_close_key(sub);
        // The only failure allowed is a key that another thread deleted meanwhile.
        if (status != ERROR_SUCCESS && status != ERROR_KEY_DELETED) bad = true;
      }
      registry_close_key(key);
    }
  };
  auto deleter = [&] {
    for (int round = 0; round < 150; ++round) {
      uint32_t status = registry_delete_tree(HKEY_CURRENT_USER_ROOT, KEY);
      if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) bad = true;
    }
  };
  std::thread a(writer, "/A"), b(writer, "/B"), c(deleter);
  a.join();
  b.join();
  c.join();
  EXPECT_FALSE(bad);
  RegistryKey* key = nullptr;
  if (registry_open_key(HKEY_CURRENT_USER_ROOT, KEY, false, &key) != ERROR_SUCCESS) return;
  for (const std::string& name : subkey_names(key)) {
    RegistryKey* sub = nullptr;
    ASSERT_EQ(registry_open_subkey(key, name.c_str(), false, &sub), ERROR_SUCCESS);
    uint32_t size = 0;
    uint32_t status = registry_query_value(sub, "", nullptr, nullptr, &size);
    EXPECT_TRUE(status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND) << name;
    registry_close_key(sub);
  }
  registry_close_key(key);
  for (const std::string& path : all_paths()) {
    std::string leaf = std::filesystem::path(path).filename().string();
    EXPECT_TRUE(leaf[0] != '.' || leaf == ".values") << "left behind: " << path;
  }
}

}  // namespace
