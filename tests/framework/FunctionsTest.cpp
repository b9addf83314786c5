/*
 * Tests the framework's free functions: link display, text replacement, Chr and Str,
 * real-to-integer conversion, Quit and MsgBox, Shell, and FolderItem children and launching. Tests
 * built on FrameworkTest check what the fake services recorded rather than any real effect. A
 * Shell call, for example, is answered from services->shellResults, keyed by the exact command
 * line.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "framework/Framework.h"
#include "tests/support/FakeServices.h"
#include "tests/support/PrintableText.h"

namespace fw::testing {
namespace {

class ShowURLTest : public FrameworkTest,
                    public ::testing::WithParamInterface<std::pair<std::string, std::string>> {};

// Each call must record exactly one URL.
TEST_P(ShowURLTest, StripsOnePairOfAngleBrackets) {
  ShowURL(GetParam().first);
  ASSERT_EQ(services->urls.size(), 1u);
  EXPECT_EQ(services->urls[0], GetParam().second);
}

// Only one outer pair is removed, so "<<x>>" keeps "<x>". An unmatched "<x" is left as it is, and
// "<>" leaves an empty URL.
INSTANTIATE_TEST_SUITE_P(
    Links, ShowURLTest,
    ::testing::Values(
        std::pair<std::string, std::string>{"<https://example.com/>", "https://example.com/"},
        std::pair<std::string, std::string>{"<mailto:a@example.com>", "mailto:a@example.com"},
        std::pair<std::string, std::string>{"https://example.com/", "https://example.com/"},
        std::pair<std::string, std::string>{"<<x>>", "<x>"},
        std::pair<std::string, std::string>{"<x", "<x"},
        std::pair<std::string, std::string>{"<>", ""}));

struct ReplaceCase {
  std::string source, find, replacement, want;
  friend void PrintTo(const ReplaceCase& c, std::ostream* os) {
    *os << "every ";
    testtext::Print(c.find, os);
    *os << " in ";
    testtext::Print(c.source, os);
    *os << " by ";
    testtext::Print(c.replacement, os);
  }
};

class ReplaceAllTest : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(ReplaceAllTest, ReplacesEveryOccurrence) {
  const ReplaceCase& c = GetParam();
  EXPECT_EQ(ReplaceAll(c.source, c.find, c.replacement), c.want);
}

// "aaa" with each "a" made "aa" gives six letters, not an endless growth. An empty find leaves the
// source unchanged, and removing every "ab" from "abab" leaves nothing.
INSTANTIATE_TEST_SUITE_P(
    Texts, ReplaceAllTest,
    ::testing::Values(ReplaceCase{"12:34\r\n", "\r", "", "12:34\n"},
                      ReplaceCase{"1\n2\n", "\n", "", "12"},
                      ReplaceCase{"aaa", "a", "aa", "aaaaaa"},  // no rescanning of replacements
                      ReplaceCase{"abc", "", "x", "abc"}, ReplaceCase{"", "a", "b", ""},
                      ReplaceCase{"abab", "ab", "", ""}));

TEST(FunctionsTest, ChrGivesTheCharacterOfACode) {
  EXPECT_EQ(Chr(13), "\r");
  EXPECT_EQ(Chr(10), "\n");
  // Codes above 127 come back UTF-8 encoded: 0xE9 is the two bytes C3 A9. Codes below 0 or beyond
  // 0x10FFFF give an empty string.
  EXPECT_EQ(Chr(0xE9), "\xC3\xA9");
  EXPECT_EQ(Chr(-1), "");
  EXPECT_EQ(Chr(0x110000), "");
}

TEST(FunctionsTest, StrIsPlainDecimal) {
  EXPECT_EQ(Str(int32_t{3}), "3");
  EXPECT_EQ(Str(int64_t{2024}), "2024");
  EXPECT_EQ(Str(int32_t{-12}), "-12");
  // A whole real is written without a fraction, as "12".
  EXPECT_EQ(Str(12.0), "12");
  EXPECT_EQ(Str(0.5), "0.5");
}

// The conversion truncates: 11.97 gives 11 and -1.5 gives -1, not -2. 1e12 is clamped to
// INT32_MAX, and NaN gives 0.
TEST(FunctionsTest, RealToIntegerTruncatesTowardZeroAndSaturates) {
  EXPECT_EQ(RuntimeCvtReal64ToSInt32(11.97), 11);
  EXPECT_EQ(RuntimeCvtReal64ToSInt32(-0.09), 0);
  EXPECT_EQ(RuntimeCvtReal64ToSInt32(-1.5), -1);
  EXPECT_EQ(RuntimeCvtReal64ToSInt32(1e12), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(RuntimeCvtReal64ToSInt32(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(RuntimeCvtSInt32ToReal64(-5), -5.0);
}

class QuitAndBoxTest : public FrameworkTest {};

TEST_F(QuitAndBoxTest, QuitAndMsgBoxGoThroughTheServices) {
  Quit(0);
  MsgBox("Talvenor Users Manual is not available.");
  EXPECT_EQ(services->quitCode, 0);
  ASSERT_EQ(services->messages.size(), 1u);
  EXPECT_EQ(services->messages[0], "Talvenor Users Manual is not available.");
}

// Each run hands the line on untouched and leaves only its own output and exit code behind.
TEST_F(QuitAndBoxTest, EachShellRunReplacesTheLastResultAndExitCode) {
  // The fake matches the command text exactly, quotes included, so a lookup only succeeds if
  // Execute passes the line on unchanged.
  const std::string calendar = "/usr/bin/cal 3 2024";
  const std::string time = R"(/bin/date -u "+%H:%M")";
  services->shellResults[calendar] = ShellOutput{"March\n", 0};
  services->shellResults[time] = ShellOutput{"", 127};
  Shell shell;
  shell.Execute(calendar);
  EXPECT_EQ(shell.Result(), "March\n");
  EXPECT_EQ(shell.ErrorCode(), 0);
  // Exit code 127 with no output must overwrite the earlier "March\n" and 0.
  shell.Execute(time);
  EXPECT_EQ(shell.Result(), "");
  EXPECT_EQ(shell.ErrorCode(), 127);
  shell.Execute(calendar);
  EXPECT_EQ(shell.Result(), "March\n");
  EXPECT_EQ(shell.ErrorCode(), 0);
  // The fake logs every command in call order, repeats included.
  EXPECT_EQ(services->shellCommands, (std::vector<std::string>{calendar, time, calendar}));
}

TEST_F(QuitAndBoxTest, LaunchOpensTheDocumentThroughTheServices) {
  auto folder = GetFolderItem("/tmp");
  ASSERT_NE(folder, nullptr);
  auto child = NotNil(folder).Child("Users Manual.pdf");
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->NativePath(), "/tmp/Users Manual.pdf");
  // The space in the file name is percent-encoded as %20 in the URL form.
  EXPECT_EQ(child->URLPath(), "file:///tmp/Users%20Manual.pdf");
  child->Launch(true);
  EXPECT_EQ(services->documents, std::vector<std::string>{"/tmp/Users Manual.pdf"});
  // A child name that climbs out of the folder gives null.
  EXPECT_EQ(folder->Child("../etc"), nullptr);
}

}  // namespace
}  // namespace fw::testing
