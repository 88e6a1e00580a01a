#include "baselib/platform/WidePaths.h"

#include "baselib/folders/tests/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>

// A Cyrillic name with a space reaches the disk as its UTF-8 bytes and comes back as it was, in any locale.
TEST(WidePaths, ACyrillicNameWithASpaceGoesToTheDiskAndBack)
{
    const TempFolder folder;
    const std::wstring name = L"Тележка 1_20240115.c4f";
    const std::wstring wide = platform::ToWide(folder.Path()) + L"/Папка поездок/" + name;
    const std::filesystem::path path = platform::ToPath(wide);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << "x";
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "Папка поездок" / "Тележка 1_20240115.c4f"));
    EXPECT_EQ(platform::ToWide(path), wide);
    EXPECT_EQ(platform::ToWide(path.filename()), name);
    EXPECT_EQ(platform::ToWide(path.stem()), L"Тележка 1_20240115");
}

TEST(WidePaths, ABrokenByteOfANameBecomesAQuestionMark)
{
    EXPECT_EQ(platform::ToWide(std::filesystem::path("a\xff" "b")), L"a?b");
    EXPECT_EQ(platform::ToPath(L"").string(), "");
}
