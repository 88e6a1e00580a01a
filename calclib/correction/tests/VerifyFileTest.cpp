// The phasing tests of a ride file over test-kit rides whose gauge and plan channels carry one shared irregular
// signal, each channel displaced as a test asks.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>

#include "baselib/folders/tests/FileBytes.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/correction/VVerifyFileList.h"
#include "calclib/correction/VVerifyParameter.h"
#include "calclib/correction/VVerifyReport.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VDetectOptions.h"

namespace fs = std::filesystem;

namespace
{
// The first four codes are the gauge group and the last four the plan group. Write fills them all,
// so a test between two of them correlates the shared signal rather than whatever the generated
// ride held.
const std::vector<std::int32_t> CHANNELS{PRM_WIDTH, PRM_WIDTH_FRONT, PRM_WIDTH_BACK, PRM_PPR_WIDTH,
                                         PRM_LEVEL, PRM_CURV,        PRM_RICH_LEFT,  PRM_RICH_RIGHT};

// An irregular signal without a period, so that only the true displacement correlates fully.
float Signal(std::int64_t i)
{
    // The index is signed because a displaced channel asks for frames before the start: with a
    // displacement of 10, frame 0 takes the signal at -10.
    const double x = static_cast<double>(i);
    return static_cast<float>(std::sin(x * 0.071) + 0.6 * std::sin(x * 0.193 + 1.0) + 0.3 * std::sin(x * 0.0113));
}

// A small part of each channel of its own, so that no two channels are identical.
float Own(std::int32_t code, std::uint64_t i)
{
    // The amplitude of 0.05 is small beside the signal's, so two aligned channels correlate at
    // about 0.998: enough for the 0.99 texts below, yet never a perfect match. The part depends on
    // the undisplaced frame, so it does not move with the signal.
    return 0.05f * static_cast<float>(std::sin(static_cast<double>(i) * (0.3 + 0.01 * code)));
}

class VerifyFile : public testing::Test
{
protected:
    void SetUp() override
    {
        // The options are shared by the whole process and some tests change them, so every test
        // starts again from the defaults.
        VCalcOptions::Instance().SetDefaults();
        VCalcOptions::SetInitialized();
        VDetectOptions::Instance().SetDefaults();
        // This value makes PRM_WIDTH the gauge reference. The plan reference stays at its default,
        // which the tests below expect to be the curvature.
        VDetectOptions::Instance().GetVar(L"WIDTH_SOURCE").SetValue(L"стандарт");
        // With one metre a frame, shifts in frames and in metres have the same number, as in "-10
        // (-10 м)".
        ride.SetStep(1.0);
        ride.SetKilometres(100, {1000, 1000, 1000});
        for (std::int32_t code : {PRM_WIDTH_FRONT, PRM_WIDTH_BACK, PRM_PPR_WIDTH})
            ride.AddChannel(code);
    }

    // A ride file whose channels all carry the signal, each displaced by its frames (value at i = signal at i − d).
    fs::path Write(const std::string& name, const std::map<std::int32_t, std::int64_t>& displaced = {},
                   std::uint64_t frames = 0)
    {
        // Replaces the three kilometres by a single one of the given length. The layout stays in
        // the fixture's ride, so a later call with 0 frames would keep it.
        if (frames > 0)
            ride.SetKilometres(100, {static_cast<double>(frames)});
        const fs::path path = folder.Path() / name;
        ride.Write(path);
        // The generated file is opened again for writing and only the values of its channels are
        // replaced. The data set is local, so it is gone before a test opens the returned path.
        VDataSet data;
        // The function returns a value, so the fatal ASSERT macros cannot be used here; a failure
        // is recorded and the code runs on.
        EXPECT_TRUE(data.Open(platform::ToWide(path), VFileOpenMode::ReadWrite));
        for (std::int32_t code : CHANNELS)
        {
            EXPECT_TRUE(data.Load(code)) << code;
            VParameter& channel = data.GetParameter(code);
            const auto found = displaced.find(code);
            const std::int64_t d = found == displaced.end() ? 0 : found->second;
            for (std::uint64_t i = 0; i < channel.GetCount(); ++i)
                channel.GetItem(i) = Signal(static_cast<std::int64_t>(i) - d) + Own(code, i);
            // Values written through GetItem are set directly in the channel, so the change has to
            // be announced before Save.
            data.MarkChanged(code);
        }
        EXPECT_TRUE(data.Save(L"")) << WStringToUtf8(data.GetLastError());
        return path;
    }

    // The verification shares ownership of the data set. A test that keeps its own pointer
    // therefore sees corrections in memory, without saving the ride.
    std::shared_ptr<VDataSet> Open(const fs::path& path)
    {
        auto data = std::make_shared<VDataSet>();
        EXPECT_TRUE(data->Open(platform::ToWide(path), VFileOpenMode::Read));
        return data;
    }

    TempFolder folder;
    testkit::VSyntheticRide ride;
};

// The reference of each group is left out of the tested channels, so four channels give three
// tests. The second case also shows that an unknown plan setting falls back to the curvature.
TEST_F(VerifyFile, ARideGetsThreeGaugeAndThreePlanTestsAgainstTheConfiguredReferences)
{
    struct Case
    {
        const wchar_t* width;
        const wchar_t* plan;
        std::vector<std::wstring> titles;
    };
    const auto name = [](std::int32_t a, std::int32_t b)
    { return L"Фазировка параметра '" + GetParameterDisplayName(a) + L"' относительно '" + GetParameterDisplayName(b) + L"'"; };
    const fs::path path = Write("ride.c4f");
    for (const Case& c : std::vector<Case>{
             {L"сзади", L"уровень",
              {name(PRM_WIDTH, PRM_WIDTH_BACK), name(PRM_WIDTH_FRONT, PRM_WIDTH_BACK), name(PRM_PPR_WIDTH, PRM_WIDTH_BACK),
               name(PRM_CURV, PRM_LEVEL), name(PRM_RICH_LEFT, PRM_LEVEL), name(PRM_RICH_RIGHT, PRM_LEVEL)}},
             {L"стандарт", L"что-то",
              {name(PRM_WIDTH_FRONT, PRM_WIDTH), name(PRM_WIDTH_BACK, PRM_WIDTH), name(PRM_PPR_WIDTH, PRM_WIDTH),
               name(PRM_LEVEL, PRM_CURV), name(PRM_RICH_LEFT, PRM_CURV), name(PRM_RICH_RIGHT, PRM_CURV)}}})
    {
        SCOPED_TRACE(WStringToUtf8(c.width));
        // The options must be set before Load, which chooses the pairs; one written ride therefore
        // serves both cases.
        VDetectOptions::Instance().GetVar(L"WIDTH_SOURCE").SetValue(c.width);
        VDetectOptions::Instance().GetVar(L"PLAN_TRUSTED_DATA").SetValue(c.plan);
        VVerifyFileList list;
        list.Load(Open(path), nullptr);
        // Fatal, because the loop below indexes the expected titles by the list's count.
        ASSERT_EQ(list.GetCount(), c.titles.size());
        for (std::uint64_t i = 0; i < list.GetCount(); ++i)
        {
            EXPECT_EQ(list.GetItem(i).GetTitle(), c.titles[i]) << i;
            // Load only sets the tests up; the correlations wait for CalculatePending.
            EXPECT_TRUE(list.GetItem(i).IsPending());
        }
        EXPECT_EQ(list.GetOrientationText(), L"к.в.");
        EXPECT_EQ(list.GetDirectionText(), L"вперёд");
        EXPECT_EQ(list.GetDateText(), L"2025-05-14");
    }
}

// Follows one test through its whole life: quick calculation, full calculation, correction,
// reopening and the check of the corrected channel.
TEST_F(VerifyFile, ADisplacedChannelIsFoundCorrectedAndCheckedAgain)
{
    // The left alignment repeats the curvature 10 frames later.
    auto data = Open(Write("ride.c4f", {{PRM_RICH_LEFT, 10}}));
    VVerifyFileList list;
    list.Load(data, nullptr);
    // Items 0 to 2 are the gauge tests, 3 is the level and 4 the left alignment. The reference
    // stays in use to the end, so the list must not be loaded again in between.
    VVerifyFile& test = list.GetItem(4);
    ASSERT_EQ(test.GetTitle(), L"Фазировка параметра '" + GetParameterDisplayName(PRM_RICH_LEFT) + L"' относительно '" +
                                   GetParameterDisplayName(PRM_CURV) + L"'");
    // False asks for the correlation at the present position only, without a search for the best
    // shift.
    list.CalculatePending(nullptr, false);
    EXPECT_EQ(test.GetResult().status, VVerifyStatus::PrimaryOnly);
    EXPECT_TRUE(test.IsPending()) << "the full calculation is still offered";
    const std::wstring first = test.GetResult().comments[0];
    // A search with rfind from position 0 succeeds only at the start of the text, so this compares
    // a prefix and leaves the further digits open.
    EXPECT_EQ(first.rfind(L"Первоначальный коэффициент корреляции = 0.", 0), 0u) << WStringToUtf8(first);

    list.CalculatePending(nullptr, true);
    const auto& shifted = dynamic_cast<const VVerifyParameter&>(test);
    // The channel holds at frame i the signal of i - 10, so it has to move 10 frames towards the
    // start: the shift is negative.
    EXPECT_EQ(shifted.GetBestShift(), -10);
    EXPECT_EQ(test.GetResult().status, VVerifyStatus::Warning);
    EXPECT_EQ(test.GetResult().comments[1], L"Рекомендуемый сдвиг: -10 (-10 м) кадров");
    EXPECT_EQ(test.GetResult().comments[2].rfind(L"Потенциальный коэффициент корреляции = 0.99", 0), 0u);
    EXPECT_TRUE(test.IsCorrectable());
    // Item 4 is skipped; the channels of the other tests, the curvature included, were written
    // without displacement.
    for (std::uint64_t i : {0u, 1u, 2u, 3u, 5u})
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(list.GetItem(i).GetResult().status, VVerifyStatus::Passed);
        EXPECT_EQ(list.GetItem(i).GetResult().comments[1], L"Фазировка не требуется");
        EXPECT_FALSE(list.GetItem(i).IsCorrectable());
    }

    // Frame 100 moves by -10 to frame 90, so its value is kept before the correction overwrites
    // the channel.
    const float before = data->GetParameter(PRM_RICH_LEFT).GetItem(100);
    test.Correct(nullptr);
    EXPECT_FLOAT_EQ(data->GetParameter(PRM_RICH_LEFT).GetItem(90), before) << "moved 10 frames to the start";
    EXPECT_TRUE(data->IsChanged(PRM_RICH_LEFT));
    EXPECT_TRUE(data->IsChanged(PRM_CORRUPT));
    EXPECT_TRUE(data->IsChanged(PRM_HISTORY));
    // The correction sets the status at once, but the test stays pending until the new correlation
    // has been calculated.
    EXPECT_EQ(test.GetResult().status, VVerifyStatus::Passed);
    EXPECT_EQ(test.GetResult().comments[1], L"Проведена фазировка");
    EXPECT_FALSE(test.IsCorrectable());
    EXPECT_TRUE(test.IsPending());
    // The curvature is also the reference of items 3 and 5. It was not moved, so those tests keep
    // their results.
    list.MarkChanged();
    for (std::uint64_t i : {0u, 1u, 2u, 3u, 5u})
        EXPECT_FALSE(list.GetItem(i).IsPending()) << "only the corrected channel's test opens again: " << i;

    // The quick calculation is enough after a correction: it adds the new correlation as a fourth
    // comment.
    list.CalculatePending(nullptr, false);
    ASSERT_EQ(test.GetResult().comments.size(), 4u);
    EXPECT_EQ(test.GetResult().comments[3].rfind(L"Новый коэффициент корреляции = 0.99", 0), 0u)
        << WStringToUtf8(test.GetResult().comments[3]);
    const std::vector<std::wstring> checked = test.GetResult().comments;
    // Reopened by hand, since CalculatePending would otherwise have nothing to do. The repeated
    // result must not add a fifth comment.
    test.SetPending();
    list.CalculatePending(nullptr, false);
    EXPECT_EQ(test.GetResult().comments, checked) << "an unchanged correlation changes no text";
}

// The last constructor argument chooses the channel that a correction moves: 0 the tested one, 1
// its reference. The best shift is still given for the tested channel, so the reference moves by
// the opposite amount, +10.
TEST_F(VerifyFile, ASideOneCorrectionMovesTheReferenceTheOtherWay)
{
    auto data = Open(Write("ride.c4f", {{PRM_RICH_LEFT, 10}}));
    VVerifyParameter test(PRM_RICH_LEFT, PRM_CURV, data, 1);
    test.Calculate(nullptr, true);
    ASSERT_EQ(test.GetBestShift(), -10);
    const float curvature = data->GetParameter(PRM_CURV).GetItem(100);
    const float alignment = data->GetParameter(PRM_RICH_LEFT).GetItem(100);
    test.Correct(nullptr);
    EXPECT_FLOAT_EQ(data->GetParameter(PRM_CURV).GetItem(110), curvature) << "moved 10 frames to the end";
    EXPECT_FLOAT_EQ(data->GetParameter(PRM_RICH_LEFT).GetItem(100), alignment);
    EXPECT_TRUE(data->IsChanged(PRM_CURV));
    EXPECT_FALSE(data->IsChanged(PRM_RICH_LEFT));
    const VHistory& history = data->GetHistory();
    // Fatal, because the count is unsigned and subtracting 1 from 0 would wrap round.
    ASSERT_GT(history.GetCount(), 0u);
    // The record names the channel that was really moved first, so the pair is reversed against
    // the test's own title.
    EXPECT_EQ(history.GetItem(history.GetCount() - 1).text,
              L"Фазировка параметра '" + GetParameterDisplayName(PRM_CURV) + L"' относительно '" +
                  GetParameterDisplayName(PRM_RICH_LEFT) + L"': 10 кадров (10.0 метра)");
}

TEST_F(VerifyFile, ShortRidesAndShiftsAtTheWindowsEdge)
{
    struct Case
    {
        std::uint64_t frames;
        // A displacement of 250 frames is reported as an error in the data and offers no
        // correction, while a single frame is tolerated as needing none.
        std::int64_t displacement;
        VVerifyStatus status;
        const wchar_t* verdict;
    };
    // Metres at one frame a metre, one frame more than metres. A ride under 1000 frames cannot be correlated at all:
    // it is too short, not displaced (its correlations are all 0).
    for (const Case& c : std::vector<Case>{{499, 0, VVerifyStatus::Error, L"Слишком короткий файл"},
                                           {700, 0, VVerifyStatus::Error, L"Слишком короткий файл"},
                                           {3000, 250, VVerifyStatus::Error, L"Ошибка в измеренных данных"},
                                           {3000, 1, VVerifyStatus::Passed, L"Фазировка не требуется"}})
    {
        // The sums 499, 700, 3250 and 3001 all differ, so the trace identifies the case.
        SCOPED_TRACE(c.frames + c.displacement);
        VVerifyFileList list;
        list.Load(Open(Write("ride.c4f", {{PRM_RICH_LEFT, c.displacement}}, c.frames)), nullptr);
        list.CalculatePending(nullptr, true);
        const VVerifyResult result = list.GetItem(4).GetResult();
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.comments[1], c.verdict);
        EXPECT_FALSE(list.GetItem(4).IsCorrectable());
    }
}

TEST_F(VerifyFile, IdenticalChannelsAndChannelsThatDoNotLoad)
{
    auto data = Open(Write("ride.c4f"));
    // A channel against itself matches perfectly, which is taken as an error in the data and not
    // as a good result. Even the quick calculation settles it, so nothing stays pending.
    VVerifyParameter same(PRM_WIDTH, PRM_WIDTH, data, 0);
    same.Calculate(nullptr, false);
    EXPECT_EQ(same.GetResult().status, VVerifyStatus::Error);
    EXPECT_EQ(same.GetResult().comments[0], L"Ошибка в измеренных данных");
    EXPECT_FALSE(same.IsPending());

    // The ride is not given this channel. The status is known from construction on, and a full
    // calculation still ends with a text instead of an exception.
    VVerifyParameter missing(PRM_PPR_IZN_LEFT, PRM_WIDTH, data, 0);
    EXPECT_EQ(missing.GetResult().status, VVerifyStatus::NotLoaded);
    missing.Calculate(nullptr, true);
    EXPECT_EQ(missing.GetResult().comments[1], L"Рекомендуемый сдвиг: не посчитан");
}

TEST_F(VerifyFile, ARideThatDidNotOpenOrHasNoSpeedIsAnError)
{
    // Returns the text of the exception that Load throws, or "no error", and checks that a failed
    // Load leaves the list empty.
    const auto message = [](const std::shared_ptr<VDataSet>& data)
    {
        VVerifyFileList list;
        try
        {
            list.Load(data, nullptr);
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_EQ(list.GetCount(), 0u);
            return std::string(error.what());
        }
        return std::string("no error");
    };
    EXPECT_EQ(message(std::make_shared<VDataSet>()), "Не загружен файл.");
    auto speedless = Open(Write("ride.c4f"));
    ASSERT_TRUE(speedless->Load(PRM_SPEED));
    // The speed gets no frames but counts as loaded, so an empty channel is reported just like an
    // absent one.
    speedless->GetParameter(PRM_SPEED).Create(0, 1, 0.0f);
    speedless->GetParameter(PRM_SPEED).loaded = true;
    EXPECT_EQ(message(speedless), "В файле отсутствует параметр: " + WStringToUtf8(GetParameterDisplayName(PRM_SPEED)));
}

TEST_F(VerifyFile, TheCsvTableHasAResultAndACommentPerTest)
{
    VVerifyFileList list;
    // One displaced channel gives the table both a warning and passed tests.
    list.Load(Open(Write("ride.c4f", {{PRM_RICH_LEFT, 10}})), nullptr);
    list.CalculatePending(nullptr, true);
    const fs::path csv = folder.Path() / "verification.csv";
    ASSERT_TRUE(list.SaveCSV(platform::ToWide(csv)));
    const std::string text = ReadFileBytes(csv);
    // The file begins with the UTF-8 byte order mark.
    EXPECT_EQ(text.rfind("\xEF\xBB\xBF", 0), 0u);
    EXPECT_NE(text.find("Название теста"), std::string::npos);
    EXPECT_NE(text.find("Предупреждение"), std::string::npos);
    EXPECT_NE(text.find("стар. корр.:"), std::string::npos);
    EXPECT_NE(text.find("Тест успешно пройден"), std::string::npos);
}

TEST_F(VerifyFile, TheReportHasARowForAGoodAndADamagedRideAndAnErrorForABrokenOne)
{
    const fs::path good = Write("good.c4f");
    const fs::path damaged = Write("damaged.c4f", {{PRM_RICH_LEFT, 10}});
    // Kept to show afterwards that the report leaves the ride's bytes unchanged.
    const std::string goodBytes = ReadFileBytes(good);
    const fs::path page = folder.Path() / "report.html";
    VVerifyReport report(platform::ToWide(page));
    std::wstring error;
    // A ride that cannot be opened gives false and a text with its name, and the report still
    // accepts the next files.
    EXPECT_FALSE(report.AddFile(platform::ToWide(folder.Path() / "none.c4f"), nullptr, error));
    EXPECT_NE(error.find(L"none.c4f"), std::wstring::npos);
    ASSERT_TRUE(report.AddFile(platform::ToWide(good), nullptr, error)) << WStringToUtf8(error);
    ASSERT_TRUE(report.AddFile(platform::ToWide(damaged), nullptr, error)) << WStringToUtf8(error);
    ASSERT_TRUE(report.Finish());
    EXPECT_EQ(ReadFileBytes(good), goodBytes) << "nothing is saved into a ride";
    // The first three bytes are the byte order mark and are cut off before the conversion.
    const std::wstring html = Utf8ToWString(ReadFileBytes(page).substr(3));
    EXPECT_NE(html.find(L"<title>Оценка качества файлов</title>"), std::wstring::npos);
    EXPECT_EQ(html.find(L"<thead>"), html.rfind(L"<thead>")) << "one head";
    const std::size_t goodRow = html.find(L"<td>good.c4f</td>");
    const std::size_t damagedRow = html.find(L"<td>damaged.c4f</td>");
    ASSERT_NE(goodRow, std::wstring::npos);
    ASSERT_NE(damagedRow, std::wstring::npos);
    // Rows follow the order of the AddFile calls, so the text between the two names belongs to the
    // good ride and the rest to the damaged one.
    const std::wstring goodText = html.substr(goodRow, damagedRow - goodRow);
    const std::wstring damagedText = html.substr(damagedRow);
    EXPECT_EQ(goodText.find(L"Рекомендуемый сдвиг"), std::wstring::npos);
    EXPECT_NE(damagedText.find(L"(Рекомендуемый сдвиг: -10 (-10 м) кадров)"), std::wstring::npos);
    EXPECT_NE(goodText.find(L"<td>2025-05-14</td><td>ЦНИИ-4</td>"), std::wstring::npos);
    EXPECT_NE(goodText.find(L"<td>к.в.</td><td>вперёд</td><td>3000</td>"), std::wstring::npos);
}
} // namespace
