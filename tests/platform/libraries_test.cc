#include "platform/libraries.h"

#include <gtest/gtest.h>

#include "platform/errors.h"

namespace {

// The hash library is found by its name and version; a missing library, a version that does not
// exist and a call the library lacks each fail with their own error.
TEST(LibrariesTest, LoadsByNameAndVersionAndFindsCalls) {
  LoadedLibrary* crypto = load_library("crypto", 3);
  ASSERT_NE(crypto, nullptr);
  EXPECT_EQ(load_library("crypto", 3), crypto);  // loaded once, found again
  EXPECT_NE(library_call(crypto, "EVP_MD_fetch"), nullptr);

  set_last_error(ERROR_SUCCESS);
  EXPECT_EQ(library_call(crypto, "no_such_call_anywhere"), nullptr);
  EXPECT_EQ(last_error(), ERROR_PROC_NOT_FOUND);

  const struct {
    const char* name;
    int version;
  } missing[] = {{"molquen-no-such-library", 1}, {"crypto", 999}, {"../crypto", 3}};
  for (const auto& library : missing) {
    set_last_error(ERROR_SUCCESS);
    EXPECT_EQ(load_library(library.name, library.version), nullptr) << library.name;
    EXPECT_EQ(last_error(), ERROR_MOD_NOT_FOUND) << library.name;
  }
}

}  // namespace
