/*
 * Checks how version resources are found in PE images, turned into a block and queried by path. In
 * memory, locate finds the raw bytes, block_of expands them and query looks up one string; images
 * are cut short or damaged at offsets that layout_of works out. Hand-made trees from node go
 * straight to block_of, without an image around them. The file tests take the public route
 * instead, asking file_version_info_size first and then passing a buffer of that size to
 * file_version_info. Images for the BuiltImages tests are compiled on the spot, and those tests
 * are skipped when the tools are missing.
 */
#include "platform/version_info.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "../facts/pe_builder.h"
#include "../facts/test_files.h"
#include "platform/errors.h"
#include "platform/pe_resources.h"
#include "temp_folder.h"

namespace {

// Serves reads from a string in place of a file. The offset is tested first so that the
// subtraction cannot wrap, and subtracting avoids an overflowing offset + size. With 10 bytes,
// offset 8 and size 4, only 2 bytes remain and the read is refused.
bool memory_read(void* context, uint64_t offset, uint32_t size, void* out) {
  const std::string* bytes = static_cast<const std::string*>(context);
  if (offset > bytes->size() || size > bytes->size() - offset) return false;
  std::memcpy(out, bytes->data() + offset, size);
  return true;
}

struct Located {
  uint32_t code;
  uint64_t offset;
  uint32_t size;
};

Located locate(const std::string& image) {
  // The context pointer is not const, hence the cast; memory_read only reads through it. The
  // source merely points at the image, which outlives the call.
  ByteSource source = {memory_read, const_cast<std::string*>(&image), image.size()};
  Located found = {0, 0, 0};
  found.code = locate_version_resource(&source, &found.offset, &found.size);
  return found;
}

std::vector<uint8_t> block_of(const std::string& raw) {
  // The size comes from the raw length alone, before the bytes are looked at, and the vector gets
  // no spare room. Filling it has to stay within that size whatever the tree holds.
  std::vector<uint8_t> block(version_block_size(static_cast<uint32_t>(raw.size())));
  fill_version_block(block.data(), raw.data(), static_cast<uint32_t>(raw.size()));
  return block;
}

std::vector<uint8_t> block_of_image(const std::string& image) {
  Located found = locate(image);
  // Records a failure and carries on, because ASSERT_EQ cannot be used in a function that returns
  // a value.
  EXPECT_EQ(found.code, ERROR_SUCCESS);
  return block_of(image.substr(found.offset, found.size));
}

// The string at `path`, or "error N" when the query fails.
std::string query(const std::vector<uint8_t>& block, const std::string& path) {
  const void* value = nullptr;
  uint32_t length = 0;
  if (!version_query_value(block.data(), path.c_str(), &value, &length))
    return "error " + std::to_string(last_error());
  const char* text = static_cast<const char*>(value);
  EXPECT_EQ(length, std::strlen(text) + 1) << path;
  return text;
}

// Copying bytes allows an unaligned position. The value is read in the host's byte order, which
// must be little-endian to match the PE format, and the caller must leave 4 bytes after the
// position.
uint32_t get32(const std::string& b, size_t at) {
  uint32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}
void put32(std::string* b, size_t at, uint32_t v) {
  std::memcpy(b->data() + at, &v, 4);
}
void put16(std::string* b, size_t at, uint16_t v) {
  std::memcpy(b->data() + at, &v, 2);
}

// File offsets of the structures of a sample image with one resource of each level.
struct Layout {
  // These are file offsets, except sections, which is the number of section headers.
  size_t pe, optional, resource_entry, first_section, sections, root, type_entry, name_dir,
      language_dir, data_entry;
};

// Walks the headers without checks, so it must be given an intact sample. Tests call it before
// doing any damage, and the offsets stay valid for the damaged copies because the edits do not
// move anything.
Layout layout_of(const std::string& b) {
  Layout l = {};
  l.pe = get32(b, 0x3C);
  // The PE header starts with a 4-byte signature and a 20-byte file header; the optional header
  // follows.
  l.optional = l.pe + 24;
  // The magic 0x020B, stored low byte first, marks a PE32+ image. Its data directories start at
  // 112 instead of 96, and the resource entry is the third of 8 bytes each, hence the 16.
  bool plus = b[l.optional] == 0x0B && b[l.optional + 1] == 0x02;
  l.resource_entry = l.optional + (plus ? 112 : 96) + 16;
  // The casts keep a byte of 0x80 or more from being sign-extended when char is signed.
  size_t optional_size = static_cast<uint8_t>(b[l.pe + 20]) | static_cast<uint8_t>(b[l.pe + 21])
                                                                  << 8;
  l.first_section = l.optional + optional_size;
  uint32_t rva = get32(b, l.resource_entry);
  // Reads just the low byte of the 16-bit count, enough for an image with fewer than 256 sections.
  l.sections = static_cast<uint8_t>(b[l.pe + 6]);
  for (size_t i = 0; i < l.sections; ++i) {
    size_t s = l.first_section + i * 40;
    // Turns the address of the resources into a file offset through the section that holds it. An
    // address of 0x3010 in a section loaded at 0x3000 and stored at 0x800 lies at 0x810.
    uint32_t va = get32(b, s + 12), raw = get32(b, s + 16), pointer = get32(b, s + 20);
    if (rva >= va && rva < va + raw) l.root = pointer + (rva - va);
  }
  // A directory has a 16-byte header followed by 8-byte entries, so this is the first entry. Its
  // second half says where it leads.
  l.type_entry = l.root + 16;
  // The high bit marks an offset that leads to another directory and has to be masked off. Offsets
  // count from the root, not from the directory holding the entry.
  l.name_dir = l.root + (get32(b, l.type_entry + 4) & 0x7FFFFFFF);
  l.language_dir = l.root + (get32(b, l.name_dir + 16 + 4) & 0x7FFFFFFF);
  // No mask here: a language entry leads to the data entry, the end of the three levels.
  l.data_entry = l.root + get32(b, l.language_dir + 16 + 4);
  return l;
}

TEST(PeReader, FindsTheVersionResourceOfBothImageKinds) {
  for (const char* name : {"pe32plus.exe", "pe32.exe"}) {
    std::string image = version_sample(name);
    ASSERT_FALSE(image.empty()) << name;
    std::vector<uint8_t> block = block_of_image(image);
    EXPECT_EQ(query(block, "\\StringFileInfo\\040904B0\\FileVersion"), "1.2.3.4") << name;
    EXPECT_EQ(query(block, "\\StringFileInfo\\040904B0\\CompanyName"), "Example Ltd") << name;
  }
  // An image without resources is still well formed, so it gets a code of its own and not the one
  // for bad images.
  EXPECT_EQ(locate(version_sample("no-resources.exe")).code, ERROR_RESOURCE_DATA_NOT_FOUND);
}

// Every prefix of an image that ends before its resource data is refused as a bad image.
TEST(PeReader, TruncatedImagesAreBadImages) {
  for (const char* name : {"pe32plus.exe", "pe32.exe"}) {
    std::string image = version_sample(name);
    Located full = locate(image);
    ASSERT_EQ(full.code, ERROR_SUCCESS);
    for (size_t n = 0; n < image.size(); ++n) {
      Located cut = locate(image.substr(0, n));
      // The bound is the first length holding the whole resource. With 100 bytes of data at offset
      // 1000, a cut to 1099 bytes must fail and one to 1100 must succeed.
      if (n < full.offset + full.size) {
        // ASSERT ends the test at the first wrong length; EXPECT could report thousands of
        // prefixes.
        ASSERT_EQ(cut.code, ERROR_BAD_EXE_FORMAT) << name << " cut at " << n;
      } else {
        ASSERT_EQ(cut.code, ERROR_SUCCESS) << name << " cut at " << n;
        ASSERT_EQ(cut.offset, full.offset);
      }
    }
  }
}

// One way to spoil an image: apply edits a copy using the offsets of the intact sample, and code
// is what locate must then return.
struct Damage {
  const char* name;
  std::function<void(std::string*, const Layout&)> apply;
  uint32_t code;
};

TEST(PeReader, DamagedHeadersAndDirectoriesGiveTheirErrors) {
  // Offset 14 of a directory holds its count of entries with ids. An entry starts with its id,
  // where the high bit means a name instead, and its second half leads on, where the high bit
  // means a directory. So 0x80000000 there is a directory at offset 0, the root itself.
  const Damage cases[] = {
      {"no MZ", [](std::string* b, const Layout&) { (*b)[0] = 'X'; }, ERROR_BAD_EXE_FORMAT},
      {"PE header past the end", [](std::string* b, const Layout&) { put32(b, 0x3C, 0xFFFFFFF0); },
       ERROR_BAD_EXE_FORMAT},
      {"no PE signature", [](std::string* b, const Layout& l) { (*b)[l.pe] = 'N'; },
       ERROR_BAD_EXE_FORMAT},
      {"unknown optional header",
       [](std::string* b, const Layout& l) { put16(b, l.optional, 0x107); }, ERROR_BAD_EXE_FORMAT},
      {"no resource directory",
       [](std::string* b, const Layout& l) { put32(b, l.resource_entry, 0); },
       ERROR_RESOURCE_DATA_NOT_FOUND},
      {"resources outside every section",
       [](std::string* b, const Layout& l) { put32(b, l.resource_entry, 0x7FFFFFF0); },
       ERROR_BAD_EXE_FORMAT},
      {"section data past the end",
       [](std::string* b, const Layout& l) {
         // Changes every section because the test does not single out the one holding the
         // resources; offset 20 of a 40-byte header is where its data starts in the file.
         for (size_t i = 0; i < l.sections; ++i)
           put32(b, l.first_section + 40 * i + 20, 0x7FFFFFF0);
       },
       ERROR_BAD_EXE_FORMAT},
      {"more entries than the section holds",
       [](std::string* b, const Layout& l) { put16(b, l.root + 14, 0xFFFF); },
       ERROR_BAD_EXE_FORMAT},
      {"type entry leading back to the root",
       [](std::string* b, const Layout& l) { put32(b, l.type_entry + 4, 0x80000000u); },
       ERROR_BAD_EXE_FORMAT},
      {"directory offset past the section",
       [](std::string* b, const Layout& l) { put32(b, l.type_entry + 4, 0xFFFFFFF0u); },
       ERROR_BAD_EXE_FORMAT},
      {"no version type", [](std::string* b, const Layout& l) { put32(b, l.type_entry, 3); },
       ERROR_RESOURCE_TYPE_NOT_FOUND},
      {"named type only",
       [](std::string* b, const Layout& l) { put32(b, l.type_entry, 0x80000010u); },
       ERROR_RESOURCE_TYPE_NOT_FOUND},
      {"empty name level", [](std::string* b, const Layout& l) { put16(b, l.name_dir + 14, 0); },
       ERROR_RESOURCE_NAME_NOT_FOUND},
      {"empty language level",
       [](std::string* b, const Layout& l) { put16(b, l.language_dir + 14, 0); },
       ERROR_RESOURCE_LANG_NOT_FOUND},
      {"language entry holding a directory",
       [](std::string* b, const Layout& l) {
         // Sets the directory bit but keeps the offset, so the entry claims a fourth level where
         // data is expected.
         put32(b, l.language_dir + 20, get32(*b, l.language_dir + 20) | 0x80000000u);
       },
       ERROR_BAD_EXE_FORMAT},
      {"data size of 4 GiB",
       [](std::string* b, const Layout& l) { put32(b, l.data_entry + 4, 0xFFFFFFFFu); },
       ERROR_BAD_EXE_FORMAT},
      {"data outside every section",
       [](std::string* b, const Layout& l) { put32(b, l.data_entry, 0xFFFFFFF0u); },
       ERROR_BAD_EXE_FORMAT},
  };
  for (const char* name : {"pe32plus.exe", "pe32.exe"}) {
    std::string image = version_sample(name);
    Layout layout = layout_of(image);
    // The edits go to the first entry of each level. If another type came first, they would hit a
    // branch that the search does not follow, and the expected codes would prove nothing.
    ASSERT_EQ(get32(image, layout.type_entry), 16u) << "the sample's only type is RT_VERSION";
    for (const Damage& damage : cases) {
      // A new copy for each case, so that damage does not add up.
      std::string bytes = image;
      damage.apply(&bytes, layout);
      EXPECT_EQ(locate(bytes).code, damage.code) << name << ": " << damage.name;
    }
  }
}

TEST(VersionQuery, FindsValuesByPath) {
  std::vector<uint8_t> block = block_of_image(version_sample("pe32plus.exe"));
  const void* value = nullptr;
  uint32_t length = 0;
  ASSERT_TRUE(version_query_value(block.data(), "\\", &value, &length));
  // The root path gives the fixed part, 13 numbers of 4 bytes each; three are copied out, as the
  // value need not be aligned for direct access.
  ASSERT_EQ(length, 52u);
  uint32_t fixed[3];
  std::memcpy(fixed, value, sizeof fixed);
  EXPECT_EQ(fixed[0], 0xFEEF04BDu);
  EXPECT_EQ(fixed[2], 0x00010002u);  // file version 1.2 (high words)
  ASSERT_TRUE(version_query_value(block.data(), "\\VarFileInfo\\Translation", &value, &length));
  ASSERT_EQ(length, 4u);
  // Language 0x0409 and code page 0x04B0, each stored low byte first. Together they spell the
  // table name 040904B0 used in the paths.
  EXPECT_EQ(std::memcmp(value, "\x09\x04\xB0\x04", 4), 0);

  // Case and doubled backslashes do not matter, but a name must match in full: FileVersio is not
  // found. A value that is present but empty gives an empty string and no error, and a path cannot
  // go on below a string.
  const struct {
    const char* path;
    const char* expected;
  } cases[] = {
      {"\\StringFileInfo\\040904B0\\ProductVersion", "5.6"},
      {"\\stringfileinfo\\040904b0\\\\PRODUCTVERSION", "5.6"},
      {"\\StringFileInfo\\040904B0\\Comments", ""},
      {"\\StringFileInfo\\040904B0\\FileDescription", "A tool with a rather long description text"},
      {"\\StringFileInfo\\040904B0\\InternalName", "error 1813"},
      {"\\StringFileInfo\\040904B0\\FileVersio", "error 1813"},
      {"\\StringFileInfo\\04070000\\FileVersion", "error 1813"},
      {"\\StringFileInfo\\040904B0\\FileVersion\\deeper", "error 1813"},
  };
  for (const auto& c : cases) EXPECT_EQ(query(block, c.path), c.expected) << c.path;
}

// Writes one node of a version tree: lengths, type, key, the value and the children, each part
// aligned to 4 bytes. `value_length` is the field as written (characters for text).
std::string node(const std::u16string& key, const std::string& value, uint16_t value_length,
                 uint16_t type, const std::string& children = "") {
  // Reserves the three 16-bit header fields; they are filled in last, when the total length is
  // known.
  std::string out(6, '\0');
  for (char16_t c : key + u'\0')
    out += std::string{static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
  while (out.size() % 4) out += '\0';
  out += value;
  while (out.size() % 4) out += '\0';
  // Children need no padding between them, since each node ends on a multiple of 4. For key A and
  // the text "cut", 6 header bytes and 4 of key are padded to 12, and 6 of text bring it to 18,
  // padded to 20.
  out += children;
  // The length covers the padding and the children as well. The value length is written as given,
  // which lets a test state a wrong one.
  put16(&out, 0, static_cast<uint16_t>(out.size()));
  put16(&out, 2, value_length);
  put16(&out, 4, type);
  return out;
}

std::string utf16(const std::u16string& text) {
  // Units are written low byte first and no terminator is added.
  std::string out;
  for (char16_t c : text)
    out += std::string{static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
  return out;
}

// A version tree with one string table "040904B0" holding `strings`.
std::string tree(const std::string& strings) {
  // Puts the strings three levels down, where the path in the test looks for them. The root
  // carries no fixed part, which is allowed with a value length of 0.
  return node(u"VS_VERSION_INFO", "", 0, 0,
              node(u"StringFileInfo", "", 0, 1, node(u"040904B0", "", 0, 1, strings)));
}

TEST(VersionQuery, StringsOfOddTreesAreConvertedAndBounded) {
  // The stated length and type are not to be relied on: a length of 900 must stop at the end of
  // the node, and text marked as binary is still text. Lone surrogates become question marks. The
  // last two rows have no usable root, so they fail with another error than a name that is not
  // found.
  const struct {
    const char* name;
    std::string raw;
    const char* expected;
  } cases[] = {
      {"text typed as binary", tree(node(u"A", utf16(u"bin\0"), 4, 0)), "bin"},
      {"length in bytes instead of characters", tree(node(u"A", utf16(u"xy\0"), 6, 1)), "xy"},
      {"length past the node", tree(node(u"A", utf16(u"cut"), 900, 1)), "cut"},
      {"unterminated value", tree(node(u"A", utf16(u"abcd"), 4, 1)), "abcd"},
      {"non-ASCII and a surrogate pair", tree(node(u"A", utf16(u"\u00DC\u20AC\U0001F600\0"), 5, 1)),
       "\xC3\x9C\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"unpaired surrogates",
       tree(node(u"A",
                 utf16(u"a\xD800"
                       u"b\xDC00\0"),
                 5, 1)),
       "a?b?"},
      {"a child longer than its parent",
       tree(node(u"B", "", 0, 1) + std::string("\xFF\x7F\0\0", 4)), "error 1813"},
      // 256 units of 3 UTF-8 bytes each: more than twice the key's length in units.
      {"a long non-ASCII key", tree(node(std::u16string(256, u'\u20AC'), utf16(u"v"), 1, 1)),
       "error 1813"},
      {"a key without its terminator", std::string("\x10\0\0\0\0\0AAAAAAAAAA", 16), "error 13"},
      {"no data", "", "error 13"},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> block = block_of(c.raw);
    // Every row asks for A. Rows holding another key check that the search gets past it, or past a
    // child that claims more bytes than its parent has, and ends with an error.
    std::string path = std::string("\\StringFileInfo\\040904B0\\") + "A";
    EXPECT_EQ(query(block, path), c.expected) << c.name;
  }
}

TEST(VersionFiles, FilesThatAreNoImagesFailWithTheirErrors) {
  TempFolder folder;
  folder.write_file("text.txt", "just text\n");
  folder.write_file("empty", "");
  folder.make_folder("sub");
  mkfifo(folder.native("fifo").c_str(), 0644);
  folder.write_file("plain.exe", version_sample("no-resources.exe"));
  std::string image = version_sample("pe32plus.exe");
  Located found = locate(image);
  // One byte short of the end of the resource: the headers are intact and just the data is
  // incomplete.
  folder.write_file("cut.exe", image.substr(0, found.offset + found.size - 1));
  // Paths are Windows-shaped, so the calls have to map them back to the native ones. A missing
  // last part is reported as a missing file, a missing folder before it as a missing path.
  const struct {
    std::string path;
    uint32_t code;
  } cases[] = {
      {folder.windows("text.txt"), ERROR_BAD_EXE_FORMAT},
      {folder.windows("empty"), ERROR_BAD_EXE_FORMAT},
      {folder.windows("sub"), ERROR_ACCESS_DENIED},
      {folder.windows("fifo"), ERROR_BAD_EXE_FORMAT},  // refused without waiting for a writer
      {"C:\\dev\\null", ERROR_BAD_EXE_FORMAT},
      {folder.windows("missing.exe"), ERROR_FILE_NOT_FOUND},
      {folder.windows("nowhere\\missing.exe"), ERROR_PATH_NOT_FOUND},
      {folder.windows("plain.exe"), ERROR_RESOURCE_DATA_NOT_FOUND},
      {folder.windows("cut.exe"), ERROR_BAD_EXE_FORMAT},
  };
  for (const auto& c : cases) {
    // A size of 0 is the sole sign of failure, so the code must come from this call and not from
    // the row before.
    set_last_error(0);
    EXPECT_EQ(file_version_info_size(c.path.c_str()), 0u) << c.path;
    EXPECT_EQ(last_error(), c.code) << c.path;
  }
}

TEST(VersionFiles, SizeAndBlockOfAFile) {
  TempFolder folder;
  folder.write_file("a.exe", version_sample("pe32plus.exe"));
  folder.write_file("b.exe", version_sample("pe32.exe"));
  std::string a = folder.windows("a.exe"), b = folder.windows("b.exe");
  uint32_t size = file_version_info_size(a.c_str());
  ASSERT_GT(size, 0u);
  std::vector<uint8_t> block(size);
  // Just the stated size is one short; the buffer really has the full size, so a call that ignored
  // the argument would fail the test without writing out of bounds.
  EXPECT_FALSE(file_version_info(a.c_str(), size - 1, block.data()));
  EXPECT_EQ(last_error(), ERROR_INSUFFICIENT_BUFFER);
  // The block of another file than the last size query is read from that file.
  ASSERT_GT(file_version_info_size(b.c_str()), 0u);
  ASSERT_TRUE(file_version_info(a.c_str(), size, block.data()));
  EXPECT_EQ(query(block, "\\StringFileInfo\\040904B0\\FileVersion"), "1.2.3.4");
}

// Compiles a resource script into an image and reads it back through the file calls. Skipping in
// SetUp also skips the test body, so the tests can take the tools for granted.
class BuiltImages : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string missing = pe_tools_missing();
    if (!missing.empty()) GTEST_SKIP() << "cannot build PE files: " << missing;
  }
  // Builds the image and returns its version block, or an empty block after a failure.
  std::vector<uint8_t> built(const std::string& rc, PeKind kind) {
    std::string log;
    // Each call writes the same image.exe, so a block must be read before the next image is built.
    if (!build_pe(folder_.native(), "image.exe", rc, kind, &log)) {
      ADD_FAILURE() << "broken fixture: " << log;
      return {};
    }
    std::string path = folder_.windows("image.exe");
    uint32_t size = file_version_info_size(path.c_str());
    if (size == 0) {
      ADD_FAILURE() << "no version information: error " << last_error();
      return {};
    }
    std::vector<uint8_t> block(size);
    EXPECT_TRUE(file_version_info(path.c_str(), size, block.data()));
    return block;
  }
  // The test framework makes a new fixture object for each test, so each test has a folder of its
  // own.
  TempFolder folder_;
};

TEST_F(BuiltImages, LanguagesCodePagesAndTextOfEveryImageKind) {
  std::string long_value(5000, 'x');  // 10 KB of UTF-16: more than one read window
  std::string rc = version_rc(
      "0x407, 1252, 0x409, 1200",
      string_table("040704E4",
                   "      VALUE \"FileVersion\", \"9.8 deutsch\"\n"
                   "      VALUE \"CompanyName\", \"M\xC3\xBCller & S\xC3\xB6hne \xC2\xA9\"\n"
                   "      VALUE \"Comments\", \"\"\n"
                   "      VALUE \"LegalCopyright\", \"" +
                       long_value + "\"\n") +
          string_table("040904B0", "      VALUE \"FileVersion\", \"9.8 english\"\n"));
  for (PeKind kind : {PeKind::PE32_PLUS_PROGRAM, PeKind::PE32_PROGRAM, PeKind::PE32_PLUS_DLL}) {
    std::vector<uint8_t> block = built(rc, kind);
    // The failure was already recorded by built; going on lets the other image kinds be tested.
    if (block.empty()) continue;
    const void* value;
    uint32_t length;
    ASSERT_TRUE(version_query_value(block.data(), "\\VarFileInfo\\Translation", &value, &length));
    // Two pairs of language and code page at 4 bytes each. Code page 1252 is 0x04E4 and 1200 is
    // 0x04B0, which gives the endings of the two table names.
    EXPECT_EQ(length, 8u);
    EXPECT_EQ(query(block, "\\StringFileInfo\\040704E4\\\\FileVersion"), "9.8 deutsch");
    EXPECT_EQ(query(block, "\\StringFileInfo\\040904B0\\\\FileVersion"), "9.8 english");
    EXPECT_EQ(query(block, "\\StringFileInfo\\040704E4\\CompanyName"),
              "M\xC3\xBCller & S\xC3\xB6hne \xC2\xA9");
    EXPECT_EQ(query(block, "\\StringFileInfo\\040704E4\\Comments"), "");
    EXPECT_EQ(query(block, "\\StringFileInfo\\040704E4\\LegalCopyright"), long_value);
    EXPECT_EQ(query(block, "\\StringFileInfo\\040704E4\\ProductName"), "error 1813");
  }
}

// Of several version resources the one named 1 is read, and of its languages the neutral one,
// else US English, else the first.
TEST_F(BuiltImages, ChoosesAmongSeveralVersionResources) {
  // The table name stays 040904B0 whatever the language of the resource, so a single path works
  // for every case and the version text tells which resource was chosen.
  auto resource = [](const char* name, const char* language, const char* version) {
    return std::string("LANGUAGE ") + language + "\n" + name + " VERSIONINFO\nBEGIN\n" +
           "  BLOCK \"StringFileInfo\"\n  BEGIN\n    BLOCK \"040904B0\"\n    BEGIN\n" +
           "      VALUE \"FileVersion\", \"" + version + "\"\n    END\n  END\nEND\n";
  };
  // Resource directories are sorted by id, not by their order in the script. French is 0x040C and
  // German 0x0407, so German comes first in the image though the script lists it second.
  const struct {
    std::string rc;
    const char* expected;
  } cases[] = {
      {resource("1", "0x07, 0x01", "german") + resource("1", "0x09, 0x01", "english") +
           resource("1", "0x0C, 0x01", "french"),
       "english"},
      {resource("1", "0x07, 0x01", "german") + resource("1", "0x00, 0x00", "neutral") +
           resource("1", "0x09, 0x01", "english"),
       "neutral"},
      {resource("1", "0x0C, 0x01", "french") + resource("1", "0x07, 0x01", "german"), "german"},
      {resource("2", "0x09, 0x01", "two") + resource("1", "0x09, 0x01", "one"), "one"},
      {resource("7", "0x09, 0x01", "seven"), "seven"},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> block = built(c.rc, PeKind::PE32_PLUS_PROGRAM);
    if (block.empty()) continue;
    EXPECT_EQ(query(block, "\\StringFileInfo\\040904B0\\FileVersion"), c.expected) << c.rc;
  }
}

TEST_F(BuiltImages, OtherResourcesWithoutAVersion) {
  std::string log;
  ASSERT_TRUE(build_pe(folder_.native(), "data.exe", "1 RCDATA { \"payload\" }\n",
                       PeKind::PE32_PLUS_PROGRAM, &log))
      << "broken fixture: " << log;
  // The image has a resource directory but no version type in it, which is a different error from
  // having no resources at all.
  EXPECT_EQ(file_version_info_size(folder_.windows("data.exe").c_str()), 0u);
  EXPECT_EQ(last_error(), ERROR_RESOURCE_TYPE_NOT_FOUND);
}

}  // namespace
