/*
 * Checks the program's path, the home folder and the locale answers against an environment that
 * the tests set themselves. Variables and locale belong to the whole process, so the old values
 * are saved before a test sets its own.
 */
#include "baselib/platform/PlatformLocale.h"
#include "baselib/platform/PlatformPaths.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <langinfo.h>

TEST(Platform, ProgramDirHoldsTheRunningTest)
{
    const std::string path = platform::ProgramPath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.substr(0, platform::ProgramDir().size()), platform::ProgramDir());
    EXPECT_NE(path.find("platform_tests"), std::string::npos);
}

TEST(Platform, UserProfileDirFollowsHome)
{
    const char* old = std::getenv("HOME");
    // A copy, since the setenv below may invalidate the pointer that getenv gave.
    const std::string saved = old ? old : "";
    setenv("HOME", "/tmp/some-home", 1);
    EXPECT_EQ(platform::UserProfileDir(), "/tmp/some-home");
    setenv("HOME", saved.c_str(), 1);
}

TEST(Platform, ListSeparatorFollowsTheDecimalPoint)
{
    const char* old = std::getenv("LC_ALL");
    const std::string saved = old ? old : "";
    setenv("LC_ALL", "C", 1);
    // The C locale has a decimal point, which leaves the comma free to separate lists.
    EXPECT_EQ(platform::ListSeparator(), L",");
    if (old)
        setenv("LC_ALL", saved.c_str(), 1);
    else
        unsetenv("LC_ALL");
}

TEST(Platform, AProgramTakesUtf8TextsAndADecimalPointInEverySession)
{
    const char* old = std::getenv("LC_ALL");
    const std::string saved = old ? old : "";
    for (const char* session : {"C", "POSIX", "C.UTF-8"})
    {
        SCOPED_TRACE(session);
        setenv("LC_ALL", session, 1);
        platform::UseUserLocale();
        EXPECT_STREQ(nl_langinfo(CODESET), "UTF-8");
        EXPECT_STREQ(std::localeconv()->decimal_point, ".");
    }
    if (old)
        setenv("LC_ALL", saved.c_str(), 1);
    else
        unsetenv("LC_ALL");
    // Putting the variable back does not undo the locale already set in the process.
    std::setlocale(LC_ALL, "C");
}
