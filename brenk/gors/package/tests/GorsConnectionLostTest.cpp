// The GORS driver when the server ends the import's connection during the run: the run ends before the step that
// met the lost connection, the connection is made again, and the box and the stored summary tell the early end.

#include "brenk/gors/package/GorsImportDriver.h"
#include "brenk/gors/package/tests/GorsTestDatabase.h"

#include "uilib/common/tests/WxTestApp.h"
#include "uilib/database/VEditBaseDialog.h"
#include "uilib/common/tests/VProgressShowDelay.h"

#include <wx/app.h>

#include <string>
#include <vector>

#include <chrono>

TEST_F(GorsDbTest, AConnectionEndedDuringTheRunIsToldAsAnEarlyEnd)
{
    // The test looks at the progress window, or runs its step in the events the shown window lets run.
    const VProgressShowDelay shownAtOnce(std::chrono::milliseconds::zero());
    PrepareDriverRuns();
    WriteGorsRows(folder, "UP", {{{"up_nom", "1000"}, {"type", "Направление"}, {"name", "Главное"}}});
    WriteGorsRows(folder, "WAY", {{{"up_nom", "1000"}, {"nom", "1"}}});
    const std::string id = Rows("select current_connection from rdb$database").at(0);
    // Another connection deletes the import's attachment at the first turn of the events, the progress window's.
    wxTheApp->CallAfter(
        [this, id]
        {
            VIBDatabase other;
            ConnectAnother(other);
            VIBTransaction deleting;
            other.StartTransaction(deleting);
            other.ExecuteImmediate(deleting, ("delete from mon$attachments where mon$attachment_id = " + id).c_str());
            other.Commit(deleting);
            other.Disconnect();
        });
    const auto& importers = GorsImporters();
    VModalDialogRecorder boxes;
    EXPECT_TRUE(RunGorsImport(nullptr, context, std::vector<bool>(importers.size(), true), [] { return true; }));
    ASSERT_EQ(boxes.GetDialogs().size(), 1u);
    EXPECT_EQ(boxes.GetDialogs().back().title, wxString(L"Импорт выполнен не полностью"));
    EXPECT_NE(boxes.GetDialogs().back().message.find(L"Импорт прерван на шаге «"), wxString::npos)
        << boxes.GetDialogs().back().message;
    ASSERT_TRUE(database->IsConnected());
    const std::vector<std::string> summary =
        Rows("select description from srv_report where import_num = " + std::to_string(context.importNumber) +
             " and description starting with 'Импортировано:'");
    ASSERT_EQ(summary.size(), 1u);
    EXPECT_NE(summary[0].find("Импорт прерван на шаге «"), std::string::npos) << summary[0];
}
