// The query result and report selection dialogs under the test display: a result read from the suite's
// database on the real server, templates from files of a temporary folder.

#include "uilib/database/VQueryResultsDialog.h"
#include "baselib/folders/tests/TemporaryScratch.h"
#include "calclib/reports/VXMLReportBuilder.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "uilib/database/VPreviewDialog.h"
#include "uilib/database/tests/VSuiteDatabase.h"
#include "uilib/trees/VReportParametersGrid.h"
#include "uilib/trees/VReportTemplateTree.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/splitter.h>
#include <wx/stattext.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <unistd.h>

namespace
{
// Reads the rows on a connection of its own and rolls the transaction back, as nothing is changed.
// The result outlives both the transaction and the connection, and the tests use it after they are
// gone.
VIBDataHandlerParameter Query(const char* sql)
{
    const boost::shared_ptr<VIBDatabase> db = VSuiteDatabase::Instance().Connect();
    VIBTransaction transaction;
    db->StartTransaction(transaction);
    VIBDataHandlerParameter rows;
    db->ExecuteQuery(transaction, sql, rows);
    db->Rollback(transaction);
    return rows;
}

// The system table is there in any Firebird database, so the query needs no test data. KM is
// computed to give a numeric column, and the ordering keeps row numbers stable between the checks.
const char* const FiveRows = "select first 5 rdb$relation_id as ID, trim(rdb$relation_name) as NAME, "
                             "rdb$relation_id * 10 as KM from rdb$relations order by rdb$relation_id";
} // namespace

TEST(QueryResultsDialog, ShowsTheCaptionedColumnsWithEveryRowSelected)
{
    const VIBDataHandlerParameter rows = Query(FiveRows);
    ASSERT_EQ(rows.GetRowCount(), 5u);
    // The captions are pairs of column and heading, and they also choose what is shown: ID has no
    // pair, so two of the three columns appear.
    VQueryResultsDialog dialog(nullptr, L"Поездки", rows, L"NAME=Name;KM=Km");
    ASSERT_EQ(dialog.GetList()->GetColumnCount(), 2);
    wxListItem header;
    dialog.GetList()->GetColumn(0, header);
    EXPECT_EQ(header.GetText(), wxString("Name"));
    dialog.GetList()->GetColumn(1, header);
    EXPECT_EQ(header.GetText(), wxString("Km"));
    EXPECT_EQ(dialog.GetList()->GetItemCount(), 5);
    // List column 1 is KM, which is field 2 of the result (ID 0, NAME 1, KM 2), so the two indexes
    // differ by the hidden ID.
    EXPECT_EQ(dialog.GetList()->GetItemText(0, 1), rows.GetField(0, 2).GetText(std::locale::classic()));
    EXPECT_EQ(dialog.GetStatus()->GetLabel(), wxString(L"Выбрано 5 из 5"));
    EXPECT_EQ(dialog.GetSelection(), std::vector<bool>(5, true));

    // State 0 under the selected mask clears the selection of row 0 alone; the other four rows
    // keep theirs.
    dialog.GetList()->SetItemState(0, 0, wxLIST_STATE_SELECTED);
    // Pending events are handled first, so that the status text has caught up with the change
    // before it is read.
    PumpEvents();
    EXPECT_EQ(dialog.GetStatus()->GetLabel(), wxString(L"Выбрано 4 из 5"));
    EXPECT_EQ(dialog.GetSelection(), (std::vector<bool>{false, true, true, true, true}));

    const std::filesystem::path picture = TemporaryScratchPath("uilib-query-results-", ".png");
    VModalDialogRecorder dialogs(AnswerInTurn({Drive(
        [&picture](wxDialog* shown)
        {
            EXPECT_TRUE(CaptureScreen(picture.string()));
            Click(shown, wxID_OK);
        })}));
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    std::filesystem::remove(picture);
}

TEST(QueryResultsDialog, CaptionsNamingNoColumnShowAnEmptyList)
{
    const VIBDataHandlerParameter rows = Query(FiveRows);
    VQueryResultsDialog dialog(nullptr, L"Поездки", rows, L"OTHER=Другое");
    EXPECT_EQ(dialog.GetList()->GetColumnCount(), 0);
    // Without a column there are no list rows either, yet the status below still counts the five
    // rows of the result as selected.
    EXPECT_EQ(dialog.GetList()->GetItemCount(), 0);
    EXPECT_EQ(dialog.GetStatus()->GetLabel(), wxString(L"Выбрано 5 из 5"));
    VModalDialogRecorder dialogs(AnswerInTurn({Drive([](wxDialog* shown) { Click(shown, wxID_CANCEL); })}));
    EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
}

// The report builder's row preview: a confirmed result gives its rows' flags; a cancelled one answers false and
// leaves no selection, not the rows of the result confirmed before.
TEST(PreviewDialog, KeepsTheConfirmedRowsAndNoneAfterACancel)
{
    const VIBDataHandlerParameter rows = Query(FiveRows);
    // The same object serves both previews, since the point is what the second leaves of the first
    // one's selection.
    VPreviewDialog preview(nullptr);
    {
        VModalDialogRecorder dialogs(AnswerInTurn({Drive(
            [](wxDialog* shown)
            {
                auto* list = dynamic_cast<VQueryResultsDialog*>(shown)->GetList();
                // Row 1 is cleared before confirming, which gives the flags true, false, true,
                // true, true. Flags that differ from the initial state prove that they were taken
                // from the dialog.
                list->SetItemState(1, 0, wxLIST_STATE_SELECTED);
                Click(shown, wxID_OK);
            })}));
        EXPECT_TRUE(preview.ShowPreview(L"Поездки", rows, L"NAME=Name"));
    }
    EXPECT_EQ(preview.GetSelectedRows(), (std::vector<bool>{true, false, true, true, true}));
    VModalDialogRecorder dialogs(AnswerInTurn({Drive([](wxDialog* shown) { Click(shown, wxID_CANCEL); })}));
    EXPECT_FALSE(preview.ShowPreview(L"Поездки", rows, L"NAME=Name"));
    // Empty rather than five false flags: a cancelled preview has no selection at all.
    EXPECT_TRUE(preview.GetSelectedRows().empty());
}

TEST(ReportSelectDialog, RunFollowsTheChecksAndTheGridTheSelection)
{
    const std::filesystem::path folder =
        TemporaryScratchPath("uilib-select-", "-" + std::to_string(std::random_device()()));
    std::filesystem::create_directories(folder / "program");
    std::filesystem::create_directories(folder / "user");
    // The stream is a temporary, closed at the end of the statement, so the template is complete
    // on disk before the dialog looks for it.
    std::ofstream(folder / "program" / "a.xml")
        << "<r><report name=\"Выгрузка\" group=\"Экспорт\" filter=\"export\"><parameter name=\"P\" value=\"1\" "
           "description=\"Параметр\"/></report></r>";
    // Its filter is "main" while the dialog asks for "export", so neither this report nor its
    // group may appear in the tree.
    std::ofstream(folder / "user" / "b.xml") << "<r><report name=\"Отчет\" group=\"Отчеты\" filter=\"main\"/></r>";

    VReportSelectDialog dialog(nullptr, L"Экспорт", (folder / "program").string(), (folder / "user").string(), nullptr,
                               "export", false);
    EXPECT_NE(wxWindow::FindWindowByName("splitter", &dialog), nullptr);
    VReportTemplateTree* tree = dialog.GetTree();
    wxTreeItemIdValue cookie;
    const wxTreeItemId group = tree->GetFirstChild(tree->GetRootItem(), cookie);
    ASSERT_TRUE(group.IsOk());
    EXPECT_EQ(tree->GetItemText(group), wxString(L"Экспорт"));
    // The cookie set by GetFirstChild carries the position among the root's children; a second
    // child would be the group of the other template.
    EXPECT_FALSE(tree->GetNextChild(tree->GetRootItem(), cookie).IsOk()) << "the filter keeps out the report";
    const wxTreeItemId item = tree->GetFirstChild(group, cookie);

    dialog.UpdateWindowUI(wxUPDATE_UI_RECURSE);
    // With no template checked there is nothing to run. The state is brought up to date by hand
    // each time, as it otherwise follows in idle time.
    EXPECT_FALSE(dialog.FindWindow(wxID_OK)->IsEnabled());
    tree->SetChecked(item, true);
    dialog.UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_TRUE(dialog.FindWindow(wxID_OK)->IsEnabled());
    // The session text names a checked report by its name and group, each followed by a semicolon.
    // SelectReport below takes the same form back.
    EXPECT_EQ(dialog.GetSession(), L"Выгрузка;Экспорт;");
    ASSERT_EQ(dialog.GetSelection().size(), 1u);

    tree->Expand(group);
    // Selecting is separate from checking: the check decides what runs, the selected item decides
    // whose parameters the grid shows.
    tree->SelectItem(item);
    ASSERT_EQ(dialog.GetGrid()->GetNumberRows(), 1);
    // The row is labelled with the parameter's description, not with its name P.
    EXPECT_EQ(dialog.GetGrid()->GetRowLabelValue(0), wxString(L"Параметр"));

    // An empty session clears the checks, so the one selected report after the next call must come
    // from the text.
    dialog.SelectReport(L"");
    EXPECT_TRUE(dialog.GetSelection().empty());
    dialog.SelectReport(L"Выгрузка;Экспорт;");
    EXPECT_EQ(dialog.GetSelection().size(), 1u);

    VModalDialogRecorder dialogs(AnswerInTurn({Drive([](wxDialog* shown) { Click(shown, wxID_OK); })}));
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    std::filesystem::remove_all(folder);
}
