/*
 * Lets the operator choose the way or route, the data source and the start point of a ride, and
 * collects them in descr. Events change descr or workingSection and end in Validate, which reports
 * the first fault in the status bar and enables OK when there is none. ShowModal fills the trees
 * from the object list, runs the dialog and, after OK, calls AssembleResult to write the settings
 * and finish the route. For an unscheduled exit the route page is missing and several controls are
 * fixed or replaced, so the code tests unscheduledExit or objectTree before using them.
 */
#include "kesp/ui/VKespStartRideDialog.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/progress/VProgressInterface.h"
#include "baselib/types/Directions.h"
#include "calclib/options/VDetectOptions.h"
#include "grlib/drawing/VScreenBox.h"
#include "kesp/acquisition/SideTrackFlag.h"
#include "kesp/acquisition/VKespConfig.h"
#include "kesp/ui/KespAprinfoCheck.h"
#include "kesp/ui/VKespListCtrl.h"
#include "kesp/ui/VKespRouteFile.h"
#include "kesp/ui/VKespUserPointDialog.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/LabelledButton.h"
#include "uilib/common/VProgressWindow.h"
#include "uilib/common/VThemeColours.h"

namespace
{
// The narrow literals of this file have to reach this function as UTF-8; wxWidgets returns an
// empty string for bytes that are not valid UTF-8.
wxString Text(const char* utf8)
{
    return wxString::FromUTF8(utf8);
}

wxArrayString Choices(std::initializer_list<const char*> texts)
{
    wxArrayString choices;
    for (const char* text : texts)
        choices.Add(Text(text));
    return choices;
}

wxArrayString Choices(const std::vector<std::wstring>& texts)
{
    wxArrayString choices;
    for (const std::wstring& text : texts)
        choices.Add(wxString(text));
    return choices;
}

// The order is shared with startChecks, with the arrays of start settings in BuildDataPage and
// AssembleResult, and with the number stored in ChrouteButton.
const char* const CoordinateKinds[] = {"км столб", "станция", "стрелка", "пикет", "мост"};

// A base-10 integer that is the whole text.
bool ParseInteger(const wxString& text, long& value)
{
    // False for an empty text and for trailing characters, so "12" passes and "12.5" does not.
    return text.ToLong(&value, 10);
}

// The route ends in a section whose end point is not given yet.
bool IsOpen(const std::vector<VRideSection>& route)
{
    // Relies on each section having an end point object: an open section has one of kind
    // PointNotGiven, not a null pointer.
    return !route.empty() && route.back().end->kind == PointNotGiven;
}

void Tell(const std::wstring& text, wxWindow* parent)
{
    wxMessageBox(wxString(text), wxMessageBoxCaptionStr, wxOK | wxCENTRE, parent);
}

std::wstring DateTimeText(const VDateTime& time)
{
    // Gives for example "05.03.2024 09:07:00"; the leading zeros keep the width constant.
    char text[48];
    std::snprintf(text, sizeof text, "%02i.%02i.%04i %02i:%02i:%02i", time.day, time.month, time.year, time.hour,
                  time.minute, time.second);
    return StringToWString(text);
}

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start)
{
    // Cuts to whole milliseconds before converting to seconds: 1234567890 ns becomes 1234 and then
    // 1.234.
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
    return static_cast<double>(nanoseconds / 1000000) / 1000;
}
} // namespace

VKespStartRideDialog::VKespStartRideDialog(wxWindow* parent, boost::shared_ptr<VIBDatabase> database,
                                           VTrackObjects& objects, bool unscheduledExit)
    : wxDialog(parent, wxID_ANY, Text(unscheduledExit ? "Внеочередной съезд" : "Выбор маршрута"), wxDefaultPosition,
               wxSize(1000, 800), wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX),
      database(std::move(database)), objects(objects), unscheduledExit(unscheduledExit), rideTime(VDateTime::Now()),
      descr(std::make_shared<VKespRideDescr>()), timer(this, ID_TIMER)
{
    // The dialog and the description start with the same time. Later rideTime may run on with the
    // timer, while descr->rideTime keeps the time to return to when a file source is chosen.
    descr->rideTime = rideTime;
    auto* columns = new wxBoxSizer(wxHORIZONTAL);
    columns->Add(BuildLeftColumn(HasRoutePage()), wxSizerFlags(1).Expand().Border(wxALL, 4));
    auto* settingsBook = new wxNotebook(this, ID_SETTINGS_BOOK);
    settingsBook->AddPage(BuildDataPage(settingsBook), Text("Настройки данных"));
    settingsBook->AddPage(BuildRidePage(settingsBook), Text("Настройки проезда"));
    columns->Add(settingsBook, wxSizerFlags(0).Expand().Border(wxALL, 4));

    auto* main = new wxBoxSizer(wxVERTICAL);
    main->Add(columns, wxSizerFlags(1).Expand());
    auto* buttons = new wxStdDialogButtonSizer();
    okButton = NewLabelledButton(this, wxID_OK, "OK");
    // Stays disabled until Validate finds no fault.
    okButton->Disable();
    buttons->AddButton(okButton);
    buttons->AddButton(NewLabelledButton(this, wxID_CANCEL, Text("Отмена")));
    buttons->Realize();
    main->Add(buttons, wxSizerFlags().Expand().Border(wxALL, 4));
    statusBar = new wxStatusBar(this, wxID_ANY, 0);
    statusBar->SetFieldsCount(1);
    main->Add(statusBar, wxSizerFlags().Expand());
    SetSizerAndFit(main);

    Bind(wxEVT_BUTTON, &VKespStartRideDialog::OnFind, this, ID_FIND);
    Bind(wxEVT_BUTTON, &VKespStartRideDialog::OnCheck, this, ID_CHECK);
    Bind(wxEVT_RADIOBOX, &VKespStartRideDialog::OnSourceChanged, this, ID_SOURCE);
    Bind(wxEVT_BUTTON, &VKespStartRideDialog::OnInmFind, this, ID_INM_FIND);
    // Bound for a range of ids. OnRangeText treats an id other than ID_RANGE_START as the end
    // field, so no other control may get an id inside this range.
    Bind(wxEVT_TEXT, &VKespStartRideDialog::OnRangeText, this, ID_RANGE_START, ID_RANGE_END);
    // Also an id range, from the kilometre to the metre field. Each edit repeats the whole check,
    // because the start point has to fit the selected section.
    Bind(wxEVT_TEXT, [this](wxCommandEvent&) { Validate(); }, ID_POINT_KM, ID_POINT_M);
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { Validate(); }, ID_SENSOR_COORD);
    Bind(wxEVT_TREE_SEL_CHANGED, &VKespStartRideDialog::OnWaySelected, this, ID_MAIN_TREE);
    Bind(wxEVT_TREE_SEL_CHANGED, &VKespStartRideDialog::OnWaySelected, this, ID_STATION_TREE);
    Bind(wxEVT_TREE_ITEM_ACTIVATED, &VKespStartRideDialog::OnObjectActivated, this, ID_OBJECT_TREE);
    Bind(wxEVT_BUTTON, &VKespStartRideDialog::OnDeleteFirst, this, ID_DELETE_FIRST);
    Bind(wxEVT_BUTTON, &VKespStartRideDialog::OnDeleteLast, this, ID_DELETE_LAST);
    Bind(wxEVT_BUTTON, &VKespStartRideDialog::OnReverse, this, ID_REVERSE);
    Bind(wxEVT_BUTTON, &VKespStartRideDialog::OnRouteLoad, this, ID_ROUTE_LOAD);
    Bind(wxEVT_BUTTON, &VKespStartRideDialog::OnRouteSave, this, ID_ROUTE_SAVE);
    Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, &VKespStartRideDialog::OnPageChanged, this, ID_WAY_BOOK);
    Bind(wxEVT_TIMER, &VKespStartRideDialog::OnTimer, this, ID_TIMER);

    ApplyWindowTheme(this);
    Centre(wxBOTH);
}

VKespStartRideDialog::~VKespStartRideDialog()
{
    // Stopped first, so that no tick can arrive at a dialog that is being destroyed.
    timer.Stop();
    // The last search text and the folders of the chosen files are put into the configuration
    // while the dialog is open. Saving here keeps them also after Cancel.
    GetKespConfig().Save();
}

bool VKespStartRideDialog::HasRoutePage() const
{
    // Without this page objectTree, routeTree and the route buttons are not created; the methods
    // that use them test for that.
    return GetKespConfig().BuildRoutes.value && !unscheduledExit;
}

wxButton* VKespStartRideDialog::GetButton(int id) const
{
    // Null when there is no window with this id or when it is not a button. Callers ask for route
    // buttons only when the route page exists.
    return dynamic_cast<wxButton*>(FindWindow(id));
}

wxSizer* VKespStartRideDialog::BuildLeftColumn(bool withRoutes)
{
    const VKespConfig& config = GetKespConfig();
    auto* column = new wxBoxSizer(wxVERTICAL);

    auto* search = new wxStaticBoxSizer(wxHORIZONTAL, this, Text("Поиск"));
    // Starts with the text of the last successful search; ShowModal repeats that search in the
    // main tree.
    searchBox = new wxComboBox(search->GetStaticBox(), wxID_ANY, wxString(config.WaySelection.value), wxDefaultPosition,
                               wxSize(150, -1));
    search->Add(searchBox, wxSizerFlags().Border(wxALL, 2));
    search->Add(new wxButton(search->GetStaticBox(), ID_FIND, Text("Найти")), wxSizerFlags().Border(wxALL, 2));
    auto* check = new wxButton(search->GetStaticBox(), ID_CHECK, Text("Проверка"));
    check->SetToolTip(Text("Проверка априорных данных"));
    search->Add(check, wxSizerFlags().Border(wxALL, 2));
    column->Add(search, wxSizerFlags().Expand());

    wayBook = new wxNotebook(this, ID_WAY_BOOK);
    wayBook->SetMinSize(wxSize(600, -1));
    // The root is hidden, so the ways look like top-level items although they are children of the
    // root "_". The root has to exist before ShowModal appends anything.
    const long treeStyle = wxTR_DEFAULT_STYLE | wxTR_HIDE_ROOT | wxTR_SINGLE;
    mainTree = new wxTreeCtrl(wayBook, ID_MAIN_TREE, wxDefaultPosition, wxDefaultSize, treeStyle);
    mainTree->AddRoot("_");
    wayBook->AddPage(mainTree, Text("Главные пути"));
    stationTree = new wxTreeCtrl(wayBook, ID_STATION_TREE, wxDefaultPosition, wxDefaultSize, treeStyle);
    stationTree->AddRoot("_");
    wayBook->AddPage(stationTree, Text("Станционные пути"));
    // The route page has to stay the third one: OnFind and OnPageChanged recognise it by index 2.
    if (withRoutes)
        wayBook->AddPage(BuildRoutePage(wayBook), Text("Поездка по маршруту"));
    column->Add(wayBook, wxSizerFlags(1).Expand());

    sensorCoord = new wxCheckBox(this, ID_SENSOR_COORD,
                                 Text(unscheduledExit ? "Продолжить координату" : "Координата от ПЭВМ-1"));
    // The same check box stands for two settings, one for an ordinary start and one for an exit.
    // AssembleResult makes the same distinction when it writes the value back.
    sensorCoord->SetValue(unscheduledExit ? config.ExtraChrouteKeepGoing.value : config.SensorCoord.value);
    column->Add(sensorCoord, wxSizerFlags().Border(wxALL, 2));
    correction = new wxCheckBox(this, wxID_ANY, Text("Корректировать координату по метке оператора"));
    correction->SetValue(unscheduledExit || config.ConfirmCoord.value);
    column->Add(correction, wxSizerFlags().Border(wxALL, 2));

    pointBox = new VScreenBox(this, L"Точка привязки", 2);
    // Texts 0 and 1 of this box are the kilometre and the metre that Validate parses. While the
    // sensor box is ticked they can be filled by ChooseInmFile but not edited.
    pointBox->AddTextValue(L"км", 60, ID_POINT_KM, false);
    pointBox->AddTextValue(L"м", 60, ID_POINT_M, false);
    pointBox->ApplySizer();
    column->Add(pointBox, wxSizerFlags().Expand());

    binding = new wxRadioBox(this, wxID_ANY, Text("Привязка координат"), wxDefaultPosition, wxDefaultSize,
                             Choices({"начало участка", "метка оператора"}), 1, wxRA_SPECIFY_ROWS);
    // The condition groups as (exit or StartFromButton) ? 1 : 0. Selection 1 is the operator's
    // mark, and AssembleResult passes the number on as atOperatorMark.
    binding->SetSelection(unscheduledExit || config.StartFromButton.value ? 1 : 0);
    column->Add(binding, wxSizerFlags().Expand());
    // Selection 0 becomes direction 1 and selection 1 becomes direction -1 in Validate. No event
    // is bound to this box, so its value is read when Validate runs for another reason or from
    // AssembleResult.
    kmDirection = new wxRadioBox(this, wxID_ANY, Text("Изменение километража"), wxDefaultPosition, wxDefaultSize,
                                 Choices({"нарастание", "убывание"}), 1, wxRA_SPECIFY_ROWS);
    column->Add(kmDirection, wxSizerFlags().Expand());
    return column;
}

wxWindow* VKespStartRideDialog::BuildRoutePage(wxWindow* parent)
{
    auto* page = new wxPanel(parent);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // Holds the ways with their points. Activating an item adds to the route, while selecting one
    // changes nothing.
    objectTree = new wxTreeCtrl(page, ID_OBJECT_TREE, wxDefaultPosition, wxDefaultSize,
                                wxTR_DEFAULT_STYLE | wxTR_HIDE_ROOT | wxTR_SINGLE);
    objectTree->AddRoot("_");
    sizer->Add(objectTree, wxSizerFlags(2).Expand());
    // Adds a row of buttons from id and label pairs. The buttons are children of the page, but
    // their events reach the dialog, because command events travel up to the parent windows.
    auto addRow = [&](std::initializer_list<std::pair<int, const char*>> buttons)
    {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        for (const auto& [id, label] : buttons)
            row->Add(new wxButton(page, id, Text(label)), wxSizerFlags().Border(wxALL, 2));
        sizer->Add(row);
    };
    addRow({{ID_DELETE_FIRST, "Удалить с начала"}, {ID_DELETE_LAST, "Удалить с конца"}, {ID_REVERSE, "Перевернуть"}});
    addRow({{ID_ROUTE_LOAD, "Загрузить"}, {ID_ROUTE_SAVE, "Сохранить"}});
    // Shows the route as it stands. It has no handlers and is rebuilt from descr->route by
    // UpdateRouteTree.
    routeTree = new wxTreeCtrl(page, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                               wxTR_DEFAULT_STYLE | wxTR_HIDE_ROOT | wxTR_SINGLE);
    routeTree->AddRoot("_");
    sizer->Add(routeTree, wxSizerFlags(1).Expand());
    page->SetSizer(sizer);
    return page;
}

wxWindow* VKespStartRideDialog::BuildDataPage(wxWindow* parent)
{
    const VKespConfig& config = GetKespConfig();
    auto* page = new wxPanel(parent);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    source = new wxRadioBox(page, ID_SOURCE, Text("Источник данных"), wxDefaultPosition, wxDefaultSize,
                            Choices({"Сеть", "Файл INM (Быстрый перегон)", "Файл INM (Имитация поездки)"}), 1,
                            wxRA_SPECIFY_COLS);
    // A stored number outside the list is brought back into it, 5 to 2 and -1 to 0. The position
    // is used directly as descr->sourceKind.
    source->SetSelection(std::clamp(config.DataSource.value, 0, 2));
    sizer->Add(source, wxSizerFlags().Expand().Border(wxALL, 2));

    auto* file = new wxStaticBoxSizer(wxVERTICAL, page, Text("Выбор файла"));
    auto* pathRow = new wxBoxSizer(wxHORIZONTAL);
    // Read-only, so a path gets here through ChooseInmFile, which also reads the description of
    // the file.
    inmPath = new wxTextCtrl(file->GetStaticBox(), wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(200, -1),
                             wxTE_READONLY);
    pathRow->Add(inmPath, wxSizerFlags(1).Border(wxALL, 2));
    pathRow->Add(new wxButton(file->GetStaticBox(), ID_INM_FIND, Text("Поиск")), wxSizerFlags().Border(wxALL, 2));
    file->Add(pathRow, wxSizerFlags().Expand());
    inmBox = new VScreenBox(file->GetStaticBox(), L"", 2);
    // The order fixes the indexes 0 to 5 that ChooseInmFile fills. The first two fields have ids
    // of their own because their text events set the decoding range.
    inmBox->AddTextValue(L"начало, м", 150, ID_RANGE_START, false);
    inmBox->AddTextValue(L"конец, м", 150, ID_RANGE_END, false);
    inmBox->AddTextValue(L"длина, км", 150, wxID_ANY, false);
    inmBox->AddTextValue(L"шаг, см", 150, wxID_ANY, false);
    inmBox->AddTextValue(L"версия", 150, wxID_ANY, false);
    inmBox->AddTextValue(L"дата поездки", 150, wxID_ANY, false);
    inmBox->ApplySizer();
    inmBox->Disable();
    file->Add(inmBox, wxSizerFlags().Expand());
    sizer->Add(file, wxSizerFlags().Expand().Border(wxALL, 2));

    // Either exitButton or the five startChecks are created, not both. AssembleResult has to
    // branch on the same flag, or it would use controls that do not exist.
    if (unscheduledExit)
    {
        wxArrayString kinds;
        for (const char* kind : CoordinateKinds)
            kinds.Add(Text(kind));
        exitButton = new wxRadioBox(page, wxID_ANY, Text(" Кнопка точки съезда "), wxDefaultPosition, wxDefaultSize,
                                    kinds, 1, wxRA_SPECIFY_COLS);
        exitButton->SetSelection(std::clamp(config.ChrouteButton.value, 0, 4));
        sizer->Add(exitButton, wxSizerFlags().Expand().Border(wxALL, 2));
    }
    else
    {
        auto* coords = new wxStaticBoxSizer(wxVERTICAL, page, Text(" Привязка координат "));
        // Listed in the order of CoordinateKinds, so that value i belongs to label i.
        const bool values[] = {config.StartKMS.value, config.StartStation.value, config.StartSwitch.value,
                               config.StartPicket.value, config.StartBridge.value};
        for (int i = 0; i < 5; ++i)
        {
            startChecks[i] = new wxCheckBox(coords->GetStaticBox(), wxID_ANY, Text(CoordinateKinds[i]));
            startChecks[i]->SetValue(values[i]);
            coords->Add(startChecks[i], wxSizerFlags().Border(wxALL, 1));
        }
        sizer->Add(coords, wxSizerFlags().Expand().Border(wxALL, 2));
    }

    auto* decoding = new wxStaticBoxSizer(wxVERTICAL, page, Text(" Расшифровка "));
    sideTrack = new wxCheckBox(decoding->GetStaticBox(), ID_SIDE_TRACK, Text("Боковой путь"));
    // The flag lives outside the dialog and is changed when an ordinary start is confirmed, not
    // when the box is clicked.
    sideTrack->SetValue(SideTrackFlag.load());
    decoding->Add(sideTrack, wxSizerFlags().Border(wxALL, 1));
    sizer->Add(decoding, wxSizerFlags().Expand().Border(wxALL, 2));

    wxArrayString kinds;
    // The labels come from RideKindText for the kinds 0 to 4, so the selected position is the kind
    // itself and needs no conversion when it is stored.
    for (std::int32_t kind = 0; kind <= 4; ++kind)
        kinds.Add(wxString(RideKindText(kind)));
    rideKind = new wxRadioBox(page, wxID_ANY, Text(" Тип проезда "), wxDefaultPosition, wxDefaultSize, kinds, 1,
                              wxRA_SPECIFY_COLS);
    rideKind->SetSelection(std::clamp(config.TypeOfTrail.value, 0, 4));
    // An exit shows the kind of ride from the settings but does not let the operator change it.
    rideKind->Enable(!unscheduledExit);
    sizer->Add(rideKind, wxSizerFlags().Expand().Border(wxALL, 2));

    auto* print = new wxStaticBoxSizer(wxVERTICAL, page, Text(" Печать ленты "));
    const char* const printLabels[] = {"Диаграмма ГРК", "Диаграмма доп. параметров",
                                       "Диаграмма доп. параметров (ИСХ-2330)"};
    const bool printed[] = {config.PrintingGeometry.value, config.PrintingExtra.value, config.PrintingExtra2330.value};
    for (int i = 0; i < 3; ++i)
    {
        printChecks[i] = new wxCheckBox(print->GetStaticBox(), wxID_ANY, Text(printLabels[i]));
        printChecks[i]->SetValue(printed[i]);
        print->Add(printChecks[i], wxSizerFlags().Border(wxALL, 1));
    }
    sizer->Add(print, wxSizerFlags().Expand().Border(wxALL, 2));
    page->SetSizer(sizer);
    return page;
}

wxWindow* VKespStartRideDialog::BuildRidePage(wxWindow* parent)
{
    VDetectOptions& options = VDetectOptions::Instance();
    auto* page = new wxPanel(parent);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // Builds a radio box from the choices of a detection option. The same key has to be used in
    // AssembleResult to write the selection back.
    auto addChoice = [&](const char* title, const wchar_t* key)
    {
        const VOptionVar& option = options.GetVar(key);
        auto* box = new wxRadioBox(page, wxID_ANY, Text(title), wxDefaultPosition, wxDefaultSize,
                                   Choices(option.GetChoices()), 1, wxRA_SPECIFY_COLS);
        // An index equal to or above the number of choices is not a valid position and is not
        // passed to the box.
        if (option.GetChoiceIndex() < option.GetChoiceCount())
            box->SetSelection(static_cast<int>(option.GetChoiceIndex()));
        sizer->Add(box, wxSizerFlags().Expand().Border(wxALL, 2));
        return box;
    };
    passport = addChoice(" Нулевая линия ", L"PASSPORT");
    instruction = addChoice(" Инструкция ", L"INSTRUCTION");
    auto addText = [&](const char* title, const wchar_t* key)
    {
        auto* box = new wxStaticBoxSizer(wxVERTICAL, page, Text(title));
        // A copy of the option's text is edited; the option itself changes after OK.
        auto* text = new wxTextCtrl(box->GetStaticBox(), wxID_ANY, wxString(options.GetVar(key).GetValue()),
                                    wxDefaultPosition, wxSize(200, -1));
        box->Add(text, wxSizerFlags().Expand().Border(wxALL, 2));
        sizer->Add(box, wxSizerFlags().Expand().Border(wxALL, 2));
        return text;
    };
    chief = addText(" Начальник смены ", L"CHIEF");
    accompanied = addText(" Вагон сопровождали ", L"ACCOMPANIED");
    page->SetSizer(sizer);
    return page;
}

// Fills the trees, so it is meant to run once per dialog object: a second run would append the
// ways again. It returns wxID_CANCEL without showing the dialog when the object list cannot be
// loaded.
int VKespStartRideDialog::ShowModal()
{
    VKespConfig& config = GetKespConfig();
    {
        // The braces end the life of the progress window before the modal dialog is shown.
        std::unique_ptr<VProgressInterface> progress(
            CreateProgressWindow(1, L"Загрузка списка объектов", false));
        // An ordinary start reads the object list anew. An exit keeps the list it was given and
        // loads one only when that list is empty.
        if (!unscheduledExit)
            objects.clear();
        if (objects.empty() && !LoadTrackObjects(*database, objects, config.BuildRoutes.value, *progress, this))
            return wxID_CANCEL;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const auto start = Clock::now();
        progress->SetMessage(0, L"Обновление объектов");
        progress->SetPosition(0, 0);
        // Ways and stations are counted for the message alone: three ways with 4, 0 and 2 stations
        // give 9. The progress range below counts ways, because the loop advances once per way.
        std::size_t count = objects.size();
        for (const DirWayEntry& entry : objects)
            count += entry.stations.size();
        progress->SetMessage(0, L"Обновление объектов [" + std::to_wstring(count) + L"]");
        progress->SetRange(0, static_cast<unsigned>(objects.size()));
        unsigned done = 0;
        for (const DirWayEntry& entry : objects)
        {
            // Direction types 1 and 2 go to the station tree and all others to the main tree.
            wxTreeCtrl* tree = entry.way->directionType == 1 || entry.way->directionType == 2 ? stationTree : mainTree;
            // The tree takes ownership of the item data and deletes it with the item.
            // OnWaySelected finds the way again through this data.
            tree->AppendItem(tree->GetRootItem(), wxString(entry.way->GetRangeText()), -1, -1,
                             new TreeDirWayData(entry.way));
            if (objectTree != nullptr)
                AddObjectItems(entry);
            progress->SetPosition(0, ++done);
            std::this_thread::yield();
        }
        VLogStream(LogLevelInfo) << L"Обновление интерфейса, сек: " << SecondsSince(start);
    }
    Centre(wxBOTH);
    if (!config.WaySelection.value.empty())
    {
        // Copied first, because FindInTree writes WaySelection itself. When a way is found,
        // selecting it sends the event that lets OnWaySelected fill workingSection.
        const std::wstring selection = config.WaySelection.value;
        FindInTree(mainTree, selection);
        searchBox->SetValue(wxString(selection));
    }
    // Set before the first Validate, which decides by sourceKind whether a file is needed.
    // SetSelection sends no event, so OnSourceChanged does not run here.
    descr->sourceKind = std::clamp(config.DataSource.value, 0, 2);
    source->SetSelection(descr->sourceKind);
    Validate();
    const int result = wxDialog::ShowModal();
    timer.Stop();
    // With another result the ride settings and the route are not assembled.
    if (result == wxID_OK)
        AssembleResult();
    return result;
}

// Adds one way to the object tree: the user point, the begin, a folder of switches, a folder of
// stations with three points each, and the end. The way item carries the way and the point items
// carry a point. Folders and station items carry no data, which is how OnObjectActivated knows to
// ignore them.
void VKespStartRideDialog::AddObjectItems(const DirWayEntry& entry)
{
    const wxTreeItemId way = objectTree->AppendItem(objectTree->GetRootItem(), wxString(entry.way->GetRangeText()), -1,
                                                    -1, new TreeDirWayData(entry.way));
    // The item refers to the point of the object list and does not copy it, so a route section
    // built from the item shares that point.
    auto point = [&](const wxTreeItemId& parent, const std::wstring& text, const std::shared_ptr<VWayPoint>& at)
    { objectTree->AppendItem(parent, wxString(text), -1, -1, new TreePointsData(entry.way, at)); };
    point(way, L"Пользовательская точка", entry.userPoint);
    point(way, L"Начало участка: " + KmPosText(entry.way->wayRange.start), entry.beginPoint);
    // Without switches there is no folder, so the tree does not show an empty one; the same holds
    // for the stations below.
    if (!entry.switches.empty())
    {
        const wxTreeItemId folder = objectTree->AppendItem(way, Text("Стрелки"));
        for (const auto& switchPoint : entry.switches)
            point(folder, switchPoint->GetText(false), switchPoint);
    }
    if (!entry.stations.empty())
    {
        const wxTreeItemId folder = objectTree->AppendItem(way, Text("Станции"));
        for (const auto& station : entry.stations)
        {
            const wxTreeItemId item = objectTree->AppendItem(folder, wxString(station->name + L" (" + station->code + L")"));
            for (const auto& stationPoint : {station->start, station->axis, station->end})
                point(item, stationPoint->GetText(false), stationPoint);
        }
    }
    point(way, L"Конец участка: " + KmPosText(entry.way->wayRange.end), entry.endPoint);
}

// Returns false in every case, so that Validate can show the text and leave in one statement.
bool VKespStartRideDialog::Fault(const char* text)
{
    statusBar->SetStatusText(Text(text), 0);
    return false;
}

// Reads the controls into the start position and direction of descr, sets which controls are
// usable and stops at the first fault. Because values are written while checking, descr can be
// partly updated after a fault: a readable kilometre is stored even when the metre is not. Changes
// to the input have to end in a call of this method, or OK could stay enabled for old data.
bool VKespStartRideDialog::Validate()
{
    // Nothing can be checked or enabled before the OK button exists.
    if (okButton == nullptr)
        return false;
    const std::vector<VRideSection>& route = descr->route;
    const std::int32_t mode = descr->wayKind;
    if (mode == ModeRoute && objectTree != nullptr)
    {
        const bool any = !route.empty();
        GetButton(ID_DELETE_FIRST)->Enable(any);
        GetButton(ID_DELETE_LAST)->Enable(any);
        // Saving and reversing need a closed route, because both use the end of the last section.
        // Deleting works on an open one too.
        GetButton(ID_ROUTE_SAVE)->Enable(any && !IsOpen(route));
        GetButton(ID_REVERSE)->Enable(any && !IsOpen(route));
    }
    searchBox->Enable();
    GetButton(ID_FIND)->Enable();
    // Disabled before the checks, so that each early return leaves OK and the data check
    // unavailable.
    okButton->Disable();
    GetButton(ID_CHECK)->Disable();

    const bool fromSensor = sensorCoord->GetValue();
    // With the coordinate from the sensor, point, binding and direction have no effect and are
    // greyed out. In route mode the direction follows from the first section and is not chosen
    // here either.
    pointBox->Enable(!fromSensor);
    binding->Enable(!fromSensor);
    kmDirection->Enable(!fromSensor && mode != ModeRoute);
    // An exit takes part in a ride whose source is already decided, so the source controls are
    // locked and the file checks are skipped.
    if (unscheduledExit)
    {
        source->Disable();
        inmPath->Disable();
        GetButton(ID_INM_FIND)->Disable();
        binding->Disable();
    }
    else if (descr->sourceKind != SourceNetwork)
    {
        inmPath->Enable();
        GetButton(ID_INM_FIND)->Enable();
        // The order goes from no name, to no such file, to a file without a usable step, so the
        // message names the first thing to correct.
        if (descr->source.file.IsEmpty())
            return Fault("Не указан файл INM");
        if (!descr->source.file.Exists())
            return Fault("Файл не существует");
        // A step of zero metres per frame is the sign that the chosen file gave no usable
        // description.
        if (descr->source.metresPerFrame == 0)
            return Fault("Файл не опознан как INM");
    }
    else
    {
        inmPath->Disable();
        GetButton(ID_INM_FIND)->Disable();
    }

    // Before the first selection the section may have no start point object at all, so the pointer
    // is tested before the kind.
    const bool noWay = !workingSection.start || workingSection.start->kind == PointNotGiven;
    if (mode == ModeMainWays && noWay)
        return Fault("Не указано направление/путь");
    if (mode == ModeStationWays && noWay)
        return Fault("Не указана станция/путь");
    if (mode == ModeRoute && route.empty())
        return Fault("Маршрут пуст");
    if (mode == ModeRoute && IsOpen(route))
        return Fault("Последний участок маршрута не закрыт");

    if (fromSensor)
    {
        // The coordinate comes from the measuring computer: no start point and no direction are given here, also
        // none left over from an earlier check.
        descr->kmDirection = 0;
        descr->startPosition = VWayCoord();
    }
    else
    {
        // A route takes the direction from the ends of its first section. Otherwise selection 0
        // gives 1 for rising and selection 1 gives -1 for falling kilometres.
        descr->kmDirection =
            mode == ModeRoute ? CompareSectionEnds(route.front()) : (kmDirection->GetSelection() == 0 ? 1 : -1);
        long km = 0;
        if (!ParseInteger(wxString(pointBox->GetValueText(0)), km))
            return Fault("Нецифровое значение километров точки старта");
        descr->startPosition.km = static_cast<std::int32_t>(km);
        long m = 0;
        if (!ParseInteger(wxString(pointBox->GetValueText(1)), m))
            return Fault("Нецифровое значение метров точки старта");
        descr->startPosition.m = static_cast<float>(m);
        // For a route the start has to lie in the first section, since the ride begins there. For
        // main ways it has to lie in the selected way. Station ways are not tested.
        if ((mode == ModeRoute && !SectionContainsPosition(route.front(), descr->startPosition)) ||
            (mode == ModeMainWays && !SectionContainsPosition(workingSection, descr->startPosition)))
            return Fault("Точка старта должна лежать внутри участка");
    }
    statusBar->SetStatusText("Ok", 0);
    okButton->Enable();
    GetButton(ID_CHECK)->Enable();
    return true;
}

// Runs after OK. It stores the choices in the configuration, turns the selection into the final
// route and copies the configuration into the ride description. The order matters: the direction
// has to be known before the route is built, and the settings are copied after they have been
// changed.
void VKespStartRideDialog::AssembleResult()
{
    // Reads the controls once more. A change of the direction box starts no check of its own and
    // gets into descr through this call.
    Validate();
    VKespConfig& config = GetKespConfig();
    if (!unscheduledExit)
    {
        // Pointers in the order of startChecks, so the loop writes each box to its own setting.
        VConfigValue<bool>* starts[] = {&config.StartKMS, &config.StartStation, &config.StartSwitch,
                                        &config.StartPicket, &config.StartBridge};
        for (int i = 0; i < 5; ++i)
            starts[i]->value = startChecks[i]->GetValue();
        config.DataSource.value = descr->sourceKind;
        config.SensorCoord.value = sensorCoord->GetValue();
        config.StartFromButton.value = binding->GetSelection() == 1;
        config.PrintingGeometry.value = printChecks[0]->GetValue();
        config.PrintingExtra.value = printChecks[1]->GetValue();
        config.PrintingExtra2330.value = printChecks[2]->GetValue();
        SideTrackFlag.store(sideTrack->GetValue());
        VDetectOptions& options = VDetectOptions::Instance();
        // Without a selection the option keeps its value; wxNOT_FOUND is negative and would turn
        // into a huge index in the cast.
        if (passport->GetSelection() != wxNOT_FOUND)
            options.GetVar(L"PASSPORT").SetChoice(static_cast<std::size_t>(passport->GetSelection()));
        if (instruction->GetSelection() != wxNOT_FOUND)
            options.GetVar(L"INSTRUCTION").SetChoice(static_cast<std::size_t>(instruction->GetSelection()));
        options.GetVar(L"CHIEF").SetValue(chief->GetValue().ToStdWstring());
        options.GetVar(L"ACCOMPANIED").SetValue(accompanied->GetValue().ToStdWstring());
    }
    else
    {
        // An exit writes these two settings of its own and leaves the start, source, print and
        // detection settings of the ordinary ride alone.
        config.ExtraChrouteKeepGoing.value = sensorCoord->GetValue();
        config.ChrouteButton.value = exitButton->GetSelection();
    }
    config.ConfirmCoord.value = correction->GetValue();
    // Takes over the time that the timer has advanced or that came from the chosen file.
    descr->rideTime = rideTime;

    std::vector<VRideSection>& route = descr->route;
    // Outside route mode the ride is one section made from the selected way, and a route collected
    // earlier on the route page is dropped.
    if (descr->wayKind != ModeRoute)
    {
        route.clear();
        route.push_back(workingSection);
        route.back().direction = descr->kmDirection;
    }
    // Direction 0 means that the coordinate comes from the sensor; the section then keeps its own
    // start point.
    if (descr->kmDirection != 0 && !route.empty())
    {
        auto start = MakeWayPoint(PointArbitrary, descr->startPosition);
        // A disabled binding box counts as 0, whatever it shows.
        start->atOperatorMark = binding->IsEnabled() ? binding->GetSelection() : 0;
        VRideSection& first = route.front();
        // The way runs from its lower to its higher end, so a falling ride has to finish at the
        // way's start. For a way from km 10 to km 15 and a start at km 12, the section becomes 12
        // to 10; rising it becomes 12 to 15. The end has to be replaced before the start is
        // overwritten. Route sections already have their ends in riding order.
        if (descr->kmDirection == -1 && descr->wayKind != ModeRoute)
            first.end = first.start;
        first.start = start;
        // The begin points are the shared points of the object list: the ride gets copies with the binding.
        for (std::size_t i = 1; i < route.size(); ++i)
        {
            route[i].start = std::make_shared<VWayPoint>(*route[i].start);
            route[i].start->atOperatorMark = start->atOperatorMark;
        }
    }
    if (config.database)
        for (VRideSection& section : route)
            section.database = *config.database;
    descr->rideKind = rideKind->GetSelection();
    config.TypeOfTrail.value = descr->rideKind;
    // Copied after the assignments above, so that the ride gets the values just chosen.
    descr->settings = config;
    descr->settings.startedByControl.value = false;
    config.Save();
}

// Rebuilds the shown route from descr->route and then checks the input. Edits of the route end
// here, which keeps the tree, the route buttons and OK in step with the data.
void VKespStartRideDialog::UpdateRouteTree()
{
    if (routeTree != nullptr)
    {
        routeTree->DeleteAllItems();
        // DeleteAllItems removes the root as well, so a new one is needed before sections are
        // added.
        const wxTreeItemId root = routeTree->AddRoot("_");
        for (const VRideSection& section : descr->route)
        {
            const wxTreeItemId item = routeTree->AppendItem(root, wxString(section.dirWay->GetText()));
            routeTree->AppendItem(item, wxString(section.start->GetText(true)));
            routeTree->AppendItem(item, wxString(section.end->GetText(false)));
            routeTree->Expand(item);
        }
    }
    Validate();
}

// Selects the next top-level item that contains the text, ignoring case, starting behind the
// selected one and continuing from the top. With five ways, number 1 selected and matches at 0 and
// 3, the first search selects 3 and the next one 0. When nothing else matches, the selection and
// the remembered text stay as they are.
void VKespStartRideDialog::FindInTree(wxTreeCtrl* tree, const std::wstring& text)
{
    if (tree == nullptr || text.empty())
        return;
    const wxString pattern = wxString(text).Upper();
    std::vector<wxTreeItemId> ways;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId item = tree->GetFirstChild(tree->GetRootItem(), cookie); item.IsOk();
         item = tree->GetNextChild(tree->GetRootItem(), cookie))
        ways.push_back(item);
    // The number of ways stands for "none". It remains when nothing is selected or when the
    // selected item lies deeper in the tree, such as a point of a way.
    std::size_t selected = ways.size();
    for (std::size_t i = 0; i < ways.size() && selected == ways.size(); ++i)
        if (tree->IsSelected(ways[i]))
            selected = i;
    auto matches = [&](std::size_t i) { return tree->GetItemText(ways[i]).Upper().Contains(pattern); };
    std::size_t found = ways.size();
    // Covers the items behind the selected one; without a selection it does not run and the next
    // loop searches the whole list.
    for (std::size_t i = selected + 1; i < ways.size() && selected < ways.size(); ++i)
        if (matches(i))
        {
            found = i;
            break;
        }
    // Covers the items before the selected one, or all of them without a selection. It ends at the
    // first match because found then differs from the number of ways.
    for (std::size_t i = 0; found == ways.size() && i < ways.size() && i != selected; ++i)
        if (matches(i))
            found = i;
    if (found == ways.size())
        return;
    tree->EnsureVisible(ways[found]);
    // In the main and station trees this sends the selection event, so a found way becomes the
    // working section just as if it had been clicked.
    tree->SelectItem(ways[found]);
    tree->SetFocus();
    GetKespConfig().WaySelection.value = text;
}

void VKespStartRideDialog::OnFind(wxCommandEvent&)
{
    // The order is that of the notebook pages. objectTree may be null, but then there is no page 2
    // to select it.
    wxTreeCtrl* trees[] = {mainTree, stationTree, objectTree};
    const int page = wayBook->GetSelection();
    if (page >= 0 && page < 3)
        FindInTree(trees[page], searchBox->GetValue().ToStdWstring());
}

// Switches between a running clock and the time of the file. For the network the time starts at
// the present and is advanced once a second. For a file it goes back to descr->rideTime, which
// ChooseInmFile sets to the date of the ride in the file.
void VKespStartRideDialog::OnSourceChanged(wxCommandEvent&)
{
    descr->sourceKind = source->GetSelection();
    if (descr->sourceKind == SourceNetwork)
    {
        rideTime = VDateTime::Now();
        timer.Start(1000);
    }
    else
    {
        rideTime = descr->rideTime;
        timer.Stop();
    }
    Validate();
}

void VKespStartRideDialog::OnTimer(wxTimerEvent&)
{
    // Adds a second to the last value and does not read the clock again, so the time shows how
    // many ticks were handled.
    rideTime = VDateTime::FromTimeT(rideTime.ToTimeT() + 1);
}

void VKespStartRideDialog::OnInmFind(wxCommandEvent&)
{
    wxFileDialog dialog(this, Text("Выберите файл INM"), wxString(GetKespConfig().INMFilePath.value), wxEmptyString,
                        "*.INM", wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    // Cancelling keeps the file chosen before and merely repeats the check.
    if (dialog.ShowModal() == wxID_OK && !dialog.GetPath().empty())
        ChooseInmFile(dialog.GetPath().ToStdWstring());
    else
        Validate();
}

// Makes the file the data source and shows its description. The names and times in descr change
// even when the file cannot be described; Validate at the end then keeps OK disabled for a file
// source.
void VKespStartRideDialog::ChooseInmFile(const std::wstring& path)
{
    VRideDataSource& info = descr->source;
    info.file = VFileName(path);
    // ChangeValue, unlike SetValue, sends no text event.
    inmPath->ChangeValue(wxString(path));
    GetKespConfig().INMFilePath.value = info.file.GetPath();
    if (DescribeInmSource(info))
    {
        inmBox->SetValue(0, FixedText(info.fileStart, 0));
        inmBox->SetValue(1, FixedText(info.fileEnd, 0));
        // Metres to kilometres: a file from 10000 to 12500 has a length of 2.5 km.
        inmBox->SetValue(2, FixedText((info.fileEnd - info.fileStart) / 1000, 3));
        // Metres to centimetres: a step of 0.25 is shown as 25.
        inmBox->SetValue(3, FixedText(info.metresPerFrame * 100, 2));
        inmBox->SetValue(4, std::to_wstring(info.version));
        inmBox->SetValue(5, DateTimeText(info.rideDate));
        descr->rideTime = info.rideDate;
        rideTime = info.rideDate;
        // With the sensor box ticked the point fields are locked, so they can be filled without
        // overwriting what the operator typed. They serve as a proposal if the box is unticked
        // later.
        if (sensorCoord->GetValue())
        {
            // Splits the coordinate into whole kilometres and the remaining metres: 12345 gives 12
            // and 345.
            const auto km = static_cast<long long>(info.fileStart / 1000);
            pointBox->SetValue(0, std::to_wstring(km));
            pointBox->SetValue(1, FixedText(info.fileStart - static_cast<double>(km) * 1000, 0));
            // A file whose start is greater than its end was recorded with falling kilometres,
            // which is selection 1.
            kmDirection->SetSelection(info.fileStart > info.fileEnd ? 1 : 0);
        }
    }
    else
    {
        // The file stays named, so that the input check can tell why it cannot be used.
        const VFileName chosen = info.file;
        ResetDataSourceInfo(info);
        info.file = chosen;
        for (std::size_t i = 0; i < inmBox->GetValueCount(); ++i)
            inmBox->SetValue(i, std::wstring());
        if (sensorCoord->GetValue())
        {
            // Values from a file described earlier must not remain as a proposal for this one.
            pointBox->SetValue(0, std::wstring());
            pointBox->SetValue(1, std::wstring());
        }
        descr->rideTime = VDateTime::Now();
        rideTime = descr->rideTime;
    }
    Validate();
}

void VKespStartRideDialog::OnRangeText(wxCommandEvent& event)
{
    double value = 0;
    // A text that is no number, such as an empty field, leaves the last readable limit in place.
    if (!event.GetString().ToDouble(&value))
        return;
    (event.GetId() == ID_RANGE_START ? descr->source.decodeStart : descr->source.decodeEnd) = value;
}

void VKespStartRideDialog::OnPageChanged(wxBookCtrlEvent& event)
{
    if (event.GetEventObject() != wayBook)
        return;
    const int page = event.GetSelection();
    // Page 0 is the main ways. Page 2 counts as the route only while routes are switched on, and
    // the remaining case is the station ways.
    descr->wayKind = page == 0 ? ModeMainWays : (page == 2 && GetKespConfig().BuildRoutes.value ? ModeRoute : ModeStationWays);
    Validate();
}

// Serves both way trees and turns the selected way into the working section over its whole range.
// The two points are newly made, so later changes to the section do not reach the object list. An
// item without way data leaves the section unchanged.
void VKespStartRideDialog::OnWaySelected(wxTreeEvent& event)
{
    const auto* tree = dynamic_cast<wxTreeCtrl*>(event.GetEventObject());
    const auto* data =
        tree != nullptr && event.GetItem().IsOk() ? dynamic_cast<TreeDirWayData*>(tree->GetItemData(event.GetItem())) : nullptr;
    if (data == nullptr)
        VLogStream(LogLevelError) << L"No in-tree data!";
    else
        workingSection = VRideSection(data->way, MakeWayPoint(PointWayStart, data->way->wayRange.start),
                                      MakeWayPoint(PointWayEnd, data->way->wayRange.end));
    Validate();
}

// Builds the route click by click. A way item adds a finished section over its whole length. A
// point item opens a new section when the route is closed, and closes the last section when it is
// open. Activating points A, B and C therefore gives the section A to B and an open section that
// begins at C.
void VKespStartRideDialog::OnObjectActivated(wxTreeEvent& event)
{
    if (!event.GetItem().IsOk())
        return;
    auto* common = dynamic_cast<TreeCommonData*>(objectTree->GetItemData(event.GetItem()));
    if (common == nullptr)
        return;
    std::vector<VRideSection>& route = descr->route;
    if (auto* way = dynamic_cast<TreeDirWayData*>(common))
    {
        // An open section has to get its end first; a whole way added behind it would leave it
        // open in the middle of the route, where IsOpen does not look.
        if (IsOpen(route))
        {
            Tell(L"Не возможно добавить полный путь к незакрытому участку", this);
            return;
        }
        route.emplace_back(way->way, MakeWayPoint(PointWayStart, way->way->wayRange.start),
                           MakeWayPoint(PointWayEnd, way->way->wayRange.end));
        UpdateRouteTree();
        return;
    }
    auto* item = dynamic_cast<TreePointsData*>(common);
    if (item == nullptr)
        return;
    // The user point has no fixed place, so the operator is asked for it each time. Leaving that
    // dialog without OK changes neither the tree item nor the route.
    if (item->point->kind == PointArbitrary)
    {
        VKespUserPointDialog dialog(this, *item);
        if (dialog.ShowModal() != wxID_OK)
            return;
        *item = dialog.GetData();
    }
    if (IsOpen(route))
    {
        const VDirWay& last = *route.back().dirWay;
        // Compared by direction code and way number, so two objects that describe the same way
        // count as equal.
        if (item->way->directionCode != last.directionCode || item->way->wayNumber != last.wayNumber)
        {
            Tell(L"Точки начала и конца участка маршрута должны лежать на одном пути", this);
            return;
        }
        route.back().end = item->point;
        UpdateRouteTree();
        return;
    }
    // Both ends of the way belong to it: on a way from km 10 to km 15 a point exactly at km 15 is
    // accepted. Points from the object list are not tested.
    if (item->point->kind == PointArbitrary &&
        !(VWayCoord::IsNotBefore(item->point->position, item->way->wayRange.start) &&
          VWayCoord::IsNotAfter(item->point->position, item->way->wayRange.end)))
    {
        Tell(L"Пользовательская точка должна лежать внутри участка", this);
        return;
    }
    // PointNotGiven marks the section as open until the next point is activated.
    route.emplace_back(item->way, item->point, MakeWayPoint(PointNotGiven, VWayCoord()));
    UpdateRouteTree();
}

void VKespStartRideDialog::OnDeleteFirst(wxCommandEvent&)
{
    if (descr->route.empty())
        return;
    descr->route.erase(descr->route.begin());
    UpdateRouteTree();
}

// Takes back one step at a time. With the sections A to B and C to D, the first press removes D
// and leaves C open, and the second removes that section.
void VKespStartRideDialog::OnDeleteLast(wxCommandEvent&)
{
    std::vector<VRideSection>& route = descr->route;
    if (route.empty())
        return;
    if (IsOpen(route))
        route.pop_back();
    else
        route.back().end = MakeWayPoint(PointNotGiven, VWayCoord());
    UpdateRouteTree();
}

void VKespStartRideDialog::OnReverse(wxCommandEvent&)
{
    if (descr->route.empty())
        return;
    // Exchanges the pointers and leaves the points alone, since they may belong to the object
    // list. The button is enabled for a closed route, so the start cannot become a point that is
    // not given.
    std::swap(descr->route.back().start, descr->route.back().end);
    UpdateRouteTree();
}

void VKespStartRideDialog::OnRouteLoad(wxCommandEvent&)
{
    if (!descr->route.empty() && wxMessageBox(Text("Набранный маршрут будет утерян"), wxEmptyString,
                                              wxYES_NO, this) != wxYES)
        return;
    // The route is emptied before the file is chosen. Cancelling the file dialog leaves an empty
    // route, and the tree has to be rebuilt in that branch too.
    descr->route.clear();
    wxFileDialog dialog(this, Text("Выберите файл MCH"), wxString(GetKespConfig().MCHFilePath.value), wxEmptyString,
                        "*.MCH", wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (dialog.ShowModal() == wxID_OK && !dialog.GetPath().empty())
        LoadRouteFile(dialog.GetPath().ToStdWstring());
    else
        UpdateRouteTree();
}

void VKespStartRideDialog::LoadRouteFile(const std::wstring& path)
{
    // ReadRouteFile appends, so an old route would otherwise stay in front of the loaded one.
    descr->route.clear();
    const VRouteFileLoad load = ReadRouteFile(path, objects, descr->route);
    for (const std::wstring& message : load.messages)
        Tell(message, this);
    // The folder is remembered also when some lines were refused; the sections that could be read
    // are then in the route and the messages have named the rest.
    if (load.read)
        GetKespConfig().MCHFilePath.value = VFileName(path).GetPath();
    UpdateRouteTree();
}

void VKespStartRideDialog::OnRouteSave(wxCommandEvent&)
{
    wxFileDialog dialog(this, Text("Укажите имя файла MCH"), wxString(GetKespConfig().MCHFilePath.value),
                        wxEmptyString, "*.MCH", wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK || dialog.GetPath().empty())
        return;
    wxFileName name(dialog.GetPath());
    // A name without an extension gets one, so "north" becomes "north.MCH", while an extension
    // typed by the operator is kept.
    if (!name.HasExt())
        name.SetExt("MCH");
    SaveRouteFile(name.GetFullPath().ToStdWstring());
}

void VKespStartRideDialog::SaveRouteFile(const std::wstring& path)
{
    std::wstring refusal;
    // A failed write shows the reason and leaves the route in the dialog, so it can be saved again
    // under another name.
    if (!WriteRouteFile(path, descr->route, &refusal))
        Tell(L"Не открыть для записи выбранный файл\n" + refusal, this);
}

void VKespStartRideDialog::OnCheck(wxCommandEvent&)
{
    // The button is enabled after a Validate without faults, so the check gets a description and a
    // working section that belong together.
    ShowingErrors(this, [this] { RunAprinfoCheck(this, database, *descr, workingSection, objects); });
}
