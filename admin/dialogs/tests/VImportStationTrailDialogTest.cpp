// The station ride import dialog over a suite database with the test passport and a road the fixture adds: its
// station (a name with quotes) has a park with two ways and a park without ways; a second station has no park.

#include "baselib/platform/WidePaths.h"
#include "calclib/aprinfo/tests/AprinfoDbFixture.h"

#include <fstream>

#include <wx/combobox.h>
#include <wx/filedlg.h>
#include <wx/textctrl.h>

#include "admin/dialogs/VImportStationTrailDialog.h"
#include "baselib/folders/tests/TempFolder.h"
#include "uilib/common/tests/DialogDriving.h"

using namespace dialog_test;

namespace
{
// The boxes list roads and stations as code, " - " and name, so both constants must match the
// inserted rows in that form.
const char* const Road = "77 - Тестовая";
// Holds a double and a single quote, to check that the name passes from the database through the
// box into the settings unchanged.
const char* const Station = "230100 - Станция \"Ключ'\"";

class ImportStationTrailDialog : public AprinfoDb
{
protected:
    void SetUp() override
    {
        AprinfoDb::SetUp();
        EnsureWxStarted();
        for (const char* sql :
             {"delete from adm_station where id in (901, 902)", "delete from adm_road where id = 901",
              "insert into adm_road (id, code, name) values (901, '77', 'Тестовая')",
              "insert into adm_station (id, code, name, adm_road_id) values (901, '230100', 'Станция \"Ключ''\"', 901)",
              "insert into adm_station (id, code, name, adm_road_id) values (902, '230200', 'Без парков', 901)",
              "insert into stw_park (id, adm_station_id, name) values (901, 901, 'Парк ''Б''')",
              "insert into stw_park (id, adm_station_id, name) values (902, 901, 'Пустой')",
              "insert into stw_way (id, stw_park_id, code) values (901, 901, '1')",
              "insert into stw_way (id, stw_park_id, code) values (902, 901, '2')"})
            Exec(sql);
    }

    // The first path is not used for the result; the second, the temporary folder, is where the
    // target file is placed. The dialog keeps working with the fixture's db by pointer, so it must
    // not outlive the test.
    std::unique_ptr<VImportStationTrailDialog> Dialog()
    {
        return std::make_unique<VImportStationTrailDialog>(nullptr, &db, L"/data", platform::ToWide(rides.Path()));
    }

    // Answers the measurement-file chooser with the path, or cancels it when the path is empty.
    static VModalDialogRecorder::Answer Chosen(const std::filesystem::path& path)
    {
        // The path is copied into the answer, which runs long after Chosen has returned.
        return [path](wxDialog* shown)
        {
            auto* chooser = dynamic_cast<wxFileDialog*>(shown);
            if (chooser == nullptr || path.empty())
                return int(wxID_CANCEL);
            EXPECT_EQ(chooser->GetWildcard(), wxString::FromUTF8("Файлы INM (*.inm)|*.inm"));
            // The chooser is not operated by hand: the directory and the name are set on it, and
            // wxID_OK makes the dialog read them as if the user had picked the file. The file
            // itself is not created by the test.
            chooser->SetDirectory(wxString(platform::ToWide(path.parent_path())));
            chooser->SetFilename(wxString(platform::ToWide(path.filename())));
            return int(wxID_OK);
        };
    }

    // Entries in the order of the box, as UTF-8, so they compare directly with the narrow literals
    // of the tests.
    static std::vector<std::string> Entries(const wxComboBox& box)
    {
        std::vector<std::string> entries;
        for (unsigned i = 0; i < box.GetCount(); ++i)
            entries.push_back(box.GetString(i).utf8_string());
        return entries;
    }

    // Target folder for the imported rides, new for each test, so no name is taken at the start.
    TempFolder rides;
};

TEST_F(ImportStationTrailDialog, TheCascadeOffersStationsWithParksAndFormsTheNameOnceAFileIsChosen)
{
    const auto dialog = Dialog();
    EXPECT_TRUE(dialog->GetRoadBox()->IsEnabled());
    EXPECT_FALSE(dialog->GetStationBox()->IsEnabled()) << "the first road has no station with a park";
    int result = 0;
    RunModal(
        *dialog,
        [&]
        {
            // One choice fills the whole cascade: the road selects its station, the station its
            // first park, the park its first way.
            Choose(dialog->GetRoadBox(), Road);
            // Station 230200 belongs to the same road but has no park, so it is not offered. A
            // park without ways, in contrast, is listed below.
            EXPECT_EQ(Entries(*dialog->GetStationBox()), std::vector<std::string>{Station});
            EXPECT_EQ(Entries(*dialog->GetParkBox()), (std::vector<std::string>{"Парк 'Б'", "Пустой"}));
            EXPECT_EQ(Entries(*dialog->GetWayBox()), (std::vector<std::string>{"1", "2"}));
            EXPECT_FALSE(dialog->GetOkButton()->IsEnabled()) << "no measurement file yet";
            Press(static_cast<wxButton*>(dialog->FindWindow(VImportStationTrailDialog::ID_SELECT_FILE)));
            EXPECT_TRUE(dialog->GetOkButton()->IsEnabled());
            // The way changes after the file was chosen, so the name must be formed again; the
            // prefix checked below holds way 2, not the way 1 selected at first.
            Choose(dialog->GetWayBox(), "2");
            Press(dialog->GetOkButton());
        },
        result, Chosen("/data/meas/ride.inm"));
    EXPECT_EQ(result, wxID_OK);
    const VStationRideFileInfo& settings = dialog->GetImport();
    EXPECT_EQ(settings.roadCode, L"77");
    EXPECT_EQ(settings.stationCode, L"230100");
    EXPECT_EQ(settings.stationName, L"Станция \"Ключ'\"");
    EXPECT_EQ(settings.park, L"Парк 'Б'");
    EXPECT_EQ(settings.way, L"2");
    EXPECT_EQ(settings.measurementFile.GetFullName(), L"/data/meas/ride.inm");
    EXPECT_EQ(platform::ToPath(settings.targetFile.GetFullName()).parent_path(), rides.Path());
    // rfind with position 0 tests for a prefix. The rest of the name depends on the time, so just
    // the station code and the way are compared.
    EXPECT_EQ(settings.targetFile.GetName().rfind(L"St230100_2_", 0), 0u) << settings.targetFile.GetName();
    EXPECT_EQ(dialog->GetNameField()->GetValue().ToStdWstring(), settings.targetFile.GetName());
}

TEST_F(ImportStationTrailDialog, AParkWithoutWaysFormsNoNameAndKeepsOkDisabled)
{
    const auto dialog = Dialog();
    int result = 0;
    RunModal(
        *dialog,
        [&]
        {
            Choose(dialog->GetRoadBox(), Road);
            // The file is chosen while a way is still selected, so what disables OK afterwards is
            // the park without ways.
            Press(static_cast<wxButton*>(dialog->FindWindow(VImportStationTrailDialog::ID_SELECT_FILE)));
            Choose(dialog->GetParkBox(), "Пустой");
            EXPECT_FALSE(dialog->GetWayBox()->IsEnabled());
            // With no way there is nothing to form a name from, and the earlier name must not
            // remain in the field.
            EXPECT_TRUE(dialog->GetNameField()->IsEmpty());
            EXPECT_FALSE(dialog->GetOkButton()->IsEnabled());
            EXPECT_EQ(dialog->GetMeasurementField()->GetValue(), "/data/ride.inm") << "the file survives";
            Press(static_cast<wxButton*>(dialog->FindWindow(wxID_CANCEL)));
        },
        result, Chosen("/data/ride.inm"));
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_TRUE(dialog->GetImport().way.empty());
}

TEST_F(ImportStationTrailDialog, ASecondNameInTheSameSecondSkipsTheFileOfTheFirst)
{
    const auto dialog = Dialog();
    int result = 0;
    std::wstring first;
    std::wstring second;
    RunModal(
        *dialog,
        [&]
        {
            Choose(dialog->GetRoadBox(), Road);
            // The name is formed as soon as a way is selected, before any measurement file is
            // chosen.
            first = dialog->GetImport().targetFile.GetName();
            // Takes the first name by creating a file under it in the target folder; without the
            // file the same name could be given again.
            std::ofstream(rides.Path() / platform::ToPath(first)) << "ride";
            // Way 1 is already selected; choosing it again makes the dialog form the name anew,
            // now with the first one occupied.
            Choose(dialog->GetWayBox(), "1");
            second = dialog->GetImport().targetFile.GetName();
            // Cancelling the chooser keeps no file and leaves OK disabled.
            Press(static_cast<wxButton*>(dialog->FindWindow(VImportStationTrailDialog::ID_SELECT_FILE)));
            EXPECT_FALSE(dialog->GetOkButton()->IsEnabled());
            Press(static_cast<wxButton*>(dialog->FindWindow(wxID_CANCEL)));
        },
        result, Chosen(""));
    EXPECT_EQ(first.rfind(L"St230100_1_", 0), 0u) << first;
    EXPECT_EQ(second.rfind(L"St230100_1_", 0), 0u) << second;
    // Holds whether or not the clock has moved on: a later second changes the name, and within the
    // same second the existing file does.
    EXPECT_NE(first, second);
}
} // namespace
