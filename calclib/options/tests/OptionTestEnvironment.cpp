#include "baselib/folders/tests/HomeOfItsOwn.h"
#include "calclib/options/OptionSecrets.h"

#include <gtest/gtest.h>

namespace
{
// The user key of sealed passwords and the user's home live in a temporary folder for the whole test run: the suite's
// data folder in the home holds only what these tests make.
class OptionTestEnvironment : public VHomeOfItsOwn
{
public:
    OptionTestEnvironment() : VHomeOfItsOwn("option-key-") {}
    void SetUp() override
    {
        VHomeOfItsOwn::SetUp();
        SetOptionKeyFolder(Folder().string());
    }
};

testing::Environment* const environment = testing::AddGlobalTestEnvironment(new OptionTestEnvironment);
} // namespace
