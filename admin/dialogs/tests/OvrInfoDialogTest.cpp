// The overstep editor over a test-kit ride: every field checked before anything is written, the coordinate and
// what follows from it, the bounds, the amount, the restriction text and the insertion form.

#include <gtest/gtest.h>

#include <cmath>

#include <wx/combobox.h>
#include <wx/radiobox.h>

#include "admin/dialogs/OverstepCorrectionChoices.h"
#include "admin/dialogs/OvrInfoDialog.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/geometry/RailwayFormulas.h"
#include "baselib/platform/WidePaths.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/overstep/VOverstepTypeNames.h"
#include "calclib/overstep/tests/OverstepTestSupport.h"
#include "uilib/common/tests/DialogDriving.h"

using namespace dialog_test;

namespace
{
using Editor = VOverstepCorrectionControl::OvrInfoDialog;

// Writes a synthetic ride into a temporary folder, opens it and builds one overstep record for the
// tests to edit. Editor stands for the dialog under test, as the fixture itself bears the dialog's
// plain name. Most tests go through Submit, which plays the user inside ShowModal, and then
// compare the record with values worked out from the same data set.
class OvrInfoDialog : public testing::Test
{
protected:
    void SetUp() override
    {
        // wx has to run before a test creates the first window.
        EnsureWxStarted();
        ride.Write(folder.Path() / testkit::RideFileName);
        ASSERT_TRUE(dataSet.Open(platform::ToWide(folder.Path() / testkit::RideFileName), VFileOpenMode::Read));
        // The aprinfo must be loaded before the way coordinate below is asked for; the tests read
        // PRM_DPP again for the expected values.
        for (std::int32_t code : {PRM_APRINFO, PRM_ABS_COORD, PRM_DPP})
            ASSERT_TRUE(dataSet.Load(code)) << dataSet.GetLastError();
        // The way coordinate belongs to 1500, the middle of 1497 and 1503. Type 13, degree 3 and
        // norm 25 are what the change form is later expected to show.
        auto detected = MakeTestOverstep(1497, 1503, 30, 6);
        detected->kind = 13;
        detected->degree = 3;
        detected->norma = 25;
        detected->wayCoord = dataSet.GetAprinfo().GetWayCoord(1500);
        record = VOverstepAnalysis::CopyFrom(VOverstepAnalysis(detected));
    }

    // The cast is unchecked, so the id must belong to a text field of the editor.
    static wxTextCtrl* Text(Editor& editor, int id) { return static_cast<wxTextCtrl*>(editor.FindWindow(id)); }
    static void Choose(Editor& editor, int id, int selection)
    {
        auto* box = static_cast<wxComboBox*>(editor.FindWindow(id));
        // SetSelection raises no event in wx, so the one a user's choice would cause is built and
        // sent by hand; otherwise a handler of the editor would not hear of the change. The
        // selection -1 clears the box.
        box->SetSelection(selection);
        wxCommandEvent event(wxEVT_COMBOBOX, id);
        event.SetEventObject(box);
        box->HandleWindowEvent(event);
    }

    // Shows the editor: the first time the steps run and OK is pressed, any later time it is cancelled. The boxes
    // shown meanwhile.
    static std::vector<VShownDialog> Submit(Editor& editor, const std::function<void(Editor&)>& steps, int& result)
    {
        // Counts the showings of the editor. An editor that refuses its input may come up again,
        // and answering Cancel from the second showing on keeps the test from looping. A refusal
        // therefore ends as wxID_CANCEL with the error box in the returned list.
        int shows = 0;
        VModalDialogRecorder boxes(
            [&](wxDialog* shown)
            {
                // Any other dialog is a message box and is closed with OK.
                if (shown != &editor)
                    return int(wxID_OK);
                // The increment comes after the comparison: the first showing sees 0 and runs the
                // steps, the second sees 1 and is cancelled.
                if (shows++ > 0)
                    return int(wxID_CANCEL);
                steps(editor);
                return int(wxID_OK);
            });
        result = editor.ShowModal();
        std::vector<VShownDialog> others;
        // The recorder lists the editor as well, and it is told apart by its title. A box with the
        // same title as the editor would be dropped too.
        for (const VShownDialog& box : boxes.GetDialogs())
            if (box.title != editor.GetTitle())
                others.push_back(box);
        return others;
    }

    // Members are destroyed from the last to the first, so the data set goes before the folder
    // that holds its ride file.
    TempFolder folder;
    testkit::VSyntheticRide ride;
    VDataSet dataSet;
    // The editor writes into this very record, so the tests look here for the result.
    VOverstepAnalysisPtr record;
};

TEST_F(OvrInfoDialog, TheChangeFormShowsTheRecordAndOkWithoutChangesCancels)
{
    Editor editor(nullptr, VOverstepRideContext::Of(dataSet), record, 3);
    EXPECT_EQ(editor.GetTitle(), wxString::FromUTF8("Корректировка отступлений :: Изменение параметров отступления"));
    EXPECT_EQ(Text(editor, Editor::ID_KM)->GetValue(), std::to_string(record->GetWayCoord().km));
    EXPECT_EQ(Text(editor, Editor::ID_NORM)->GetValue(), "25");
    EXPECT_EQ(Text(editor, Editor::ID_PENALTY)->GetValue(), "0");
    const auto* type = static_cast<wxComboBox*>(editor.FindWindow(Editor::ID_TYPE));
    EXPECT_EQ(type->GetStringSelection(), wxString(OverstepTypeEntryText(13)));
    // Entry 0 of the degree box is "-", so index and degree coincide: index 3 is degree 3.
    EXPECT_EQ(static_cast<wxComboBox*>(editor.FindWindow(Editor::ID_DEGREE))->GetSelection(), 3);
    // The description serves as a fingerprint of the record, to be compared once the editor has
    // closed.
    const std::wstring before = record->GetDescription();
    int result = 0;
    // The steps are empty: OK is pressed on the form exactly as it was filled.
    const auto boxes = Submit(
        editor, [](Editor&) {}, result);
    EXPECT_EQ(result, wxID_CANCEL);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].message, "No changes, canceled");
    EXPECT_EQ(record->GetDescription(), before);
}

// Each field is checked in its turn; a refused form writes nothing, not even the fields checked before.
TEST_F(OvrInfoDialog, ARefusedFieldLeavesTheRecordAsItWas)
{
    struct Case
    {
        std::function<void(Editor&)> steps;
        const char* error;
    };
    // One case for each way a field can be refused: left empty, not a number, or out of range.
    // "70000" has digits only and is refused all the same, so the kilometre is checked for its
    // size too, and " 12" shows that a leading blank is not trimmed.
    const std::vector<Case> cases = {
        {[](Editor& e) { Type(Text(e, Editor::ID_M), ""); }, "Не указана координата отступления"},
        {[](Editor& e) { Type(Text(e, Editor::ID_KM), "12a"); }, "Некорректное значение координаты отступления"},
        {[](Editor& e) { Type(Text(e, Editor::ID_KM), "70000"); }, "Некорректное значение координаты отступления"},
        {[](Editor& e) { Type(Text(e, Editor::ID_M), " 12"); }, "Некорректное значение координаты отступления"},
        {[](Editor& e) { Choose(e, Editor::ID_TYPE, -1); }, "Не указан тип отступления"},
        {[](Editor& e) { Choose(e, Editor::ID_DEGREE, -1); }, "Не указана степень отступления"},
        {[](Editor& e)
         {
             // The new kilometre is accepted and the value after it refused, for its decimal
             // comma. The record must not have taken the kilometre. With a point, as in "31.5" of
             // the insertion test, a value is accepted.
             Type(Text(e, Editor::ID_KM), "101");
             Type(Text(e, Editor::ID_VALUE), "3,5");
         },
         "Некорректное значение величины отступления"},
        {[](Editor& e) { Type(Text(e, Editor::ID_NORM), ""); }, "Не указана норма отступления"},
        {[](Editor& e)
         {
             // The value 44 is accepted before the length fails, so this case shows that the value
             // is not written ahead of the later checks.
             Type(Text(e, Editor::ID_VALUE), "44");
             Type(Text(e, Editor::ID_LENGTH), "x");
         },
         "Некорректное значение длины отступления"},
        {[](Editor& e) { Type(Text(e, Editor::ID_PENALTY), ""); }, "Не указана балловая оценка отступления"},
        {[](Editor& e) { Type(Text(e, Editor::ID_PENALTY), "1.5"); },
         "Некорректное значение балловой оценки отступления"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.error);
        // The record is shared by all the cases, so its state is taken anew before each one. The
        // coordinate is compared on its own besides the description.
        const std::wstring before = record->GetDescription();
        const double coordinate = record->GetExactCoord();
        Editor editor(nullptr, VOverstepRideContext::Of(dataSet), record, 3);
        int result = 0;
        const auto boxes = Submit(editor, c.steps, result);
        EXPECT_EQ(result, wxID_CANCEL);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].title, wxString::FromUTF8("Ошибка"));
        EXPECT_EQ(boxes[0].message, wxString::FromUTF8(c.error));
        EXPECT_EQ(record->GetDescription(), before);
        EXPECT_EQ(record->GetExactCoord(), coordinate);
    }
}

// Three edits follow one another on the same record: a length alone, a coordinate alone, then
// both. Only the last may move the bounds, so the order matters: the start taken here must still
// hold after the first two.
TEST_F(OvrInfoDialog, ANewCoordinateMovesThePlaceAndWithALengthTheBounds)
{
    const VAprinfo& aprinfo = dataSet.GetAprinfo();
    const VWayCoord target = aprinfo.GetWayCoord(2600);
    const double start = record->GetStart();
    {
        // A new length alone keeps the bounds and recounts the amount.
        record->SetType(1);
        Editor editor(nullptr, VOverstepRideContext::Of(dataSet), record, 3);
        int result = 0;
        Submit(
            editor, [&](Editor& e) { Type(Text(e, Editor::ID_LENGTH), "18"); }, result);
        ASSERT_EQ(result, wxID_OK);
        EXPECT_EQ(record->GetLength(), 18);
        EXPECT_EQ(record->GetAmount(), 5) << "base type 1 of length 18 and degree 3: 4.5 rounds away from zero";
        EXPECT_EQ(record->GetStart(), start);
        record->SetType(13);
    }
    {
        Editor editor(nullptr, VOverstepRideContext::Of(dataSet), record, 3);
        int result = 0;
        Submit(
            editor,
            [&](Editor& e)
            {
                // The metres are typed as a whole number, so the record lands on the rounded
                // place, which need not be exactly 2600.
                Type(Text(e, Editor::ID_KM), std::to_string(target.km));
                Type(Text(e, Editor::ID_M), std::to_string(std::lround(target.m)));
            },
            result);
        ASSERT_EQ(result, wxID_OK);
    }
    // The expected coordinate is worked out from the same rounded metres, and so it can be
    // compared for equality.
    const double coordinate = aprinfo.GetAbsCoord(VWayCoord(target.km, static_cast<float>(std::lround(target.m))));
    EXPECT_EQ(record->GetExactCoord(), coordinate);
    // The ride gives the frame of the coordinate, and the record's path count may differ by 1 from
    // the stored item of that frame.
    const std::uint64_t frame = ride.GetFrame(coordinate);
    EXPECT_NEAR(record->GetDpp(), dataSet.GetUlongParameter(PRM_DPP).GetItem(frame), 1.0);
    EXPECT_EQ(record->GetSpeeds(), aprinfo.GetSpeeds(coordinate));
    EXPECT_EQ(record->GetStart(), start) << "the bounds stay without a new length";
    // GetBpdRadius yields a curvature, so the passport value is converted before the comparison.
    EXPECT_EQ(record->GetBpdRadius(), CurvatureFromRadius(aprinfo.GetPassportPlanLine(coordinate)));

    Editor editor(nullptr, VOverstepRideContext::Of(dataSet), record, 3);
    int result = 0;
    Submit(
        editor,
        [&](Editor& e)
        {
            // Another 100 m make the coordinate a changed field again, together with the new
            // length.
            Type(Text(e, Editor::ID_M), std::to_string(std::lround(target.m) + 100));
            Type(Text(e, Editor::ID_LENGTH), "20");
        },
        result);
    ASSERT_EQ(result, wxID_OK);
    // The bounds lie half the length to each side of the rounded coordinate: a coordinate of
    // 2700.3 with the length 20 would give 2690 and 2710.
    const double centre = std::round(record->GetExactCoord());
    EXPECT_EQ(record->GetStart(), centre - 10);
    EXPECT_EQ(record->GetEnd(), centre + 10);
    EXPECT_EQ(record->GetLength(), 20);
    EXPECT_EQ(record->GetAmount(), 1) << "type 13 counts once";
    // Both ends get a path count of their own; equal counts would mean that the bounds moved
    // without them.
    EXPECT_NE(record->GetStartDpp(), record->GetEndDpp());
}

TEST_F(OvrInfoDialog, TheInsertionFormCountsEveryFieldAsChanged)
{
    // This constructor takes no record. The 2 is the correction kind, which GetCorrectionKind
    // returns for the inserted record below.
    Editor empty(nullptr, VOverstepRideContext::Of(dataSet), 2);
    EXPECT_EQ(empty.GetTitle(), wxString::FromUTF8("Корректировка отступлений :: Вставка"));
    int result = 0;
    // OK on the empty form stops at the first check, the coordinate, and shows one box rather than
    // one for each empty field.
    const auto missing = Submit(
        empty, [](Editor&) {}, result);
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0].message, wxString::FromUTF8("Не указана координата отступления"));

    Editor editor(nullptr, VOverstepRideContext::Of(dataSet), 2);
    const VWayCoord way = dataSet.GetAprinfo().GetWayCoord(1200);
    Submit(
        editor,
        [&](Editor& e)
        {
            Type(Text(e, Editor::ID_KM), std::to_string(way.km));
            Type(Text(e, Editor::ID_M), "200");
            // Index 0 is the first entry of CorrectableOverstepTypes, which the check of the kind
            // below relies on. Index 0 of the degree box is "-" and is stored as degree 0.
            Choose(e, Editor::ID_TYPE, 0);
            Choose(e, Editor::ID_DEGREE, 0);
            Type(Text(e, Editor::ID_VALUE), "31.5");
            Type(Text(e, Editor::ID_NORM), "26");
            Type(Text(e, Editor::ID_LENGTH), "10");
            Type(Text(e, Editor::ID_PENALTY), "0");
            // The prefix puts 200 into speed category 4, and the number after the slash goes to
            // the freight category.
            Type(Text(e, Editor::ID_RESTRICTION), "сапс200/120");
            // The tab separates two comments, so the record must return a vector of two texts.
            Type(Text(e, Editor::ID_COMMENT), "по заявке\tвторое");
        },
        result);
    ASSERT_EQ(result, wxID_OK);
    const VOverstepAnalysis& r = *editor.GetRecord();
    EXPECT_EQ(r.GetKind(), CorrectableOverstepTypes()[0]);
    EXPECT_EQ(r.GetDegree(), 0u) << "\"-\"";
    EXPECT_EQ(r.GetValue(), 31.5);
    EXPECT_EQ(r.GetNorma(), 26);
    // A quarter of the length 10 is 2.5, rounded to 3.
    EXPECT_EQ(r.GetAmount(), 3) << "base type 1 of length 10: 2.5 rounds away from zero";
    EXPECT_EQ(r.GetRestrictionSpeeds().GetSpeed(4).GetValue(), 200);
    EXPECT_EQ(r.GetRestrictionSpeeds().GetSpeed(FreightCategory).GetValue(), 120);
    EXPECT_EQ(r.GetComments(), (std::vector<std::wstring>{L"по заявке", L"второе"}));
    EXPECT_EQ(r.GetCorrectionKind(), 2);
    EXPECT_EQ(r.GetCorrectionReason(), 1);
    EXPECT_EQ(r.GetCorrectionPoint(), 1);
    EXPECT_EQ(r.GetNumberInRow(), 0);
    EXPECT_TRUE(r.IsEdited());
    EXPECT_TRUE(r.IsChanged());
    // The stored hash has to match the one computed from the description after all the fields were
    // written.
    EXPECT_EQ(r.GetHash(), r.GetDescriptionHash());
}

// The button is tried without showing the editor: its event is sent straight to the window. First
// a bad kilometre and then a valid place are tried, and after each press the record must still
// have its old coordinate.
TEST_F(OvrInfoDialog, TheOrderSpeedButtonShowsTheSpeedsAndWritesNothing)
{
    Editor editor(nullptr, VOverstepRideContext::Of(dataSet), record, 3);
    const double coordinate = record->GetExactCoord();
    Type(Text(editor, Editor::ID_KM), "x");
    // The recorder has to exist before the press, since it catches the error box that would
    // otherwise wait for a user.
    VModalDialogRecorder boxes;
    wxCommandEvent press(wxEVT_BUTTON, Editor::ID_UPDATE_ORDER_SPEED);
    editor.ProcessWindowEvent(press);
    ASSERT_EQ(boxes.GetDialogs().size(), 1u);
    EXPECT_EQ(boxes.GetDialogs()[0].message, wxString::FromUTF8("Некорректное значение координаты отступления"));
    EXPECT_EQ(record->GetExactCoord(), coordinate);

    const VWayCoord way = dataSet.GetAprinfo().GetWayCoord(2600);
    Type(Text(editor, Editor::ID_KM), std::to_string(way.km));
    Type(Text(editor, Editor::ID_M), "100");
    editor.ProcessWindowEvent(press);
    // The expected text comes from the typed kilometre and the metre 100, the same whole numbers
    // that the editor reads.
    EXPECT_EQ(editor.GetOrderSpeedsText(),
              dataSet.GetAprinfo().GetSpeeds(dataSet.GetAprinfo().GetAbsCoord(VWayCoord(way.km, 100))).ToText());
    EXPECT_EQ(record->GetExactCoord(), coordinate) << "the record gets the coordinate on OK";
}

// The parser is called without an editor or a ride, so these tests need no fixture.
TEST(OvrInfoDialogRules, RestrictionTexts)
{
    struct Case
    {
        const wchar_t* text;
        VSpeeds expected;
    };
    // The prefixed text sets category 4 to 200 on top of 120 for the others. One number stands for
    // both constructor speeds, a second replaces the latter, and a third goes to the empty freight
    // category. The unlisted prefix "гр" and the empty text both give default speeds.
    VSpeeds sapsan(120, 120);
    sapsan.SetSpeed(4, VSpeed(200));
    VSpeeds three(120, 80);
    three.SetSpeed(EmptyFreightCategory, VSpeed(60));
    for (const Case& c : std::vector<Case>{{L"сапс200/120", sapsan},
                                           {L"120", VSpeeds(120, 120)},
                                           {L"120/80", VSpeeds(120, 80)},
                                           {L"120/80/60", three},
                                           {L"гр120", VSpeeds()},
                                           {L"", VSpeeds()}})
    {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        EXPECT_EQ(Editor::ParseRestriction(c.text), c.expected);
    }
}

TEST(OvrInfoDialogRules, Amounts)
{
    struct Case
    {
        std::uint32_t type;
        std::size_t degree;
        double length;
        const wchar_t* instruction;
        std::int32_t amount;
    };
    // The amount depends on type, degree, length and the instruction in force. Type 9 of degree 2
    // and length 45 gives 5 under one instruction and 2 under the other. Degree 4 brings types 9
    // and 1 down to 1 but leaves type 80 at 3. The last row adds the bit 0x1000000 to type 13,
    // which still counts once at length 40.
    for (const Case& c : std::vector<Case>{{9, 2, 45, L"ЦП-617", 5},
                                           {9, 2, 45, L"ЦДИ-436/р", 2},
                                           {9, 4, 45, L"ЦП-617", 1},
                                           {1, 2, 10, L"ЦП-617", 3},
                                           {1, 4, 10, L"ЦП-617", 1},
                                           {80, 4, 10, L"ЦП-617", 3},
                                           {13 | 0x1000000, 2, 40, L"ЦП-617", 1}})
    {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.degree << " " << c.length);
        // The guard lives for one pass of the loop, so each case is computed under its own
        // instruction.
        VInstructionGuard instruction(c.instruction);
        EXPECT_EQ(Editor::OverstepAmount(c.type, c.degree, c.length), c.amount);
    }
}

TEST(OvrInfoDialogRules, TheTypeChoice)
{
    // The number of types offered is pinned, so adding or removing one has to be followed here.
    EXPECT_EQ(CorrectableOverstepTypes().size(), 61u);
    // The entry text ends with a blank, which counts when the text of the type box is compared
    // with it.
    EXPECT_EQ(OverstepTypeEntryText(1), L"Уш ");
    // The bit 0x1000000 on a type shows in the entry as " м " after the short name.
    EXPECT_EQ(OverstepTypeEntryText(5 | 0x1000000), GetOverstepTypeShortName(5 | 0x1000000) + L" м ");
}
} // namespace
