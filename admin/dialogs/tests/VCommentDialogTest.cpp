// The ride comment dialog over a test-kit ride file: the comment read, edited and written back.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "admin/dialogs/VCommentDialog.h"
#include "baselib/folders/tests/FileBytes.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "uilib/common/tests/DialogDriving.h"

namespace fs = std::filesystem;
using namespace dialog_test;

namespace
{
// Every test gets its own folder with a freshly written ride that has no comment yet, so the tests
// may change or delete the file freely.
class CommentDialog : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsureWxStarted();
        ride.SetStep(1.0);
        ride.Write(path);
    }

    // Runs the dialog, types the text and presses "ОК"; the modal result.
    int Comment(const std::string& typed, std::vector<VShownDialog>* boxes = nullptr)
    {
        // A new dialog for each call, so it reads what the previous call left in the file.
        VCommentDialog dialog(nullptr, platform::ToWide(path));
        int result = 0;
        const auto shown = RunModal(
            dialog,
            [&]
            {
                Type(dialog.GetText(), typed);
                Press(dialog.GetOkButton());
            },
            result);
        if (boxes != nullptr)
            *boxes = shown;
        return result;
    }

    std::wstring Stored()
    {
        VDataSet data;
        EXPECT_TRUE(data.Open(platform::ToWide(path), VFileOpenMode::Read));
        return data.Load(PRM_COMMENT) ? data.GetComment().text : L"<none>";
    }

    // Must stay declared before path, whose initializer uses it; members are initialized in the
    // order of declaration.
    TempFolder folder;
    fs::path path = folder.Path() / testkit::RideFileName;
    testkit::VSyntheticRide ride;
};

TEST_F(CommentDialog, ATypedCommentIsAddedThenReadBackAndCanBeCleared)
{
    {
        // The block destroys this dialog before the next one writes to the file.
        VCommentDialog dialog(nullptr, platform::ToWide(path));
        EXPECT_EQ(dialog.GetTitle().utf8_string(), "Комментарий");
        EXPECT_EQ(dialog.GetSize(), wxSize(460, 330));
        EXPECT_TRUE(dialog.GetText()->IsEmpty());
    }
    EXPECT_EQ(Comment("Проезд после ремонта\nпуть 1"), wxID_OK);
    EXPECT_EQ(Stored(), L"Проезд после ремонта\nпуть 1");
    {
        VCommentDialog dialog(nullptr, platform::ToWide(path));
        EXPECT_EQ(dialog.GetText()->GetValue().utf8_string(), "Проезд после ремонта\nпуть 1");
    }
    EXPECT_EQ(Comment(""), wxID_OK);
    EXPECT_EQ(Stored(), L"");
}

TEST_F(CommentDialog, CancelLeavesTheFileAndAFailedWriteKeepsTheDialogOpen)
{
    const std::string bytes = ReadFileBytes(path);
    {
        VCommentDialog dialog(nullptr, platform::ToWide(path));
        int result = 0;
        RunModal(
            dialog,
            [&]
            {
                Type(dialog.GetText(), "не сохранять");
                dialog.EndModal(wxID_CANCEL);
            },
            result);
        EXPECT_EQ(result, wxID_CANCEL);
    }
    // The whole file is compared, so any write on cancel would show, not just a changed comment.
    EXPECT_EQ(ReadFileBytes(path), bytes);

    // With the file gone the write must fail. The dialog then shows one box, stays open, which
    // RunModal reports as wxID_ABORT, and must not create a new file.
    fs::remove(path);
    std::vector<VShownDialog> boxes;
    EXPECT_EQ(Comment("куда?", &boxes), wxID_ABORT);
    EXPECT_EQ(boxes.size(), 1u) << "the failure is shown";
    EXPECT_FALSE(fs::exists(path));
}
} // namespace
