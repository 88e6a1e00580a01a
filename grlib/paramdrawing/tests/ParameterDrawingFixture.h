#pragma once

// Drawings over ride files of the test kit and a scratch database on the real server: rides written into a
// temporary folder, a description file beside them, and a select-item dialog that answers as the test sets it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VDetectOptions.h"
#include "dblib/dblib/tests/VIBTestDatabase.h"
#include "grlib/actions/tests/TestUi.h"
#include "grlib/paramdrawing/VParameterDrawing.h"

class ParameterDrawingFixture : public DbTest
{
protected:
    // The option sets as a program has them at its start (their defaults).
    void SetUp() override
    {
        DbTest::SetUp();
        VDetectOptions::SetInitialized();
        VCalcOptions::SetInitialized();
    }

    // A short ride of the standard header on the day, written as the file.
    std::filesystem::path WriteRide(const std::string& name, std::uint16_t day, const std::string& way = "1",
                                    std::uint16_t km = 100)
    {
        testkit::VSyntheticRide ride;
        ride.SetKilometres(km, {1000});
        ride.rideDate = VDateTime(2025, 5, day, 9, 30, 0);
        ride.wayText = way;
        return WriteRide(name, ride);
    }
    std::filesystem::path WriteRide(const std::string& name, const testkit::VSyntheticRide& ride)
    {
        const auto path = folder.Path() / name;
        std::filesystem::create_directories(path.parent_path());
        ride.Write(path);
        return path;
    }
    // A drawing whose description takes the passport from the files.
    std::unique_ptr<VParameterDrawing> MakeDrawing(std::uint32_t aprinfoSource = 1, int actualDate = 1)
    {
        return MakeDrawingOf("<graphics name=\"Уровень\" aprinfo_source=\"" + std::to_string(aprinfoSource) +
                             "\" actual_date=\"" + std::to_string(actualDate) + "\"><area/></graphics>");
    }
    // A drawing of the description text, written as the file "graph.xml".
    std::unique_ptr<VParameterDrawing> MakeDrawingOf(const std::string& xml)
    {
        const auto description = folder.Path() / "graph.xml";
        std::ofstream(description) << xml;
        auto drawing = std::make_unique<VParameterDrawing>();
        drawing->LoadDescription(platform::ToWide(description));
        drawing->SetSelectItemDialog(dialog);
        return drawing;
    }
    static std::vector<VFileName> Files(const std::vector<std::filesystem::path>& paths)
    {
        std::vector<VFileName> files;
        for (const auto& path : paths)
            files.emplace_back(platform::ToWide(path));
        return files;
    }
    // The text of the std::runtime_error the call raises; empty when it raises none.
    static std::string Message(const std::function<void()>& run)
    {
        try
        {
            run();
        }
        catch (const std::runtime_error& error)
        {
            return error.what();
        }
        return {};
    }

    TempFolder folder;
    std::shared_ptr<VAnsweringSelectItemDialog> dialog = std::make_shared<VAnsweringSelectItemDialog>();
};
