// The repair estimate document on a test-kit ride after the repair whose passport curves are marked: the right curve
// of R 800 m at 2000-2420 m and the left curve of R 600 m at 6300-6720 m, kilometres 100 to 109 from 0 m (kilometre
// 104 1100 m long), speeds 120/80 km/h over the first curve; a frame every metre. The thrust rail of the first curve
// is worn to 20 mm around 2200 m. The oversteps of the re-decoding are stored overstep records.

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/FileReplacement.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/tagtree/VTagTree.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/MarkedCurves.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/detectors/VChainCurveWearBuilder.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/options/VExportOptions.h"
#include "calclib/options/tests/DefaultOptions.h"
#include "calclib/overstep/VOverstepAnalysis.h"
#include "calclib/situation/VCurve.h"
#include "calclib/situation/VCurveList.h"
#include "repair/estimate/RepairEstimateDocument.h"
#include "repair/estimate/VRepairArea.h"
#include "uilib/sdmi/VSDMI_Processor.h"
#include "uilib/sdmi/tests/SdmiFileReading.h"

namespace
{

// Checks the writer of the repair estimate document, from the tag tree built out of a ride and a
// repair area to the HTML page and the block stored in the ride file. The fixture writes a
// synthetic ride, opens it as a data set and marks its curves; a test then fills the shared area
// and calls Write, so Open has to come first. The resulting tree is read key by key, compared with
// the page on disk, or stored in the ride and read back through a fresh data set and the SDMI
// export. Option singletons outlive a test, so they are put back to their defaults around it.
const std::vector<std::wstring> SECTIONS{L"grkfpo.deviations",  L"grkfpo.kilometers", L"grkfpo.tapedup",
                                         L"ctrfpo.curvestable", L"ctrfpo.element",    L"ctrfpo.picket",
                                         L"ctrfpo.wearsections"};

// Gives the key of one field in one row, in the dotted form that other checks spell out, such as
// ctrfpo.curvestable.0.id.
std::wstring Key(const wchar_t* section, std::uint64_t row, const wchar_t* field)
{
    return MakeIndexedKey(section, row, field);
}

// Reads the row count of a section and also requires it to be stored as an integer. The fallback
// -1 keeps an absent count apart from a true count of 0.
std::int64_t Count(const VTagTree& tree, const std::wstring& section)
{
    const std::wstring key = section + L".recCount";
    EXPECT_EQ(tree.Find(key).GetKind(), VTagKind::Int) << WStringToUtf8(key);
    return tree.GetInt(key, -1);
}

// A stored overstep record as the re-decoding leaves it.
struct VOverstepCase
{
    double coord;
    std::int64_t type;
    double value = 10;
    VSpeeds restriction = VSpeeds();
    std::int64_t penalty = 0;
    std::wstring exclusion = L"";
    std::wstring comment = L"";
    double latitude = 0;
    double longitude = 0;
};

// Builds the record by filling a tag tree and loading it, so the overstep passes through the same
// Load as a stored one. The kilometre and metre are derived from the absolute coordinate: 2210
// becomes km 102, m 210. The passport must therefore be loaded before this is called.
boost::shared_ptr<VBasicOverstep> MakeOverstep(const VAprinfo& aprinfo, const VOverstepCase& c)
{
    VTagTree tree;
    const auto key = [](const wchar_t* field) { return MakeIndexedKey(L"o", 0, field); };
    const VWayCoord way = aprinfo.GetWayCoord(c.coord);
    tree.SetDouble(key(L"absCoord"), c.coord);
    // The ends lie 2 m to either side of the coordinate, which agrees with the length of 4 stored
    // below.
    tree.SetDouble(key(L"start"), c.coord - 2);
    tree.SetDouble(key(L"end"), c.coord + 2);
    tree.SetInt(key(L"km"), way.km);
    tree.SetDouble(key(L"m"), way.m);
    tree.SetDouble(key(L"value"), c.value);
    tree.SetDouble(key(L"length"), 4);
    // These fixed values come back in the checks: degree 3 as Step, amount 2 as pdcount, norma 8
    // as norma and side -1 as pthread.
    tree.SetInt(key(L"degree"), 3);
    tree.SetInt(key(L"type"), c.type);
    tree.SetInt(key(L"group"), 1);
    tree.SetSpeeds(key(L"spdPrk"), VSpeeds(VSpeed(120), VSpeed(80)));
    tree.SetSpeeds(key(L"spdRestriction"), c.restriction);
    tree.SetInt(key(L"amount"), 2);
    tree.SetInt(key(L"penalty"), c.penalty);
    tree.SetInt(key(L"instruction"), 2);
    tree.SetBool(key(L"isExcluded"), !c.exclusion.empty());
    tree.SetString(key(L"exclReason"), c.exclusion);
    tree.SetString(key(L"comment"), c.comment);
    tree.SetDouble(key(L"norma"), 8);
    tree.SetInt(key(L"side"), -1);
    tree.SetDouble(key(L"latitude"), c.latitude);
    tree.SetDouble(key(L"longitude"), c.longitude);
    tree.SetDouble(key(L"altitude"), 151.5);
    auto overstep = boost::make_shared<VOverstepAnalysis>();
    overstep->Load(tree, 0, L"o");
    return overstep;
}

// The byte argument makes pictures of the same kilometre differ, so a test can tell which of them
// was kept.
VPicture TapePicture(std::uint32_t km, std::uint8_t byte)
{
    VPicture picture;
    picture.index = static_cast<std::int32_t>(km);
    picture.type = 1;
    picture.dpp = km;
    picture.data = {0x89, byte, byte};
    picture.comment = L"image/png";
    return picture;
}

// Binary mode keeps the CR LF line ends as they are on disk. A file that cannot be opened gives an
// empty string, which then fails the caller's comparison.
std::string ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class RepairEstimateDocument : public testing::Test
{
protected:
    void SetUp() override
    {
        // The options are process-wide singletons, so each test begins from defaults and does not
        // inherit what an earlier one set.
        UseDefaultOptions();
        VExportOptions::Instance().SetDefaults();
        VExportOptions::SetInitialized();
        ASSERT_TRUE(VDetectOptions::Instance().GetVar(L"WIDTH_SOURCE").SetValue(L"стандарт"));
        InstallChainCurveWearBuilder();
        ride.SetStep(1.0);
        ride.AddChannel(PRM_PPR_IZN_INT_LEFT);
        ride.AddChannel(PRM_PPR_IZN_INT_RIGHT);
        // Both wear channels exist, but only the left one gets the bump: 20 mm at 2200 m, inside
        // the first curve. The checks of the pickets and wear sections rest on these numbers.
        ride.AddDefect({PRM_PPR_IZN_INT_LEFT, 2200, 40, 20});
    }
    // Resets the detection and export options only. A test that changes the calculation options
    // has to restore those itself.
    void TearDown() override
    {
        VDetectOptions::Instance().SetDefaults();
        VExportOptions::Instance().SetDefaults();
    }

    // Writes the ride under the name in the folder and opens it as the evaluation leaves it; one division with
    // codes over 2000-3000 m.
    void Open(const std::filesystem::path& file)
    {
        path = file;
        ride.Write(path);
        data = std::make_shared<VDataSet>();
        ASSERT_TRUE(data->Open(platform::ToWide(path), VFileOpenMode::Read)) << WStringToUtf8(data->GetLastError());
        ASSERT_TRUE(data->Load(PRM_ABS_COORD));
        ASSERT_TRUE(data->Load(PRM_APRINFO)) << WStringToUtf8(data->GetLastError());
        testkit::MarkPassportCurves(*data, ride, ride.GetCurves());
        VAprinfoDivisionRecord division;
        division.base = 2000;
        division.end = 3000;
        division.pchCode = L"12";
        division.pchuCode = L"3";
        division.pdCode = L"4";
        division.pdbCode = L"5";
        // The list is emptied first so that the single division below decides the codes. Its
        // 2000-3000 m hold the middle of km 102 (2500) but not that of km 101 (1500).
        data->GetAprinfo().divisionList.Clear();
        data->GetAprinfo().divisionList.Add(division);
    }
    void Open() { Open(folder.Path() / testkit::RideFileName); }

    // Builds a new tree on each call from the current area and from the settings as they stand at
    // that moment, so options must be changed before the call. The call also takes the redecoded
    // pictures out of the area: a second call has none unless the test supplies them again.
    VTagTree Write()
    {
        VTagTree document;
        VRepairDocumentInput input{data, area, VRepairDocumentOptions::FromSettings()};
        WriteRepairEstimateDocument(document, input);
        return document;
    }

    const VCurve& Curve(std::uint64_t i) { return data->GetCurveList(PRM_CURVE_MARKS).GetItem(i); }
    // The span of a curve from its mark 0 to its mark 3, in absolute coordinates. Tests take range
    // limits from here instead of the nominal 2420 and 6300 m, so that a range touches a curve
    // exactly.
    VRange Extent(std::uint64_t i)
    {
        return VRange(Curve(i).GetMarkAbsCoord(*data, 2, 0, -1), Curve(i).GetMarkAbsCoord(*data, 2, 3, -1));
    }

    // Members are destroyed in reverse order, so the data set that holds the ride file open is
    // released before the folder containing that file. Keep the folder declared ahead of it.
    TempFolder folder;
    testkit::VSyntheticRide ride;
    std::filesystem::path path;
    std::shared_ptr<VDataSet> data;
    VRepairArea area;
};

TEST_F(RepairEstimateDocument, TopKeysSectionsAndCountsOfTheRepairedRange)
{
    Open();
    // With km 100 starting at 0 m, 1500 m is km 101 m 500 and 2700 m is km 102 m 700. The range
    // covers the first curve entirely and stays well clear of the second.
    area.range = VRange(1500, 2700);
    const VAprinfo& aprinfo = data->GetAprinfo();
    area.redecodedOversteps = {
        // At the range's beginning: taken; restricting, excluded, at a position north-east.
        MakeOverstep(aprinfo, {1500, 1, 25, VSpeeds(VSpeed(60), VSpeed(50)), 0, L"Ошибка ПМО", L"м", 0.97, 0.65}),
        // At the range's end: left out.
        MakeOverstep(aprinfo, {2700, 2, 12}),
        // A rail gap without penalty in the curve, under a bridge that is no "м".
        MakeOverstep(aprinfo, {2210, 21, 30, VSpeeds(), 0, L"", L"мост\tис"}),
        // With penalty points, west of Greenwich.
        MakeOverstep(aprinfo, {2500, 11, 15, VSpeeds(), 40, L"", L"стр.", 0.97, -0.1}),
    };
    area.redecodedPictures = {TapePicture(101, 1), TapePicture(102, 2), TapePicture(101, 3)};
    // With this option on, the rail gap of 30 mm below is expected to get 20 points although its
    // stored penalty is 0.
    ASSERT_TRUE(VExportOptions::Instance().GetVar(L"SDMI_DEVIATIONS_FORCE_BALL_FOR_ZAZOR_25_30").SetValue(L"Да"));
    ASSERT_TRUE(VCalcOptions::Instance().GetVar(L"ENABLE_REPAIR_2888").SetValue(L"Нет"));
    ASSERT_TRUE(VCalcOptions::Instance().GetVar(L"REPAIR_COORD_DELTA").SetValue(L"250"));
    const VTagTree tree = Write();
    // Restored only after Write, which reads the settings when it is called. TearDown does not
    // touch the calculation options, so without this line the values would reach later tests.
    VCalcOptions::Instance().SetDefaults();

    // The range in way coordinates, the options.
    EXPECT_EQ(tree.Find(L"repair.start.km").GetKind(), VTagKind::Int);
    EXPECT_EQ(tree.GetInt(L"repair.start.km", 0), 101);
    EXPECT_EQ(tree.Find(L"repair.start.m").GetKind(), VTagKind::Double);
    EXPECT_DOUBLE_EQ(tree.GetDouble(L"repair.start.m", 0), 500);
    EXPECT_EQ(tree.GetInt(L"repair.end.km", 0), 102);
    EXPECT_DOUBLE_EQ(tree.GetDouble(L"repair.end.m", 0), 700);
    EXPECT_EQ(tree.GetInt(L"repair.options.recalculate", -1), 1);
    EXPECT_EQ(tree.GetInt(L"repair.options.enable_2880", -1), 0);
    EXPECT_EQ(tree.GetInt(L"repair.options.coord_delta", -1), 250);

    // Three oversteps in [begin, end), in list order.
    ASSERT_EQ(Count(tree, L"grkfpo.deviations"), 3);
    const wchar_t* deviations = L"grkfpo.deviations";
    // The checks of row 0 follow the overstep at 1500 m, whose coordinate equals the beginning of
    // the range and therefore counts as inside.
    EXPECT_EQ(tree.GetString(Key(deviations, 0, L"Direction"), L""), L"10101");
    EXPECT_EQ(tree.GetInt(Key(deviations, 0, L"km"), 0), 101);
    EXPECT_DOUBLE_EQ(tree.GetDouble(Key(deviations, 0, L"m"), 0), 500);
    EXPECT_EQ(tree.GetInt(Key(deviations, 0, L"dcode"), 0), 1);
    EXPECT_EQ(tree.GetString(Key(deviations, 0, L"dtype"), L""), L"Уш");
    EXPECT_EQ(tree.GetInt(Key(deviations, 0, L"pdcount"), 0), 2);
    // Excluded: no degree, the reason and its mark.
    EXPECT_EQ(tree.GetString(Key(deviations, 0, L"Step"), L"-"), L"");
    EXPECT_EQ(tree.GetString(Key(deviations, 0, L"corr"), L""), L"Ошибка ПМО");
    EXPECT_EQ(tree.Find(Key(deviations, 0, L"Type_corr")).GetKind(), VTagKind::String);
    EXPECT_EQ(tree.GetString(Key(deviations, 0, L"Type_corr"), L""), L"У");
    EXPECT_FALSE(tree.Contains(Key(deviations, 0, L"OBall")));
    EXPECT_EQ(tree.GetSpeeds(Key(deviations, 0, L"pspeedogr")), VSpeeds(VSpeed(60), VSpeed(50)));
    // The stored radians are written as degrees with the rounded factor 57.2958: 0.97 gives about
    // 55.577 and 0.65 about 37.242. The comparison is tight enough that a more exact factor in the
    // writer would fail it.
    EXPECT_DOUBLE_EQ(tree.GetDouble(Key(deviations, 0, L"Lat"), 0), 0.97 * 57.2958);
    EXPECT_DOUBLE_EQ(tree.GetDouble(Key(deviations, 0, L"Long"), 0), 0.65 * 57.2958);
    EXPECT_DOUBLE_EQ(tree.GetDouble(Key(deviations, 0, L"Alt"), 0), 151.5);
    // 1500 m lies before the first curve, while the rail gap at 2210 m in the next row lies within
    // 2000-2420 m and gets 1.
    EXPECT_EQ(tree.GetInt(Key(deviations, 0, L"iskriv"), -1), 0);
    EXPECT_EQ(tree.GetInt(Key(deviations, 0, L"ismost"), -1), 1);
    EXPECT_EQ(tree.GetInt(Key(deviations, 0, L"pthread"), 0), -1);
    // The rail gap: fixed points and an integer mark; in the curve; "мост" is no bridge mark, "ис" is.
    EXPECT_EQ(tree.GetInt(Key(deviations, 1, L"dcode"), 0), 21);
    EXPECT_EQ(tree.GetInt(Key(deviations, 1, L"OBall"), 0), 20);
    // The kind of this key depends on the case: a string mark for an excluded overstep, an integer
    // for forced points, and no key at all for an overstep with its own penalty. A reader has to
    // check the kind first.
    EXPECT_EQ(tree.Find(Key(deviations, 1, L"Type_corr")).GetKind(), VTagKind::Int);
    EXPECT_EQ(tree.GetInt(Key(deviations, 1, L"Type_corr"), 0), 1);
    EXPECT_EQ(tree.GetString(Key(deviations, 1, L"Step"), L""), L"3");
    // An overstep without a restriction still carries the key, holding empty speeds, whereas an
    // absent position or correction leaves its key out altogether.
    EXPECT_EQ(tree.Find(Key(deviations, 1, L"pspeedogr")).GetKind(), VTagKind::Speeds);
    EXPECT_EQ(tree.GetSpeeds(Key(deviations, 1, L"pspeedogr")), VSpeeds());
    EXPECT_EQ(tree.GetInt(Key(deviations, 1, L"iskriv"), -1), 1);
    EXPECT_EQ(tree.GetInt(Key(deviations, 1, L"ismost"), -1), 0);
    EXPECT_EQ(tree.GetInt(Key(deviations, 1, L"isstk"), -1), 1);
    EXPECT_FALSE(tree.Contains(Key(deviations, 1, L"Lat")));
    EXPECT_FALSE(tree.Contains(Key(deviations, 1, L"corr")));
    // Its own penalty; no position west of Greenwich.
    EXPECT_EQ(tree.GetInt(Key(deviations, 2, L"OBall"), 0), 40);
    EXPECT_FALSE(tree.Contains(Key(deviations, 2, L"Type_corr")));
    EXPECT_EQ(tree.GetInt(Key(deviations, 2, L"isstr"), -1), 1);
    EXPECT_DOUBLE_EQ(tree.GetDouble(Key(deviations, 2, L"norma"), 0), 8);
    EXPECT_FALSE(tree.Contains(Key(deviations, 2, L"Long")));
    // Four oversteps were given but the one at 2700 m sits on the open end of the range, so no row
    // 3 may appear.
    EXPECT_FALSE(tree.Contains(L"grkfpo.deviations.3.km"));

    // Kilometres 101 and 102 overlap the range; the division holds the middle of 102 only.
    ASSERT_EQ(Count(tree, L"grkfpo.kilometers"), 2);
    const wchar_t* kms = L"grkfpo.kilometers";
    EXPECT_EQ(tree.GetInt(Key(kms, 0, L"Km"), 0), 101);
    // The limits are those of the whole kilometre, 0 to 1000, and are not cut to the range, which
    // enters km 101 only at m 500.
    EXPECT_DOUBLE_EQ(tree.GetDouble(Key(kms, 0, L"mn"), -1), 0);
    EXPECT_DOUBLE_EQ(tree.GetDouble(Key(kms, 0, L"mk"), -1), 1000);
    for (const wchar_t* field : {L"Npch", L"Npchu", L"Npd", L"Npdb"})
    {
        // Km 101 has no division, yet its four codes are written as empty strings, so a row keeps
        // the same keys either way.
        EXPECT_EQ(tree.Find(Key(kms, 0, field)).GetKind(), VTagKind::String) << WStringToUtf8(field);
        EXPECT_EQ(tree.GetString(Key(kms, 0, field), L"-"), L"");
    }
    EXPECT_EQ(tree.GetInt(Key(kms, 1, L"Km"), 0), 102);
    EXPECT_EQ(tree.GetString(Key(kms, 1, L"Npch"), L""), L"12");
    EXPECT_EQ(tree.GetString(Key(kms, 1, L"Npchu"), L""), L"3");
    EXPECT_EQ(tree.GetString(Key(kms, 1, L"Npd"), L""), L"4");
    EXPECT_EQ(tree.GetString(Key(kms, 1, L"Npdb"), L""), L"5");
    // The scored oversteps count in their kilometres: the penalty of the one in km 102.
    EXPECT_GT(tree.GetInt(Key(kms, 1, L"B_val"), 0), 0);
    EXPECT_EQ(tree.Find(Key(kms, 1, L"ozen")).GetKind(), VTagKind::String);
    EXPECT_EQ(tree.Find(Key(kms, 1, L"speedogr")).GetKind(), VTagKind::Speeds);

    // Pictures by kilometre, the later one of 101 kept, all three counted; the area keeps none.
    EXPECT_EQ(Count(tree, L"grkfpo.tapedup"), 3);
    EXPECT_EQ(tree.GetPicture(L"grkfpo.tapedup.101").data, TapePicture(101, 3).data);
    EXPECT_EQ(tree.GetPicture(L"grkfpo.tapedup.102").data, TapePicture(102, 2).data);
    EXPECT_TRUE(area.redecodedPictures.empty());

    // The first curve only: one curve row, one circle, its pickets and its wear section, all with "id" 0.
    EXPECT_EQ(Count(tree, L"ctrfpo.curvestable"), 1);
    EXPECT_EQ(tree.GetInt(L"ctrfpo.curvestable.0.id", -1), 0);
    EXPECT_EQ(Count(tree, L"ctrfpo.element"), 1);
    EXPECT_EQ(tree.GetInt(L"ctrfpo.element.0.id", -1), 0);
    const std::int64_t pickets = Count(tree, L"ctrfpo.picket");
    // Must stop the test on failure: an absent count arrives as -1, and the cast to an unsigned
    // loop limit below would turn that into an enormous number.
    ASSERT_GE(pickets, 4);
    const wchar_t* picket = L"ctrfpo.picket";
    double greatestWear = 0;
    for (std::uint64_t i = 0; i < static_cast<std::uint64_t>(pickets); ++i)
    {
        EXPECT_EQ(tree.GetInt(Key(picket, i, L"id"), -1), 0);
        EXPECT_EQ(tree.GetInt(Key(picket, i, L"PicketKm"), 0), 102);
        // The passenger speed 120 and the freight speed 80 both come from the speeds over the
        // first curve and hold for each picket.
        EXPECT_EQ(tree.GetInt(Key(picket, i, L"VLimP"), 0), 120);
        EXPECT_EQ(tree.GetInt(Key(picket, i, L"VLimGr"), 0), 80);
        // The two fallbacks differ on purpose: if the key were absent from both rows, -9 against 9
        // would still fail.
        EXPECT_EQ(tree.GetDouble(Key(picket, i, L"danp_pass"), -9), tree.GetDouble(Key(picket, 0, L"danp_pass"), 9));
        greatestWear = std::max(greatestWear, tree.GetDouble(Key(picket, i, L"izn_max"), 0));
    }
    EXPECT_EQ(tree.GetInt(Key(picket, 0, L"PicketNum"), 0), 1);
    // The largest wear over the pickets has to reproduce the top of the bump, 20 mm, so the picket
    // values come from the marked channel.
    EXPECT_NEAR(greatestWear, 20, 0.5);
    // The thrust rail of a curve to the right, one section per wear degree that the bump reaches: 10, 13 and
    // 20 mm over the thresholds of classes 0, 1 and 2.
    struct VWearCase
    {
        double wear;
        double threshold;
    };
    // The bump is crossed from one side to the other, so the classes rise and fall again. 10 mm is
    // under 12 and falls in class 0, 13 lies between 12 and 15 in class 1, and 20 is over 15 in
    // class 2, which makes five sections.
    const std::vector<VWearCase> sections{{10, 0}, {13, 12}, {20, 15}, {13, 12}, {10, 0}};
    ASSERT_EQ(Count(tree, L"ctrfpo.wearsections"), static_cast<std::int64_t>(sections.size()));
    const wchar_t* wear = L"ctrfpo.wearsections";
    for (std::uint64_t i = 0; i < sections.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(tree.GetInt(Key(wear, i, L"id"), -1), 0);
        EXPECT_EQ(tree.GetInt(Key(wear, i, L"S_Km"), 0), 102);
        // The bump is centred on 2200 m, which is m 200 of km 102; each section starts within 20 m
        // of it.
        EXPECT_NEAR(tree.GetDouble(Key(wear, i, L"S_m"), 0), 200, 20);
        // The length can be checked as a plain difference of metres because the sections do not
        // leave km 102.
        EXPECT_NEAR(tree.GetDouble(Key(wear, i, L"Len_section"), 0),
                    tree.GetDouble(Key(wear, i, L"E_m"), 0) - tree.GetDouble(Key(wear, i, L"S_m"), 0), 1e-9);
        EXPECT_NEAR(tree.GetDouble(Key(wear, i, L"Wear_max"), 0), sections[i].wear, 0.5);
        EXPECT_DOUBLE_EQ(tree.GetDouble(Key(wear, i, L"Porog"), -1), sections[i].threshold);
        EXPECT_EQ(tree.GetString(Key(wear, i, L"Thread"), L""), L"правая");
    }
}

TEST_F(RepairEstimateDocument, EmptySectionsStillCarryTheirCountsAndATouchingCurveIsLeftOut)
{
    Open();
    // From the end of the first curve to the start of the second: both only touch the range.
    area.range = VRange(Extent(0).end, Extent(1).begin);
    const VTagTree tree = Write();
    // The count has to be written even when a section has no rows, so that a reader can tell an
    // empty section from an absent one. Kilometres are the exception here, since the range always
    // overlaps some.
    for (const std::wstring& section : SECTIONS)
        if (section != L"grkfpo.kilometers")
        {
            EXPECT_EQ(Count(tree, section), 0) << WStringToUtf8(section);
        }
    // Km 104 is 1100 m long, so km 105 begins at 5100 m and km 106 at 6100 m. The range from about
    // 2420 to 6300 m thus touches kilometres 102 to 106, five rows.
    EXPECT_EQ(Count(tree, L"grkfpo.kilometers"), 5);
    EXPECT_EQ(tree.GetInt(L"grkfpo.kilometers.0.Km", 0), 102);
    EXPECT_EQ(tree.GetInt(L"grkfpo.kilometers.4.Km", 0), 106);
    EXPECT_EQ(tree.GetString(L"grkfpo.kilometers.4.ozen", L""), L"О");

    // A range into the second curve: its rows carry its position in the list.
    area.range = VRange(Extent(0).end, Extent(1).begin + 1);
    const VTagTree second = Write();
    EXPECT_EQ(Count(second, L"ctrfpo.curvestable"), 1);
    EXPECT_EQ(second.GetInt(L"ctrfpo.curvestable.0.id", -1), 1);
    EXPECT_EQ(second.GetInt(L"ctrfpo.element.0.id", -1), 1);
    // Writing starts from empty.
    EXPECT_EQ(second.GetSize(), Write().GetSize());
}

TEST_F(RepairEstimateDocument, PageNames)
{
    const VFileName reports(L"/д/Отчёты ремонтов", L"");
    struct Case
    {
        const wchar_t* ride;
        const wchar_t* page;
    };
    // Only the last extension is dropped: "Проезд 12.03.c4f" keeps its ".03", and a name without
    // an extension is used whole. The folder of the ride is replaced by the report folder.
    for (const Case& c : {Case{L"/r/Тележка 1.c4f", L"/д/Отчёты ремонтов/Тележка 1_repair_estimate.html"},
                          Case{L"/r/Проезд 12.03.c4f", L"/д/Отчёты ремонтов/Проезд 12.03_repair_estimate.html"},
                          Case{L"/r/Проезд", L"/д/Отчёты ремонтов/Проезд_repair_estimate.html"}})
        EXPECT_EQ(RepairEstimatePageName(reports, c.ride).GetFullName(), c.page) << WStringToUtf8(c.ride);
}

TEST_F(RepairEstimateDocument, PageInACyrillicFolderWithSpaces)
{
    Open();
    area.range = VRange(1500, 2700);
    // One picture is needed so that the kind VPicture occurs in the page, which is checked at the
    // end.
    area.redecodedPictures = {TapePicture(102, 2)};
    const VTagTree tree = Write();
    const std::filesystem::path reports = folder.Path() / "Отчёты по ремонтам";
    std::filesystem::create_directories(reports);
    const VFileName folderName(platform::ToWide(reports), L"");
    // An earlier page is replaced.
    const std::filesystem::path page = reports / "Тележка 1_12345_1_repair_estimate.html";
    // The temporary stream is closed at the end of this statement, so the old text is on disk
    // before the new page is written.
    std::ofstream(page) << "старая страница";
    EXPECT_EQ(WriteRepairEstimateHtml(tree, folderName, *data), L"");
    std::string html = ReadBytes(page);
    // The page of the whole tree, with CR LF line ends.
    std::erase(html, '\r');
    EXPECT_EQ(html, tree.ToHtml(L"Оценка ремонта", L"", VTagDumpForm::HtmlTable, VHtmlWrapping::Page));
    EXPECT_NE(html.find("Оценка ремонта"), std::string::npos);
    EXPECT_EQ(html.find("старая"), std::string::npos);
    // Keys in ascending text order, every kind by its name.
    const std::size_t deviations = html.find("grkfpo.deviations.recCount");
    const std::size_t kilometers = html.find("grkfpo.kilometers.0.Km");
    const std::size_t start = html.find("repair.start.km");
    // These must hold before the order is compared: npos is the largest value, so an absent last
    // key would otherwise pass the comparison below.
    ASSERT_NE(deviations, std::string::npos);
    ASSERT_NE(kilometers, std::string::npos);
    ASSERT_NE(start, std::string::npos);
    EXPECT_LT(deviations, kilometers);
    EXPECT_LT(kilometers, start);
    for (const char* kind : {"int64_t", "double", "std::wstring", "VSpeeds", "VPicture"})
        EXPECT_NE(html.find(kind), std::string::npos) << kind;
}

TEST_F(RepairEstimateDocument, AFailedPageWriteIsReported)
{
    Open();
    area.range = VRange(1500, 2700);
    const VTagTree tree = Write();
    // No such folder.
    const std::filesystem::path missing = folder.Path() / "Нет такой папки";
    // The writer does not create the folder. It returns the error as text, and an empty string
    // stands for success.
    const std::wstring error = WriteRepairEstimateHtml(tree, VFileName(platform::ToWide(missing), L""), *data);
    const std::filesystem::path page = missing / "Тележка 1_12345_1_repair_estimate.html";
    // The page is first written to a temporary path beside it, so the message names the page, then
    // the temporary file that could not be created, and ends with the system's reason.
    EXPECT_EQ(error, L"Не удалось записать файл " + platform::ToWide(page) + L": Файл " + platform::ToWide(page) +
                         L" не сохранён: не удалось создать файл " + platform::ToWide(TemporaryPathOf(page)) + L": " +
                         StringToWString(std::strerror(ENOENT)));
    // A full disk: the reason says so.
    const std::filesystem::path full = folder.Path() / "Полный диск";
    std::filesystem::create_directories(full);
    // On Linux a write to /dev/full fails with ENOSPC, which imitates a full disk without filling
    // one. This ties the test to that platform.
    std::filesystem::create_symlink("/dev/full", full / "Тележка 1_12345_1_repair_estimate.html");
    const std::wstring fullError = WriteRepairEstimateHtml(tree, VFileName(platform::ToWide(full), L""), *data);
    EXPECT_NE(fullError.find(StringToWString(std::strerror(ENOSPC))), std::wstring::npos) << fullError;
}

TEST_F(RepairEstimateDocument, TheStoredBlockIsReadBackByTheSdmiExport)
{
    Open(folder.Path() / "Поездка после ремонта.c4f");
    area.range = VRange(1500, 2700);
    const VAprinfo& aprinfo = data->GetAprinfo();
    area.redecodedOversteps = {MakeOverstep(aprinfo, {1800, 1, 25, VSpeeds(VSpeed(60), VSpeed(50)), 0, L"", L"м"}),
                               MakeOverstep(aprinfo, {2500, 11, 15, VSpeeds(), 40})};
    const VTagTree tree = Write();
    // The ride is open for reading only, so storing needs write access for a while and must hand
    // the data set back open in its former mode, as checked below.
    ASSERT_EQ(StoreRepairEstimateInRide(tree, *data), L"");
    // The file stays open for reading.
    EXPECT_TRUE(data->IsOpen());
    EXPECT_EQ(data->GetOpenMode(), static_cast<int>(VFileOpenMode::Read));

    // The block as a fresh data set reads it: the same keys, kinds and values.
    auto stored = std::make_shared<VDataSet>();
    ASSERT_TRUE(stored->Open(platform::ToWide(path), VFileOpenMode::Read));
    ASSERT_TRUE(stored->Load(PRM_REPAIR_ESTIMATION)) << WStringToUtf8(stored->GetLastError());
    const VTagTree& read = stored->GetRepairEstimation().tree;
    EXPECT_EQ(read.GetSize(), tree.GetSize());
    // The dump lists each key with its kind and value, so equal texts cover the whole tree without
    // a check per key.
    EXPECT_EQ(read.ToHtml(L"", L"", VTagDumpForm::HtmlTable, VHtmlWrapping::Fragment),
              tree.ToHtml(L"", L"", VTagDumpForm::HtmlTable, VHtmlWrapping::Fragment));
    stored.reset();

    // The SDMI export's files after the repair, row by row.
    const std::filesystem::path staging = folder.Path() / "Выгрузка СДМИ";
    std::filesystem::create_directories(staging);
    const std::filesystem::path output = folder.Path() / "Пакеты";
    std::filesystem::create_directories(output);
    VSDMI_Processor processor(platform::ToWide(path), platform::ToWide(output));
    processor.stagingFolder = platform::ToWide(staging) + L"/";
    // The writers below take their rows from this block of the processor's own data set, so it has
    // to be loaded before they run.
    ASSERT_TRUE(processor.dataSet->Load(PRM_REPAIR_ESTIMATION));
    processor.WriteDeviationsCsvFpo();
    processor.WriteCurveTableFpo();
    processor.WriteElementCsvFpo();
    processor.WritePicketsFpo();
    processor.WriteWearSectionsFpo();
    const auto csv = [&](const char* name) { return ReadStagedCsv(platform::ToWide(staging / name)); };

    const std::vector<VSdmiRow> deviations = csv("deviations.csv");
    // A header line and two oversteps, so index 1 is the overstep at 1800 m (km 101 m 800) and
    // index 2 the one at 2500 m in km 102.
    ASSERT_EQ(deviations.size(), 3u);
    EXPECT_EQ(deviations[1][0], L"10101");
    EXPECT_EQ(deviations[1][2], L"101");
    EXPECT_EQ(deviations[1][3], L"800");
    EXPECT_EQ(deviations[1][9], VSpeeds(VSpeed(60), VSpeed(50)).ToText());
    EXPECT_EQ(deviations[2][2], L"102");
    EXPECT_EQ(deviations[2][13], L"40");
    for (const auto& [file, section] :
         {std::pair{"curvestable.csv", L"ctrfpo.curvestable"}, std::pair{"element.csv", L"ctrfpo.element"},
          std::pair{"picket.csv", L"ctrfpo.picket"}, std::pair{"wearsections.csv", L"ctrfpo.wearsections"}})
    {
        SCOPED_TRACE(file);
        const std::vector<VSdmiRow> rows = csv(file);
        // One line more than the stored count, because of the header. The next check rules out a
        // file with the header alone, for which a count of 0 would also match.
        ASSERT_EQ(static_cast<std::int64_t>(rows.size()), Count(tree, section) + 1);
        ASSERT_GT(rows.size(), 1u);
    }
    const std::vector<VSdmiRow> pickets = csv("picket.csv");
    EXPECT_EQ(pickets[1][1], L"102");
    EXPECT_EQ(pickets[1][2], L"1");
    const std::vector<VSdmiRow> wear = csv("wearsections.csv");
    EXPECT_EQ(wear[1].back(), L"правая");
}

// Each evaluation after the first replaces the estimate that the one before stored: the scan of every save places
// the bytes of the estimate it gave up.
TEST_F(RepairEstimateDocument, AnEstimateStoredAgainAndAgainLeavesARideTheScanReadsWithoutAWarning)
{
    Open();
    area.range = VRange(1500, 2700);
    const VTagTree tree = Write();
    // Capture starts after the ride is opened and the document built, so messages from those steps
    // do not enter the check.
    VLogCapture log;
    // The first round has no earlier estimate to replace; the second and third do, which is the
    // case under test.
    for (int evaluation = 1; evaluation <= 3; ++evaluation)
    {
        SCOPED_TRACE("evaluation " + std::to_string(evaluation));
        ASSERT_EQ(StoreRepairEstimateInRide(tree, *data), L"");
        for (const int level : {LogLevelError, LogLevelWarn})
            for (const std::string& text : log.Texts(level))
                EXPECT_EQ(text.find("заголовка блока"), std::string::npos) << text;
    }
}

TEST_F(RepairEstimateDocument, AFailedStoreIsReported)
{
    Open();
    area.range = VRange(1500, 2700);
    const VTagTree tree = Write();
    // The ride file went away under the open data set: it cannot be opened for writing.
    std::filesystem::remove(path);
    const std::wstring error = StoreRepairEstimateInRide(tree, *data);
    EXPECT_NE(error, L"");
    // The message must name the ride file, so that the user can see which one was not updated.
    EXPECT_NE(error.find(platform::ToWide(path)), std::wstring::npos) << WStringToUtf8(error);
}

} // namespace
