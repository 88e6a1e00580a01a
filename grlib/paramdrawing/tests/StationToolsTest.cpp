// The station-way, export and picture tools of a drawing over a station ride of the test kit (way 3 of "Парк А"
// at Купавна, 1.5 km) and the suite's database with the test passport: where their commands go, the ride's row the
// operator marks are read by, and the station-way edits that the drawing's saving commits.

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <fstream>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "calclib/aprinfo/tests/AprinfoDbFixture.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/options/VCalcOptions.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "grlib/actions/tests/TestUi.h"
#include "grlib/drawing/VArea.h"
#include "grlib/drawing/VAxes.h"
#include "grlib/drawing/VGraphDescription.h"
#include "grlib/drawing/VLayer.h"
#include "grlib/paramdrawing/DrawingCommands.h"
#include "grlib/paramdrawing/DrawingTools.h"
#include "grlib/paramdrawing/VParameterDrawing.h"
#include "grlib/providers/VMousePositionData.h"
#include "grlib/providers/VSelectionInfo.h"

namespace
{
const wchar_t* const ATTACH = L"Привязать метку к объекту";
const wchar_t* const DETACH = L"Удалить привязки метки к объектам";

class StationTools : public AprinfoDb
{
protected:
    void SetUp() override
    {
        AprinfoDb::SetUp();
        VCalcOptions::SetInitialized();
        database = boost::make_shared<VIBDatabase>();
        Connect(*database);
    }

    // The drawing of the station ride written under the name, with one framed area of 800 × 400 device units at
    // 100 m a centimetre.
    void Open(const std::string& name, const std::wstring& directionCode = L"")
    {
        const auto description = folder.Path() / "graph.xml";
        std::ofstream(description) << "<graphics name=\"Г\" aprinfo_source=\"1\" left_margin=\"0\" top_margin=\"0\">"
                                      "<area name=\"А\"/></graphics>";
        drawing->LoadDescription(platform::ToWide(description));
        drawing->SetSelectItemDialog(selectItem);
        drawing->SetProgressDialog(std::make_shared<VRecordingProgressDialog>());
        testkit::VSyntheticRide ride;
        ride.ClearPassport();
        ride.SetKilometres(1, {1500});
        ride.SetStep(10);
        ride.SetStationRide(230000, L"Купавна", L"Парк А");
        ride.wayText = "3";
        const auto path = folder.Path() / name;
        ride.Write(path);
        VWayDescriptor way;
        way.directionCode = directionCode;
        drawing->LoadDataSets({VFileName(platform::ToWide(path))}, database, way);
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
    void Tool(const std::wstring& dataType, const std::wstring& name = L"")
    {
        VToolDescription tool;
        tool.data_type = dataType;
        tool.name = name;
        AddTool(VToolSite{*drawing, axes, mouse, selection}, tool);
    }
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
    // The tools' entries of the axes menu with the mouse over the area, after the drawing's own entries and the
    // four y-axis entries.
    std::vector<std::wstring> ToolMenuNames()
    {
        MoveMouse(-10, -10);
        drawing->UpdateActions(-10, -10);
        const std::size_t own = drawing->GetActionCount() + 4;
        MoveMouse(400, 200);
        drawing->UpdateActions(400, 200);
        std::vector<std::wstring> names;
        for (std::size_t i = own; i < drawing->GetActionCount(); ++i)
            names.push_back(drawing->GetAction(i)->GetName());
        return names;
    }
    // The entry of the menu as it stands.
    std::shared_ptr<VAction> MenuAction(const std::wstring& name) const
    {
        for (std::size_t i = 0; i < drawing->GetActionCount(); ++i)
            if (drawing->GetAction(i)->GetName() == name)
                return drawing->GetAction(i);
        return nullptr;
    }
    // Draws the drawing and moves the mouse up the column of the coordinate until a mark there becomes the
    // current one (the attach command is then enabled); false when no mark is found.
    bool HoverMarkAt(double x)
    {
        drawing->AutoScaleY();
        drawing->RenderImage();
        const double column = axes->GetArea()->FromAreaX(axes->XToDevice(x));
        for (double y = 1; y < 400; ++y)
        {
            MoveMouse(column, y);
            drawing->UpdateActions(column, y);
            if (const auto attach = MenuAction(ATTACH); attach && attach->IsEnabled())
                return true;
        }
        return false;
    }
    // The object points bound to the mark, as another transaction reads them.
    std::vector<std::int64_t> CommittedBindings(int mark)
    {
        VIBTransaction reader;
        db.StartTransaction(reader);
        VIBDataHandlerParameter rows;
        db.ExecuteQuery(reader,
                        ("select stw_point_to_object_id from stw_opmark_to_point where stw_opmark_id = " +
                         std::to_string(mark))
                            .c_str(),
                        rows);
        db.Commit(reader);
        std::vector<std::int64_t> ids;
        for (std::size_t row = 0; row < rows.GetRowCount(); ++row)
            ids.push_back(rows.GetField(row, 0).GetInt());
        return ids;
    }

    TempFolder folder;
    boost::shared_ptr<VIBDatabase> database;
    std::shared_ptr<VParameterDrawing> drawing = std::make_shared<VParameterDrawing>();
    std::shared_ptr<VAxes> axes;
    std::shared_ptr<VMousePositionData> mouse = std::make_shared<VMousePositionData>();
    std::shared_ptr<VSelectionInfo> selection = std::make_shared<VSelectionInfo>();
    std::shared_ptr<VAnsweringSelectItemDialog> selectItem = std::make_shared<VAnsweringSelectItemDialog>();
};
} // namespace

TEST_F(StationTools, AttachingAndDetachingAMarkEnableSavingAndTheSaveCommitsThem)
{
    // A ride whose name holds a quote, with a user mark at 700 m and a free joint point of way 3.
    Exec("insert into stw_trail (id, stw_way_id, filename, start_abs, end_abs) values (20, 1, 'o''bind.s4f', 0, "
         "1500)");
    Exec("insert into stw_object (id, stw_park_id, name) values (60, 1, 'Стр. 9')");
    Exec("insert into stw_point_to_object (id, stw_object_id, enu_point_object_type_id, m, stw_way_id) values (60, "
         "60, 26, 5, 1)");
    Exec("insert into stw_opmark (id, stw_trail_id, enu_opmark_type_id, abscoord) values (60, 20, 100, 700)");
    Open("o'bind.s4f");
    AddDrawingActions(*drawing, selection);
    Tool(L"STATION_WAY_MARKS");
    EXPECT_EQ(drawing->GetLayer(L"Graph")->GetElementCount(), 2u);
    EXPECT_EQ(ToolMenuNames(), (std::vector<std::wstring>{ATTACH, DETACH, L"Удалить метку"}));
    std::shared_ptr<VAction> save;
    for (std::size_t i = 0; i < drawing->GetToolActionCount(); ++i)
        if (drawing->GetToolAction(i)->GetName() == L"Сохранить изменения")
            save = drawing->GetToolAction(i);
    ASSERT_TRUE(save);
    EXPECT_FALSE(save->IsEnabled()) << "reading the marks and objects is no edit";

    ASSERT_TRUE(HoverMarkAt(700));
    selectItem->answer = 0;
    MenuAction(ATTACH)->Execute();
    ASSERT_EQ(selectItem->items, (std::vector<std::wstring>{L"Изостык - Стр. 9"}));
    EXPECT_TRUE(save->IsEnabled());
    EXPECT_TRUE(CommittedBindings(60).empty()) << "the binding waits for the save";
    save->Execute();
    EXPECT_FALSE(save->IsEnabled());
    EXPECT_EQ(CommittedBindings(60), (std::vector<std::int64_t>{60}));

    MenuAction(DETACH)->Execute();
    EXPECT_TRUE(save->IsEnabled());
    save->Execute();
    EXPECT_TRUE(CommittedBindings(60).empty());
}

TEST_F(StationTools, MarksAreReadByTheRowOfTheRideInTheTrailTableOfTheDrawingsWay)
{
    // One name in both trail tables: the main-way row's id is that of a station ride with a mark at 400 m, the
    // station-way row has its own mark at 900 m.
    Exec("insert into stw_trail (id, stw_way_id, filename) values (30, 1, 'other.s4f')");
    Exec("insert into stw_trail (id, stw_way_id, filename) values (31, 1, 'o''kind.s4f')");
    Exec("insert into msr_trail (id, filename) values (30, 'o''kind.s4f')");
    Exec("insert into stw_opmark (id, stw_trail_id, enu_opmark_type_id, abscoord) values (61, 30, 100, 400)");
    Exec("insert into stw_opmark (id, stw_trail_id, enu_opmark_type_id, abscoord) values (62, 31, 100, 900)");
    struct Case
    {
        const wchar_t* directionCode;
        double marked;
        double unmarked;
    };
    for (const Case& c : std::vector<Case>{{L"", 900, 400}, {L"12345", 400, 900}})
    {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.directionCode)));
        drawing = std::make_shared<VParameterDrawing>();
        Open("o'kind.s4f", c.directionCode);
        Tool(L"STATION_WAY_MARKS");
        EXPECT_FALSE(HoverMarkAt(c.unmarked));
        EXPECT_TRUE(HoverMarkAt(c.marked));
    }
}

TEST_F(StationTools, ExtractionTakesSpaceBesideTheCurveMarking)
{
    Open("ride.s4f");
    Tool(L"CURVE_MARKS(CURVE_MARKS)");
    Tool(L"EXTRACT_STATION_WAY");
    EXPECT_EQ(ToolMenuNames().back(), L"Выделить путь в новый файл");
    selection->SetStart(100, 0);
    selection->SetEnd(300, 0);
    selectItem->answer = -1;
    VKeyEvent space(EVENT_KEY_DOWN, VKeyCombination{KEY_SPACE});
    drawing->ProcessEvent(space);
    EXPECT_EQ(selectItem->items, (std::vector<std::wstring>{L"3"})) << "the ways of the ride's park";
    EXPECT_EQ(selectItem->captions.back(), L"Выбор станционного пути");
}

TEST_F(StationTools, ExportAndPictureToolsPutTheirCommandsInTheAxesMenu)
{
    Open("ride.s4f");
    for (const wchar_t* tool : {L"EXPORT_STATION_WAY(PROFILE)", L"EXPORT_MAIN_WAY(PROFILE)", L"SHOW_PPR", L"RAW_PPR",
                                L"SHOW_LV_LEFT", L"SHOW_LV_RIGHT", L"SHOW_JOINT_LEFT", L"SHOW_JOINT_RIGHT",
                                L"SHOW_ZAZOR_LEFT"})
        Tool(tool);
    Tool(L"SHOW_ZAZOR_RIGHT", L"Зазор справа");
    EXPECT_EQ(ToolMenuNames(),
              (std::vector<std::wstring>{L"Экспорт данных для ИСУЖТ НС", L"Экспорт данных для ИСУЖТ НС",
                                         L"Показать кадр ППР", L"Получить данные ППР",
                                         L"Показать изображение линейного видео",
                                         L"Показать изображение линейного видео", L"Показать ступеньку в стыке",
                                         L"Показать ступеньку в стыке", L"Показать изображение", L"Зазор справа"}));
}

TEST_F(StationTools, AnExportNeedsOneKnownParameterAndNamesItsKeywordWhenRefused)
{
    Open("ride.s4f");
    const std::size_t before = ToolMenuNames().size();
    struct Case
    {
        const wchar_t* tool;
        const char* error;
    };
    for (const Case& c : std::vector<Case>{{L"EXPORT_STATION_WAY", "Неверные параметры функции: EXPORT_STATION_WAY"},
                                           {L"EXPORT_STATION_WAY(NO_SUCH_PARAMETER)",
                                            "Неверные параметры функции: EXPORT_STATION_WAY"},
                                           {L"EXPORT_MAIN_WAY(PROFILE, WIDTH)",
                                            "Неверные параметры функции: EXPORT_MAIN_WAY"}})
    {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.tool)));
        const std::string error = ToolError(c.tool);
        EXPECT_EQ(error.substr(0, std::string(c.error).size() + 1), std::string(c.error) + " ")
            << "the keyword alone: " << error;
    }
    EXPECT_EQ(ToolMenuNames().size(), before);
}
