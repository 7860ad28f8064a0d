/*
 * Checks how the host reads its command line, turns UTF-16 into UTF-8 and chooses a dark or light
 * title bar. Each test passes plain values to a function and compares the result, so no window is
 * needed and the tests can run in any order.
 */
#include "host/command_line.h"
#include "host/title_bar_theme.h"

#include <gtest/gtest.h>

namespace {

TEST(CommandLineTest, ArgumentsAfterTheProgramNameArriveInOrder)
{
    char program[] = "/opt/korvaline/korvaline";
    char a[] = "a";
    char b[] = "b";
    char *argv[] = {program, a, b, nullptr};
    const auto arguments = host::GetCommandLineArgumentsUtf8(3, argv);
    ASSERT_EQ(arguments.size(), 2u);
    EXPECT_EQ(arguments[0], "a");
    EXPECT_EQ(arguments[1], "b");
    EXPECT_EQ(host::toArgumentList(arguments), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
}

TEST(WideToUtf8Test, ConvertsAndRejects)
{
    EXPECT_EQ(host::WideToUtf8(nullptr), "");
    EXPECT_EQ(host::WideToUtf8(u"plain"), "plain");
    // The literal is split after \x87 because a hex escape takes in all hex digits that follow,
    // and the "e" of "elik" is one.
    EXPECT_EQ(host::WideToUtf8(u"Çelik ğüş İ"), "\xC3\x87" "elik \xC4\x9F\xC3\xBC\xC5\x9F \xC4\xB0");
    EXPECT_EQ(host::WideToUtf8(u"\U0001F4A7"), "\xF0\x9F\x92\xA7"); // a pair of surrogates
    const char16_t unpairedHigh[] = {u'a', 0xD83D, u'b', 0};
    const char16_t loneLow[] = {0xDCA7, 0};
    // One bad surrogate empties the whole result; the valid "a" before it is not kept.
    EXPECT_EQ(host::WideToUtf8(unpairedHigh), "");
    EXPECT_EQ(host::WideToUtf8(loneLow), "");
}

TEST(WideToUtf8Test, ReadsAtMost32767Units)
{
    std::u16string longText(40000, u'x');
    // Text that is too long is cut, not rejected; each x is one byte, so bytes equal units read.
    EXPECT_EQ(host::WideToUtf8(longText.c_str()).size(), 32767u);
}

TEST(TitleBarThemeTest, FollowsTheAppsColourMode)
{
    EXPECT_EQ(host::DarkTitleBarFor(0u), true);
    EXPECT_EQ(host::DarkTitleBarFor(1u), false);
    EXPECT_EQ(host::DarkTitleBarFor(7u), false);
    EXPECT_EQ(host::DarkTitleBarFor(std::nullopt), std::nullopt);
}

} // namespace

TEST(CommandLineTest, HelpAndVersionAreAnsweredAndOtherArgumentsAreNot)
{
    EXPECT_EQ(host::InformationRequested({"--version"}, "korvaline", "2.3.23+83"),
              std::optional<std::string>("korvaline 2.3.23+83\n"));
    EXPECT_EQ(host::InformationRequested({"x", "-v"}, "korvaline", "1"), std::optional<std::string>("korvaline 1\n"));
    const auto help = host::InformationRequested({"-h", "--version"}, "korvaline", "1");
    ASSERT_TRUE(help);
    EXPECT_EQ(help->rfind("Usage: korvaline", 0), 0u);
    EXPECT_FALSE(host::InformationRequested({}, "korvaline", "1"));
    // Only whole arguments match: neither "--versions" nor a bare "help" counts.
    EXPECT_FALSE(host::InformationRequested({"a", "--versions", "help"}, "korvaline", "1"));
}
