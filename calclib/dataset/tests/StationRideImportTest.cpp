// Import of measurement files into station rides: measurement files written frame by frame, the ride read back
// through the data set.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

#include "baselib/folders/NameClaim.h"
#include "baselib/folders/tests/ProgramsAtOnce.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/progress/tests/VQuietProgress.h"
#include "c4flib/VInmFrame.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VStationRideImport.h"

namespace
{
struct VTestFrame
{
    double coord = 0;
    float grad = 0;
    float level = 0;
    std::uint8_t buttons = 0;
    std::uint8_t buttons2 = 0;
};

template <class T> void Put(std::vector<char>& frame, std::size_t offset, T value)
{
    std::memcpy(frame.data() + offset, &value, sizeof value);
}

void WriteInm(const std::filesystem::path& path, const std::vector<VTestFrame>& frames, std::size_t extraBytes = 0)
{
    std::ofstream out(path, std::ios::binary);
    for (const VTestFrame& f : frames)
    {
        std::vector<char> frame(InmFrame::Size, 0);
        Put(frame, InmFrame::AbsCoord, f.coord);
        Put(frame, InmFrame::Grad, f.grad);
        Put(frame, InmFrame::Level, f.level);
        Put(frame, InmFrame::Buttons, f.buttons);
        Put(frame, InmFrame::Buttons2, f.buttons2);
        out.write(frame.data(), static_cast<std::streamsize>(frame.size()));
    }
    out.write(std::string(extraBytes, '\0').data(), static_cast<std::streamsize>(extraBytes));
}

// Frame i at coord(i), gradient i / 10 and level i.
std::vector<VTestFrame> MakeFrames(std::size_t count, const std::function<double(std::size_t)>& coord)
{
    std::vector<VTestFrame> frames(count);
    for (std::size_t i = 0; i < count; ++i)
        frames[i] = {coord(i), static_cast<float>(i) / 10, static_cast<float>(i)};
    return frames;
}

class StationRideImport : public testing::Test
{
protected:
    std::wstring Import(const std::vector<VTestFrame>& frames, std::size_t extraBytes = 0)
    {
        WriteInm(inm, frames, extraBytes);
        return ImportMeasurementsToS4F(info, L"ЦНИИ-2");
    }

    void SetUp() override
    {
        inm = folder.Path() / "ride.inm";
        info.measurementFile = VFileName(platform::ToWide(inm));
        info.targetFile = VFileName(platform::ToWide(folder.Path() / "station.s4f"));
        info.roadCode = L"17";
        info.stationCode = L"2000";
        info.stationName = L"Бологое";
        info.park = L"Чётный";
        info.way = L"3";
    }

    TempFolder folder;
    std::filesystem::path inm;
    VStationRideFileInfo info;
};

TEST_F(StationRideImport, AscendingCoordinatesKeepEveryFrameButTheFirst)
{
    ASSERT_EQ(Import(MakeFrames(200, [](std::size_t i) { return static_cast<double>(i); })), L"");
    VDataSet ride;
    ASSERT_TRUE(ride.Open(info.targetFile.GetFullName(), VFileOpenMode::Read)) << ride.GetLastError();
    EXPECT_EQ(ride.GetFrameCount(), 199u);
    EXPECT_EQ(static_cast<std::int8_t>(ride.GetMoveDirection()), 1);
    EXPECT_EQ(ride.GetCarNumber(), L"ЦНИИ-2");
    EXPECT_EQ(ride.GetDataSourceText(), L"ride.inm");
    EXPECT_TRUE(ride.IsStationRide());
    EXPECT_EQ(ride.GetAbsCoord().GetItem(0), 1.0);
    EXPECT_EQ(ride.GetAbsCoord().GetLast(), 199.0);
    ASSERT_TRUE(ride.Load(PRM_LEVEL));
    EXPECT_EQ(ride.GetParameter(PRM_LEVEL).GetItem(0), 1.0f);
    ASSERT_TRUE(ride.Load(PRM_HISTORY));
    EXPECT_EQ(ride.GetHistory().GetCount(), 1u);
}

TEST_F(StationRideImport, DescendingCoordinatesAreReversedAndTheGradientChangesSign)
{
    ASSERT_EQ(Import(MakeFrames(200, [](std::size_t i) { return 199.0 - static_cast<double>(i); })), L"");
    VDataSet ride;
    ASSERT_TRUE(ride.Open(info.targetFile.GetFullName(), VFileOpenMode::Read)) << ride.GetLastError();
    ASSERT_EQ(ride.GetFrameCount(), 199u);
    EXPECT_EQ(static_cast<std::int8_t>(ride.GetMoveDirection()), -1);
    // The ride starts with frame 199 (coordinate 0) and ends with frame 1 (coordinate 198).
    EXPECT_EQ(ride.GetAbsCoord().GetItem(0), 0.0);
    EXPECT_EQ(ride.GetAbsCoord().GetLast(), 198.0);
    ASSERT_TRUE(ride.Load(PRM_GRADIENT));
    ASSERT_TRUE(ride.Load(PRM_LEVEL));
    EXPECT_FLOAT_EQ(ride.GetParameter(PRM_GRADIENT).GetItem(0), -19.9f);
    EXPECT_FLOAT_EQ(ride.GetParameter(PRM_LEVEL).GetItem(0), 199.0f);
    EXPECT_FLOAT_EQ(ride.GetParameter(PRM_GRADIENT).GetLast(), -0.1f);
}

TEST_F(StationRideImport, AJumpLeavesOutItsFramesAndNamesTheGap)
{
    std::vector<VTestFrame> frames = MakeFrames(200, [](std::size_t i) { return static_cast<double>(i); });
    frames[51].coord = 61;
    EXPECT_EQ(Import(frames), L"Участки с некорректной координатой (часть измерений пропущена)\n50 - 53\n");
    VDataSet ride;
    ASSERT_TRUE(ride.Open(info.targetFile.GetFullName(), VFileOpenMode::Read));
    EXPECT_EQ(ride.GetFrameCount(), 197u);
}

TEST_F(StationRideImport, RefusedFiles)
{
    const auto ascending = [](std::size_t i) { return static_cast<double>(i); };
    EXPECT_EQ(Import(MakeFrames(99, ascending), 511), L"Число кадров в файле меньше 100");
    EXPECT_FALSE(info.targetFile.Exists());
    EXPECT_EQ(Import(MakeFrames(150, [](std::size_t) { return 5.0; })), L"Файл не содержит корректных измерений");
    EXPECT_FALSE(info.targetFile.Exists());
    info.measurementFile = VFileName(platform::ToWide(folder.Path() / "missing.inm"));
    EXPECT_EQ(ImportMeasurementsToS4F(info, L""), L"Файл не доступен");
    // A ride file that cannot be made is named in the message.
    info.measurementFile = VFileName(platform::ToWide(inm));
    const VFileName target = info.targetFile;
    info.targetFile = VFileName(platform::ToWide(folder.Path() / "нет папки" / "station.s4f"));
    EXPECT_EQ(Import(MakeFrames(100, ascending)), L"Не удалось создать файл (" + info.targetFile.GetFullName() + L")");
    info.targetFile = target;
    // 100 frames are enough.
    info.measurementFile = VFileName(platform::ToWide(inm));
    EXPECT_EQ(Import(MakeFrames(100, ascending)), L"");
    EXPECT_TRUE(info.targetFile.Exists());
}

// Coordinates from the file decide no loop and no allocation: steps that are not numbers and coordinates no
// track has are left out like implausible steps, and a ride of more kilometres than frames is refused.
TEST_F(StationRideImport, DamagedCoordinatesAreLeftOutOrRefused)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<VTestFrame> withNan = MakeFrames(200, [](std::size_t i) { return static_cast<double>(i); });
    withNan[100].coord = nan;
    EXPECT_EQ(Import(withNan), L"Участки с некорректной координатой (часть измерений пропущена)\n99 - 102\n");
    {
        VDataSet ride;
        ASSERT_TRUE(ride.Open(info.targetFile.GetFullName(), VFileOpenMode::Read));
        EXPECT_EQ(ride.GetFrameCount(), 197u);
    }
    std::filesystem::remove(platform::ToPath(info.targetFile.GetFullName()));

    struct Case
    {
        const char* name;
        std::function<double(std::size_t)> coord;
    };
    const std::vector<Case> cases = {
        {"every step not a number", [nan](std::size_t i) { return i % 2 == 0 ? nan : static_cast<double>(i); }},
        {"beyond any track", [](std::size_t i) { return 1e19 + 1e6 * static_cast<double>(i); }},
        {"100 km a frame", [](std::size_t i) { return 1e5 * static_cast<double>(i); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Import(MakeFrames(100, c.coord)), L"Файл не содержит корректных измерений");
        EXPECT_FALSE(info.targetFile.Exists());
    }
}

TEST_F(StationRideImport, MarksOfTheFramesBecomeTheRidesMarks)
{
    std::vector<VTestFrame> frames = MakeFrames(200, [](std::size_t i) { return static_cast<double>(i); });
    frames[20].buttons = 0x01;
    frames[40].buttons2 = 0x40; // the first magnetic gap flag
    ASSERT_EQ(Import(frames), L"");
    VDataSet ride;
    ASSERT_TRUE(ride.Open(info.targetFile.GetFullName(), VFileOpenMode::Read));
    ASSERT_TRUE(ride.Load(PRM_OP_MARKS));
    ASSERT_EQ(ride.GetOpMarkList().GetCount(), 1u);
    EXPECT_EQ(ride.GetOpMarkList().GetItem(0).index, 19u); // frame 0 is not kept
    ASSERT_TRUE(ride.Load(PRM_MAG_ZAZOR));
    ASSERT_EQ(ride.GetMagZazorList().GetCount(), 1u);
    EXPECT_EQ(ride.GetMagZazorList().GetItem(0).index, 39u);
    EXPECT_TRUE(ride.GetMagZazorList().GetItem(0).first);
}

TEST_F(StationRideImport, StationRideFileNameNeedsThePlace)
{
    const VFileName before = info.targetFile;
    info.way.clear();
    info.MakeStationRideFileName(platform::ToWide(folder.Path()));
    EXPECT_EQ(info.targetFile.GetFullName(), before.GetFullName());

    info.way = L"3";
    info.MakeStationRideFileName(platform::ToWide(folder.Path()));
    const std::wstring name = info.targetFile.GetName();
    EXPECT_EQ(name.rfind(L"St2000_3_", 0), 0u) << name;
    EXPECT_TRUE(info.targetFile.HasExtension(L".s4f"));
    EXPECT_EQ(VFileName(info.targetFile.GetPath(), L"x").GetPath(),
              VFileName(platform::ToWide(folder.Path()), L"x").GetPath());
    // A taken name is skipped.
    std::ofstream(platform::ToPath(info.targetFile.GetFullName())).put('x');
    const std::wstring taken = info.targetFile.GetName();
    info.MakeStationRideFileName(platform::ToWide(folder.Path()));
    EXPECT_NE(info.targetFile.GetName(), taken);
}

// A progress window that counts its looks and is cancelled from its look number cancelAt on (0: never), as the
// program's end cancels it.
class VEndingProgress : public VQuietProgress
{
public:
    explicit VEndingProgress(std::size_t cancelAt) : cancelAt(cancelAt) {}
    void Update() override { ++looks; }
    bool IsCancelled() override { return cancelAt != 0 && looks >= cancelAt; }

    std::size_t looks = 0;

private:
    std::size_t cancelAt;
};

// The program's end reaches the import while it reads a large file: at every look it takes, from the one before the
// first frame to the last one before the ride file is made, the import stops there, says so and leaves no ride file;
// at the look after the save, the file made stays whole and the import says so. The looks are few beside the frames,
// so that a file of fast frames is not slowed by the window's events.
TEST_F(StationRideImport, TheProgramsEndStopsTheImportAtEachLookAndLeavesNoFile)
{
    const std::size_t frames = 40000;
    WriteInm(inm, MakeFrames(frames, [](std::size_t i) { return static_cast<double>(i); }));
    VEndingProgress whole(0);
    ASSERT_EQ(ImportMeasurementsToS4F(info, L"", &whole), L"");
    ASSERT_TRUE(info.targetFile.Exists());
    EXPECT_GE(whole.looks, 4u) << "the file is read with the window looked at";
    EXPECT_LE(whole.looks, frames / 1000) << "the window is looked at once in many frames";
    std::filesystem::remove(platform::ToPath(info.targetFile.GetFullName()));
    for (std::size_t look = 1; look < whole.looks; ++look)
    {
        VEndingProgress ending(look);
        EXPECT_EQ(ImportMeasurementsToS4F(info, L"", &ending), StationRideImportStoppedText) << "look " << look;
        EXPECT_EQ(ending.looks, look) << "the import stops at the look that saw the end";
        EXPECT_FALSE(info.targetFile.Exists()) << "look " << look;
    }
    VEndingProgress afterSave(whole.looks);
    EXPECT_EQ(ImportMeasurementsToS4F(info, L"", &afterSave), StationRideKeptText(info.targetFile.GetFullName()));
    VDataSet ride;
    ASSERT_TRUE(ride.Open(info.targetFile.GetFullName(), VFileOpenMode::Read)) << ride.GetLastError();
    EXPECT_EQ(ride.GetFrameCount(), frames - 1);
}

// Two imports into one folder in one second, the second named while the first's file was not there yet (as a second
// program names it): each claims its name as it saves, and both files stay, each its own ride.
TEST_F(StationRideImport, TwoImportsNamedInOneSecondKeepBothFiles)
{
    WriteInm(inm, MakeFrames(200, [](std::size_t i) { return static_cast<double>(i); }));
    const std::wstring rides = platform::ToWide(folder.Path() / "поездки станции");
    std::filesystem::create_directories(platform::ToPath(rides));
    VStationRideFileInfo first = info;
    first.MakeStationRideFileName(rides);
    VStationRideFileInfo second = first;
    ASSERT_EQ(ImportMeasurementsToS4F(first, L"первый"), L"");
    ASSERT_EQ(ImportMeasurementsToS4F(second, L"второй"), L"");
    EXPECT_NE(first.targetFile.GetName(), second.targetFile.GetName());
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(platform::ToPath(rides)))
    {
        ++files;
        EXPECT_EQ(entry.path().extension(), ".s4f") << entry.path() << ": no claim is left";
    }
    EXPECT_EQ(files, 2u);
    for (const auto& [made, car] : {std::pair{&first, L"первый"}, std::pair{&second, L"второй"}})
    {
        VDataSet ride;
        ASSERT_TRUE(ride.Open(made->targetFile.GetFullName(), VFileOpenMode::Read)) << ride.GetLastError();
        EXPECT_EQ(ride.GetCarNumber(), car);
    }
}

// Two programs import into one folder at once, each with the name its dialog gave in the same second: each keeps a
// whole file of its own, and no claim is left.
TEST_F(StationRideImport, TwoProgramsImportingAtOnceKeepTheirOwnFiles)
{
    WriteInm(inm, MakeFrames(2000, [](std::size_t i) { return static_cast<double>(i); }));
    const std::wstring rides = platform::ToWide(folder.Path() / "поездки");
    std::filesystem::create_directories(platform::ToPath(rides));
    info.MakeStationRideFileName(rides);
    const std::vector<int> codes = RunProgramsAtOnce(
        2, [this](int program)
        { return ImportMeasurementsToS4F(info, L"ЦНИИ-" + std::to_wstring(program)).empty() ? 0 : 1; });
    EXPECT_EQ(codes, (std::vector<int>{0, 0}));
    std::vector<std::wstring> cars;
    for (const auto& entry : std::filesystem::directory_iterator(platform::ToPath(rides)))
    {
        ASSERT_EQ(entry.path().extension(), ".s4f") << entry.path();
        VDataSet ride;
        ASSERT_TRUE(ride.Open(platform::ToWide(entry.path()), VFileOpenMode::Read)) << ride.GetLastError();
        EXPECT_EQ(ride.GetFrameCount(), 1999u);
        cars.push_back(ride.GetCarNumber());
    }
    std::sort(cars.begin(), cars.end());
    EXPECT_EQ(cars, (std::vector<std::wstring>{L"ЦНИИ-0", L"ЦНИИ-1"}));
}
// A ride file named close to the name limit, in a folder of Cyrillic letters and spaces, is claimed and saved while
// another import holds the name its dialog gave: its claim, longer than the name, is cut to fit, and the names of
// two seconds, alike but for their ends, still claim apart.
TEST_F(StationRideImport, ANameCloseToTheLimitIsClaimedAndSaved)
{
    WriteInm(inm, MakeFrames(200, [](std::size_t i) { return static_cast<double>(i); }));
    const std::wstring rides = platform::ToWide(folder.Path() / "поездки станции" / "путь главный");
    std::filesystem::create_directories(platform::ToPath(rides));
    for (const std::size_t letters : {114, 115, 116, 118})
    {
        info.way = std::wstring(letters, L'ж');
        info.MakeStationRideFileName(rides);
        const std::size_t bytes = platform::ToPath(info.targetFile.GetName()).string().size();
        ASSERT_LE(bytes, 255u);
        const VBaseNameClaim other = ClaimFreeName(
            rides, info.nameSecond, [this](std::int64_t at) { return info.NameAt(at); }, L"", true);
        ASSERT_TRUE(other.refused.empty()) << bytes << " bytes";
        ASSERT_EQ(other.baseName, info.targetFile.GetName());
        EXPECT_EQ(ImportMeasurementsToS4F(info, L"ЦНИИ-2"), L"") << bytes << " bytes";
        EXPECT_EQ(info.targetFile.GetName(), info.NameAt(info.nameSecond + 1)) << "the next second's name";
        VDataSet ride;
        ASSERT_TRUE(ride.Open(info.targetFile.GetFullName(), VFileOpenMode::Read)) << ride.GetLastError();
        EXPECT_EQ(ride.GetFrameCount(), 199u);
    }
    for (const auto& entry : std::filesystem::directory_iterator(platform::ToPath(rides)))
        EXPECT_EQ(entry.path().extension(), ".s4f") << entry.path() << ": no claim is left";
}

// An import killed while it saved leaves the claim of its name in the folder, its file never made: the next import
// there removes it, whatever second it names; a claim that a live import holds stays until that import ends.
TEST_F(StationRideImport, TheClaimOfAKilledImportGoesWithTheNextImportAndALiveOneStays)
{
    WriteInm(inm, MakeFrames(200, [](std::size_t i) { return static_cast<double>(i); }));
    const std::wstring rides = platform::ToWide(folder.Path() / "поездки со станции");
    std::filesystem::create_directories(platform::ToPath(rides));
    info.MakeStationRideFileName(rides);
    const auto claimAt = [&](std::int64_t second)
    { return platform::ToPath(rides + L"/" + info.NameAt(second) + L".claim"); };
    // Each claimer holds the name of a second of its own, earlier than the import's.
    const auto claimer = [&](std::int64_t second, int ready, int release)
    {
        const pid_t child = ::fork();
        if (child != 0)
            return child;
        {
            const VBaseNameClaim claim = ClaimFreeName(
                rides, second, [this](std::int64_t at) { return info.NameAt(at); }, L"", true);
            char done = claim.refused.empty() ? 'y' : 'n';
            if (release < 0)
                ::kill(::getpid(), SIGKILL);
            if (::write(ready, &done, 1) == 1)
                (void)::read(release, &done, 1);
        }
        ::_exit(0);
    };
    const std::int64_t killedSecond = info.nameSecond - 100;
    const std::int64_t liveSecond = info.nameSecond - 50;
    int status = 0;
    const pid_t killed = claimer(killedSecond, -1, -1);
    ASSERT_EQ(::waitpid(killed, &status, 0), killed);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_TRUE(std::filesystem::exists(claimAt(killedSecond)));
    int ready[2];
    int release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t live = claimer(liveSecond, ready[1], release[0]);
    char made = 0;
    ASSERT_EQ(::read(ready[0], &made, 1), 1);
    ASSERT_EQ(made, 'y');

    EXPECT_EQ(ImportMeasurementsToS4F(info, L"ЦНИИ-2"), L"");
    EXPECT_TRUE(info.targetFile.Exists());
    EXPECT_FALSE(std::filesystem::exists(claimAt(killedSecond))) << "the killed import's claim is cleared";
    EXPECT_TRUE(std::filesystem::exists(claimAt(liveSecond))) << "the live import's claim stays";

    ASSERT_EQ(::write(release[1], &made, 1), 1);
    ASSERT_EQ(::waitpid(live, &status, 0), live);
    for (const int end : {ready[0], ready[1], release[0], release[1]})
        ::close(end);
    EXPECT_FALSE(std::filesystem::exists(claimAt(liveSecond)));
}
} // namespace
