#include "baselib/folders/tests/TemporaryScratch.h"
#include "calclib/options/OptionSecrets.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace
{
// The user key of sealed passwords and the user's home live in a temporary folder for the whole test run.
class OptionTestEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        folder = TemporaryScratchPath("option-key-");
        std::filesystem::create_directories(folder);
        SetOptionKeyFolder(folder.string());
        // A home of the run's own, its name Cyrillic with a space as the users' are: the suite's data folder in it
        // holds only what these tests make.
        const std::filesystem::path home = folder / "дом пользователя";
        std::filesystem::create_directories(home);
        ::setenv("HOME", home.c_str(), 1);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

private:
    std::filesystem::path folder;
};

testing::Environment* const environment = testing::AddGlobalTestEnvironment(new OptionTestEnvironment);
} // namespace
