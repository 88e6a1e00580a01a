// The file replaced only as a whole, on a target with Cyrillic letters and a space in its folder and its name: the
// new content takes the target's place on Commit, and a write that fails or is never committed leaves the old file
// and no temporary file behind.

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>

#include "admin/commands/VReplacingFile.h"
#include "baselib/folders/tests/FileBytes.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/VException.h"

namespace fs = std::filesystem;

namespace
{
class ReplacingFile : public testing::Test
{
protected:
    void SetUp() override { fs::create_directory(rides); }

    std::ptrdiff_t FilesInFolder() const { return std::distance(fs::directory_iterator(rides), {}); }

    TempFolder folder;
    const fs::path rides = folder.Path() / "Поездки 1";
    const fs::path target = rides / "Тележка 1_12345_1_поездка.csv";
    const std::wstring wide = platform::ToWide(target);
};
} // namespace

TEST_F(ReplacingFile, WritesAndReplacesATargetWithACyrillicName)
{
    WriteWholeFile(wide, "первый");
    EXPECT_EQ(ReadFileBytes(target), "первый");
    {
        VReplacingFile file(wide);
        file.Stream() << "второй";
        // Until the commit the old file stays, the new content lies beside it.
        EXPECT_EQ(ReadFileBytes(target), "первый");
        EXPECT_EQ(platform::ToPath(file.GetTemporaryPath()).parent_path(), rides);
        EXPECT_TRUE(fs::exists(platform::ToPath(file.GetTemporaryPath())));
        file.Commit();
    }
    EXPECT_EQ(ReadFileBytes(target), "второй");
    EXPECT_EQ(FilesInFolder(), 1);
}

TEST_F(ReplacingFile, AFailedOrAnUncommittedWriteLeavesTheOldFileAndNoTemporaryFile)
{
    WriteWholeFile(wide, "старый");
    {
        VReplacingFile file(wide);
        file.Stream() << "не сохранен";
    }
    {
        VReplacingFile file(wide);
        file.Stream() << "оборван";
        file.Stream().setstate(std::ios::badbit);
        try
        {
            file.Commit();
            ADD_FAILURE() << "a failed stream was committed";
        }
        catch (const VException& error)
        {
            EXPECT_EQ(error.what(), L"Не удалось сохранить файл");
            EXPECT_EQ(error.GetDetails(), wide);
        }
    }
    // A rename onto a folder fails: the folder and its content stay.
    const fs::path taken = rides / "Занято 1";
    fs::create_directory(taken);
    WriteWholeFile(platform::ToWide(taken / "внутри.txt"), "x");
    {
        VReplacingFile file(platform::ToWide(taken));
        file.Stream() << "y";
        EXPECT_THROW(file.Commit(), VException);
    }
    EXPECT_EQ(ReadFileBytes(target), "старый");
    EXPECT_EQ(ReadFileBytes(taken / "внутри.txt"), "x");
    EXPECT_EQ(FilesInFolder(), 2);
}

TEST_F(ReplacingFile, ATargetThatCannotBeCreatedIsAnErrorAndTheDestructorDoesNotThrow)
{
    const std::wstring missing = platform::ToWide(rides / "Нет такой папки" / "Тележка 1.csv");
    EXPECT_NO_THROW({
        VReplacingFile file(missing);
        EXPECT_THROW(file.Stream(), VException);
    });
    // The folder of an open temporary file goes away before the destructor runs.
    EXPECT_NO_THROW({
        VReplacingFile file(wide);
        file.Stream() << "данные";
        fs::remove_all(rides);
    });
    EXPECT_FALSE(fs::exists(rides));
}
