// route.xml of a test-kit ride read back with libxml2: the header, the fourteen groups in their order, the objects of
// the passport with their attributes in order, the repair range, the messages of incomplete records.

#include <gtest/gtest.h>

#include <memory>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/strlib/VException.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "uilib/sdmi/VSDMI_CSV.h"
#include "uilib/sdmi/VSDMI_Processor.h"
#include "uilib/sdmi/tests/SdmiTestRide.h"
#include "uilib/sdmi/tests/SdmiXmlReading.h"

namespace
{

using VXmlDoc = std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)>;
// Each attribute as name=value, in document order.
using VAttributes = std::vector<std::string>;

// Converts between a radius as route.xml shows it and the value stored in zlRichList. FillPassport
// divides by it, so the stored numbers stand for radii of 50000 and 49999.4, the two sides of the
// limit that the Radius group is checked at.
constexpr double RADIUS_FACTOR = 1.4017381553125878;

// libxml2 keeps names as unsigned xmlChar, hence the cast. The returned string is a copy and stays
// valid after the document is freed.
std::string Name(const xmlNode* node)
{
    return reinterpret_cast<const char*>(node->name);
}

// Takes the first child of that name. A missing child is recorded as a non-fatal failure, so the
// test runs on and the caller gets nullptr.
const xmlNode* Child(const xmlNode* node, const std::string& name)
{
    for (const xmlNode* child : Children(node))
        if (Name(child) == name)
            return child;
    ADD_FAILURE() << "no " << name;
    return nullptr;
}

// Walks libxml2's linked list of properties, which keeps the order of the file, so a comparison
// with a VAttributes list checks names, values and order at once. An attribute without text comes
// out as a bare "Zone=".
VAttributes Attributes(const xmlNode* node)
{
    VAttributes result;
    for (const xmlAttr* a = node->properties; a != nullptr; a = a->next)
        result.push_back(reinterpret_cast<const char*>(a->name) + std::string("=") + Text(a->children));
    return result;
}

// The attributes of every object of the group.
std::vector<VAttributes> Objects(const xmlNode* objects, const std::string& group)
{
    // An empty group gives an empty list without a failure, while a group that is absent is
    // reported by Child. The two cases therefore stay apart in the tests.
    std::vector<VAttributes> result;
    for (const xmlNode* object : Children(Child(objects, group)))
        result.push_back(Attributes(object));
    return result;
}

// The meaning of value depends on the list that the record goes into: class, category, kind of
// bridge or side of the reference rail. Base and end are metres from the start of the ride, not
// metres of a kilometre.
VAprinfoIndexRecord Index(double base, double end, std::int32_t value)
{
    VAprinfoIndexRecord record;
    record.base = base;
    record.end = end;
    record.value = value;
    return record;
}

// The passport of the test ride (kilometres 100 to 109, 104 of 1100 m; speeds 120/80 up to 5000 m, then 100/70; a
// bridge at 4200-4260 m; a switch 1/11 at 8200 m), with the lists of route.xml filled in.
void FillPassport(VDataSet& data)
{
    VAprinfo& a = data.GetAprinfo();
    // The road code is the key of the map below as text: 17 finds L"17", and its value ends up in
    // the header's ASETNUM.
    a.pchList.GetRecords().at(0).roadCode = 17;
    a.ekasuiWayCode[L"17"] = L"ASSET-17";

    a.divisionList.Clear();
    VAprinfoDivisionRecord division;
    division.isThere = 1;
    division.base = 0;
    division.end = 5000;
    division.pdbCode = L"7";
    division.pdCode = L"3";
    division.pchuCode = L"1";
    // The characters <, & and > must be escaped in XML. The Admin check expects them back
    // unchanged after parsing.
    division.pchCode = L"12 <&>";
    a.divisionList.Add(division);
    // The record is reused with its codes still filled in, so isThere = 0 is what keeps the second
    // division out of Admin.
    division.isThere = 0;
    division.base = 5000;
    division.end = 10100;
    a.divisionList.Add(division);

    // Two spans that differ in isThere: the first becomes the single WayType object, from 101:0 to
    // 102:0, and the second must not appear.
    a.wobLeftList.Clear();
    VAprinfoWobRecord wob;
    wob.isThere = 1;
    wob.base = 1000;
    wob.end = 2000;
    a.wobLeftList.Add(wob);
    wob.isThere = 0;
    wob.base = 3000;
    wob.end = 4000;
    a.wobLeftList.Add(wob);

    a.spalaList.Clear();
    // The three kinds take different ways: 2 is written as Typ=1, -1 as Typ=4, and 3 has no
    // counterpart, so it is logged and leaves a gap between 103:0 and 105:900.
    for (const auto& [base, end, kind] : {std::tuple{0., 3000., 2}, {3000., 6000., 3}, {6000., 10100., -1}})
    {
        VAprinfoSpalaRecord spala;
        spala.base = base;
        spala.end = end;
        spala.value = kind;
        a.spalaList.Add(spala);
    }

    // The leading pairs (-1, 1), (0, 0) and (1, -1) come out as LoR and Posh 3 and 1, 0 and empty,
    // 1 and 0. The pair of zeros also logs an error. The position 5500.4 checks rounding: km 105
    // starts at 5100 m, so it is written as 105:400.
    a.switchList.Clear();
    a.switchList.Add(VAprinfoSwitchRecord(-1, 1, 3000, L"2", L"Дв.перекр.", 2000));
    a.switchList.Add(VAprinfoSwitchRecord(0, 0, 5500.4, L"3", L"1/11п", 2001));
    a.switchList.Add(VAprinfoSwitchRecord(1, -1, 8200, L"1", L"1/11", 2002));

    a.wayClassList.Clear();
    a.wayClassList.Add(Index(0, 5000, 2));
    a.wayClassList.Add(Index(5000, 10100, 3));
    a.wayCatList.Clear();
    // The category ends at 3000 m, inside the first class span, which still gets Categ=4 for its
    // whole length. No category touches the second span, and it is expected with Categ=7.
    a.wayCatList.Add(Index(0, 3000, 4));

    // This list is not cleared, so the bridge of the test ride at 4200 m stays. Of the added ones
    // only value 2 reaches ISSO; values 0 and 3 are left out. The bridge at 4160 m is added last
    // but is expected before the one at 4200 m.
    a.bridgeList.Add(Index(100, 200, 0));
    a.bridgeList.Add(Index(300, 400, 3));
    a.bridgeList.Add(Index(4160, 4200, 2));
    a.tonnelList.Clear();
    // Crosses a kilometre border: km 105 covers 5100 to 6100 m because km 104 is 100 m longer, so
    // the tunnel runs from 105:900 to 106:0 with its middle at 105:950.
    a.tonnelList.Add(Index(6000, 6100, 1));
    a.crossingList.Clear();
    VAprinfoCrossing crossing;
    // The coordinate is the middle of the crossing: 2500 m with a length of 10 m gives 102:495 to
    // 102:505.
    crossing.coord = 2500;
    crossing.len = 10;
    a.crossingList.Add(crossing);

    a.threadStraightList.Clear();
    a.threadStraightList.Add(Index(0, 5000, -1));
    // Ends far beyond the ride, so the expected object has to stop at the ride's end. Values -1
    // and 1 are written as Typ 1 and 2.
    a.threadStraightList.Add(Index(5000, 20000, 1));

    a.insJointList.Clear();
    for (double at : {0., 700.})
    {
        VAprinfoBasicLabel joint;
        joint.coord = at;
        a.insJointList.Add(joint);
    }

    a.crvPassport.widthList.Clear();
    VAprinfoWidthRecord width;
    width.base = 1000;
    width.end = 1200;
    width.width_begin = 1520;
    width.width_end = 1530;
    // The two wear values differ so that Isn shows which one is written: 6.50 is expected, not 4.
    width.wear_begin = 4;
    width.wear_end = 6.5f;
    a.crvPassport.widthList.Add(width);

    a.crvPassport.zlLevelList.Clear();
    VAprinfoZLRecord level;
    level.base = 2000;
    level.end = 2060;
    level.value_base = 0;
    level.value_end = 90;
    a.crvPassport.zlLevelList.Add(level);

    a.crvPassport.zlRichList.Clear();
    VAprinfoZLRecord rich;
    // Touches the ride's begin only.
    rich.base = -100;
    // With its end at 0 the record shares a single point with the ride, and the Radius group is
    // expected without it.
    rich.end = 0;
    a.crvPassport.zlRichList.Add(rich);
    rich.base = 2000;
    rich.end = 2060;
    // The stored values stand for 50000 and 49999.4. The first reaches the limit and is written as
    // 0, the second stays below it and is written as 49999.
    rich.value_base = 50000 / RADIUS_FACTOR;
    rich.value_end = 49999.4 / RADIUS_FACTOR;
    a.crvPassport.zlRichList.Add(rich);
    data.MarkChanged(PRM_APRINFO);
}

// Runs the export of route.xml on a ride written by the test kit. Open comes first; a test may
// then change the processor's passport or repair range before WriteAndParse. The nodes handed out
// belong to document, so they are valid until the next WriteAndParse or the end of the test.
class SdmiRoute : public testing::Test
{
protected:
    // Writes the ride file with the given change applied and opens a processor on it. Whatever a
    // test adds to test.ride has to be there before this call, because the processor works from
    // the written file. An empty function leaves the passport as the kit makes it.
    void Open(const std::function<void(VDataSet&)>& change)
    {
        test.Write(change);
        processor = std::make_unique<VSDMI_Processor>(test.Path(), test.Output());
        processor->stagingFolder = test.Staging();
    }

    // The pickets that the ride file's kilometres get on loading leave the last one 99 m long: here every
    // kilometre of 1000 m gets ten pickets of 100 m numbered 1 to 10, the kilometre given out of their order.
    void MakeKilometresStandard(std::int32_t outOfOrder)
    {
        for (VAprinfoKmRecord& km : processor->dataSet->GetAprinfo().kmList.GetRecords())
        {
            // Km 104 has 1100 m and keeps its pickets, which is why it remains in the Nkm group as
            // a non-standard kilometre.
            if (km.len != 1000)
                continue;
            km.pk.resize(10);
            for (std::int32_t i = 0; i < 10; ++i)
            {
                km.pk[i].pk = i + 1;
                km.pk[i].len = 100;
            }
            // Swaps the numbers of the fourth and fifth picket, giving 1, 2, 3, 5, 4, 6 and so on.
            // Length and count stay standard, so the order alone makes this kilometre
            // non-standard. Passing 0 matches no kilometre of the ride.
            if (km.km == outOfOrder)
                std::swap(km.pk[3].pk, km.pk[4].pk);
        }
    }

    // Writes route.xml and parses it; the root element.
    const xmlNode* WriteAndParse()
    {
        processor->WriteRouteXml();
        document.reset(
            xmlReadFile(WStringToString(processor->stagingFolder + L"route.xml").c_str(), nullptr, XML_PARSE_NONET));
        // An ASSERT is not possible in a function that returns a value, so the failure is recorded
        // here and the null root stops the test at the caller's ASSERT_NE.
        EXPECT_NE(document, nullptr);
        return document ? xmlDocGetRootElement(document.get()) : nullptr;
    }

    SdmiTestRide test;
    std::unique_ptr<VSDMI_Processor> processor;
    // Owns the parsed tree; the deleter is a function pointer and must be given here, because
    // unique_ptr has no default for it.
    VXmlDoc document{nullptr, xmlFreeDoc};
};

// The expected order of the groups. Tests compare it with the names of all children of Objects, so
// a missing, extra or moved group fails, and empty groups have to be present too.
const std::vector<std::string> GROUPS{"Radius", "Heights", "NormW",  "Isn",      "IJoints",  "RihtLine", "Nkm",
                                      "ISSO",   "Class",   "Speeds", "Switches", "Sleepers", "WayType",  "Admin"};

} // namespace

TEST_F(SdmiRoute, ObjectsOfThePassportOverTheRide)
{
    // Gives category 4 a speed of 200 on the first 5000 m, seen later as Saps=200 in the first
    // Speeds object and -1 in the second.
    test.ride.AddCategorySpeed({0, 5000, 4, 200});
    Open(FillPassport);
    MakeKilometresStandard(102);
    const VLogCapture log;
    const xmlNode* root = WriteAndParse();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(processor->stagedFiles, std::vector<std::wstring>{L"route.xml"});
    EXPECT_STREQ(reinterpret_cast<const char*>(document->encoding), "UTF-8");
    EXPECT_EQ(Name(root), "Route");
    EXPECT_EQ(Names(Children(root)), (std::vector<std::string>{"Header", "Objects"}));

    const xmlNode* header = Child(root, "Header");
    EXPECT_EQ(Names(Children(header)),
              (std::vector<std::string>{"ASETNUM", "Direction", "Way", "Move", "BegCoord", "EndCoord"}));
    EXPECT_EQ(Text(Child(header, "ASETNUM")), "ASSET-17");
    EXPECT_EQ(Text(Child(header, "Direction")), "10101");
    EXPECT_EQ(Text(Child(header, "Way")), "1");
    EXPECT_EQ(Text(Child(header, "Move")), "1");
    EXPECT_EQ(Attributes(Child(header, "BegCoord")), (VAttributes{"Km=100", "Meter=0.000"}));
    // The end is taken from the data set instead of being fixed here, since it follows from the
    // ride's last frame and not from a round passport coordinate.
    const VWayCoord end = processor->dataSet->GetRideBounds().end;
    EXPECT_EQ(Attributes(Child(header, "EndCoord")),
              (VAttributes{"Km=" + std::to_string(end.km), "Meter=" + WStringToUtf8(FormatSdmi("%.3f", end.m))}));

    const xmlNode* objects = Child(root, "Objects");
    EXPECT_EQ(Names(Children(objects)), GROUPS);

    EXPECT_EQ(Objects(objects, "Radius"), (std::vector<VAttributes>{{"Km_beg=102", "Meter_beg=0", "Km_end=102",
                                                                     "Meter_end=60", "Val1=0", "Val2=49999"}}));
    EXPECT_EQ(Objects(objects, "Heights"), (std::vector<VAttributes>{{"Km_beg=102", "Meter_beg=0", "Km_end=102",
                                                                      "Meter_end=60", "Val1=0", "Val2=90"}}));
    EXPECT_EQ(Objects(objects, "NormW"), (std::vector<VAttributes>{{"Km_beg=101", "Meter_beg=0", "Km_end=101",
                                                                    "Meter_end=200", "Val1=1520", "Val2=1530"}}));
    EXPECT_EQ(Objects(objects, "Isn"),
              (std::vector<VAttributes>{{"Km_beg=101", "Meter_beg=0", "Km_end=101", "Meter_end=200", "Val=6.50"}}));
    EXPECT_EQ(Objects(objects, "IJoints"), (std::vector<VAttributes>{{"Km=100", "Meter=0", "Typ=0", "Zone="},
                                                                     {"Km=100", "Meter=700", "Typ=0", "Zone="}}));
    const std::string endKm = "Km_end=" + std::to_string(end.km);
    const std::string endM = "Meter_end=" + WStringToUtf8(FormatSdmi("%.0f", end.m));
    // The change of rail at 5000 m lies at 104:1000, not at 105:0, because km 104 runs on to 1100
    // m.
    EXPECT_EQ(Objects(objects, "RihtLine"),
              (std::vector<VAttributes>{{"Km_beg=100", "Meter_beg=0", "Km_end=104", "Meter_end=1000", "Typ=1"},
                                        {"Km_beg=104", "Meter_beg=1000", endKm, endM, "Typ=2"}}));
    EXPECT_EQ(Objects(objects, "Nkm"), (std::vector<VAttributes>{{"Km=102", "Meter_beg=0", "Meter_end=1000"},
                                                                 {"Km=104", "Meter_beg=0", "Meter_end=1100"}}));
    // Crossings, bridges and tunnels come from three lists but form one group ordered by position.
    // Km and Meter give the middle of the object, e.g. 104:230 for the bridge from 104:200 to
    // 104:260.
    EXPECT_EQ(Objects(objects, "ISSO"),
              (std::vector<VAttributes>{
                  {"Km=102", "Meter=500", "Km_beg=102", "Meter_beg=495", "Km_end=102", "Meter_end=505", "Typ=переезд"},
                  {"Km=104", "Meter=180", "Km_beg=104", "Meter_beg=160", "Km_end=104", "Meter_end=200", "Typ=мост"},
                  {"Km=104", "Meter=230", "Km_beg=104", "Meter_beg=200", "Km_end=104", "Meter_end=260", "Typ=мост"},
                  {"Km=105", "Meter=950", "Km_beg=105", "Meter_beg=900", "Km_end=106", "Meter_end=0", "Typ=тоннель"}}));
    EXPECT_EQ(
        Objects(objects, "Class"),
        (std::vector<VAttributes>{{"Km_beg=100", "Meter_beg=0", "Km_end=104", "Meter_end=1000", "Class=2", "Categ=4"},
                                  {"Km_beg=104", "Meter_beg=1000", endKm, endM, "Class=3", "Categ=7"}}));
    const std::vector<VAttributes> speeds = Objects(objects, "Speeds");
    ASSERT_EQ(speeds.size(), 2u);
    EXPECT_EQ(speeds[0], (VAttributes{"Km_beg=100", "Meter_beg=0", "Km_end=104", "Meter_end=1000", "Pass=120",
                                      "Cargo=80", "Saps=200", "Lastch=-1", "Strzh=-1", "Allegro=-1"}));
    // Skips the four coordinate attributes and compares the speeds alone. Kinds of speed without
    // data are written as -1, not left out.
    EXPECT_EQ(VAttributes(speeds[1].begin() + 4, speeds[1].end()),
              (VAttributes{"Pass=100", "Cargo=70", "Saps=-1", "Lastch=-1", "Strzh=-1", "Allegro=-1"}));

    const std::vector<VAttributes> switches = Objects(objects, "Switches");
    ASSERT_EQ(switches.size(), 3u);
    const VAprinfo& aprinfo = processor->dataSet->GetAprinfo();
    const std::vector<VAprinfoSwitchRecord>& records = aprinfo.switchList.GetRecords();
    // The length is computed from the loaded record, as FillPassport gives no length for a switch.
    EXPECT_EQ(switches[0], (VAttributes{"Km=103", "Meter=0",
                                        "Length=" + WStringToUtf8(FormatSdmi("%.0f", records[0].end - records[0].base)),
                                        "Mark=Дв.перекр.", "Frog=2", "LoR=3", "Posh=1"}));
    // The first three attributes, Km, Meter and Length, are skipped here; the position is compared
    // on its own below.
    EXPECT_EQ(VAttributes(switches[1].begin() + 3, switches[1].end()),
              (VAttributes{"Mark=1/11п", "Frog=1", "LoR=0", "Posh="}));
    EXPECT_EQ(VAttributes(switches[1].begin(), switches[1].begin() + 2), (VAttributes{"Km=105", "Meter=400"}));
    EXPECT_EQ(VAttributes(switches[2].begin(), switches[2].begin() + 2), (VAttributes{"Km=108", "Meter=100"}));
    EXPECT_EQ(VAttributes(switches[2].begin() + 3, switches[2].end()),
              (VAttributes{"Mark=1/11", "Frog=2", "LoR=1", "Posh=0"}));
    EXPECT_TRUE(log.Has(LogLevelError, L"У стрелки отсутствуют данные о пошерстности (105:400)"));

    EXPECT_EQ(Objects(objects, "Sleepers"),
              (std::vector<VAttributes>{{"Km_beg=100", "Meter_beg=0", "Km_end=103", "Meter_end=0", "Typ=1"},
                                        {"Km_beg=105", "Meter_beg=900", endKm, endM, "Typ=4"}}));
    EXPECT_TRUE(log.Has(LogLevelError, L"Неизвестный тип шпал: 3"));
    EXPECT_EQ(Objects(objects, "WayType"),
              (std::vector<VAttributes>{{"Km_beg=101", "Meter_beg=0", "Km_end=102", "Meter_end=0", "Typ=1"}}));
    EXPECT_EQ(Objects(objects, "Admin"),
              (std::vector<VAttributes>{{"Km_beg=100", "Meter_beg=0", "Km_end=104", "Meter_end=1000", "Pdb=7", "Pd=3",
                                         "Pchu=1", "Pch=12 <&>"}}));
}

TEST_F(SdmiRoute, RepairRangeTakesTheObjectsOfTheRepairSection)
{
    Open(FillPassport);
    MakeKilometresStandard(0);
    // The range is 102:0 to 103:500, that is 2000 to 3500 m of the ride.
    processor->repair = {true, 102, 0, 103, 500};
    const xmlNode* root = WriteAndParse();
    ASSERT_NE(root, nullptr);
    const xmlNode* header = Child(root, "Header");
    EXPECT_EQ(Attributes(Child(header, "BegCoord")), (VAttributes{"Km=102", "Meter=0.000"}));
    EXPECT_EQ(Attributes(Child(header, "EndCoord")), (VAttributes{"Km=103", "Meter=500.000"}));
    const xmlNode* objects = Child(root, "Objects");
    EXPECT_EQ(Names(Children(objects)), GROUPS);
    EXPECT_EQ(Objects(objects, "RihtLine"),
              (std::vector<VAttributes>{{"Km_beg=102", "Meter_beg=0", "Km_end=103", "Meter_end=500", "Typ=1"}}));
    const std::vector<VAttributes> switches = Objects(objects, "Switches");
    ASSERT_EQ(switches.size(), 1u);
    EXPECT_EQ(switches[0][3], "Mark=Дв.перекр.");
    // The crossing at 2500 m is the one structure inside the range; the bridges and the tunnel lie
    // beyond it.
    EXPECT_EQ(Objects(objects, "ISSO").size(), 1u);
    EXPECT_TRUE(Objects(objects, "NormW").empty());
    EXPECT_TRUE(Objects(objects, "Nkm").empty());
    // The span from 1000 to 2000 m ends exactly where the range begins, and touching it is not
    // enough to be written.
    EXPECT_TRUE(Objects(objects, "WayType").empty());
    // Records are written whole, only the reference rail is clipped.
    EXPECT_EQ(Objects(objects, "Sleepers"),
              (std::vector<VAttributes>{{"Km_beg=100", "Meter_beg=0", "Km_end=103", "Meter_end=0", "Typ=1"}}));
}

TEST_F(SdmiRoute, EmptyListsGiveEmptyGroupsAndOneDefaultReferenceRail)
{
    // Driving backwards turns Move to 0, while the reference rail is still expected to begin at
    // 100:0.
    test.ride.SetDrivenBackwards(true);
    Open(
        [](VDataSet& data)
        {
            VAprinfo& a = data.GetAprinfo();
            a.threadStraightList.Clear();
            a.insJointList.Clear();
            a.crossingList.Clear();
            a.bridgeList.Clear();
            a.switchList.Clear();
            a.crvPassport.zlRichList.Clear();
            data.MarkChanged(PRM_APRINFO);
        });
    const xmlNode* root = WriteAndParse();
    ASSERT_NE(root, nullptr);
    const xmlNode* header = Child(root, "Header");
    EXPECT_EQ(Text(Child(header, "Move")), "0");
    EXPECT_EQ(Text(Child(header, "ASETNUM")), "");
    const xmlNode* objects = Child(root, "Objects");
    EXPECT_EQ(Names(Children(objects)), GROUPS);
    for (const char* group : {"IJoints", "ISSO", "Switches", "Radius"})
        EXPECT_TRUE(Objects(objects, group).empty()) << group;
    const std::vector<VAttributes> rail = Objects(objects, "RihtLine");
    // With no record of the reference rail the group is not empty: one object covers the ride,
    // with Typ=2.
    ASSERT_EQ(rail.size(), 1u);
    EXPECT_EQ(VAttributes(rail[0].begin(), rail[0].begin() + 2), (VAttributes{"Km_beg=100", "Meter_beg=0"}));
    EXPECT_EQ(rail[0].back(), "Typ=2");
}

// A route.xml that cannot be written is the writer's error, and no file is listed for the packet.
TEST_F(SdmiRoute, UnwritableFolderFailsAndListsNothing)
{
    Open({});
    processor->stagingFolder += L"missing/";
    try
    {
        processor->WriteRouteXml();
        ADD_FAILURE() << "no exception";
    }
    catch (const VSimpleException& e)
    {
        EXPECT_EQ(e.what(), L"Ошибка");
        // Only the start of the details is fixed; what follows the colon is left open.
        EXPECT_TRUE(e.GetDetails().starts_with(L"Не удалось создать файл route.xml: ")) << WStringToUtf8(e.GetDetails());
    }
    EXPECT_TRUE(processor->stagedFiles.empty());
}
