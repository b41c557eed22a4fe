#include <orvan/utils/SessionId.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "utils/SecureRandom.h"
#include "utils/SecureRandomBackend.h"

namespace {

namespace Portable = Orvan::Core::Portable;

TEST(SessionId, BytesBecomeLettersWithoutBias) {
  const struct {
    std::vector<unsigned char> bytes;
    std::size_t wanted;
    std::string letters;
  } cases[] = {
      {{0, 25, 26, 51, 52, 233}, 64, "azazaz"},
      {{234, 255, 240, 1}, 64, "b"},  // 234 and above would favour "a" to "v": dropped
      {{0, 1, 2, 3}, 2, "ab"},        // stops once the identifier is complete
      {{}, 64, ""},
  };
  for (const auto& test : cases) {
    std::string identifier;
    Portable::appendSessionLetters(test.bytes.data(), test.bytes.size(), test.wanted, identifier);
    EXPECT_EQ(identifier, test.letters);
  }
  std::string partial = "xy";
  const unsigned char more[] = {2, 3, 4};
  Portable::appendSessionLetters(more, sizeof more, 4, partial);
  EXPECT_EQ(partial, "xycd");
}

TEST(SessionId, TheRandomSourceFillsWholeBuffers) {
  // More than one request of the system may need; a buffer left as it was
  // would keep its pattern.
  std::vector<unsigned char> bytes(1 << 20, 0xAB);
  ASSERT_TRUE(Portable::backend::readSecureRandom(bytes.data(), bytes.size()));
  std::size_t unchanged = 0;
  for (const unsigned char byte : bytes) unchanged += byte == 0xAB;
  EXPECT_LT(unchanged, bytes.size() / 64);
  EXPECT_TRUE(Portable::backend::readSecureRandom(bytes.data(), 0));
}

TEST(SessionId, IdentifiersAre64LettersAndNeverRepeat) {
  std::set<std::string> seen;
  std::set<char> letters;
  for (int i = 0; i < 200; ++i) {
    const std::string identifier = Portable::generateSessionId();
    ASSERT_EQ(identifier.size(), 64u) << identifier;
    for (char c : identifier) {
      ASSERT_TRUE(c >= 'a' && c <= 'z') << identifier;
      letters.insert(c);
    }
    EXPECT_TRUE(seen.insert(identifier).second) << "repeated " << identifier;
  }
  // 12800 letters: every one of the 26 turns up.
  EXPECT_EQ(letters.size(), 26u);
}

}  // namespace
