#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "baselib/folders/VDirectory.h"
#include "baselib/folders/tests/TempFolder.h"

namespace fs = std::filesystem;

TEST(Directory, PerUserFoldersAreCreatedBelowVornek3)
{
    TempFolder temp;
    const VFileName profile(temp.Wide() + L"/op");
    const VFileName program(temp.Wide() + L"/suite");
    const VDirectory directory(profile, program);

    EXPECT_EQ(directory.GetLogDir().GetFullName(), temp.Wide() + L"/op/Vornek3/log");
    EXPECT_EQ(directory.GetRootDir().GetFullName(), temp.Wide() + L"/op/Vornek3");
    for (const char* name : {"config", "log", "logbackup", "backup", "report", "spooler", "routes", "video", "temp",
                             "debug", "ekasui", "ekasui_sdmi", "template", "export", "graphics"})
    {
        SCOPED_TRACE(name);
        EXPECT_TRUE(fs::is_directory(temp.Path() / "op" / "Vornek3" / name));
    }
    EXPECT_EQ(directory.GetSqlDir().GetFullName(), temp.Wide() + L"/suite/sql");
    EXPECT_EQ(directory.GetXslDir().GetFullName(), temp.Wide() + L"/suite/xsl");
    EXPECT_EQ(directory.GetProgramTemplateDir().GetFullName(), temp.Wide() + L"/suite/template");
    EXPECT_FALSE(fs::exists(temp.Path() / "suite"));

    // A folder serves directly as the folder of a file inside it.
    EXPECT_EQ(VFileName(directory.GetConfigDir(), L".debug").GetFullName(), temp.Wide() + L"/op/Vornek3/config/.debug");
}

TEST(Directory, InstanceIsOneObjectBesideTheProgram)
{
    // The first use in this process builds the layout in the profile folder of the moment: the test run's home, which
    // the process keeps for the tests after this one.
    const VDirectory& first = VDirectory::Instance();
    EXPECT_EQ(&first, &VDirectory::Instance());
    EXPECT_EQ(first.GetSqlDir().GetFullName(), GetProgramFileName().GetPath() + L"sql");
    EXPECT_TRUE(first.GetConfigDir().Exists());
}
