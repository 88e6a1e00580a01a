#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "baselib/version/ProgramVersion.h"
#include "baselib/version/WorkstationId.h"

TEST(ProgramVersion, TextsOfTheBuildConstants)
{
    EXPECT_EQ(GetProgramVersion(), L"3.76.28978");
    EXPECT_EQ(GetProgramVersionNarrow(), "3.76.28978");
    EXPECT_EQ(GetProgramVersionAndDate(), L"3.76[2026-02-02]");
    EXPECT_EQ(GetProgramBranch(), L"development");
}

TEST(WorkstationId, TheLargestUniversalAddressWins)
{
    using Addresses = std::vector<std::vector<std::uint8_t>>;
    struct Case
    {
        const char* what;
        Addresses addresses;
        std::wstring expected;
    };
    const std::vector<Case> cases = {
        {"one adapter", {{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}}, L"1fmsso66"},
        {"a larger virtual adapter loses",
         {{0x02, 0x42, 0xAC, 0x11, 0x00, 0x02}, {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}},
         L"1fmsso66"},
        {"the largest of two universal ones",
         {{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}, {0x00, 0x00, 0x00, 0x00, 0x00, 0x24}},
         L"1fmsso66"},
        {"only local ones", {{0x02, 0x00, 0x00, 0x00, 0x00, 0x01}, {0x06, 0x00, 0x00, 0x00, 0x00, 0x00}}, L"2c6nh0a2o"},
        {"an eight-byte address", {{0xFC, 0, 0, 0, 0, 0, 0, 0}}, L"3tyjzvzbnu9s0"},
        {"no adapters", {}, L""},
        {"empty addresses", {{}, {}}, L""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(WorkstationIdFromAddresses(c.addresses), c.expected);
    }
}

TEST(WorkstationId, TheSystemAnswerIsStable)
{
    const std::wstring id = GetWorkstationId();
    EXPECT_EQ(id, GetWorkstationId());
    EXPECT_EQ(id.find_first_not_of(L"0123456789abcdefghijklmnopqrstuvwxyz"), std::wstring::npos);
    const VClientInfo info = GetClientInfo();
    EXPECT_EQ(info.workstationId, id);
    EXPECT_TRUE(info.rideId.empty());
    EXPECT_TRUE(info.sessionId.empty());
}

TEST(WorkstationId, TheRideIdsTextJoinsTheThreeIdentifiers)
{
    EXPECT_EQ(RideIdsText({L"3kf9x", L"rp2xa", L"rp3b0"}), L"3kf9x : rp2xa : rp3b0");
    EXPECT_EQ(RideIdsText({L"3kf9x", L"", L""}), L"3kf9x :  : ");
}
