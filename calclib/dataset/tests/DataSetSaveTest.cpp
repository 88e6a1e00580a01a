// Saving a data set: a file created over another whole or not at all, changed marks, what a save cannot write, the
// header texts, identifiers and ways, and a header torn by a power cut at any sector.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/platform/tests/RootTests.h"
#include "c4flib/LittleEndian.h"
#include "c4flib/VMainFile.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"

#include "calclib/dataset/tests/DataSetFixture.h"

namespace
{
namespace H = VRideHeaderLayout;

TEST_F(DataSet, CreatedFileTakesTheSavedSeries)
{
    const std::filesystem::path path = folder / "new.c4f";
    VDataSet dataSet;
    ASSERT_TRUE(dataSet.CreateFile(platform::ToWide(path))) << dataSet.GetLastError();
    EXPECT_EQ(dataSet.GetOpenMode(), static_cast<int>(VFileOpenMode::Create));
    ASSERT_TRUE(dataSet.SetStationWay(L"2000", L"Станция", L"Парк 1", L"5"));
    dataSet.GetAbsCoord().Create(Frames, 1, 0.0);
    for (std::uint64_t i = 0; i < Frames; ++i)
        dataSet.GetAbsCoord().GetItem(i) = 10.0 + static_cast<double>(i);
    dataSet.MarkChanged(PRM_ABS_COORD);
    // The level is a masked channel: it needs the fault flags beside it.
    ASSERT_TRUE(dataSet.GetCorruptBlocks().Create(Frames));
    dataSet.MarkChanged(PRM_CORRUPT);
    dataSet.GetParameter(PRM_LEVEL).Create(Frames, 1, 4.0f);
    dataSet.MarkChanged(PRM_LEVEL);
    ASSERT_TRUE(dataSet.Save(L"")) << dataSet.GetLastError();

    VDataSet reopened;
    reopened.Open(platform::ToWide(path), VFileOpenMode::Read);
    EXPECT_EQ(reopened.GetStationCodeText(), L"2000");
    EXPECT_EQ(reopened.GetHeaderFrameCount(), Frames);
    ASSERT_TRUE(reopened.Load(PRM_LEVEL)) << reopened.GetLastError();
    EXPECT_FLOAT_EQ(reopened.GetParameter(PRM_LEVEL).GetItem(Frames - 1), 4.0f);
    EXPECT_FALSE(VDataSet().CreateFile(platform::ToWide(folder / "no" / "such.c4f")));
}

// A ride saved as a new file over another is whole or none: a parameter that cannot be written, a folder that
// refuses to take the new file, or an exception on the way leaves the other file as it was, and what was to be saved
// stays changed for the next save, which makes the file whole.
TEST_F(DataSet, AFileCreatedOverAnotherIsSavedWholeOrLeavesTheOther)
{
    enum class VFault
    {
        UnwritableParameter,
        FolderRefusesTheFile,
        Exception,
    };
    const auto bytes = [](const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    for (const VFault fault : {VFault::UnwritableParameter, VFault::FolderRefusesTheFile, VFault::Exception})
    {
        SCOPED_TRACE(static_cast<int>(fault));
        const std::filesystem::path path = Ride();
        const std::string old = bytes(path);
        const auto fill = [](VDataSet& dataSet)
        {
            ASSERT_TRUE(dataSet.SetStationWay(L"2000", L"Станция", L"Парк 1", L"5"));
            dataSet.GetAbsCoord().Create(Frames, 1, 0.0);
            for (std::uint64_t i = 0; i < Frames; ++i)
                dataSet.GetAbsCoord().GetItem(i) = 500.0 + static_cast<double>(i);
            dataSet.MarkChanged(PRM_ABS_COORD);
        };
        if (fault == VFault::Exception)
        {
            EXPECT_THROW(
                {
                    VDataSet dataSet;
                    ASSERT_TRUE(dataSet.CreateFile(platform::ToWide(path)));
                    fill(dataSet);
                    throw VSimpleException(L"прервано", L"");
                },
                VSimpleException);
            EXPECT_TRUE(bytes(path) == old) << "the other file changed";
            EXPECT_FALSE(std::filesystem::exists(path.string() + ".part"));
            continue;
        }
        VDataSet dataSet;
        ASSERT_TRUE(dataSet.CreateFile(platform::ToWide(path)));
        fill(dataSet);
        // Even root cannot rename into a folder made immutable.
        struct VImmutable
        {
            std::string folder;
            bool on = false;
            void Set(bool to)
            {
                on = std::system(
                         ("chattr " + std::string(to ? "+i" : "-i") + " '" + folder + "' 2>/dev/null").c_str()) == 0 &&
                     to;
            }
            ~VImmutable()
            {
                if (on)
                    Set(false);
            }
        } immutable{folder.string()};
        if (fault == VFault::UnwritableParameter)
            dataSet.MarkChanged(PRM_LEVEL);
        else if (LacksRoot())
        {
            GTEST_SKIP() << "only root can make the folder immutable";
        }
        else if (immutable.Set(true); !immutable.on)
        {
            GTEST_SKIP() << "chattr cannot make the folder immutable here";
        }
        VLogCapture log;
        EXPECT_FALSE(dataSet.Save(platform::ToWide(path)));
        if (immutable.on)
            immutable.Set(false);
        EXPECT_FALSE(dataSet.GetLastError().empty());
        EXPECT_TRUE(bytes(path) == old) << "the other file changed";
        EXPECT_TRUE(dataSet.IsChanged(PRM_ABS_COORD));

        if (fault == VFault::UnwritableParameter)
        {
            ASSERT_TRUE(dataSet.GetCorruptBlocks().Create(Frames));
            dataSet.MarkChanged(PRM_CORRUPT);
            dataSet.GetParameter(PRM_LEVEL).Create(Frames, 1, 4.0f);
        }
        ASSERT_TRUE(dataSet.Save(platform::ToWide(path))) << dataSet.GetLastError();
        EXPECT_FALSE(std::filesystem::exists(path.string() + ".part"));
        VDataSet reopened;
        reopened.Open(platform::ToWide(path), VFileOpenMode::Read);
        ASSERT_TRUE(reopened.Load(PRM_ABS_COORD)) << reopened.GetLastError();
        EXPECT_DOUBLE_EQ(reopened.GetAbsCoord().GetItem(Frames - 1), 500.0 + static_cast<double>(Frames - 1));
    }
}

TEST_F(DataSet, ChangedMarkListIsSavedAndReadBack)
{
    const std::filesystem::path path = Ride();
    {
        VDataSet dataSet;
        ASSERT_TRUE(dataSet.Open(platform::ToWide(path), VFileOpenMode::Read));
        ASSERT_TRUE(dataSet.Load(PRM_OP_MARKS)) << dataSet.GetLastError();
        ASSERT_EQ(dataSet.GetOpMarkList().GetCount(), 1u);
        VOpMark post;
        post.index = 30;
        post.flags[6] = true;
        dataSet.GetOpMarkList().Add(post);
        dataSet.MarkChanged(PRM_OP_MARKS);
        ASSERT_TRUE(dataSet.Save(L"")) << dataSet.GetLastError();
    }
    VDataSet reopened;
    ASSERT_TRUE(reopened.Open(platform::ToWide(path), VFileOpenMode::Read));
    ASSERT_TRUE(reopened.Load(PRM_OP_MARKS));
    ASSERT_EQ(reopened.GetOpMarkList().GetCount(), 2u);
    EXPECT_EQ(reopened.GetOpMarkList().GetItem(1).index, 30u);
    EXPECT_TRUE(reopened.GetOpMarkList().GetItem(1).flags[6]);
    EXPECT_THROW(reopened.GetUgonList(PRM_OP_MARKS), std::runtime_error);
}

TEST_F(DataSet, SaveKeepsWhatItCannotWrite)
{
    VDataSet fresh;
    const std::wstring bad = platform::ToWide(folder / "missing" / "ride.c4f");
    fresh.MarkChanged(PRM_LEVEL);
    EXPECT_FALSE(fresh.Save(bad));
    EXPECT_EQ(fresh.GetLastError(), L"Не удалось создать файл(" + bad + L")");
    EXPECT_TRUE(fresh.IsChanged(PRM_LEVEL));

    const auto dataSet = OpenRide();
    // A derived code has no block to write: it stays changed without failing the save.
    dataSet->MarkChanged(PRM_MID_LEVEL);
    ASSERT_TRUE(dataSet->Save(L"")) << dataSet->GetLastError();
    EXPECT_TRUE(dataSet->IsChanged(PRM_MID_LEVEL));

    // The level was never loaded: its empty series cannot be written. The failure is reported, the code stays
    // changed, and the stored block is still there.
    dataSet->MarkChanged(PRM_LEVEL);
    VLogCapture log;
    EXPECT_FALSE(dataSet->Save(L""));
    EXPECT_TRUE(log.Has(LogLevelError, L"Не удалось записать в файл параметр: " + GetParameterDisplayName(PRM_LEVEL)));
    EXPECT_EQ(dataSet->GetLastError(), L"Следующие параметры не были записаны:\n" + GetParameterDisplayName(PRM_LEVEL) +
                                           L"\n" + GetParameterDisplayName(PRM_MID_LEVEL));
    EXPECT_TRUE(dataSet->IsChanged(PRM_LEVEL));
    VDataSet reopened;
    ASSERT_TRUE(reopened.Open(dataSet->GetFileName(), VFileOpenMode::Read));
    ASSERT_TRUE(reopened.Load(PRM_LEVEL));
    EXPECT_FLOAT_EQ(reopened.GetParameter(PRM_LEVEL).GetItem(4), 2.0f);
}

TEST_F(DataSet, HeaderTextsStayWithinTheirFields)
{
    auto dataSet = OpenRide();
    // 15 bytes of room: seven two-byte letters and half of the eighth would fit; the half is left out.
    dataSet->SetCarNumber(L"АБВГДЕЖЗ");
    EXPECT_EQ(dataSet->GetCarNumber(), L"АБВГДЕЖ");
    dataSet->SetCarNumber(L"X");
    EXPECT_EQ(dataSet->GetCarNumber(), L"X");

    // A car number of 16 letters without its zero, as another machine may write it.
    const std::filesystem::path path = folder / "full.c4f";
    WriteRide(path);
    {
        VBaseDataFile file;
        file.Open(platform::ToWide(path), VFileOpenMode::ReadWrite);
        std::memset(file.GetUserHeader() + H::CarNumber, 'N', 16);
        file.GetUserHeader()[H::CarNumber + 16] = 'X';
    }
    VDataSet full;
    ASSERT_TRUE(full.Open(platform::ToWide(path), VFileOpenMode::Read));
    EXPECT_EQ(full.GetCarNumber(), std::wstring(16, L'N'));
}

// The on-board program names the track distance in the second car field; the older fragment number beside it is
// cleared. The field goes into the file with the header and comes back from it.
TEST_F(DataSet, TheTrackDistanceTextIsWrittenAndReadWithTheHeader)
{
    const std::filesystem::path path = folder / "distance.c4f";
    WriteRide(path);
    {
        VBaseDataFile file;
        file.Open(platform::ToWide(path), VFileOpenMode::ReadWrite);
        le::Store(file.GetUserHeader() + H::FragmentId, std::uint32_t{77});
    }
    VDataSet dataSet;
    ASSERT_TRUE(dataSet.Open(platform::ToWide(path), VFileOpenMode::ReadWrite));
    EXPECT_EQ(dataSet.GetTrackDistanceText(), L"");
    EXPECT_EQ(dataSet.GetFragmentGuid(), L"25");
    // 15 bytes of room, as for the car number.
    dataSet.SetTrackDistanceText(L"ПЧ-12 Лиски");
    EXPECT_EQ(dataSet.GetTrackDistanceText(), L"ПЧ-12 Лис");
    dataSet.SetTrackDistanceText(L"ПЧ-12 Ок");
    dataSet.SetCarNumber(L"ВПС-1");
    ASSERT_TRUE(dataSet.Save(L"")) << dataSet.GetLastError();

    VDataSet reopened;
    ASSERT_TRUE(reopened.Open(platform::ToWide(path), VFileOpenMode::Read));
    EXPECT_EQ(reopened.GetTrackDistanceText(), L"ПЧ-12 Ок");
    EXPECT_EQ(reopened.GetCarNumber(), L"ВПС-1");
    EXPECT_EQ(reopened.GetFragmentGuid(), L"");
}

TEST_F(DataSet, HeaderIdentifiersAndWays)
{
    VDataSet dataSet;
    EXPECT_EQ(dataSet.GetMachineId(), L"");
    EXPECT_EQ(dataSet.GetSessionId(), L"0x0");
    EXPECT_EQ(IdToBase36Text(35), L"z");
    EXPECT_EQ(IdToBase36Text(36), L"10");
    EXPECT_EQ(IdToBase36Text(255), L"73");

    // The short field keeps 3 bytes of "1234"; its first 3 bytes agree with the long form, which is taken.
    ASSERT_TRUE(dataSet.SetDirectionWay(L"24601", L"1234", L"Москва - Тверь", L""));
    EXPECT_EQ(dataSet.GetWayName(), L"1234");
    ASSERT_TRUE(dataSet.SetDirectionWay(L"24601", L"12", L"", L""));
    EXPECT_EQ(dataSet.GetWayName(), L"12");
    EXPECT_EQ(dataSet.GetDirectionName(), L"Москва - Тверь");
    EXPECT_FALSE(dataSet.SetDirectionWay(L"", L"1", L"", L""));

    for (const auto& [text, code] :
         std::vector<std::pair<std::wstring, std::wstring>>{{L"010", L"8"}, {L"0x1A", L"26"}, {L"77", L"77"}})
    {
        ASSERT_TRUE(dataSet.SetStationWay(text, L"Станция", L"Парк", L"3"));
        EXPECT_EQ(dataSet.GetStationCodeText(), code);
        EXPECT_TRUE(dataSet.IsStationRide());
    }
}

// A power cut tears a write of the file header at the disk's 512-byte sectors. A save that moves a ride to another
// way changes the header in several of them: whatever the cut leaves, the ride opens as before or as after.
TEST_F(DataSet, ARideMovedToAnotherWayOpensWhereverAPowerCutTearsTheHeaderOfItsSave)
{
    const std::filesystem::path path = Ride();
    const auto bytes = [](const std::filesystem::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const auto inode = [](const std::filesystem::path& file)
    {
        struct stat facts
        {
        };
        return ::stat(file.c_str(), &facts) == 0 ? facts.st_ino : 0;
    };
    const std::string before = bytes(path);
    const ino_t stored = inode(path);
    {
        VDataSet dataSet;
        ASSERT_TRUE(dataSet.Open(platform::ToWide(path), VFileOpenMode::Read));
        ASSERT_TRUE(dataSet.SetDirectionWay(L"24602", L"2", L"", L""));
        ASSERT_TRUE(dataSet.Save(L"")) << dataSet.GetLastError();
    }
    const std::string after = bytes(path);
    ASSERT_NE(after, before);

    // A file written where it lies can be left with any mix of the old and the new sectors of its header; a copy
    // renamed over it only as the one or the other.
    constexpr std::size_t Sector = 512;
    constexpr std::size_t HeaderSectors = (VDataFileLayout::FileHeaderSize + Sector - 1) / Sector;
    std::vector<std::string> left{before, after};
    if (inode(path) == stored)
        for (unsigned mix = 1; mix + 1 < (1u << HeaderSectors); ++mix)
        {
            std::string torn = after;
            for (std::size_t sector = 0; sector < HeaderSectors; ++sector)
                if (mix & (1u << sector))
                    torn.replace(sector * Sector, std::min(Sector, VDataFileLayout::FileHeaderSize - sector * Sector),
                                 before, sector * Sector,
                                 std::min(Sector, VDataFileLayout::FileHeaderSize - sector * Sector));
            left.push_back(torn);
        }
    for (std::size_t i = 0; i < left.size(); ++i)
    {
        SCOPED_TRACE(i);
        const std::filesystem::path cut = folder / "после сбоя.c4f";
        std::ofstream(cut, std::ios::binary | std::ios::trunc) << left[i];
        VDataSet reopened;
        const std::wstring refusal = ThrownMessage([&] { reopened.Open(platform::ToWide(cut), VFileOpenMode::Read); });
        ASSERT_EQ(refusal, L"");
        ASSERT_TRUE(reopened.IsOpen());
        EXPECT_TRUE(reopened.GetDirectionCodeText() == L"24601" || reopened.GetDirectionCodeText() == L"24602");
        EXPECT_TRUE(reopened.Load(PRM_ABS_COORD));
    }
    VDataSet saved;
    ASSERT_TRUE(saved.Open(platform::ToWide(path), VFileOpenMode::Read));
    EXPECT_EQ(saved.GetDirectionCodeText(), L"24602");
    EXPECT_EQ(saved.GetWayName(), L"2");
}
} // namespace
