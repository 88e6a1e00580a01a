// The start-ride dialog over a suite database on the real server: the track objects loaded from its rows, the trees,
// the input check driven through the controls' events, the route built from the trees, the route files, the data
// source and the ride description handed over on OK.

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/notebook.h>
#include <wx/radiobox.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/progress/VProgressInterface.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/options/VDetectOptions.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "grlib/drawing/VScreenBox.h"
#include "kesp/acquisition/SideTrackFlag.h"
#include "kesp/acquisition/VKespConfig.h"
#include "kesp/acquisition/tests/VTestFrames.h"
#include "kesp/ui/KespAprinfoCheck.h"
#include "kesp/ui/VKespListCtrl.h"
#include "kesp/ui/VKespStartRideDialog.h"
#include "kesp/ui/VKespUserPointDialog.h"
#include "uilib/common/tests/DialogDriving.h"
#include "uilib/database/tests/VSuiteDatabase.h"

namespace fs = std::filesystem;
using namespace dialog_test;

namespace
{
// Ways 1 and 2 of direction 10101 (main), way 1 of the station direction 20202 and way 7 of 30303, whose direction
// type 7 puts it among the main ways. Way 1 of 10101 has a switch at its very start, one without a number further
// on and a station whose begin lies before the way; one switch row lies on no loaded way.
void SeedTrack()
{
    // The rows run from parent to child, so an id is in place before a later row refers to it:
    // direction 1, way 11, period 111, then its section from 100 km 0 m to 110 km 500 m. Most ids
    // are fixed and inserted plainly, which is why the fixture seeds once per process. Switch 903
    // at km 200 is the stray one, since its way 12 ends at 105 km.
    VSuiteDatabase::Instance().Run({
        "update or insert into enu_switch_dir (id, name, s_name, name2) values (1, 'пошерстная', 'Ш', 'правый')",
        "insert into adm_direction (id, code, name, enu_dir_type_id, start_date) values "
        "(1, '10101', 'Москва - Курск', 0, '1990-01-01')",
        "insert into adm_direction (id, code, name, enu_dir_type_id, start_date) values "
        "(2, '20202', 'Лиски', 1, '1990-01-01')",
        "insert into adm_direction (id, code, name, enu_dir_type_id, start_date) values "
        "(3, '30303', 'Подъезд', 7, '1990-01-01')",
        "insert into adm_way (id, adm_direction_id, code, start_date) values (11, 1, '1', '1990-01-01')",
        "insert into adm_way (id, adm_direction_id, code, start_date) values (12, 1, '2', '1990-01-01')",
        "insert into adm_way (id, adm_direction_id, code, start_date) values (21, 2, '1', '1990-01-01')",
        "insert into adm_way (id, adm_direction_id, code, start_date) values (31, 3, '7', '1990-01-01')",
        "insert into tpl_dist_section_period (id, adm_way_id, start_date) values (111, 11, '1990-01-01')",
        "insert into tpl_dist_section_period (id, adm_way_id, start_date) values (112, 12, '1990-01-01')",
        "insert into tpl_dist_section_period (id, adm_way_id, start_date) values (121, 21, '1990-01-01')",
        "insert into tpl_dist_section_period (id, adm_way_id, start_date) values (131, 31, '1990-01-01')",
        "insert into tpl_dist_section (tpl_dist_section_period_id, start_km, start_m, end_km, end_m) values "
        "(111, 100, 0, 110, 500)",
        "insert into tpl_dist_section (tpl_dist_section_period_id, start_km, start_m, end_km, end_m) values "
        "(112, 100, 0, 105, 0)",
        "insert into tpl_dist_section (tpl_dist_section_period_id, start_km, start_m, end_km, end_m) values "
        "(121, 5, 0, 6, 0)",
        "insert into tpl_dist_section (tpl_dist_section_period_id, start_km, start_m, end_km, end_m) values "
        "(131, 1, 0, 2, 0)",
        "insert into tpl_switch_period (id, adm_way_id, start_date) values (211, 11, '2000-01-01')",
        "insert into tpl_switch_period (id, adm_way_id, start_date) values (212, 12, '2000-01-01')",
        "insert into tpl_switch (id, tpl_switch_period_id, km, m, num, enu_side_id, enu_switch_dir_id, "
        "enu_point_object_type_id) values (901, 211, 100, 0, '5', -1, 1, 26)",
        "insert into tpl_switch (id, tpl_switch_period_id, km, m, num, enu_side_id, enu_switch_dir_id, "
        "enu_point_object_type_id) values (902, 211, 103, 250.7, '', 1, 1, 26)",
        "insert into tpl_switch (id, tpl_switch_period_id, km, m, num, enu_side_id, enu_switch_dir_id, "
        "enu_point_object_type_id) values (903, 212, 200, 0, '9', 1, 1, 26)",
        "insert into adm_station (id, code, name, start_date) values (41, '123', 'Бобров', '1990-01-01')",
        "insert into tpl_station_section_period (id, adm_way_id, start_date) values (311, 11, '2000-01-01')",
        "insert into tpl_station_section (tpl_station_section_period_id, adm_station_id, start_km, start_m, axis_km, "
        "axis_m, end_km, end_m) values (311, 41, 99, 800, 100, 100, 100, 400)",
    });
}

// The messages and bar positions a loading reports.
struct VRecordedProgress : VProgressInterface
{
    void SetRange(unsigned, unsigned) override {}
    // The bar index is dropped, so the positions of different bars would land in one list in the
    // order of the calls. The tests compare that whole list.
    void SetPosition(unsigned, unsigned value) override { positions.push_back(value); }
    void Step(unsigned) override {}
    void SetMessage(unsigned, const std::wstring& text) override { messages.push_back(text); }
    void SetTitle(const std::wstring&) override {}
    // The loading sees no cancel request, so a false result from LoadTrackObjects cannot come from
    // the operator here.
    bool IsCancelled() override { return false; }
    void Update() override {}

    std::vector<unsigned> positions;
    std::vector<std::wstring> messages;
};

std::string Utf8(const wxString& text)
{
    // The conversion lets control texts be compared with the narrow Russian literals of this file
    // and keeps them readable in a failure message.
    return text.utf8_string();
}

// The first child of the parent whose text begins with the prefix.
wxTreeItemId FindChild(wxTreeCtrl* tree, const wxTreeItemId& parent, const std::string& prefix)
{
    // The cookie carries the place in the enumeration from GetFirstChild to GetNextChild, so one
    // cookie serves the whole loop.
    wxTreeItemIdValue cookie;
    // Searching backwards from position 0 can match at position 0 alone, which makes this a test
    // for a beginning: "103 км" finds "103 км 251 м: N/A (П/правый)" but would not find a text
    // with "103 км" further on. With several matches the first in tree order wins.
    for (wxTreeItemId item = tree->GetFirstChild(parent, cookie); item.IsOk(); item = tree->GetNextChild(parent, cookie))
        if (Utf8(tree->GetItemText(item)).rfind(prefix, 0) == 0)
            return item;
    // This marks the test as failed without stopping it, so the caller goes on with an invalid
    // item.
    ADD_FAILURE() << "no item " << prefix;
    return {};
}

std::vector<std::string> Children(wxTreeCtrl* tree, const wxTreeItemId& parent)
{
    // Direct children are listed in display order without their own children, so a comparison with
    // this list checks the order of the items as well as their texts.
    std::vector<std::string> texts;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId item = tree->GetFirstChild(parent, cookie); item.IsOk(); item = tree->GetNextChild(parent, cookie))
        texts.push_back(Utf8(tree->GetItemText(item)));
    return texts;
}

void Activate(wxTreeCtrl* tree, const wxTreeItemId& item)
{
    // The event stands for the operator's double click or Enter on the item. Its handlers run
    // before HandleWindowEvent returns, so a box they open has already been answered when the next
    // line of the test reads the route.
    wxTreeEvent event(wxEVT_TREE_ITEM_ACTIVATED, tree, item);
    tree->HandleWindowEvent(event);
}

void Choose(wxRadioBox* box, int selection)
{
    // Setting the selection from code sends no wxEVT_RADIOBOX, so the dialog would not notice it.
    // The event is therefore built by hand, after the selection is set, so that a handler reading
    // either the box or the event finds the same number.
    box->SetSelection(selection);
    wxCommandEvent event(wxEVT_RADIOBOX, box->GetId());
    event.SetInt(selection);
    event.SetEventObject(box);
    box->HandleWindowEvent(event);
}

void Tick(wxCheckBox* box, bool value)
{
    // As with the radio box, SetValue alone changes the picture but sends no event; the one sent
    // here makes the dialog recheck its input.
    box->SetValue(value);
    wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
    event.SetInt(value);
    event.SetEventObject(box);
    box->HandleWindowEvent(event);
}

void TypePoint(VKespStartRideDialog& dialog, const std::string& km, const std::string& m)
{
    // Between the two calls the dialog holds the new kilometres with the old metres, so its status
    // means something for the test after the second call only.
    Type(dialog.GetPointBox()->GetValueBox(0)->GetTextBox(), km);
    Type(dialog.GetPointBox()->GetValueBox(1)->GetTextBox(), m);
}

std::string Status(const VKespStartRideDialog& dialog)
{
    // Field 0 holds the result of the input check. It reads "Ok" or names what is missing, and the
    // tests expect the OK button to be enabled in step with it.
    return Utf8(dialog.GetStatusBar()->GetStatusText(0));
}

class StartRideDialog : public testing::Test
{
protected:
    void SetUp() override
    {
        // wxWidgets has to be running before a test creates its first window. The settings are
        // then started in this test's own temporary folder, where a test can look for the saved
        // ".realtime".
        EnsureWxStarted();
        // The operator types the start point and binds it at the start of the section unless a test says otherwise.
        VKespConfig& config = StartKespConfig(folder.Wide());
        // These values are written out because the dialog reads them while it opens. A test that
        // needs others changes them before it constructs the dialog.
        config.SensorCoord.value = false;
        config.StartFromButton.value = false;
        config.ExtraChrouteKeepGoing.value = false;
        // The detection options and the side-track flag are shared by the whole process. Without
        // this reset the "Петров" and the ticked side track of one test would be the starting
        // state of the next.
        VDetectOptions::Instance().SetDefaults();
        VDetectOptions::SetInitialized();
        SideTrackFlag = false;
        // The rows stay in the suite database between tests, and inserting the same ids again
        // would clash. The flag is set after the seeding has succeeded, so a failed attempt leaves
        // it false and the fatal assertion keeps the test body from running.
        static bool seeded = false;
        if (!seeded)
        {
            ASSERT_NO_THROW(SeedTrack());
            seeded = true;
        }
        database = VSuiteDatabase::Instance().Connect();
    }

    // The dialog's steps run inside its modal loop; the boxes it opens meanwhile are answered by the answer.
    int Run(VKespStartRideDialog& dialog, const std::function<void()>& steps, const VModalDialogRecorder::Answer& answer = {})
    {
        // The shown boxes are assigned when the modal loop has ended, so a test reads them after
        // Run and a second Run replaces them. An ASSERT inside the steps leaves just that lambda;
        // the test itself goes on after Run, with the failure recorded.
        int result = 0;
        boxes = RunModal(dialog, steps, result, answer);
        return result;
    }

    TempFolder folder;
    boost::shared_ptr<VIBDatabase> database;
    // The dialog works on this list by reference. Given an empty list and a database it fills the
    // list itself, which is how tests that never call LoadTrackObjects can look up entries here
    // afterwards.
    VTrackObjects objects;
    std::vector<VShownDialog> boxes;
};

const DirWayEntry& Entry(const VTrackObjects& objects, const wchar_t* direction, const wchar_t* way)
{
    // The result refers into the list itself, so it is valid while the list is not reloaded or
    // cleared. Changes made through its shared points are seen by the dialog too.
    for (const DirWayEntry& entry : objects)
        if (entry.way->directionCode == direction && entry.way->wayNumber == way)
            return entry;
    // A reference has no empty value to return for a missing way, so the search throws, and the
    // test framework reports the exception as a failure of the test.
    throw std::runtime_error("no way");
}
} // namespace

TEST_F(StartRideDialog, TheTrackObjectsComeWithTheirEndsSwitchesAndStations)
{
    VRecordedProgress progress;
    // The capture has to exist before the loading starts, because the warning about the skipped
    // switch is written during it.
    VLogCapture log;
    ASSERT_TRUE(LoadTrackObjects(*database, objects, true, progress, nullptr));
    ASSERT_EQ(objects.size(), 4U);
    std::vector<std::wstring> order;
    for (const DirWayEntry& entry : objects)
        order.push_back(entry.way->directionCode + L"-" + entry.way->wayNumber);
    // The order is by direction code and then by way, regardless of the kind of direction: the
    // station direction 20202 stands between two main ones.
    EXPECT_EQ(order, (std::vector<std::wstring>{L"10101-1", L"10101-2", L"20202-1", L"30303-7"}));
    const DirWayEntry& main = objects[0];
    EXPECT_EQ(main.way->wayId, 11);
    EXPECT_EQ(main.way->directionName, L"Москва - Курск");
    EXPECT_EQ(main.way->wayRange, VWaySection(VWayCoord(100, 0), VWayCoord(110, 500)));
    // The three direction types of the seed show the mapping: 0 stays 0, 1 stays 1, and 7 becomes
    // -1, which the dialog then lists among the main ways.
    EXPECT_EQ(main.way->directionType, 0);
    EXPECT_EQ(objects[2].way->directionType, 1);
    EXPECT_EQ(objects[3].way->directionType, -1);

    // User point, begin, end, the switches, the station's three points.
    ASSERT_EQ(main.points.size(), 8U);
    // These comparisons are of shared pointers, so they check that the named fields and the point
    // list hold the same objects and not equal copies. A change to userPoint is therefore visible
    // through points[0] as well.
    EXPECT_EQ(main.points[0], main.userPoint);
    EXPECT_EQ(main.points[1], main.beginPoint);
    EXPECT_EQ(main.points[2], main.endPoint);
    EXPECT_EQ(main.userPoint->kind, PointArbitrary);
    EXPECT_EQ(main.endPoint->position, VWayCoord(110, 500));
    // A switch at the way's very start belongs to it; one without a number reads "N/A"; the key is the
    // switch's database key.
    ASSERT_EQ(main.switches.size(), 2U);
    EXPECT_EQ(main.switches[0]->position, VWayCoord(100, 0));
    EXPECT_EQ(main.switches[0]->code, L"901");
    // The text is built from three columns: number 5, side -1 as "Л" and the direction's name2
    // "правый". Switch 902 has side 1, hence "П", and an empty number.
    EXPECT_EQ(main.switches[0]->description, L"5 (Л/правый)");
    EXPECT_EQ(main.switches[1]->description, L"N/A (П/правый)");
    EXPECT_EQ(main.switches[1]->GetKindText(), L"<Стрелка/902>");
    // The station begins before the way but its axis lies on it.
    ASSERT_EQ(main.stations.size(), 1U);
    // The station runs from 99 km 800 m to 100 km 400 m with its axis at 100 km 100 m, while the
    // way starts at 100 km 0 m. It is kept with its start outside the way, not cut to it.
    EXPECT_EQ(main.stations[0]->name, L"Бобров");
    EXPECT_EQ(main.stations[0]->axis->kind, PointStationAxis);
    EXPECT_EQ(main.stations[0]->axis->code, L"123");
    // Index 5 follows from the order of the eight points: three of the way at 0 to 2, two switches
    // at 3 and 4, then the station's start, axis and end at 5 to 7.
    EXPECT_EQ(main.points[5], main.stations[0]->start);
    // Way 2 ends at 105 km, so its one switch at 200 km is left out of the list and counted in the
    // warning below.
    EXPECT_TRUE(objects[1].switches.empty());
    EXPECT_TRUE(log.Has(LogLevelWarn, L"Пропущено стрелок: 1"));
    EXPECT_EQ(progress.positions, (std::vector<unsigned>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(progress.messages.back(), L"Загрузка объектов: завершение операции");

    // Without routes only the ways.
    VRecordedProgress plain;
    // The list still holds the four ways of the first loading. It has four again afterwards, so a
    // loading replaces the contents and does not append to them.
    ASSERT_TRUE(LoadTrackObjects(*database, objects, false, plain, nullptr));
    ASSERT_EQ(objects.size(), 4U);
    EXPECT_TRUE(objects[0].points.empty());
    EXPECT_TRUE(objects[0].switches.empty());
    EXPECT_EQ(objects[0].userPoint, nullptr);
    EXPECT_EQ(plain.positions, (std::vector<unsigned>{0, 1}));
}

TEST_F(StartRideDialog, AMainWayRideIsCheckedStepByStepAndHandedOverOnOK)
{
    // The dialog takes over the stored search, the ride kind and the chief's name while it opens,
    // so they have to be in place before the constructor runs.
    GetKespConfig().WaySelection.value = L"10101-2";
    GetKespConfig().TypeOfTrail.value = 3;
    VDetectOptions::Instance().GetVar(L"CHIEF").SetValue(L"Иванов");
    VKespStartRideDialog dialog(nullptr, database, objects, false);
    EXPECT_EQ(Utf8(dialog.GetTitle()), "Выбор маршрута");
    // The route page is added when BuildRoutes is set, so there are two pages here and three in
    // the route tests.
    EXPECT_EQ(dialog.GetWayBook()->GetPageCount(), 2U);
    const int result = Run(
        dialog,
        [&]
        {
            // The stored search selected its way and put its text in the search box.
            EXPECT_EQ(Utf8(dialog.GetSearchBox()->GetValue()), "10101-2");
            EXPECT_EQ(Children(dialog.GetMainTree(), dialog.GetMainTree()->GetRootItem()),
                      (std::vector<std::string>{"10101-1 (Москва - Курск) 100 км 0 м - 110 км 500 м",
                                                "10101-2 (Москва - Курск) 100 км 0 м - 105 км 0 м",
                                                "30303-7 (Подъезд) 1 км 0 м - 2 км 0 м"}));
            EXPECT_EQ(Children(dialog.GetStationTree(), dialog.GetStationTree()->GetRootItem()),
                      (std::vector<std::string>{"20202-1 (Лиски) 5 км 0 м - 6 км 0 м"}));
            EXPECT_EQ(dialog.GetWorkingSection().dirWay->wayNumber, L"2");
            // The stored search has already chosen a way, so the check has moved on to the next
            // missing thing, the kilometres.
            EXPECT_EQ(Status(dialog), "Нецифровое значение километров точки старта");
            EXPECT_EQ(Utf8(dialog.GetChiefBox()->GetValue()), "Иванов");
            EXPECT_EQ(dialog.GetRideKindBox()->GetSelection(), 3);

            struct Step
            {
                const char* km;
                const char* m;
                const char* status;
            };
            // Way 2 is selected, from 100 km to 105 km. The check goes through kilometres, metres
            // and range in turn: "abc" stops at the first, an empty text or "12.5" at the second
            // because metres are whole digits, and 106 km at the third. 101 km 20 m passes them
            // all.
            for (const Step& step : std::vector<Step>{{"abc", "", "Нецифровое значение километров точки старта"},
                                                      {"101", "", "Нецифровое значение метров точки старта"},
                                                      {"101", "12.5", "Нецифровое значение метров точки старта"},
                                                      {"106", "0", "Точка старта должна лежать внутри участка"},
                                                      {"101", "20", "Ok"}})
            {
                SCOPED_TRACE(std::string(step.km) + " " + step.m);
                TypePoint(dialog, step.km, step.m);
                EXPECT_EQ(Status(dialog), step.status);
                EXPECT_EQ(dialog.GetButton(wxID_OK)->IsEnabled(), std::string(step.status) == "Ok");
            }
            // The first way by search: "Найти" goes on after the selected way and wraps to the first.
            dialog.GetSearchBox()->SetValue("10101");
            // The search begins after 10101-2. No later way matches "10101", so it wraps round to
            // 10101-1. The start point typed for way 2, 101 km 20 m, also lies within 100 km to
            // 110 km 500 m, which is why the status stays "Ok" without typing it again.
            Press(dialog.GetButton(VKespStartRideDialog::ID_FIND));
            EXPECT_EQ(dialog.GetWorkingSection().dirWay->wayNumber, L"1");
            EXPECT_EQ(Status(dialog), "Ok");
            // Selection 1 of the direction box means decreasing kilometres and turns up below as
            // kmDirection -1. Selection 1 of the binding box means the operator's mark and turns
            // up as atOperatorMark 1.
            Choose(dialog.GetDirectionBox(), 1);
            Choose(dialog.GetBindingBox(), 1);
            // Unlike Choose and Tick, these lines send no event of their own; the values are
            // expected to be picked up when OK is pressed.
            dialog.GetPrintCheck(1)->SetValue(true);
            dialog.GetSideTrackBox()->SetValue(true);
            dialog.GetChiefBox()->SetValue(wxString::FromUTF8("Петров"));
            Press(dialog.GetButton(wxID_OK));
        });
    ASSERT_EQ(result, wxID_OK);
    // No box was opened on the way: wrong input is told in the status bar and by the disabled OK
    // button, not by messages.
    EXPECT_TRUE(boxes.empty());
    const VKespRideDescr& descr = *dialog.GetRideDescr();
    EXPECT_EQ(descr.wayKind, 0);
    EXPECT_EQ(descr.kmDirection, -1);
    EXPECT_EQ(descr.startPosition, VWayCoord(101, 20));
    ASSERT_EQ(descr.route.size(), 1U);
    // Kilometres decrease: from the start point back to the beginning of the way.
    const VRideSection& section = descr.route[0];
    EXPECT_EQ(section.direction, -1);
    EXPECT_EQ(section.dirWay->wayNumber, L"1");
    EXPECT_EQ(section.start->kind, PointArbitrary);
    EXPECT_EQ(section.start->position, VWayCoord(101, 20));
    EXPECT_EQ(section.start->atOperatorMark, 1);
    EXPECT_EQ(section.end->kind, PointWayStart);
    EXPECT_EQ(section.end->position, VWayCoord(100, 0));
    EXPECT_EQ(descr.rideKind, 3);
    EXPECT_FALSE(descr.settings.startedByControl.value);
    // The choices are the settings and options of the next dialog.
    const VKespConfig& config = GetKespConfig();
    EXPECT_TRUE(config.StartFromButton.value);
    EXPECT_TRUE(config.PrintingExtra.value);
    EXPECT_FALSE(config.SensorCoord.value);
    // What is stored is the text last searched for, not the way that was found. The next dialog
    // searches for "10101" again.
    EXPECT_EQ(config.WaySelection.value, L"10101");
    EXPECT_TRUE(SideTrackFlag.load());
    EXPECT_EQ(VDetectOptions::Instance().GetVar(L"CHIEF").GetValue(), L"Петров");
    EXPECT_TRUE(fs::exists(folder.Path() / ".realtime"));
}

TEST_F(StartRideDialog, TheSensorCoordinateNeedsNoStartPointAndGivesNone)
{
    GetKespConfig().SensorCoord.value = true;
    VKespStartRideDialog dialog(nullptr, database, objects, false);
    const int result = Run(
        dialog,
        [&]
        {
            // With the coordinate coming from the measuring computer the start point is not asked
            // for, so the chosen way is the one thing still missing.
            EXPECT_EQ(Status(dialog), "Не указано направление/путь");
            EXPECT_FALSE(dialog.GetButton(wxID_OK)->IsEnabled());
            dialog.GetWayBook()->SetSelection(1);
            // The page index and wayKind are different numbers: page 0 is kind 0, page 1 with the
            // station ways is kind 2, and page 2 with the route is kind 1.
            EXPECT_EQ(dialog.GetRideDescr()->wayKind, 2);
            EXPECT_EQ(Status(dialog), "Не указана станция/путь");
            dialog.GetWayBook()->SetSelection(0);
            dialog.GetMainTree()->SelectItem(FindChild(dialog.GetMainTree(), dialog.GetMainTree()->GetRootItem(), "10101-1"));
            EXPECT_EQ(Status(dialog), "Ok");
            EXPECT_FALSE(dialog.GetPointBox()->IsEnabled());
            // A start point checked once is dropped again when the coordinate comes from the measuring computer.
            Tick(dialog.GetSensorCoordBox(), false);
            TypePoint(dialog, "101", "5");
            // The typed point has been accepted and has set the direction to 1. This is the state
            // that the next tick has to undo, as the 0 and the empty start position after OK show.
            EXPECT_EQ(dialog.GetRideDescr()->kmDirection, 1);
            Tick(dialog.GetSensorCoordBox(), true);
            EXPECT_EQ(Status(dialog), "Ok");
            Press(dialog.GetButton(wxID_OK));
        });
    ASSERT_EQ(result, wxID_OK);
    const VKespRideDescr& descr = *dialog.GetRideDescr();
    EXPECT_EQ(descr.kmDirection, 0);
    EXPECT_EQ(descr.startPosition, VWayCoord());
    ASSERT_EQ(descr.route.size(), 1U);
    // Without a start point the section stays the whole way from its start to its end, and
    // direction 0 leaves open which way the kilometres run.
    EXPECT_EQ(descr.route[0].direction, 0);
    EXPECT_EQ(descr.route[0].start->kind, PointWayStart);
    EXPECT_EQ(descr.route[0].end->kind, PointWayEnd);
}

TEST_F(StartRideDialog, ARouteIsBuiltFromTheObjectTreeEditedAndSavedToAFileThatLoadsBack)
{
    GetKespConfig().BuildRoutes.value = true;
    GetKespConfig().StartFromButton.value = true;
    const fs::path routeFile = folder.Path() / "route.MCH";
    VKespStartRideDialog dialog(nullptr, database, objects, false);
    ASSERT_EQ(dialog.GetWayBook()->GetPageCount(), 3U);
    std::vector<VShownDialog> userPoints;
    // The returned answer runs later, when the box appears, so it copies the texts and the button;
    // references to this lambda's parameters would be dead by then. The list userPoints is taken
    // by reference because the answers fill it for the check after the ride dialog has closed.
    const auto typeUserPoint = [&](const char* km, const char* m, int button)
    {
        return Drive(
            [=, &userPoints](wxDialog* shown)
            {
                // The answers are handed out by turn and not by kind of box. If another box
                // appears at this turn, the cast gives null and the test fails here, before
                // anything is typed into it.
                auto* points = dynamic_cast<VKespUserPointDialog*>(shown);
                ASSERT_NE(points, nullptr);
                userPoints.push_back({shown->GetTitle(), {}, 0});
                Type(points->GetCoordBox()->GetValueBox(0)->GetTextBox(), km);
                Type(points->GetCoordBox()->GetValueBox(1)->GetTextBox(), m);
                Click(shown, button);
            });
    };
    const int result = Run(
        dialog,
        [&]
        {
            wxTreeCtrl* tree = dialog.GetObjectTree();
            const wxTreeItemId way1 = FindChild(tree, tree->GetRootItem(), "10101-1");
            const wxTreeItemId way2 = FindChild(tree, tree->GetRootItem(), "10101-2");
            EXPECT_EQ(Children(tree, way1), (std::vector<std::string>{"Пользовательская точка",
                                                                      "Начало участка: 100 км 0 м", "Стрелки",
                                                                      "Станции", "Конец участка: 110 км 500 м"}));
            const wxTreeItemId switches = FindChild(tree, way1, "Стрелки");
            // The switch lies at 103 km 250.7 m. The tree shows the metres rounded, 251, while the
            // route file further down holds them cut, 250.
            EXPECT_EQ(Children(tree, switches),
                      (std::vector<std::string>{"100 км 0 м: 5 (Л/правый)", "103 км 251 м: N/A (П/правый)"}));
            EXPECT_EQ(Children(tree, FindChild(tree, FindChild(tree, way1, "Станции"), "Бобров")),
                      (std::vector<std::string>{"99 км 800 м: Бобров (123) - начало", "100 км 100 м: Бобров (123) - ось",
                                                "100 км 400 м: Бобров (123) - конец"}));
            dialog.GetWayBook()->SetSelection(2);
            EXPECT_EQ(dialog.GetRideDescr()->wayKind, 1);
            EXPECT_EQ(Status(dialog), "Маршрут пуст");

            // A section from the way's begin, refused an end on another way, closed at the switch without number.
            Activate(tree, FindChild(tree, way1, "Начало участка"));
            EXPECT_EQ(Status(dialog), "Последний участок маршрута не закрыт");
            EXPECT_FALSE(dialog.GetButton(VKespStartRideDialog::ID_ROUTE_SAVE)->IsEnabled());
            EXPECT_FALSE(dialog.GetButton(VKespStartRideDialog::ID_REVERSE)->IsEnabled());
            EXPECT_TRUE(dialog.GetButton(VKespStartRideDialog::ID_DELETE_LAST)->IsEnabled());
            // Both activations are refused with a message and leave the open section as it was.
            // The switch on way 1 can therefore still close it on the next line.
            Activate(tree, FindChild(tree, way2, "Конец участка"));
            Activate(tree, way2);
            Activate(tree, FindChild(tree, switches, "103 км"));
            // The route itself is complete now, so the check goes on to the start point, which has
            // not been typed yet.
            EXPECT_EQ(Status(dialog), "Нецифровое значение километров точки старта");
            // A second section from the user point of way 2, cancelled first and then typed, to the way's end.
            Activate(tree, FindChild(tree, way2, "Пользовательская точка"));
            EXPECT_EQ(dialog.GetRideDescr()->route.size(), 1U);
            Activate(tree, FindChild(tree, way2, "Пользовательская точка"));
            Activate(tree, FindChild(tree, way2, "Конец участка"));
            ASSERT_EQ(dialog.GetRideDescr()->route.size(), 2U);
            EXPECT_EQ(Children(dialog.GetRouteTree(), dialog.GetRouteTree()->GetRootItem()),
                      (std::vector<std::string>{"10101-1 (Москва - Курск)", "10101-2 (Москва - Курск)"}));
            // The points in the tree still read "[нач.уч.]" although the binding is set to the
            // operator's mark. The mark appears on the sections that are handed over on OK.
            EXPECT_EQ(Children(dialog.GetRouteTree(),
                               FindChild(dialog.GetRouteTree(), dialog.GetRouteTree()->GetRootItem(), "10101-2")),
                      (std::vector<std::string>{"102 км 300 м: произв. точка [нач.уч.]", "105 км 0 м: конец пути"}));
            // The start point is checked against the first section, which runs from 100 km 0 m to
            // 103 km 250.7 m. So 99 km 0 m is refused and 100 km 500 m is accepted.
            TypePoint(dialog, "99", "0");
            EXPECT_EQ(Status(dialog), "Точка старта должна лежать внутри участка");
            TypePoint(dialog, "100", "500");
            EXPECT_EQ(Status(dialog), "Ok");
            // The sections of a route give the direction of the kilometres by the order of their
            // ends, so the operator does not choose it here.
            EXPECT_FALSE(dialog.GetDirectionBox()->IsEnabled());

            // The file is saved after 100 km 500 m was typed, yet its first line begins at 100;0.
            // The start point belongs to the ride and is not written into the route.
            dialog.SaveRouteFile(platform::ToWide(routeFile));
            // "Удалить с конца" reopens a closed section, a second press removes it; "Удалить с начала".
            Press(dialog.GetButton(VKespStartRideDialog::ID_DELETE_LAST));
            EXPECT_EQ(dialog.GetRideDescr()->route.back().end->kind, PointNotGiven);
            Press(dialog.GetButton(VKespStartRideDialog::ID_DELETE_LAST));
            EXPECT_EQ(dialog.GetRideDescr()->route.size(), 1U);
            Press(dialog.GetButton(VKespStartRideDialog::ID_DELETE_FIRST));
            EXPECT_EQ(Status(dialog), "Маршрут пуст");
            // The user point moves on; the file puts it back.
            Entry(objects, L"10101", L"2").userPoint->position = VWayCoord(0, 0);
            dialog.LoadRouteFile(platform::ToWide(routeFile));
            ASSERT_EQ(dialog.GetRideDescr()->route.size(), 2U);
            // The typed start point has outlived the deletion and the loading, and it lies in the
            // first loaded section again, so nothing has to be typed before OK.
            EXPECT_EQ(Status(dialog), "Ok");
            Press(dialog.GetButton(wxID_OK));
        },
        AnswerInTurn({Reply(wxID_OK), Reply(wxID_OK), typeUserPoint("104", "", wxID_CANCEL),
                      typeUserPoint("102", "300", wxID_OK)}));
    ASSERT_EQ(result, wxID_OK);
    // The four boxes match the four answers in order: the refused end, the refused whole way, the
    // cancelled user point and the accepted one. One box more or less would shift each later
    // answer to the wrong box.
    ASSERT_EQ(boxes.size(), 4U);
    EXPECT_EQ(Utf8(boxes[0].message), "Точки начала и конца участка маршрута должны лежать на одном пути");
    EXPECT_EQ(Utf8(boxes[1].message), "Не возможно добавить полный путь к незакрытому участку");
    EXPECT_EQ(userPoints.size(), 2U);

    // The file names the switch by its database key.
    std::ifstream in(routeFile, std::ios::binary);
    // The file is opened as binary so that the "\r\n" line ends are compared as they were written.
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(Cp1251ToWString(bytes), L"MARCHROUTE\r\n2\r\n"
                                      L"10101;1;0;0;100;0;103;250;0;<Нач.напр.>;0;<Стрелка/902>\r\n"
                                      L"10101;2;0;0;102;300;105;0;0;<Произвольная точка>;0;<Конец напр.>\r\n");

    const VKespRideDescr& descr = *dialog.GetRideDescr();
    ASSERT_EQ(descr.route.size(), 2U);
    EXPECT_EQ(descr.kmDirection, 1);
    // The start point begins the first section; every begin carries the operator-mark binding.
    EXPECT_EQ(descr.route[0].start->position, VWayCoord(100, 500));
    EXPECT_EQ(descr.route[0].start->atOperatorMark, 1);
    EXPECT_EQ(descr.route[0].end->code, L"902");
    EXPECT_EQ(descr.route[1].start->position, VWayCoord(102, 300));
    EXPECT_EQ(descr.route[1].start->atOperatorMark, 1);
    // The object list keeps its own points unbound.
    EXPECT_EQ(Entry(objects, L"10101", L"2").userPoint->atOperatorMark, 0);
    EXPECT_EQ(Entry(objects, L"10101", L"2").userPoint->position, VWayCoord(102, 300));
    EXPECT_EQ(GetKespConfig().MCHFilePath.value, folder.Wide() + L"/");
}

TEST_F(StartRideDialog, ReversingTurnsTheLastSectionAndLoadingAsksBeforeTheRouteIsLost)
{
    GetKespConfig().BuildRoutes.value = true;
    VKespStartRideDialog dialog(nullptr, database, objects, false);
    const int result = Run(
        dialog,
        [&]
        {
            dialog.GetWayBook()->SetSelection(2);
            wxTreeCtrl* tree = dialog.GetObjectTree();
            // With no section open, activating the way itself adds the whole way as one closed
            // section, here from 100 km to 105 km.
            Activate(tree, FindChild(tree, tree->GetRootItem(), "10101-2"));
            ASSERT_EQ(dialog.GetRideDescr()->route.size(), 1U);
            Press(dialog.GetButton(VKespStartRideDialog::ID_REVERSE));
            const VRideSection& section = dialog.GetRideDescr()->route[0];
            EXPECT_EQ(section.start->kind, PointWayEnd);
            EXPECT_EQ(section.end->kind, PointWayStart);
            // After the turn the section runs from 105 km to 100 km. The comparison gives -1 for
            // decreasing kilometres, and kmDirection follows it once the start point is valid.
            EXPECT_EQ(CompareSectionEnds(section), -1);
            // Within the turned section the start point may lie anywhere between its ends.
            TypePoint(dialog, "104", "0");
            EXPECT_EQ(Status(dialog), "Ok");
            EXPECT_EQ(dialog.GetRideDescr()->kmDirection, -1);
            // "Загрузить": No keeps the route; Yes empties it even when no file is chosen then.
            Press(dialog.GetButton(VKespStartRideDialog::ID_ROUTE_LOAD));
            EXPECT_EQ(dialog.GetRideDescr()->route.size(), 1U);
            Press(dialog.GetButton(VKespStartRideDialog::ID_ROUTE_LOAD));
            EXPECT_TRUE(dialog.GetRideDescr()->route.empty());
            EXPECT_EQ(Status(dialog), "Маршрут пуст");
            // A user point typed outside its way starts no section.
            Activate(tree, FindChild(tree, FindChild(tree, tree->GetRootItem(), "10101-2"), "Пользовательская точка"));
            EXPECT_TRUE(dialog.GetRideDescr()->route.empty());
            Click(&dialog, wxID_CANCEL);
        },
        AnswerInTurn({Reply(wxID_NO), Reply(wxID_YES), Reply(wxID_CANCEL),
                      Drive(
                          [](wxDialog* shown)
                          {
                              auto* points = dynamic_cast<VKespUserPointDialog*>(shown);
                              ASSERT_NE(points, nullptr);
                              Type(points->GetCoordBox()->GetValueBox(0)->GetTextBox(), "200");
                              Type(points->GetCoordBox()->GetValueBox(1)->GetTextBox(), "0");
                              Click(shown, wxID_OK);
                          }),
                      Reply(wxID_OK)}));
    EXPECT_EQ(result, wxID_CANCEL);
    ASSERT_EQ(boxes.size(), 5U);
    EXPECT_EQ(Utf8(boxes[4].message), "Пользовательская точка должна лежать внутри участка");
    EXPECT_EQ(Utf8(boxes[0].message), "Набранный маршрут будет утерян");
    EXPECT_EQ(Utf8(boxes[1].message), "Набранный маршрут будет утерян");
    EXPECT_EQ(Utf8(boxes[2].title), "Выберите файл MCH");
}

TEST_F(StartRideDialog, RouteFileLinesThatDoNotFitAreToldAndTheOthersLoad)
{
    GetKespConfig().BuildRoutes.value = true;
    struct Case
    {
        const char* name;
        std::string text;
        std::size_t sections;
        std::vector<std::string> messages;
    };
    // In the first case the count is 3, so the line "ignored" after the third section is not read.
    // The first two sections are refused with a message each and the third is added. In the third
    // case the count promises two lines and the file has one: the section already read stays in
    // the route and the file is then reported.
    const std::vector<Case> cases{
        {"an unknown way and a section beyond its way",
         "MARCHROUTE\r\n3\r\n99;1;0;0;1;0;2;0;0;<Нач.напр.>;0;<Конец напр.>\r\n"
         "10101;2;0;0;100;0;106;0;0;<Нач.напр.>;0;<Конец напр.>\r\n"
         "10101;2;0;0;100;0;105;0;0;<Нач.напр.>;0;<Конец напр.>\r\nignored\r\n",
         1,
         {"Участок #1 (99-1; 1.0 - 2.0) не добавлен в маршрут.\n\nНеизвестные направление-путь.",
          "Участок #2 (10101-2; 100.0 - 106.0) не добавлен в маршрут.\n\nУчасток маршрута не укладывается в пределы "
          "участка пути."}},
        {"an open section", "MARCHROUTE\n1\n10101;1;0;0;100;0;0;0;0;<Нач.напр.>;0;<Неуказанная точка>\n", 0,
         {"Участок #1 (10101-1; 100.0 - 0.0) не добавлен в маршрут.\n\nУчасток маршрута не укладывается в пределы "
          "участка пути."}},
        {"a count beyond the lines", "MARCHROUTE\r\n2\r\n10101;2;0;0;100;0;105;0;0;<Нач.напр.>;0;<Конец напр.>\r\n", 1,
         {"Выбранный файл не является файлом маршрута"}},
        {"no route file", "ROUTE\r\n", 0, {"Выбранный файл не является файлом маршрута"}},
    };
    VKespStartRideDialog dialog(nullptr, database, objects, false);
    std::vector<std::vector<std::string>> told;
    Run(dialog,
        [&]
        {
            for (const Case& c : cases)
            {
                SCOPED_TRACE(c.name);
                const fs::path file = folder.Path() / "case.MCH";
                // Route files are in code page 1251 while the cases are written in UTF-8. Binary
                // mode keeps the line ends of each case, so that both "\r\n" and a plain "\n" are
                // tried.
                std::ofstream(file, std::ios::binary) << WStringToCp1251(Utf8ToWString(c.text));
                // This recorder lives for one case and takes its boxes, so the messages of the
                // cases do not mix. The boxes that Run collects are then just the two from the
                // loads after the loop.
                VModalDialogRecorder recorder(wxID_OK);
                dialog.LoadRouteFile(platform::ToWide(file));
                std::vector<std::string> messages;
                for (const VShownDialog& box : recorder.GetDialogs())
                    messages.push_back(Utf8(box.message));
                EXPECT_EQ(messages, c.messages);
                // Each load starts from an empty route, even when the file turns out to be
                // unusable: the fourth case ends with 0 sections although the third left 1.
                EXPECT_EQ(dialog.GetRideDescr()->route.size(), c.sections);
            }
            dialog.LoadRouteFile(platform::ToWide(folder.Path() / "missing.MCH"));
            // A folder named like the file opens but refuses every read, as a damaged disk or share refuses one
            // part way: told as not read, not as a file of another kind.
            fs::create_directory(folder.Path() / "folder.MCH");
            dialog.LoadRouteFile(platform::ToWide(folder.Path() / "folder.MCH"));
        });
    ASSERT_EQ(boxes.size(), 2U);
    for (const auto& box : boxes)
        EXPECT_EQ(Utf8(box.message), "Не удалось прочитать выбранный файл");
}

TEST_F(StartRideDialog, TheDataSourceIsAMeasurementFileShownWithItsRangeStepAndDate)
{
    // With this setting a chosen way is enough for "Ok", so every other status in the test comes
    // from the data source.
    GetKespConfig().SensorCoord.value = true;
    testkit::VSyntheticRide ride;
    const fs::path inm = folder.Path() / "ride.inm";
    WriteInmFile(inm, RideFrames(ride, 0, 400, 9));
    const fs::path other = folder.Path() / "other.inm";
    std::ofstream(other) << "no frames here";
    VKespStartRideDialog dialog(nullptr, database, objects, false);
    EXPECT_FALSE(dialog.IsTimerRunning());
    const int result = Run(
        dialog,
        [&]
        {
            dialog.GetMainTree()->SelectItem(FindChild(dialog.GetMainTree(), dialog.GetMainTree()->GetRootItem(), "10101-1"));
            EXPECT_EQ(Status(dialog), "Ok");
            // Source 1 needs a file and enables the path box. Source 0 needs none, so the status
            // returns to "Ok" and the timer runs; source 2 needs a file again and stops the timer.
            Choose(dialog.GetSourceBox(), 1);
            EXPECT_EQ(Status(dialog), "Не указан файл INM");
            EXPECT_TRUE(dialog.GetInmPathBox()->IsEnabled());
            Choose(dialog.GetSourceBox(), 0);
            EXPECT_EQ(Status(dialog), "Ok");
            EXPECT_TRUE(dialog.IsTimerRunning());
            EXPECT_FALSE(dialog.GetInmPathBox()->IsEnabled());
            Choose(dialog.GetSourceBox(), 2);
            EXPECT_FALSE(dialog.IsTimerRunning());
            dialog.ChooseInmFile(platform::ToWide(folder.Path() / "absent.inm"));
            EXPECT_EQ(Status(dialog), "Файл не существует");
            // A path that cannot be used stays in the path box for the operator to see, but the
            // range, step and date boxes have no values to show.
            EXPECT_EQ(dialog.GetInmBox()->GetValueText(0), L"");
            EXPECT_EQ(Utf8(dialog.GetInmPathBox()->GetValue()), (folder.Path() / "absent.inm").string());
            dialog.ChooseInmFile(platform::ToWide(other));
            EXPECT_EQ(Status(dialog), "Файл не опознан как INM");

            dialog.ChooseInmFile(platform::ToWide(inm));
            EXPECT_EQ(Status(dialog), "Ok");
            // This refers to the live description, so the checks after the typing below see the
            // values that the dialog has taken from its boxes.
            const VRideDataSource& info = dialog.GetRideDescr()->source;
            ASSERT_GT(info.metresPerFrame, 0);
            VScreenBox* box = dialog.GetInmBox();
            // The coordinates are in metres and shown whole, the length is in kilometres with
            // three decimals, and the step is in centimetres with two. A step of 0.25 m, for
            // instance, would read as 25.00.
            EXPECT_EQ(box->GetValueText(0), FixedText(info.fileStart, 0));
            EXPECT_EQ(box->GetValueText(1), FixedText(info.fileEnd, 0));
            EXPECT_EQ(box->GetValueText(2), FixedText((info.fileEnd - info.fileStart) / 1000, 3));
            EXPECT_EQ(box->GetValueText(3), FixedText(info.metresPerFrame * 100, 2));
            EXPECT_EQ(box->GetValueText(4), L"9");
            EXPECT_EQ(dialog.GetRideTime().ToTimeT(), info.rideDate.ToTimeT());
            // With the coordinate of the measuring computer the start point is the file's first coordinate.
            const auto km = static_cast<long long>(info.fileStart / 1000);
            EXPECT_EQ(dialog.GetPointBox()->GetValueText(0), std::to_wstring(km));
            EXPECT_EQ(dialog.GetPointBox()->GetValueText(1), FixedText(info.fileStart - double(km) * 1000, 0));
            // A file whose first coordinate is greater than its last was recorded with decreasing
            // kilometres, and the direction box is set to 1 for it.
            EXPECT_EQ(dialog.GetDirectionBox()->GetSelection(), info.fileStart > info.fileEnd ? 1 : 0);
            // The decoding range: a number is taken, anything else ignored.
            Type(box->GetValueBox(0)->GetTextBox(), "1500.5");
            Type(box->GetValueBox(1)->GetTextBox(), "abc");
            EXPECT_DOUBLE_EQ(info.decodeStart, 1500.5);
            EXPECT_DOUBLE_EQ(info.decodeEnd, info.fileEnd);
            Press(dialog.GetButton(wxID_OK));
        });
    ASSERT_EQ(result, wxID_OK);
    EXPECT_EQ(dialog.GetRideDescr()->sourceKind, 2);
    EXPECT_EQ(GetKespConfig().DataSource.value, 2);
    EXPECT_EQ(GetKespConfig().INMFilePath.value, folder.Wide() + L"/");
}

TEST_F(StartRideDialog, AnUnscheduledExitReusesTheObjectListAndChecksNoDataSource)
{
    VRecordedProgress progress;
    ASSERT_TRUE(LoadTrackObjects(*database, objects, true, progress, nullptr));
    // The first two settings would add a route page and demand a measurement file in an ordinary
    // start. Two pages and the status "Ok" below show that this form of the dialog disregards
    // both.
    GetKespConfig().BuildRoutes.value = true;
    GetKespConfig().DataSource.value = 1;
    GetKespConfig().StartFromButton.value = false;
    // Without a database the dialog can only work from the list it is given.
    VKespStartRideDialog dialog(nullptr, boost::shared_ptr<VIBDatabase>(), objects, true);
    EXPECT_EQ(Utf8(dialog.GetTitle()), "Внеочередной съезд");
    EXPECT_EQ(dialog.GetWayBook()->GetPageCount(), 2U);
    // The same check box serves both forms of the dialog. Here its label speaks of continuing the
    // coordinate of the running ride.
    EXPECT_EQ(Utf8(dialog.GetSensorCoordBox()->GetLabel()), "Продолжить координату");
    const int result = Run(
        dialog,
        [&]
        {
            // The setting is false, but the disabled box shows selection 1. The setting is still
            // false after OK, so what this box shows is not written back.
            EXPECT_EQ(dialog.GetBindingBox()->GetSelection(), 1);
            EXPECT_FALSE(dialog.GetBindingBox()->IsEnabled());
            EXPECT_FALSE(dialog.GetSourceBox()->IsEnabled());
            EXPECT_FALSE(dialog.GetRideKindBox()->IsEnabled());
            EXPECT_TRUE(dialog.GetCorrectionBox()->GetValue());
            dialog.GetMainTree()->SelectItem(FindChild(dialog.GetMainTree(), dialog.GetMainTree()->GetRootItem(), "10101-2"));
            TypePoint(dialog, "104", "0");
            EXPECT_EQ(Status(dialog), "Ok");
            Choose(dialog.GetExitButtonBox(), 2);
            Press(dialog.GetButton(wxID_OK));
        });
    ASSERT_EQ(result, wxID_OK);
    // The count is unchanged and there was no database to read from, so the dialog used the given
    // list as it was.
    EXPECT_EQ(objects.size(), 4U);
    const VKespRideDescr& descr = *dialog.GetRideDescr();
    ASSERT_EQ(descr.route.size(), 1U);
    // "метка оператора" is shown but disabled: the start point is bound at the start of the section.
    EXPECT_EQ(descr.route[0].start->atOperatorMark, 0);
    EXPECT_EQ(GetKespConfig().ChrouteButton.value, 2);
    EXPECT_TRUE(GetKespConfig().ConfirmCoord.value);
    EXPECT_FALSE(GetKespConfig().StartFromButton.value);
}

TEST_F(StartRideDialog, ThePrintBoxesOpenAsTheSettingsHaveThem)
{
    // The second set is the opposite of the first, so each of the three boxes is seen both ticked
    // and cleared, and a box with a fixed state would fail in one of the rounds.
    for (const std::array<bool, 3>& printing :
         {std::array<bool, 3>{true, false, true}, std::array<bool, 3>{false, true, false}})
    {
        SCOPED_TRACE(testing::PrintToString(printing));
        VKespConfig& config = GetKespConfig();
        config.PrintingGeometry.value = printing[0];
        config.PrintingExtra.value = printing[1];
        config.PrintingExtra2330.value = printing[2];
        VKespStartRideDialog dialog(nullptr, database, objects, false);
        // The values are read while the dialog is open and compared after it has closed.
        std::array<bool, 3> shown{};
        Run(dialog,
            [&]
            {
                for (int i = 0; i < 3; ++i)
                    shown[static_cast<std::size_t>(i)] = dialog.GetPrintCheck(i)->GetValue();
                Click(&dialog, wxID_CANCEL);
            });
        EXPECT_EQ(shown, printing);
    }
}

TEST_F(StartRideDialog, CancelLeavesTheSettingsAsTheyWere)
{
    VKespStartRideDialog dialog(nullptr, database, objects, false);
    const int result = Run(
        dialog,
        [&]
        {
            // Both changes reach the dialog through events, so it has really taken them in. The
            // settings must still hold the false values from SetUp, because they are written on OK
            // and not while the operator is choosing.
            Choose(dialog.GetBindingBox(), 1);
            Tick(dialog.GetSensorCoordBox(), true);
            Click(&dialog, wxID_CANCEL);
        });
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_FALSE(GetKespConfig().StartFromButton.value);
    EXPECT_FALSE(GetKespConfig().SensorCoord.value);
    EXPECT_TRUE(dialog.GetRideDescr()->route.empty());
}

TEST_F(StartRideDialog, ScreenshotShowsTheTreesTheSettingsAndTheStatus)
{
    GetKespConfig().BuildRoutes.value = true;
    VKespStartRideDialog dialog(nullptr, database, objects, false);
    Run(dialog,
        [&]
        {
            // Captured again until every control shows drawn: a loaded machine paints late, and the window of
            // another test on the same display may lie over it until it is raised.
            const auto drawn = [&](const wxImage& screen)
            {
                // More than half of the dialog's area must be near its background colour, within
                // 12, which fails while another window covers it. The dark pixels stand for drawn
                // text; the status bar and the button have little text, hence 20 instead of 100.
                const wxSize size = dialog.GetSize();
                return screen.IsOk() &&
                       PixelsNear(screen, dialog, dialog.GetBackgroundColour(), 12) >
                           size.GetWidth() * size.GetHeight() / 2 &&
                       DarkPixels(screen, *dialog.GetMainTree()) > 100 &&
                       DarkPixels(screen, *dialog.GetSourceBox()) > 100 &&
                       DarkPixels(screen, *dialog.GetStatusBar()) > 20 &&
                       DarkPixels(screen, *dialog.GetButton(wxID_CANCEL)) > 20;
            };
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            wxImage screen;
            // The body runs at least once, so there is a capture to examine even on a late start.
            // A steady clock keeps a change of the system time from stretching or cutting the 60
            // seconds.
            do
            {
                dialog.Raise();
                dialog.Refresh();
                dialog.Update();
                PumpEvents();
                screen = CaptureScreenImage(CapturePath("kesp_start_ride.png"));
            } while (!drawn(screen) && std::chrono::steady_clock::now() < deadline);
            // The loop may also end by its deadline. The conditions are therefore checked once
            // more one by one, and a failure then names the control that was not drawn.
            ASSERT_TRUE(screen.IsOk());
            ExpectDrawn(screen, dialog);
            EXPECT_GT(DarkPixels(screen, *dialog.GetMainTree()), 100);
            EXPECT_GT(DarkPixels(screen, *dialog.GetSourceBox()), 100);
            EXPECT_GT(DarkPixels(screen, *dialog.GetStatusBar()), 20);
            EXPECT_GT(DarkPixels(screen, *dialog.GetButton(wxID_CANCEL)), 20);
            Click(&dialog, wxID_CANCEL);
        });
}

TEST(UserPointDialog, TypedValuesGoIntoTheSharedPointAndCancelPutsItBack)
{
    // This test has no fixture, so it starts wxWidgets itself. It needs no database, because the
    // way and the point are made here.
    EnsureWxStarted();
    auto way = std::make_shared<VDirWay>();
    auto point = MakeWayPoint(PointArbitrary, VWayCoord(7, 70));
    struct Case
    {
        const char* km;
        const char* m;
        bool okEnabled;
        int button;
        VWayCoord after;
    };
    // The first two cases have metres that are empty or not whole, so OK stays disabled. The last
    // two type the same valid point and differ in the button: Cancel brings back 7 km 70 m, OK
    // leaves 12 km 345 m.
    for (const Case& c : std::vector<Case>{{"5", "", false, wxID_CANCEL, VWayCoord(7, 70)},
                                           {"5", "12.5", false, wxID_CANCEL, VWayCoord(7, 70)},
                                           {"12", "345", true, wxID_CANCEL, VWayCoord(7, 70)},
                                           {"12", "345", true, wxID_OK, VWayCoord(12, 345)}})
    {
        SCOPED_TRACE(std::string(c.km) + " " + c.m);
        VKespUserPointDialog dialog(nullptr, VKespStartRideDialog::TreePointsData(way, point));
        EXPECT_EQ(Utf8(dialog.GetTitle()), "Точка старта");
        // OK is disabled before anything has been typed, although the point already has a valid
        // position.
        EXPECT_FALSE(dialog.FindWindow(wxID_OK)->IsEnabled());
        int result = 0;
        RunModal(
            dialog,
            [&]
            {
                Type(dialog.GetCoordBox()->GetValueBox(0)->GetTextBox(), c.km);
                Type(dialog.GetCoordBox()->GetValueBox(1)->GetTextBox(), c.m);
                EXPECT_EQ(dialog.FindWindow(wxID_OK)->IsEnabled(), c.okEnabled);
                // Typed values reach the point at once.
                EXPECT_EQ(point->position.km, std::stoi(c.km));
                Click(&dialog, c.button);
            },
            result);
        EXPECT_EQ(result, c.button);
        EXPECT_EQ(point->position, c.after);
        // The dialog hands back the same shared point and not a copy, so whoever holds the point
        // sees the result without taking it over.
        EXPECT_EQ(dialog.GetData().point, point);
        // The point is shared by all the cases, so it is put back to where each of them expects to
        // start.
        point->position = VWayCoord(7, 70);
    }
}

namespace
{
// The rows the section text gives on the suite database.
VIBDataHandlerParameter SectionRows(const boost::shared_ptr<VIBDatabase>& database, const std::wstring& sql)
{
    VIBTransaction transaction;
    database->StartTransaction(transaction);
    VIBDataHandlerParameter rows;
    database->ExecuteQueryW(transaction, sql, rows);
    // The query only reads, so there is nothing to commit. The rows are held in the handler and
    // are used by the callers after the transaction has ended.
    database->Rollback(transaction);
    return rows;
}

std::shared_ptr<VWayPoint> Point(std::int32_t km, float m)
{
    // Only the position is set; the kind and the code keep their defaults, as the section text is
    // checked here for its way and its coordinates.
    auto point = std::make_shared<VWayPoint>();
    point->position = VWayCoord(km, m);
    return point;
}
} // namespace

TEST_F(StartRideDialog, TheSectionTextOfTheAprioriCheckPicksTheWayByItsKeyOrItsQuotedCodes)
{
    struct Case
    {
        std::wstring direction;
        std::wstring way;
        std::int64_t id;
        std::size_t rows;
    };
    // The first way is picked by its key 11. The second has the key -1, so its codes pick it. In
    // the third the quote within the code has to be doubled in the text: the query then runs and
    // finds no row, where a bare quote would end the string early and make it a syntax error.
    for (const Case& c : std::vector<Case>{{L"10101", L"1", 11, 1}, {L"10101", L"2", -1, 1}, {L"10'101", L"1", -1, 0}})
    {
        SCOPED_TRACE(WStringToUtf8(c.direction + L"/" + c.way));
        auto way = std::make_shared<VDirWay>();
        way->directionCode = c.direction;
        way->wayNumber = c.way;
        way->wayId = c.id;
        // The metres 12.9 are chosen so that cutting and rounding differ: the row must read 12,
        // and rounding would give 13.
        const VRideSection section(way, Point(101, 12.9f), Point(103, 0));
        const std::wstring sql = MainWaySectionsSql(section);
        const VIBDataHandlerParameter rows = SectionRows(database, sql);
        ASSERT_EQ(rows.GetRowCount(), c.rows) << WStringToUtf8(sql);
        // The way without rows has nothing to read, and the checks below would ask for a row 0
        // that is not there.
        if (c.rows == 0)
            continue;
        EXPECT_EQ(ReadInt(rows, 0, 1), 101);
        EXPECT_EQ(ReadInt(rows, 0, 2), 12) << "the metres cut towards zero";
        EXPECT_EQ(ReadInt(rows, 0, 3), 103);
        EXPECT_EQ(ReadInt(rows, 0, 4), 0);
    }
    // A section without a way gives an empty text instead of a query, so a caller can tell this
    // case before it goes to the database.
    EXPECT_EQ(MainWaySectionsSql(VRideSection()), L"") << "no way chosen";

    // A route: both ways of the object list, each with its whole range.
    objects.clear();
    // The entries are made by hand with just a way, its key and its range. The route text
    // therefore needs neither points nor switches, and each way gives one row.
    for (std::int64_t id : {11, 12})
    {
        DirWayEntry entry;
        entry.way = std::make_shared<VDirWay>();
        entry.way->directionCode = L"10101";
        entry.way->wayNumber = id == 11 ? L"1" : L"2";
        entry.way->wayId = id;
        entry.way->wayRange.start = VWayCoord(100, 0);
        entry.way->wayRange.end = VWayCoord(105, 0);
        objects.push_back(entry);
    }
    const VIBDataHandlerParameter route = SectionRows(database, RouteWaySectionsSql(objects));
    EXPECT_EQ(route.GetRowCount(), 2u);
}

TEST_F(StartRideDialog, TheAprioriCheckNeedsAConnectedDatabase)
{
    VKespRideDescr descr;
    // The exception is caught by hand because its text is checked too, not just its type. The line
    // after the call is reached only if nothing was thrown, and it then fails the test.
    try
    {
        RunAprinfoCheck(nullptr, nullptr, descr, VRideSection(), objects);
        ADD_FAILURE() << "no error";
    }
    catch (const VException& error)
    {
        EXPECT_EQ(error.what(), L"Отсутствует соединение с базой данных");
    }
}
