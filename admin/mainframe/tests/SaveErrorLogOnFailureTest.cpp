// The end of a batch command with its collected errors: nothing shown without errors, the error box alone without a
// log name, and with one the log saved into the log folder and opened by the desktop's open command (the tests'
// recording stand-in).

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <wx/filedlg.h>
#include <wx/msgdlg.h>

#include "admin/mainframe/SaveErrorLogOnFailure.h"
#include "baselib/folders/VDirectory.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/folders/tests/VOpenedDocuments.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "uilib/common/tests/WxTestApp.h"

namespace fs = std::filesystem;

namespace
{
const char* const Errors = "ride1.c4f\nНе удалось открыть файл\n\nride2.c4f\nНет связи с базой\n\n";

std::string Read(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

class ErrorLogOffer : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The log folder of this process alone.
        home = new TempFolder;
        setenv("HOME", home->Path().c_str(), 1);
    }
    static void TearDownTestSuite()
    {
        delete home;
        home = nullptr;
    }

    void SetUp() override
    {
        EnsureWxStarted();
        logDir = platform::ToPath(VDirectory::Instance().GetLogDir().GetFullName());
    }

    static TempFolder* home;
    fs::path logDir;
    TempFolder bin;
    VOpenedDocuments opened;
};

TempFolder* ErrorLogOffer::home = nullptr;

const wxString Title = wxString::FromUTF8("Операция завершена с ошибками");
} // namespace

TEST_F(ErrorLogOffer, WithoutErrorsNothingIsShown)
{
    VModalDialogRecorder boxes;
    EXPECT_TRUE(SaveErrorLogOnFailure(nullptr, L"", L"dataupd_errors.log"));
    EXPECT_TRUE(boxes.GetDialogs().empty());
}

TEST_F(ErrorLogOffer, WithoutALogNameOnlyTheErrorsAreShown)
{
    VModalDialogRecorder boxes(wxID_YES);
    EXPECT_FALSE(SaveErrorLogOnFailure(nullptr, StringToWString(Errors)));
    ASSERT_EQ(boxes.GetDialogs().size(), 1u);
    EXPECT_EQ(boxes.GetDialogs()[0].title, Title);
    EXPECT_EQ(boxes.GetDialogs()[0].message, wxString::FromUTF8(Errors));
    EXPECT_EQ(boxes.GetDialogs()[0].style & (wxOK | wxYES_NO | wxICON_ERROR), wxOK | wxICON_ERROR);
}

// Yes, and the file chooser confirmed as proposed: the log of the folder holds the errors in the local code page, and
// the open command got its path as its one argument.
TEST_F(ErrorLogOffer, SavesTheLogIntoTheLogFolderAndOpensIt)
{
    wxString folder, name, wildcard;
    VModalDialogRecorder boxes(
        [&](wxDialog* shown)
        {
            auto* chooser = dynamic_cast<wxFileDialog*>(shown);
            if (chooser == nullptr)
                return int(wxID_YES);
            folder = chooser->GetDirectory();
            name = chooser->GetFilename();
            wildcard = chooser->GetWildcard();
            EXPECT_EQ(chooser->GetWindowStyle() & wxFD_OVERWRITE_PROMPT, 0);
            return int(wxID_OK);
        });
    fs::create_directories(logDir);
    std::ofstream(logDir / "dataupd_errors.log") << "an older, longer log of an earlier run that is replaced";
    EXPECT_FALSE(SaveErrorLogOnFailure(nullptr, StringToWString(Errors), L"dataupd_errors.log"));

    ASSERT_EQ(boxes.GetDialogs().size(), 3u);
    EXPECT_EQ(boxes.GetDialogs()[1].title, Title);
    EXPECT_EQ(boxes.GetDialogs()[1].message, Title + wxString::FromUTF8(". Сохранить журнал?"));
    EXPECT_EQ(boxes.GetDialogs()[1].style & (wxYES_NO | wxICON_ERROR), wxYES_NO | wxICON_ERROR);
    EXPECT_EQ(boxes.GetDialogs()[2].message, wxString::FromUTF8("Сохранить журнал..."));
    EXPECT_EQ(fs::path(folder.utf8_string()), logDir);
    EXPECT_EQ(name, "dataupd_errors.log");
    EXPECT_EQ(wildcard, wxString::FromUTF8("Файлы log|*.log"));

    EXPECT_EQ(Read(logDir / "dataupd_errors.log"), Errors);
    ASSERT_TRUE(PumpEventsUntil([&] { return !opened.Calls().empty(); }, std::chrono::seconds(60)));
    EXPECT_EQ(opened.Calls(), std::vector<std::string>{"xdg-open\t" + (logDir / "dataupd_errors.log").string()});
}

// No, a cancelled file chooser, or a file that cannot be written: no log and nothing opened; the failed write is told.
TEST_F(ErrorLogOffer, NoLogWhenTheUserDeclinesOrTheFileCannotBeWritten)
{
    struct Case
    {
        const char* name;
        int question;
        int chooser;
        std::string folder;
        size_t boxes;
    };
    const std::vector<Case> cases = {
        {"declined", wxID_NO, wxID_OK, "", 2},
        {"chooser cancelled", wxID_YES, wxID_CANCEL, "", 3},
        {"folder missing", wxID_YES, wxID_OK, "missing/folder", 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const fs::path target = bin.Path() / c.folder / "dataexport_errors.log";
        VModalDialogRecorder boxes(
            [&](wxDialog* shown)
            {
                auto* chooser = dynamic_cast<wxFileDialog*>(shown);
                if (chooser == nullptr)
                    return boxes.GetDialogs().size() == 2 ? c.question : int(wxID_OK);
                chooser->SetDirectory(target.parent_path().string());
                chooser->SetFilename(target.filename().string());
                return c.chooser;
            });
        const VLogCapture log;
        EXPECT_FALSE(SaveErrorLogOnFailure(nullptr, StringToWString(Errors), L"dataexport_errors.log"));
        ASSERT_EQ(boxes.GetDialogs().size(), c.boxes);
        if (c.boxes == 4)
        {
            // The reason names the file: the folder it was to be written in among it.
            const std::string message = boxes.GetDialogs()[3].message.utf8_string();
            EXPECT_TRUE(message.starts_with("Не удалось сохранить журнал: ")) << message;
            EXPECT_NE(message.find(target.parent_path().string()), std::string::npos) << message;
        }
        EXPECT_FALSE(fs::exists(target));
        // Every start of the open command, started or not, is logged by the call itself.
        for (const std::string& line : log.Lines())
        {
            EXPECT_EQ(line.find("Выполнение команды"), std::string::npos) << line;
            EXPECT_EQ(line.find("Не удалось выполнить команду"), std::string::npos) << line;
        }
        EXPECT_TRUE(opened.Calls().empty());
    }
}
