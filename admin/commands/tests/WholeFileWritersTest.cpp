// Every writer of whole files against the states the world puts a target in, one table over the writers: a link
// planted at the name the writer writes beside the target (nothing outside the target is written), a private file
// (its mode stays 0600), and the user's own read-only file (refused with its reason, the file as it was). Run as
// root, the files are those of the user "nobody", who then saves them, so that permission bits bind.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "baselib/folders/tests/TemporaryScratch.h"
#include "baselib/platform/FileReplacement.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "baselib/strlib/VTextFileWriter.h"
#include "baselib/strlib/WholeFiles.h"
#include "baselib/tagtree/VTagTree.h"
#include "calclib/options/OptionSecrets.h"
#include "calclib/options/VCalcOptions.h"

namespace fs = std::filesystem;

namespace
{
constexpr uid_t Nobody = 65534;

// A folder of the saving user's own; as root, of "nobody", who is the effective user while the folder lives.
class VSaverFolder
{
public:
    VSaverFolder()
    {
        std::string shape = TemporaryScratchPath("сохранение ", "-XXXXXX").string();
        path = ::mkdtemp(shape.data());
        if (root)
        {
            EXPECT_EQ(::chown(path.c_str(), Nobody, Nobody), 0);
            EXPECT_EQ(::setegid(Nobody), 0);
            EXPECT_EQ(::seteuid(Nobody), 0);
        }
    }
    ~VSaverFolder()
    {
        if (root)
        {
            EXPECT_EQ(::seteuid(0), 0);
            EXPECT_EQ(::setegid(0), 0);
        }
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    VSaverFolder(const VSaverFolder&) = delete;
    VSaverFolder& operator=(const VSaverFolder&) = delete;
    const fs::path& Path() const { return path; }

private:
    const bool root = ::geteuid() == 0;
    fs::path path;
};

std::string Read(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Write(const fs::path& file, const std::string& bytes, mode_t mode)
{
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    ASSERT_EQ(::chmod(file.c_str(), mode), 0);
}

mode_t ModeOf(const fs::path& file)
{
    struct stat facts
    {
    };
    return ::lstat(file.c_str(), &facts) == 0 ? facts.st_mode : 0;
}

// The empty text when the writer saved the file, else the reason it gives its user.
using VWriter = std::function<std::wstring(const fs::path& target)>;

std::wstring Caught(const std::function<void()>& save)
{
    try
    {
        save();
        return L"";
    }
    catch (const VException& error)
    {
        return error.what() + L": " + error.GetDetails();
    }
    catch (const std::exception& error)
    {
        return Utf8ToWString(error.what());
    }
}

struct VWriterCase
{
    const char* name;
    VWriter save;
};

// The writers of the suite's whole files, each as its callers drive it.
std::vector<VWriterCase> Writers()
{
    return {
        {"the admin commands' whole files",
         [](const fs::path& target) { return Caught([&] { WriteWholeFile(platform::ToWide(target), "новое"); }); }},
        {"a stream written whole",
         [](const fs::path& target)
         {
             return Caught(
                 [&]
                 {
                     ReplaceWholeFile(platform::ToWide(target),
                                      [](const fs::path& temporary)
                                      {
                                          std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
                                          out << "новое";
                                          out.close();
                                          return !out.fail();
                                      });
                 });
         }},
        {"the reports' and exports' contents",
         [](const fs::path& target)
         {
             std::wstring reason;
             return ReplaceFileContents(target, "новое", &reason) ? L"" : reason;
         }},
        {"an option file", [](const fs::path& target)
         { return Caught([&] { VCalcOptions().Save(platform::ToWide(target)); }); }},
        {"a text page",
         [](const fs::path& target)
         {
             VTextFileWriter page;
             page << L"новое";
             std::wstring refusal;
             return page.SaveToFile(platform::ToWide(target), VByteOrderMark::Written, &refusal) ? L"" : refusal;
         }},
        {"a tag tree",
         [](const fs::path& target)
         {
             std::wstring refusal;
             return VTagTree().SaveToFile(platform::ToWide(target), &refusal) ? L"" : refusal;
         }},
    };
}
} // namespace

TEST(WholeFileWriters, ALinkPlantedAtTheNameBesideTheTargetWritesNothingOutsideIt)
{
    for (const VWriterCase& writer : Writers())
    {
        SCOPED_TRACE(writer.name);
        VSaverFolder folder;
        const fs::path target = folder.Path() / "отчёт 1.txt";
        const fs::path outside = folder.Path() / "чужой файл";
        Write(target, "старое", 0644);
        Write(outside, "чужое", 0644);
        fs::create_symlink(outside, TemporaryPathOf(target));
        const std::wstring refusal = writer.save(target);
        EXPECT_EQ(refusal, L"") << WStringToString(refusal);
        EXPECT_EQ(Read(outside), "чужое");
        EXPECT_TRUE(S_ISREG(ModeOf(target)));
        EXPECT_NE(Read(target), "старое");
    }
}

TEST(WholeFileWriters, APrivateFileStaysPrivate)
{
    for (const VWriterCase& writer : Writers())
    {
        SCOPED_TRACE(writer.name);
        VSaverFolder folder;
        const fs::path target = folder.Path() / "пароли.txt";
        Write(target, "старое", 0600);
        const std::wstring refusal = writer.save(target);
        EXPECT_EQ(refusal, L"") << WStringToString(refusal);
        EXPECT_EQ(ModeOf(target) & 07777, 0600u);
    }
}

TEST(WholeFileWriters, AReadOnlyFileIsRefusedWithItsReason)
{
    for (const VWriterCase& writer : Writers())
    {
        SCOPED_TRACE(writer.name);
        VSaverFolder folder;
        const fs::path target = folder.Path() / "только чтение.txt";
        Write(target, "старое", 0444);
        const std::wstring refusal = writer.save(target);
        EXPECT_NE(refusal.find(platform::ToWide(target)), std::wstring::npos) << WStringToString(refusal);
        EXPECT_NE(refusal.find(StringToWString(std::strerror(EACCES))), std::wstring::npos)
            << WStringToString(refusal);
        EXPECT_EQ(Read(target), "старое");
        EXPECT_EQ(ModeOf(target) & 07777, 0444u);
        EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), {}), 1);
    }
}

// The key that seals the passwords of option files is private from its creation, whatever the process's mask, and a
// link planted where it is written leads nowhere it would write.
TEST(WholeFileWriters, TheOptionKeyIsPrivateFromItsCreationAndFollowsNoPlantedLink)
{
    VSaverFolder folder;
    const fs::path key = folder.Path() / ".optionkey";
    const fs::path outside = folder.Path() / "чужой файл";
    Write(outside, "чужое", 0644);
    fs::create_symlink(outside, TemporaryPathOf(key));
    SetOptionKeyFolder(folder.Path().string());
    const mode_t mask = ::umask(0);
    const std::wstring sealed = SealOptionSecret(L"PASSWORD", L"секрет");
    ::umask(mask);
    EXPECT_EQ(OpenOptionSecret(L"PASSWORD", sealed), std::wstring(L"секрет"));
    EXPECT_EQ(Read(outside), "чужое");
    EXPECT_TRUE(S_ISREG(ModeOf(key)));
    EXPECT_EQ(ModeOf(key) & 07777, 0600u);
    EXPECT_EQ(fs::file_size(key), 32u);
    SetOptionKeyFolder(std::string());
}
