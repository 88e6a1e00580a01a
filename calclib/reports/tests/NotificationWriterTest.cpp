/*
 * Checks how VNotificationWriter turns restricting oversteps into HTML notifications with tear-off
 * coupons in the sub-folder Уведомления. Oversteps of OVERSTEP_GROUP_EXTRA are held in lists by
 * distance and written when a list is full, when the distance changes or when a write is forced,
 * while one of OVERSTEP_GROUP_MAIN gets its own form at once. The fixture installs a passport with
 * two distances, so the coordinate given to an overstep decides its list. Destroying the writer
 * also writes what is still held, which stands for the end of the ride.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <set>
#include <vector>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/tests/VLogCapture.h"
#include "calclib/detectors/VKespMessageData.h"
#include "calclib/overstep/VWearOverstep.h"
#include "calclib/overstep/VZazorOverstep.h"
#include "calclib/reports/VNotificationWriter.h"
#include "calclib/reports/VRideResultPages.h"
#include "calclib/reports/tests/ResultPageTestSupport.h"

namespace
{
// Type and code appear joined in file names and pages, so code 12 is found there as ПЧ-12.
VAprinfoDistRecord Distance(double from, double to, const wchar_t* code)
{
    VAprinfoDistRecord record;
    record.base = from;
    record.end = to;
    record.distType = L"ПЧ";
    record.pchCode = code;
    record.pchName = L"Дистанция " + std::wstring(code);
    return record;
}

// An overstep whose family gives no length.
class VNoLengthOverstep : public VGroupedOverstep
{
public:
    std::wstring GetLengthText() const override { return std::wstring(); }
};

// A restricting overstep of the group and type at the coordinate.
template <typename Overstep = VGroupedOverstep>
boost::shared_ptr<Overstep> Restricting(int group, std::uint32_t type, double at, bool restricts = true)
{
    auto overstep = boost::shared_ptr<Overstep>(new Overstep());
    overstep->group = group;
    overstep->start = at - 2;
    overstep->end = at + 2;
    overstep->coord = at;
    // The place shown in the pages is tied to kilometre 101, with the metres counted from 1000: at
    // = 1500 gives 101 км 500 м. It is independent of coord, which selects the distance.
    overstep->wayCoord = VWayCoord(101, static_cast<float>(at - 1000));
    overstep->kind = type;
    overstep->value = 30;
    overstep->speeds = VSpeeds(120, 80);
    // 40/40 lies below the permitted 120/80 and so restricts. With restricts false both speeds are
    // equal, and the writer neither collects the overstep nor makes a form for it.
    overstep->restrictionSpeeds = restricts ? VSpeeds(40, 40) : VSpeeds(120, 80);
    return overstep;
}

class NotificationWriter : public testing::Test
{
protected:
    void SetUp() override
    {
        InstallRideSituation();
        VAprinfo passport = VSituation::Instance().GetAprinfo();
        passport.pchList.Clear();
        // Distance 12 covers 0 to 5000 and distance 7 covers 5000 to 20000, so an overstep at 1000
        // belongs to 12 and one at 6000 to 7.
        passport.pchList.Add(Distance(0, 5000, L"12"));
        passport.pchList.Add(Distance(5000, 20000, L"7"));
        VSituation::Install(passport);
        writer = std::make_unique<VNotificationWriter>(VDateTime(2025, 5, 14));
        // The section name begins the file names as it stands; its trailing space separates it
        // from the part that follows, as in "ride ПЧ-12".
        writer->SetSection(folder.Wide(), L"ride ", passport);
    }

    std::set<std::wstring> Files() const
    {
        std::set<std::wstring> names;
        // The sub-folder appears only with the first notification, and directory_iterator throws
        // on a missing folder. The check lets a test read "nothing written yet" as an empty set.
        const auto sub = folder.Path() / WStringToString(L"Уведомления");
        if (std::filesystem::exists(sub))
            for (const auto& entry : std::filesystem::directory_iterator(sub))
                names.insert(StringToWString(entry.path().filename().string()));
        return names;
    }
    std::wstring Read(const std::wstring& name) const
    {
        return ReadPage(folder.Path() / WStringToString(L"Уведомления") / WStringToString(name));
    }

    // Must stay declared before the writer: members are destroyed in reverse order, and the
    // writer's destructor may still write pages into this folder.
    TempFolder folder;
    std::unique_ptr<VNotificationWriter> writer;
};
} // namespace

TEST_F(NotificationWriter, TwentyFiveGapsOfOneDistanceAreHeldAndTheTwentySixthWritesThem)
{
    // The coordinates run from 1000 to 1600, all within distance 12, so only the number of gaps
    // can cause the write.
    for (int i = 0; i < 25; ++i)
        writer->AddOverstep(Restricting(OVERSTEP_GROUP_EXTRA, ZAZOR_LEFT_TYPE, 1000 + 25 * i));
    EXPECT_TRUE(Files().empty());
    writer->AddOverstep(Restricting(OVERSTEP_GROUP_EXTRA, ZAZOR_RIGHT_TYPE, 2000));
    EXPECT_EQ(Files(), (std::set<std::wstring>{L"ride ПЧ-12 доп.пар #1 уведомление.html",
                                               L"ride ПЧ-12 доп.пар #1 отр.талон.html"}));
    // The twenty-sixth gap is not in the written page; it starts the next list. GetGapCount counts
    // the notifications written from lists, not the gaps in them.
    EXPECT_EQ(writer->GetCollectedCount(), 1u);
    EXPECT_EQ(writer->GetGapCount(), 1u);
    const std::wstring page = Read(L"ride ПЧ-12 доп.пар #1 уведомление.html");
    EXPECT_EQ(CountOf(page, L"<title>10101-1 Уведомление № 1</title>"), 1u);
    EXPECT_EQ(CountOf(page, L"<p class=right>Начальнику ПЧ-12\r\n<br>(12)<br><br>"), 1u);
    EXPECT_EQ(CountOf(page, L"<p>14.05.2025 при проверке 1\r\n главного пути направления 10101 (Москва - Тверь) \r\n"),
              1u);
    EXPECT_EQ(CountOf(page, L" обнаружены сверхнормативные зазоры:</p>\r\n<table>"), 1u);
    EXPECT_EQ(CountOf(page, L"<tr><td>101 км "), 25u);
    // The last gap is a right one, so 25 left gaps in 25 rows prove that it was left out.
    EXPECT_EQ(CountOf(page, L"<td>Заз.лв</td>"), 25u);
    // The mark is put only into pages of a forced write; this one was caused by the full list.
    EXPECT_EQ(CountOf(page, L"<!-- flush -->"), 0u);
    const std::wstring coupon = Read(L"ride ПЧ-12 доп.пар #1 отр.талон.html");
    EXPECT_EQ(CountOf(coupon, L"<h3>Отрывной талон к уведомлению № 1 от "), 1u);
    EXPECT_EQ(CountOf(coupon, L" по сверхнормативным зазорам:</p>"), 1u);
    EXPECT_EQ(CountOf(coupon, L"<tr><td>101 км "), 25u);
    EXPECT_EQ(CountOf(coupon, L"<p>Представитель ПЧ-12 "), 1u);
}

TEST_F(NotificationWriter, ADistanceChangeWritesTheListUnderTheOldDistance)
{
    // Wear at 1000 is held for distance 12. The gap at 6000 belongs to distance 7, so the list of
    // 12 is written first, with its own addressee, and the gap opens a new list.
    writer->AddOverstep(Restricting(OVERSTEP_GROUP_EXTRA, WEAR_LEFT_TYPE, 1000));
    writer->AddOverstep(Restricting(OVERSTEP_GROUP_EXTRA, ZAZOR_LEFT_TYPE, 6000));
    EXPECT_EQ(Files(), (std::set<std::wstring>{L"ride ПЧ-12 доп.пар #1 уведомление.html",
                                               L"ride ПЧ-12 доп.пар #1 отр.талон.html"}));
    EXPECT_EQ(CountOf(Read(L"ride ПЧ-12 доп.пар #1 уведомление.html"), L" обнаружен боковой износ рельсов:</p>"), 1u);
    // The forced write of the end of the ride marks both pages.
    writer.reset();
    // The number runs on across distances: 12 took #1, so the page of 7 is #2.
    const std::wstring page = Read(L"ride ПЧ-7 доп.пар #2 уведомление.html");
    EXPECT_EQ(CountOf(page, L"<!-- flush -->\r\n</body>"), 1u);
    EXPECT_EQ(CountOf(Read(L"ride ПЧ-7 доп.пар #2 отр.талон.html"), L"<!-- flush -->\r\n</body>"), 1u);
    EXPECT_EQ(CountOf(page, L"<p class=right>Начальнику ПЧ-7\r\n<br>(7)"), 1u);
}

TEST_F(NotificationWriter, AListWithoutGapsOrWearWaitsForOne)
{
    // An extra overstep of another type, and one that does not restrict.
    writer->AddOverstep(Restricting(OVERSTEP_GROUP_EXTRA, 39, 1000));
    // This one is dropped for want of a restriction, which is why the collected count below is 1
    // and not 2.
    writer->AddOverstep(Restricting(OVERSTEP_GROUP_EXTRA, ZAZOR_LEFT_TYPE, 1100, false));
    // Even a forced write makes nothing from a list with neither gap nor wear, and the list is
    // kept.
    writer->WriteNotificationsPage(true);
    EXPECT_TRUE(Files().empty());
    EXPECT_EQ(writer->GetCollectedCount(), 1u);
    writer->AddOverstep(Restricting<VNoLengthOverstep>(OVERSTEP_GROUP_EXTRA, WEAR_TYPE, 1200));
    writer->AddOverstep(Restricting(OVERSTEP_GROUP_EXTRA, ZAZOR_LEFT_TYPE, 1300));
    writer->WriteNotificationsPage(true);
    const std::wstring page = Read(L"ride ПЧ-12 доп.пар #1 уведомление.html");
    // The overstep of type 39 that had to wait is now written along with the wear and the gap:
    // three rows. The heading still names only gaps and wear.
    EXPECT_EQ(CountOf(page, L"<tr><td>101 км "), 3u);
    EXPECT_EQ(CountOf(page, L" обнаружены сверхнормативные зазоры и боковой износ рельсов:</p>"), 1u);
    EXPECT_EQ(CountOf(Read(L"ride ПЧ-12 доп.пар #1 отр.талон.html"),
                      L" по сверхнормативным зазорам и боковому износу рельсов:</p>"),
              1u);
    // An empty length text leaves the cell empty, without its unit.
    EXPECT_EQ(CountOf(page, L"<td>30</td><td>0 м</td><td>40/40</td>"), 2u);
    EXPECT_EQ(CountOf(page, L"<td>30</td><td></td><td>40/40</td>"), 1u);
}

TEST_F(NotificationWriter, EachRestrictingGeometryOverstepGetsItsForm)
{
    // Without a restriction a geometry overstep makes no form and takes no number, so the next one
    // is still № 1.
    writer->AddOverstep(Restricting(OVERSTEP_GROUP_MAIN, 5, 7000, false));
    EXPECT_TRUE(Files().empty());
    auto overstep = Restricting(OVERSTEP_GROUP_MAIN, 5, 7000);
    // A place between two metres shows the difference in rounding: 499.6 becomes 500 м in the file
    // name, but the form's field Метр holds 499.
    overstep->wayCoord = VWayCoord(7, 499.6f);
    // An excluded overstep still gets its form.
    overstep->Exclude(L"исключено");
    writer->AddOverstep(overstep);
    // The two spaces are meant: the section name ends in one, and the number follows with another
    // because no distance is named here.
    const std::wstring name = L"ride  #1 7 км 500 м " + overstep->GetTypeText() + L".html";
    EXPECT_EQ(Files(), std::set<std::wstring>{name});
    const std::wstring page = Read(name);
    EXPECT_EQ(CountOf(page, L"<tr><td class=c colspan=5>Уведомление № 1</td><td class=c colspan=5>Отрывной талон № "
                            L"1</td></tr>\r\n<tr><td colspan=5><br></td><td colspan=5><br></td></tr>\r\n\r\n"),
              1u);
    // The notification and its coupon share one table side by side, so each field is expected
    // twice in the one file.
    EXPECT_EQ(CountOf(page, L"<td>Километр</td><td class=u>7</td>"), 2u);
    EXPECT_EQ(CountOf(page, L"<td>Метр</td><td class=u>499</td>"), 2u);
    EXPECT_EQ(CountOf(page, L"<td>Дата</td><td class=u>14.05.2025</td>"), 2u);
    EXPECT_EQ(CountOf(page, L"</tr>"), 29u);
    EXPECT_EQ(writer->GetGeometryCount(), 1u);
}

TEST_F(NotificationWriter, TheResultPagesHandTheirOverstepsToTheWriter)
{
    // One overstep of each group goes through the page function: the extra one has to end in the
    // collected list, the main one in a written form. The extra one also gets its ordinary result
    // page.
    WriteRideResultPage(VKespMessageData::OfOverstep(Restricting(OVERSTEP_GROUP_EXTRA, ZAZOR_LEFT_TYPE, 1000)),
                        folder.Wide(), L"ride", writer.get());
    WriteRideResultPage(VKespMessageData::OfOverstep(Restricting(OVERSTEP_GROUP_MAIN, 5, 1000)), folder.Wide(), L"ride",
                        writer.get());
    EXPECT_EQ(writer->GetCollectedCount(), 1u);
    EXPECT_EQ(writer->GetGeometryCount(), 1u);
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "ride_ovr_extra.html"));
}

TEST_F(NotificationWriter, TheEndOfTheRideWritesWhatIsCollectedUnderTheLastSectionAndRideTime)
{
    writer->AddOverstep(Restricting(OVERSTEP_GROUP_EXTRA, ZAZOR_LEFT_TYPE, 1000));
    TempFolder second;
    // The gap was collected under the first section. Folder, name prefix and date are taken at the
    // time of writing, so the page lands in the second folder with the later date.
    writer->SetSection(second.Wide(), L"next ", VSituation::Instance().GetAprinfo());
    writer->SetRideTime(VDateTime(2025, 6, 1));
    writer.reset();
    EXPECT_TRUE(Files().empty());
    const auto page =
        second.Path() / WStringToString(L"Уведомления") / WStringToString(L"next ПЧ-12 доп.пар #1 уведомление.html");
    ASSERT_TRUE(std::filesystem::exists(page));
    EXPECT_GE(CountOf(ReadPage(page), L"01.06.2025"), 1u);
}

TEST_F(NotificationWriter, OverstepsListedUnderOneDistanceStayUnderItAfterAChangeOfDistance)
{
    // An extra overstep that is no gap and no wear in distance 12, then a gap in distance 7: the first list
    // cannot be written alone and stays under 12.
    writer->AddOverstep(Restricting(OVERSTEP_GROUP_EXTRA, 39, 1000));
    writer->AddOverstep(Restricting(OVERSTEP_GROUP_EXTRA, ZAZOR_LEFT_TYPE, 6000));
    EXPECT_TRUE(Files().empty());
    EXPECT_EQ(writer->GetCollectedCount(), 2u);
    // Back in distance 12: the list of 7 is due and written with its one row.
    writer->AddOverstep(Restricting(OVERSTEP_GROUP_EXTRA, WEAR_LEFT_TYPE, 1500));
    // Only written notifications take a number: the list of 12 was due earlier but could not be
    // written, so 7 gets #1 and 12 gets #2.
    const std::wstring seven = Read(L"ride ПЧ-7 доп.пар #1 уведомление.html");
    EXPECT_EQ(CountOf(seven, L"<tr><td>101 км "), 1u);
    EXPECT_EQ(CountOf(seven, L"<td>Заз.лв</td>"), 1u);
    writer->WriteNotificationsPage(true);
    const std::wstring twelve = Read(L"ride ПЧ-12 доп.пар #2 уведомление.html");
    EXPECT_EQ(CountOf(twelve, L"<tr><td>101 км "), 2u);
    // The rows at 0 м and 500 м are the oversteps at 1000 and 1500, from before and after the stay
    // in distance 7.
    EXPECT_EQ(CountOf(twelve, L"<tr><td>101 км 0 м</td>"), 1u);
    EXPECT_EQ(CountOf(twelve, L"<tr><td>101 км 500 м</td>"), 1u);
    EXPECT_EQ(CountOf(twelve, L"<p class=right>Начальнику ПЧ-12\r\n<br>(12)"), 1u);
    // Two notifications, each with its coupon.
    EXPECT_EQ(Files().size(), 4u);
    EXPECT_EQ(writer->GetCollectedCount(), 0u);
}

TEST_F(NotificationWriter, ANotificationThatCannotBeWrittenIsReportedAndStaysInItsList)
{
    // A file where the sub-folder should be.
    std::ofstream(folder.Path() / WStringToString(L"Уведомления")) << "x";
    VLogCapture log;
    writer->AddOverstep(Restricting(OVERSTEP_GROUP_EXTRA, ZAZOR_LEFT_TYPE, 1000));
    // The change of distance tries to write the list of 12 and fails. The list is kept, and this
    // gap is still taken into the list of 7.
    writer->AddOverstep(Restricting(OVERSTEP_GROUP_EXTRA, ZAZOR_RIGHT_TYPE, 6000));
    writer->AddOverstep(Restricting(OVERSTEP_GROUP_MAIN, 5, 7000));
    const std::vector<std::string> errors = log.Texts(1);
    // One error from the list of 12 and one from the geometry form. The failure is logged, not
    // thrown, and no counter moves.
    ASSERT_EQ(errors.size(), 2u);
    for (const std::string& error : errors)
        EXPECT_EQ(error.rfind(WStringToString(L"Не удалось записать уведомление "), 0), 0u) << error;
    EXPECT_EQ(writer->GetCollectedCount(), 2u);
    EXPECT_EQ(writer->GetGapCount(), 0u);
    EXPECT_EQ(writer->GetGeometryCount(), 0u);

    // Once the folder can be made, the held lists are written with the first numbers.
    std::filesystem::remove(folder.Path() / WStringToString(L"Уведомления"));
    // The form that failed was not kept for another try, so the count of 1 comes from this new
    // overstep alone.
    writer->AddOverstep(Restricting(OVERSTEP_GROUP_MAIN, 5, 7000));
    writer->WriteNotificationsPage(true);
    EXPECT_EQ(writer->GetGeometryCount(), 1u);
    // Lists and geometry forms are counted apart: the form just written does not move the lists'
    // numbers, which start at #1 with distance 12 and go on to #2 with 7.
    EXPECT_EQ(writer->GetGapCount(), 2u);
    EXPECT_EQ(writer->GetCollectedCount(), 0u);
    EXPECT_EQ(CountOf(Read(L"ride ПЧ-12 доп.пар #1 уведомление.html"), L"<td>Заз.лв</td>"), 1u);
    EXPECT_EQ(CountOf(Read(L"ride ПЧ-7 доп.пар #2 уведомление.html"), L"<td>Заз.пр</td>"), 1u);
}
