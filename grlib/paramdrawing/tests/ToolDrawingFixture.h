#pragma once

// A parameter drawing made directly through its own interface over rides of the test kit: the layers, one framed
// area of 800 × 400 device units over the whole drawing with its axes at 100 m a centimetre, the range selection,
// the axes' mouse position, and the user-interface callbacks of the action tests. Tools and commands are added
// by each test.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/MarkedCurves.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VDetectOptions.h"
#include "dblib/dblib/tests/VIBTestDatabase.h"
#include "grlib/actions/tests/TestUi.h"
#include "grlib/drawing/VArea.h"
#include "grlib/drawing/VAxes.h"
#include "grlib/drawing/VGraphDescription.h"
#include "grlib/drawing/VLayer.h"
#include "grlib/paramdrawing/DrawingTools.h"
#include "grlib/paramdrawing/VParameterDrawing.h"
#include "grlib/providers/VMousePositionData.h"
#include "grlib/providers/VSelectionInfo.h"

class ToolDrawingTest : public DbTest
{
protected:
    // Each ride is the standard test-kit ride written under its own name, the later ones one day older each, its
    // curves marked as the passport has them when asked.
    void Open(const std::vector<std::string>& names = {"ride.c4f"}, bool marked = false)
    {
        // The marking actions read the calculation options at their defaults.
        VCalcOptions::SetInitialized();
        VDetectOptions::SetInitialized();
        const auto description = folder.Path() / "graph.xml";
        std::ofstream(description) << "<graphics name=\"Г\" aprinfo_source=\"1\" left_margin=\"0\" top_margin=\"0\">"
                                      "<area name=\"А\"/></graphics>";
        drawing->LoadDescription(platform::ToWide(description));
        drawing->SetSelectItemDialog(selectItem);
        drawing->SetInputDialog(input);
        drawing->SetProgressDialog(progress);
        drawing->SetPropertyDialog(properties);
        std::vector<VFileName> files;
        std::uint16_t day = 20;
        for (const auto& name : names)
        {
            testkit::VSyntheticRide ride;
            ride.rideDate = VDateTime(2025, 5, day--, 9, 30, 0);
            const auto path = folder.Path() / name;
            ride.Write(path);
            if (marked)
                MarkCurves(ride, path);
            files.emplace_back(platform::ToWide(path));
        }
        drawing->LoadDataSets(files, db, VWayDescriptor{});
        drawing->CreateLayers();
        drawing->CreatePageStrips();
        const auto& entry = drawing->GetDescription().areas.front();
        axes = drawing->CreateAxes(drawing->AddArea(entry), entry.axes);
        drawing->SetResolution(101.6, 101.6);
        drawing->SetSize(800, 400);
        drawing->SetScaleXAll(100);
        drawing->SetOriginXAll(drawing->GetMinX());
        drawing->AddEventHandler(EVENT_MOUSE_MOTION, mouse);
    }
    static void MarkCurves(const testkit::VSyntheticRide& ride, const std::filesystem::path& path)
    {
        VDataSet data;
        ASSERT_TRUE(data.Open(platform::ToWide(path), VFileOpenMode::ReadWrite));
        ASSERT_TRUE(data.Load(PRM_ABS_COORD));
        std::vector<testkit::VSyntheticCurve> curves = ride.GetCurves();
        std::ranges::sort(curves, [](const auto& a, const auto& b) { return a.start < b.start; });
        testkit::MarkPassportCurves(data, ride, curves);
        data.MarkChanged(PRM_CURVE_MARKS);
        ASSERT_TRUE(data.Save(std::wstring())) << data.GetLastError();
    }
    void Tool(const std::wstring& dataType, const std::wstring& name = L"")
    {
        VToolDescription tool;
        tool.data_type = dataType;
        tool.name = name;
        AddTool(VToolSite{*drawing, axes, mouse, selection}, tool);
    }
    // The failure text of a tool; empty when it was built.
    std::string ToolError(const std::wstring& dataType)
    {
        try
        {
            Tool(dataType);
        }
        catch (const std::exception& error)
        {
            return error.what();
        }
        return {};
    }
    void MoveMouse(double x, double y)
    {
        VMouseEvent event(EVENT_MOUSE_MOTION, x, y);
        drawing->ProcessEvent(event);
    }
    void Key(std::uint32_t kind, VKeyCombination key)
    {
        VKeyEvent event(kind, key);
        drawing->ProcessEvent(event);
    }
    void Press(VKeyCombination key) { Key(EVENT_KEY_DOWN, key); }
    // The drawing's own menu: the mouse over no area.
    std::vector<std::wstring> DrawingMenuNames()
    {
        MoveMouse(-10, -10);
        drawing->UpdateActions(-10, -10);
        std::vector<std::wstring> names;
        for (std::size_t i = 0; i < drawing->GetActionCount(); ++i)
            names.push_back(drawing->GetAction(i)->GetName());
        return names;
    }
    // The axes menu after the drawing's own entries and the four y-axis entries.
    std::vector<std::wstring> ToolMenuNames()
    {
        const std::size_t own = DrawingMenuNames().size();
        auto names = MenuNames();
        names.erase(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(own + 4));
        return names;
    }
    // The names of the context menu with the mouse over the area.
    std::vector<std::wstring> MenuNames()
    {
        MoveMouse(400, 200);
        drawing->UpdateActions(400, 200);
        std::vector<std::wstring> names;
        for (std::size_t i = 0; i < drawing->GetActionCount(); ++i)
            names.push_back(drawing->GetAction(i)->GetName());
        return names;
    }
    std::vector<std::wstring> ToolbarNames() const
    {
        std::vector<std::wstring> names;
        for (std::size_t i = 0; i < drawing->GetToolActionCount(); ++i)
            names.push_back(drawing->GetToolAction(i)->GetName());
        return names;
    }
    std::size_t GraphElementCount() const { return drawing->GetLayer(L"Graph")->GetElementCount(); }
    std::shared_ptr<VAction> ToolbarAction(const std::wstring& name) const
    {
        for (std::size_t i = 0; i < drawing->GetToolActionCount(); ++i)
            if (drawing->GetToolAction(i)->GetName() == name)
                return drawing->GetToolAction(i);
        return nullptr;
    }
    VDataSet& Ride() const { return *drawing->GetDataSets().front(); }

    TempFolder folder;
    std::shared_ptr<VParameterDrawing> drawing = std::make_shared<VParameterDrawing>();
    std::shared_ptr<VAxes> axes;
    std::shared_ptr<VMousePositionData> mouse = std::make_shared<VMousePositionData>();
    std::shared_ptr<VSelectionInfo> selection = std::make_shared<VSelectionInfo>();
    std::shared_ptr<VAnsweringSelectItemDialog> selectItem = std::make_shared<VAnsweringSelectItemDialog>();
    std::shared_ptr<VAnsweringInputDialog> input = std::make_shared<VAnsweringInputDialog>();
    std::shared_ptr<VRecordingProgressDialog> progress = std::make_shared<VRecordingProgressDialog>();
    std::shared_ptr<VAnsweringPropertyDialog> properties = std::make_shared<VAnsweringPropertyDialog>();
};
