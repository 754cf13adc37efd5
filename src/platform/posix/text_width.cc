// Column widths through the C library's wcwidth under a locale object of the user's character
// type. The process-wide locale is never changed: the object is put in force on the calling
// thread for the one lookup only.
#include "platform/text_width.h"

#include <langinfo.h>
#include <locale.h>
#include <wchar.h>

#include <cstdlib>
#include <cstring>

namespace {

struct DisplayCharset {
  bool loaded = false;
  bool utf8 = false;
  locale_t handle = static_cast<locale_t>(0);
};

DisplayCharset g_charset;

const char* ctype_locale_name() {
  const char* names[3] = {std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG")};
  for (const char* name : names)
    if (name != nullptr && name[0] != '\0') return name;
  return "C";
}

DisplayCharset& charset() {
  if (!g_charset.loaded) load_display_charset();
  return g_charset;
}

}  // namespace

void load_display_charset() {
  if (g_charset.handle != static_cast<locale_t>(0)) freelocale(g_charset.handle);
  g_charset = DisplayCharset();
  g_charset.loaded = true;
  locale_t handle = newlocale(LC_CTYPE_MASK, ctype_locale_name(), static_cast<locale_t>(0));
  if (handle == static_cast<locale_t>(0)) return;
  const char* codeset = nl_langinfo_l(CODESET, handle);
  g_charset.utf8 = codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0);
  if (g_charset.utf8) {
    g_charset.handle = handle;
  } else {
    freelocale(handle);
  }
}

bool display_charset_is_utf8() {
  return charset().utf8;
}

int character_columns(uint32_t code_point) {
  DisplayCharset& set = charset();
  if (!set.utf8) return code_point < 0x20 || code_point == 0x7F ? -1 : 1;
  locale_t previous = uselocale(set.handle);
  int columns = wcwidth(static_cast<wchar_t>(code_point));
  uselocale(previous);
  return columns;
}
