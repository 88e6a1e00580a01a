// Every whole-file writer of the base library refuses a save it cannot make with the reason, for the message its
// caller shows: a read-only file (the user's own) and a disk that is full, on each kind of file system. The file that
// was there stays as it was.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "baselib/folders/tests/SmallFileSystem.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VTextFileWriter.h"
#include "baselib/strlib/WholeFiles.h"
#include "baselib/tagtree/VTagTree.h"
#include "baselib/texttable/VExportImportTextFile.h"

namespace fs = std::filesystem;

namespace
{
// Far more than a small disk's room left: the save meets the full disk, whatever the writer's buffering.
const std::string Big(1 << 20, 'x');

struct VWriter
{
    const char* name;
    // Saves a file of about a megabyte at the path: false with the reason when it cannot.
    std::function<bool(const fs::path& path, std::wstring& refusal)> save;
};

VTagTree BigTree()
{
    VTagTree tree;
    tree.SetString(L"ключ", StringToWString(Big));
    return tree;
}

const std::vector<VWriter>& Writers()
{
    static const std::vector<VWriter> writers = {
        {"ReplaceFileContents",
         [](const fs::path& path, std::wstring& refusal) { return ReplaceFileContents(path, Big, &refusal); }},
        {"VTextFileWriter::SaveToFile",
         [](const fs::path& path, std::wstring& refusal)
         {
             VTextFileWriter writer;
             writer << StringToWString(Big);
             return writer.SaveToFile(platform::ToWide(path), VByteOrderMark::Written, &refusal);
         }},
        {"VTagTree::SaveToFile", [](const fs::path& path, std::wstring& refusal)
         { return BigTree().SaveToFile(platform::ToWide(path), &refusal); }},
        {"VTagTree::SaveHtml", [](const fs::path& path, std::wstring& refusal)
         { return BigTree().SaveHtml(platform::ToWide(path), L"", L"", VTagDumpForm::HtmlTable, &refusal); }},
        {"VExportImportTextFile::Write",
         [](const fs::path& path, std::wstring& refusal)
         {
             VExportImportTextFile table(platform::ToWide(path), VTextTableKind::ColumnText, L"");
             table.SetHeader({L"Столбец"});
             table.AddRow({StringToWString(Big)});
             return table.Write(&refusal);
         }},
    };
    return writers;
}

std::string Read(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Saves over an old file that the fault keeps from being replaced: refused, the reason names the file and the
// cause, and the old file is whole.
void ExpectRefusedWithReason(const fs::path& folder, const std::function<void(const fs::path&)>& fault,
                             const std::string& cause)
{
    for (const VWriter& writer : Writers())
    {
        SCOPED_TRACE(writer.name);
        const fs::path path = folder / "отчёт с пробелом.html";
        std::ofstream(path, std::ios::binary) << "old";
        fault(path);
        std::wstring refusal;
        EXPECT_FALSE(writer.save(path, refusal));
        const std::string text = WStringToString(refusal);
        EXPECT_NE(text.find(path.string()), std::string::npos) << text;
        EXPECT_NE(text.find(cause), std::string::npos) << text;
        EXPECT_EQ(Read(path), "old");
        fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
        fs::remove(path);
    }
}
} // namespace

TEST(SaveRefusal, AReadOnlyFileIsRefusedWithItsReason)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write a read-only file";
    TempFolder folder;
    ExpectRefusedWithReason(
        folder.Path(), [](const fs::path& path) { fs::permissions(path, fs::perms::owner_read); },
        std::strerror(EACCES));
}

TEST(SaveRefusal, AFullDiskIsRefusedWithItsReason)
{
    for (const VSmallDisk kind : {VSmallDisk::Memory, VSmallDisk::Ext4, VSmallDisk::Ext2})
    {
        SCOPED_TRACE(SmallDiskName(kind));
        SmallFileSystem disk(512 << 10, {}, kind);
        if (!disk.Mounted())
            GTEST_SKIP() << disk.SkipReason();
        ExpectRefusedWithReason(
            disk.Path(),
            [&](const fs::path&)
            {
                disk.Unfill();
                disk.Fill();
                disk.Leave(64 << 10);
            },
            std::strerror(ENOSPC));
    }
}
