#pragma once

// A test-kit ride of one kilometre (a frame every 0.25 m) opened as a shared data set, for the tests of the
// providers over a ride. The settings folder is a fresh one, so the developer options keep their defaults.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VDetectOptions.h"

class RideProviderFixture : public testing::Test
{
protected:
    // Speeds 100/70 km/h, no curves.
    static testkit::VSyntheticRide ShortRide()
    {
        testkit::VSyntheticRide ride;
        ride.ClearPassport();
        ride.SetKilometres(1, {1000});
        ride.AddSpeed({0, 1000, 100, 70});
        return ride;
    }

    void SetUp() override
    {
        setenv("HOME", folder.Path().c_str(), 1);
        VDetectOptions::SetInitialized();
        VCalcOptions::SetInitialized();
    }

    void Open(const testkit::VSyntheticRide& synthetic)
    {
        ride = synthetic;
        const std::filesystem::path path = folder.Path() / testkit::RideFileName;
        ride.Write(path);
        dataSet = std::make_shared<VDataSet>();
        ASSERT_TRUE(dataSet->Open(platform::ToWide(path), VFileOpenMode::Read))
            << WStringToString(dataSet->GetLastError());
    }

    std::uint64_t At(double x) const { return ride.GetFrame(x); }

    // The whole file, bytes as written.
    std::string ReadFile(const std::string& name) const
    {
        std::ifstream in(folder.Path() / name, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    std::wstring FilePath(const std::string& name) const { return platform::ToWide(folder.Path() / name); }

    TempFolder folder;
    testkit::VSyntheticRide ride;
    std::shared_ptr<VDataSet> dataSet;
};
