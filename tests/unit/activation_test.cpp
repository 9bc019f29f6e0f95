// The reader of the activation tokens an editor sends the game it started, one a line on standard input.
#include "activation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Feeds the pieces in order, taking a token after each piece that completed one.
std::vector<std::string> tokensOf(const std::vector<std::string>& pieces, TokenLines& lines) {
  std::vector<std::string> taken;
  for (const std::string& piece : pieces)
    if (lines.feed(piece.data(), piece.size())) taken.push_back(lines.take());
  return taken;
}

TEST(TokenLines, TakesWholeLinesOfPrintableAsciiOnly) {
  const std::string longest(maxActivationToken, 'k');
  const struct {
    const char* what;
    std::vector<std::string> pieces;
    std::vector<std::string> taken;
  } cases[] = {
      {"one line", {"_mutter-1234-56_TIME78\n"}, {"_mutter-1234-56_TIME78"}},
      {"split anywhere", {"ab", "c", "d\n"}, {"abcd"}},
      {"no newline yet", {"abcd"}, {}},
      {"several in one read: the newest", {"first\nsecond\nthird\n"}, {"third"}},
      {"one per read", {"first\n", "second\n"}, {"first", "second"}},
      {"empty lines", {"\n\n\n"}, {}},
      {"a space", {"two words\n"}, {}},
      {"a carriage return", {"token\r\n"}, {}},
      {"a control byte", {"to\x01ken\n"}, {}},
      {"a byte past ASCII", {"tok\xc3\xa9n\n"}, {}},
      {"NUL", {std::string("tok\0en\n", 7)}, {}},
      {"junk, then a token", {"\x7f\xff junk\nreal\n"}, {"real"}},
      {"the longest", {longest + "\n"}, {longest}},
      {"one byte too long", {longest + "k\n"}, {}},
      // A refused line never lends its tail: what follows its newline is a new line.
      {"too long, split, then a token", {longest, "kkkk", "tail\nnext\n"}, {"next"}},
      {"junk in one read, the rest later", {"ju\x02", "nk-tail\n", "good\n"}, {"good"}},
  };
  for (const auto& c : cases) {
    TokenLines lines;
    EXPECT_EQ(tokensOf(c.pieces, lines), c.taken) << c.what;
    EXPECT_EQ(lines.take(), "") << c.what << ": a token is taken once";
  }
}

}  // namespace
