// A parameter drawing given its description file.

#include "grlib/paramdrawing/VParameterDrawing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

TEST(ParameterDrawingDescription, NameGroupAndFilterComeFromTheFile)
{
    const auto path = std::filesystem::temp_directory_path() / ("pd-" + std::to_string(getpid()) + ".xml");
    std::ofstream(path) << "<graphics name=\"Уровень\" group=\"Пути\" filter=\"station, main\"><area/></graphics>";
    VParameterDrawing drawing;
    EXPECT_EQ(drawing.GetName(), L"");
    EXPECT_EQ(drawing.GetFilter(), L"main");
    EXPECT_EQ(GetGroupName(drawing), L"Прочие");
    drawing.LoadDescription(path.wstring());
    const VDrawing& base = drawing;
    EXPECT_EQ(base.GetName(), L"Уровень");
    EXPECT_EQ(GetGroupName(drawing), L"Пути");
    EXPECT_EQ(drawing.GetFilter(), L"station, main");
    EXPECT_EQ(drawing.GetDescription().areas.size(), 1u);
    EXPECT_EQ(drawing.GetDescriptionFile(), path.wstring());
    std::filesystem::remove(path);
}
