// The curve attribute actions on the model curves of a synthetic ride: what the user chooses or types reaches the
// curve, the ride file and the user's comment file.

#include <gtest/gtest.h>

#include <boost/lexical_cast.hpp>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/threads/tests/VTestThread.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/MarkedCurves.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/situation/VCurveList.h"
#include "grlib/actions/VCurveActions.h"
#include "grlib/actions/VCurveAttributeActions.h"
#include "grlib/actions/VCurveCommentList.h"
#include "grlib/actions/tests/TestUi.h"

using testkit::VSyntheticRide;

namespace
{
// Each test starts with a stored ride whose measured and model curves are both loaded into data.
// Tests may replace data by a newly opened set to look at what was saved.
class CurveAttributes : public testing::Test
{
protected:
    void SetUp() override
    {
        VDetectOptions::SetInitialized();
        VCalcOptions::SetInitialized();
        path = folder.Path() / testkit::RideFileName;
        ride.Write(path);
        {
            // This local hides the member of the same name and is destroyed at the end of the
            // block, before the file is opened again for the tests. ASSERT can be used here since
            // SetUp returns nothing, and a failure keeps the test body from running.
            VDataSet data;
            ASSERT_TRUE(data.Open(platform::ToWide(path), VFileOpenMode::ReadWrite));
            ASSERT_TRUE(data.Load(PRM_ABS_COORD));
            testkit::MarkPassportCurves(data, ride, ride.GetCurves());
            data.MarkChanged(PRM_CURVE_MARKS);
            data.MarkChanged(PRM_MODEL_CURVES);
            ASSERT_TRUE(data.Save(std::wstring())) << data.GetLastError();
        }
        data = Open(VFileOpenMode::ReadWrite);
    }

    std::shared_ptr<VDataSet> Open(VFileOpenMode mode) const
    {
        auto opened = std::make_shared<VDataSet>();
        EXPECT_TRUE(opened->Open(platform::ToWide(path), mode)) << opened->GetLastError();
        EXPECT_TRUE(opened->Load(PRM_ABS_COORD));
        EXPECT_TRUE(opened->Load(PRM_CURVE_MARKS));
        EXPECT_TRUE(opened->Load(PRM_MODEL_CURVES));
        return opened;
    }

    // Looks the curve up through data on each call, so after data is replaced by a reopened ride
    // the same call reads the stored curve.
    VCurve& Model(std::uint64_t i) const { return data->GetCurveList(PRM_MODEL_CURVES).GetItem(i); }

    // A final line break gives no extra empty line, while an empty line in the middle would be
    // returned. A file that can't be opened gives an empty list.
    std::vector<std::string> FileLines(const std::filesystem::path& file) const
    {
        std::ifstream stream(file);
        std::vector<std::string> lines;
        for (std::string line; std::getline(stream, line);)
            lines.push_back(line);
        return lines;
    }

    TempFolder folder;
    VSyntheticRide ride;
    std::filesystem::path path;
    // Declared after the folder and so destroyed before it: the fixture lets go of the ride before
    // the folder that holds its file goes away.
    std::shared_ptr<VDataSet> data;
};
} // namespace

// Goes through a cancel first and a choice second, since the change flag has to stay clear after
// the one and be set after the other.
TEST_F(CurveAttributes, TheChosenStatusIsSavedWithTheModelCurve)
{
    auto select = std::make_shared<VAnsweringSelectItemDialog>();
    VSetCurveStatusAction status(data, select, L"Присвоить статус");
    EXPECT_FALSE(status.IsEnabled()) << "no model curve is active";
    data->GetCurveList(PRM_MODEL_CURVES).SetActiveCurve(1);
    ASSERT_TRUE(status.IsEnabled());
    // Lies outside the five offered statuses and is set directly on the curve, which leaves the
    // change flag clear.
    Model(1).SetStatus(7);

    select->answer = -1;
    status.Execute();
    EXPECT_EQ(select->preselected, L"Не оценивалась") << "an unknown status shows as the first";
    EXPECT_EQ(select->items.size(), 5u);
    EXPECT_EQ(select->captions.back(), L"Установить статус кривой");
    EXPECT_EQ(Model(1).GetStatus(), 7) << "a cancel changes nothing";
    EXPECT_FALSE(data->IsChanged(PRM_MODEL_CURVES));

    // The position in the list is the stored status: answer 2 gives status 2.
    select->answer = 2;
    status.Execute();
    EXPECT_EQ(Model(1).GetStatus(), 2);
    ASSERT_TRUE(data->IsChanged(PRM_MODEL_CURVES));
    data->GetCurveList(PRM_MODEL_CURVES).ReleaseActiveCurve();
    ASSERT_TRUE(data->Save(std::wstring())) << data->GetLastError();
    // Replaces the edited data set, so the last check reads the status from the file and not from
    // memory.
    data = Open(VFileOpenMode::Read);
    EXPECT_EQ(Model(1).GetStatus(), 2);
}

// The cases run in order on one action and one curve, so each starts with the comment and the
// stored list left by the case before.
TEST_F(CurveAttributes, CommentsComeFromTheFixedListTheUsersFileOrTheKeyboard)
{
    const auto file = folder.Path() / ".curve_comments";
    {
        std::ofstream stream(file);
        // The empty line between the two comments is not a comment: it is neither counted among
        // the choices nor found in the file at the end.
        stream << "Старый мост\n\nОграничение\n";
    }
    auto select = std::make_shared<VAnsweringSelectItemDialog>();
    auto input = std::make_shared<VAnsweringInputDialog>();
    data->GetCurveList(PRM_MODEL_CURVES).SetActiveCurve(0);
    {
        VSetCurveCommentAction comment(data, select, input, std::make_unique<VCurveCommentList>(file), L"Комментарий");
        ASSERT_TRUE(comment.IsEnabled());
        struct Case
        {
            const char* what;
            std::int64_t choice;
            std::wstring typed;
            std::wstring comment;
        };
        // The choices: six fixed comments, the two stored ones in byte order, "Другое".
        const std::vector<Case> cases = {
            {"a fixed comment", 5, L"", L"Сложная кривая"},
            {"a stored comment without typing", 7, L"", L"Старый мост"},
            {"typed again what is stored", 8, L"Ограничение", L"Ограничение"},
            {"typed anew", 8, L"Кривая у переезда", L"Кривая у переезда"},
        };
        // Positions 0 to 5 are the fixed comments, 6 is "Ограничение", 7 is "Старый мост" and 8 is
        // "Другое", which alone opens the input dialog. The new comment typed in the last case
        // would move "Другое" to 9, so a further case would need another number.
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.what);
            select->answer = c.choice;
            input->answer = c.typed;
            // The dialog's captions add up over the cases, so each case compares with the count
            // before it: one more when something is typed, none otherwise.
            const std::size_t asked = input->captions.size();
            comment.Execute();
            EXPECT_EQ(Model(0).GetComment(), c.comment);
            EXPECT_EQ(input->captions.size(), asked + (c.typed.empty() ? 0 : 1));
        }
        EXPECT_EQ(select->items.back(), L"Другое");
        // This is the comment set by the third case, as the dialog showed it when the fourth case
        // opened it.
        EXPECT_EQ(select->preselected, L"Ограничение") << "the curve's comment is preselected";
        EXPECT_TRUE(data->IsChanged(PRM_MODEL_CURVES));
    }
    // Read after the action and the list it owns are destroyed. The fixed comment isn't in the
    // file, the one typed again is there once, and the lines are in byte order.
    EXPECT_EQ(FileLines(file), (std::vector<std::string>{"Кривая у переезда", "Ограничение", "Старый мост"}));
}

TEST_F(CurveAttributes, ALongCommentFileLineIsReadWholeAndTheLinesAfterItStay)
{
    const auto file = folder.Path() / ".curve_comments";
    {
        std::ofstream stream(file);
        // The second line is far longer than a usual line buffer and ends in a carriage return and
        // a line feed. The expected set has neither character, so the carriage return must not
        // become part of the comment.
        stream << "Первый\n" << std::string(5000, 'x') << "\r\nПоследний\n";
    }
    const std::set<std::string> expected{"Первый", std::string(5000, 'x'), "Последний"};
    {
        VCurveCommentList comments(file);
        EXPECT_EQ(comments.GetComments(), expected);
    }
    // A new list reads the file after the first one is destroyed, so a line cut or split on
    // writing would show here.
    EXPECT_EQ(VCurveCommentList(file).GetComments(), expected) << "written back whole";
}

// Two lists open on one file, as two programs of the user, keep each other's comments: each added one goes to the
// file merged with what the other added meanwhile, also when both add at once, and each list offers the other's
// comments it met.
TEST_F(CurveAttributes, TwoListsOnOneFileKeepEachOthersComments)
{
    const auto file = folder.Path() / "комментарии кривых";
    {
        VCurveCommentList first(file);
        VCurveCommentList second(file);
        first.Add(L"Первый");
        second.Add(L"Второй");
        // The second list was opened before the first one added its comment, so it can know
        // "Первый" only from reading the file again while adding its own.
        EXPECT_EQ(second.GetComments(), (std::set<std::string>{"Второй", "Первый"}));
    }
    EXPECT_EQ(FileLines(file), (std::vector<std::string>{"Второй", "Первый"})) << "the first list's comment stays";

    constexpr int Each = 40;
    // Each thread makes a list of its own, so the two share only the file. The prefixes differ, so
    // no comment of one thread equals one of the other and none is merged away as a duplicate.
    const auto addMany = [&](const std::wstring& prefix)
    {
        VCurveCommentList list(file);
        for (int i = 0; i < Each; ++i)
            list.Add(prefix + std::to_wstring(i));
    };
    VTestThread left(addMany, L"левый "), right(addMany, L"правый ");
    // Both threads have to end before the file is counted and before the variables that the lambda
    // holds by reference go out of scope.
    left.Join();
    right.Join();
    // Two comments from the first part and 40 from each thread make 82; a smaller number means
    // that one write replaced another.
    EXPECT_EQ(VCurveCommentList(file).GetComments().size(), 2u + 2 * Each)
        << "no comment of one list lost to the other";
}

// A file the system opens but refuses to read (a folder named like it, as a damaged disk or share refuses a read part
// way) is told, offers no comments and is left as it is: its first part is never written back over the whole.
TEST_F(CurveAttributes, ACommentFileNotReadToItsEndIsToldAndNotWrittenBack)
{
    const auto file = folder.Path() / ".curve_comments";
    std::filesystem::create_directory(file);
    // Made before the list, because the message is expected from reading the file and would
    // otherwise be missed.
    VLogCapture log;
    {
        VCurveCommentList comments(file);
        EXPECT_TRUE(comments.IsEmpty());
        comments.Add(L"Новый");
    }
    // The whole list of errors is compared, so the message has to appear exactly once, although a
    // comment is added and the list destroyed after the failed read.
    EXPECT_EQ(log.Texts(LogLevelError),
              std::vector<std::string>{"Не удалось прочитать комментарии кривых: " + file.string()});
    EXPECT_TRUE(std::filesystem::is_directory(file));
}

TEST_F(CurveAttributes, SpeedsTypedInSetOrUnsetEachCategory)
{
    auto properties = std::make_shared<VAnsweringPropertyDialog>();
    VSetCurveSpeedsAction speeds(data, properties, L"Установить скорости");
    data->GetCurveList(PRM_MODEL_CURVES).SetActiveCurve(0);
    // A copy: the changed speeds reach the curve only through SetSpeeds. Category 2 isn't offered
    // in the dialog and gets 55 to show that it is kept; category 4 gets 200 to show that an empty
    // field unsets it.
    VSpeeds given = Model(0).GetSpeeds();
    given.SetSpeed(2, 55);
    given.SetSpeed(4, 200);
    Model(0).SetSpeeds(given);
    // The number in a label isn't always the category's index plus one: "4. Сапсан" is index 4,
    // "10." is 11 and "12." is 13. A sign is accepted, so "+90" gives 90, while "-5", an empty
    // field and "7x" all leave the category unset.
    properties->edits = {{L" 1. Пассжирская", L"+90"},
                         {L" 2. Грузовая", L"-5"},
                         {L" 4. Сапсан", L""},
                         {L"12. Эксперимент", L"7x"},
                         {L"10. Грузовая до 120", L"65"}};
    speeds.Execute();
    EXPECT_EQ(properties->titles.back(), L"Скорости");
    EXPECT_EQ(properties->shown.size(), 12u);
    EXPECT_EQ(properties->shown.at(L" 4. Сапсан"), L"200");
    const VCurve& curve = Model(0);
    EXPECT_EQ(curve.GetSpeed(0).GetValue(), 90);
    EXPECT_FALSE(curve.GetSpeed(1).IsSet());
    EXPECT_FALSE(curve.GetSpeed(4).IsSet());
    EXPECT_FALSE(curve.GetSpeed(13).IsSet());
    EXPECT_EQ(curve.GetSpeed(11).GetValue(), 65);
    EXPECT_EQ(curve.GetSpeed(2).GetValue(), 55) << "a category not offered stays";
    EXPECT_TRUE(data->IsChanged(PRM_MODEL_CURVES));

    // The order's speeds: the passport's over the curve (120 km/h passenger at the first curve).
    VResetCurveSpeedsAction order(data, L"Установить скорости по приказу");
    ASSERT_TRUE(order.IsEnabled());
    // Replaces the 90 typed above by the 120 of the order, so speeds entered by hand don't survive
    // this action.
    order.Execute();
    EXPECT_EQ(Model(0).GetSpeed(0).GetValue(), 120);
    VResetAllCurvesSpeedsAction all(data, L"Установить скорости по приказу для всех кривых");
    ASSERT_TRUE(all.IsEnabled());
    all.Execute();
    // Curve 0 is the active one, so a speed at curve 1 shows that this action works on the whole
    // list.
    EXPECT_EQ(Model(1).GetSpeed(0).GetValue(), 100);
}

TEST_F(CurveAttributes, RadiiAreShownPerCircularPartAndABadOneChangesNothing)
{
    VCurveList& curves = data->GetCurveList(PRM_CURVE_MARKS);
    curves.SetActiveCurve(0);
    VCurve& curve = curves.GetItem(0);
    auto properties = std::make_shared<VAnsweringPropertyDialog>();
    VSetRadiusCurve radius(data, properties, L"Установить радиусы", PRM_CURVE_MARKS);
    ASSERT_TRUE(radius.IsEnabled());
    const VCurveMarks before = curve.GetPlanMarks();
    // The undo depth is kept as well as the marks: a step recorded before the text was read would
    // leave the marks equal but give the user an undo that does nothing.
    const std::size_t depth = curve.GetPlanUndoDepth();

    properties->edits = {{L"Радиус 1:", L"abc"}};
    // The error of the number conversion leaves Execute as it is. The dialog was already filled by
    // then, so the radius of 800 it offered can still be checked.
    EXPECT_THROW(radius.Execute(), boost::bad_lexical_cast);
    EXPECT_EQ(properties->shown, (std::map<std::wstring, std::wstring>{{L"Радиус 1:", L"800"}}));
    EXPECT_EQ(curve.GetPlanMarks(), before);
    EXPECT_EQ(curve.GetPlanUndoDepth(), depth);
    EXPECT_FALSE(data->IsChanged(PRM_CURVE_MARKS));

    // Six plan marks: two circular parts; a curvature of 0.5 is a straight.
    curve.SetPlanMark(1, {before[1].index, 0.5});
    curve.SetPlanMark(2, {before[2].index, 0.5});
    // The old last mark stays at position 3, and the two new ones follow 200 and 400 frames after
    // it. Four marks gave one radius field; six give two.
    curve.AddPlanMark(before[3].index + 200, 0.5);
    curve.AddPlanMark(before[3].index + 400, 0);
    // The edits still hold "abc". As the dialog isn't confirmed, the text must not be read and
    // Execute must not throw; only the fields shown matter here.
    properties->confirm = false;
    radius.Execute();
    EXPECT_EQ(properties->shown,
              (std::map<std::wstring, std::wstring>{{L"Радиус 1:", L"50000"}, {L"Радиус 2:", L"50000"}}));
}

TEST_F(CurveAttributes, TheCurveRefittedToARadiusIsConsistentAndTheRefitCanBeUndone)
{
    VCurveList& curves = data->GetCurveList(PRM_CURVE_MARKS);
    curves.SetActiveCurve(0);
    // A reference into the list, so the checks below see the curve as the action and then the undo
    // leave it, while plan and level are copies from before.
    const VCurve& curve = curves.GetItem(0);
    const VCurveMarks plan = curve.GetPlanMarks();
    const VCurveMarks level = curve.GetLevelMarks();
    auto properties = std::make_shared<VAnsweringPropertyDialog>();
    VSetRadiusCurve radius(data, properties, L"Установить радиусы", PRM_CURVE_MARKS);
    properties->edits = {{L"Радиус 1:", L"700"}};
    radius.Execute();
    EXPECT_EQ(properties->titles.back(), L"Радиусы");
    ASSERT_TRUE(curve.CheckMarksConsistent(true));
    EXPECT_NE(curve.GetPlanMarks(), plan);
    EXPECT_TRUE(data->IsChanged(PRM_CURVE_MARKS));

    VRestoreMarks undo(data, L"", PRM_CURVE_MARKS);
    // The refit may record more than one step, so the undo runs until it has none left. The level
    // marks have to come back too, not only the plan marks whose radius was typed.
    while (undo.IsEnabled())
        undo.Execute();
    EXPECT_EQ(curve.GetPlanMarks(), plan);
    EXPECT_EQ(curve.GetLevelMarks(), level);
}

TEST_F(CurveAttributes, ACurveOfTwoMarksBecomesALargeRadiusCurve)
{
    VCurveList& curves = data->GetCurveList(PRM_CURVE_MARKS);
    const auto& kit = ride.GetCurves().front();
    struct Case
    {
        const char* what;
        double from;
        double to;
        std::size_t planMarks;
    };
    // The first case has the kit's curve under its marks and has to become a full curve of four
    // marks. The second spans only 14 m, from 15 m to 1 m before the end, and has to keep its two
    // marks.
    const std::vector<Case> cases = {
        {"over the kit's curve", kit.start, kit.End(), 4},
        {"within the last 20 m of the ride", ride.GetLength() - 15, ride.GetLength() - 1, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        curves.Clear();
        VCurve two;
        // Both marks start at 1, so the ends found at 0 after the action were set by it, also
        // where the number of marks stays at two.
        two.AddPlanMark(ride.GetFrame(c.from), 1);
        two.AddPlanMark(ride.GetFrame(c.to), 1);
        curves.Append(two);
        curves.SetActiveCurve(0);
        VMarkAsBRC brc(data, L"Разметить как кривую большого радиуса", PRM_CURVE_MARKS);
        ASSERT_TRUE(brc.IsEnabled());
        brc.Execute();
        const VCurve& curve = curves.GetItem(0);
        ASSERT_EQ(curve.GetPlanMarks().size(), c.planMarks);
        EXPECT_EQ(curve.GetPlanMarks().front().value, 0);
        EXPECT_EQ(curve.GetPlanMarks().back().value, 0);
        EXPECT_TRUE(data->IsChanged(PRM_CURVE_MARKS));
        if (c.planMarks == 4)
        {
            EXPECT_EQ(curve.GetLevelMarks().size(), 4u);
            // Mark 1 is the first of the circle. With the kit's radius of 800 m, 15 percent allows
            // 680 to 920 m, as the radius is fitted to the measured curve.
            EXPECT_NEAR(CurvatureToRadius(curve.GetPlanMarks()[1].value), kit.radius, 0.15 * kit.radius);
            // With four marks the curve is no longer one of two, so the action can't be run on its
            // own result.
            EXPECT_FALSE(brc.IsEnabled());
        }
    }
}
