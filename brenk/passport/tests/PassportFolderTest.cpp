// The unpack folder of ZIP packages: generated packages with the entries of real ones and with hostile entries.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "baselib/strlib/RussianCounts.h"
#include "baselib/folders/VDirectory.h"
#include "baselib/folders/tests/FileBytes.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/tests/RemovalRace.h"
#include "baselib/platform/tests/VKeptFile.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/strlib/Strings.h"
#include "brenk/passport/PassportFolder.h"
#include "brenk/testkit/PassportTestData.h"

namespace fs = std::filesystem;

namespace
{
class PassportFolder : public ::testing::Test
{
protected:
    PassportFolder()
        : folders(VFileName(temp.Wide() + L"/профиль пользователя"), VFileName(temp.Wide() + L"/программа")),
          unpack(temp.Path() / "профиль пользователя" / "Vornek3" / "ekasui")
    {
    }

    // The names of the files now in the unpack folder and its subfolders, sorted.
    std::vector<std::string> Unpacked() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(unpack))
            if (!entry.is_directory())
                names.push_back(fs::relative(entry.path(), unpack).string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path Zip(const std::vector<VZipEntrySpec>& entries) const
    {
        const fs::path path = temp.Path() / "пакет ЕКАСУИ.zip";
        WriteZipPackage(path, entries);
        return path;
    }

    TempFolder temp;
    VDirectory folders;
    fs::path unpack;
};
} // namespace

TEST_F(PassportFolder, UnpacksTheXmlFilesUnderTheirBareNames)
{
    temp.Write("стало.txt", "old");
    std::ofstream(unpack / "old.xml") << "from the package before";
    // The suite's own folder below the unpack folder: its option tables are no package's and stay.
    fs::create_directories(unpack / "data");
    std::ofstream(unpack / "data" / "KM.xml") << "the suite's own";
    VPassportTable way{"WAY", {"UP_NOM", "NOM"}, 2000, {}};
    const fs::path wayFile = temp.Path() / "WAY.xml";
    WriteEkasuiFile(wayFile, way, VEkasuiLayout::Attributes);

    VLogCapture log;
    const VUnpackResult result = UnpackPassportZip(
        platform::ToWide(Zip({{"UP.xml", "<UP_result/>"}, VZipEntrySpec::File("WAY.XML", wayFile), {"readme.txt", "text"},
                              {"папка/KM.xml", "<KM_result/>"}, {"папка/", ""}})),
        folders);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(Unpacked(), (std::vector<std::string>{"KM.xml", "UP.xml", "WAY.XML", "data/KM.xml"}));
    EXPECT_EQ(result.files, (std::vector<fs::path>{unpack / "UP.xml", unpack / "WAY.XML", unpack / "KM.xml"}));
    EXPECT_EQ(ReadFileBytes(unpack / "WAY.XML"), ReadFileBytes(wayFile));
    EXPECT_TRUE(log.Texts(LogLevelError).empty());
    // A folder import finds "Way.xml" whatever the case on disk.
    EXPECT_EQ(FindPackageFile(unpack, L"Way.xml"), unpack / "WAY.XML");
    EXPECT_EQ(FindPackageFile(unpack, L"NAKL.xml"), std::nullopt);

    EXPECT_TRUE(EmptyUnpackFolder(folders));
    EXPECT_EQ(Unpacked(), std::vector<std::string>{"data/KM.xml"});
    EXPECT_TRUE(fs::exists(temp.Path() / "стало.txt"));
}

TEST_F(PassportFolder, RefusesHostileEntries)
{
    struct Case
    {
        const char* name;
        VZipEntrySpec entry;
        const char* logged;
    };
    const fs::path outside = temp.Path() / "UP.xml";
    const Case cases[] = {
        {"a parent folder", {"../UP.xml", "<UP_result/>"}, "выход за пределы папки"},
        {"a parent folder inside the path", {"a/../../UP.xml", "<UP_result/>"}, "выход за пределы папки"},
        {"an absolute path", {outside.string(), "<UP_result/>"}, "абсолютный путь"},
        {"a drive", {"C:UP.xml", "<UP_result/>"}, "имя диска в пути"},
        {"a backslash", {"..\\UP.xml", "<UP_result/>"}, "обратная косая черта в имени"},
        {"a link", VZipEntrySpec::Link("UP.xml", outside.string()), "символическая ссылка"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VLogCapture log;
        const VUnpackResult result =
            UnpackPassportZip(platform::ToWide(Zip({c.entry, {"WAY.xml", "<WAY_result/>"}})), folders);
        // The hostile entry is left out; the package goes on.
        EXPECT_TRUE(result.ok);
        EXPECT_EQ(Unpacked(), std::vector<std::string>{"WAY.xml"});
        EXPECT_FALSE(fs::exists(outside));
        EXPECT_FALSE(fs::exists(temp.Path() / "профиль пользователя" / "Vornek3" / "UP.xml"));
        const auto errors = log.Texts(LogLevelError);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(c.logged), std::string::npos) << errors[0];
        // The result names the entry refused, for the import's result box.
        ASSERT_EQ(result.refused.size(), 1u);
        EXPECT_EQ(WStringToUtf8(result.refused[0]), "Файл " + c.entry.name + " не распакован: " + c.logged);
    }
}

TEST_F(PassportFolder, RefusesPackagesBeyondTheLimitsOrWithEqualNames)
{
    const std::string big(5000, 'x');
    struct Case
    {
        const char* name;
        std::vector<VZipEntrySpec> entries;
        VUnpackLimits limits;
        const char* logged;
    };
    const Case cases[] = {
        {"too many entries", {{"UP.xml", "<a/>"}, {"a.txt", ""}, {"b.txt", ""}}, {2, 1 << 20}, "слишком много файлов"},
        {"too many bytes", {{"UP.xml", big}, {"WAY.xml", big}}, {10, 8000}, "слишком большой объём"},
        {"equal names in two folders", {{"a/WAY.xml", "<a/>"}, {"b/way.xml", "<b/>"}}, {}, "несколько файлов с именем"},
        {"not an archive", {}, {}, "Ошибка при открытии ZIP: "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        fs::path zip = temp.Path() / "не архив.zip";
        if (c.entries.empty())
            std::ofstream(zip) << "PK not a zip";
        else
            zip = Zip(c.entries);
        VLogCapture log;
        const VUnpackResult result = UnpackPassportZip(platform::ToWide(zip), folders, c.limits);
        EXPECT_FALSE(result.ok);
        const auto errors = log.Texts(LogLevelError);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(c.logged), std::string::npos) << errors[0];
        for (const std::string& name : Unpacked())
            EXPECT_LE(fs::file_size(unpack / name), 5000u);
    }
}

// 64 MiB of one byte deflate to some 64 KB: a bomb is refused before anything of it is written, while an entry
// that deflates as real tables do, and a small one however well it deflates, are unpacked.
TEST_F(PassportFolder, RefusesAnEntryThatUnpacksToMoreThanRealDataDeflatesTo)
{
    std::string tables;
    for (int row = 0; tables.size() < (3u << 20); ++row)
        tables += "<row UP_NOM=\"" + std::to_string(row % 97) + "\" NOM=\"" + std::to_string(row * 7919 % 100003) +
                  "\" KM=\"" + std::to_string(row / 1000) + "\"/>\n";
    {
        VLogCapture log;
        const VUnpackResult result = UnpackPassportZip(
            platform::ToWide(Zip({{"WAY.xml", tables}, {"UP.xml", std::string(1 << 20, ' ')}})), folders);
        EXPECT_TRUE(result.ok);
        EXPECT_TRUE(log.Texts(LogLevelError).empty());
        EXPECT_EQ(Unpacked(), (std::vector<std::string>{"UP.xml", "WAY.xml"}));
    }
    VLogCapture log;
    const VUnpackResult result = UnpackPassportZip(
        platform::ToWide(Zip({{"UP.xml", "<UP_result/>"}, {"KM.xml", std::string(64 << 20, '\0')}})), folders);
    EXPECT_FALSE(result.ok);
    const auto errors = log.Texts(LogLevelError);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("Ошибка обработки ZIP: файл KM.xml распаковывается из ", 0), 0u) << errors[0];
    EXPECT_NE(errors[0].find(" в 67108864, больше чем в 200 раз"), std::string::npos) << errors[0];
    // The package is refused whole: the file written before the refusal goes too.
    EXPECT_TRUE(Unpacked().empty());
}

// Entries of a megabyte of one byte each pass the entry ratio, however many there are: together they are held to the
// ratio over the archive's size, and the unpacking ends before they are written past it.
TEST_F(PassportFolder, RefusesManySmallEntriesThatTogetherUnpackToMoreThanRealDataDeflatesTo)
{
    std::vector<VZipEntrySpec> entries;
    for (int table = 0; table < 64; ++table)
        entries.emplace_back("таблица " + std::to_string(table) + ".xml", std::string(1 << 20, ' '));
    const fs::path zip = Zip(entries);
    VLogCapture log;
    const VUnpackResult result = UnpackPassportZip(platform::ToWide(zip), folders);
    EXPECT_FALSE(result.ok);
    const auto errors = log.Texts(LogLevelError);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("Ошибка обработки ZIP: архив распаковывается из " +
                                  WStringToUtf8(ByteCountFromText(fs::file_size(zip))) + " в ",
                              0),
              0u)
        << errors[0];
    EXPECT_TRUE(Unpacked().empty());
}

TEST_F(PassportFolder, CountsTheBytesWrittenNotTheSizeTheArchiveTells)
{
    // A stored entry whose sizes in both headers say 4 bytes less than it holds.
    const std::string content(100, 'a');
    const fs::path zip = temp.Path() / "ложный размер.zip";
    WriteZipPackage(zip, {{"UP.xml", content}});
    std::string bytes = ReadFileBytes(zip);
    std::size_t patched = 0;
    for (std::size_t at = bytes.find(std::string("\x64\x00\x00\x00", 4)); at != std::string::npos;
         at = bytes.find(std::string("\x64\x00\x00\x00", 4), at + 4))
    {
        bytes[at] = '\x60';
        ++patched;
    }
    ASSERT_GT(patched, 0u);
    std::ofstream(zip, std::ios::binary | std::ios::trunc) << bytes;

    VLogCapture log;
    const VUnpackResult result = UnpackPassportZip(platform::ToWide(zip), folders, {10, 1 << 20});
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(log.Texts(LogLevelError).empty());
    EXPECT_TRUE(Unpacked().empty());
}

// Files of the unpack folder that another program removes while it is emptied (random ones of a seed, folders of the
// suite's with what they hold among them) count as removed: the folder is emptied, and no failure is told. Eight seeds
// at least, and more until a removal was begun and made while the folder was emptied.
TEST_F(PassportFolder, FilesRemovedMeanwhileCountAsEmptied)
{
    const auto raceOfSeed = [&](unsigned seed)
    {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const VRaceTree made = MakeRaceTree(unpack, seed, 160, {".xml", ""});
        VLogCapture log;
        VRaceRemover remover(made, seed);
        const bool met = remover.MetWhile([&] { EXPECT_TRUE(EmptyUnpackFolder(folders)); });
        remover.Stop();
        EXPECT_EQ(log.Texts(LogLevelError), std::vector<std::string>());
        // The folders below stay with what they hold.
        for (const auto& entry : fs::directory_iterator(unpack))
            EXPECT_TRUE(entry.is_directory()) << entry.path();
        std::error_code error;
        for (const fs::path& left : made.folders)
            fs::remove_all(left, error);
        return met;
    };
    const VRaces races = RaceSeeds(8, raceOfSeed);
    EXPECT_TRUE(races.met) << "no removal met an emptying in " << races.seeds << " seeds";
}

// A file of an earlier package that cannot be removed is named, and the package is not unpacked beside it, where an
// import would take it for one of the package's own.
TEST_F(PassportFolder, AFileOfAnEarlierPackageThatStaysIsNamedAndNothingIsUnpackedBesideIt)
{
    const fs::path stale = unpack / "UP прежнего пакета.xml";
    std::ofstream(stale) << "<UP_result/>";
    VLogCapture log;
    {
        const VKeptFile kept(stale);
        ASSERT_TRUE(kept.Kept()) << "the file system keeps no immutable file";
        EXPECT_FALSE(EmptyUnpackFolder(folders));
        EXPECT_FALSE(UnpackPassportZip(platform::ToWide(Zip({{"UP.xml", "<a/>"}})), folders).ok);
    }
    EXPECT_EQ(Unpacked(), std::vector<std::string>{stale.filename().string()});
    const std::vector<std::string> errors = log.Texts(LogLevelError);
    EXPECT_TRUE(std::any_of(errors.begin(), errors.end(),
                            [&](const std::string& text)
                            {
                                return text.starts_with(WStringToUtf8(L"Не удалось очистить пользовательскую папку ")) &&
                                       text.find(stale.string()) != std::string::npos;
                            }))
        << testing::PrintToString(errors);
}

TEST_F(PassportFolder, EmptiesOnlyItsOwnFolder)
{
    const fs::path others = temp.Path() / "чужая папка";
    fs::create_directories(others);
    std::ofstream(others / "важный файл.xml") << "keep";
    fs::create_symlink(others, unpack / "ссылка на папку");
    fs::create_symlink(others / "важный файл.xml", unpack / "ссылка на файл.xml");
    EXPECT_TRUE(EmptyUnpackFolder(folders));
    EXPECT_TRUE(Unpacked().empty());
    EXPECT_TRUE(fs::exists(others / "важный файл.xml"));

    // An unpack folder that is a link is not emptied, nor unpacked into.
    fs::remove_all(unpack);
    fs::create_directory_symlink(others, unpack);
    VLogCapture log;
    EXPECT_FALSE(EmptyUnpackFolder(folders));
    EXPECT_FALSE(UnpackPassportZip(platform::ToWide(Zip({{"UP.xml", "<a/>"}})), folders).ok);
    EXPECT_TRUE(fs::exists(others / "важный файл.xml"));
    EXPECT_FALSE(fs::exists(others / "UP.xml"));
    EXPECT_TRUE(log.HasStart(L"Не удалось открыть пользовательскую папку: "));
}
