/*
 * Checks the HTML that the passport container, its curve set and a repair project write.
 * HostilePassport builds on ThreeKms and fills the lists with texts full of markup, so that one
 * page exercises escaping, section order and table rows together. The smaller tests start from
 * ThreeKms and compare exact fragments, which ties them to the spacing and the attribute style of
 * the page. A page is written as UTF-8; the tests search it as a wide string, while the parser
 * gets the bytes.
 */
#include "AprinfoTestRecords.h"
#include "VAprinfoHtmlParse.h"
#include "calclib/aprinfo/VAprinfo.h"

#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VTextFileWriter.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace
{

// A text that breaks the page when it reaches it unescaped.
const std::wstring HOSTILE = L"<script>alert(\"x\")</script> & Co";
// Must be kept in step with HOSTILE by hand. Double quotes are escaped as well, so the text would
// also be harmless inside an attribute value.
const std::wstring HOSTILE_ESCAPED = L"&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; &amp; Co";

// The absolute range and len are given separately, so a test can make a kilometre of zero length
// or one that starts at another metre. BuildPickets runs last so that it sees the final values.
VAprinfoKmRecord Km(std::int32_t km, double base, double end, float len, float startMetre = 0)
{
    VAprinfoKmRecord record;
    record.km = km;
    record.base = base;
    record.end = end;
    record.len = len;
    record.start_m = startMetre;
    record.BuildPickets();
    return record;
}

// For record types that have an isThere flag; a type without one does not compile here and has to
// use Range instead.
template <class T> T Present(double base, double end)
{
    T record = Range<T>(base, end);
    record.isThere = 1;
    return record;
}

// Kilometres 10 to 12 of 1000 m from 0, as a fresh container knows them.
VAprinfo ThreeKms()
{
    VAprinfo aprinfo(1);
    aprinfo.kmList.Add(Km(10, 0, 1000, 1000));
    // This kilometre is 1100 m long, so kilometre 12 starts at 2100 and not at 2000. Absolute 2400
    // is therefore 12 km 300 m, which the expected rows rely on.
    aprinfo.kmList.Add(Km(11, 1000, 2100, 1100));
    aprinfo.kmList.Add(Km(12, 2100, 3100, 1000));
    aprinfo.absCoordBase = 0;
    aprinfo.absCoordEnd = 3100;
    aprinfo.section = VWaySection(VWayCoord(10, 0), VWayCoord(12, 1000));
    // HostilePassport later picks a list out of checkSections by its index, so the lists have to
    // exist by then.
    aprinfo.EnsureCheckSectionLists();
    return aprinfo;
}

// A passport of a main way with a record in every list the page shows, every text of it hostile.
VAprinfo HostilePassport()
{
    // The expected rows of ListTablesShowTheirRecordsAsThePageAlwaysDid are derived from the
    // numbers set here, so a changed value has to be changed there too.
    VAprinfo a = ThreeKms();
    a.isLoaded = true;
    a.dirCode = HOSTILE;
    a.dirName = HOSTILE;
    a.dirType = 0;
    a.wayName = HOSTILE;
    a.mode = HOSTILE;
    // Contains a comparison sign, an ampersand and quotes as an SQL statement may, and line feeds
    // both inside and at the end. The inner ones become breaks and the one at the end is trimmed.
    a.message = L"Ошибка БД: select * from t where a < 1 & b > \"2\"\n\nошибка\n";
    a.error = true;
    a.dateComp = VDateTime(2024, 3, 5, 10, 20, 30);
    a.crvPassport.dataSource = HOSTILE;

    a.nwidthStraightList.Add(Index(0, 3100, 1520));
    a.nlevelStraightList.Add(Index(0, 3100, 0));
    VAprinfoPntRecord station = Present<VAprinfoPntRecord>(100, 900);
    // The axis lies apart from both ends, so the station is not a mere point and the page needs
    // the wide table with begin, axis and end.
    station.axis = 500;
    station.name = HOSTILE;
    station.code = 12;
    a.pntList.Add(station);
    VAprinfoDistRecord pch = Range<VAprinfoDistRecord>(0, 3100);
    pch.pchCode = HOSTILE;
    pch.pchName = HOSTILE;
    pch.nodCode = 3;
    pch.nodName = HOSTILE;
    pch.roadCode = 17;
    pch.roadName = HOSTILE;
    pch.ekasuiVer = L"1.<b>2";
    a.pchList.Add(pch);
    // The key is the road code 17 of the record above written as text. The row of that record
    // shows the way code found under it.
    a.ekasuiWayCode[L"17"] = HOSTILE;
    VAprinfoDivisionRecord division = Present<VAprinfoDivisionRecord>(0, 3100);
    division.pchCode = HOSTILE;
    division.pchName = HOSTILE;
    division.pchFio = HOSTILE;
    division.pchuCode = HOSTILE;
    division.pdCode = HOSTILE;
    division.pdbCode = HOSTILE;
    a.divisionList.Add(division);
    VAprinfoSpeedRecord speed = Range<VAprinfoSpeedRecord>(0, 3100);
    speed.spd.SetSpeed(PassengerCategory, 120);
    a.speedList.Add(speed);
    // Appears above the speed table as the name of the source, for the value 2 "база ДИ".
    a.speedStatus = 2;
    VAprinfoTempSpeedRecord temp = Range<VAprinfoTempSpeedRecord>(200, 300);
    temp.spd.SetSpeed(FreightCategory, 25);
    temp.reason_full = HOSTILE;
    temp.reason_short = HOSTILE;
    a.speedTmpList.Add(temp);
    a.wayCatList.Add(Index(0, 3100, 2));
    a.wayClassList.Add(Index(0, 3100, 1));
    VAprinfoLineClassRecord line = Range<VAprinfoLineClassRecord>(0, 3100);
    line.descr_line_class = HOSTILE;
    line.descr_line_spec = HOSTILE;
    line.descr_line_spec_short = HOSTILE;
    a.lineClassList.Add(line);
    a.bridgeList.Add(Index(1200, 1250, 1));
    a.tonnelList.Add(Index(1300, 1350, 2));
    VAprinfoProfLabel mark;
    mark.coord = 150;
    // The page shows 12: the fraction is cut off. The crossing length 12.8 below also becomes 12,
    // which rules out rounding.
    mark.value = 12.5f;
    a.profList.Add(mark);
    VAprinfoCrossing crossing;
    crossing.coord = 1500;
    crossing.name = HOSTILE;
    crossing.side = -1;
    crossing.len = 12.8;
    a.crossingList.Add(crossing);
    VAprinfoSwitchRecord sw = Present<VAprinfoSwitchRecord>(1600, 1640);
    // The switch point at 1600 is shown as 11 км 600 м, and the length column gets 1640 - 1600 =
    // 40.
    sw.o = 1600;
    sw.num = HOSTILE;
    sw.cross_mark = HOSTILE;
    sw.uid = 7;
    a.switchList.Add(sw);
    a.threadStraightList.Add(Index(0, 3100, -1));
    VAprinfoWobRecord wob = Present<VAprinfoWobRecord>(0, 800);
    wob.num = HOSTILE;
    a.wobLeftList.Add(wob);
    a.wobRightList.Add(wob);
    a.holeList.Add(Index(0, 3100, 36));
    VAprinfoSpalaRecord spala = Range<VAprinfoSpalaRecord>(0, 3100);
    spala.value_original = 2;
    a.spalaList.Add(spala);
    VAprinfoRepairRecord repair = Present<VAprinfoRepairRecord>(400, 600);
    repair.type_descr = HOSTILE;
    a.repairList.Add(repair);
    VAprinfoControlAreaRecord area = Present<VAprinfoControlAreaRecord>(700, 800);
    // Has more digits than the page shows: six significant ones are left, 1.23457.
    area.mo = 1.234567f;
    area.sko = 0.5f;
    a.checkSections[CHECK_SECTION_WIDTH].Add(area);
    VAprinfoTestrunRecord run = Present<VAprinfoTestrunRecord>(2200, 2300);
    run.machine = 3;
    a.testrunList.Add(run);
    VAprinfoChamJointRecord joint;
    joint.base = 2400;
    joint.end = 2410;
    joint.value = 2;
    a.chamJointList.Add(joint);
    VAprinfoBasicLabel insulated;
    insulated.coord = 2500;
    a.insJointList.Add(insulated);
    // The first record only opens the list of exit points and gives no row, so a second one is
    // needed to get a row at all.
    a.chrouteList.Add(Index(0, 10, 1));
    a.chrouteList.Add(Index(2600, 2610, 1));
    VAprinfoTrafficRecord traffic = Range<VAprinfoTrafficRecord>(0, 3100);
    traffic.traffic = 7.5;
    a.trafficList.Add(traffic);
    VAprinfoRFID rfid;
    rfid.coord = 2700;
    rfid.name = HOSTILE;
    a.rfidList.Add(rfid);
    VAprinfoObjectDescrRecord subgrade = Present<VAprinfoObjectDescrRecord>(2800, 2900);
    subgrade.descr = HOSTILE;
    a.subgradeList.Add(subgrade);
    VAprinfoGNSSLabel gnss;
    gnss.coord = 3000;
    gnss.latitude = 55.5;
    // The row shows the degrees, the same position in whole minutes and the difference. 0.51
    // degrees are 30.6 minutes, which appear as 31, so 37.510000 stands beside 37.516667 and
    // 0.006667. The latitude 55.5 is exactly 30 minutes and gives a difference of zero.
    gnss.longitude = 37.51;
    gnss.altitude = 150;
    a.gnssList.Add(gnss);

    VAprinfoPlanCurve curve = Present<VAprinfoPlanCurve>(1000, 1400);
    for (const double coord : {1000.0, 1100.0, 1300.0, 1400.0})
    {
        VAprinfoCrvLabel label;
        label.coord = coord;
        // The outer marks are zero and the inner ones hold the value of the circular part, about
        // 50000 / 650 = 76.9.
        label.value = coord == 1000.0 || coord == 1400.0 ? 0.0f : 76.9f;
        curve.label.push_back(label);
    }
    curve.orientation = 1;
    curve.angle = 12.5;
    VAprinfoPlanRadius part;
    part.radius = 650;
    part.width = 1530;
    part.wear = 15;
    // The marks and the parts must agree in number: two marks for the ends plus two for each
    // circular part. Four marks go with this one part; too few parts make the page throw.
    curve.radius.push_back(part);
    a.crvPassport.curvePlanList.Add(curve);
    VAprinfoLevelCurve level = Present<VAprinfoLevelCurve>(1000, 1400);
    level.label = curve.label;
    a.crvPassport.curveLevelList.Add(level);
    VAprinfoWidthRecord norm = Range<VAprinfoWidthRecord>(1100, 1300);
    norm.zlType = 3;
    norm.Radius = -650;
    // Equal values at both ends are shown as one number; unequal ones as a pair such as 1530/1535.
    norm.width_begin = norm.width_end = 1530;
    norm.wear_begin = norm.wear_end = 15;
    a.crvPassport.widthList.Add(norm);
    return a;
}

std::wstring Page(const VAprinfo& aprinfo, VHtmlFrame frame, VAprinfoLists lists)
{
    return Utf8ToWString(aprinfo.WriteHtmlReport(frame, lists).GetBuffer());
}

bool Contains(const std::wstring& text, const std::wstring& part)
{
    return text.find(part) != std::wstring::npos;
}

// Counts matches that do not overlap, because each search goes on behind the last match. The part
// must not be empty, or the search would never move on.
std::size_t CountOf(const std::wstring& text, const std::wstring& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::wstring::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

} // namespace

TEST(AprinfoHtml, PageOfAFullPassportEscapesEveryDataTextAndParsesWithoutError)
{
    const VAprinfo aprinfo = HostilePassport();
    // The writer is kept beside the wide string because the parser below reads the UTF-8 bytes
    // themselves.
    const VTextFileWriter writer = aprinfo.WriteHtmlReport(VHtmlFrame::Page, VAprinfoLists::Loaded);
    const std::wstring page = Utf8ToWString(writer.GetBuffer());

    // The tag is searched without its closing bracket, so a script tag with attributes would be
    // found as well.
    EXPECT_FALSE(Contains(page, L"<script")) << "a data text reached the page unescaped";
    EXPECT_FALSE(Contains(page, L"<b>2"));
    // A lower bound that guards against texts being dropped: the checks above would also pass on a
    // page that left them out.
    EXPECT_GE(CountOf(page, HOSTILE_ESCAPED), 30u);
    EXPECT_TRUE(Contains(page, L"<strong>Ошибка:</strong> Ошибка БД: select * from t where a &lt; 1 &amp; b &gt; "
                               L"&quot;2&quot;<br><br>ошибка<br>\n"));
    EXPECT_TRUE(Contains(page, L"<strong>Версия базы ЕКАСУИ:</strong> 1.&lt;b&gt;2<br>\n"));

    const std::vector<std::string> errors = HtmlParseErrors(writer.GetBuffer());
    for (const std::string& error : errors)
        ADD_FAILURE() << error;

    // Every section of the passport is in the index and on the page, in page order.
    std::size_t last = 0;
    // The order of this array is the expected order on the page, so a new section has to be
    // entered at its place. The anchor ctrlareaswidth carries its own quotes because the page
    // writes that name quoted and the others bare.
    for (const wchar_t* anchor : {L"nstkm",     L"normaw",
                                  L"normal",    L"stations",
                                  L"pch",       L"division",
                                  L"spdprk",    L"spdtmp",
                                  L"waycat",    L"wayclass",
                                  L"lineclass", L"bridges",
                                  L"tonnels",   L"profmarks",
                                  L"crossings", L"switches",
                                  L"rich",      L"wobl",
                                  L"wobr",      L"holes",
                                  L"spala",     L"crvpplan",
                                  L"crvplevel", L"crvpnorm",
                                  L"repair",    L"\"ctrlareaswidth\"",
                                  L"testrun",   L"chamj",
                                  L"insjoint",  L"chroute",
                                  L"traffic",   L"rfid",
                                  L"subgrade",  L"gnss"})
    {
        SCOPED_TRACE(anchor);
        const std::wstring name = std::wstring(L"<a name=") + anchor + L" href=\"#top\">";
        const std::size_t at = page.find(name);
        // Fatal on purpose of the loop: a missing anchor gives npos, which would pass the
        // comparison below and then make each later anchor fail.
        ASSERT_NE(at, std::wstring::npos);
        // The positions must rise strictly, which proves the order as well as the presence.
        EXPECT_GT(at, last);
        last = at;
    }
}

TEST(AprinfoHtml, ContainerNeverLoadedGivesTheHeaderAndAnEmptyIndex)
{
    VAprinfo aprinfo(1);
    const std::wstring fragment = Page(aprinfo, VHtmlFrame::Fragment, VAprinfoLists::Loaded);
    // Without a direction and a station the header has neither line, the section is shown as
    // zeros, and the unset source and date read "Не указано". No list is loaded, so nothing
    // follows the header.
    EXPECT_EQ(fragment, L"<a name=top></a><h3>Информация об априорных данных</h3>\n"
                        L"<strong>Путь:</strong>  [0 км 0 м - 0 км 0 м]<br>\n"
                        L"<strong>Источник данных:</strong> Не указано<br>\n"
                        L"<strong>Дата корректировки паспортных данных:</strong> Не указано<br>\n"
                        L"<strong>Предупреждение:</strong> Загрузка не производилась<br>\n"
                        L"</p>\n\n");

    const std::wstring all = Page(aprinfo, VHtmlFrame::Page, VAprinfoLists::All);
    // A search from the end that is limited to position 0 finds the text only at the very start,
    // so this is a prefix check.
    EXPECT_EQ(all.rfind(L"<!DOCTYPE html>", 0), 0u);
    // With all lists asked, an empty list still gets its index entry and a table with an empty
    // body.
    EXPECT_TRUE(Contains(all, L"</p>\n<a href=\"#rfid\">Метки RFID</a><br>\n<a href=\"#gnss\">Метки ГНСС</a><br>\n\n"
                              L"<h4>[<a name=rfid href=\"#top\">&uArr;</a>] Метки RFID</h4>\n"
                              L"<table><thead><tr><th>Координата<th>Имя</th></tr></thead><tbody>\n"
                              L"</tbody></table>\n\n"));
    EXPECT_TRUE(all.ends_with(L"</tbody></table>\n\n</body>\n</html>\n"));
}

TEST(AprinfoHtml, MadeUpListsAppearOnlyWhenAllListsAreAsked)
{
    VAprinfo aprinfo = ThreeKms();
    aprinfo.CompleteDefaults();
    // Without the default mark on the speed list, its absence from the loaded page below would
    // prove nothing.
    ASSERT_TRUE(aprinfo.speedList.IsDefault());
    // Kilometres and GNSS marks are shown even when marked as default, unlike the speeds. Both are
    // marked here so that the expectations below cover this exception.
    aprinfo.kmList.SetDefault(true);
    aprinfo.gnssList.SetDefault(true);
    VAprinfoGNSSLabel gnss;
    // Put straight into the records, so the mark set above does not depend on what Add does.
    aprinfo.gnssList.GetRecords().push_back(gnss);

    const std::wstring loaded = Page(aprinfo, VHtmlFrame::Fragment, VAprinfoLists::Loaded);
    EXPECT_TRUE(Contains(loaded, L"<a href=\"#nstkm\">"));
    EXPECT_TRUE(Contains(loaded, L"<a href=\"#gnss\">"));
    EXPECT_FALSE(Contains(loaded, L"<a href=\"#spdprk\">"));
    EXPECT_FALSE(Contains(loaded, L"<a href=\"#rfid\">"));
    const std::wstring all = Page(aprinfo, VHtmlFrame::Fragment, VAprinfoLists::All);
    EXPECT_TRUE(Contains(all, L"<a href=\"#spdprk\">"));
    EXPECT_TRUE(Contains(all, L"<a href=\"#rfid\">"));
}

TEST(AprinfoHtml, HeaderLinesFollowTheWayKindAndTheMessage)
{
    struct Case
    {
        const wchar_t* dirCode;
        const wchar_t* stCode;
        const wchar_t* message;
        bool error;
        std::wstring expected;
        std::wstring absent;
    };
    // The first two cases show that a direction code wins over a station code, and that station
    // and park lines appear only without it. The last two cover the message: outer blanks are
    // trimmed, a carriage return with line feed is one break, and a message of blanks alone gives
    // no line.
    const std::vector<Case> cases = {
        {L"11", L"22", L"  раз\r\nдва \n", true,
         L"<p><strong>Направление:</strong> 11 [Д]<br>\n<strong>Тип направления:</strong> 7 [Не определен]<br>\n"
         L"<strong>Путь:</strong> 1 [10 км 0 м - 12 км 1000 м]<br>\n",
         L"Станция"},
        {L"", L"22", L"  раз\r\nдва \n", true,
         L"<p><strong>Станция:</strong> С [22]<br>\n<strong>Парк:</strong> П<br>\n<strong>Путь:</strong> 1 [",
         L"Направление"},
        {L"11", L"", L"  раз\r\nдва \n", true, L"<strong>Ошибка:</strong> раз<br>два<br>\n</p>", L"Предупреждение"},
        {L"11", L"", L" \n\t ", false, L"<br>\n</p>", L"Предупреждение"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expected);
        VAprinfo aprinfo = ThreeKms();
        aprinfo.dirCode = c.dirCode;
        aprinfo.dirName = L"Д";
        // Not one of the known direction types, so the header shows the number with "Не
        // определен".
        aprinfo.dirType = 7;
        aprinfo.stCode = c.stCode;
        aprinfo.stName = L"С";
        aprinfo.parkName = L"П";
        aprinfo.wayName = L"1";
        aprinfo.message = c.message;
        aprinfo.error = c.error;
        const std::wstring page = Page(aprinfo, VHtmlFrame::Fragment, VAprinfoLists::Loaded);
        EXPECT_TRUE(Contains(page, c.expected)) << page;
        EXPECT_FALSE(Contains(page, c.absent));
    }
}

TEST(AprinfoHtml, ListTablesShowTheirRecordsAsThePageAlwaysDid)
{
    VAprinfo a = HostilePassport();
    // A kilometre of zero length still gets a row, with a blank picket cell.
    a.kmList.Add(Km(13, 3100, 3100, 0));
    // Has the usual length of 1000 m, but its start metre 1 and its empty picket list set it apart
    // from kilometres 10 and 12, which give no row.
    VAprinfoKmRecord bare = Km(14, 3100, 4100, 1000, 1);
    bare.pk.clear();
    a.kmList.Add(bare);
    // Record 1 is kilometre 11 and index 2 its third picket, so the cell names "пк3". Only this
    // picket is listed, the others being regular.
    a.kmList.GetRecords()[1].pk[2].len = 99.5f;
    VAprinfoSwitchRecord noPoint = Present<VAprinfoSwitchRecord>(1700, 1730);
    // Without a switch point the cell for it shows a dash and the one for x shows 11 км 720 м. The
    // largest 32-bit uid also stands for none and gives a dash.
    noPoint.o = 0;
    noPoint.x = 1720;
    noPoint.uid = 0xFFFFFFFF;
    noPoint.dir = -1;
    a.switchList.Add(noPoint);
    VAprinfoTestrunRecord unknownMachine = Present<VAprinfoTestrunRecord>(2300, 2400);
    unknownMachine.machine = 5;
    a.testrunList.Add(unknownMachine);
    a.chrouteList.Add(Index(2700, 2710, 1));
    const std::wstring page = Page(a, VHtmlFrame::Fragment, VAprinfoLists::Loaded);

    // Fragments of rows, each searched on the whole page. A few start in the table heading or the
    // row before, which also fixes what stands directly in front of them.
    const std::vector<std::wstring> rows = {
        // The standard kilometres 10 and 12 give no row.
        L"<tr><td>11</td><td>1100</td><td class=left>Начало: 0 м<br>пк3: 99.5 м<br>",
        L"</tr>\n<tr><td>13</td><td>0</td><td class=left>&nbsp;</td><td>3100</td><td>3100</td></tr>",
        L"<tr><td>14</td><td>1000</td><td class=left><i>Список пикетов пуст</i></td>",
        L"<th>Начало</th><th>Ось</th><th>Конец</th><th>Станция</th></tr></thead><tbody>\n<tr><td class=left>10 км 100 "
        L"м</td><td class=left>10 км 500 м</td><td class=left>10 км 900 м</td><td class=left>" +
            HOSTILE_ESCAPED + L" (12)</td></tr>",
        L"<td class=left>ПЧ-" + HOSTILE_ESCAPED + L" (" + HOSTILE_ESCAPED + L")</td><td class=left>" + HOSTILE_ESCAPED +
            L" (3)</td><td class=left>" + HOSTILE_ESCAPED +
            L" (17)</td><td>1.&lt;b&gt;2</td>"
            L"<td class=left>" +
            HOSTILE_ESCAPED + L"</td></tr>",
        L"<th>ПДБ</th></tr>",
        L"</h4>\n<b>Источник скоростей по приказу:</b> база ДИ<br>\n<table>",
        L"<td>" + HOSTILE_ESCAPED + L" (" + HOSTILE_ESCAPED + L") [id=0]</td><td>-</td><td>-</td></tr>",
        L"<td>Первый</td></tr>",
        L"<td>Мост (50 м)</td></tr>",
        L"<td>Охранная зона</td></tr>",
        L"<tr><td class=left>10 км 150 м</td><td>12</td></tr>",
        L"<td>" + HOSTILE_ESCAPED + L"</td><td>лев.</td><td>12</td></tr>",
        L"<td>40</td><td>не определено</td><td>не определено</td><td>11 км 600 м</td><td>-</td>",
        L"<td>30</td><td>не определено</td><td>по ходу пикетажа</td><td>-</td><td>11 км 720 м</td><td></td><td></td>"
        L"<td>-</td></tr>",
        L"<td>левая</td></tr>",
        L"<td>ЖБШ</td><td>ЖБ</td></tr>",
        L"<td>1.23457</td><td>0.5</td></tr>",
        L"<td>ВПО+ВПР</td><td>",
        L"<td>00.00.0000</td><td>00.00.0000</td><td>-/-</td></tr>",
        L"<tr><td>12 км 300 м</td><td>12 км 310 м</td><td>Уравн.прибор</td></tr>",
        L"<tr><td class=left>12 км 400 м</td></tr>",
        L"<td>7.50</td></tr>",
        L"<td>55.500000</td><td>55.500000</td><td>0.000000</td><td>37.510000</td><td>37.516667</td><td>0.006667</td>"
        L"<td>150.000000</td></tr>",
    };
    // Not fatal, so one run reports all the missing rows.
    for (const std::wstring& row : rows)
        EXPECT_TRUE(Contains(page, row)) << "missing: " << WStringToUtf8(row);
    // Of three exit points the first opens the list and gives no row.
    const std::size_t exits = page.find(L"Точки съезда</h4>");
    // A position of npos would make substr throw, so the test has to stop here.
    ASSERT_NE(exits, std::wstring::npos);
    // One heading row and two records make three: of the exit points at 0, 2600 and 2700 the first
    // is left out.
    EXPECT_EQ(CountOf(page.substr(exits, page.find(L"</table>", exits) - exits), L"<tr>"), 3u);
}

TEST(AprinfoHtml, StationsThatAreAllPointsGetTheNarrowTable)
{
    VAprinfo a = ThreeKms();
    // Begin, end and axis coincide. As this holds for each station in the list, the page leaves
    // out the begin and end columns. The code is not set, so no number in brackets follows the
    // name.
    VAprinfoPntRecord point = Present<VAprinfoPntRecord>(500, 500);
    point.axis = 500;
    point.name = L"Ст";
    a.pntList.Add(point);
    EXPECT_TRUE(Contains(Page(a, VHtmlFrame::Fragment, VAprinfoLists::Loaded),
                         L"<th>Ось</th><th>Станция</th></tr></thead><tbody>\n<tr><td class=left>10 км 500 м</td>"
                         L"<td class=left>Ст</td></tr>"));
}

TEST(AprinfoHtml, PlanCurveRowsSpanTheirCircularParts)
{
    VAprinfo a = ThreeKms();
    VAprinfoPlanCurve curve = Present<VAprinfoPlanCurve>(0, 600);
    // Six marks are two ends and two circular parts of two marks each, at 0, 100 and so on to 500.
    for (int j = 0; j < 6; ++j)
    {
        VAprinfoCrvLabel label;
        label.coord = 100.0 * j;
        label.value = static_cast<float>(j);
        curve.label.push_back(label);
    }
    curve.orientation = -1;
    curve.angle = 30;
    // The first part keeps its default values and gives the cells 0, 1520 and 0; only the second
    // has a radius.
    curve.radius.resize(2);
    curve.radius[1].radius = 800;
    // A curve that is not there must give no rows. It stands first, so the writer has to go on
    // past it rather than stop.
    a.crvPassport.curvePlanList.Add(Present<VAprinfoPlanCurve>(0, 0));
    a.crvPassport.curvePlanList.GetRecords()[0].isThere = 0;
    a.crvPassport.curvePlanList.Add(curve);

    VTextFileWriter writer;
    // The empty second and third headings switch off the level and norm tables, so the page holds
    // the plan table alone.
    a.crvPassport.WriteHtmlTables(writer, {true, L"p"}, {}, {}, VCurveSetKind::Fact, a);
    const std::wstring page = Utf8ToWString(writer.GetBuffer());
    // Radius, width and wear span the two marks of their part, while orientation and angle span
    // all four inner marks. The two end marks fill these five columns with one blank cell.
    EXPECT_EQ(page, L"<h4>[<a name=p href=\"#top\">&uArr;</a>] Априорные кривые  - факт</h4>\n"
                    L"<table><thead><tr><th>К-та</th><th>Величина</th><th>Радиус</th><th>Норма ШК</th>"
                    L"<th>Норма износа</th><th>Ориентация</th><th>Угол</th></tr>\n<tbody>\n"
                    L"<tr><!-- #1: 0 --><td class=left>10 км 0 м</td><td>0</td><td colspan=5>&nbsp;</td></tr>\n"
                    L"<tr><!-- #1: 100 --><td class=left>10 км 100 м (100 м)</td><td>1</td><td rowspan=2>0</td>"
                    L"<td rowspan=2>1520</td><td rowspan=2>0</td><td rowspan=4>лев.</td><td rowspan=4>30</td></tr>\n"
                    L"<tr><!-- #1: 200 --><td class=left>10 км 200 м (100 м)</td><td>2</td></tr>\n"
                    L"<tr><!-- #1: 300 --><td class=left>10 км 300 м (100 м)</td><td>3</td><td rowspan=2>800</td>"
                    L"<td rowspan=2>1520</td><td rowspan=2>0</td></tr>\n"
                    L"<tr><!-- #1: 400 --><td class=left>10 км 400 м (100 м)</td><td>4</td></tr>\n"
                    L"<tr><!-- #1: 500 --><td class=left>10 км 500 м (100 м)</td><td>5</td>"
                    L"<td colspan=5>&nbsp;</td></tr>\n</tbody>\n</table>\n\n");

    // Six marks need two circular parts.
    a.crvPassport.curvePlanList.GetRecords()[1].radius.resize(1);
    VTextFileWriter failing;
    // A curve with too few parts ends in an exception instead of a read beyond the radius list.
    // The whole report below lets the same exception through, so a caller gets no partial page.
    EXPECT_THROW(a.crvPassport.WriteHtmlTables(failing, {true, L"p"}, {}, {}, VCurveSetKind::Passport, a),
                 std::out_of_range);
    EXPECT_THROW((void)a.WriteHtmlReport(VHtmlFrame::Page, VAprinfoLists::Loaded), std::out_of_range);
}

TEST(AprinfoHtml, LevelMarksSharedByNeighbouringCurvesShowOnceAndNormsShowTheirElements)
{
    VAprinfo a = ThreeKms();
    const auto levelCurve = [](std::initializer_list<std::pair<double, float>> marks)
    {
        VAprinfoLevelCurve curve;
        for (const auto& [coord, value] : marks)
        {
            VAprinfoCrvLabel label;
            label.coord = coord;
            label.value = value;
            curve.label.push_back(label);
        }
        return curve;
    };
    a.crvPassport.curveLevelList.Add(levelCurve({{0, 0}, {100, 50}, {200, 0}}));
    // Starts with the mark at 200 that ends the first curve. The first mark of a curve gives no
    // row, so 200 appears once, from the curve before, and the mark at 0 does not appear.
    a.crvPassport.curveLevelList.Add(levelCurve({{200, 0}, {300, 40.5f}}));
    VAprinfoWidthRecord circular = Range<VAprinfoWidthRecord>(100, 100);
    circular.zlType = 3;
    // Shown as R=650: the sign turns into the side "левая" and the fraction is cut off.
    circular.Radius = -650.7f;
    circular.width_begin = 1530;
    circular.width_end = 1535;
    circular.wear_begin = circular.wear_end = 8;
    a.crvPassport.widthList.Add(circular);

    VTextFileWriter writer;
    a.crvPassport.WriteHtmlTables(writer, {}, {true, L"l"}, {true, L"n"}, VCurveSetKind::Passport, a);
    const std::wstring page = Utf8ToWString(writer.GetBuffer());
    EXPECT_EQ(page, L"<h4>[<a name=l href=\"#top\">&uArr;</a>] Возвышение с учетом паспортных кривых</h4>\n"
                    L"<table><thead><tr><th>К-та</th><th>Величина</th></tr>\n<tbody>\n"
                    L"<tr><td class=left>10 км 100 м<!-- 100 --></td><td>50</td></tr>\n"
                    L"<tr><td class=left>10 км 200 м<!-- 200 --></td><td>0</td></tr>\n</tbody>\n<tbody>\n"
                    L"<tr><td class=left>10 км 300 м<!-- 300 --></td><td>40.5</td></tr>\n</tbody>\n</table>\n\n"
                    L"<h4>[<a name=n href=\"#top\">&uArr;</a>] Нормы ШК и износа с учетом паспортных кривых</h4>\n"
                    L"<table><thead><tr><th>Начало</th><th>Конец</th><th>Статус эл. плана</th><th>ШК1/2</th>"
                    L"<th>Износ1/2</th></tr></thead><tbody>\n"
                    L"<tr><td class=left>10 км 100 м</td><td class=left>10 км 100 м</td>"
                    L"<td class=left>круговая [R=650, левая]*</td><td>1530/1535</td><td>8</td></tr>"
                    L"</tbody></table>\n\n");
}

TEST(AprinfoHtml, RepairProjectPageEscapesItsTextsAndLeavesOutSpeedsWithoutPassengerOrFreight)
{
    VRepairProject project(42);
    project.dirCode = L"100";
    project.wayCode = L"1";
    project.dirName = HOSTILE;
    project.section = VWaySection(VWayCoord(10, 100), VWayCoord(12, 900));
    project.repairTypeName = HOSTILE;
    project.categoryBeforeName = L"2";
    project.categoryAfterName = L"1";
    project.startDate = VDateTime(2024, 5, 1, 0, 0, 0);
    project.endDate = VDateTime(2024, 6, 30, 0, 0, 0);
    VRepairSpeedSection passenger{VWaySection(VWayCoord(10, 100), VWayCoord(11, 0)), {}};
    passenger.speeds.SetSpeed(PassengerCategory, 80);
    VRepairSpeedSection special{VWaySection(VWayCoord(11, 0), VWayCoord(12, 900)), {}};
    // Only a category other than passenger and freight has a speed here, so this section must not
    // get a row.
    special.speeds.SetSpeed(VSpeedCategory(5), 200);
    project.speeds = {passenger, special};
    // No end is set, so its cell shows a dash, and the values left at their defaults show 0. Side
    // 1 is written as "прав.".
    VRepairCurve open;
    open.start = VWayCoord(11, 200);
    open.radius = 650.5f;
    open.side = 1;
    project.curves = {open};

    const std::wstring fragment = project.ToHtml(VHtmlFrame::Fragment);
    // Compared as a prefix of the fragment; the number given to the constructor closes the block
    // as the ID of the repair.
    EXPECT_EQ(fragment.rfind(L"<p><b>Направление/путь:</b> 100-1 (" + HOSTILE_ESCAPED +
                                 L")<br>\n"
                                 L"<b>Дата начала/конца ремонта:</b> 01.05.2024 - 30.06.2024<br>\n"
                                 L"<b>Границы ремонта:</b> 10 км 100 м - 12 км 900 м<br>\n"
                                 L"<b>Тип ремонта:</b> " +
                                 HOSTILE_ESCAPED +
                                 L"<br>\n"
                                 L"<b>Категория пути до/после ремонта:</b> 2/1<br>\n"
                                 L"<b>ID ремонта в базе данных:</b> 42</p>\n\n",
                             0),
              0u);
    // Cells of the heading rows do not match this pattern, so it counts data rows only. A row for
    // the second speed section would make it three.
    EXPECT_EQ(CountOf(fragment, L"<tr><td>"), 2u); // one speed row, one curve row
    EXPECT_TRUE(Contains(fragment, L"<tr><td>10 км 100 м</td><td>11 км 0 м</td><td>"));
    EXPECT_TRUE(Contains(fragment, L"<tr><td>11 км 200 м</td><td>-</td><td>0</td><td>0</td><td>0</td><td>650.5</td>"
                                   L"<td>0</td><td>прав.</td><td>0</td><td>0</td></tr>\n"));
    // The project has no elevation norms, so not even their heading may appear.
    EXPECT_FALSE(Contains(fragment, L"Нормы возвышения"));
    EXPECT_TRUE(fragment.ends_with(L"</tbody></table>\n\n\n"));
    EXPECT_TRUE(project.ToHtml(VHtmlFrame::Page).ends_with(L"</tbody></table>\n\n\n</body>\n</html>\n"));
    EXPECT_EQ(HtmlParseErrors(WStringToUtf8(project.ToHtml(VHtmlFrame::Page))), std::vector<std::string>{});

    VAprinfo aprinfo = ThreeKms();
    aprinfo.dirCode = L"100";
    aprinfo.repairProject = project;
    const std::wstring page = Page(aprinfo, VHtmlFrame::Fragment, VAprinfoLists::Loaded);
    // The text of the project stands whole between the title and the data source line, in place of
    // the usual direction and way lines. The title also gets the addition "(Оценка ремонта)".
    EXPECT_EQ(page.rfind(L"<a name=top></a><h3>Информация об априорных данных (Оценка ремонта)</h3>\n" + fragment +
                             L"<p>\n<strong>Источник данных:</strong>",
                         0),
              0u);
    // With a project the page is well-formed as without one.
    EXPECT_EQ(HtmlParseErrors(WStringToUtf8(Page(aprinfo, VHtmlFrame::Page, VAprinfoLists::Loaded))),
              std::vector<std::string>{});
    // The project writes "Направление/путь:", which this text does not match, so only the usual
    // direction line would be found.
    EXPECT_FALSE(Contains(page, L"Направление:"));
}
