// The locale an editor test program runs in, set by the program itself: the texts the tests read are the
// ones the editor makes in that locale, whatever the shell that started the program had set.
#pragma once

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

// The locale the editor's tests read their texts in unless a test names another.
inline constexpr const char* testLocale = "ru_RU.UTF-8";

// Makes locale the one locale of this process and of every program it starts: LANG set, LANGUAGE and
// every LC_ variable cleared, so that none outranks it. Called first in main, before Qt reads them.
inline void runInLocale(const char* locale) {
  std::vector<std::string> names;
  for (char** entry = environ; *entry; ++entry) {
    if (std::strncmp(*entry, "LC_", 3) == 0) names.emplace_back(*entry, std::strcspn(*entry, "="));
  }
  for (const std::string& name : names) ::unsetenv(name.c_str());
  ::unsetenv("LANGUAGE");
  ::setenv("LANG", locale, 1);
}
