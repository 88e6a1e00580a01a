#include "calclib/options/OptionSecrets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace
{
// The user key of sealed passwords lives in a temporary folder for the whole test run.
class OptionTestEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        folder = std::filesystem::temp_directory_path() / ("option-key-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        SetOptionKeyFolder(folder.string());
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

private:
    std::filesystem::path folder;
};

testing::Environment* const environment = testing::AddGlobalTestEnvironment(new OptionTestEnvironment);
} // namespace
