// The sections the processing chain records and the ride files it writes: curves marked, a full disk, a failed
// write, a kill, key files that stopped early, dropped frames with their tags, falling coordinates, unclosed pages.

#include "kesp/chain/tests/ProcessingChainFixture.h"

#include <set>

#include <boost/make_shared.hpp>

#include "baselib/folders/tests/ProgramsAtOnce.h"
#include "calclib/correction/BaseNameClaim.h"
#include "calclib/reports/tests/ResultPageTestSupport.h"

// A ride of two sections over the kit's curves, whose straights read exactly 0 as a steady course may: the first
// section's curves are marked as curves and as models, not taken for incomplete curves at its ends that the model
// marking would refuse over the curves already marked, and the next section is written all the same.
TEST_F(ProcessingChain, CurvesAfterAStraightOfZeroAreMarkedInTheRideFileAndTheNextSectionIsWritten)
{
    VDetectOptions::Instance().GetVar(L"SAVE_MODEL_CURVES").SetValue(L"Да");
    ride = VSyntheticRide();
    ride.Write(path);
    VDataSet data;
    ASSERT_TRUE(data.Open(platform::ToWide(path), VFileOpenMode::Read));
    ASSERT_TRUE(LoadRequiredParameters(data));
    LoadEvaluationParameters(data, true);
    VAprinfo aprinfo;
    ride.FillAprinfo(aprinfo);
    const VFrameRecordSource records(data);
    const std::filesystem::path rides = folder.Path() / "rides";
    const std::uint64_t ends[] = {ride.GetFrame(5000), data.GetFrameCount()};
    {
        VKespProcessingChain chain(platform::ToWide(folder.Path() / "temp"), L"сеть", VRideDirectory(rides, getpid()));
        for (std::uint64_t section = 0, i = 0; section < 2; ++section)
        {
            chain.Build(aprinfo, Description(), 0);
            for (; i < ends[section]; ++i)
                chain.ProcessFrame(*records.Make(aprinfo, i));
            chain.FinishRide();
            chain.FinalizeSections();
        }
    }
    const VRideDirectory directory(rides, getpid());
    const std::filesystem::path files = folder.Path() / "files";
    std::filesystem::create_directories(files);
    const std::vector<VWrittenRideFile> written = WriteRideFiles(directory, platform::ToWide(files), L"");
    ASSERT_EQ(written.size(), 2u);
    EXPECT_TRUE(directory.ListTempSections(true).empty());
    for (std::size_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        ASSERT_TRUE(written[i].written) << WStringToUtf8(written[i].text);
        VDataSet file;
        ASSERT_TRUE(file.Open(written[i].file.GetFullName(), VFileOpenMode::Read));
        ASSERT_TRUE(file.Load(PRM_ABS_COORD));
        EXPECT_EQ(file.GetFrameCount(), ends[i] - (i == 0 ? 0 : ends[0]));
        file.Load(PRM_SIDEWAYS);
        EXPECT_EQ(file.GetSidewayList().GetCount(), 0u);
    }
    // The chain's zero lines give the first section's curve, which both markings keep.
    VDataSet first;
    ASSERT_TRUE(first.Open(written[0].file.GetFullName(), VFileOpenMode::Read));
    for (const std::int32_t code : {PRM_CURVE_MARKS, PRM_MODEL_CURVES})
    {
        EXPECT_TRUE(first.Load(code)) << code;
        EXPECT_GT(first.GetCurveList(code).GetCount(), 0u) << code;
    }
}

// A ride file that cannot be created where it should goes to the fallback folder after a warning; when that
// refuses it too, the section keeps its measured data for a later write.
TEST_F(ProcessingChain, ASectionWhoseRideFileIsNotWrittenKeepsItsData)
{
    WriteTwoKilometreRide();
    // A folder below a plain file can never be made, whoever runs the test.
    const std::filesystem::path blocked = folder.Path() / "plain";
    std::ofstream(blocked) << "x";
    const std::filesystem::path fallback = folder.Path() / "fallback";
    std::filesystem::create_directories(fallback);
    struct Case
    {
        const char* name;
        std::filesystem::path fallback;
        bool written;
        std::vector<std::wstring> captions;
    };
    const std::vector<Case> cases = {
        {"fallback folder takes it", fallback, true, {L"Предупреждение"}},
        {"fallback folder refuses it too", blocked / "sub", false, {L"Предупреждение", L"Ошибка"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::filesystem::path rides = folder.Path() / c.name;
        RunChain(rides);
        const VRideDirectory directory(rides, getpid());
        std::vector<std::wstring> captions;
        const std::vector<VWrittenRideFile> written =
            WriteRideFiles(directory, platform::ToWide(blocked / "sub"), platform::ToWide(c.fallback),
                           [&](const std::wstring& caption, const std::wstring&) { captions.push_back(caption); });
        ASSERT_EQ(written.size(), 1u);
        EXPECT_EQ(written[0].written, c.written);
        EXPECT_EQ(captions, c.captions);
        EXPECT_EQ(directory.ListTempSections(true).size(), c.written ? 0u : 1u);
        if (c.written)
        {
            EXPECT_EQ(std::filesystem::path(WStringToUtf8(written[0].file.GetFullName())).parent_path(), fallback);
            VDataSet file;
            EXPECT_TRUE(file.Open(written[0].file.GetFullName(), VFileOpenMode::Read));
        }
    }
}

// The rides folder runs full while the file is written: nothing is left under the ride's name, the section keeps
// its frames, and once there is room the next write makes the one file of the ride with every frame.
TEST_F(ProcessingChain, ARidesFolderThatRunsFullKeepsTheSectionAndLeavesNoFile)
{
    WriteTwoKilometreRide();
    const std::filesystem::path rides = folder.Path() / "sections";
    RunChain(rides);
    const VRideDirectory directory(rides, getpid());
    const std::filesystem::path target = folder.Path() / "Поездки";
    std::filesystem::create_directories(target);
    SmallFileSystem disk(64 * 1024, target);
    if (!disk.Mounted())
        GTEST_SKIP() << disk.SkipReason();
    const std::vector<VWrittenRideFile> refused =
        WriteRideFiles(directory, platform::ToWide(target), platform::ToWide(target));
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_FALSE(refused[0].written);
    EXPECT_TRUE(refused[0].text.starts_with(L"Файл поездки записан не полностью и удалён"))
        << WStringToUtf8(refused[0].text);
    EXPECT_TRUE(std::filesystem::is_empty(target));
    EXPECT_EQ(directory.ListTempSections(true).size(), 1u);

    disk.Unmount();
    const std::vector<VWrittenRideFile> written = WriteRideFiles(directory, platform::ToWide(target), L"");
    ASSERT_EQ(written.size(), 1u);
    ASSERT_TRUE(written[0].written) << WStringToUtf8(written[0].text);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(target), std::filesystem::directory_iterator()), 1);
    VDataSet file;
    ASSERT_TRUE(file.Open(written[0].file.GetFullName(), VFileOpenMode::Read));
    ASSERT_TRUE(file.Load(PRM_ABS_COORD));
    EXPECT_EQ(file.GetHeaderFrameCount(), written[0].frameCount);
    EXPECT_EQ(file.GetAbsCoord().GetCount(), written[0].frameCount);
}

// A run killed while it writes the ride file leaves nothing under the ride's name and the section whole: the next
// start writes the one file of the ride under that name, taking over the claim of the name and what the killed run
// left beside it; a second kill on the way leaves the same.
TEST_F(ProcessingChain, ARunKilledWhileItWritesTheRideFileLeavesTheNextStartTheOneFileOfTheRide)
{
    WriteTwoKilometreRide();
    const std::filesystem::path rides = folder.Path() / "sections";
    RunChain(rides);
    const VRideDirectory directory(rides, getpid());
    const std::filesystem::path target = folder.Path() / "Поездки";
    std::filesystem::create_directories(target);
    const auto files = [&]
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(target))
            names.push_back(entry.path().filename().string());
        return names;
    };
    for (const rlim_t limit : std::vector<rlim_t>{2000, 60000})
    {
        SCOPED_TRACE(limit);
        EXPECT_EQ(SaveCutAtByte(limit, true,
                                [&]
                                {
                                    WriteRideFiles(directory, platform::ToWide(target), platform::ToWide(target));
                                    return true;
                                }),
                  -SIGXFSZ);
        // Beside the name, the file half written and the claim of its name, which the next write takes over.
        std::vector<std::string> left = files();
        std::sort(left.begin(), left.end(),
                  [](const std::string& a, const std::string& b) { return a.size() < b.size(); });
        ASSERT_EQ(left.size(), 2u) << testing::PrintToString(left);
        EXPECT_TRUE(left[0].ends_with(".c4f.claim")) << left[0];
        EXPECT_TRUE(left[1].ends_with(".part") && left[1].starts_with(left[0].substr(0, left[0].size() - 6)))
            << left[1];
        EXPECT_EQ(directory.ListTempSections(true).size(), 1u);
    }
    const std::vector<VWrittenRideFile> written = WriteRideFiles(directory, platform::ToWide(target), L"");
    ASSERT_EQ(written.size(), 1u);
    ASSERT_TRUE(written[0].written) << WStringToUtf8(written[0].text);
    EXPECT_EQ(files(), std::vector<std::string>{platform::ToPath(written[0].file.GetFullName()).filename().string()});
    VDataSet file;
    ASSERT_TRUE(file.Open(written[0].file.GetFullName(), VFileOpenMode::Read));
    ASSERT_TRUE(file.Load(PRM_ABS_COORD));
    EXPECT_EQ(file.GetAbsCoord().GetCount(), written[0].frameCount);
}

namespace
{
// A finalized section of n frames with the gauge 1500 + j, the PPR gauge 1520 + j and the speed 60 + j at frame j,
// the coordinate running by d from 500 m and the distance by 1 m from 0. each: called with every frame before it is
// written; beforeClose: before the section is finalized.
void RecordSection(const VRideDirectory& directory, const VAprinfo& aprinfo, std::uint64_t n, int d,
                   const std::function<void(VTempStorage&, VKespParameter&)>& each = {},
                   const std::function<void()>& beforeClose = {})
{
    VTempStorage storage(directory);
    storage.OpenSection(aprinfo, VSectionOpening{});
    for (std::uint64_t j = 0; j < n; ++j)
    {
        VKespParameter frame;
        frame.frameNumber = j;
        frame.absCoord = 500.0 + d * static_cast<double>(j);
        frame.wayPassed = static_cast<double>(j);
        frame.Slot(PRM_WIDTH).value = 1500.0f + static_cast<float>(j);
        frame.Slot(PRM_WIDTH).corrupt = false;
        frame.Slot(PRM_WIDTH).inCorrupt = false;
        frame.speed = 60.0f + static_cast<float>(j);
        frame.Slot(PRM_PPR_WIDTH).value = 1520.0f + static_cast<float>(j);
        if (each)
            each(storage, frame);
        storage.WriteFrame(frame);
    }
    if (beforeClose)
        beforeClose();
    storage.FinalizeAll();
}
} // namespace

// A key file that stopped early (its disk ran full) keeps its first frames in the ride file; the frames it lost
// are marked corrupt and the loss is named, whichever way the coordinate ran.
TEST_F(ProcessingChain, AKeyFileThatStoppedEarlyKeepsItsFramesAndNamesTheLoss)
{
    VAprinfo aprinfo;
    OneKilometrePassport(aprinfo);
    constexpr std::uint64_t n = 10;
    constexpr std::uint64_t kept = 4;
    for (const int d : {1, -1})
    {
        SCOPED_TRACE(d);
        const std::filesystem::path rides = folder.Path() / ("cut" + std::to_string(d));
        const VRideDirectory directory(rides, getpid());
        RecordSection(directory, aprinfo, n, d);
        std::filesystem::resize_file(directory.TempFilePath(0, L"width"), kept * sizeof(float));
        std::filesystem::create_directories(rides / "files");
        VFileName name;
        std::uint32_t frames = 0;
        std::wstring text;
        std::vector<VShortParameter> shortened;
        ASSERT_TRUE(WriteFile(directory, 0, name, platform::ToWide(rides / "files"), L"", frames, text, shortened))
            << WStringToUtf8(text);
        EXPECT_EQ(frames, n);
        ASSERT_EQ(shortened.size(), 1u);
        EXPECT_EQ(shortened[0].name, GetParameterDisplayName(PRM_WIDTH));
        EXPECT_EQ(shortened[0].frames, kept);
        EXPECT_NE(ShortParametersText(shortened).find(GetParameterDisplayName(PRM_WIDTH) + L": записано 4 из 10"),
                  std::wstring::npos);

        VDataSet file;
        ASSERT_TRUE(file.Open(name.GetFullName(), VFileOpenMode::Read));
        ASSERT_TRUE(file.Load(PRM_ABS_COORD) && file.Load(PRM_WIDTH));
        const VParameter& width = file.GetParameter(PRM_WIDTH);
        ASSERT_EQ(width.GetCount(), n);
        for (std::uint64_t i = 0; i < n; ++i)
        {
            SCOPED_TRACE(i);
            // Element i of the file is recorded frame j.
            const std::uint64_t j = d > 0 ? i : n - 1 - i;
            EXPECT_EQ(width.IsCorrupt(i), j >= kept);
            if (j < kept)
            {
                EXPECT_EQ(width.GetItem(i), 1500.0f + static_cast<float>(j));
            }
        }
    }

    // The coordinate's own file stopped before the others: the ride file ends with it, and the loss of the frames
    // after it is named first.
    const VRideDirectory directory(folder.Path() / "cut1", getpid());
    std::filesystem::resize_file(directory.TempFilePath(0, L"absCoord"), 6 * sizeof(double));
    VFileName name;
    std::uint32_t frames = 0;
    std::wstring text;
    std::vector<VShortParameter> shortened;
    ASSERT_TRUE(WriteFile(directory, 0, name, platform::ToWide(folder.Path() / "cut1" / "files"), L"", frames, text,
                          shortened));
    EXPECT_EQ(frames, 6u);
    ASSERT_EQ(shortened.size(), 2u);
    EXPECT_EQ(ShortParametersText(shortened), L"Потеряны кадры параметров:\n" + GetParameterDisplayName(PRM_ABS_COORD) +
                                                  L": записано 6 из 10\n" + GetParameterDisplayName(PRM_WIDTH) +
                                                  L": записано 4 из 6");
}

namespace
{
// An overstep a detector leaves over the coordinates from..to, m.
class PlacedOverstep : public VBasicOverstep
{
public:
    PlacedOverstep(double from, double to)
    {
        kind = 1;
        start = from;
        end = to;
        coord = (from + to) / 2;
        value = 1562;
        norma = 1520;
        length = std::abs(to - from);
        degree = 2;
    }
};

// The soft limit of the process on the size of a file it writes, given back at the end; a write past it is
// refused (EFBIG) instead of ending the process.
class FileSizeLimit
{
public:
    FileSizeLimit() : previous(std::signal(SIGXFSZ, SIG_IGN)) { ::getrlimit(RLIMIT_FSIZE, &original); }
    ~FileSizeLimit()
    {
        Lift();
        std::signal(SIGXFSZ, previous);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool Set(rlim_t bytes) const
    {
        rlimit lowered = original;
        lowered.rlim_cur = bytes;
        return ::setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    // The room comes back.
    void Lift() const { ::setrlimit(RLIMIT_FSIZE, &original); }

private:
    void (*previous)(int);
    rlimit original{};
};

// Writes the ride file of section 0, recorded by RecordSection, into the folder and checks that each of its frames is
// a recorded one, in the order recorded: the coordinate and the speed of frame j, and its gauge unless marked corrupt.
// The frames of the file (0 when none was written) and the lines of the loss.
std::uint64_t ExpectRecordedFrames(const VRideDirectory& directory, const std::filesystem::path& files, int d,
                                   std::wstring& loss)
{
    std::filesystem::create_directories(files);
    VFileName name;
    std::uint32_t frames = 0;
    std::wstring text;
    std::vector<VShortParameter> shortened;
    if (!WriteFile(directory, 0, name, platform::ToWide(files), L"", frames, text, shortened))
    {
        ADD_FAILURE() << WStringToUtf8(text);
        return 0;
    }
    loss = ShortParametersText(shortened);
    VDataSet file;
    if (!file.Open(name.GetFullName(), VFileOpenMode::Read) || !file.Load(PRM_ABS_COORD) || !file.Load(PRM_WIDTH) ||
        !file.Load(PRM_SPEED))
    {
        ADD_FAILURE() << WStringToUtf8(file.GetLastError());
        return 0;
    }
    EXPECT_EQ(file.GetAbsCoord().GetCount(), frames);
    EXPECT_EQ(file.GetHeaderFrameCount(), frames);
    std::uint64_t wrong = 0;
    for (std::uint64_t i = 0; i < frames && i < file.GetAbsCoord().GetCount(); ++i)
    {
        // Element i of the file is recorded frame j.
        const std::uint64_t j = d > 0 ? i : frames - 1 - i;
        const VParameter& width = file.GetParameter(PRM_WIDTH);
        const bool recorded = file.GetAbsCoord().GetItem(i) == 500.0 + d * static_cast<double>(j) &&
                              (width.IsCorrupt(i) || width.GetItem(i) == 1500.0f + static_cast<float>(j)) &&
                              file.GetParameter(PRM_SPEED).GetItem(i) == 60.0f + static_cast<float>(j);
        if (!recorded && wrong++ == 0)
            ADD_FAILURE() << "frame " << i << " of " << frames << ": " << file.GetAbsCoord().GetItem(i);
    }
    EXPECT_EQ(wrong, 0u);
    return frames;
}
} // namespace

// A write of the coordinates is taken in part and the rest refused as too big, and the limit goes before the section
// is closed: the recording of the section ends for good at the last frame that every file held whole, no file is
// written again, and the ride file holds recorded frames only, in the order recorded; the section counts the frames
// it lost.
TEST_F(ProcessingChain, AFileWhoseWriteFailedPartWayIsNotWrittenAgainWhenTheDiskHasRoomAtTheClose)
{
    VAprinfo aprinfo;
    OneKilometrePassport(aprinfo);
    constexpr std::uint64_t n = 8000;
    constexpr std::uint64_t whole = 5000;
    // 2 bytes past 5000 coordinates: the files of 8-byte elements fail inside an element, the others take every frame.
    const FileSizeLimit limit;
    for (const int d : {1, -1})
    {
        SCOPED_TRACE(d);
        const std::filesystem::path rides = folder.Path() / ("limit" + std::to_string(d));
        const VRideDirectory directory(rides, getpid());
        ASSERT_TRUE(limit.Set(whole * sizeof(double) + 2));
        RecordSection(directory, aprinfo, n, d, {}, [&] { limit.Lift(); });
        limit.Lift();
        for (const wchar_t* key : {L"absCoord", L"wayPassed"})
            EXPECT_EQ(std::filesystem::file_size(directory.TempFilePath(0, key)), whole * sizeof(double));
        std::wstring loss;
        EXPECT_EQ(ExpectRecordedFrames(directory, rides / "files", d, loss), whole);
        EXPECT_EQ(loss, L"") << "every key file ends at the same frame";
        const std::optional<VSectionFrames> counts = directory.ReadSectionFrames(0);
        ASSERT_TRUE(counts);
        EXPECT_EQ(counts->measured, n);
        EXPECT_EQ(counts->kept, whole);
    }
}

// The last frames of the section that the ride file drops take their oversteps and RFID tags with them; the tags of
// the kept frames stay, also when the distances the tags are placed by are what ends the ride, and the loss names
// them.
TEST_F(ProcessingChain, TheDroppedLastFramesTakeTheirOverstepsAndTagsAndTheKeptFramesKeepTheirs)
{
    VAprinfo aprinfo;
    OneKilometrePassport(aprinfo);
    constexpr std::uint64_t n = 20;
    constexpr std::uint64_t kept = 12;
    struct Case
    {
        const wchar_t* key;
        std::size_t elementSize;
        // The line of the loss before the dropped frames.
        std::wstring line;
    };
    const Case cases[] = {
        {L"speed", sizeof(float), GetParameterDisplayName(PRM_SPEED) + L": записано 12 из 20"},
        {L"wayPassed", sizeof(double), L"Пройденный путь: записано 12 из 20"},
    };
    for (const Case& c : cases)
        for (const int d : {1, -1})
        {
            SCOPED_TRACE(WStringToUtf8(c.key) + " " + std::to_string(d));
            const std::filesystem::path rides = folder.Path() / ("tail" + WStringToUtf8(c.key) + std::to_string(d));
            const VRideDirectory directory(rides, getpid());
            const auto at = [d](std::uint64_t j) { return 500.0 + d * static_cast<double>(j); };
            // A tag at frame 3, an overstep over frames 5 to 8, and in the dropped frames a tag at 15 and an
            // overstep over 14 to 16; each overstep is stored once the chain is past it.
            RecordSection(directory, aprinfo, n, d,
                          [&](VTempStorage& storage, VKespParameter& frame)
                          {
                              const std::uint64_t j = frame.frameNumber;
                              frame.rfidTag = j == 3 ? 71 : j == 15 ? 72 : 0;
                              if (j == 10)
                                  storage.WriteOverstep(boost::make_shared<PlacedOverstep>(at(5), at(8)));
                              if (j == 18)
                                  storage.WriteOverstep(boost::make_shared<PlacedOverstep>(at(14), at(16)));
                          });
            std::filesystem::resize_file(directory.TempFilePath(0, c.key), kept * c.elementSize);
            std::filesystem::create_directories(rides / "files");
            VFileName name;
            std::uint32_t frames = 0;
            std::wstring text;
            std::vector<VShortParameter> shortened;
            ASSERT_TRUE(WriteFile(directory, 0, name, platform::ToWide(rides / "files"), L"", frames, text, shortened))
                << WStringToUtf8(text);
            EXPECT_EQ(frames, kept);
            EXPECT_EQ(ShortParametersText(shortened),
                      L"Потеряны кадры параметров:\n" + c.line +
                          L"\nПоездка сохранена до кадра 12: отброшено последних кадров 8 из 20");

            VDataSet file;
            ASSERT_TRUE(file.Open(name.GetFullName(), VFileOpenMode::Read));
            ASSERT_TRUE(file.Load(PRM_ABS_COORD) && file.Load(PRM_RFID) && file.Load(PRM_OVRS3));
            const VSpalaMarkerList& tags = file.GetSpalaMarkerList();
            ASSERT_EQ(tags.GetCount(), 1u);
            EXPECT_EQ(tags.GetItem(0).index, d > 0 ? 3u : kept - 1 - 3);
            EXPECT_EQ(tags.GetItem(0).value, 71);
            const std::vector<VOverstepAnalysisPtr>& oversteps = file.GetOverstepCorrectionList().GetEntries();
            ASSERT_EQ(oversteps.size(), 1u);
            EXPECT_EQ(std::min(oversteps[0]->GetStart(), oversteps[0]->GetEnd()), std::min(at(5), at(8)));
        }
}

// A tag keeps its frame whatever the precision of its record: the distance a tag is stored with (single precision)
// can lie a little before the distance of the first frame or past that of the last kept frame, and the tag is still
// on that frame. Each distance 1000.1 + 0.3 j is stored rounded: down at frame 0, up at frame 11.
TEST_F(ProcessingChain, TheTagsOfTheFirstAndTheLastKeptFrameKeepTheirFrames)
{
    VAprinfo aprinfo;
    OneKilometrePassport(aprinfo);
    constexpr std::uint64_t n = 20;
    constexpr std::uint64_t kept = 12;
    for (const int d : {1, -1})
    {
        SCOPED_TRACE(d);
        const std::filesystem::path rides = folder.Path() / ("precision" + std::to_string(d));
        const VRideDirectory directory(rides, getpid());
        RecordSection(directory, aprinfo, n, d,
                      [](VTempStorage&, VKespParameter& frame)
                      {
                          const std::uint64_t j = frame.frameNumber;
                          frame.wayPassed = 1000.1 + 0.3 * static_cast<double>(j);
                          frame.rfidTag = j == 0 ? 80 : j == 5 ? 85 : j == 11 ? 91 : j == 15 ? 95 : 0;
                      });
        std::filesystem::resize_file(directory.TempFilePath(0, L"speed"), kept * sizeof(float));
        std::filesystem::create_directories(rides / "files");
        VFileName name;
        std::uint32_t frames = 0;
        std::wstring text;
        std::vector<VShortParameter> shortened;
        ASSERT_TRUE(WriteFile(directory, 0, name, platform::ToWide(rides / "files"), L"", frames, text, shortened))
            << WStringToUtf8(text);
        ASSERT_EQ(frames, kept);
        VDataSet file;
        ASSERT_TRUE(file.Open(name.GetFullName(), VFileOpenMode::Read));
        ASSERT_TRUE(file.Load(PRM_ABS_COORD) && file.Load(PRM_RFID));
        std::vector<std::pair<std::uint64_t, std::int32_t>> tags;
        const VSpalaMarkerList& list = file.GetSpalaMarkerList();
        for (std::size_t i = 0; i < list.GetCount(); ++i)
            tags.emplace_back(list.GetItem(i).index, list.GetItem(i).value);
        const auto at = [d](std::uint64_t j) { return d > 0 ? j : kept - 1 - j; };
        std::vector<std::pair<std::uint64_t, std::int32_t>> expected = {{at(0), 80}, {at(5), 85}, {at(11), 91}};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(tags, expected);
    }
}

// A parameter without corrupt marks (the speed, the mark words themselves, the PPR values when their mark words are
// lost) cannot say that a frame was not measured: the ride file ends at the last frame that every such parameter
// kept, and the dropped frames are named. A parameter with marks keeps its first frames, the rest marked; an empty
// file of one without marks leaves it out, and the ride stays whole. No value of the file is one that was not
// measured, unmarked.
TEST_F(ProcessingChain, AParameterWithoutCorruptMarksThatStoppedEarlyEndsTheRide)
{
    VAprinfo aprinfo;
    OneKilometrePassport(aprinfo);
    constexpr std::uint64_t n = 10;
    const auto name = [](std::int32_t code) { return GetParameterDisplayName(code); };
    const std::wstring dropped = L"\nПоездка сохранена до кадра ";
    // The parameters the section recorded, each with its value at frame 0 (frame j holds it + j).
    const std::pair<std::int32_t, float> measured[] = {{PRM_SPEED, 60}, {PRM_WIDTH, 1500}, {PRM_PPR_WIDTH, 1520}};
    struct Case
    {
        const char* name;
        std::vector<std::pair<const wchar_t*, std::uint64_t>> kept;
        std::uint64_t frames;
        // The lines of the loss after the heading; {key} stands for the path of the key's file.
        std::wstring loss;
        bool hasSpeed;
    };
    const Case cases[] = {
        {"speed short",
         {{L"speed", 7}, {L"width", 4}},
         7,
         name(PRM_SPEED) + L": записано 7 из 10\n" + name(PRM_WIDTH) + L": записано 4 из 10" + dropped +
             L"7: отброшено последних кадров 3 из 10",
         true},
        {"speed empty", {{L"speed", 0}}, n, name(PRM_SPEED) + L": файл {speed} пуст, записано 0 из 10", false},
        {"mark words short",
         {{L"corrupt", 6}, {L"width", 4}},
         6,
         name(PRM_CORRUPT_BLOCK) + L": записано 6 из 10\n" + name(PRM_WIDTH) + L": записано 4 из 10" + dropped +
             L"6: отброшено последних кадров 4 из 10",
         true},
        {"PPR mark words lost",
         {{L"corruptExt", 0}, {L"handCorruptExt", 0}, {L"pprWidth", 4}},
         4,
         name(PRM_CORRUPT_EXT_BLOCK) + L": файл {corruptExt} пуст, записано 0 из 10\n" +
             name(PRM_HAND_CORRUPT_EXT_BLOCK) + L": файл {handCorruptExt} пуст, записано 0 из 10\n" +
             name(PRM_PPR_WIDTH) + L": записано 4 из 10" + dropped + L"4: отброшено последних кадров 6 из 10",
         true},
    };
    for (const Case& c : cases)
        for (const int d : {1, -1})
        {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(d));
            const std::filesystem::path rides = folder.Path() / (std::string(c.name) + std::to_string(d));
            const VRideDirectory directory(rides, getpid());
            RecordSection(directory, aprinfo, n, d);
            std::wstring loss = c.loss;
            for (const auto& [key, frames] : c.kept)
            {
                const std::filesystem::path file = directory.TempFilePath(0, key);
                // Every key of the cases has elements of 4 bytes.
                std::filesystem::resize_file(file, frames * 4);
                const std::wstring mark = L"{" + std::wstring(key) + L"}";
                if (const std::size_t at = loss.find(mark); at != std::wstring::npos)
                    loss.replace(at, mark.size(), platform::ToWide(file));
            }
            std::filesystem::create_directories(rides / "files");
            VFileName written;
            std::uint32_t frames = 0;
            std::wstring text;
            std::vector<VShortParameter> shortened;
            ASSERT_TRUE(
                WriteFile(directory, 0, written, platform::ToWide(rides / "files"), L"", frames, text, shortened))
                << WStringToUtf8(text);
            EXPECT_EQ(frames, c.frames);
            EXPECT_EQ(ShortParametersText(shortened), L"Потеряны кадры параметров:\n" + loss);

            VDataSet file;
            ASSERT_TRUE(file.Open(written.GetFullName(), VFileOpenMode::Read));
            ASSERT_TRUE(file.Load(PRM_ABS_COORD));
            EXPECT_EQ(file.GetHeaderFrameCount(), c.frames);
            ASSERT_EQ(file.GetAbsCoord().GetCount(), c.frames);
            for (std::uint64_t i = 0; i < c.frames; ++i)
                // Element i of the file is recorded frame j: the first frames of the section.
                EXPECT_EQ(file.GetAbsCoord().GetItem(i), 500.0 + d * static_cast<double>(d > 0 ? i : c.frames - 1 - i));
            for (const auto& [code, first] : measured)
            {
                SCOPED_TRACE(WStringToUtf8(name(code)));
                const bool present = code != PRM_SPEED || c.hasSpeed;
                ASSERT_EQ(file.Load(code), present) << WStringToUtf8(file.GetLastError());
                if (!present)
                    continue;
                const VParameter& values = file.GetParameter(code);
                ASSERT_EQ(values.GetCount(), c.frames);
                for (std::uint64_t i = 0; i < c.frames; ++i)
                {
                    const std::uint64_t j = d > 0 ? i : c.frames - 1 - i;
                    if (!values.IsCorrupt(i))
                    {
                        EXPECT_EQ(values.GetItem(i), first + static_cast<float>(j)) << i;
                    }
                }
            }
        }
}

// A key file of 0 bytes (its stream failed at the first frame) is named as empty: a parameter's file in the lines of
// the loss, its frames all corrupt in the ride file; the coordinate's file in the reason no ride file is written.
TEST_F(ProcessingChain, AKeyFileOfNoBytesIsNamedAsEmpty)
{
    VAprinfo aprinfo;
    OneKilometrePassport(aprinfo);
    constexpr std::uint64_t n = 10;
    const VRideDirectory directory(folder.Path() / "пустой файл", getpid());
    RecordSection(directory, aprinfo, n, 1);
    const std::filesystem::path width = directory.TempFilePath(0, L"width");
    std::filesystem::resize_file(width, 0);
    const std::filesystem::path files = folder.Path() / "пустой файл" / "files";
    std::filesystem::create_directories(files);
    VFileName name;
    std::uint32_t frames = 0;
    std::wstring text;
    std::vector<VShortParameter> shortened;
    ASSERT_TRUE(WriteFile(directory, 0, name, platform::ToWide(files), L"", frames, text, shortened))
        << WStringToUtf8(text);
    EXPECT_EQ(frames, n);
    EXPECT_EQ(ShortParametersText(shortened), L"Потеряны кадры параметров:\n" + GetParameterDisplayName(PRM_WIDTH) +
                                                  L": файл " + platform::ToWide(width) + L" пуст, записано 0 из 10");
    VDataSet file;
    ASSERT_TRUE(file.Open(name.GetFullName(), VFileOpenMode::Read));
    ASSERT_TRUE(file.Load(PRM_WIDTH));
    const VParameter& gauge = file.GetParameter(PRM_WIDTH);
    ASSERT_EQ(gauge.GetCount(), n);
    for (std::uint64_t i = 0; i < n; ++i)
        EXPECT_TRUE(gauge.IsCorrupt(i)) << i;

    const std::filesystem::path coords = directory.TempFilePath(0, L"absCoord");
    std::filesystem::resize_file(coords, 0);
    EXPECT_FALSE(WriteFile(directory, 0, name, platform::ToWide(files), L"", frames, text, shortened));
    EXPECT_EQ(text, L"Файл " + platform::ToWide(coords) +
                        L" пуст. Отсутствует абсолютная координата. Файл не может быть сохранён");
}

// A section's passport file that the system refuses to read (a folder at its name refuses every read, as a damaged
// disk does part way) is told as not read: the section is not taken for one that names no way, and its data stay.
TEST_F(ProcessingChain, ASectionWhosePassportCannotBeReadIsToldAndKept)
{
    VAprinfo aprinfo;
    OneKilometrePassport(aprinfo);
    const VRideDirectory directory(folder.Path() / "паспорт", getpid());
    RecordSection(directory, aprinfo, 10, 1);
    const std::filesystem::path passport = directory.TempFilePath(0, L"aprInfo");
    std::filesystem::remove(passport);
    std::filesystem::create_directories(passport / "внутри");
    const std::filesystem::path files = folder.Path() / "паспорт" / "files";
    std::filesystem::create_directories(files);
    VFileName name;
    std::uint32_t frames = 0;
    std::wstring text;
    std::vector<VShortParameter> shortened;
    EXPECT_FALSE(WriteFile(directory, 0, name, platform::ToWide(files), L"", frames, text, shortened));
    EXPECT_EQ(text, L"Не удалось прочитать файл " + platform::ToWide(passport) + L". Файл не может быть сохранён");
    EXPECT_TRUE(SectionNamesItsWay(directory, 0));
    EXPECT_TRUE(std::filesystem::is_empty(files));
    EXPECT_EQ(directory.ListTempSections(false), std::vector<std::uint64_t>{0});
}

// Every Build opens the next section: the output name of a section follows that section's start; a way the route
// does not have opens nothing more. Whatever SAVE_CORRECTED_COORDINATE says, every frame is recorded.
TEST_F(ProcessingChain, SectionsFollowTheBuildsAndEveryFrameIsRecordedWhereverTheWriterStands)
{
    ride = VSyntheticRide();
    ride.ClearPassport();
    ride.SetKilometres(100, {1000});
    ride.AddSpeed({0, ride.GetLength(), 120, 80});
    ride.Write(path);
    VDataSet data;
    ASSERT_TRUE(data.Open(platform::ToWide(path), VFileOpenMode::Read));
    ASSERT_TRUE(LoadRequiredParameters(data));
    LoadEvaluationParameters(data, true);
    VAprinfo aprinfo;
    ride.FillAprinfo(aprinfo);
    const VFrameRecordSource records(data);

    std::set<std::wstring> names;
    for (const wchar_t* position : {L"Нет", L"Да", L"Неизвестно"})
    {
        SCOPED_TRACE(WStringToUtf8(position));
        VDetectOptions::Instance().GetVar(L"SAVE_CORRECTED_COORDINATE").SetValue(position);
        const std::filesystem::path rides = folder.Path() / ("rides " + WStringToUtf8(position));
        VKespProcessingChain chain(platform::ToWide(folder.Path() / "temp"), L"сеть", VRideDirectory(rides, getpid()));
        const VKespRideDescr description = Description();
        for (std::uint64_t section = 0; section < 3; ++section)
        {
            const VDateTime start = chain.Build(aprinfo, description, 0);
            EXPECT_EQ(chain.GetSectionStartTime(section), start.ToTimeT());
            // Sections built within one second share its folder: a later one, of this ride or another, names its
            // files by the next second that no section before it took there.
            const std::wstring name = chain.MakeOutputName(section);
            EXPECT_TRUE(names.insert(VFileName(chain.TempFolder(), name).GetFullName()).second) << WStringToUtf8(name);
            bool named = false;
            for (std::int64_t second = 0; second < static_cast<std::int64_t>(names.size()); ++second)
                named = named || name == MakeRideOutputName(aprinfo, start.ToTimeT() + second);
            EXPECT_TRUE(named) << WStringToUtf8(name);
            for (std::uint64_t i = 0; i < 400; ++i)
                chain.ProcessFrame(*records.Make(aprinfo, section * 400 + i));
            chain.FinishRide();
            // The section's tables: the switch list beside its sheets, the zero lines in its folder.
            EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(WStringToUtf8(chain.TempFolder())) /
                                                WStringToUtf8(chain.MakeOutputName(section) + L"_switches.csv")));
            EXPECT_TRUE(
                std::filesystem::exists(VRideDirectory(rides, getpid()).TempFilePath(section, L"zeroLinePlan")));
            chain.FinalizeSections();
        }
        EXPECT_THROW(chain.Build(aprinfo, description, 1), std::out_of_range);

        const VRideDirectory directory(rides, getpid());
        ASSERT_EQ(directory.ListTempSections(true), (std::vector<std::uint64_t>{0, 1, 2}));
        for (std::uint64_t section = 0; section < 3; ++section)
        {
            VDoubleFileContainer coords;
            ASSERT_TRUE(coords.Open(directory.TempFilePath(section, L"absCoord")));
            ASSERT_EQ(coords.Count(), 400u);
            EXPECT_EQ(coords[0], data.GetAbsCoord().GetItem(section * 400));
        }
    }
}

// A chain without section nodes (never built, or its Build failed) refuses frames with an error message and ends
// nothing.
TEST_F(ProcessingChain, AChainWithoutASectionRefusesFramesWithAnError)
{
    std::vector<std::wstring> captions;
    VKespProcessingChain chain(platform::ToWide(folder.Path() / "temp"), L"сеть",
                               VRideDirectory(folder.Path() / "rides", getpid()),
                               [&](const std::wstring& caption, const std::wstring&) { captions.push_back(caption); });
    chain.ProcessFrame(VKespParameter());
    EXPECT_EQ(captions, std::vector<std::wstring>{L"Ошибка"});
    EXPECT_TRUE(chain.TakeOversteps().empty());
    EXPECT_TRUE(chain.TakeKmData().empty());
    EXPECT_TRUE(chain.TakeZazorValues().empty());
    chain.FinishRide();
    chain.FinalizeSections();
}

// A section recorded with falling coordinate comes out in rising coordinate: every array reversed, the gradient
// negated, the side-way runs and the RFID tags placed on the frames of the file's order, the direction -1.
TEST_F(ProcessingChain, ASectionRecordedWithFallingCoordinateIsWrittenReversed)
{
    VAprinfo aprinfo;
    OneKilometrePassport(aprinfo);
    const VRideDirectory directory(folder.Path() / "rides", getpid());
    // Frame j at 900 - j metres, "sideway" 0 0 1 1 1 0 0 1 1 and a tag read at the first frame.
    const std::vector<std::uint8_t> sideway = {0, 0, 1, 1, 1, 0, 0, 1, 1};
    const std::uint64_t n = sideway.size();
    {
        VTempStorage storage(directory);
        storage.OpenSection(aprinfo, VSectionOpening{});
        for (std::uint64_t j = 0; j < n; ++j)
        {
            VKespParameter frame;
            frame.frameNumber = j;
            frame.absCoord = 900.0 - static_cast<double>(j);
            frame.wayPassed = static_cast<double>(j);
            frame.sideway = sideway[j];
            frame.rfidTag = j == 0 ? 77 : 0;
            frame.Slot(PRM_GRADIENT).value = static_cast<float>(j + 1);
            storage.WriteFrame(frame);
        }
    }
    std::filesystem::create_directories(folder.Path() / "files");
    VFileName name;
    std::uint32_t frames = 0;
    std::wstring text;
    std::vector<VShortParameter> shortened;
    ASSERT_TRUE(WriteFile(directory, 0, name, platform::ToWide(folder.Path() / "files"), L"", frames, text, shortened))
        << WStringToUtf8(text);
    EXPECT_EQ(frames, n);

    VDataSet file;
    ASSERT_TRUE(file.Open(name.GetFullName(), VFileOpenMode::Read));
    ASSERT_TRUE(file.Load(PRM_ABS_COORD) && file.Load(PRM_GRADIENT) && file.Load(PRM_SIDEWAYS) && file.Load(PRM_RFID));
    EXPECT_EQ(static_cast<std::int8_t>(file.GetMoveDirection()), -1);
    for (std::uint64_t i = 0; i < n; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(file.GetAbsCoord().GetItem(i), 900.0 - static_cast<double>(n - 1 - i));
        EXPECT_EQ(file.GetParameter(PRM_GRADIENT).GetItem(i), -static_cast<float>(n - i));
    }
    std::vector<std::pair<std::uint64_t, std::uint64_t>> runs;
    for (const VSideway& run : file.GetSidewayList().GetEntries())
        runs.emplace_back(run.start, run.end);
    // Reversed: 1 1 0 0 1 1 1 0 0.
    EXPECT_EQ(runs, (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{0, 2}, {4, 7}}));
    ASSERT_EQ(file.GetSpalaMarkerList().GetCount(), 1u);
    EXPECT_EQ(file.GetSpalaMarkerList().GetItem(0).index, n - 1);
    EXPECT_EQ(file.GetSpalaMarkerList().GetItem(0).value, 77);
    file.CloseFile();

    // Sections that start within one second have one name: the second file takes the next second's name
    // instead of replacing the first.
    VFileName again;
    ASSERT_TRUE(
        WriteFile(directory, 0, again, platform::ToWide(folder.Path() / "files"), L"", frames, text, shortened));
    EXPECT_NE(again.GetFullName(), name.GetFullName());
    EXPECT_TRUE(std::filesystem::exists(WStringToUtf8(name.GetFullName())));
}

// A ride killed amid a section, whose pages grow under their own names beside its sheets: its section's output
// folder stays marked as that of a run at work while the ride lives, and once it is gone the next run clears the
// page the ride never closed and the claim of its base name, and keeps the page it closed.
TEST_F(ProcessingChain, TheNextRunClearsThePagesThatARideKilledAmidASectionLeftUnclosed)
{
    VAprinfo aprinfo;
    ride.FillAprinfo(aprinfo);
    aprinfo.wayName = Utf8ToWString(testing::UnitTest::GetInstance()->current_test_info()->name());
    const std::filesystem::path ready = folder.Path() / "ready";
    const pid_t child = fork();
    if (child == 0)
    {
        VKespProcessingChain chain(platform::ToWide(folder.Path() / "temp"), L"сеть",
                                   VRideDirectory(folder.Path() / "rides", getpid()));
        chain.Build(aprinfo, Description(), 0);
        VKespMessageData mark;
        mark.kind = MESSAGE_MARK;
        mark.text = L"Пикет";
        for (const wchar_t* name : {L"закрытая", L"открытая"})
            WriteRideResultPage(mark, chain.TempFolder(), name, nullptr);
        WriteRideResultPages(chain.TempFolder(), L"закрытая");
        std::ofstream(ready) << WStringToUtf8(chain.TempFolder());
        for (;;)
            pause();
    }
    ASSERT_GT(child, 0);
    const bool prepared =
        WaitFor([&] { return std::filesystem::exists(ready) && std::filesystem::file_size(ready) > 0; });
    std::ifstream in(ready);
    const std::string section((std::istreambuf_iterator<char>(in)), {});
    const std::filesystem::path output = platform::ToPath(Utf8ToWString(section));
    const std::filesystem::path open = output / "открытая_marks.html";
    const std::filesystem::path closed = output / "закрытая_marks.html";
    if (prepared)
    {
        ClearKilledRun(platform::ToWide(output));
        EXPECT_TRUE(std::filesystem::exists(open)) << "the ride at work keeps its page";
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    ASSERT_TRUE(prepared);

    ClearKilledRun(platform::ToWide(output));
    EXPECT_FALSE(std::filesystem::exists(open));
    EXPECT_TRUE(std::filesystem::exists(closed));
    for (const auto& entry : std::filesystem::directory_iterator(output))
    {
        EXPECT_FALSE(entry.path().filename().string().starts_with(".run.")) << entry.path();
        // The empty passport page that claimed the killed ride's base name goes with it.
        EXPECT_GT(std::filesystem::file_size(entry.path()), 0u) << entry.path();
    }
}

// Two rides of one way that start on board within one second share that second's folder of the spooler: each claims
// a base name of its own as its section is built, so that each of its pages holds its own rows alone, between one
// head and one foot, and a second ride appends to none of the first's. A ride whose page went missing midway (a
// write that failed, a file removed) goes on with it under its own name, never under the other ride's.
TEST_F(ProcessingChain, TwoRidesOfOneWayStartedInOneSecondKeepTheirPagesApart)
{
    VAprinfo aprinfo;
    ride.FillAprinfo(aprinfo);
    std::unique_ptr<VKespProcessingChain> rides[2];
    // Built again while a second turns between the two Builds, which gives each ride a folder of its own; each
    // attempt in a spooler of its own, as the names an earlier attempt claimed would move this one's on.
    for (int attempt = 0; attempt < 5 && (!rides[0] || rides[0]->TempFolder() != rides[1]->TempFolder()); ++attempt)
        for (int r = 0; r < 2; ++r)
        {
            rides[r] = std::make_unique<VKespProcessingChain>(
                platform::ToWide(folder.Path() / ("temp " + std::to_string(attempt))), L"сеть",
                VRideDirectory(folder.Path() / ("rides " + std::to_string(attempt) + std::to_string(r)), getpid()));
            rides[r]->Build(aprinfo, Description(), 0);
        }
    ASSERT_EQ(rides[0]->TempFolder(), rides[1]->TempFolder());
    const std::wstring& output = rides[0]->TempFolder();
    const std::wstring names[2] = {rides[0]->MakeOutputName(0), rides[1]->MakeOutputName(0)};
    EXPECT_NE(names[0], names[1]);
    EXPECT_EQ(names[0], MakeRideOutputName(aprinfo, rides[0]->GetSectionStartTime(0)));

    const auto writeMark = [&](int r, int row)
    {
        VKespMessageData mark;
        mark.kind = MESSAGE_MARK;
        mark.text = (r == 0 ? L"первая " : L"вторая ") + std::to_wstring(row);
        WriteRideResultPage(mark, output, names[r], nullptr);
    };
    for (int row = 0; row < 3; ++row)
        for (int r = 0; r < 2; ++r)
            writeMark(r, row);
    const auto page = [&](int r)
    { return platform::ToPath(RideResultPagePath(output, names[r], RIDE_RESULT_PAGES[1])); };
    std::filesystem::remove(page(0));
    writeMark(0, 3);
    for (const std::wstring& name : names)
        WriteRideResultPages(output, name);

    const std::wstring pages[2] = {ReadPage(page(0)), ReadPage(page(1))};
    EXPECT_EQ(CountOf(pages[0], L"первая 3"), 1u);
    EXPECT_EQ(CountOf(pages[0], L"первая "), 1u) << "the rows before the page went missing went with it";
    EXPECT_EQ(CountOf(pages[0], L"вторая "), 0u);
    EXPECT_EQ(CountOf(pages[1], L"вторая "), 3u);
    EXPECT_EQ(CountOf(pages[1], L"первая "), 0u);
    for (const std::wstring& text : pages)
    {
        EXPECT_EQ(CountOf(text, L"<h3>"), 1u);
        EXPECT_EQ(CountOf(text, L"</tbody></table>"), 1u);
    }
}

// A spooler that refuses every new file (its disk full, or read-only) while a ride of the way that started within
// the same second holds its pages there: the claim of a second ride is refused with the file refused, and names the
// first second that no file of the folder has, never that of the first ride, whose pages it would take rows into
// once there is room again.
TEST_F(ProcessingChain, AClaimTheSpoolerRefusesNamesNoPagesOfAnotherRide)
{
    VAprinfo aprinfo;
    ride.FillAprinfo(aprinfo);
    const std::filesystem::path temp = folder.Path() / "temp";
    std::filesystem::create_directories(temp);
    SmallFileSystem disk(1024 * 1024, temp);
    if (!disk.Mounted())
        GTEST_SKIP() << disk.SkipReason();
    VKespProcessingChain first(platform::ToWide(temp), L"сеть", VRideDirectory(folder.Path() / "rides", getpid()));
    first.Build(aprinfo, Description(), 0);
    const std::int64_t start = first.GetSectionStartTime(0);
    ASSERT_EQ(first.MakeOutputName(0), MakeRideOutputName(aprinfo, start));
    ASSERT_TRUE(disk.MakeReadOnly());
    for (const bool held : {false, true})
    {
        SCOPED_TRACE(held);
        const VBaseNameClaim claim =
            ClaimFreeBaseName(aprinfo, first.TempFolder(), start, held ? L".c4f" : L"_aprinfo.html", held);
        EXPECT_FALSE(claim.refused.empty());
        EXPECT_EQ(claim.baseName, MakeRideOutputName(aprinfo, start + (held ? 0 : 1)));
    }
}

// Programs that write the files of sections of one way started within the same second into one rides folder at
// once (two cars' computers on one share, a start that writes what a killed run left while another writes its own):
// each ride file gets a name of its own, and none replaces another.
TEST_F(ProcessingChain, RideFilesWrittenAtOnceByProgramsOfTheirOwnKeepTheirOwnNames)
{
    VAprinfo aprinfo;
    OneKilometrePassport(aprinfo);
    const std::filesystem::path recorded = folder.Path() / "recorded";
    const pid_t recorder = getpid();
    RecordSection(VRideDirectory(recorded, recorder), aprinfo, 2000, 1);
    const std::filesystem::path target = folder.Path() / "Поездки";
    std::filesystem::create_directories(target);
    constexpr int programs = 4;
    // The same section, started in the same second, in a rides directory of each program's own.
    const auto ridesOf = [&](int p) { return folder.Path() / ("rides " + std::to_string(p)); };
    for (int p = 0; p < programs; ++p)
        std::filesystem::copy(recorded, ridesOf(p), std::filesystem::copy_options::recursive);
    const std::vector<int> codes = RunProgramsAtOnce(
        programs,
        [&](int p)
        {
            const std::vector<VWrittenRideFile> written =
                WriteRideFiles(VRideDirectory(ridesOf(p), recorder), platform::ToWide(target), L"");
            return written.size() == 1 && written[0].written ? 0 : 1;
        });
    EXPECT_EQ(codes, std::vector<int>(programs, 0));
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(target))
    {
        files.push_back(entry.path().filename().string());
        VDataSet file;
        EXPECT_TRUE(file.Open(platform::ToWide(entry.path()), VFileOpenMode::Read)) << entry.path();
    }
    EXPECT_EQ(files.size(), static_cast<std::size_t>(programs)) << testing::PrintToString(files);
}
