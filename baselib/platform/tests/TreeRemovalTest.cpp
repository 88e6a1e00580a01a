#include "baselib/platform/TreeRemoval.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/FileReplacement.h"
#include "baselib/platform/tests/RemovalRace.h"
#include "baselib/platform/tests/VKeptFile.h"
#include "baselib/strlib/Strings.h"

namespace fs = std::filesystem;

namespace
{
// A clearing of the tree at the path, as a caller of the one way clears: its notes.
struct VClearing
{
    const char* what;
    std::function<std::wstring(const fs::path& tree)> clear;
};

const std::vector<VClearing>& Clearings()
{
    static const std::vector<VClearing> clearings = {
        {"the tree whole", [](const fs::path& tree) { return RemoveTree(tree); }},
        {"the tree whole, of this user", [](const fs::path& tree) { return RemoveTree(tree, VLeftoverOwners::User); }},
        {"each file its walk meets",
         [](const fs::path& tree)
         {
             std::wstring notes;
             for (const VWalkedEntry& entry : TreeEntries(tree, notes))
                 if (!S_ISDIR(entry.facts.st_mode))
                     notes += RemoveFileIfThere(entry.path);
             return notes;
         }},
        {"the leftover folder of an ended process",
         [](const fs::path& tree)
         {
             const pid_t ended = ::fork();
             if (ended == 0)
                 ::_exit(0);
             ::waitpid(ended, nullptr, 0);
             return RemoveLeftoversOfEndedProcesses(
                 tree.parent_path(), [&](std::string_view name) { return name == tree.filename() ? ended : 0; },
                 VLeftoverOwners::User, VLeftoverEntries::FilesAndFolders);
         }},
    };
    return clearings;
}

// What of the tree is left: its files, and with them its folders when the clearing took only files.
std::vector<fs::path> FilesLeft(const fs::path& tree)
{
    std::vector<fs::path> left;
    std::error_code error;
    if (fs::exists(tree, error))
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(tree))
            if (!entry.is_directory())
                left.push_back(entry.path());
    return left;
}

} // namespace

// Another program clears the same tree while a clearing walks it (random files and whole folders, of a seed, go
// under its feet): every clearing takes what went as removed, tells nothing, throws nothing and leaves nothing. Each
// clearing races twelve seeds at least, and more until a removal was begun and made while it ran.
TEST(TreeRemoval, AClearingTakesWhatAnotherRemovesMeanwhileAsRemoved)
{
    TempFolder folder;
    for (const VClearing& clearing : Clearings())
    {
        const auto raceOfSeed = [&](unsigned seed)
        {
            SCOPED_TRACE(std::string(clearing.what) + ", seed " + std::to_string(seed));
            const fs::path tree = folder.Path() / "папка прерванной перешифровки";
            fs::create_directories(tree);
            const VRaceTree made = MakeRaceTree(tree, seed);
            VRaceRemover remover(made, seed);
            std::wstring notes;
            const bool met = remover.MetWhile([&] { notes = clearing.clear(tree); });
            remover.Stop();
            EXPECT_EQ(WStringToUtf8(notes), "");
            EXPECT_EQ(FilesLeft(tree), std::vector<fs::path>());
            std::error_code error;
            fs::remove_all(tree, error);
            return met;
        };
        const VRaces races = RaceSeeds(12, raceOfSeed);
        EXPECT_TRUE(races.met) << "no removal met " << clearing.what << " in " << races.seeds << " seeds";
    }
}

// A file the clearing may not remove is named with why, and every other file goes.
TEST(TreeRemoval, AFileThatStaysIsNamedAndTheRestGoes)
{
    TempFolder folder;
    for (const VClearing& clearing : Clearings())
    {
        SCOPED_TRACE(clearing.what);
        const fs::path tree = folder.Path() / "копия пакета";
        fs::create_directories(tree / "вложенная папка" / "ещё одна");
        fs::create_directories(tree / "вторая папка");
        const fs::path stays = tree / "вложенная папка" / "ещё одна" / "файл с пробелами.part";
        for (const fs::path& file : {stays, tree / "вторая папка" / "лист.pdf", tree / "лента.part"})
            std::ofstream(file) << "x";
        std::wstring notes;
        {
            const VKeptFile kept(stays);
            ASSERT_TRUE(kept.Kept()) << "the file system keeps no immutable file";
            notes = clearing.clear(tree);
        }
        EXPECT_NE(notes.find(L"Не удалось удалить " + StringToWString(stays.string()) + L": "), std::wstring::npos)
            << WStringToUtf8(notes);
        EXPECT_EQ(FilesLeft(tree), std::vector<fs::path>{stays});
        fs::remove_all(tree);
    }
}

// A folder named through a link (one moved to another disk) is listed as the folder itself; below it no link is
// followed, and a removal of the link removes the link alone.
TEST(TreeRemoval, AFolderNamedThroughALinkIsListedAndNoLinkBelowItIsFollowed)
{
    TempFolder folder;
    const fs::path disk = folder.Path() / "второй диск" / "папка поездок";
    const fs::path named = folder.Path() / "папка через ссылку";
    fs::create_directories(disk / "участок 1");
    std::ofstream(disk / "участок 1" / "лист 1.pdf") << "x";
    fs::create_directory_symlink(disk, named);
    fs::create_directory_symlink(disk / "участок 1", disk / "ссылка внутри");
    const auto names = [](const std::vector<VWalkedEntry>& entries)
    {
        std::vector<std::string> listed;
        for (const VWalkedEntry& entry : entries)
            listed.push_back(entry.path.string());
        std::sort(listed.begin(), listed.end());
        return listed;
    };
    std::wstring notes;
    EXPECT_EQ(names(FolderEntries(named, notes)),
              (std::vector<std::string>{(named / "ссылка внутри").string(), (named / "участок 1").string()}));
    EXPECT_EQ(names(TreeEntries(named, notes)),
              (std::vector<std::string>{(named / "ссылка внутри").string(), (named / "участок 1").string(),
                                        (named / "участок 1" / "лист 1.pdf").string()}));
    EXPECT_EQ(WStringToUtf8(notes), "");
    EXPECT_EQ(WStringToUtf8(RemoveTree(named)), "");
    EXPECT_FALSE(fs::is_symlink(named));
    EXPECT_TRUE(fs::exists(disk / "участок 1" / "лист 1.pdf"));
}
