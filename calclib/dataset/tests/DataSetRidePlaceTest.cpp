// The place a ride header names (a direction and way, or a station): every header the data set writes is one its
// reader opens with the same place.

#include <gtest/gtest.h>

#include <cstdint>
#include <cwchar>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/tests/DataSetFixture.h"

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
