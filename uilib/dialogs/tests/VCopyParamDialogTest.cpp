// The range copy dialog over ride files of the test kit, driven through its controls inside its own modal loop;
// the target is chosen by a chooser of the test or by the real file dialog answered for the user.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <wx/filedlg.h>
#include <wx/radiobox.h>
#include <wx/stattext.h>
#include <wx/valtext.h>

#include "baselib/folders/tests/FileBytes.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "c4flib/VInmReader.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/correction/RecountRide.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "uilib/common/tests/DialogDriving.h"
#include "uilib/dialogs/VCopyParamDialog.h"

namespace fs = std::filesystem;
using namespace dialog_test;

namespace
{
// A chooser that answers with the path and keeps what it was offered.
struct VChooser
{
    fs::path answer;
    std::vector<std::pair<std::wstring, std::wstring>> offered;

    // The returned function keeps a pointer to this chooser, so the chooser must outlive the
    // dialog that holds the function. The tests declare the chooser before the dialog for that
    // reason.
    VCopyTargetChooser Get()
    {
        return [this](wxWindow*, const std::wstring& proposed, const std::wstring& wildcard)
        {
            // Recorded before answering, so a test can count how often the dialog asked as well as
            // compare what it proposed.
            offered.emplace_back(proposed, wildcard);
            return platform::ToWide(answer);
        };
    }
};

// Gives each test its own ride file in a temporary folder and the helpers to drive the copy dialog
// and read its result back. The ride generator stays available after writing, so copied values can
// be compared with the ones it produces.
class CopyParamDialog : public testing::Test
{
protected:
    void SetUp() override
    {
        // The step is set before writing because the file is generated from the current settings.
        // One sample per metre lets the tests predict counts and end coordinates to within a metre
        // or two.
        ride.SetStep(1);
        ride.Write(path);
    }

    // Setting the selection from code raises no event in wxWidgets, so the radio box event is
    // built by hand and sent through the box. Without it the dialog would not learn of the new
    // variant and the fields would keep their old state.
    static void ChooseVariant(VCopyParamDialog& dialog, int variant)
    {
        wxRadioBox* box = dialog.GetVariantBox();
        box->SetSelection(variant);
        wxCommandEvent event(wxEVT_RADIOBOX, box->GetId());
        event.SetEventObject(box);
        event.SetInt(variant);
        box->HandleWindowEvent(event);
    }

    // Runs the dialog with the steps, then presses "Копировать" unless the steps ended it.
    std::vector<VShownDialog> Copy(VCopyParamDialog& dialog, const std::function<void()>& steps, int& result,
                                   const VModalDialogRecorder::Answer& answer = {})
    {
        return RunModal(
            dialog,
            [&]
            {
                steps();
                Press(dialog.GetCopyButton());
                // A successful copy has ended the modal state by now, while a refused one leaves
                // the dialog modal. In the second case Cancel is pressed to leave the loop, so a
                // refusal reaches the test as stayedOpen true with the result wxID_CANCEL.
                stayedOpen = dialog.IsModal();
                if (stayedOpen)
                    Press(dialog.GetCancelButton());
            },
            result, answer);
    }

    // Opens a copy for reading and loads the coordinate, width and history that the tests look at.
    // The checks are EXPECT and not ASSERT, because a fatal assertion cannot be used in a function
    // that returns a value.
    std::unique_ptr<VDataSet> Copied(const fs::path& copy)
    {
        auto data = std::make_unique<VDataSet>();
        EXPECT_TRUE(data->Open(platform::ToWide(copy), VFileOpenMode::Read)) << WStringToUtf8(data->GetLastError());
        for (std::int32_t code : {PRM_ABS_COORD, PRM_WIDTH, PRM_HISTORY})
            EXPECT_TRUE(data->Load(code)) << code << " " << WStringToUtf8(data->GetLastError());
        return data;
    }

    TempFolder folder;
    testkit::VSyntheticRide ride;
    // Built from the folder, so it has to stay declared after it: members are initialised in order
    // of declaration.
    fs::path path = folder.Path() / "ride.c4f";
    bool stayedOpen = false;
};
} // namespace

TEST_F(CopyParamDialog, TheFieldsStartAtTheRideBoundsAndTheVariantSwitchesThem)
{
    {
        // The inner block destroys this data set before the dialog opens the same path, so the
        // dialog meets the shifted ride with no other user of the file.
        VDataSet shifted;
        ASSERT_TRUE(shifted.Open(platform::ToWide(path), VFileOpenMode::Read));
        VRecountCorrections corrections;
        corrections.shift = L"0,4";
        ASSERT_TRUE(RecountRide(shifted, corrections));
    }
    VCopyParamDialog dialog(nullptr, platform::ToWide(path));
    EXPECT_EQ(dialog.GetTitle().utf8_string(), "Копирование параметров в новый файл");
    // The ride runs from 0.4 m (km 100) to 10 100.4 m (km 110, 0.4 m; km 104 is 1100 m long): the start metre
    // rounded down, the end metre up.
    struct Field
    {
        wxTextCtrl* text;
        const char* value;
        bool enabled;
    };
    // The flag is the expected state under the exact variant, which is the one the dialog starts
    // with. The four exact fields are enabled there and the two whole kilometre fields are not.
    const std::vector<Field> fields{{dialog.GetStartKm(), "100", true}, {dialog.GetStartM(), "0", true},
                                    {dialog.GetEndKm(), "110", true},   {dialog.GetEndM(), "1", true},
                                    {dialog.GetFirstKm(), "100", false}, {dialog.GetLastKm(), "110", false}};
    for (const Field& field : fields)
    {
        SCOPED_TRACE(field.value);
        EXPECT_EQ(field.text->GetValue().utf8_string(), field.value);
        EXPECT_EQ(field.text->IsEnabled(), field.enabled);
        const auto* validator = dynamic_cast<const wxTextValidator*>(field.text->GetValidator());
        ASSERT_NE(validator, nullptr);
        EXPECT_TRUE(validator->HasFlag(wxFILTER_NUMERIC));
    }
    EXPECT_EQ(dialog.GetVariantBox()->GetId(), 10101);
    EXPECT_EQ(dialog.GetVariantBox()->GetSelection(), VCopyParamDialog::VARIANT_EXACT);
    EXPECT_EQ(dialog.GetVariantBox()->GetString(1).utf8_string(), "Полные километры");
    EXPECT_FALSE(dialog.HasFlag(wxRESIZE_BORDER));

    // Starts with the kilometres because the dialog opens on the exact variant; the second pass
    // then proves that the switch also works backwards.
    for (int variant : {VCopyParamDialog::VARIANT_KILOMETRES, VCopyParamDialog::VARIANT_EXACT})
    {
        ChooseVariant(dialog, variant);
        // The expected state flips with the variant. For the start kilometre under whole
        // kilometres, true == false gives disabled; for the first kilometre, false == false gives
        // enabled.
        for (const Field& field : fields)
            EXPECT_EQ(field.text->IsEnabled(), field.enabled == (variant == VCopyParamDialog::VARIANT_EXACT));
    }
    EXPECT_TRUE(dialog.GetTarget().IsEmpty());
}

TEST_F(CopyParamDialog, TheChosenRangeIsCopiedIntoTheTarget)
{
    struct Case
    {
        const char* name;
        int variant;
        std::vector<std::string> texts; // start km, start m, end km, end m, first km, last km
        double first;                   // m, the copy's first and last coordinate
        double last;
    };
    // Coordinates count from the start of kilometre 100. Kilometre 101 metre 250 is 1000 + 250 =
    // 1250, and kilometre 102 metre 500 is 2000 + 500 = 2500. Whole kilometres 102 to 104 begin at
    // 2000 and end at 4000 + 1100 = 5100.
    const std::vector<Case> cases{
        {"exact", VCopyParamDialog::VARIANT_EXACT, {"101", "250", "102", "500.9", "", ""}, 1250, 2500},
        // The whole kilometres, whatever the exact fields hold; km 104 is 1100 m long.
        {"kilometres", VCopyParamDialog::VARIANT_KILOMETRES, {"100", "10", "100", "20", "102", "104"}, 2000, 5100},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VChooser chooser{folder.Path() / (std::string(c.name) + ".c4f"), {}};
        VCopyParamDialog dialog(nullptr, platform::ToWide(path), chooser.Get());
        int result = 0;
        const std::vector<VShownDialog> boxes = Copy(
            dialog,
            [&]
            {
                ChooseVariant(dialog, c.variant);
                // The order must match that of the texts in the case table, since both are walked
                // with one index.
                wxTextCtrl* const texts[] = {dialog.GetStartKm(), dialog.GetStartM(), dialog.GetEndKm(),
                                             dialog.GetEndM(),    dialog.GetFirstKm(), dialog.GetLastKm()};
                // An empty text leaves the field at the value the dialog gave it. The kilometres
                // case fills the exact fields too, with a range of 10 to 20 m that would show up
                // in the copy if it were used.
                for (std::size_t i = 0; i < c.texts.size(); ++i)
                    if (!c.texts[i].empty())
                        Type(texts[i], c.texts[i]);
            },
            result);
        // The streamed message is evaluated just when the check fails, so front() is not reached
        // on an empty vector.
        EXPECT_TRUE(boxes.empty()) << boxes.front().message.utf8_string();
        EXPECT_FALSE(stayedOpen);
        EXPECT_EQ(result, wxID_OK);
        EXPECT_EQ(dialog.GetTarget().GetFullName(), platform::ToWide(chooser.answer));
        ASSERT_EQ(chooser.offered.size(), 1U);
        // The proposal lies beside the source and carries no extension; the filters offered with
        // it start with the source's own type.
        EXPECT_EQ(chooser.offered[0].first, platform::ToWide(folder.Path() / "copy_of_ride"));
        EXPECT_EQ(chooser.offered[0].second, L"Файлы поездок(*.c4f)|*.c4f|Измерения(*.inm)|*.inm");

        const std::unique_ptr<VDataSet> copy = Copied(chooser.answer);
        const VAbsCoordData& coord = copy->GetAbsCoord();
        ASSERT_GT(coord.GetCount(), 1U);
        // The copy keeps the coordinates of the ride and does not restart at zero, so the first
        // sample is expected near 1250 or 2000.
        EXPECT_NEAR(coord.GetItem(0), c.first, 1);
        EXPECT_NEAR(coord.GetLast(), c.last, 1);
        // A sample from the middle is compared with what the generator gives at the same
        // coordinate. Values copied with an offset against their coordinates would differ here
        // even if both ends were right.
        const std::uint64_t mid = coord.GetCount() / 2;
        EXPECT_NEAR(copy->GetParameter(PRM_WIDTH).GetItem(mid), ride.Value(PRM_WIDTH, ride.GetFrame(coord.GetItem(mid))),
                    1e-3);
        const VHistory& history = copy->GetHistory();
        ASSERT_GT(history.GetCount(), 0U);
        // The copy's newest history line names the source by its file name without the folder.
        EXPECT_EQ(history.GetItem(history.GetCount() - 1).text, L"Измерения скопированы из файла ride.c4f");
    }
}

TEST_F(CopyParamDialog, AnInmTargetIsWrittenAsAMeasurementFile)
{
    VChooser chooser{folder.Path() / "cut.inm", {}};
    VCopyParamDialog dialog(nullptr, platform::ToWide(path), chooser.Get());
    int result = 0;
    Copy(
        dialog,
        [&]
        {
            Type(dialog.GetStartKm(), "101");
            Type(dialog.GetStartM(), "0");
            Type(dialog.GetEndKm(), "101");
            Type(dialog.GetEndM(), "500");
        },
        result);
    EXPECT_EQ(result, wxID_OK);
    VInmReader inm;
    ASSERT_TRUE(inm.Load(platform::ToWide(chooser.answer)));
    // Samples one metre apart from metre 0 to metre 500, both ends included, make 501 frames; the
    // tolerance leaves room for one more or less at each end.
    EXPECT_NEAR(static_cast<double>(inm.GetFrameCount()), 501, 2);
    // The measurement file counts the coordinate as the kilometre × 1000 plus the metre.
    EXPECT_NEAR(inm.GetFirst().absCoord, 101000, 1);
    EXPECT_NEAR(inm.GetLast().absCoord, 101500, 1);
}

TEST_F(CopyParamDialog, ARefusedTargetOrAFailedCopyKeepsTheDialogOpenWithItsError)
{
    // The source is read before the first attempt and compared after the last one, so damage done
    // by any of the refused copies would show.
    const std::string before = ReadFileBytes(path);
    struct Case
    {
        const char* name;
        fs::path target;
        std::string startKm;
        std::string title;
        std::string message;
    };
    // Each kilometre is typed as both start and end. Kilometre 300 lies past a ride that ends at
    // 110, while 101 is valid, so the other cases can fail on their target alone.
    const std::vector<Case> cases{
        {"the source", path, "101", "Ошибка", "Имя копируемого файла не должно совпадать с именем исходного"},
        {"past the ride", folder.Path() / "past.c4f", "300", "Message", "Участок копирования вне поездки"},
        {"no such folder", folder.Path() / "none" / "copy.c4f", "101", "Message", "Не удалось"},
        // The measurement file is saved through a file beside it: the refusal names the file not saved first.
        {"no such folder for a measurement file", folder.Path() / "none" / "copy.inm", "101", "Message",
         "Файл " + (folder.Path() / "none" / "copy.inm").string() + " не сохранён: "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VChooser chooser{c.target, {}};
        VCopyParamDialog dialog(nullptr, platform::ToWide(path), chooser.Get());
        int result = 0;
        const std::vector<VShownDialog> boxes = Copy(
            dialog,
            [&]
            {
                Type(dialog.GetStartKm(), c.startKm);
                Type(dialog.GetEndKm(), c.startKm);
            },
            result);
        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(result, wxID_CANCEL);
        EXPECT_TRUE(dialog.GetTarget().IsEmpty());
        ASSERT_EQ(boxes.size(), 1U);
        // Compared by its beginning, because the text after it may hold details such as the reason
        // of the failure.
        EXPECT_TRUE(boxes[0].message.utf8_string().starts_with(c.message)) << boxes[0].message.utf8_string();
        // The title and the error icon are compared just for the refusal to overwrite the source.
        if (c.title == "Ошибка")
        {
            EXPECT_EQ(boxes[0].title.utf8_string(), c.title);
            EXPECT_TRUE(boxes[0].style & wxICON_ERROR);
        }
        // A refused copy must leave no partial file behind. The source is exempt, being the one
        // target that existed beforehand.
        EXPECT_FALSE(fs::exists(c.target) && c.target != path);
    }
    EXPECT_EQ(ReadFileBytes(path), before);

    // A chooser that is cancelled ends nothing.
    VChooser cancelled{fs::path(), {}};
    VCopyParamDialog dialog(nullptr, platform::ToWide(path), cancelled.Get());
    int result = 0;
    // An empty answer from the chooser shows no message box. The single recorded offer below
    // proves that the dialog did ask, and that it then waited for Cancel.
    EXPECT_TRUE(Copy(dialog, [] {}, result).empty());
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(cancelled.offered.size(), 1U);
    EXPECT_EQ(result, wxID_CANCEL);
}

TEST_F(CopyParamDialog, TheFileDialogProposesTheCopyNameAndTheRideFilterFirst)
{
    const fs::path s4f = folder.Path() / "Ride1.s4f";
    ride.Write(s4f);
    const fs::path target = folder.Path() / "chosen.s4f";
    std::vector<wxString> offered;
    // Called for a dialog shown while the copy runs. Anything other than the file dialog is
    // answered with OK, so an unexpected message box cannot block the test.
    const VModalDialogRecorder::Answer answer = [&](wxDialog* shown)
    {
        auto* file = dynamic_cast<wxFileDialog*>(shown);
        if (file == nullptr)
            return int(wxID_OK);
        // Read before the folder and name are replaced below, otherwise the test would see its own
        // values and not those proposed.
        offered = {file->GetMessage(), file->GetDirectory(), file->GetFilename(), file->GetWildcard()};
        EXPECT_TRUE(file->HasFlag(wxFD_SAVE) && file->HasFlag(wxFD_OVERWRITE_PROMPT));
        file->SetDirectory(wxString(platform::ToWide(target.parent_path())));
        file->SetFilename(wxString(platform::ToWide(target.filename())));
        return int(wxID_OK);
    };
    // No chooser is passed, so the copy goes through the real file dialog.
    VCopyParamDialog dialog(nullptr, platform::ToWide(s4f));
    int result = 0;
    Copy(dialog, [] {}, result, answer);
    EXPECT_EQ(result, wxID_OK);
    ASSERT_EQ(offered.size(), 4U);
    EXPECT_EQ(offered[0].utf8_string(), "Сохранить как...");
    // Appending an empty component gives the path a trailing separator, which is the form the file
    // dialog reports.
    EXPECT_EQ(offered[1].ToStdWstring(), platform::ToWide(folder.Path() / ""));
    EXPECT_EQ(offered[2].utf8_string(), "copy_of_Ride1");
    EXPECT_EQ(offered[3].utf8_string(), "Файлы поездок(*.s4f)|*.s4f|Измерения(*.inm)|*.inm");
    EXPECT_EQ(dialog.GetTarget().GetFullName(), platform::ToWide(target));
    // The fields were left at their defaults, so the whole ride is copied: about 10 100 m at one
    // sample per metre.
    EXPECT_GT(Copied(target)->GetAbsCoord().GetCount(), 10000U);
}

TEST_F(CopyParamDialog, ScreenshotShowsTheVariantsTheBoundsAndTheButtons)
{
    VCopyParamDialog dialog(nullptr, platform::ToWide(path));
    dialog.Show();
    const wxImage screen = CaptureScreenImage(CapturePath("copy_param_dialog.png"));
    ASSERT_TRUE(screen.IsOk());
    ExpectDrawn(screen, dialog);
    // The X server gives the shown window its input focus in an event of its own, late on a loaded machine.
    EXPECT_TRUE(PumpEventsUntil([&] { return wxWindow::FindFocus() == dialog.GetCopyButton(); }))
        << "the focus is on " << wxWindow::FindFocus();
    // Every label and field text is drawn, and the variant box shows its title and choices.
    std::vector<const wxWindow*> drawn{dialog.GetVariantBox(), dialog.GetStartKm(), dialog.GetEndM(),
                                       dialog.GetCopyButton()};
    // The labels have no getters of their own, so they are collected from the two boxes that hold
    // the fields. Together with the four controls listed above, at least eight of them must be
    // found, or the loop below would pass having checked too little.
    for (const wxWindow* box : {dialog.GetStartKm()->GetParent(), dialog.GetFirstKm()->GetParent()})
        for (const wxWindow* child : box->GetChildren())
            if (dynamic_cast<const wxStaticText*>(child) != nullptr)
                drawn.push_back(child);
    ASSERT_GE(drawn.size(), 4U + 8U);
    for (const wxWindow* window : drawn)
    {
        SCOPED_TRACE(window->GetLabel().utf8_string());
        // A drawn text leaves dark pixels within its window, while an empty area would stay under
        // this count.
        EXPECT_GT(DarkPixels(screen, *window), 15);
    }
    dialog.Hide();
}
