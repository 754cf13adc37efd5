/*
 * Checks the texts of the Windows error codes, the translation of errno values into those codes,
 * and the last error, which is kept per thread. The translation and the last error meet in
 * set_last_error_from_errno, which both stores and returns the code.
 */
#include "platform/errors.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "platform/posix/errno_map.h"

namespace {

TEST(ErrorTextTest, EveryCodeHasItsEnglishText) {
  EXPECT_STREQ(system_error_text(ERROR_FILE_NOT_FOUND),
               "The system cannot find the file specified.");
  EXPECT_STREQ(system_error_text(ERROR_INVALID_NAME),
               "The filename, directory name, or volume label syntax is incorrect.");
  const uint32_t codes[] = {
      ERROR_SUCCESS,
      ERROR_INVALID_FUNCTION,
      ERROR_FILE_NOT_FOUND,
      ERROR_PATH_NOT_FOUND,
      ERROR_TOO_MANY_OPEN_FILES,
      ERROR_ACCESS_DENIED,
      ERROR_INVALID_HANDLE,
      ERROR_NOT_ENOUGH_MEMORY,
      ERROR_INVALID_DRIVE,
      ERROR_NO_MORE_FILES,
      ERROR_WRITE_PROTECT,
      ERROR_NOT_READY,
      ERROR_SHARING_VIOLATION,
      ERROR_HANDLE_EOF,
      ERROR_NOT_SUPPORTED,
      ERROR_BAD_NETPATH,
      ERROR_FILE_EXISTS,
      ERROR_INVALID_PARAMETER,
      ERROR_BROKEN_PIPE,
      ERROR_DISK_FULL,
      ERROR_INSUFFICIENT_BUFFER,
      ERROR_INVALID_NAME,
      ERROR_DIR_NOT_EMPTY,
      ERROR_BUSY,
      ERROR_ALREADY_EXISTS,
      ERROR_FILENAME_EXCED_RANGE,
      ERROR_NO_MORE_ITEMS,
      ERROR_DIRECTORY,
      ERROR_NOACCESS,
      ERROR_CANT_RESOLVE_FILENAME,
      ERROR_MOD_NOT_FOUND,
      ERROR_PROC_NOT_FOUND,
      ERROR_CONNECTION_REFUSED,
      ERROR_LOGON_FAILURE,
      ERROR_NONE_MAPPED,
      ERROR_TIMEOUT,
      ERROR_INVALID_TIME,
      ERROR_NOT_A_REPARSE_POINT,
  };
  for (uint32_t code : codes) {
    const char* text = system_error_text(code);
    // These two checks stop the test, because strlen needs a text and the index length - 1 would
    // wrap round for an empty one.
    ASSERT_NE(text, nullptr) << code;
    size_t length = strlen(text);
    ASSERT_GT(length, 0u) << code;
    EXPECT_EQ(text[length - 1], '.') << code;
  }
  // A code without a text gives null, not a general message, so callers have to handle that.
  EXPECT_EQ(system_error_text(12345), nullptr);
}

TEST(ErrnoMapTest, ErrnoValuesBecomeWindowsCodes) {
  struct Row {
    int err;
    uint32_t code;
  };
  // ENOENT maps to ERROR_FILE_NOT_FOUND alone. Linux reports it for a missing parent folder too,
  // so telling ERROR_PATH_NOT_FOUND apart takes more than this map. EDOM, which is no file error,
  // comes out as ERROR_INVALID_FUNCTION.
  const Row rows[] = {
      {ENOENT, ERROR_FILE_NOT_FOUND},
      {ENOTDIR, ERROR_PATH_NOT_FOUND},
      {EACCES, ERROR_ACCESS_DENIED},
      {EPERM, ERROR_ACCESS_DENIED},
      {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE},
      {EMFILE, ERROR_TOO_MANY_OPEN_FILES},
      {ENOSPC, ERROR_DISK_FULL},
      {ELOOP, ERROR_CANT_RESOLVE_FILENAME},
      {ETIMEDOUT, ERROR_TIMEOUT},
      {ECONNREFUSED, ERROR_CONNECTION_REFUSED},
      {EDOM, ERROR_INVALID_FUNCTION},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(error_from_errno(row.err), row.code) << row.err;
  }
  EXPECT_EQ(set_last_error_from_errno(EACCES), ERROR_ACCESS_DENIED);
  EXPECT_EQ(last_error(), ERROR_ACCESS_DENIED);
}

TEST(LastErrorTest, EachThreadHasItsOwn) {
  set_last_error(ERROR_FILE_NOT_FOUND);
  // Starts at a value other than ERROR_SUCCESS, so the check below fails if the thread never
  // stores what it saw.
  uint32_t seen_in_thread = 1;
  std::thread other([&] {
    seen_in_thread = last_error();
    set_last_error(ERROR_ACCESS_DENIED);
  });
  // Joining first makes it safe to read the variable that the thread wrote, and ensures that the
  // thread's own error was set before this thread's is checked again.
  other.join();
  EXPECT_EQ(seen_in_thread, ERROR_SUCCESS);
  EXPECT_EQ(last_error(), ERROR_FILE_NOT_FOUND);
}

}  // namespace
