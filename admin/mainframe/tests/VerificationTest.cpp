// The document verification through its open-file dialog on signed report documents written by the report
// library, and the quality report over test-kit rides with the progress window it reports in.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <wx/filedlg.h>
#include <wx/stattext.h>

#include "admin/mainframe/VerificationCommands.h"
#include "baselib/folders/tests/FileBytes.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/reports/ReportDocument.h"
#include "uilib/common/VProgressWindow.h"
#include "uilib/common/tests/WxTestApp.h"
#include "uilib/common/tests/VProgressShowDelay.h"

#include <chrono>

namespace fs = std::filesystem;

namespace
{
// Answers the open-file dialog with the file.
VModalDialogRecorder::Answer Choose(const fs::path& file)
{
    // The path is captured by copy, because the answer is kept and called after this function has
    // returned.
    return [file](wxDialog* dialog)
    {
        auto* chooser = dynamic_cast<wxFileDialog*>(dialog);
        // Any dialog other than a file chooser is cancelled, so an unexpected one ends the command
        // without a file instead of being accepted.
        if (chooser == nullptr)
            return int(wxID_CANCEL);
        chooser->SetPath(wxString(platform::ToWide(file)));
        return int(wxID_OK);
    };
}

// Changes the first occurrence only. A missing text fails the test, but ASSERT_NE returns from
// this helper alone, so the calling test still goes on.
void Replace(const fs::path& file, const std::string& from, const std::string& to)
{
    // The whole file is read before the stream below truncates it.
    std::string text = ReadFileBytes(file);
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, from.size(), to);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// The test framework builds a new fixture object for each test, so no test sees the files another
// one left in its folder.
class Verification : public testing::Test
{
protected:
    void SetUp() override { EnsureWxStarted(); }

    // The log lines the verification of the file wrote.
    std::vector<std::wstring> Verify(const fs::path& file)
    {
        // Both the capture and the recorder must be in place before the command runs, as it opens
        // its dialog and writes its lines within the call.
        VLogCapture log;
        VModalDialogRecorder recorder(Choose(file));
        VerifyChosenDocument(nullptr);
        EXPECT_EQ(recorder.GetDialogs().size(), 1u);
        // An EXPECT does not stop the function, and an ASSERT cannot be used where a value is
        // returned, so the index below needs this guard.
        if (!recorder.GetDialogs().empty())
        {
            EXPECT_EQ(recorder.GetDialogs()[0].title, wxString::FromUTF8("Открыть файл..."));
        }
        return log.Texts();
    }

    TempFolder folder;
};

TEST_F(Verification, ASignedDocumentIsOkAndFailsAfterOneChangedAttribute)
{
    const fs::path file = folder.Path() / "report.xml";
    {
        VXmlDocument document =
            ReadXmlText("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<report title=\"Ведомость\">\n  <row km=\"104\" "
                        "value=\"12\">Отступление</row>\n</report>\n");
        ASSERT_TRUE(document);
        SignDocument(document.get());
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before it is verified.
        std::ofstream(file, std::ios::binary) << WriteXmlText(document.get());
    }
    const std::wstring head = L"Верификация документа: " + platform::ToWide(file);
    EXPECT_EQ(Verify(file), (std::vector<std::wstring>{head, L"Ok!"}));

    // The new value is as long as the old one and leaves the XML well-formed, so the failure comes
    // from the changed content and not from a parse error.
    Replace(file, "value=\"12\"", "value=\"13\"");
    EXPECT_EQ(Verify(file), (std::vector<std::wstring>{head, L"Fail!"}));

    const fs::path unsigned_ = folder.Path() / "plain.xml";
    std::ofstream(unsigned_) << "<?xml version=\"1.0\"?><report/>";
    EXPECT_EQ(Verify(unsigned_).back(), L"Fail!");
}

TEST_F(Verification, NoChoiceVerifiesNothing)
{
    VLogCapture log;
    // The recorder takes a plain return code here. The empty log shows that not even the heading
    // line is written when the user cancels.
    VModalDialogRecorder recorder(wxID_CANCEL);
    VerifyChosenDocument(nullptr);
    EXPECT_TRUE(log.Texts().empty());
}

TEST_F(Verification, TheQualityReportOfOneRideHasItsHeadAndOneRowAndCountsTheFileInTheProgressWindow)
{
    // The test looks at the progress window, or runs its step in the events the shown window lets run.
    const VProgressShowDelay shownAtOnce(std::chrono::milliseconds::zero());
    testkit::VSyntheticRide ride;
    ride.SetStep(1.0);
    const fs::path rideFile = folder.Path() / "ride.c4f";
    ride.Write(rideFile);
    const fs::path page = folder.Path() / "quality.html";
    VProgressWindow progress(2, L"Оценка верификации файлов", true);
    progress.SetRange(1, 12);
    EXPECT_EQ(WriteFileQualityReport({VFileName(platform::ToWide(rideFile))}, platform::ToWide(page), &progress), L"");
    EXPECT_EQ(progress.GetMessageLine(1)->GetLabel(), wxString::FromUTF8("Файл 1 из 1"));
    // The first three bytes are cut off before the text is decoded; a page shorter than that would
    // make substr throw.
    const std::wstring html = Utf8ToWString(ReadFileBytes(page).substr(3));
    EXPECT_NE(html.find(L"<thead>"), std::wstring::npos);
    // Equal first and last positions mean exactly one head. Both would also be equal if there were
    // none, which the check above rules out.
    EXPECT_EQ(html.find(L"<thead>"), html.rfind(L"<thead>"));
    EXPECT_NE(html.find(L"<td>ride.c4f</td>"), std::wstring::npos);
}

TEST_F(Verification, ARideThatCannotBeEvaluatedIsNamedWithItsErrorAndTheOthersAreReported)
{
    testkit::VSyntheticRide ride;
    ride.SetStep(1.0);
    const fs::path good = folder.Path() / "good.c4f";
    ride.Write(good);
    const fs::path missing = folder.Path() / "missing.c4f";
    const fs::path page = folder.Path() / "report.html";
    // The missing ride comes first, so the row of the good one proves that the loop goes on after
    // a failure.
    const std::wstring errors = WriteFileQualityReport(
        {VFileName(platform::ToWide(missing)), VFileName(platform::ToWide(good))}, platform::ToWide(page), nullptr);
    // With position 0, rfind matches only at the very start: it gives 0 if the text begins with
    // the path and a line break, else npos.
    EXPECT_EQ(errors.rfind(platform::ToWide(missing) + L"\n", 0), 0u) << WStringToString(errors);
    EXPECT_NE(ReadFileBytes(page).find("<td>good.c4f</td>"), std::string::npos);

    // The folder "no" is never created, so the page cannot be written. That is thrown, whereas a
    // ride that fails is only named in the returned text.
    EXPECT_THROW(WriteFileQualityReport({VFileName(platform::ToWide(good))},
                                        platform::ToWide(folder.Path() / "no" / "r.html"), nullptr),
                 VException);
}
} // namespace
