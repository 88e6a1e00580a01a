/*
 * Checks that a message put into VMessageCollector goes to its result page first and into the
 * output queue after that. The tests put messages in, empty the queue and look at the pages left
 * in a temporary folder. The ride situation is installed before the collector is made.
 */
#include <gtest/gtest.h>

#include <vector>

#include "baselib/folders/tests/TempFolder.h"
#include "calclib/overstep/tests/OverstepTestSupport.h"
#include "calclib/reports/VMessageCollector.h"
#include "calclib/reports/tests/ResultPageTestSupport.h"

namespace
{
// Empties the queue while reading it: each message is copied into the vector before Pop drops it.
std::vector<VKespMessageData> Drain(VDataOut<VKespMessageData>& out)
{
    std::vector<VKespMessageData> messages;
    while (!out.IsEmpty())
    {
        messages.push_back(out.Front());
        out.Pop();
    }
    return messages;
}
} // namespace

TEST(MessageCollector, WritesEachMessageToItsPageAndQueuesIt)
{
    InstallRideSituation();
    TempFolder folder;
    VMessageCollector collector(folder.Wide(), L"ride", nullptr);
    // A default message has the kind MESSAGE_NONE: it makes no file but is still queued, as
    // messages[0] shows below.
    VKespMessageData none;
    collector.Put(none);
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));

    auto km = boost::shared_ptr<VKESPKmData>(new VKESPKmData());
    km->km = 101;
    km->instruction = 2;
    collector.Put(km);
    const auto messages = Drain(collector);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].kind, MESSAGE_NONE);
    const VKespMessageData& result = messages[1];
    EXPECT_EQ(result.kind, MESSAGE_KM_RESULT);
    EXPECT_EQ(result.kmData, km);
    EXPECT_FALSE(result.overstep);
    EXPECT_TRUE(result.text.empty());
    EXPECT_EQ(result.wayCoord, VWayCoord());
    EXPECT_FALSE(result.time.IsNull());
    const std::wstring page = ReadPage(folder.Path() / "ride_kmresult.html");
    EXPECT_EQ(CountOf(page, L"<strong>Инструкция:</strong> ЦДИ-436/р</p>\r\n<table><thead>"), 1u);
    EXPECT_EQ(BodyRows(page), 1u);
}

TEST(MessageCollector, AMessageWhosePageCannotBeMadeIsNotQueued)
{
    InstallRideSituation();
    TempFolder folder;
    VMessageCollector collector(folder.Wide(), L"ride", nullptr);
    // The kind says overstep but none is attached, so Put has to throw. The queue staying empty
    // shows that the page is made before the message is queued.
    VKespMessageData broken;
    broken.kind = MESSAGE_OVERSTEP;
    EXPECT_ANY_THROW(collector.Put(broken));
    EXPECT_TRUE(collector.IsEmpty());
}
