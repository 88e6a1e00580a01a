#pragma once

// A home of the test program's own for its whole run, in a scratch folder of its own (TemporaryScratchPath), its name
// Cyrillic with a space as the users' are: the suite's data folder in it (VDirectory, fixed at its first use) holds
// only what the program's own tests make, and the test programs that run beside it, which share the home of the test
// script's run, neither reach it nor meet it. Installed as a global environment, whose set-up runs before any test.

#include "baselib/folders/tests/TemporaryScratch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

class VHomeOfItsOwn : public testing::Environment
{
public:
    // The scratch of the kind given ("option-key-").
    explicit VHomeOfItsOwn(std::string kind) : kind(std::move(kind)) {}

    void SetUp() override
    {
        folder = TemporaryScratchPath(kind);
        const std::filesystem::path home = folder / "дом пользователя";
        std::filesystem::create_directories(home);
        ::setenv("HOME", home.c_str(), 1);
    }
    void TearDown() override
    {
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }

protected:
    // The scratch folder, the home in it.
    const std::filesystem::path& Folder() const { return folder; }

private:
    std::string kind;
    std::filesystem::path folder;
};
