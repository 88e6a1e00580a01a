// The file that the embedded engine opens for a name, from the aliases of the engine folder's databases.conf and the
// files it includes, in a folder of the test's that FIREBIRD names: a file of those that is there but cannot be read
// to its end is told to the user, never taken as a file without the alias.

#include "dblib/dblib/EmbeddedEngineFile.h"

#include "baselib/folders/tests/TemporaryScratch.h"
#include "baselib/platform/tests/VScopedVariable.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace
{
namespace fs = std::filesystem;

// FIREBIRD naming the folder while it lives, then as it was.
struct VEngineFolder : VScopedVariable
{
    explicit VEngineFolder(const fs::path& folder) : VScopedVariable("FIREBIRD", folder.string()) {}
};
} // namespace

// The alias of the file, of a file it includes, none, and each of them a folder in place of the file, which the
// system refuses to read: told with the file's name, the name never opened as itself.
TEST(EmbeddedEngineFile, AnAliasFileThatCannotBeReadIsToldNotTakenForNone)
{
    const fs::path root = TemporaryScratchOf("псевдонимы движка");
    const fs::path engine = root / "движок с пробелом";
    struct VCase
    {
        const char* name;
        // Where the alias stands: in databases.conf, or in the file it includes.
        bool included;
        // The file of the alias is a folder.
        bool unreadable;
    };
    for (const VCase& c : {VCase{"in the file", false, false}, VCase{"included", true, false},
                           VCase{"the file a folder", false, true}, VCase{"the included file a folder", true, true}})
    {
        SCOPED_TRACE(c.name);
        fs::remove_all(engine);
        fs::create_directories(engine);
        const std::string line = "база = " + (root / "данные.fdb").string() + "\n";
        const fs::path holder = c.included ? engine / "aliases.conf" : engine / "databases.conf";
        if (c.included)
            std::ofstream(engine / "databases.conf") << "# the test's\ninclude $(this)/aliases.conf\n";
        if (c.unreadable)
            fs::create_directories(holder);
        else
            std::ofstream(holder) << line;
        const VEngineFolder folder(engine);
        if (!c.unreadable)
        {
            EXPECT_EQ(EmbeddedEngineFile("база"), (root / "данные.fdb").string());
            continue;
        }
        try
        {
            const std::string file = EmbeddedEngineFile("база");
            ADD_FAILURE() << "taken as " << file;
        }
        catch (const VException& error)
        {
            EXPECT_EQ(WStringToString(error.what()),
                      "Не удалось прочитать файл псевдонимов встроенного движка базы данных.");
            EXPECT_NE(WStringToString(error.GetDetails()).find(holder.string()), std::string::npos)
                << WStringToString(error.GetDetails());
        }
    }
    // Without the file, a name is the file itself.
    fs::remove_all(engine);
    fs::create_directories(engine);
    const VEngineFolder folder(engine);
    EXPECT_EQ(EmbeddedEngineFile((root / "сама.fdb").string()), (root / "сама.fdb").string());
    fs::remove_all(root);
}

// A databases.conf, or a file it includes, that is a link to a file no longer there (a distribution's link into a
// configuration folder whose file was removed) is opened by the engine as a missing file: no alias, never a refusal
// of every database of the engine.
TEST(EmbeddedEngineFile, ALinkToAFileNoLongerThereIsNoAlias)
{
    const fs::path root = TemporaryScratchOf("псевдонимы движка");
    const fs::path engine = root / "движок с пробелом";
    for (const bool included : {false, true})
    {
        SCOPED_TRACE(included ? "included" : "databases.conf");
        fs::remove_all(engine);
        fs::create_directories(engine);
        const fs::path link = included ? engine / "aliases.conf" : engine / "databases.conf";
        if (included)
            std::ofstream(engine / "databases.conf")
                << "include $(this)/aliases.conf\nбаза = " << (root / "данные.fdb").string() << "\n";
        fs::create_symlink(root / "нет такого файла.conf", link);
        const VEngineFolder folder(engine);
        const fs::path expected = included ? root / "данные.fdb" : engine / "база";
        const fs::path before = fs::current_path();
        fs::current_path(engine);
        try
        {
            EXPECT_EQ(EmbeddedEngineFile("база"), expected.string());
        }
        catch (const VException& error)
        {
            ADD_FAILURE() << WStringToString(error.what()) << " " << WStringToString(error.GetDetails());
        }
        fs::current_path(before);
    }
    fs::remove_all(root);
}

// Files that include one another through a pattern (each "include $(this)/*.conf", itself among them) are searched
// once each: the alias after the loop is found at once, and a name of none is itself, never a search of every path of
// includes to the bound of their depth (three files: millions of reads while the program stands still).
TEST(EmbeddedEngineFile, FilesThatIncludeOneAnotherAreSearchedOnceEach)
{
    const fs::path root = TemporaryScratchOf("петля включений");
    const fs::path engine = root / "движок с пробелом";
    fs::create_directories(engine);
    for (const char* name : {"databases.conf", "a.conf", "b.conf"})
        std::ofstream(engine / name) << "include $(this)/*.conf\n";
    std::ofstream(engine / "b.conf", std::ios::app) << "база = " << (root / "данные.fdb").string() << "\n";
    const VEngineFolder folder(engine);
    EXPECT_EQ(EmbeddedEngineFile("база"), (root / "данные.fdb").string());
    EXPECT_EQ(EmbeddedEngineFile((root / "сама.fdb").string()), (root / "сама.fdb").string());
    fs::remove_all(root);
}
