// The options of a re-decoding, driven through their controls inside the dialog's own modal loop.

#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/radiobox.h>

#include "admin/dialogs/VRedetectForm.h"
#include "calclib/options/VDetectOptions.h"
#include "uilib/common/tests/DialogDriving.h"

using namespace dialog_test;

namespace
{
// The options are one object for the whole process, so SetUp restores the defaults before a test;
// otherwise the instruction chosen by one test would leak into the next.
class RedetectForm : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsureWxStarted();
        VDetectOptions::Instance().SetDefaults();
        VDetectOptions::SetInitialized();
    }
    static const std::wstring& Instruction() { return VDetectOptions::Instance().GetVar(L"INSTRUCTION").GetValue(); }
};

TEST_F(RedetectForm, OkTakesTheChoicesAndSwitchesTheInstruction)
{
    // Set before the form is built, which takes its starting selection from the options. The value
    // differs from the default, so that OK has something to switch.
    VDetectOptions::Instance().GetVar(L"INSTRUCTION").SetValue(L"ЦП-617");
    VRedetectForm form(nullptr);
    EXPECT_EQ(form.GetTitle(), wxString::FromUTF8("Оценка ГРК"));
    EXPECT_EQ(form.GetInstructionBox()->GetCount(), 2u);
    int result = 0;
    RunModal(
        form,
        [&]
        {
            EXPECT_EQ(form.GetInstructionBox()->GetStringSelection(), wxString::FromUTF8("ЦП-617"));
            // Entry 0 is "ЦДИ-436/р", the text read back after OK.
            form.GetInstructionBox()->SetSelection(0);
            form.GetSourceBox()->SetSelection(VRedetectForm::RideFile);
            form.GetReverseBox()->SetValue(true);
            Press(static_cast<wxButton*>(form.FindWindow(wxID_OK)));
        },
        result);
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(Instruction(), L"ЦДИ-436/р");
    EXPECT_EQ(form.GetSource(), VRedetectForm::RideFile);
    EXPECT_TRUE(form.GetReverse());
}

TEST_F(RedetectForm, CancelLeavesEverythingAsItWas)
{
    VRedetectForm form(nullptr);
    int result = 0;
    RunModal(
        form,
        [&]
        {
            // Entry 1 would mean "ЦП-617". After Cancel the options must still hold the default,
            // and the form's getters must report its starting source and direction, not what the
            // controls show.
            form.GetInstructionBox()->SetSelection(1);
            form.GetSourceBox()->SetSelection(VRedetectForm::DatabaseToday);
            form.GetReverseBox()->SetValue(true);
            Press(static_cast<wxButton*>(form.FindWindow(wxID_CANCEL)));
        },
        result);
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_EQ(Instruction(), L"ЦДИ-436/р");
    EXPECT_EQ(form.GetSource(), VRedetectForm::DatabaseOnRideDate);
    EXPECT_FALSE(form.GetReverse());
}
} // namespace
