// The save-table dialog over a test-kit ride and a suite database with the test passport: its controls by kind,
// the tables it writes itself (read back as CSV) and the savers the callers use.

#include "baselib/platform/WidePaths.h"
#include "calclib/aprinfo/tests/AprinfoDbFixture.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <boost/make_shared.hpp>
#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/filepicker.h>
#include <wx/radiobox.h>
#include <wx/radiobut.h>

#include "baselib/folders/VDirectory.h"
#include "baselib/folders/VFileName.h"
#include "baselib/folders/tests/FileBytes.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "baselib/texttable/tests/CsvReader.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/RideFileBlocks.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "uilib/common/tests/DialogDriving.h"
#include "uilib/dialogs/VSaveTableDialog.h"

namespace fs = std::filesystem;
using namespace dialog_test;
using csv_test::ReadCsv;

namespace
{
// Check() changes the tick without sending an event, so the helper sends wxEVT_CHECKLISTBOX
// itself, with the index of the item in the event's int. HandleWindowEvent runs the handlers
// before it returns, so the dialog has reacted by the time a test looks at its other controls.
void Toggle(wxCheckListBox* list, unsigned item, bool checked)
{
    list->Check(item, checked);
    wxCommandEvent event(wxEVT_CHECKLISTBOX, list->GetId());
    event.SetEventObject(list);
    event.SetInt(static_cast<int>(item));
    list->HandleWindowEvent(event);
}

// SetValue() on a radio button sends no event either. Without the one sent here the dialog would
// not learn of the choice, and the fields that depend on it would keep their old enabled state.
void Choose(wxRadioButton* button)
{
    button->SetValue(true);
    wxCommandEvent event(wxEVT_RADIOBUTTON, button->GetId());
    event.SetEventObject(button);
    button->HandleWindowEvent(event);
}

// Each test gets its own folder, ride file and connected database. The helpers read path and
// database only when they are called, so a test that rewrites the ride, moves path or drops the
// database does so before it calls Dialog().
class SaveTableDialog : public AprinfoDb
{
protected:
    void SetUp() override
    {
        // The base fixture is set up before anything here uses the database, and wxWidgets is
        // started before the first dialog is built. The ride's properties are set before Write(),
        // which puts them into the file the dialog will open.
        AprinfoDb::SetUp();
        EnsureWxStarted();
        ride.SetStep(1.0);
        ride.SetKilometres(2, std::vector<double>(3, 1000.0));
        ride.directionCode = 12345;
        ride.Write(path);
        database = boost::make_shared<VIBDatabase>();
        Connect(*database);
    }

    std::unique_ptr<VSaveTableDialog> Dialog(int kind, const std::wstring& suffix)
    {
        // The shared pointer is handed over as it stands: after database.reset() the dialog gets a
        // null one, which is how the tests ask for a ride without a database.
        return std::make_unique<VSaveTableDialog>(nullptr, kind, platform::ToWide(path), suffix, database);
    }

    // Saves into the file with the steps run first; the boxes shown.
    std::vector<VShownDialog> Save(VSaveTableDialog& dialog, const fs::path& file, int& result,
                                   const std::function<void()>& steps = {},
                                   const VModalDialogRecorder::Answer& answer = {})
    {
        // RunModal is given the actions to run on the dialog. The path is set first, then the
        // test's own steps, and the save button is pressed last, so the steps work on a dialog
        // that already has its target. An empty steps function is skipped, since calling it would
        // throw.
        return RunModal(
            dialog,
            [&]
            {
                dialog.GetFilePicker()->SetPath(wxString(platform::ToWide(file)));
                if (steps)
                    steps();
                Press(dialog.GetSaveButton());
            },
            result, answer);
    }

    // Members are initialized in the order of declaration, and path is built from folder, so
    // folder has to stay above it.
    TempFolder folder;
    fs::path path = folder.Path() / testkit::RideFileName;
    testkit::VSyntheticRide ride;
    boost::shared_ptr<VIBDatabase> database;
};

TEST_F(SaveTableDialog, AFileOfTheCallerShowsOnlyTheOpeningChoiceAndKeepsTheListSeparator)
{
    auto dialog = Dialog(VSaveTableDialog::KIND_FILE, L"aprinfo_dump.html");
    EXPECT_EQ(dialog->GetTitle().utf8_string(), "Экспорт");
    // A control that a kind does not have comes back as a null pointer, so code that serves
    // several kinds must test the getter's result before using it.
    EXPECT_EQ(dialog->GetFormatCheck(), nullptr);
    EXPECT_EQ(dialog->GetParameterList(), nullptr);
    ASSERT_NE(dialog->GetOpenCheck(), nullptr);
    EXPECT_TRUE(dialog->GetOpenCheck()->IsChecked());
    const VFileName expected(VDirectory::Instance().GetReportDir(), L"Тележка 1_12345_1_aprinfo_dump.html");
    EXPECT_EQ(dialog->GetFilePicker()->GetPath().ToStdWstring(), expected.GetFullName());

    int result = 0;
    const fs::path out = folder.Path() / "out.html";
    EXPECT_TRUE(Save(*dialog, out, result).empty());
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(dialog->GetFileName(), platform::ToWide(out));
    // Without a format box there is no way to ask for a comma, and the options hold the separator
    // from GetListSeparator().
    EXPECT_EQ(dialog->ExportDialogGetOptions().separator, GetListSeparator());
}

// A ticked box gives the list separator and a cleared one gives a comma. Where the list separator
// is a comma itself, the two rounds differ only in systemFormat, which is why that flag is checked
// as well.
TEST_F(SaveTableDialog, TheFormatBoxOfATextTableChoosesTheSeparator)
{
    for (bool system : {false, true})
    {
        SCOPED_TRACE(system);
        auto dialog = Dialog(VSaveTableDialog::KIND_TEXT_TABLE, L"crvmarks.csv");
        int result = 0;
        Save(*dialog, folder.Path() / "t.csv", result, [&] { dialog->GetFormatCheck()->SetValue(system); });
        ASSERT_EQ(result, wxID_OK);
        EXPECT_EQ(dialog->ExportDialogGetOptions().separator, system ? GetListSeparator() : L",");
        EXPECT_EQ(dialog->ExportDialogGetOptions().systemFormat, system);
    }
}

TEST_F(SaveTableDialog, AnExistingFileIsReplacedOnlyAfterYes)
{
    const fs::path out = folder.Path() / "t.csv";
    // The stream is a temporary that closes at the end of the statement, so the file exists with
    // its content on disk before a dialog looks for it.
    std::ofstream(out) << "old";
    for (int answer : {wxID_NO, wxID_YES})
    {
        SCOPED_TRACE(answer);
        auto dialog = Dialog(VSaveTableDialog::KIND_TEXT_TABLE, L"crvmarks.csv");
        int result = 0;
        // The lambda answers the question box with the button of this round. Exactly one box is
        // expected both times: the question, with no further message after either answer.
        const auto boxes = Save(*dialog, out, result, {}, [answer](wxDialog*) { return answer; });
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].title.utf8_string(), "Сохранение");
        EXPECT_EQ(boxes[0].message.utf8_string(), "Файл с заданным именем уже существует. Заменить?");
        // A refused replacement gives wxID_ABORT, the same result as a field with bad input, while
        // consent lets the save end with wxID_OK.
        EXPECT_EQ(result, answer == wxID_NO ? wxID_ABORT : wxID_OK);
    }
}

TEST_F(SaveTableDialog, TheParameterTableTakesItsRangeListAndThinningFromTheDialog)
{
    auto dialog = Dialog(VSaveTableDialog::KIND_PARAMETERS, L"measures.csv");
    // The ride's extent on the passport of the database, the start metre rounded down, the end one up.
    VDataSet data;
    // The expected bounds come from the ride itself and not from fixed numbers. The coordinates
    // are loaded first, then the passport from the database, and only then are the bounds asked
    // for, as they are given in the kilometres and metres of that passport.
    ASSERT_TRUE(data.Open(platform::ToWide(path), VFileOpenMode::Read));
    ASSERT_TRUE(data.Load(PRM_ABS_COORD));
    ASSERT_TRUE(data.LoadAprinfoFromDB(*database, VDateTime()));
    const VWaySection bounds = data.GetRideBounds();
    const std::vector<std::pair<int, std::string>> fields{
        {VSaveTableDialog::START_KM, std::to_string(bounds.start.km)},
        {VSaveTableDialog::START_M, std::to_string(static_cast<int>(std::floor(bounds.start.m)))},
        {VSaveTableDialog::END_KM, std::to_string(bounds.end.km)},
        {VSaveTableDialog::END_M, std::to_string(static_cast<int>(std::ceil(bounds.end.m)))}};
    for (const auto& [field, text] : fields)
        EXPECT_EQ(dialog->GetRangeField(field)->GetValue().utf8_string(), text) << field;
    wxCheckListBox* list = dialog->GetParameterList();
    ASSERT_GT(list->GetCount(), 3u);
    for (unsigned i = 0; i < list->GetCount(); ++i)
        EXPECT_TRUE(list->IsChecked(i));
    EXPECT_TRUE(dialog->GetSelectAllCheck()->IsChecked());
    // Clearing one item also clears the select-all box, but ticking the item again leaves that box
    // clear even though the whole list is ticked once more. The first Toggle proves the handler
    // runs, so the second result is not just a missed event.
    Toggle(list, 0, false);
    EXPECT_FALSE(dialog->GetSelectAllCheck()->IsChecked());
    Toggle(list, 0, true);
    EXPECT_FALSE(dialog->GetSelectAllCheck()->IsChecked()) << "it never ticks itself";
    EXPECT_FALSE(dialog->GetFramesField()->IsEnabled());
    // Choosing button 1 enables the frame count and leaves the metre count disabled, so the step
    // of 10 entered later goes into the field that is in force.
    Choose(dialog->GetThinningButton(1));
    EXPECT_TRUE(dialog->GetFramesField()->IsEnabled());
    EXPECT_FALSE(dialog->GetMetresField()->IsEnabled());

    // Only the width, every tenth frame of km 1 (absolute 1000 to 2000 m, a frame a metre).
    for (unsigned i = 0; i < list->GetCount(); ++i)
        list->Check(i, list->GetString(i).ToStdWstring() == GetParameterDisplayName(PRM_WIDTH));
    const fs::path out = folder.Path() / "measures.csv";
    int result = 0;
    // The ticks for the width were set by Check() alone, with no event. The table can be right
    // only if the dialog reads the list at the time of saving and does not rely on having followed
    // each click.
    const auto boxes = Save(*dialog, out, result,
                            [&]
                            {
                                // The comma is chosen explicitly, so reading the file back with
                                // "," does not depend on the system's list separator.
                                dialog->GetFormatCheck()->SetValue(false);
                                dialog->GetFramesField()->SetValue("10");
                                dialog->GetRangeField(VSaveTableDialog::START_KM)->SetValue("1");
                                dialog->GetRangeField(VSaveTableDialog::START_M)->SetValue("0");
                                dialog->GetRangeField(VSaveTableDialog::END_KM)->SetValue("1");
                                dialog->GetRangeField(VSaveTableDialog::END_M)->SetValue("999");
                            });
    EXPECT_TRUE(boxes.empty());
    ASSERT_EQ(result, wxID_OK);
    const csv_test::Rows rows = ReadCsv(out.string(), ",");
    // From 1 km 0 m to 1 km 999 m there are about 1000 frames, and every tenth makes about 100
    // rows plus the header. The limits leave room for a few rows at the edges but would catch a
    // table that ignored the range or the thinning.
    ASSERT_GT(rows.size(), 90u);
    EXPECT_LT(rows.size(), 110u);
    EXPECT_EQ(rows[0][0], "Номер кадра");
    EXPECT_EQ(rows[0].back(), WStringToUtf8(GetParameterDisplayName(PRM_WIDTH)));
    // Row 0 is the header, so rows 1 and 2 are the first two frames. Their numbers must differ by
    // the step of 10, which shows that the original frame numbers are written and not a fresh
    // count.
    EXPECT_EQ(std::stoi(rows[2][0]) - std::stoi(rows[1][0]), 10);
}

TEST_F(SaveTableDialog, AFieldThatIsNoWholeNumberKeepsTheDialogOpenAndWritesNothing)
{
    auto dialog = Dialog(VSaveTableDialog::KIND_PARAMETERS, L"measures.csv");
    const fs::path out = folder.Path() / "measures.csv";
    int result = 0;
    // Only the start metre is spoiled and the other fields keep their proposed values, so the
    // single message must be about this one. It quotes the rejected text, and no file is left at
    // the chosen path.
    const auto boxes =
        Save(*dialog, out, result, [&] { dialog->GetRangeField(VSaveTableDialog::START_M)->SetValue("abc"); });
    EXPECT_EQ(result, wxID_ABORT);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].message.utf8_string().find("abc"), std::string::npos);
    EXPECT_FALSE(fs::exists(out));
}

// Without a connection, or with one whose database does not know the ride's way, the ride's own passport counts: the
// kit's ten kilometres 100 to 109.
TEST_F(SaveTableDialog, TheStatisticsTableOfKilometresWithTheEstimatesOnly)
{
    // The connected round has to come first: database.reset() lasts for the rest of the test, so
    // the other order would leave both rounds without a connection.
    for (const bool connected : {true, false})
    {
        SCOPED_TRACE(connected ? "a database without the way" : "no database");
        // A fresh ride drops the step and the kilometres from SetUp. It is written over the same
        // file before the dialog is built, with a direction code different from the 12345 used
        // elsewhere.
        ride = testkit::VSyntheticRide();
        ride.directionCode = 54321;
        ride.Write(path);
        if (!connected)
            database.reset();
        auto dialog = Dialog(VSaveTableDialog::KIND_STATISTICS, L"ssko.csv");
        wxCheckListBox* list = dialog->GetParameterList();
        ASSERT_EQ(list->GetCount(), 9u);
        EXPECT_EQ(list->GetString(7).utf8_string(), "Сигма");
        // Items 0 to 6 are cleared, which leaves 7 and 8 ticked. Together with the kilometre and
        // the empty cell after the last separator they make the four cells checked below.
        for (unsigned i = 0; i < 7; ++i)
            list->Check(i, false);
        const fs::path out = folder.Path() / "ssko.csv";
        int result = 0;
        Save(*dialog, out, result,
             [&]
             {
                 dialog->GetFormatCheck()->SetValue(false);
                 // Selection 1 groups by kilometre, so the header has no "пк" column. With the
                 // grouping left as it opens, the header begins with "км,пк", as the test with the
                 // Cyrillic names shows.
                 dialog->GetGroupingBox()->SetSelection(1);
             });
        ASSERT_EQ(result, wxID_OK);
        const csv_test::Rows rows = ReadCsv(out.string(), ",");
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows[0], (std::vector<std::string>{"км", "Сигма", "СССП", ""}));
        ASSERT_EQ(rows.size(), 11u) << "the kilometres of the ride";
        for (std::size_t i = 1; i < rows.size(); ++i)
        {
            SCOPED_TRACE(i);
            ASSERT_EQ(rows[i].size(), 4u);
            EXPECT_EQ(rows[i][3], "") << "every cell is followed by the separator";
            // Row 0 is the header, so row 1 must be kilometre 100 and row 10 kilometre 109, in
            // rising order and without a gap.
            EXPECT_EQ(std::stoi(rows[i][0]), 99 + static_cast<int>(i));
        }
    }
}

TEST_F(SaveTableDialog, TheTablesOfARideThatLostItsAprioriBlockWithoutADatabaseAreRefusedWithTheBlocksText)
{
    // The damaged checksum makes the passport block of the ride unreadable. With the database
    // dropped as well, neither source of kilometres is left, and both tables have to be refused.
    testkit::DamageBlock(path, PRM_APRINFO, testkit::VDamage::Checksum);
    VDataSet reference;
    reference.OpenWithLosses(platform::ToWide(path), VFileOpenMode::Read);
    ASSERT_FALSE(reference.Load(PRM_APRINFO));
    // The expected text is taken from a second reading of the same file, so the test does not fix
    // its wording. The location is cut off and the rest is searched for inside the dialog's
    // message, which may say more around it.
    const std::wstring lost = WithoutLocation(reference.GetLastError());
    database.reset();
    for (const auto& [kind, name] : {std::pair{int(VSaveTableDialog::KIND_STATISTICS), L"ssko.csv"},
                                     std::pair{int(VSaveTableDialog::KIND_PARAMETERS), L"measures.csv"}})
    {
        SCOPED_TRACE(kind);
        auto dialog = Dialog(kind, name);
        const fs::path out = folder.Path() / name;
        int result = 0;
        const auto shown = Save(*dialog, out, result);
        EXPECT_NE(result, wxID_OK);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_NE(shown[0].message.ToStdWstring().find(lost), std::wstring::npos) << shown[0].message.utf8_string();
        EXPECT_FALSE(fs::exists(out));
    }
}

TEST_F(SaveTableDialog, ARideWithACyrillicNameInAFolderWithASpaceGetsItsStatementAndTable)
{
    // The kit ride's own passport, its kilometres 100 to 109.
    ride = testkit::VSyntheticRide();
    database.reset();
    const fs::path rides = folder.Path() / "Поездки 1";
    fs::create_directories(rides);
    // From here on path names the new ride, and Write(), Dialog() and the savers all follow it.
    path = rides / "Тележка 1_12345_1_поездка.c4f";
    ride.Write(path);
    struct Case
    {
        int kind;
        std::wstring suffix;
        // The caller's saver; none where the dialog writes its own table.
        std::function<std::wstring(VSaveTableDialog&, const VFileName&)> save;
        std::string text;
    };
    const std::vector<Case> cases{
        {VSaveTableDialog::KIND_FILE, L"mo_sko_params.html",
         [](VSaveTableDialog& dialog, const VFileName& file) { return dialog.SaveSkoReport(file, 2); },
         "Ведомость СКО параметров"},
        {VSaveTableDialog::KIND_STATISTICS, L"ssko.csv", nullptr, "км,пк,Уровень МО,"},
    };
    const fs::path reports = folder.Path() / "Отчёты 1";
    fs::create_directories(reports);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(WStringToUtf8(c.suffix));
        auto dialog = Dialog(c.kind, c.suffix);
        // The proposed name is the ride's name without its extension, an underscore and the
        // suffix. Here "Тележка 1_12345_1_поездка.c4f" with "ssko.csv" gives "Тележка
        // 1_12345_1_поездка_ssko.csv".
        const std::wstring name = L"Тележка 1_12345_1_поездка_" + c.suffix;
        const VFileName proposed(VDirectory::Instance().GetReportDir(), name);
        EXPECT_EQ(dialog->GetFileName(), proposed.GetFullName());
        EXPECT_EQ(dialog->GetFilePicker()->GetPath().ToStdWstring(), proposed.GetFullName());

        const fs::path out = reports / platform::ToPath(name);
        int result = 0;
        const auto boxes = Save(*dialog, out, result,
                                [&]
                                {
                                    dialog->GetOpenCheck()->SetValue(false);
                                    if (dialog->GetFormatCheck() != nullptr)
                                        dialog->GetFormatCheck()->SetValue(false);
                                });
        EXPECT_TRUE(boxes.empty());
        ASSERT_EQ(result, wxID_OK);
        EXPECT_EQ(dialog->GetFileName(), platform::ToWide(out));
        // The saver takes its options and target from the accepted dialog, so it runs only after
        // the save has ended with wxID_OK. An empty string from it means success, and anything
        // else is the error text.
        if (c.save)
        {
            EXPECT_EQ(c.save(*dialog, VFileName(platform::ToWide(path))), L"");
        }
        // This is the same target as out, put together again from UTF-8 text without
        // platform::ToPath, so a wrong conversion of the name cannot pass unnoticed on both sides.
        ASSERT_TRUE(fs::exists(rides.parent_path() / "Отчёты 1" / (WStringToUtf8(name))));
        EXPECT_NE(ReadFileBytes(out).find(c.text), std::string::npos);
    }
}

TEST_F(SaveTableDialog, TheSaversReportWhatTheyCouldNotDo)
{
    auto dialog = Dialog(VSaveTableDialog::KIND_TEXT_TABLE, L"markers.csv");
    const fs::path out = folder.Path() / "markers.csv";
    int result = 0;
    // The opening choice is switched off here so that ReportResult("") further down has no file to
    // open. The format box stays as it opens, and the tables are read back with the list
    // separator.
    Save(*dialog, out, result, [&] { dialog->GetOpenCheck()->SetValue(false); });
    ASSERT_EQ(result, wxID_OK);
    const VFileName file(platform::ToWide(path));

    const std::string separator = WStringToUtf8(GetListSeparator());
    // All the savers below write to the one file chosen in the dialog, so each result has to be
    // read before the next saver replaces it.
    EXPECT_EQ(dialog->SaveWayMarkerTable(file), L"");
    // The markers the kit ride stores: coordinate and description, no header.
    const csv_test::Rows markers = ReadCsv(out.string(), separator);
    ASSERT_FALSE(markers.empty());
    EXPECT_EQ(markers[0], (std::vector<std::string>{"0.00", "км столб 0x2 с координатой 0 м"}));
    // This parameter cannot be loaded from the ride. The saver returns a message with the
    // parameter's display name and shows no box, and the next saver works as usual after the
    // failure.
    EXPECT_EQ(dialog->SaveZeroLineTable(file, PRM_ZEROLINE_PLAN),
              L"Не удалось загрузить параметр из файла: Нулевая линия на плане");
    EXPECT_EQ(dialog->SaveOpMarksTable(file), L"");
    EXPECT_GT(ReadCsv(out.string(), separator).size(), 1u);
    EXPECT_EQ(dialog->SaveAprinfoDump(file), L"");
    EXPECT_NE(ReadFileBytes(out).find("Информация об априорных данных"), std::string::npos);

    // The recorder must exist before ReportResult is called, since it catches the box that would
    // otherwise wait for a user. The empty text gives true and no box, the error text gives false
    // and one box, hence the single entry.
    VModalDialogRecorder boxes;
    EXPECT_TRUE(dialog->ReportResult(L"")) << "nothing to open";
    EXPECT_FALSE(dialog->ReportResult(L"Не удалось сохранить файл: x"));
    ASSERT_EQ(boxes.GetDialogs().size(), 1u);
    EXPECT_EQ(boxes.GetDialogs()[0].title.utf8_string(), "Ошибка при построении отчета");
}

// Far from the origin a marker keeps its metres and centimetres.
TEST_F(SaveTableDialog, WayMarkersBeyondAThousandKilometresKeepTheirCentimetres)
{
    // 1234567.25 needs nine significant digits. A stream with the default precision of six would
    // write 1.23457e+06, so this value fails unless fixed notation with two decimals is used.
    ride.SetOrigin(1234567.25, 0);
    ride.Write(path);
    auto dialog = Dialog(VSaveTableDialog::KIND_TEXT_TABLE, L"markers.csv");
    const fs::path out = folder.Path() / "markers.csv";
    int result = 0;
    Save(*dialog, out, result, [&] { dialog->GetOpenCheck()->SetValue(false); });
    ASSERT_EQ(result, wxID_OK);
    EXPECT_EQ(dialog->SaveWayMarkerTable(VFileName(platform::ToWide(path))), L"");
    const csv_test::Rows markers = ReadCsv(out.string(), WStringToUtf8(GetListSeparator()));
    ASSERT_FALSE(markers.empty());
    EXPECT_EQ(markers[0].at(0), "1234567.25");
}

TEST_F(SaveTableDialog, ASaverIntoAMissingFolderNamesThePath)
{
    auto dialog = Dialog(VSaveTableDialog::KIND_TEXT_TABLE, L"opmarks.csv");
    // The folder is never created. The dialog still accepts the path with wxID_OK, and the failure
    // appears only when the saver tries to open the file.
    const fs::path out = folder.Path() / "missing" / "opmarks.csv";
    int result = 0;
    Save(*dialog, out, result);
    ASSERT_EQ(result, wxID_OK);
    // The message's line, then the reason.
    const std::wstring message = dialog->SaveOpMarksTable(VFileName(platform::ToWide(path)));
    EXPECT_TRUE(message.starts_with(L"Не удалось сохранить файл: " + platform::ToWide(out) + L"\n"))
        << WStringToUtf8(message);
    // The reason is compared with the runtime's own text for ENOENT, because the wording of
    // strerror differs between platforms.
    EXPECT_NE(message.find(StringToWString(std::strerror(ENOENT))), std::wstring::npos) << WStringToUtf8(message);
}
} // namespace
