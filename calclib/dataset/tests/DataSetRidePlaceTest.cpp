// The place a ride header names (a direction and way, or a station): every header the data set writes is one its
// reader opens with the same place, and a ride that a former release wrote without any place still opens.

#include <gtest/gtest.h>

#include <cstdint>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "c4flib/LittleEndian.h"
#include "c4flib/VMainFile.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/tests/DataSetFixture.h"

namespace
{
// Clears the direction code and its text in the stored header: what the on-board program of former releases wrote
// for a ride on a way that its passport database did not know.
void ClearStoredDirection(const std::filesystem::path& path)
{
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    const std::vector<char> zeros(16, 0);
    file.seekp(static_cast<std::streamoff>(VDataFileLayout::RideHeaderOffset + VRideHeaderLayout::DirectionCode));
    file.write(zeros.data(), 4);
    file.seekp(static_cast<std::streamoff>(VDataFileLayout::RideHeaderOffset + VRideHeaderLayout::DirectionCodeText));
    file.write(zeros.data(), 16);
}
} // namespace

TEST_F(DataSet, ARideWrittenWithoutAPlaceOpensWithItsFramesAndSavesOnceItsWayIsNamed)
{
    const std::filesystem::path path = Ride();
    ClearStoredDirection(path);
    {
        VDataSet ride;
        ASSERT_TRUE(ride.Open(platform::ToWide(path), VFileOpenMode::Read)) << ride.GetLastError();
        EXPECT_FALSE(ride.IsStationRide());
        EXPECT_EQ(ride.GetDirectionCodeText(), L"");
        ASSERT_TRUE(ride.Load(PRM_ABS_COORD));
        EXPECT_EQ(ride.GetAbsCoord().GetCount(), Frames);
    }
    {
        // A save that still names no place is refused before its commit: the file stays as it was.
        VDataSet ride;
        ASSERT_TRUE(ride.Open(platform::ToWide(path), VFileOpenMode::ReadWrite)) << ride.GetLastError();
        ASSERT_TRUE(ride.Load(PRM_LEVEL));
        ride.GetParameter(PRM_LEVEL).GetItem(0) = 9.0f;
        ride.MarkChanged(PRM_LEVEL);
        bool saved = true;
        try
        {
            saved = ride.Save(L"");
        }
        catch (const VException&)
        {
            saved = false;
        }
        EXPECT_FALSE(saved);
    }
    {
        // The refused save left the stored ride as it was.
        VDataSet ride;
        ASSERT_TRUE(ride.Open(platform::ToWide(path), VFileOpenMode::Read)) << ride.GetLastError();
        ASSERT_TRUE(ride.Load(PRM_LEVEL));
        EXPECT_EQ(ride.GetParameter(PRM_LEVEL).GetItem(0), 0.0f);
        EXPECT_EQ(ride.GetDirectionCodeText(), L"");
    }
    {
        VDataSet ride;
        ASSERT_TRUE(ride.Open(platform::ToWide(path), VFileOpenMode::ReadWrite)) << ride.GetLastError();
        ASSERT_TRUE(ride.SetDirectionWay(L"99999", L"1", L"", L""));
        ASSERT_TRUE(ride.Save(L"")) << ride.GetLastError();
    }
    VDataSet named;
    ASSERT_TRUE(named.Open(platform::ToWide(path), VFileOpenMode::Read)) << named.GetLastError();
    EXPECT_EQ(named.GetDirectionCodeText(), L"99999");
    EXPECT_EQ(named.GetWayName(), L"1");
}

TEST_F(DataSet, AFileOfNoPlaceAndNoCoordinateIsNoRide)
{
    const std::filesystem::path path = folder / "empty.c4f";
    {
        VBaseDataFile file;
        file.Open(platform::ToWide(path), VFileOpenMode::Create);
    }
    VDataSet ride;
    try
    {
        EXPECT_FALSE(ride.Open(platform::ToWide(path), VFileOpenMode::Read));
    }
    catch (const VException& error)
    {
        EXPECT_NE(error.GetFullText().find(L"Неверный тип файла"), std::wstring::npos);
    }
}

// Places drawn from a seed, each written through the header setters the writers use, then read back: a save either
// is refused and leaves the stored ride, or leaves a ride that opens with the place it was given.
TEST_F(DataSet, EveryPlaceTheSettersWriteIsReadBackOrRefusedLeavingTheStoredRide)
{
    const std::vector<std::wstring> codes = {L"", L"0", L"24601", L"0x1A", L"010", L"АБВ", L"4294967296", L" "};
    const std::vector<std::wstring> texts = {L"", L"1", L"2П", L"Парк 1"};
    std::mt19937 random(20270103);
    const auto pick = [&](const std::vector<std::wstring>& from)
    { return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)]; };
    for (int round = 0; round < 60; ++round)
    {
        const bool station = random() % 2 == 0;
        const std::wstring code = pick(codes);
        const std::wstring way = pick(texts);
        const std::wstring park = pick(texts);
        SCOPED_TRACE(testing::Message() << "round " << round << (station ? " station " : " direction ")
                                        << WStringToUtf8(code) << " way " << WStringToUtf8(way) << " park "
                                        << WStringToUtf8(park));
        const std::filesystem::path path = Ride();
        bool set = false;
        bool saved = false;
        {
            VDataSet ride;
            ASSERT_TRUE(ride.Open(platform::ToWide(path), VFileOpenMode::ReadWrite)) << ride.GetLastError();
            set = station ? ride.SetStationWay(code, L"Станция", park, way)
                          : ride.SetDirectionWay(code, way, L"Направление", L"");
            try
            {
                saved = ride.Save(L"");
            }
            catch (const VException&)
            {
                saved = false;
            }
        }
        VDataSet reopened;
        ASSERT_TRUE(reopened.Open(platform::ToWide(path), VFileOpenMode::Read)) << reopened.GetLastError();
        if (!saved)
        {
            EXPECT_EQ(reopened.GetDirectionCodeText(), L"24601") << "the refused save changed the stored ride";
            continue;
        }
        if (!set)
            continue;
        EXPECT_EQ(reopened.IsStationRide(),
                  station && static_cast<std::uint32_t>(std::wcstoul(code.c_str(), nullptr, 0)) != 0);
        if (station)
            EXPECT_EQ(reopened.GetStationCodeText().empty(), code.empty());
        else
            EXPECT_EQ(reopened.GetDirectionCodeText(), code.substr(0, 15));
        EXPECT_EQ(reopened.GetWayName(), way);
    }
}
