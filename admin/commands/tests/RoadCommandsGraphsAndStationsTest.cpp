// The graph windows over a ride of the main window, opened, failing and closed with the database, and the
// station rides into the database and out again, re-decoded with the option files they save.

#include "admin/commands/tests/RoadCommandsFixture.h"

// "Графики параметров": the remembered graph drawn over the selected ride in a window of its own; when the window
// closes, the ride, changed meanwhile, is read again into the list and the window leaves the table.
TEST_F(RoadCommands, AGraphWindowShowsTheRideAndItsCloseUpdatesTheList)
{
    const fs::path graphics = platform::ToPath(VDirectory::Instance().GetGraphicsDir().GetFullName());
    fs::create_directories(graphics);
    std::ofstream(graphics / "geometry.xml") << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                                "<graphics name=\"Геометрия\" group=\"Основные\" filter=\"main\">"
                                                "<area name=\"a\"/></graphics>\n";
    std::ofstream(ConfigFile(".admin")) << "SelectedGraphGroup=Основные\nSelectedGraphName=Геометрия\n";
    VAdminMainFrame& window = Open();
    VNamedItem way;
    way.name = L"12345";
    way.text = L"1";
    way.range.start = {2, 0};
    way.range.end = {11, 0};
    window.GetDirectionTree()->GetSelectedSections().AddItem(way);
    SelectRides(*window.GetFileList(), {L"ride-1.c4f"});
    {
        VModalDialogRecorder boxes(
            [](wxDialog* shown)
            {
                auto* chooser = dynamic_cast<VGraphSelectDialog*>(shown);
                if (chooser == nullptr)
                    return int(wxID_OK);
                chooser->CallAfter([chooser]
                                   { dialog_test::Press(static_cast<wxButton*>(chooser->FindWindow(wxID_OK))); });
                return int(wxID_NONE);
            });
        RunCommand(window, VAdminMainFrame::IdShowGraphs);
        ASSERT_EQ(boxes.GetDialogs().size(), 1u)
            << Describe(boxes.GetDialogs()) << "the graph chooser alone: no error box";
    }
    VDrawingFrame* graph = nullptr;
    for (wxWindow* child : window.GetChildren())
        if (auto* found = dynamic_cast<VDrawingFrame*>(child))
            graph = found;
    ASSERT_NE(graph, nullptr);
    EXPECT_TRUE(graph->IsShown());
    EXPECT_EQ(graph->GetTitle(), wxString::FromUTF8("Геометрия"));
    ASSERT_NE(graph->GetCanvas()->GetDrawing(), nullptr);
    ASSERT_EQ(CommandsOf<VAdminGraphCommands>(window).GetGraphWindows().size(), 1u);
    EXPECT_EQ(CommandsOf<VAdminGraphCommands>(window).GetGraphWindows().begin()->first, graph->GetId());
    ASSERT_EQ(CommandsOf<VAdminGraphCommands>(window).GetGraphWindows().begin()->second.size(), 1u);
    EXPECT_EQ(CommandsOf<VAdminGraphCommands>(window).GetGraphWindows().begin()->second[0].GetName(), L"ride-1.c4f");

    // The ride changes while its graph is open (the drawing holds the file open): a way of its own.
    ride.wayText = "2";
    ride.SetKilometres(2, {1000, 1000});
    TempFolder changed;
    ride.Write(changed.Path() / "ride-1.c4f");
    fs::rename(changed.Path() / "ride-1.c4f", rides.Path() / "ride-1.c4f");
    EXPECT_EQ(Listed(window.GetListModel()->GetMainFiles(), L"ride-1.c4f").Way, L"1");
    {
        VModalDialogRecorder boxes(wxID_NO);
        graph->Close();
        PumpEvents();
    }
    EXPECT_TRUE(CommandsOf<VAdminGraphCommands>(window).GetGraphWindows().empty());
    EXPECT_EQ(Listed(window.GetListModel()->GetMainFiles(), L"ride-1.c4f").Way, L"2");
    EXPECT_TRUE(window.IsShown()) << "the close of the graph window is not the main window's";
}

// A drawing that cannot be built (rides of two ways) shows why and closes its window, which leaves the table of
// graph windows; the main window stays.
TEST_F(RoadCommands, AGraphThatCannotBeBuiltClosesItsWindow)
{
    const fs::path graphics = platform::ToPath(VDirectory::Instance().GetGraphicsDir().GetFullName());
    fs::create_directories(graphics);
    std::ofstream(graphics / "geometry.xml") << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                                "<graphics name=\"Геометрия\" group=\"Основные\" filter=\"main\">"
                                                "<area name=\"a\"/></graphics>\n";
    std::ofstream(ConfigFile(".admin")) << "SelectedGraphGroup=Основные\nSelectedGraphName=Геометрия\n";
    ride.wayText = "2";
    ride.Write(rides.Path() / "ride-2.c4f");
    VAdminMainFrame& window = Open();
    SelectRides(*window.GetFileList(), {L"ride-1.c4f", L"ride-2.c4f"});
    VModalDialogRecorder boxes(
        [](wxDialog* shown)
        {
            auto* chooser = dynamic_cast<VGraphSelectDialog*>(shown);
            if (chooser == nullptr)
                return int(wxID_OK);
            chooser->CallAfter([chooser] { dialog_test::Press(static_cast<wxButton*>(chooser->FindWindow(wxID_OK))); });
            return int(wxID_NONE);
        });
    RunCommand(window, VAdminMainFrame::IdShowGraphs);
    PumpEvents();
    ASSERT_EQ(boxes.GetDialogs().size(), 2u) << Describe(boxes.GetDialogs());
    EXPECT_EQ(boxes.GetDialogs()[1].style & wxICON_ERROR, wxICON_ERROR) << Describe(boxes.GetDialogs());
    EXPECT_TRUE(Describe(boxes.GetDialogs()).find("Выделены файлы, которые относятся к разным путям") !=
                std::string::npos)
        << Describe(boxes.GetDialogs());
    EXPECT_TRUE(CommandsOf<VAdminGraphCommands>(window).GetGraphWindows().empty());
    for (wxWindow* child : window.GetChildren())
        if (dynamic_cast<VDrawingFrame*>(child))
        {
            EXPECT_TRUE(wxPendingDelete.Member(child)) << "the graph window is on its way out";
        }
    EXPECT_TRUE(window.IsShown());
}

// A new user selects a ride in the file list and nothing in the direction tree: "Графики параметров" in the
// list's menu is enabled, and the graph is drawn over the ride's own way with its passport from the database.
TEST_F(RoadCommands, AGraphOfASelectedRideNeedsNoWayChosenInTheTree)
{
    const fs::path graphics = platform::ToPath(VDirectory::Instance().GetGraphicsDir().GetFullName());
    fs::create_directories(graphics);
    std::ofstream(graphics / "geometry.xml") << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                                "<graphics name=\"Геометрия\" group=\"Основные\" filter=\"main\">"
                                                "<area name=\"a\"/></graphics>\n";
    std::ofstream(ConfigFile(".admin")) << "SelectedGraphGroup=Основные\nSelectedGraphName=Геометрия\n";
    VAdminMainFrame& window = Open();
    ASSERT_EQ(window.GetDirectionTree()->GetSelectedSections().GetCount(), 0u);
    const auto graphsEnabled = [&]
    {
        window.GetFileListMenu().UpdateUI(&window);
        const wxMenuItem* item = window.GetFileListMenu().FindItem(VAdminMainFrame::IdShowGraphs);
        return item != nullptr && item->IsEnabled();
    };
    SelectRides(*window.GetFileList(), {});
    EXPECT_FALSE(graphsEnabled()) << "neither a ride nor a way";
    SelectRides(*window.GetFileList(), {L"ride-1.c4f"});
    EXPECT_TRUE(graphsEnabled());
    {
        VModalDialogRecorder boxes(
            [](wxDialog* shown)
            {
                auto* chooser = dynamic_cast<VGraphSelectDialog*>(shown);
                if (chooser == nullptr)
                    return int(wxID_OK);
                chooser->CallAfter([chooser]
                                   { dialog_test::Press(static_cast<wxButton*>(chooser->FindWindow(wxID_OK))); });
                return int(wxID_NONE);
            });
        RunCommand(window, VAdminMainFrame::IdShowGraphs);
        ASSERT_EQ(boxes.GetDialogs().size(), 1u) << Describe(boxes.GetDialogs()) << "the graph chooser alone";
    }
    std::shared_ptr<VParameterDrawing> drawing;
    for (wxWindow* child : window.GetChildren())
        if (auto* graph = dynamic_cast<VDrawingFrame*>(child))
            drawing = std::dynamic_pointer_cast<VParameterDrawing>(graph->GetCanvas()->GetDrawing());
    ASSERT_NE(drawing, nullptr);
    ASSERT_EQ(drawing->GetDataSets().size(), 1u);
    // Direction 12345, way 1, from the ride's first frame at kilometre 2 to its last, where kilometre 11 begins.
    const VWayDescriptor& way = drawing->GetWayDescriptor();
    EXPECT_EQ(way.directionCode, L"12345");
    EXPECT_EQ(way.wayCode, L"1");
    EXPECT_EQ(way.section.start, VWayCoord(2, 0));
    EXPECT_EQ(way.section.end, VWayCoord(11, 0));
    ASSERT_TRUE(drawing->GetAprinfo());
    EXPECT_TRUE(drawing->GetAprinfo()->isLoaded);
}

// Before the workstation lets its database go it closes its graph windows: a drawing with unsaved edits asks, and
// after "Нет" it is gone (its transaction rolled back on the live connection) before the disconnection.
TEST_F(RoadCommands, ClosingTheDatabaseClosesTheGraphWindowsFirst)
{
    const fs::path graphics = platform::ToPath(VDirectory::Instance().GetGraphicsDir().GetFullName());
    fs::create_directories(graphics);
    std::ofstream(graphics / "geometry.xml") << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                                "<graphics name=\"Геометрия\" group=\"Основные\" filter=\"main\">"
                                                "<area name=\"a\"/></graphics>\n";
    std::ofstream(ConfigFile(".admin")) << "SelectedGraphGroup=Основные\nSelectedGraphName=Геометрия\n";
    VAdminMainFrame& window = Open();
    SelectRides(*window.GetFileList(), {L"ride-1.c4f"});
    {
        VModalDialogRecorder boxes(
            [](wxDialog* shown)
            {
                auto* chooser = dynamic_cast<VGraphSelectDialog*>(shown);
                if (chooser == nullptr)
                    return int(wxID_OK);
                chooser->CallAfter([chooser]
                                   { dialog_test::Press(static_cast<wxButton*>(chooser->FindWindow(wxID_OK))); });
                return int(wxID_NONE);
            });
        RunCommand(window, VAdminMainFrame::IdShowGraphs);
    }
    std::weak_ptr<VParameterDrawing> held;
    for (wxWindow* child : window.GetChildren())
        if (auto* graph = dynamic_cast<VDrawingFrame*>(child))
            held = std::dynamic_pointer_cast<VParameterDrawing>(graph->GetCanvas()->GetDrawing());
    ASSERT_FALSE(held.expired());
    held.lock()->MarkTransactionChanged();

    VLogCapture log;
    VModalDialogRecorder boxes(wxID_NO);
    window.GetConnection().Close();
    ASSERT_EQ(boxes.GetDialogs().size(), 1u) << Describe(boxes.GetDialogs());
    EXPECT_EQ(boxes.GetDialogs()[0].message.utf8_string(), "Были внесены изменения в исходные данные. Сохранить?");
    EXPECT_TRUE(held.expired());
    EXPECT_TRUE(log.Texts(LogLevelError).empty());
}

// The station layout: curves of unregistered rides write nothing; every selected station ride is written without
// a data choice, a ride registered already is told and listed once; deleting takes the rides out of the database
// and the lists.
TEST_F(RoadCommands, StationRidesGoIntoTheDatabaseAndOutAgain)
{
    Exec("DELETE FROM stw_trail");
    for (const char* name : {"st-1.s4f", "st-2.s4f"})
    {
        testkit::VSyntheticRide station;
        station.ClearPassport();
        station.SetKilometres(1, {1000, 1000, 1000});
        station.SetStationRide(230000, L"Купавна", L"Парк А");
        station.wayText = "3";
        station.Write(rides.Path() / name);
    }
    VAdminMainFrame& window = Open();
    RunCommand(window, VAdminMainFrame::IdStationWays);
    ASSERT_EQ(window.GetStationList()->GetItemCount(), 2);
    const std::set<std::wstring> both = {L"st-1.s4f", L"st-2.s4f"};
    const std::vector<std::wstring> bothNames(both.begin(), both.end());
    const auto registered = [&](const std::wstring& name)
    {
        const VListStations& files = window.GetStationList()->GetAll();
        return files.GetItems().at(static_cast<size_t>(files.FindByName(name)))->IsInBase;
    };

    SelectRides(*window.GetStationList(), bothNames);
    {
        VModalDialogRecorder boxes(wxID_OK);
        RunCommand(window, VAdminMainFrame::IdExportCurvesToDatabase);
        EXPECT_TRUE(boxes.GetDialogs().empty()) << Describe(boxes.GetDialogs());
    }
    EXPECT_EQ(Count("select count(*) from stw_trail"), 0);

    SelectRides(*window.GetStationList(), {L"st-1.s4f"});
    {
        VModalDialogRecorder boxes(wxID_OK);
        RunCommand(window, VAdminMainFrame::IdExportToDatabase);
        EXPECT_TRUE(boxes.GetDialogs().empty()) << Describe(boxes.GetDialogs());
    }
    EXPECT_TRUE(registered(L"st-1.s4f"));
    EXPECT_FALSE(registered(L"st-2.s4f"));

    SelectRides(*window.GetStationList(), bothNames);
    {
        VModalDialogRecorder boxes(wxID_NO);
        RunCommand(window, VAdminMainFrame::IdExportToDatabase);
        ASSERT_EQ(boxes.GetDialogs().size(), 2u) << Describe(boxes.GetDialogs());
        EXPECT_EQ(boxes.GetDialogs()[0].title, wxString::FromUTF8("Операция завершена с ошибками"));
        EXPECT_EQ(boxes.GetDialogs()[0].message,
                  wxString(platform::ToWide(rides.Path() / "st-1.s4f") + L"\nЗапись о поездке уже существует\n\n"));
    }
    EXPECT_EQ(Count("select count(*) from stw_trail where filename in ('st-1.s4f', 'st-2.s4f')"), 2);
    EXPECT_TRUE(registered(L"st-1.s4f"));
    EXPECT_TRUE(registered(L"st-2.s4f"));
    EXPECT_EQ(RideNames(window.GetStationTrailList()->GetAll()), both);
    EXPECT_EQ(window.GetStationTrailList()->GetAll().GetCount(), 2u) << "each ride listed once";

    SelectRides(*window.GetStationTrailList(), bothNames);
    {
        VModalDialogRecorder boxes(wxID_YES);
        RunCommand(window, VAdminMainFrame::IdDeleteRidesFromDatabase);
        ASSERT_EQ(boxes.GetDialogs().size(), 1u) << Describe(boxes.GetDialogs());
    }
    EXPECT_EQ(Count("select count(*) from stw_trail"), 0);
    EXPECT_FALSE(registered(L"st-1.s4f"));
    EXPECT_FALSE(registered(L"st-2.s4f"));
    EXPECT_TRUE(window.GetStationTrailList()->GetAll().GetItems().empty());
}

// While the re-decoding runs, an option file saved meanwhile is not read again, so the run keeps the options it
// started with; after the command the watcher reports to the main window again.
TEST_F(RoadCommands, OptionFilesSavedDuringARedecodingAreNotReadAgain)
{
    VAdminMainFrame& window = Open();
    // The watcher listens through the active event loop, as in the program's main loop.
    wxGUIEventLoop loop;
    const wxEventLoopActivator active(&loop);
    window.StartOptionsWatcher();
    const std::wstring file = GetOptionFilePath(L".detectoptions");
    const std::wstring before = VDetectOptions::Instance().GetVar(L"VPS").GetValue();
    const auto saveVps = [&](const std::wstring& value)
    {
        VOptionSet changed = VDetectOptions::Instance();
        ASSERT_TRUE(changed.GetVar(L"VPS").SetValue(value));
        changed.Save(file);
    };
    const auto vps = [] { return VDetectOptions::Instance().GetVar(L"VPS").GetValue(); };
    {
        VModalDialogRecorder boxes(
            [&](wxDialog*)
            {
                saveVps(before + L"-2");
                // A second of the events the watcher hands on.
                EXPECT_FALSE(PumpEventsUntil([&] { return vps() != before; }, std::chrono::seconds(1)));
                return int(wxID_CANCEL);
            });
        RunCommand(window, VAdminMainFrame::IdRedecode);
        ASSERT_EQ(boxes.GetDialogs().size(), 1u) << Describe(boxes.GetDialogs());
    }
    EXPECT_EQ(vps(), before);
    saveVps(before + L"-3");
    EXPECT_TRUE(PumpEventsUntil([&] { return vps() == before + L"-3"; }));
}

// A station ride re-decoded and saved is read again into the station list; the main-way list does not take it.
TEST_F(RoadCommands, ARedecodedStationRideStaysInTheStationList)
{
    testkit::VSyntheticRide station;
    station.ClearPassport();
    station.SetKilometres(1, {1000, 1000, 1000});
    station.SetStationRide(230000, L"Купавна", L"Парк А");
    station.wayText = "3";
    station.Write(rides.Path() / "st-1.s4f");
    // The file's time moves by whole seconds: the ride is dated back, so that the re-decoding's write moves it on.
    fs::last_write_time(rides.Path() / "st-1.s4f", fs::file_time_type::clock::now() - std::chrono::seconds(5));
    VAdminMainFrame& window = Open();
    RunCommand(window, VAdminMainFrame::IdStationWays);
    SelectRides(*window.GetStationList(), {L"st-1.s4f"});
    const std::int64_t modified = [&]
    {
        const VListStations& files = window.GetListModel()->GetStationFiles();
        return files.GetItems().at(static_cast<size_t>(files.FindByName(L"st-1.s4f")))->FileModified;
    }();
    VLogCapture log;
    Redecode(window, wxID_YES);
    bool evaluated = false;
    for (const std::string& text : log.Texts(3))
        evaluated =
            evaluated || (text.starts_with("Перешифровка файла ") && text.find(" заняла ") != std::string::npos);
    ASSERT_TRUE(evaluated) << testing::PrintToString(log.Texts(1));
    EXPECT_EQ(window.GetListModel()->GetMainFiles().FindByName(L"st-1.s4f"), -1);
    const VListStations& files = window.GetListModel()->GetStationFiles();
    EXPECT_GT(files.GetItems().at(static_cast<size_t>(files.FindByName(L"st-1.s4f")))->FileModified, modified);
}
