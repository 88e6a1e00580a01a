// The ride information correction dialog over test-kit ride files and a suite database with the test passport,
// driven through its controls inside its own modal loop; what it saved is read back from the ride file.

#include "baselib/platform/WidePaths.h"
#include "calclib/aprinfo/tests/AprinfoDbFixture.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include <boost/make_shared.hpp>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/datectrl.h>
#include <wx/timectrl.h>

#include "baselib/folders/VFileName.h"
#include "baselib/folders/tests/FileBytes.h"
#include "baselib/folders/tests/TempFolder.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "grlib/drawing/VScreenBox.h"
#include "uilib/common/tests/DialogDriving.h"
#include "uilib/dialogs/VCorrectTrailDialog.h"

namespace fs = std::filesystem;
using namespace dialog_test;

namespace
{
// Ticks the box as a user would: SetValue alone raises no event, so the handler that enables the
// dependent controls would not run.
void Check(wxCheckBox* box)
{
    box->SetValue(true);
    wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
    event.SetEventObject(box);
    event.SetInt(1);
    box->HandleWindowEvent(event);
}

// Selects an entry by its full text and sends the choice event that SetSelection leaves out. The
// fatal check on a missing entry returns from this helper alone, so the calling test goes on and
// fails in its later checks as well.
void Choose(wxChoice* choice, const std::string& text)
{
    const int found = choice->FindString(wxString::FromUTF8(text));
    ASSERT_NE(found, wxNOT_FOUND) << text;
    choice->SetSelection(found);
    wxCommandEvent event(wxEVT_CHOICE, choice->GetId());
    event.SetEventObject(choice);
    event.SetInt(found);
    choice->HandleWindowEvent(event);
}

// Combines the test passport database with a synthetic ride. A test adjusts the ride, calls Write
// and then Dialog, in that order, because the file is generated from the ride's current settings
// and the dialog is given the path that was written last.
class CorrectTrailDialog : public AprinfoDb
{
protected:
    void SetUp() override
    {
        // The base fixture goes first, since the connection made at the end of this method relies
        // on its database.
        AprinfoDb::SetUp();
        EnsureWxStarted();
        ride.SetStep(1.0);
        // Three kilometres of 1000 m each, numbered from 2, so a coordinate of 2500 means
        // kilometre 2 metre 500.
        ride.SetKilometres(2, std::vector<double>(3, 1000.0));
        // The code matches a direction in the test passport, so the dialog can preselect the
        // ride's place.
        ride.directionCode = 12345;
        ride.rideDate = VDateTime(2025, 5, 14, 9, 30, 15, 0);
        database = boost::make_shared<VIBDatabase>();
        Connect(*database);
    }

    // Remembers the path for Dialog and for the checks made after saving.
    void Write(const fs::path& file)
    {
        path = file;
        ride.Write(path);
    }

    // The dialog shares the fixture's database connection and has no parent window. Each call
    // builds a new one, so no entered values pass from one dialog to the next.
    std::unique_ptr<VCorrectTrailDialog> Dialog()
    {
        return std::make_unique<VCorrectTrailDialog>(nullptr, VFileName(platform::ToWide(path)), database);
    }

    // Runs the dialog with the steps and then presses "Сохранить"; the message boxes it showed.
    std::vector<VShownDialog> Save(VCorrectTrailDialog& dialog, const std::function<void()>& steps, int& result)
    {
        return RunModal(
            dialog,
            [&]
            {
                steps();
                Press(dialog.GetSaveButton());
            },
            result);
    }

    // The row is one of the dialog's ROW constants; the text goes into the edit box that the value
    // list keeps for that row.
    static void SetText(VCorrectTrailDialog& dialog, std::size_t row, const std::string& text)
    {
        Type(dialog.GetValues()->GetValueBox(row)->GetTextBox(), text);
    }

    // Opening is enough for the header values; a test that needs the passport or the history has
    // to load that parameter itself.
    std::unique_ptr<VDataSet> Saved(const fs::path& file)
    {
        auto data = std::make_unique<VDataSet>();
        EXPECT_TRUE(data->Open(platform::ToWide(file), VFileOpenMode::Read));
        return data;
    }

    // Returns the history texts in file order, with the newest at the back. A history that cannot
    // be loaded comes back empty, which is why tests check for that before they use back().
    std::vector<std::wstring> History(const fs::path& file)
    {
        const std::unique_ptr<VDataSet> data = Saved(file);
        std::vector<std::wstring> texts;
        if (!data->Load(PRM_HISTORY))
            return texts;
        for (std::uint64_t i = 0; i < data->GetHistory().GetCount(); ++i)
            texts.push_back(data->GetHistory().GetItem(i).text);
        return texts;
    }

    TempFolder folder;
    fs::path path;
    testkit::VSyntheticRide ride;
    boost::shared_ptr<VIBDatabase> database;
};

TEST_F(CorrectTrailDialog, AMainTrackRideOpensWithItsHeaderAndItsPlaceInTheDatabase)
{
    Write(folder.Path() / "ride.c4f");
    auto dialog = Dialog();
    EXPECT_EQ(dialog->GetTitle().utf8_string(), "Коррекция информации о поездке");
    EXPECT_TRUE(dialog->IsMainTrack());
    // Date and time are shown by two separate controls, both filled from the one ride date set in
    // SetUp.
    const wxDateTime date = dialog->GetDatePicker()->GetValue();
    EXPECT_EQ(date.GetYear(), 2025);
    EXPECT_EQ(date.GetMonth(), wxDateTime::May);
    EXPECT_EQ(date.GetDay(), 14);
    const wxDateTime time = dialog->GetTimePicker()->GetValue();
    EXPECT_EQ(time.GetHour(), 9);
    EXPECT_EQ(time.GetMinute(), 30);
    EXPECT_EQ(time.GetSecond(), 15);
    EXPECT_EQ(dialog->GetDatePicker()->GetName(), "datectrl");
    EXPECT_EQ(dialog->GetTimePicker()->GetName(), "timectrl");

    VScreenBox* values = dialog->GetValues();
    EXPECT_EQ(values->GetValueText(VCorrectTrailDialog::ROW_CAR_NUMBER), L"ЦНИИ-4");
    EXPECT_TRUE(values->GetValueBox(VCorrectTrailDialog::ROW_CAR_NUMBER)->GetTextBox()->IsEditable());
    // A main track ride offers five ride types; for a station ride this list is empty.
    EXPECT_EQ(values->GetValueBox(VCorrectTrailDialog::ROW_RIDE_TYPE)->GetComboBox()->GetCount(), 5u);
    EXPECT_EQ(values->GetValueBox(VCorrectTrailDialog::ROW_MOVE_DIRECTION)->GetComboBox()->GetValue().utf8_string(),
              "на нарастание");

    EXPECT_EQ(dialog->GetNewNameField()->GetValue().utf8_string(), "ride.c4f");
    // The new name and its generate button stay disabled until the rename box is ticked, and the
    // place lists until the passport box is.
    EXPECT_FALSE(dialog->GetNewNameField()->IsEnabled());
    EXPECT_FALSE(dialog->GetGenerateButton()->IsEnabled());
    EXPECT_EQ(dialog->GetAprinfoCheck()->GetLabel().utf8_string(), "Заменить априорную информацию");
    EXPECT_EQ(dialog->GetDirectionChoice()->GetStringSelection().utf8_string(), "12345 - Москва - Петушки");
    EXPECT_EQ(dialog->GetWayChoice()->GetStringSelection().utf8_string(), "1");
    EXPECT_FALSE(dialog->GetDirectionChoice()->IsEnabled());
    // Ticking goes through the event, so this checks the dialog's handler and not just the state
    // of the box.
    Check(dialog->GetAprinfoCheck());
    EXPECT_TRUE(dialog->GetDirectionChoice()->IsEnabled());
    EXPECT_TRUE(dialog->GetWayChoice()->IsEnabled());
    // The station list is not created for a main track ride, so code that uses it must check the
    // kind of ride first.
    EXPECT_EQ(dialog->GetStationChoice(), nullptr);

    Check(dialog->GetRenameCheck());
    EXPECT_TRUE(dialog->GetNewNameField()->IsEnabled());
    Press(dialog->GetGenerateButton());
    const std::string generated = dialog->GetNewNameField()->GetValue().utf8_string();
    // Searching backwards from position 0 can match at the very start alone, so this tests a
    // prefix: direction code 12345, then way 1. The rest of the name is left open.
    EXPECT_EQ(generated.rfind("12345_1_", 0), 0u) << generated;
    EXPECT_EQ(generated.substr(generated.size() - 4), ".c4f");
}

TEST_F(CorrectTrailDialog, SaveWithoutAChangeWritesNoHistoryLineAndEndsWithOk)
{
    Write(folder.Path() / "ride.c4f");
    // Counted beforehand, as the generated ride may bring history lines of its own.
    const std::size_t before = History(path).size();
    auto dialog = Dialog();
    int result = 0;
    EXPECT_TRUE(Save(
                    *dialog, [] {}, result)
                    .empty());
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(History(path).size(), before);
    EXPECT_EQ(dialog->GetFilePath(), platform::ToWide(path));
}

TEST_F(CorrectTrailDialog, EachChangedValueIsStoredWithItsHistoryLine)
{
    Write(folder.Path() / "ride.c4f");
    auto dialog = Dialog();
    int result = 0;
    const auto boxes = Save(
        *dialog,
        [&]
        {
            SetText(*dialog, VCorrectTrailDialog::ROW_CAR_NUMBER, "ЦНИИ-7");
            SetText(*dialog, VCorrectTrailDialog::ROW_ROAD_NUMBER, "17");
            SetText(*dialog, VCorrectTrailDialog::ROW_CHIEF, "Иванов");
            SetText(*dialog, VCorrectTrailDialog::ROW_RIDE_ID, "R-1");
            // The lists are set by index. Type 2 is stored as the number 2, and the second
            // direction entry is stored as -1, meaning falling coordinates.
            dialog->GetValues()->GetValueBox(VCorrectTrailDialog::ROW_RIDE_TYPE)->GetComboBox()->SetSelection(2);
            dialog->GetValues()->GetValueBox(VCorrectTrailDialog::ROW_MOVE_DIRECTION)->GetComboBox()->SetSelection(1);
            // The two pickers get different times on purpose. The saved 11:12:13 shows that the
            // day comes from the date picker and the time from the time picker, and that the
            // 10:00:00 here is ignored.
            dialog->GetDatePicker()->SetValue(wxDateTime(3, wxDateTime::Jun, 2025, 10, 0, 0));
            dialog->GetTimePicker()->SetValue(wxDateTime(3, wxDateTime::Jun, 2025, 11, 12, 13));
        },
        result);
    EXPECT_TRUE(boxes.empty());
    ASSERT_EQ(result, wxID_OK);

    const auto saved = Saved(path);
    EXPECT_EQ(saved->GetCarNumber(), L"ЦНИИ-7");
    // The car name follows the car number, although just the number was edited.
    EXPECT_EQ(saved->GetCarName(), L"ЦНИИ-7");
    EXPECT_EQ(saved->GetRoadNumberText(), L"17");
    EXPECT_EQ(saved->GetShiftChief(), L"Иванов");
    EXPECT_EQ(saved->GetSessionId(), L"R-1");
    EXPECT_EQ(saved->GetRideType(), 2);
    // Cast to a signed byte so that the stored direction can be compared with -1 as a number.
    EXPECT_EQ(static_cast<std::int8_t>(saved->GetMoveDirection()), -1);
    const VDateTime date = saved->GetRideDate();
    EXPECT_EQ(std::tuple(date.year, date.month, date.day, date.hour, date.minute, date.second),
              std::tuple(2025, 6, 3, 11, 12, 13));

    // The lines are looked up anywhere in the history, so their order is not fixed by this test.
    // The chief was empty before, hence nothing stands in front of the arrow in his line.
    const std::vector<std::wstring> history = History(path);
    for (const std::wstring& line :
         {std::wstring(L"Коррекция номера вагона (ЦНИИ-4 -> ЦНИИ-7)"),
          std::wstring(L"Коррекция имени начальника смены ( -> Иванов)"),
          std::wstring(L"Коррекция типа поездки (Рабочий -> Сверочный)"),
          std::wstring(L"Коррекция направления движения вагона (на нарастание -> на убывание)"),
          std::wstring(L"Коррекция даты поездки (14.05.2025 09:30:15 -> 03.06.2025 11:12:13)")})
        EXPECT_NE(std::find(history.begin(), history.end(), line), history.end()) << WStringToUtf8(line);
    // A ride id change has no line of its own.
    for (const std::wstring& line : history)
        EXPECT_EQ(line.find(L"ID проезда"), std::wstring::npos);
}

TEST_F(CorrectTrailDialog, ANewNameMustBeAPlainFreeNameInTheRidesFolder)
{
    Write(folder.Path() / "ride.c4f");
    // Its content need not be a ride: it is there to occupy the name, and to show afterwards that
    // it was not overwritten.
    std::ofstream(folder.Path() / "other.c4f") << "another ride";
    const std::string bytes = ReadFileBytes(path);
    struct Case
    {
        std::string name;
        std::string message;
    };
    // The first two names are no usable file names, while the third is valid but taken. Each gets
    // a new dialog, so a refusal cannot influence the next case.
    for (const Case& c : std::vector<Case>{
             {"..", "Недопустимое имя файла"}, {"", "Недопустимое имя файла"}, {"other.c4f", "уже существует"}})
    {
        SCOPED_TRACE(c.name);
        auto dialog = Dialog();
        int result = 0;
        const auto boxes = Save(
            *dialog,
            [&]
            {
                // The box comes first, because the name field is disabled until it is ticked.
                Check(dialog->GetRenameCheck());
                Type(dialog->GetNewNameField(), c.name);
            },
            result);
        EXPECT_EQ(result, wxID_ABORT) << "the dialog stays open";
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].message.utf8_string().find(c.message), std::string::npos) << boxes[0].message.utf8_string();
        // A refused name stops the save before anything is written: the ride still has its old
        // bytes, without even a history line.
        EXPECT_EQ(ReadFileBytes(path), bytes);
        EXPECT_EQ(ReadFileBytes(folder.Path() / "other.c4f"), "another ride");
    }

    auto dialog = Dialog();
    int result = 0;
    Save(
        *dialog,
        [&]
        {
            Check(dialog->GetRenameCheck());
            Type(dialog->GetNewNameField(), "../renamed.c4f");
        },
        result);
    ASSERT_EQ(result, wxID_OK);
    // A separator in the name is cleaned away: the new path stays in the ride's folder.
    EXPECT_EQ(dialog->GetFilePath(), platform::ToWide(folder.Path() / ".._renamed.c4f"));
    // Read from the old path: the dialog writes the history line there and reports the new path,
    // but the file itself has not moved.
    const std::vector<std::wstring> history = History(path);
    ASSERT_FALSE(history.empty());
    EXPECT_EQ(history.back(), L"Переименование файла (ride.c4f -> .._renamed.c4f)");
}

TEST_F(CorrectTrailDialog, ACyrillicNameWithASpaceIsShownAndRenamedInItsFolder)
{
    // Both the folder and the file name hold Cyrillic letters and spaces, so the checks cover the
    // display of the name, the new path and the history text.
    const fs::path rides = folder.Path() / "Поездки 1";
    fs::create_directories(rides);
    Write(rides / "Тележка 1_12345_1_поездка.c4f");
    auto dialog = Dialog();
    EXPECT_EQ(dialog->GetNewNameField()->GetValue().utf8_string(), "Тележка 1_12345_1_поездка.c4f");
    int result = 0;
    const auto boxes = Save(
        *dialog,
        [&]
        {
            Check(dialog->GetRenameCheck());
            Type(dialog->GetNewNameField(), "Тележка 2_12345_1_поездка.c4f");
        },
        result);
    // The name differs from the old one in a single digit and is free in the folder, so it is
    // accepted without a message.
    EXPECT_TRUE(boxes.empty());
    ASSERT_EQ(result, wxID_OK);
    EXPECT_EQ(dialog->GetFilePath(), platform::ToWide(rides / "Тележка 2_12345_1_поездка.c4f"));
    // The dialog saves in place; the caller moves the file.
    const std::vector<std::wstring> history = History(path);
    ASSERT_FALSE(history.empty());
    EXPECT_EQ(history.back(), L"Переименование файла (Тележка 1_12345_1_поездка.c4f -> Тележка 2_12345_1_поездка.c4f)");
}

TEST_F(CorrectTrailDialog, ReplacingThePlaceLoadsThePassportOfTheDatabase)
{
    // Differs from the code of the direction chosen below, so the stored code has to change and
    // the history line shows both.
    ride.directionCode = 54321;
    Write(folder.Path() / "ride.c4f");
    auto dialog = Dialog();
    int result = 0;
    const auto boxes = Save(
        *dialog,
        [&]
        {
            Check(dialog->GetAprinfoCheck());
            Choose(dialog->GetDirectionChoice(), "12345 - Москва - Петушки");
            Choose(dialog->GetWayChoice(), "1");
        },
        result);
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes.front().message.utf8_string());
    ASSERT_EQ(result, wxID_OK);
    const auto saved = Saved(path);
    // The header takes the new code, and the passport stored in the ride now carries the name of
    // the chosen direction.
    EXPECT_EQ(saved->GetDirectionCodeText(), L"12345");
    ASSERT_TRUE(saved->Load(PRM_APRINFO));
    EXPECT_EQ(saved->GetAprinfo().dirName, L"Москва - Петушки");
    const std::vector<std::wstring> history = History(path);
    // Guards the index below, since size() - 2 on a shorter history would wrap round to a huge
    // unsigned value.
    ASSERT_GE(history.size(), 2u);
    // The correction of the place is written before the replacement of the passport, so it is the
    // last line but one. The last line is compared by its beginning, as the name of the database
    // follows it.
    EXPECT_EQ(history[history.size() - 2],
              L"Коррекция направления/пути (направление 54321 путь 1 -> направление 12345 путь 1)");
    EXPECT_EQ(history.back().rfind(L"Замена априорной информации. Файл исходной БД - ", 0), 0u);
}

TEST_F(CorrectTrailDialog, AStationWithoutParksLeavesThePlaceAsItWas)
{
    // This station gets no park, so choosing it must leave the park list empty.
    Exec("insert into adm_station (id, code, name) values (99, '990000', 'Пустая')");
    // Makes the ride a station ride. The dialog then shows station, park and way lists in place of
    // direction and way, and labels its box differently.
    ride.SetStationRide(230000, L"Купавна", L"Парк А");
    ride.wayText = "3";
    Write(folder.Path() / "station.s4f");
    auto dialog = Dialog();
    EXPECT_FALSE(dialog->IsMainTrack());
    EXPECT_EQ(dialog->GetAprinfoCheck()->GetLabel().utf8_string(), "Замена информации о станции");
    EXPECT_EQ(dialog->GetStationChoice()->GetStringSelection().utf8_string(), "230000 - Купавна");
    EXPECT_EQ(dialog->GetParkChoice()->GetStringSelection().utf8_string(), "Парк А");
    EXPECT_EQ(dialog->GetStationWayChoice()->GetStringSelection().utf8_string(), "3");
    EXPECT_EQ(dialog->GetValues()->GetValueBox(VCorrectTrailDialog::ROW_RIDE_TYPE)->GetComboBox()->GetCount(), 0u);

    int result = 0;
    const auto boxes = Save(
        *dialog,
        [&]
        {
            Check(dialog->GetAprinfoCheck());
            Choose(dialog->GetStationChoice(), "990000 - Пустая");
            // Checked inside the steps, while the dialog is still running, to show that choosing
            // the station refills the park list at once.
            EXPECT_TRUE(dialog->GetParkChoice()->IsEmpty());
        },
        result);
    // An incomplete place does not stop the save. The user gets one message, the dialog still ends
    // with OK and the stored station code stays 230000.
    ASSERT_EQ(result, wxID_OK);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].message.utf8_string().find("Парк и/или путь не заполнен"), std::string::npos);
    const auto saved = Saved(path);
    EXPECT_EQ(saved->GetStationCodeText(), L"230000");
    // The passport stays as it was, and the history says no more than the correction asked for.
    const std::vector<std::wstring> history = History(path);
    ASSERT_FALSE(history.empty());
    // The last line is the correction of the place; a replacement of the passport would have been
    // written after it.
    EXPECT_EQ(history.back().rfind(L"Коррекция станции/парка/пути (станция 230000 - Купавна", 0), 0u)
        << WStringToUtf8(history.back());
}

// A new place with a new date: the passport of the place is that of the date the file held. A direction code
// that stands inside another entry's text selects its own entry.
TEST_F(CorrectTrailDialog, TheNewPlacesPassportIsThatOfTheStoredRideDate)
{
    // A speed restriction of March 2026 on kilometre 2, and an earlier entry that holds the ride's code in its name.
    Exec("insert into apr_tempspeed_period (id, adm_way_id, start_date, end_date) "
         "values (2, 1, '2026-03-01', '2026-03-31')");
    // Belongs to the March period above and covers metres 100 to 900 of kilometre 2 with reason 3,
    // so the point at metre 500 checked below lies inside it.
    Exec("insert into apr_tempspeed (apr_tempspeed_period_id, start_km, start_m, end_km, end_m, speed1, speed2, "
         "speed3, enu_tempspeed_reason_id) values (2, 2, 100, 2, 900, 40, 40, 40, 3)");
    // This entry reads "1234 - Обход 12345". A search for 12345 anywhere in the text could stop
    // here, so the preselected entry shows that the code itself is compared.
    Exec("insert into adm_direction (id, code, name, enu_dir_type_id) values (98, '1234', 'Обход 12345', 0)");
    // Within the March period, while the date entered below, 20 April, lies outside it. The
    // restriction can therefore be found just in the passport of the old date.
    ride.rideDate = VDateTime(2026, 3, 10, 9, 0, 0, 0);
    Write(folder.Path() / "ride.c4f");
    auto dialog = Dialog();
    EXPECT_EQ(dialog->GetDirectionChoice()->GetStringSelection().utf8_string(), "12345 - Москва - Петушки");
    int result = 0;
    const auto boxes = Save(
        *dialog,
        [&]
        {
            dialog->GetDatePicker()->SetValue(wxDateTime(20, wxDateTime::Apr, 2026, 10, 0, 0));
            // The place is left as preselected. Ticking the box is enough to have the passport
            // loaded again.
            Check(dialog->GetAprinfoCheck());
        },
        result);
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes.front().message.utf8_string());
    ASSERT_EQ(result, wxID_OK);
    const auto saved = Saved(path);
    // The new date is saved as well, so the old date was used for choosing the passport and not
    // kept in the ride.
    EXPECT_EQ(saved->GetRideDate().month, 4);
    ASSERT_TRUE(saved->Load(PRM_APRINFO));
    // Kilometre 2 metre 500 of the passport.
    EXPECT_EQ(saved->GetAprinfo().GetTempSpeedReason(2500), 3);
    EXPECT_EQ(History(path).back().rfind(L"Замена априорной информации. Файл исходной БД - ", 0), 0u);
}

TEST_F(CorrectTrailDialog, AFailedSaveKeepsTheDialogOpenAndCancelChangesNothing)
{
    Write(folder.Path() / "ride.c4f");
    {
        // Built while the file still exists, because the dialog reads the ride when it opens.
        auto dialog = Dialog();
        // The file goes while the dialog is open: the save cannot open it for writing.
        fs::remove(path);
        int result = 0;
        const auto boxes = Save(
            *dialog, [&] { SetText(*dialog, VCorrectTrailDialog::ROW_CAR_NUMBER, "ЦНИИ-9"); }, result);
        // The failed save shows a message and leaves the dialog open, and no new file appears
        // under the old path.
        EXPECT_EQ(result, wxID_ABORT);
        EXPECT_FALSE(boxes.empty()) << "the failure is shown";
        EXPECT_FALSE(fs::exists(path)) << "nothing claims to have written it";
    }
    // The first half removed the ride, so it is written again for the check of Cancel.
    Write(folder.Path() / "ride.c4f");
    const std::string bytes = ReadFileBytes(path);
    auto dialog = Dialog();
    int result = 0;
    RunModal(
        *dialog,
        [&]
        {
            // The edit gives Cancel something to discard; an unchanged file afterwards shows that
            // values reach the ride through the save button and not while they are typed.
            SetText(*dialog, VCorrectTrailDialog::ROW_CAR_NUMBER, "ЦНИИ-9");
            Press(dialog->GetCancelButton());
        },
        result);
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_EQ(ReadFileBytes(path), bytes);
}
} // namespace
