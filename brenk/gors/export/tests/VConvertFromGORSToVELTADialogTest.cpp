// The GORS conversion dialog and whole conversions on the test display over the suite's database on the real server,
// with exports written by the passport test kit into a Cyrillic folder.

#include "brenk/gors/export/VConvertFromGORSToVELTADialog.h"

#include "baselib/folders/tests/FileBytes.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "brenk/gors/export/GorsExportKinds.h"
#include "brenk/passport/tests/PassportDialogTest.h"
#include "brenk/testkit/PassportTestData.h"
#include "dblib/dblib/VIBDatabase.h"
#include "uilib/common/tests/DialogDriving.h"
#include "uilib/database/tests/VSuiteDatabase.h"
#include "uilib/program/VSettingsFile.h"

#include <wx/checklst.h>
#include <wx/combobox.h>

#include <fstream>
#include <functional>

namespace
{
// Each test starts with no directions whose code begins with 'Ход', no stored choice of kinds and
// an open editor. The cleaning runs after the test too, because a conversion test commits its
// direction and the row would otherwise stay in the suite's database. Test directions that reach
// the database therefore need such a code.
class GorsConversionDialogTest : public VPassportDialogTest
{
protected:
    GorsConversionDialogTest() : VPassportDialogTest("выгрузка ГОР-С") {}
    void SetUp() override
    {
        EnsureWxStarted();
        Clean();
        // A choice stored by an earlier test would untick kinds in the next one, which expects a
        // first run. Removing a file that is not there is no error.
        std::filesystem::remove(platform::ToPath(GorsXmlSettingsPath()));
        OpenTheEditor();
    }
    void TearDown() override
    {
        VPassportDialogTest::TearDown();
        Clean();
    }
    static void Clean()
    {
        VSuiteDatabase::Instance().Run({"delete from adm_direction where code starting with 'Ход'"});
    }
    std::unique_ptr<VConvertFromGORSToVELTADialog> Dialog()
    {
        // Built anew for each call, so a second dialog shows what the first one stored in the
        // settings file, not what it held in memory.
        return std::make_unique<VConvertFromGORSToVELTADialog>(frame, platform::ToWide(folder), database, transaction);
    }
    std::vector<bool> Checked(const VConvertFromGORSToVELTADialog& dialog)
    {
        // One flag per kind in list order, comparable with a vector of GorsExportKinds().size()
        // flags.
        std::vector<bool> checked;
        for (unsigned i = 0; i < dialog.GetKindList()->GetCount(); ++i)
            checked.push_back(dialog.GetKindList()->IsChecked(i));
        return checked;
    }
    // Two main ways of one direction, with one non-standard kilometre each.
    void WriteExport()
    {
        // The direction's code holds a quote and an SQL comment mark: pasted into statement text
        // as it is, it would break the statement. Both ways share the code, so the load must make
        // one direction with two ways.
        WriteGorsWays(folder, {{"1", "Ход'; --1", "1", "Ход первый"}, {"2", "Ход'; --1", "2", "Ход первый"}});
        // PUTGL_ID ties a kilometre to its way: the row with 1, 105 and 1020 must come back as
        // kilometre 105 of way 1 with the length 1020.
        WriteGorsExport(folder / "kv_kmnest.xml", {{{"PUTGL_ID", "1"}, {"KM", "105"}, {"L", "1020"}},
                                                   {{"PUTGL_ID", "2"}, {"KM", "7"}, {"L", "990"}}});
        // A file without rows belongs to the export too, and the conversion has to get through it.
        WriteGorsExport(folder / "kv_nesykm.xml", std::vector<VGorsRow>{});
    }
};

// One text per stored kilometre, joined from the kilometre through its period and way to the
// direction. The query takes in the whole table, so the comparisons expect no kilometres but the
// test's own; the ordering makes the result comparable with a fixed list.
const char Kilometres[] = "select d.code || ' - ' || w.code || ' ' || k.km || ' ' || k.len from tpl_nst_km k join "
                          "tpl_nst_km_period p on p.id = k.tpl_nst_km_period_id join adm_way w on w.id = p.adm_way_id "
                          "join adm_direction d on d.id = w.adm_direction_id order by 1";
} // namespace

TEST_F(GorsConversionDialogTest, OffersTheMainWaysAndRemembersTheChosenKinds)
{
    // Seven rows, five of them offered: 6 and 7 drop out because the type must match 'Главный'
    // exactly, in letter case and without a trailing space. Row 5 lacks NHAPR and shows as NULL.
    WriteGorsExport(folder / "kv_putgl.xml",
                    {{{"PUTGL_ID", "1"}, {"NHAPR", "2"}, {"NPUT", "1"}, {"H_PUT_TYPE", "Главный"}},
                     {{"PUTGL_ID", "2"}, {"NHAPR", "10"}, {"NPUT", "1"}, {"H_PUT_TYPE", "Главный"}},
                     {{"PUTGL_ID", "3"}, {"NHAPR", "2"}, {"NPUT", "2"}, {"H_PUT_TYPE", "Главный"}},
                     {{"PUTGL_ID", "4"}, {"NHAPR", "2"}, {"NPUT", "1"}, {"H_PUT_TYPE", "Главный"}},
                     {{"PUTGL_ID", "5"}, {"NPUT", "5"}, {"H_PUT_TYPE", "Главный"}},
                     {{"PUTGL_ID", "6"}, {"NHAPR", "2"}, {"NPUT", "6"}, {"H_PUT_TYPE", "главный"}},
                     {{"PUTGL_ID", "7"}, {"NHAPR", "2"}, {"NPUT", "7"}, {"H_PUT_TYPE", "Главный "}}});
    auto dialog = Dialog();
    EXPECT_EQ(dialog->GetTitle(), wxString(L"Загрузка БД ГОР-С в ВЕЛТА"));
    std::vector<wxString> ways;
    for (unsigned i = 0; i < dialog->GetWayChoice()->GetCount(); ++i)
        ways.push_back(dialog->GetWayChoice()->GetString(i));
    // The list keeps the order of the file and repeats '2 - 1', which rows 1 and 4 share.
    EXPECT_EQ(ways, (std::vector<wxString>{L"Все направления", L"2 - 1", L"10 - 1", L"2 - 2", L"2 - 1", L"NULL - 5"}));
    // With no entry picked yet, the ways come back without repeats and in text order, which puts
    // '10 - 1' before '2 - 1'.
    EXPECT_EQ(dialog->ChosenWays(), (std::vector<std::wstring>{L"10 - 1", L"2 - 1", L"2 - 2", L"NULL - 5"}));
    // Entry 4 is row 4, the second '2 - 1', as entry 0 stands for all directions.
    dialog->GetWayChoice()->SetSelection(4);
    EXPECT_EQ(dialog->ChosenWays(), std::vector<std::wstring>{L"2 - 1"});

    // A first run ticks every kind; cancelling keeps nothing of the changes.
    const std::size_t count = GorsExportKinds().size();
    EXPECT_EQ(Checked(*dialog), std::vector<bool>(count, true));
    std::vector<bool> chosen(count, true);
    chosen[0] = chosen[2] = false;
    int result = 0;
    dialog_test::RunModal(
        *dialog,
        [&]
        {
            dialog->GetKindList()->Check(0, false);
            dialog_test::Press(dynamic_cast<wxButton*>(dialog->FindWindow(wxID_CANCEL)));
        },
        result);
    EXPECT_EQ(result, wxID_CANCEL);
    dialog = Dialog();
    EXPECT_EQ(Checked(*dialog), std::vector<bool>(count, true));
    dialog_test::RunModal(
        *dialog,
        [&]
        {
            // Kind 0 goes off first so that the select-all button has something to turn back on.
            dialog->GetKindList()->Check(0, false);
            dialog_test::Press(dynamic_cast<wxButton*>(dialog->FindWindow(wxID_SELECTALL)));
            EXPECT_EQ(Checked(*dialog), std::vector<bool>(count, true));
            dialog->GetKindList()->Check(0, false);
            dialog->GetKindList()->Check(2, false);
            dialog_test::Press(dynamic_cast<wxButton*>(dialog->FindWindow(wxID_OK)));
        },
        result);
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(Checked(*Dialog()), chosen);
}

// The chosen kinds are stored beside what another program wrote into the settings file while the dialog was open;
// a settings file that cannot be read (a NUL byte in it) is told and never written over.
TEST_F(GorsConversionDialogTest, TheChosenKindsKeepAnotherProgramsSettingsAndAnUnreadableFile)
{
    // One way is needed here: without any, the folder gives an error instead of the dialog.
    WriteGorsWays(folder, {{"1", "Ход'; --1", "1", "Ход первый"}});
    const std::filesystem::path file = platform::ToPath(GorsXmlSettingsPath());
    // Unticks kind 1 and accepts. The meanwhile step runs between the two, when the dialog is open
    // and has not stored its choice yet.
    const auto choose = [&](const std::function<void()>& meanwhile)
    {
        auto dialog = Dialog();
        int result = 0;
        dialog_test::RunModal(
            *dialog,
            [&]
            {
                dialog->GetKindList()->Check(1, false);
                meanwhile();
                dialog_test::Press(dynamic_cast<wxButton*>(dialog->FindWindow(wxID_OK)));
            },
            result);
        EXPECT_EQ(result, wxID_OK);
    };
    choose(
        [&]
        {
            // A second settings object writes the same file. Had the dialog put back the whole
            // content as it was on opening, this entry would be lost.
            VSettingsFile other(GorsXmlSettingsPath());
            other.Write(L"/Другая программа/Папка", L"Выгрузки ГОР-С");
            EXPECT_TRUE(other.Flush());
        });
    const VSettingsFile stored(GorsXmlSettingsPath());
    EXPECT_EQ(stored.Read(L"/Другая программа/Папка", wxString()), wxString(L"Выгрузки ГОР-С"));
    // The default is true, so a key that was not stored fails the check as well.
    EXPECT_FALSE(stored.ReadBool(GorsExportKinds()[1].key, true));

    // The NUL is added as a counted string, since a plain literal would end at it.
    const std::string unreadable = "[Другая программа]\nПапка=" + std::string(1, '\0') + "\n";
    // Binary mode keeps the line ends as they are for the byte comparison, and the temporary
    // stream closes the file at the end of the statement, before the dialog reads it.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << unreadable;
    VLogCapture log;
    // The helper expects OK here too: a settings file that cannot be read does not keep the dialog
    // from closing.
    choose([] {});
    EXPECT_EQ(ReadFileBytes(file), unreadable);
    EXPECT_TRUE(log.HasStart(L"Не удалось прочитать файл " + GorsXmlSettingsPath()))
        << testing::PrintToString(log.Lines());
}

TEST_F(GorsConversionDialogTest, AFolderWithoutTheWaysShowsItsErrorAndNoDialog)
{
    VModalDialogRecorder boxes;
    EXPECT_FALSE(ConvertFromGorsFolder(frame, platform::ToWide(folder), database, transaction, [] { return true; }));
    // The recorder counts the conversion dialog as well, so a single box means that only the error
    // came up.
    ASSERT_EQ(boxes.GetDialogs().size(), 1u);
    EXPECT_EQ(boxes.GetDialogs()[0].message, wxString(L"В выбранной папке нет XML файлов с корректными данными."));
    EXPECT_EQ(boxes.GetDialogs()[0].title, wxString(L"Ошибка"));
}

TEST_F(GorsConversionDialogTest, AConversionLoadsEveryWayIntoTheLentTransaction)
{
    WriteExport();
    // Unsaved changes of the main window: the conversion asks first.
    database->StartTransaction(*transaction);
    // Setting a column to itself changes no value, yet leaves the transaction with unsaved work,
    // which is what makes the conversion ask.
    database->ExecuteImmediate(*transaction, "update srv_options set default_km_length = default_km_length");
    int questions = 0;
    VModalDialogRecorder boxes;
    EXPECT_TRUE(ConvertFromGorsFolder(frame, platform::ToWide(folder), database, transaction,
                                      [&]
                                      {
                                          ++questions;
                                          // Plays the main window that saves: the pending work is
                                          // committed and the transaction opened again, because
                                          // the conversion loads into it.
                                          database->Commit(*transaction);
                                          database->StartTransaction(*transaction);
                                          return true;
                                      }));
    EXPECT_EQ(questions, 1);
    ASSERT_EQ(boxes.GetDialogs().size(), 1u);
    EXPECT_EQ(boxes.GetDialogs()[0].title, wxString(L"Загрузка БД ГОР-С в ВЕЛТА"));
    // Nothing is committed: the main window saves or discards the conversion.
    EXPECT_TRUE(Rows(Kilometres).empty());
    const std::vector<std::string> loaded{"Ход'; --1 - 1 105 1020", "Ход'; --1 - 2 7 990"};
    // Read inside the lent transaction, the rows are visible before the commit; the reading above,
    // outside it, finds none.
    EXPECT_EQ(Rows(Kilometres, transaction.get()), loaded);
    EXPECT_EQ(Rows("select name from adm_direction where code = 'Ход''; --1'", transaction.get()),
              std::vector<std::string>{"Ход первый"});
    database->Commit(*transaction);
    EXPECT_EQ(Rows(Kilometres), loaded);

    // Declining the question leaves the pending changes alone and loads nothing.
    database->StartTransaction(*transaction);
    // An empty table after the refusal proves both points: a rollback would bring back the two
    // committed kilometres, and a load would add its own.
    database->ExecuteImmediate(*transaction, "delete from tpl_nst_km");
    EXPECT_FALSE(ConvertFromGorsFolder(frame, platform::ToWide(folder), database, transaction, [] { return false; }));
    EXPECT_TRUE(Rows(Kilometres, transaction.get()).empty());
}

TEST_F(GorsConversionDialogTest, AFailingLoaderUndoesTheConversionAndKeepsThePendingChanges)
{
    WriteExport();
    // The check sections load after the kilometres.
    std::ofstream(folder / "kv_ku.xml") << "<xml><rs:data><z:row PUTGL_ID=\"1\"";
    database->StartTransaction(*transaction);
    // Pending work from before the conversion, which the failure must not take along.
    database->ExecuteImmediate(*transaction, "insert into adm_direction (code, name) values ('Ход правка', 'Ход')");
    auto dialog = Dialog();
    int result = 0;
    // Only the dialog is closed here; RunLoad is called directly so that its exception reaches the
    // test instead of a message box.
    dialog_test::RunModal(
        *dialog, [&] { dialog_test::Press(dynamic_cast<wxButton*>(dialog->FindWindow(wxID_OK))); }, result);
    ASSERT_EQ(result, wxID_OK);
    try
    {
        dialog->RunLoad();
        ADD_FAILURE() << "the broken file passed";
    }
    catch (const VException& error)
    {
        EXPECT_EQ(error.what(), L"Ошибка разбора XML");
    }
    // Taken back to the run's savepoint, the lent transaction holds it no more.
    EXPECT_THROW(database->ExecuteImmediate(*transaction, "release savepoint gors_conversion"), VException);
    // The kilometres load before kv_ku.xml fails, so an empty result shows that they were taken
    // back.
    EXPECT_TRUE(Rows(Kilometres, transaction.get()).empty());
    EXPECT_EQ(Rows("select code from adm_direction where code starting with 'Ход' order by code", transaction.get()),
              std::vector<std::string>{"Ход правка"});

    // Through the command the user sees what failed.
    VModalDialogRecorder boxes;
    EXPECT_FALSE(ConvertFromGorsFolder(frame, platform::ToWide(folder), database, transaction, [] { return true; }));
    // The conversion dialog comes first, the error message second.
    ASSERT_EQ(boxes.GetDialogs().size(), 2u);
    EXPECT_TRUE(boxes.GetDialogs()[1].message.Contains(L"Ошибка разбора XML")) << boxes.GetDialogs()[1].message;
    EXPECT_TRUE(Rows(Kilometres, transaction.get()).empty());
}
