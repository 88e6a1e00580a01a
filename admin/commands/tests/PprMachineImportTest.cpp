// The PPR machine's data imported into a test-kit ride from a small PPR server on loopback, and read back from the
// saved file.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "admin/commands/PprFrameValues.h"
#include "admin/commands/PprMachineImport.h"
#include "baselib/folders/VFileName.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/progress/tests/VQuietProgress.h"
#include "baselib/strlib/Strings.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/joints/tests/VTestReplyServer.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/signal/VZazor.h"

using testkit::VSyntheticRide;

namespace
{
// Shared length of the ride and the series: SetUp lays out FRAMES - 1 = 199 metres, which at a
// step of 1 gives frames 0 to 199, and WriteRide asserts that count. Change it and the gap frames
// and joint-bar coordinates used below must still fit inside the ride.
constexpr std::uint64_t FRAMES = 200;
constexpr std::size_t LEFT_JOINT_BAR = 13;
constexpr std::size_t RIGHT_JOINT_BAR = 14;

// Keeps the last title set, so a test can compare it after the import has returned.
class VTitledProgress : public VQuietProgress
{
public:
    void SetTitle(const std::wstring& text) override { title = text; }
    std::wstring title;
};

// The series code is a 16-bit little-endian number in bytes 6 and 7 of the request: 1024 (0x0400)
// arrives as 0x00, 0x04. A request too short to hold it makes at() throw.
std::uint16_t RequestCode(const VBytes& request)
{
    return static_cast<std::uint16_t>(request.at(6) | (request.at(7) << 8));
}

// A series that differs at every frame, so a swapped, shifted or truncated one shows up in a
// comparison. Ramp(0.5f) runs from 0 at frame 0 to 99.5 at frame 199.
std::vector<float> Ramp(float step)
{
    std::vector<float> values(FRAMES);
    for (std::uint64_t i = 0; i < FRAMES; ++i)
        values[i] = static_cast<float>(i) * step;
    return values;
}

// Positive values at the frames given, 0 elsewhere.
std::vector<float> Gaps(const std::map<std::uint64_t, float>& gaps)
{
    // Keys must be below FRAMES, because the vector is indexed without a bounds check.
    std::vector<float> values(FRAMES, 0.0f);
    for (const auto& [frame, value] : gaps)
        values[frame] = value;
    return values;
}

// Reads in binary mode so the before and after snapshots compare byte for byte. A file that cannot
// be opened gives an empty string, not an error.
std::string Bytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each test fills the two maps with the machine's series, writes the ride, starts a server that
// answers from the maps, runs the import, then reopens the saved file to check it. Codes absent
// from the maps are answered with zeros, so a test lists only the series it cares about.
class PprMachineImport : public testing::Test
{
protected:
    void SetUp() override
    {
        // The options are a singleton that outlives a test, so the defaults are put back here;
        // otherwise the phasing switch or server address of one test would carry over into the
        // next.
        VCalcOptions::Instance().SetDefaults();
        VCalcOptions::SetInitialized();
        trip.SetKilometres(100, {static_cast<double>(FRAMES - 1)}); // one frame a metre
        trip.SetStep(1);
    }

    // The answer of a request: the series of its code, or a constant 0 over the ride.
    VTestReply Answer(const VBytes& request) const
    {
        // The integer series are looked up first, so a code present in both maps would be answered
        // from ints.
        const std::uint16_t code = RequestCode(request);
        if (auto found = ints.find(code); found != ints.end())
            return LengthPrefixed(ValueBytes(found->second));
        if (auto found = floats.find(code); found != floats.end())
            return LengthPrefixed(ValueBytes(found->second));
        return LengthPrefixed(ValueBytes(std::vector<float>(FRAMES, 0.0f)));
    }

    // The test-kit ride written with the PPR codes of one PPR file, frame codes 0, 1, 2, ...
    void WriteRide()
    {
        // Overwrites the file at path, so the tests that loop over cases start each one from a
        // ride without the blocks and history of the previous import.
        trip.Write(path);
        VDataSet ride;
        // A failed ASSERT leaves only this helper, which is why it returns void; the calling test
        // carries on.
        ASSERT_TRUE(ride.Open(platform::ToWide(path), VFileOpenMode::Read)) << WStringToUtf8(ride.GetLastError());
        ASSERT_EQ(ride.GetFrameCount(), FRAMES);
        VUlongParameter& files = ride.GetUlongParameter(PRM_PPR_FILE_CODE);
        VUlongParameter& frames = ride.GetUlongParameter(PRM_PPR_KADR_CODE);
        files.Create(FRAMES, 0, 7);
        frames.Create(FRAMES, 0, 0);
        // Frame code i on ride frame i makes the machine's numbering equal to the ride's, so a
        // value sent at position 20 is expected at ride frame 20 unless phasing moves it.
        for (std::uint64_t i = 0; i < FRAMES; ++i)
            frames.GetItem(i) = static_cast<std::uint32_t>(i);
        // Both blocks were filled through references, so they are marked as changed by hand before
        // the save.
        ride.MarkChanged(PRM_PPR_FILE_CODE);
        ride.MarkChanged(PRM_PPR_KADR_CODE);
        ASSERT_TRUE(ride.Save(platform::ToWide(path))) << WStringToUtf8(ride.GetLastError());
    }

    // Points the options at this server's own port just before the import. A test that needs
    // another address has to set the options itself, as this would overwrite it with loopback.
    bool Import(const VTestReplyServer& server, std::chrono::milliseconds limit = PPR_EXCHANGE_LIMIT)
    {
        VCalcOptions::Instance().GetVar(L"PPR_SERVER_ADDRESS").SetValue(L"127.0.0.1");
        VCalcOptions::Instance().GetVar(L"PPR_SERVER_PORT").SetValue(std::to_wstring(server.Port()));
        return ImportPprData(VFileName(platform::ToWide(path)), progress, limit);
    }

    // Texts come in stored order, so back() is the newest entry.
    std::vector<std::wstring> History(VDataSet& ride)
    {
        EXPECT_TRUE(ride.Load(PRM_HISTORY));
        std::vector<std::wstring> texts;
        for (std::uint64_t i = 0; i < ride.GetHistory().GetCount(); ++i)
            texts.push_back(ride.GetHistory().GetItem(i).text);
        return texts;
    }

    // Frames are returned in the order of the stored records, and the tests compare that order as
    // well.
    static std::vector<std::int64_t> GapFrames(VDataSet& ride, std::int32_t code)
    {
        EXPECT_TRUE(ride.Load(code));
        std::vector<std::int64_t> frames;
        for (const VZazor& gap : ride.GetZazorList(code).GetRecords())
            frames.push_back(gap.index);
        return frames;
    }

    // Declared before path, whose initialiser uses it: members are initialised in declaration
    // order.
    TempFolder folder;
    std::filesystem::path path = folder.Path() / testkit::RideFileName;
    VSyntheticRide trip;
    std::map<std::uint16_t, std::vector<float>> floats;
    std::map<std::uint16_t, std::vector<std::int32_t>> ints;
    VTitledProgress progress;
    VLogCapture log;
};

// The count is asserted first because the loop reads the parameter by the indices of expected. The
// loop stops at the first differing frame, and the trace names the parameter, which matters when
// one test checks several.
void ExpectSeries(VDataSet& ride, std::int32_t code, const std::vector<float>& expected)
{
    SCOPED_TRACE(WStringToUtf8(GetParameterDisplayName(code)));
    ASSERT_TRUE(ride.Load(code));
    const VParameter& parameter = ride.GetParameter(code);
    ASSERT_EQ(parameter.GetCount(), expected.size());
    for (std::uint64_t i = 0; i < expected.size(); ++i)
        ASSERT_FLOAT_EQ(parameter.GetItem(i), expected[i]) << "frame " << i;
}
} // namespace

TEST_F(PprMachineImport, StoresTheVaryingSeriesAndLeavesTheConstantOnesUnwritten)
{
    // With phasing off the gaps must stay at the frames the server gave, and no shift lines are
    // added to the history.
    VCalcOptions::Instance().GetVar(L"SHIFT_ZAZOR_PPR").SetValue(L"Нет");
    // One answer feeds three blocks: the short, mid and long right-rail unevenness are all
    // compared with this ramp below.
    floats[1024] = Ramp(0.5f);
    floats[1027] = std::vector<float>(FRAMES, 4.0f); // constant: left unevenness not written
    floats[1052] = Ramp(0.001f);
    // The three values cover the rounding cases: 12.5 is a tie and becomes 13, 7.4 goes down to 7,
    // and 0.6 goes up to 1 instead of vanishing.
    floats[1050] = Gaps({{20, 12.5f}, {60, 7.4f}, {100, 0.6f}});
    std::vector<std::int32_t> lsf(FRAMES);
    for (std::uint64_t i = 0; i < FRAMES; ++i)
        lsf[i] = static_cast<std::int32_t>(i % 3);
    ints[1030] = lsf;
    WriteRide();
    // The handler reads the maps through this, so they are filled before the server is made. The
    // same pattern is used in the other tests.
    VTestReplyServer server(8, [this](const VBytes& request) { return Answer(request); });

    ASSERT_TRUE(Import(server));
    EXPECT_EQ(progress.title, L"Загрузка данных с машины ППР");

    VDataSet ride;
    ride.Open(platform::ToWide(path), VFileOpenMode::Read);
    for (std::int32_t code : {PRM_NER_SHORT_RIGHT, PRM_NER_MID_RIGHT, PRM_NER_LONG_RIGHT})
        ExpectSeries(ride, code, Ramp(0.5f));
    ExpectSeries(ride, PRM_EQUIVALENT_CONICITY, Ramp(0.001f));
    ASSERT_TRUE(ride.Load(PRM_LSF_NAME_RIGHT));
    EXPECT_EQ(ride.GetUlongParameter(PRM_LSF_NAME_RIGHT).GetValues(),
              VParameterValues<std::uint32_t>(lsf.begin(), lsf.end()));
    // Values rounded, halves away from zero; frames of no gap give no record.
    ASSERT_TRUE(ride.Load(PRM_PPR_ZAZOR_RIGHT));
    const std::vector<VZazor>& gaps = ride.GetZazorList(PRM_PPR_ZAZOR_RIGHT).GetRecords();
    ASSERT_EQ(gaps.size(), 3u);
    EXPECT_EQ(gaps[0].index, 20);
    EXPECT_FLOAT_EQ(gaps[0].GetValue(), 13.0f);
    EXPECT_FLOAT_EQ(gaps[1].GetValue(), 7.0f);
    EXPECT_FLOAT_EQ(gaps[2].GetValue(), 1.0f);
    EXPECT_EQ(gaps[2].corrupt, 0);
    // Blocks that must not exist. PRM_NER_SHORT_LEFT was answered with a constant 4, the others
    // with the default zeros, so what counts is that the series does not vary, not that it is
    // zero.
    for (std::int32_t code : {PRM_NER_SHORT_LEFT, PRM_STEP_VERTICAL_RIGHT, PRM_PPR_TEMP_LEFT, PRM_LSF_INDEX_RIGHT,
                              PRM_PPR_ZAZOR_LEFT, PRM_BALLAST_ARM_RIGHT})
        EXPECT_FALSE(ride.HasBlock(code)) << WStringToUtf8(GetParameterDisplayName(code));
    EXPECT_EQ(History(ride).back(), L"Загрузка данных с машины ППР");
}

// Code 1024, which fills the right-rail blocks in the test above, must land on the left rail here,
// and 1027 on the right. The two ramps differ in sign and slope, so an import that did not swap
// them would fail both checks.
TEST_F(PprMachineImport, AReversedCarAsksForTheOtherRailsSeries)
{
    VCalcOptions::Instance().GetVar(L"SHIFT_ZAZOR_PPR").SetValue(L"Нет");
    trip.SetDrivenBackwards(true); // direction of movement -1, speed positive
    floats[1024] = Ramp(0.5f);
    floats[1027] = Ramp(-0.25f);
    WriteRide();
    VTestReplyServer server(8, [this](const VBytes& request) { return Answer(request); });

    ASSERT_TRUE(Import(server));

    VDataSet ride;
    ride.Open(platform::ToWide(path), VFileOpenMode::Read);
    ExpectSeries(ride, PRM_NER_SHORT_LEFT, Ramp(0.5f));
    ExpectSeries(ride, PRM_NER_LONG_RIGHT, Ramp(-0.25f));
}

// Each rail's gaps move by that rail's own shift to the joint-bar marks, while the conicity series
// moves by the mean of the shifts. The history must list the shifts after the title of the import.
TEST_F(PprMachineImport, PhasesTheGapsOntoTheJointBarsAndTheOtherSeriesByTheMeanShift)
{
    struct Case
    {
        const char* name;
        std::map<std::uint64_t, float> right;
        std::map<std::uint64_t, float> left;
        std::vector<std::int64_t> rightAfter;
        std::vector<std::int64_t> leftAfter;
        // Shift in frames expected for the series other than gaps. With both rails it comes from
        // (3 - 2) / 2 = 0.5, which ends up as 0; with the right rail alone it is that rail's 3, so
        // a rail without gaps does not pull the mean down.
        std::int64_t mean;
        std::vector<std::wstring> lines;
    };
    const std::wstring right = L"Фазировка зазоров ППР и накладок (" +
                               GetParameterDisplayName(PRM_PPR_ZAZOR_RIGHT) + L"). Сдвиг на 3 кадра.";
    const std::wstring left = L"Фазировка зазоров ППР и накладок (" + GetParameterDisplayName(PRM_PPR_ZAZOR_LEFT) +
                              L"). Сдвиг на -2 кадра.";
    // Right-rail gaps at 20, 60 and 100 face marks at 23, 63 and 103, hence +3; left-rail gaps at
    // 50 and 90 face marks at 48 and 88, hence -2. In the last case the gap at 160 is 57 frames
    // from the nearest right-rail mark, at 103.
    const std::vector<Case> cases = {
        {"both rails", {{20, 10}, {60, 10}, {100, 10}}, {{50, 8}, {90, 8}}, {23, 63, 103}, {48, 88}, 0,
         {right, left, L"Привязка параметров ППР к номеру кадра. Сдвиг на 0 кадров."}},
        {"right rail only", {{20, 10}, {60, 10}, {100, 10}}, {}, {23, 63, 103}, {}, 3,
         {right, L"Привязка параметров ППР к номеру кадра. Сдвиг на 3 кадра."}},
        // Gaps too far from every mark: no shift, yet the line of the stored series.
        {"no mark in reach", {{160, 10}}, {}, {160}, {}, 0,
         {L"Привязка параметров ППР к номеру кадра. Сдвиг на 0 кадров."}},
    };
    VCalcOptions::Instance().GetVar(L"SHIFT_ZAZOR_PPR").SetValue(L"Да");
    // At one frame a metre the coordinate of a mark is also its frame number, so 23.0 matches
    // frame 23 in the cases.
    for (double at : {23.0, 63.0, 103.0})
        trip.AddOpMark({at, {RIGHT_JOINT_BAR}});
    for (double at : {48.0, 88.0})
        trip.AddOpMark({at, {LEFT_JOINT_BAR}});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The map is shared by all cases; without clearing it the left-rail gaps of the first case
        // would still be answered in the second.
        floats.clear();
        floats[1050] = Gaps(c.right);
        if (!c.left.empty())
            floats[1051] = Gaps(c.left);
        floats[1052] = Ramp(0.001f);
        WriteRide();
        VTestReplyServer server(8, [this](const VBytes& request) { return Answer(request); });

        ASSERT_TRUE(Import(server));

        VDataSet ride;
        ride.Open(platform::ToWide(path), VFileOpenMode::Read);
        EXPECT_EQ(GapFrames(ride, PRM_PPR_ZAZOR_RIGHT), c.rightAfter);
        if (c.left.empty())
            EXPECT_FALSE(ride.HasBlock(PRM_PPR_ZAZOR_LEFT));
        else
            EXPECT_EQ(GapFrames(ride, PRM_PPR_ZAZOR_LEFT), c.leftAfter);
        // Frame i is expected to hold the value of frame i - mean, and the frames before the start
        // repeat the value of frame 0. With a mean of 3, frame 10 holds 0.007 and frames 0 to 3
        // hold 0.
        std::vector<float> shifted = Ramp(0.001f);
        for (std::uint64_t i = 0; i < FRAMES; ++i)
            shifted[i] = static_cast<float>(std::max<std::int64_t>(static_cast<std::int64_t>(i) - c.mean, 0)) * 0.001f;
        ExpectSeries(ride, PRM_EQUIVALENT_CONICITY, shifted);
        const std::vector<std::wstring> history = History(ride);
        // Guards the iterator arithmetic below, which steps back by one title plus the shift lines
        // and must not pass the beginning.
        ASSERT_GE(history.size(), c.lines.size() + 1);
        EXPECT_EQ(std::vector<std::wstring>(history.end() - static_cast<std::ptrdiff_t>(c.lines.size()) - 1,
                                            history.end()),
                  [&]
                  {
                      std::vector<std::wstring> wanted = {L"Загрузка данных с машины ППР"};
                      wanted.insert(wanted.end(), c.lines.begin(), c.lines.end());
                      return wanted;
                  }());
    }
}

// The import must not save part of its results: the failure is placed at the last series, when
// 1024 has already arrived with data worth storing, and the file must still be identical.
TEST_F(PprMachineImport, AnAnswerOutOfBoundsOrASilentServerFailsAndLeavesTheRideFileAsItWas)
{
    struct Case
    {
        const char* name;
        VTestReply reply;
        std::string logged;
    };
    // The length passed with the first reply is one above the limit although the body holds just
    // 200 floats, so the refusal has to come from the announced length.
    const std::vector<Case> cases = {
        {"answer out of bounds", LengthPrefixed(ValueBytes(Ramp(1.0f)), PPR_MAX_ANSWER_LENGTH + 1),
         WStringToUtf8(L"Ответ сервера ППР длиннее допустимого")},
        {"no answer in time", VTestReply{{}, true, false}, ""},
    };
    VCalcOptions::Instance().GetVar(L"SHIFT_ZAZOR_PPR").SetValue(L"Да");
    floats[1024] = Ramp(0.5f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriteRide();
        const std::string before = Bytes(path);
        // Conicity is asked for last, after every other series came.
        VTestReplyServer server(8, [&](const VBytes& request)
                                { return RequestCode(request) == 1052 ? c.reply : Answer(request); });
        // Drops whatever was logged while the ride was written, so errors.front() is the first
        // error of the import.
        log.Reset();

        // The short limit keeps the silent-server case from waiting out the default one.
        EXPECT_FALSE(Import(server, std::chrono::milliseconds(300)));

        EXPECT_EQ(Bytes(path), before);
        const std::vector<std::string> errors = log.Texts(LogLevelError);
        // Two errors at least: the cause comes first and the general failure message last. rfind
        // with position 0 tests for a prefix, so the rest of each message is free to vary.
        ASSERT_GE(errors.size(), 2u);
        EXPECT_EQ(errors.front().rfind(c.logged, 0), 0u) << errors.front();
        EXPECT_EQ(errors.back().rfind(WStringToUtf8(L"Загрузка данных с машины ППР не выполнена"), 0), 0u)
            << errors.back();
    }
}

TEST_F(PprMachineImport, FramesBeyondTheMachinesAnswerAreStoredAsCorrupt)
{
    VCalcOptions::Instance().GetVar(L"SHIFT_ZAZOR_PPR").SetValue(L"Нет");
    // The machine's file ends after 150 frames: the frames beyond come with the missing flag.
    std::vector<float> conicity = Ramp(0.001f);
    // The server sends 150 values for a ride of 200 frames, so frames 150 to 199 have no value of
    // their own.
    conicity.resize(150);
    floats[1052] = conicity;
    std::vector<float> gaps = Gaps({{20, 5}});
    gaps.resize(150);
    floats[1050] = gaps;
    WriteRide();
    VTestReplyServer server(8, [this](const VBytes& request) { return Answer(request); });

    ASSERT_TRUE(Import(server));

    VDataSet ride;
    ride.Open(platform::ToWide(path), VFileOpenMode::Read);
    ASSERT_TRUE(ride.Load(PRM_EQUIVALENT_CONICITY));
    const VParameter& stored = ride.GetParameter(PRM_EQUIVALENT_CONICITY);
    // The first and last frames, and both sides of the boundary: 149 is the last frame with a
    // value, 150 the first without.
    for (std::uint64_t i : {0u, 149u, 150u, 199u})
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(stored.IsCorrupt(i), i >= 150);
        EXPECT_FLOAT_EQ(stored.GetItem(i), i >= 150 ? 0.0f : static_cast<float>(i) * 0.001f);
    }
    // The frames without an answer must not turn into gap records either.
    EXPECT_EQ(GapFrames(ride, PRM_PPR_ZAZOR_RIGHT), std::vector<std::int64_t>{20});
}

// Unlike a failed exchange, which makes the import return false, these conditions are raised as a
// runtime_error, before a single request is sent.
TEST_F(PprMachineImport, AConnectionThatCannotBeBuiltIsRaisedWithTheRideFileAsItWas)
{
    struct Case
    {
        const char* name;
        // When false the ride is written by trip alone, without the two PPR code blocks that
        // WriteRide adds.
        bool pprCodes;
        std::wstring address;
        std::wstring error;
    };
    const std::vector<Case> cases = {
        {"no PPR codes in the ride", false, L"127.0.0.1", L"Не загружены коды lsf."},
        {"no server address", true, L"", L"Необходимо указать в настройках адрес сервера ППР"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.pprCodes)
            WriteRide();
        else
            trip.Write(path);
        const std::string before = Bytes(path);
        VTestReplyServer server(8, [this](const VBytes& request) { return Answer(request); });
        // Set here and not through Import, which would replace the address of the case with
        // loopback.
        VCalcOptions::Instance().GetVar(L"PPR_SERVER_ADDRESS").SetValue(c.address);
        VCalcOptions::Instance().GetVar(L"PPR_SERVER_PORT").SetValue(std::to_wstring(server.Port()));

        // The exception is caught by hand so its text can be compared; ADD_FAILURE covers an
        // import that returns normally.
        try
        {
            ImportPprData(VFileName(platform::ToWide(path)), progress);
            ADD_FAILURE() << "no error raised";
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_EQ(error.what(), WStringToUtf8(c.error));
        }

        EXPECT_EQ(Bytes(path), before);
        EXPECT_TRUE(server.Requests().empty());
    }
}
