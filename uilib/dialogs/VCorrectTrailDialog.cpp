/*
 * Edits the header of a recorded ride and, if asked, its place and a-priori data. The constructor
 * opens the file, builds the controls for a main-track or a station ride and fills them from the
 * header and the database. Saving compares the form with the header, writes each difference it
 * applies through the data set and notes corrections in the ride's history. When applying or
 * saving fails, the ride is opened anew, so the next attempt starts from the file's contents while
 * the form keeps the user's input. The flag mainTrack steers which controls exist and which branch
 * each method takes.
 */
#include "uilib/dialogs/VCorrectTrailDialog.h"

#include <ctime>
#include <filesystem>

#include <boost/format.hpp>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/datectrl.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>
#include <wx/timectrl.h>

#include "baselib/folders/VFileName.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/WriteLog.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/types/Directions.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBField.h"
#include "dblib/dblib/VIBTransaction.h"
#include "dblib/dblib/VIBTransactionGuard.h"
#include "grlib/drawing/VScreenBox.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/LabelledButton.h"
#include "uilib/common/VMessageBox.h"

namespace
{
// Only the size at creation: SetSizerAndFit at the end of BuildControls fits the window to its
// contents.
constexpr int DialogWidth = 350;
constexpr int DialogHeight = 400;
constexpr int ValueWidth = 150;

// The constructor binds its handlers by these ids, so each must stay distinct from the others and
// from the range that starts at FirstValueId.
constexpr wxWindowID CurrentTimeId = 1000;
constexpr wxWindowID RenameId = 1001;
constexpr wxWindowID GenerateId = 1002;
constexpr wxWindowID AprinfoId = 1003;
constexpr wxWindowID DirectionId = 1004;
constexpr wxWindowID StationId = 1005;
constexpr wxWindowID ParkId = 1006;
// The value boxes of the parameter panel; a text box needs an id of its own to be editable.
constexpr wxWindowID FirstValueId = 1100;

// Kinds 0 to 4 are offered; a ride type outside that range is shown without a selection.
constexpr int RideKindCount = 5;

const char* const WaysQuery = "select w.code from adm_way w join adm_direction d on d.id = w.adm_direction_id "
                              "where d.code = ? order by w.code";
const char* const ParksQuery = "select p.name from stw_park p join adm_station s on s.id = p.adm_station_id "
                               "where s.code = ? order by p.name";
// The parameters are positional: the park's name first, then the station's code. FillStationWays
// must pass its keys in this order, and both are needed to limit the ways to one park of one
// station.
const char* const StationWaysQuery = "select w.code from stw_way w join stw_park p on p.id = w.stw_park_id "
                                     "join adm_station s on s.id = p.adm_station_id "
                                     "where p.name = ? and s.code = ? order by w.code";

wxString Wx(const std::wstring& text)
{
    return wxString(text);
}

std::wstring Text(const wxString& text)
{
    return text.ToStdWstring();
}

// The selected entry of a choice, empty without a selection.
std::wstring Selected(const wxChoice* choice)
{
    return choice->GetSelection() == wxNOT_FOUND ? std::wstring() : Text(choice->GetStringSelection());
}

// The code at the start of a "code - name" entry: its text before the first blank or dash.
std::wstring EntryKey(const std::wstring& entry)
{
    // Gives the key for the dependent queries: "12345 - Name" yields "12345". Without a blank or
    // dash find_first_of returns npos and the whole entry is the key, so an empty entry gives an
    // empty key.
    return entry.substr(0, entry.find_first_of(L" -"));
}

std::wstring TrimRight(std::wstring text)
{
    // For a text of blanks only the search gives npos, and npos + 1 wraps to 0, so everything is
    // erased.
    text.erase(text.find_last_not_of(L' ') + 1);
    return text;
}

// The direction code of a "code - name" entry of the direction choice: its text before the first dash.
std::wstring DirectionCode(const std::wstring& entry)
{
    // Cutting "101 - Name" at the dash leaves "101 " with the blank before it; without the trim it
    // would never equal the ride's code.
    return TrimRight(entry.substr(0, entry.find(L'-')));
}

// The station code of a "code - name" entry of the station choice: its text before " - ".
std::wstring StationCode(const std::wstring& entry)
{
    // Without the separator the whole entry is returned. ApplyStationPlace recognises that by the
    // equal lengths.
    return entry.substr(0, entry.find(L" - "));
}

// Selects the entry whose code is the ride's; a code may also stand inside another entry's code or name.
void SelectCode(wxChoice* choice, std::wstring (*codeOf)(const std::wstring&), const std::wstring& code)
{
    // The caller supplies the way to cut the code out of an entry, as directions and stations
    // differ in it. The first match wins; without a match the selection stays as FillChoice left
    // it, on the first entry if there is one.
    for (unsigned i = 0; i < choice->GetCount(); ++i)
        if (codeOf(Text(choice->GetString(i))) == code)
        {
            choice->SetSelection(static_cast<int>(i));
            return;
        }
}

std::wstring DateTimeText(const VDateTime& value)
{
    // Fields are padded with zeros, so day 5 of month 3 begins "05.03.". Milliseconds are not
    // shown.
    return boost::str(boost::wformat(L"%02i.%02i.%04i %02i:%02i:%02i") % value.day % value.month % value.year %
                      value.hour % value.minute % value.second);
}

std::wstring MoveDirectionName(int direction)
{
    if (direction == 1)
        return L"на нарастание";
    if (direction == -1)
        return L"на убывание";
    return L"не определено";
}

bool SameDateTime(const VDateTime& a, const VDateTime& b)
{
    return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour && a.minute == b.minute &&
           a.second == b.second && a.millisecond == b.millisecond;
}

// The ride date as the pickers show it; a header without a valid date shows the current time.
wxDateTime ToWx(const VDateTime& value)
{
    // The order of the tests matters: the month must be known to lie in 1 to 12 before it is used
    // to look up the number of days. Months count from 1 here and from 0 in wxDateTime, hence the
    // subtraction. Day 30 of month 2, for instance, is refused and the current time is shown.
    if (value.month < 1 || value.month > 12 || value.day < 1 ||
        value.day > wxDateTime::GetNumberOfDays(wxDateTime::Month(value.month - 1), value.year) || value.hour > 23 ||
        value.minute > 59 || value.second > 59)
        return wxDateTime::Now();
    return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(value.day), wxDateTime::Month(value.month - 1), value.year,
                      static_cast<wxDateTime::wxDateTime_t>(value.hour),
                      static_cast<wxDateTime::wxDateTime_t>(value.minute),
                      static_cast<wxDateTime::wxDateTime_t>(value.second));
}

void Tell(wxWindow* parent, const std::wstring& text)
{
    VMessageBox(Wx(text), wxString::FromUTF8("Внимание"), wxOK | wxICON_WARNING, parent);
}
} // namespace

VCorrectTrailDialog::VCorrectTrailDialog(wxWindow* parent, const VFileName& file,
                                         boost::shared_ptr<VIBDatabase> database)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8("Коррекция информации о поездке"), wxDefaultPosition,
               wxSize(DialogWidth, DialogHeight), wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX),
      ride(std::make_unique<VDataSet>()), database(std::move(database)), filePath(file.GetFullName())
{
    // The length is tested first, because with fewer than three characters the subtraction would
    // wrap and compare would throw. The flag must be set before BuildControls, which creates
    // different controls for the two kinds of ride.
    mainTrack = filePath.size() >= 3 && filePath.compare(filePath.size() - 3, 3, L"c4f") == 0;
    ride->Open(filePath, VFileOpenMode::Read);
    // The controls must exist before the three calls after it write into them. All of them read
    // the ride, so it has to be open by now.
    BuildControls();
    SetPickers(ToWx(ride->GetRideDate()));
    FillValues();
    FillPlaceChoices();

    Bind(wxEVT_BUTTON, &VCorrectTrailDialog::OnCurrentTime, this, CurrentTimeId);
    Bind(wxEVT_CHECKBOX, &VCorrectTrailDialog::OnReplaceAprinfoCheck, this, AprinfoId);
    Bind(wxEVT_CHECKBOX, &VCorrectTrailDialog::OnRenameCheck, this, RenameId);
    Bind(wxEVT_BUTTON, &VCorrectTrailDialog::OnGenerateName, this, GenerateId);
    Bind(wxEVT_CHOICE, &VCorrectTrailDialog::OnDirectionSelected, this, DirectionId);
    Bind(wxEVT_CHOICE, &VCorrectTrailDialog::OnStationSelected, this, StationId);
    Bind(wxEVT_CHOICE, &VCorrectTrailDialog::OnParkSelected, this, ParkId);
    Bind(wxEVT_BUTTON, &VCorrectTrailDialog::OnSave, this, wxID_OK);
    Bind(wxEVT_BUTTON, &VCorrectTrailDialog::OnCancel, this, wxID_CANCEL);
}

VCorrectTrailDialog::~VCorrectTrailDialog() = default;

void VCorrectTrailDialog::BuildControls()
{
    auto* top = new wxBoxSizer(wxHORIZONTAL);

    auto* dateBox = new wxStaticBoxSizer(wxVERTICAL, this, wxString::FromUTF8("Дата/время поездки"));
    datePicker = new wxDatePickerCtrl(dateBox->GetStaticBox(), wxID_ANY, wxDefaultDateTime, wxDefaultPosition,
                                      wxDefaultSize, wxDP_DROPDOWN, wxDefaultValidator, "datectrl");
    timePicker = new wxTimePickerCtrl(dateBox->GetStaticBox(), wxID_ANY, wxDefaultDateTime, wxDefaultPosition,
                                      wxDefaultSize, wxTP_DEFAULT, wxDefaultValidator, "timectrl");
    dateBox->Add(datePicker, 0, wxALL | wxEXPAND, 5);
    dateBox->Add(timePicker, 0, wxALL | wxEXPAND, 5);
    dateBox->Add(new wxButton(dateBox->GetStaticBox(), CurrentTimeId, wxString::FromUTF8("Текущие")), 0, wxALL, 5);
    top->Add(dateBox, 0, wxALL, 5);

    values = new VScreenBox(this, L"Формальные параметры", 2);
    // The order of the labels is the order of the rows. It must agree with the texts in FillValues
    // and with the ROW_ constants through which the values are read back.
    const wchar_t* const texts[] = {
        L"Номер вагона",  L"Номер дороги",    L"Борт. номер вагона", L"Код вагона ЕКАСУИ", L"Производитель вагона",
        L"Модель вагона", L"Начальник смены", L"Сопровождающие",     L"ID машины",         L"ID проезда",
        L"ID сеанса"};
    // The ids run on from row to row: the eleven texts take 1100 to 1110, the two combo boxes 1111
    // and 1112.
    wxWindowID id = FirstValueId;
    for (const wchar_t* label : texts)
        values->AddTextValue(label, ValueWidth, id++, false);
    // This row is made for station rides too, which keeps the row numbers the same; FillValues
    // gives it choices only on the main track.
    values->AddComboValue(L"Тип проезда", ValueWidth, id++, false);
    values->AddComboValue(L"Направление движения", ValueWidth, id++, false);
    values->ApplySizer();
    top->Add(values, 1, wxALL | wxEXPAND, 5);

    auto* other = new wxStaticBoxSizer(wxVERTICAL, this, wxString::FromUTF8("Прочее"));
    wxWindow* box = other->GetStaticBox();
    auto* rename = new wxBoxSizer(wxHORIZONTAL);
    renameCheck = new wxCheckBox(box, RenameId, wxString::FromUTF8("Переименовать файл"));
    newName = new wxTextCtrl(box, wxID_ANY, Wx(platform::ToWide(platform::ToPath(filePath).filename())));
    generateButton = new wxButton(box, GenerateId, wxString::FromUTF8("Сгенерировать"));
    // Both wait for the rename box, which starts unticked.
    newName->Enable(false);
    generateButton->Enable(false);
    rename->Add(renameCheck, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    rename->Add(newName, 1, wxALL | wxEXPAND, 5);
    rename->Add(generateButton, 0, wxALL, 5);
    other->Add(rename, 0, wxEXPAND);
    aprinfoCheck =
        new wxCheckBox(box, AprinfoId,
                       wxString::FromUTF8(mainTrack ? "Заменить априорную информацию" : "Замена информации о станции"));
    // Without a connection there is no passport to take the place from.
    aprinfoCheck->Enable(static_cast<bool>(database));
    other->Add(aprinfoCheck, 0, wxALL, 5);
    BuildPlaceChoices(box, other);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    saveButton = NewLabelledButton(this, wxID_OK, wxString::FromUTF8("Сохранить"));
    cancelButton = NewLabelledButton(this, wxID_CANCEL, wxString::FromUTF8("Отмена"));
    buttons->Add(saveButton, 0, wxALL, 5);
    buttons->Add(cancelButton, 0, wxALL, 5);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(top, 0, wxEXPAND);
    sizer->Add(other, 0, wxALL | wxEXPAND, 5);
    sizer->Add(buttons, 0, wxALIGN_RIGHT);
    SetSizerAndFit(sizer);
    Centre();
}

void VCorrectTrailDialog::BuildPlaceChoices(wxWindow* box, wxSizer* sizer)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    // Only the choices of one kind of ride are created. Code that runs for both kinds must branch
    // on mainTrack or test the pointer, as OnReplaceAprinfoCheck does.
    if (mainTrack)
    {
        directionChoice = new wxChoice(box, DirectionId);
        wayChoice = new wxChoice(box, wxID_ANY);
        row->Add(directionChoice, 1, wxALL, 5);
        row->Add(wayChoice, 0, wxALL, 5);
    }
    else
    {
        stationChoice = new wxChoice(box, StationId);
        parkChoice = new wxChoice(box, ParkId);
        stationWayChoice = new wxChoice(box, wxID_ANY);
        row->Add(stationChoice, 1, wxALL, 5);
        row->Add(parkChoice, 0, wxALL, 5);
        row->Add(stationWayChoice, 0, wxALL, 5);
    }
    sizer->Add(row, 0, wxEXPAND);
}

void VCorrectTrailDialog::SetPickers(const wxDateTime& value)
{
    // Both pickers get the full value, though later the date is read from one and the time from
    // the other.
    datePicker->SetValue(value);
    timePicker->SetValue(value);
}

void VCorrectTrailDialog::FillValues()
{
    // The texts must follow the labels of BuildControls. The row "ID проезда" shows GetSessionId
    // and the row "ID сеанса" shows GetFragmentGuid; ApplyHeaderTexts compares them in the same
    // pairing.
    const std::wstring texts[] = {ride->GetCarNumber(),     ride->GetRoadNumberText(), ride->GetBoardNumber(),
                                  ride->GetCarEkasuiCode(), ride->GetCarVendor(),      ride->GetCarModel(),
                                  ride->GetShiftChief(),    ride->GetCrewNames(),      ride->GetMachineId(),
                                  ride->GetSessionId(),     ride->GetFragmentGuid()};
    std::size_t row = 0;
    for (const std::wstring& text : texts)
        values->SetValue(row++, text);

    if (mainTrack)
    {
        std::vector<std::wstring> kinds;
        for (int kind = 0; kind < RideKindCount; ++kind)
            kinds.push_back(RideKindText(kind));
        const int type = ride->GetRideType();
        values->SetChoices(ROW_RIDE_TYPE, kinds, type >= 0 && type < RideKindCount ? type : -1);
    }
    // The cast turns the header's byte into a signed number, so 255 reads as -1. Values from 1 up
    // select the first entry, while 0 and negative ones select the second.
    const int direction = static_cast<std::int8_t>(ride->GetMoveDirection());
    values->SetChoices(ROW_MOVE_DIRECTION, {L"на нарастание", L"на убывание"}, direction >= 1 ? 0 : 1);
}

// Replaces the entries of a choice by the first column of a query's result. The keys are bound as
// text in the order given. Without a database the choice ends up empty, so what depends on it sees
// an empty selection.
void VCorrectTrailDialog::FillChoice(wxChoice* choice, const char* query, const std::vector<std::wstring>& keys)
{
    choice->Clear();
    if (!database)
        return;
    // A failed query is shown and rolled back; the choice keeps what it got so far.
    ShowingErrors(this,
                  [&]
                  {
                      VIBTransaction transaction;
                      database->StartTransaction(transaction);
                      // Declared after the transaction, the guard is destroyed before it, and also
                      // when a query throws, so the transaction is never left to outlive its use
                      // here.
                      const VIBTransactionGuard exit(*database, transaction);
                      std::vector<VIBField> params;
                      for (const std::wstring& key : keys)
                          params.push_back(MakeTextParam(key));
                      VIBDataHandlerParameter rows;
                      if (params.empty())
                          database->ExecuteQuery(transaction, query, rows);
                      else
                          database->QueryWithParams(transaction, query, params, rows);
                      for (std::size_t i = 0; i < rows.GetRowCount(); ++i)
                          choice->Append(Wx(ReadText(rows, i, 0)));
                      // The first row becomes the selection, so a dependent choice has a key to
                      // query with. Callers that know the ride's own value select it afterwards.
                      if (!choice->IsEmpty())
                          choice->SetSelection(0);
                  });
}

// Fills the choices from the top level down and puts each on the ride's own value before the next
// is filled, because every lower query takes its key from the selection above. In another order
// the ways would belong to the first entry instead of the ride's place.
void VCorrectTrailDialog::FillPlaceChoices()
{
    const auto selectText = [](wxChoice* choice, const std::wstring& text)
    {
        // The search matches the whole entry with regard to case. If nothing is found, the first
        // entry stays selected, or none in an empty choice.
        const int found = choice->FindString(Wx(text), true);
        if (found != wxNOT_FOUND)
            choice->SetSelection(found);
    };
    if (mainTrack)
    {
        FillChoice(directionChoice, "select code || ' - ' || name from adm_direction order by code", {});
        SelectCode(directionChoice, DirectionCode, ride->GetDirectionCodeText());
        FillWays();
        selectText(wayChoice, ride->GetWayName());
        // The choices show the ride's place but stay locked until the user ticks the box to
        // replace the a-priori data.
        directionChoice->Enable(false);
        wayChoice->Enable(false);
        return;
    }
    FillChoice(stationChoice, "select code || ' - ' || name from adm_station order by code", {});
    SelectCode(stationChoice, StationCode, ride->GetStationCodeText());
    FillParks();
    selectText(parkChoice, ride->GetStretchName());
    FillStationWays();
    selectText(stationWayChoice, ride->GetWayName());
    stationChoice->Enable(false);
    parkChoice->Enable(false);
    stationWayChoice->Enable(false);
}

void VCorrectTrailDialog::FillWays()
{
    // Without a selected direction the key is an empty text. It is still passed as one parameter,
    // so the query's question mark is always bound.
    FillChoice(wayChoice, WaysQuery, {EntryKey(Selected(directionChoice))});
}

void VCorrectTrailDialog::FillParks()
{
    FillChoice(parkChoice, ParksQuery, {EntryKey(Selected(stationChoice))});
}

void VCorrectTrailDialog::FillStationWays()
{
    // The keys stand in the order of the question marks in StationWaysQuery, park before station.
    // The park's name is used whole, as its entries carry no code.
    FillChoice(stationWayChoice, StationWaysQuery, {Selected(parkChoice), EntryKey(Selected(stationChoice))});
}

void VCorrectTrailDialog::OnCurrentTime(wxCommandEvent&)
{
    SetPickers(wxDateTime::Now());
}

void VCorrectTrailDialog::OnReplaceAprinfoCheck(wxCommandEvent&)
{
    const bool enable = aprinfoCheck->IsChecked();
    // The list names the choices of both kinds of ride; those that were not created are null and
    // passed over.
    for (wxChoice* choice : {directionChoice, wayChoice, stationChoice, parkChoice, stationWayChoice})
        if (choice != nullptr)
            choice->Enable(enable);
}

void VCorrectTrailDialog::OnRenameCheck(wxCommandEvent&)
{
    // The name field counts only while the box is ticked: ApplyCorrections looks at the box, not
    // at whether the text was changed.
    newName->Enable(renameCheck->IsChecked());
    generateButton->Enable(renameCheck->IsChecked());
}

void VCorrectTrailDialog::OnGenerateName(wxCommandEvent&)
{
    // The time in seconds goes into the name, so names made at different seconds differ. On the
    // main track it is written in base 36 after the start of the selected direction entry and the
    // way; for a station it is decimal, after the code and way held in the ride. Direction "12345
    // - Name" and way "2" give a name that starts with "12345_2_".
    const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
    if (mainTrack)
        newName->SetValue(Wx(Selected(directionChoice).substr(0, 5) + L"_" + Selected(wayChoice) + L"_" +
                             FormatBase36(now) + L".c4f"));
    else
        newName->SetValue(
            Wx(L"St" + ride->GetStationCodeText() + L"_" + ride->GetWayName() + L"_" + std::to_wstring(now) + L".s4f"));
}

void VCorrectTrailDialog::OnDirectionSelected(wxCommandEvent&)
{
    FillWays();
}

void VCorrectTrailDialog::OnStationSelected(wxCommandEvent&)
{
    // The parks come first, because the query for the ways takes the park that FillParks has just
    // selected.
    FillParks();
    FillStationWays();
}

void VCorrectTrailDialog::OnParkSelected(wxCommandEvent&)
{
    FillStationWays();
}

std::wstring VCorrectTrailDialog::RenamedPath()
{
    namespace fs = std::filesystem;
    // A new name stays in the ride's folder: the characters a file name cannot hold (separators among them) are
    // replaced as everywhere in the suite, and no name hides behind another ride's.
    const std::wstring name = VFileName::SanitizeName(Text(newName->GetValue()));
    // The names "." and ".." stand for folders, so they are refused along with an empty one. An
    // empty result tells ApplyCorrections to stop, the user having been told why.
    if (name.empty() || name == L"." || name == L"..")
    {
        ShowErrorMessage(L"Недопустимое имя файла: \"" + name + L"\"", this);
        return {};
    }
    const fs::path current(platform::ToPath(filePath));
    const fs::path renamed = current.parent_path() / platform::ToPath(name);
    std::error_code error;
    // The ride's own present name is allowed, though that file exists. The overload with an error
    // code does not throw; if the check itself fails, it returns false.
    if (renamed != current && fs::exists(renamed, error))
    {
        ShowErrorMessage(L"Файл " + platform::ToWide(renamed) + L" уже существует", this);
        return {};
    }
    return platform::ToWide(renamed);
}

void VCorrectTrailDialog::ApplyHeaderTexts()
{
    const auto value = [this](std::size_t row) { return values->GetValueText(row); };
    // The old texts are copied before the first setter runs, since the later comparisons need the
    // header as it was. After SetCarNumber, for instance, asking the ride again would find no
    // difference, and the test further down would miss a change of the car number.
    const std::wstring oldRoad = ride->GetRoadNumberText();
    const std::wstring oldCar = ride->GetCarNumber();
    const std::wstring oldBoard = ride->GetBoardNumber();
    const std::wstring oldEkasui = ride->GetCarEkasuiCode();
    const std::wstring oldVendor = ride->GetCarVendor();
    const std::wstring oldModel = ride->GetCarModel();
    const std::wstring oldChief = ride->GetShiftChief();
    const std::wstring oldCrew = ride->GetCrewNames();
    const std::wstring oldMachine = ride->GetMachineId();
    const std::wstring oldRide = ride->GetSessionId();
    const std::wstring oldSession = ride->GetFragmentGuid();

    // Adds a history line only for a real difference, so it can be called for a row without a test
    // around it. Each format must hold exactly two %s, the old text first.
    const auto note = [this](const wchar_t* format, const std::wstring& before, const std::wstring& after)
    {
        if (before != after)
            ride->AddHistory(boost::str(boost::wformat(format) % before % after));
    };
    if (value(ROW_ROAD_NUMBER) != oldRoad)
    {
        note(L"Коррекция номера дороги (%s -> %s)", oldRoad, value(ROW_ROAD_NUMBER));
        ride->SetRoadNumberText(value(ROW_ROAD_NUMBER));
    }
    if (value(ROW_CAR_NUMBER) != oldCar)
    {
        note(L"Коррекция номера вагона (%s -> %s)", oldCar, value(ROW_CAR_NUMBER));
        ride->SetCarNumber(value(ROW_CAR_NUMBER));
    }
    note(L"Коррекция кода ЕКАСУИ вагона (%s -> %s)", oldEkasui, value(ROW_EKASUI_CODE));
    note(L"Коррекция бортового номера вагона (%s -> %s)", oldBoard, value(ROW_BOARD_NUMBER));
    note(L"Коррекция имени начальника смены (%s -> %s)", oldChief, value(ROW_CHIEF));
    note(L"Коррекция ID машины (%s -> %s)", oldMachine, value(ROW_MACHINE_ID));
    note(L"Коррекция ID сеанса (%s -> %s)", oldSession, value(ROW_SESSION_ID));
    note(L"Коррекция имен сопровождающих (%s -> %s)", oldCrew, value(ROW_ACCOMPANIED));

    // One setter takes all seven texts together, so a single changed row sends the others along
    // with their unchanged values. The car number is part of this group as well as having a setter
    // of its own.
    if (value(ROW_EKASUI_CODE) != oldEkasui || value(ROW_BOARD_NUMBER) != oldBoard || value(ROW_CHIEF) != oldChief ||
        value(ROW_ACCOMPANIED) != oldCrew || value(ROW_VENDOR) != oldVendor || value(ROW_MODEL) != oldModel ||
        value(ROW_CAR_NUMBER) != oldCar)
    {
        ride->SetHeaderAddonTexts(value(ROW_CAR_NUMBER), value(ROW_BOARD_NUMBER), value(ROW_EKASUI_CODE),
                                  value(ROW_VENDOR), value(ROW_MODEL), value(ROW_CHIEF), value(ROW_ACCOMPANIED));
        ride->MarkChanged(PRM_HEADER_ADDON);
    }
    // The three ids are likewise set together. The setter takes them as machine, ride and session,
    // which is not the order of the comparisons above it.
    if (value(ROW_MACHINE_ID) != oldMachine || value(ROW_SESSION_ID) != oldSession || value(ROW_RIDE_ID) != oldRide)
    {
        ride->SetHeaderAddonIds(value(ROW_MACHINE_ID), value(ROW_RIDE_ID), value(ROW_SESSION_ID));
        ride->MarkChanged(PRM_HEADER_ADDON);
    }
}

void VCorrectTrailDialog::ApplyDateAndKinds()
{
    const wxDateTime date = datePicker->GetValue();
    const wxDateTime time = timePicker->GetValue();
    // Day and time come from different pickers and are joined here. wxDateTime counts months from
    // 0 and VDateTime from 1, hence the addition. The pickers offer no milliseconds, so these
    // become 0.
    const VDateTime chosen(static_cast<std::uint16_t>(date.GetYear()), static_cast<std::uint16_t>(date.GetMonth() + 1),
                           date.GetDay(), time.GetHour(), time.GetMinute(), time.GetSecond(), 0);
    const VDateTime old = ride->GetRideDate();
    if (!SameDateTime(chosen, old))
    {
        ride->AddHistory(L"Коррекция даты поездки (" + DateTimeText(old) + L" -> " + DateTimeText(chosen) + L")");
        ride->SetRideDate(chosen);
    }

    if (mainTrack)
    {
        const int type = values->GetSelection(ROW_RIDE_TYPE);
        const int oldType = ride->GetRideType();
        // Both as the header's byte holds them: -1 is stored as 255.
        if ((type & 0xFF) != (oldType & 0xFF))
        {
            ride->AddHistory(L"Коррекция типа поездки (" + RideKindText(oldType) + L" -> " + RideKindText(type) + L")");
            ride->SetRideType(type);
        }
    }

    // The reverse of FillValues: the first entry is 1, anything else -1. The header's value is
    // read through the same signed cast, so a stored 255 compares equal to -1 and is not taken for
    // a change.
    const int direction = values->GetSelection(ROW_MOVE_DIRECTION) == 0 ? 1 : -1;
    const int oldDirection = static_cast<std::int8_t>(ride->GetMoveDirection());
    if (direction != oldDirection)
    {
        ride->AddHistory(L"Коррекция направления движения вагона (" + MoveDirectionName(oldDirection) + L" -> " +
                         MoveDirectionName(direction) + L")");
        ride->SetMoveDirection(direction);
    }
}

// Sets the chosen direction and way, then loads the a-priori data for them. The result tells
// ApplyPlace whether the data was replaced; false does not stop the save.
bool VCorrectTrailDialog::ApplyMainTrackPlace(const VDateTime& storedDate)
{
    const std::wstring code = DirectionCode(Selected(directionChoice));
    const std::wstring way = Selected(wayChoice);
    const std::wstring oldCode = ride->GetDirectionCodeText();
    const std::wstring oldWay = ride->GetWayName();
    if (code != oldCode || way != oldWay)
    {
        ride->AddHistory(L"Коррекция направления/пути (направление " + oldCode + L" путь " + oldWay +
                         L" -> направление " + code + L" путь " + way + L")");
        // This has to come before the load, which is handed the database and the date but no
        // place.
        ride->SetDirectionWay(code, way, L"", L"");
    }
    if (!ride->LoadAprinfoFromDB(*database, storedDate))
    {
        // The file keeps the a-priori data it has: a failed load must not replace them by what it left.
        Tell(this, ride->GetAprinfo().message);
        return false;
    }
    ride->MarkChanged(PRM_APRINFO);
    return true;
}

bool VCorrectTrailDialog::ApplyStationPlace()
{
    const std::wstring entry = Selected(stationChoice);
    const std::wstring code = StationCode(entry);
    // The name begins three characters after the code, past " - ": in "1234 - Name" the code has 4
    // characters and the name starts at position 7. Equal lengths mean there was no separator, and
    // the name is empty.
    const std::wstring name = code.size() == entry.size() ? std::wstring() : entry.substr(code.size() + 3);
    const std::wstring park = Selected(parkChoice);
    const std::wstring way = Selected(stationWayChoice);
    const std::wstring oldCode = ride->GetStationCodeText();
    // In a station ride the direction's name holds the station's name and the stretch's name holds
    // the park.
    const std::wstring oldName = ride->GetDirectionName();
    const std::wstring oldPark = ride->GetStretchName();
    const std::wstring oldWay = ride->GetWayName();
    if (code != oldCode || name != oldName || park != oldPark || way != oldWay)
        ride->AddHistory(L"Коррекция станции/парка/пути (станция " + oldCode + L" - " + oldName + L" парк " + oldPark +
                         L" путь " + oldWay + L" -> станция " + code + L" - " + name + L" парк " + park + L" путь " +
                         way + L")");
    // Either can be empty when the database has no parks or ways for the station. Stopping before
    // SetStationWay keeps the ride's station data as it is.
    if (park.empty() || way.empty())
    {
        Tell(this, L"Парк и/или путь не заполнен (возможно, в базе отсутствует информация о парках станции)\n "
                   L"Информация о станции остаётся без изменений");
        return false;
    }
    ride->SetStationWay(code, name, park, way);
    // The load is given the file's name without its folder. It is the present name even when a
    // rename was asked for, as filePath changes only after a successful save.
    if (!ride->LoadStationAprinfoFromDB(*database, platform::ToWide(platform::ToPath(filePath).filename())))
    {
        Tell(this, ride->GetAprinfo().message);
        return false;
    }
    ride->MarkChanged(PRM_APRINFO);
    return true;
}

void VCorrectTrailDialog::ApplyPlace(const VDateTime& storedDate)
{
    // The history tells of the passport only when it was replaced.
    if (!(mainTrack ? ApplyMainTrackPlace(storedDate) : ApplyStationPlace()))
        return;
    // Only the name of the database file goes into the history, without its folder.
    ride->AddHistory(L"Замена априорной информации. Файл исходной БД - " +
                     platform::ToWide(platform::ToPath(StringToWString(database->GetPath())).filename()));
}

bool VCorrectTrailDialog::ApplyCorrections(std::wstring& renamedPath)
{
    // The new name is settled before the ride is touched, so a refused one returns with nothing
    // applied. Without the tick renamedPath stays empty, which OnSave reads as no rename.
    if (renameCheck->IsChecked())
    {
        renamedPath = RenamedPath();
        if (renamedPath.empty())
            return false;
    }
    // The three loads come before the first history line is added and before the a-priori data can
    // be replaced.
    ride->Load(PRM_APRINFO);
    ride->Load(PRM_ABS_COORD);
    ride->Load(PRM_HISTORY);
    // The passport of a new place is looked up for the ride's date as the file holds it, not as corrected.
    const VDateTime storedDate = ride->GetRideDate();
    ApplyHeaderTexts();
    ApplyDateAndKinds();
    if (renameCheck->IsChecked())
        ride->AddHistory(L"Переименование файла (" + platform::ToWide(platform::ToPath(filePath).filename()) + L" -> " +
                         platform::ToWide(platform::ToPath(renamedPath).filename()) + L")");
    // The box can be ticked only when there is a database, which is why the place methods may
    // dereference the pointer without a test.
    if (aprinfoCheck->IsChecked())
        ApplyPlace(storedDate);
    return true;
}

void VCorrectTrailDialog::OnSave(wxCommandEvent&)
{
    std::wstring renamedPath;
    bool applied = false;
    // There are two ways to stop here: an exception, for which ShowingErrors returns false, and a
    // refused name, for which applied stays false. Either way the ride is opened anew, as it may
    // already hold part of the corrections; a second attempt on it would compare the form with
    // values changed by the first.
    if (!ShowingErrors(this, [&] { applied = ApplyCorrections(renamedPath); }) || !applied)
    {
        ShowingErrors(this, [this] { Reopen(); });
        return;
    }
    WriteLog(LogLevelInfo, L"Сохраняется файл: " + filePath);
    bool saved = false;
    // Save can fail by throwing or by returning false; the second case leaves its reason in
    // GetLastError.
    if (!ShowingErrors(this, [&] { saved = ride->Save(L""); }) || !saved)
    {
        // The form stays as the user left it for another attempt, the ride as its file holds it.
        if (!saved && !ride->GetLastError().empty())
            ShowErrorMessage(ride->GetLastError(), this);
        ShowingErrors(this, [this] { Reopen(); });
        return;
    }
    // The file is closed before the dialog ends. filePath takes the new path only now, since until
    // the save succeeds Reopen needs the path under which the file exists.
    ride->CloseFile();
    WriteLog(LogLevelInfo, L"Файл записан");
    if (!renamedPath.empty())
        filePath = renamedPath;
    EndModal(wxID_OK);
}

void VCorrectTrailDialog::OnCancel(wxCommandEvent&)
{
    EndModal(wxID_CANCEL);
}

void VCorrectTrailDialog::Reopen()
{
    // A fresh data set drops every unsaved change together with the old object. If Open throws,
    // the ride is left without an open file, so the callers wrap this in ShowingErrors to have the
    // error shown.
    ride = std::make_unique<VDataSet>();
    ride->Open(filePath, VFileOpenMode::Read);
}
