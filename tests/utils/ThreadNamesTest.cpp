/*
 * Checks with a table of byte strings how a thread name is cut to a byte limit: the middle gives
 * way to a tilde, and a UTF-8 character is kept whole or dropped.
 */
#include "utils/ThreadNames.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Orvan::Core::Portable::shortenThreadName;

TEST(ShortenThreadName, KeepsHeadAndTailAndNeverSplitsACharacter) {
  struct Case {
    const char* name;
    std::size_t limit;
    const char* expected;
    const char* why;
  };
  // With a limit of 15, 6 bytes go to the head, 1 to the tilde and 8 to the tail. An end that
  // would split a character gives up its bytes, so the result can be 14 long.
  const Case cases[] = {
      {"worker", 15, "worker", "fits"},
      {"abcdefghijklmno", 15, "abcdefghijklmno", "exactly the limit"},
      {"abcdefghijklmnop", 15, "abcdef~ijklmnop", "one byte over"},
      {"Parallel::Pool thread #12", 15, "Parall~read #12", "the trailing number stays"},
      {"Parallel::Pool thread #13", 15, "Parall~read #13", "and tells the workers apart"},
      {"abcde\xC3\xA9-long-name-#42", 15, "abcde~name-#42", "head cut before a two-byte character"},
      {"worker-thread-\xC3\xA9"
       "1234567",
       15, "worker~1234567", "tail starts after it"},
      {"abcdef", 2, "ab", "no room for both ends"},
      {"\xC3\xA9"
       "abc",
       1, "", "not even the first character fits"},
  };
  for (const Case& c : cases) EXPECT_EQ(shortenThreadName(c.name, c.limit), c.expected) << c.why;
}

}  // namespace
