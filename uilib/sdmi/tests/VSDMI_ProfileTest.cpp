// The profile files on a test-kit ride whose gradient, pitch, curve marks and irregularity channels are stored
// through the data set's own save: tapes.csv metre by metre, grlgprofpk.csv from the picket slopes, LSroug.csv
// from the irregularity lists, their info.xml descriptions, side tracks and the failures.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include <boost/make_shared.hpp>

#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/strlib/VException.h"
#include "baselib/tagtree/VTagTree.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VDataSetOversteps.h"
#include "calclib/options/tests/DefaultOptions.h"
#include "calclib/profile/VJaggyProfile.h"
#include "calclib/profile/VSlopeList.h"
#include "calclib/signal/VOverstepList.h"
#include "calclib/situation/VCurve.h"
#include "calclib/situation/VCurveList.h"
#include "calclib/situation/VSidewayList.h"
#include "uilib/sdmi/VSDMI_CSV.h"
#include "uilib/sdmi/VSDMI_Processor.h"
#include "uilib/sdmi/tests/SdmiFileReading.h"
#include "uilib/sdmi/tests/SdmiTestRide.h"

namespace
{

using VRow = VSdmiRow;

// The channels whose values are compared in tapes.csv; the tests load them before the writer runs.
const std::vector<std::int32_t> TapeCodes{PRM_PROFILE, PRM_DIFF_PROFILE, PRM_JAGGY_PROFILE, PRM_GRADIENT,
                                          PRM_CURV,    PRM_PLAN_OFFSET,  PRM_JAGGY_PLAN};
// The 1.0 m impulse lists are loaded as well, although no row may come from them: that way their
// absence from the file is not due to missing data.
const std::vector<std::int32_t> IrregularityCodes{PRM_JAGGY_PROFILE_OVERSTEP,  PRM_JAGGY_PLAN_OVERSTEP,
                                                  PRM_IMPULSE_LEFT_OVERSTEP02, PRM_IMPULSE_RIGHT_OVERSTEP02,
                                                  PRM_IMPULSE_LEFT_OVERSTEP07, PRM_IMPULSE_RIGHT_OVERSTEP07,
                                                  PRM_IMPULSE_LEFT_OVERSTEP10, PRM_IMPULSE_RIGHT_OVERSTEP10,
                                                  PRM_IMPULSE_LEFT_OVERSTEP15, PRM_IMPULSE_RIGHT_OVERSTEP15};

// An irregularity of value 12.34 and length 7.3 m under the passport speeds 120/80, read from the persisted form
// of the oversteps.
VBasicOverstepPtr MakeOverstep(double start, double coord, double end, std::int32_t side,
                               std::uint32_t kind = JAGGY_PROFILE_OVERSTEP_TYPE)
{
    VTagTree tree;
    // Builds the key of one field of record 0; prefix and index must be the same as in the
    // ReadTags call below, or the fields are not found.
    const auto key = [](const wchar_t* field) { return MakeIndexedKey(L"ovr", 0, field); };
    tree.SetDouble(key(L"start"), start);
    tree.SetDouble(key(L"absCoord"), coord);
    tree.SetDouble(key(L"end"), end);
    tree.SetInt(key(L"side"), side);
    tree.SetInt(key(L"type"), kind);
    tree.SetSpeeds(key(L"spdPrk"), VSpeeds(120, 80));
    // 12.34 has more digits than the file keeps: LSroug.csv shows 12.3, and the length 7.3 as it
    // is.
    tree.SetDouble(key(L"value"), 12.34);
    tree.SetDouble(key(L"length"), 7.3);
    auto overstep = boost::make_shared<VBasicOverstep>();
    overstep->ReadTags(tree, L"ovr", 0);
    return overstep;
}

// Prepares one stored ride and a processor opened on it. Each test loads the channels it needs,
// calls one writer, then reads the staged file back and compares it with values taken from the
// same data set.
class SdmiProfile : public testing::Test
{
protected:
    void SetUp() override
    {
        UseDefaultOptions();
        // The gradient (a rise of 2.5 ‰, then a fall) and the pitch the kit does not write, the marks of its two
        // curves, the irregularities of the impulse lists and an exit to a side track at 3500-3600 m.
        test.Write(
            [this](VDataSet& data)
            {
                const std::uint64_t n = data.GetFrameCount();
                std::map<std::int32_t, float> channels{{PRM_GRADIENT, 2.5f}, {PRM_TANGAGE, 0.0f}};
                // The irregularity channels get one constant value over the whole ride.
                for (const std::int32_t code : {PRM_NER_SHORT_LEFT, PRM_NER_SHORT_RIGHT, PRM_NER_MID_LEFT,
                                                PRM_NER_MID_RIGHT, PRM_NER_LONG_LEFT, PRM_NER_LONG_RIGHT})
                    channels[code] = 0.5f;
                for (const auto& [code, value] : channels)
                {
                    // Each series is created with one value per frame, its caches are reset after
                    // the filling, and it is marked so that the save includes it.
                    VParameter& series = data.GetParameter(code);
                    series.Create(n, 0, value);
                    series.ResetCaches();
                    data.MarkChanged(code);
                }
                // A fall after 5000 m: the profile marks of the rise and the fall.
                VParameter& gradient = data.GetParameter(PRM_GRADIENT);
                // Overwrites the constant 2.5 from 5000 m to the end of the ride. The channel is
                // already marked as changed, but its caches have to be reset again.
                for (std::uint64_t i = test.ride.GetFrame(5000); i < n; ++i)
                    gradient.GetItem(i) = -1.5f;
                gradient.ResetCaches();
                // Has to follow the edit of the gradient, since the marks are to show the change
                // from rise to fall.
                ASSERT_TRUE(data.AutomarkProfile(nullptr)) << WStringToUtf8(data.GetLastError());
                for (const testkit::VSyntheticCurve& c : test.ride.GetCurves())
                {
                    VCurve curve;
                    // Start of the curve, end of the entry transition, start of the exit
                    // transition, end of the curve. With a start of 2000, an end of 2500 and
                    // transitions of 100 m the marks are 2000, 2100, 2400 and 2500.
                    const double marks[]{c.start, c.start + c.transitionIn, c.End() - c.transitionOut, c.End()};
                    for (std::size_t k = 0; k < 4; ++k)
                    {
                        const bool inner = k == 1 || k == 2;
                        // The two inner marks bound the circle and carry its full curvature,
                        // signed by the direction of the curve; the outer ones are zero. A radius
                        // of 800 gives 50000 / 800 = 62.5.
                        const double curvature = inner ? c.orientation * 50000 / c.radius : 0.0;
                        curve.AddPlanMark(test.ride.GetFrame(marks[k]), curvature);
                        curve.AddLevelMark(test.ride.GetFrame(marks[k]), inner ? c.orientation * c.level : 0.0);
                    }
                    data.GetCurveList(PRM_CURVE_MARKS).Append(curve);
                }
                // The list was filled in memory and not read from a file, so its loaded flag is
                // set by hand before it is marked for saving.
                data.GetCurveList(PRM_CURVE_MARKS).loaded = true;
                data.MarkChanged(PRM_CURVE_MARKS);
                data.AddSideway(3500, 3600, SIDEWAY_EXIT);
            });
        // The processor opens the file by its path, so it can be made only after Write has
        // finished.
        processor = std::make_unique<VSDMI_Processor>(test.Path(), test.Output());
        processor->stagingFolder = test.Staging();
        // The tests below expect places to be left out on the exit; this stops them early if the
        // side track did not survive the save.
        ASSERT_TRUE(processor->hasSideways);
    }

    // Loads channels into the processor's data set, not the one that was written. A failure ends
    // this call at the first channel and shows its code with the data set's error.
    void Load(const std::vector<std::int32_t>& codes)
    {
        for (const std::int32_t code : codes)
            ASSERT_TRUE(processor->dataSet->Load(code)) << code << WStringToUtf8(processor->dataSet->GetLastError());
    }

    std::wstring Staged(const std::wstring& name) const { return processor->stagingFolder + name; }

    SdmiTestRide test;
    // A pointer, because the processor cannot be constructed before SetUp has written the ride.
    std::unique_ptr<VSDMI_Processor> processor;
};

// Expected texts go through FormatSdmi too, so rounding and decimal sign agree with it; literals
// such as 0.002500 further down tie the format itself to fixed text.
std::wstring Fixed(const char* format, double value)
{
    return FormatSdmi(format, value);
}

} // namespace

TEST_F(SdmiProfile, TapesHoldOneRowForEachMetreOffTheSideTracks)
{
    Load(TapeCodes);
    processor->WriteProfileTapes();

    const std::vector<VRow> rows = ReadStagedCsv(Staged(L"tapes.csv"));
    ASSERT_GT(rows.size(), 1u);
    EXPECT_EQ(rows[0], (VRow{L"Direction", L"Way", L"km", L"m", L"Val", L"DevLinePr", L"UnevenPr", L"Slope",
                             L"Curvature", L"DevLinePl", L"DevEnvelope", L"UnevenPl"}));
    // Rows by their km and metre texts. The map points into rows, which therefore must not change
    // while it is in use.
    std::map<std::pair<std::wstring, std::wstring>, const VRow*> byMetre;
    for (std::size_t k = 1; k < rows.size(); ++k)
    {
        ASSERT_EQ(rows[k].size(), 12u) << k;
        EXPECT_TRUE(byMetre.emplace(std::pair(rows[k][2], rows[k][3]), &rows[k]).second) << "a metre twice";
    }
    // Frames 0.25 m apart: metre 0 of km 100 from frame 0, metre 1 from 0.5 m, metre 1000 of km 100 from 999.5 m
    // and metre 0 of km 101 from 1000 m; no row on the side track.
    VDataSet& data = *processor->dataSet;
    // Builds the row a metre should have from the frame at coord, the first one that rounds to
    // that metre. The mark is divided by 100 and the other channels by 1000; DevEnvelope stays
    // empty.
    const auto expected = [&](double coord, const std::wstring& km, const std::wstring& m)
    {
        const std::uint64_t i = test.ride.GetFrame(coord);
        const auto value = [&](std::int32_t code, double divisor, const char* format)
        { return Fixed(format, data.GetParameter(code).GetItem(i) / divisor); };
        return VRow{L"10101",
                    L"1",
                    km,
                    m,
                    value(PRM_PROFILE, 100, "%0.2f"),
                    value(PRM_DIFF_PROFILE, 1000, "%0.6f"),
                    value(PRM_JAGGY_PROFILE, 1000, "%0.6f"),
                    value(PRM_GRADIENT, 1000, "%0.6f"),
                    value(PRM_CURV, 1000, "%0.6f"),
                    value(PRM_PLAN_OFFSET, 1000, "%0.6f"),
                    L"",
                    value(PRM_JAGGY_PLAN, 1000, "%0.6f")};
    };
    EXPECT_EQ(rows[1], expected(0, L"100", L"0"));
    // The frames at 0 and 0.25 m round to metre 0; 0.5 m is the first to round to metre 1, so its
    // values make the second row.
    EXPECT_EQ(rows[2], expected(0.5, L"100", L"1"));
    // 999.5 m rounds up to 1000 but still belongs to km 100, so the end of one kilometre and the
    // start of the next are two rows with values from different frames.
    EXPECT_EQ(*byMetre.at({L"100", L"1000"}), expected(999.5, L"100", L"1000"));
    EXPECT_EQ(*byMetre.at({L"101", L"0"}), expected(1000, L"101", L"0"));
    // The gradient of 2.5 and the kit's curvature on the circle of R 800: 62.5.
    const VRow& onCircle = *byMetre.at({L"102", L"200"});
    EXPECT_EQ(onCircle, expected(2199.5, L"102", L"200"));
    // The stored 2.5 ‰ divided by 1000, with six decimals.
    EXPECT_EQ(onCircle[7], L"0.002500");
    // 62.5 / 1000 = 0.0625, with a small margin because the kit's channel is measured here, not
    // the exact radius.
    EXPECT_NEAR(std::stod(onCircle[8]), 0.0625, 1e-4);
    // Metres 500 and 600 of km 103 keep the frames beside the exit: 499.5 and 600.25 m.
    EXPECT_EQ(*byMetre.at({L"103", L"500"}), expected(3499.5, L"103", L"500"));
    EXPECT_EQ(*byMetre.at({L"103", L"600"}), expected(3600.25, L"103", L"600"));
    std::map<std::wstring, std::size_t> metresOfKm;
    // Rows and map entries match one to one, as repeated metres were refused above, so this counts
    // the rows of each kilometre.
    for (const auto& [metre, row] : byMetre)
        ++metresOfKm[metre.first];
    // Metres 0 to 1000, both included.
    EXPECT_EQ(metresOfKm[L"100"], 1001u);
    // Metres 501 to 599 fall away with the exit, which is 99 rows; 500 and 600 remain.
    EXPECT_EQ(metresOfKm[L"103"], 1001u - 99);
    // Kilometre 104 is 1100 m long, so metre numbers here run past 1000, up to 1100.
    EXPECT_EQ(metresOfKm[L"104"], 1101u);

    EXPECT_EQ(processor->stagedFiles, std::vector<std::wstring>{L"tapes.csv"});
    const std::vector<VSDMI_FileDescription>& files = processor->context.GetFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].fileName, L"tapes.csv");
    EXPECT_EQ(files[0].objectDescription, L"Файл лент профиля пути");
    EXPECT_EQ(files[0].objectName, L"tapes");
    // The description spells the column Km where the header line of the file has km, so the two
    // lists of names are compared separately.
    EXPECT_EQ(ColumnNames(files[0]),
              (std::vector<std::wstring>{L"Direction", L"Way", L"Km", L"m", L"Val", L"DevLinePr", L"UnevenPr", L"Slope",
                                         L"Curvature", L"DevLinePl", L"DevEnvelope", L"UnevenPl"}));
    // Only the mark value carries a description into info.xml.
    for (const VSDMI_Column& column : files[0].columns)
        EXPECT_EQ(column.description, column.name == L"Val" ? L"Значение отметки" : L"") << WStringToUtf8(column.name);
}

TEST_F(SdmiProfile, PicketSlopesAreRowsOfTheirStartOffTheSideTracks)
{
    // Only the picket slopes are loaded; this writer does not need the channels of the tapes.
    Load({PRM_PROFILE_SLOPE_PK});
    processor->WriteGrlgprofpk();

    const std::vector<VRow> rows = ReadStagedCsv(Staged(L"grlgprofpk.csv"));
    ASSERT_GT(rows.size(), 1u);
    EXPECT_EQ(rows[0], (VRow{L"Direction", L"Way", L"km", L"m", L"Val", L"Slope"}));
    const VAprinfo& aprinfo = processor->dataSet->GetAprinfo();
    std::vector<VRow> expected;
    for (const VSlope& slope : processor->dataSet->GetSlopeList(PRM_PROFILE_SLOPE_PK).GetRecords())
    {
        // The pickets at 3500 and 3600 m lie on the exit, its ends included.
        if (slope.startX >= 3500 && slope.startX <= 3600)
            continue;
        const VWayCoord place = aprinfo.GetWayCoord(slope.startX);
        char gradient[32];
        // %g drops trailing zeros, so a slope of 2.5 is written as 2.5. It stays in ‰ here, while
        // the Slope column of tapes.csv is divided by 1000.
        std::snprintf(gradient, sizeof gradient, "%g", slope.GetGradient());
        expected.push_back({L"10101", L"1", std::to_wstring(place.km), Fixed("%0.0f", place.m),
                            Fixed("%0.2f", slope.startHeight / 100), Utf8ToWString(gradient)});
    }
    // Compares the whole list in order, so a missing, an extra or a misplaced picket fails.
    EXPECT_EQ(std::vector<VRow>(rows.begin() + 1, rows.end()), expected);
    // Keeps the comparison above from passing on two empty or very short lists.
    EXPECT_GE(expected.size(), 90u);
    EXPECT_EQ(expected[1][5], L"2.5");

    EXPECT_EQ(processor->stagedFiles, std::vector<std::wstring>{L"grlgprofpk.csv"});
    const std::vector<VSDMI_FileDescription>& files = processor->context.GetFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].objectDescription, L"Файл приведенных уклонов на пикетных отрезках");
    EXPECT_EQ(files[0].objectName, L"grlgprofpk");
    EXPECT_EQ(ColumnNames(files[0]), (std::vector<std::wstring>{L"Direction", L"Way", L"Km", L"m", L"Val", L"Slope"}));
}

TEST_F(SdmiProfile, IrregularitiesOfTheProfilePlanAndImpulseLists)
{
    Load(IrregularityCodes);
    VDataSetOversteps& lists = processor->dataSet->GetOversteps();
    // The profile irregularities are kept in a list of their own, reached through another call
    // than the rest; this is why the loop below skips their code.
    std::vector<VBasicOverstepPtr>& profile =
        processor->dataSet->GetProfileOverstepList(PRM_JAGGY_PROFILE_OVERSTEP).oversteps;
    // Empties what came with the ride after loading, so that the rows of the file come from the
    // records added here alone.
    profile.clear();
    for (const std::int32_t code : IrregularityCodes)
        if (code != PRM_JAGGY_PROFILE_OVERSTEP)
            lists.Get(code).Clear();
    // Both threads with the comment "стр." and bit 25; a side of no thread; an excluded one; one on the side track.
    profile.push_back(MakeOverstep(1000, 1003, 1007.25, 0, JAGGY_PROFILE_OVERSTEP_TYPE | 1u << 25));
    // Comment and type bit are both set on one record, and each adds a 1 to the signs: they give
    // 1-1- for this record and -1-1 for the next.
    profile.back()->AddComment(L"стр.");
    profile.push_back(MakeOverstep(1500, 1502, 1504, 5, JAGGY_PROFILE_OVERSTEP_TYPE | 1u << 24));
    profile.back()->AddComment(L"свар.ст.");
    profile.push_back(MakeOverstep(1600, 1602, 1604, 1));
    // An excluded record stays in the list but gets no row.
    profile.back()->Exclude(L"ложное");
    // Only the start, 3590 m, lies on the exit; the middle and the end are past it. The start
    // alone is enough to leave the record out.
    profile.push_back(MakeOverstep(3590, 3610, 3620, -1));
    // The plan list: a restricting one of the right thread.
    VOverstepList& plan = lists.Get(PRM_JAGGY_PLAN_OVERSTEP);
    plan.Add(MakeOverstep(2100, 2110, 2150, 1, 10023));
    // The restriction speeds fill the Vogr column; for records without them it stays empty.
    plan.GetItem(0)->SetRestrictionSpeeds(VSpeeds(60, 60));
    // The impulse lists: a right one in a left list; the 1.0 m base is not written.
    lists.Get(PRM_IMPULSE_LEFT_OVERSTEP02).Add(MakeOverstep(5000, 5000.5, 5001, 1, 10030));
    // Here the side of the record agrees with the side of its list, so this one serves as the
    // counterpart of the mismatch above.
    lists.Get(PRM_IMPULSE_RIGHT_OVERSTEP15).Add(MakeOverstep(6000, 6000.5, 6001, 1, 10031));
    lists.Get(PRM_IMPULSE_LEFT_OVERSTEP10).Add(MakeOverstep(7000, 7000.5, 7001, -1, 10032));

    // Has to be in place before the writer runs, which logs the two side errors checked at the
    // end.
    const VLogCapture log;
    processor->WriteLSroug();

    const std::vector<VRow> rows = ReadStagedCsv(Staged(L"LSroug.csv"));
    const VRow header{L"Direction", L"Way",    L"LSSide",  L"Km_beg",    L"M_beg", L"Km_c", L"M_c", L"Km_end", L"M_end",
                      L"Lsr",       L"SrType", L"SrValue", L"SrPriznak", L"Vogr",  L"pAnp", L"Lat", L"Lon",    L"Alt"};
    // The header and five rows: two of the four profile records, the plan one, and two of the
    // three impulse ones.
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0], header);
    // The km and metre of the start are passed in as fixed texts; the middle and the end are
    // converted through the passport of the loaded ride. The coordinates of the last three columns
    // are those of the start.
    const auto expected = [&](const VBasicOverstep& o, const std::wstring& side, const std::wstring& km,
                              const std::wstring& m, const std::wstring& signs, const std::wstring& vogr)
    {
        const VRow gps = SplitFields(FormatLatLonAlt(processor->dataSet->GetGpsAtCoord(o.GetStart()), false));
        const VAprinfo& aprinfo = processor->dataSet->GetAprinfo();
        const auto place = [&](double x)
        {
            const VWayCoord w = aprinfo.GetWayCoord(x);
            return VRow{std::to_wstring(w.km), Fixed("%0.0f", w.m)};
        };
        const VRow c = place(o.GetCoord());
        const VRow e = place(o.GetEnd());
        return VRow{L"10101",        L"1",    side,  km,   m,   c[0],   c[1],   e[0],  e[1], L"7.3",
                    o.GetTypeText(), L"12.3", signs, vogr, L"", gps[0], gps[1], gps[2]};
    };
    // Lists are written one after another, profile, plan, then impulse, and the rows are compared
    // in that order. The end at 1007.25 m is rounded to metre 7 of km 101.
    EXPECT_EQ(rows[1], expected(*profile[0], L"Обе", L"101", L"0", L"1-1-", L""));
    // An unknown side does not drop the row: the side column says ERROR and the log gets a
    // message.
    EXPECT_EQ(rows[2], expected(*profile[1], L"ERROR", L"101", L"500", L"-1-1", L""));
    EXPECT_EQ(rows[3], expected(*plan.GetItem(0), L"Правая", L"102", L"100", L"----", VSpeeds(60, 60).ToText()));
    EXPECT_EQ(rows[4],
              expected(*lists.Get(PRM_IMPULSE_LEFT_OVERSTEP02).GetItem(0), L"Левая", L"104", L"1000", L"----", L""));
    // Kilometre 104 is 1100 m long, so 6000 m is metre 900 of km 105.
    EXPECT_EQ(rows[5],
              expected(*lists.Get(PRM_IMPULSE_RIGHT_OVERSTEP15).GetItem(0), L"Правая", L"105", L"900", L"----", L""));
    EXPECT_TRUE(log.Has(LogLevelError, L"Ошибочная сторона отступления!"));
    // The record says right but its list is the left one: the row takes the side of the list,
    // Левая, and the mismatch is only logged.
    EXPECT_TRUE(log.Has(LogLevelError, L"Сторона отступления не соответует стороне списка отступлений!"));

    EXPECT_EQ(processor->stagedFiles, std::vector<std::wstring>{L"LSroug.csv"});
    const std::vector<VSDMI_FileDescription>& files = processor->context.GetFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].objectDescription, L"Длинные и короткие неровности");
    EXPECT_EQ(files[0].objectName, L"LSroug");
    EXPECT_EQ(ColumnNames(files[0]), header);
    // Column 16, counted from 0, is Lon.
    EXPECT_EQ(files[0].columns[16].description, L"Долгота");
}

TEST_F(SdmiProfile, ListsThatAreNotLoadedWriteTheHeaderAlone)
{
    // Nothing is loaded here on purpose: lists that are not there count as empty, and the file is
    // still made with its header.
    processor->WriteLSroug();
    EXPECT_EQ(ReadStagedCsv(Staged(L"LSroug.csv")).size(), 1u);
}

TEST_F(SdmiProfile, FilesThatCannotBeCreated)
{
    // The data of the first two writers are loaded, so that the missing folder is what makes them
    // fail.
    Load(TapeCodes);
    Load({PRM_PROFILE_SLOPE_PK});
    // A folder that does not exist under the staging one, so that no file can be opened in it.
    processor->stagingFolder = test.Staging() + L"absent/";
    const struct
    {
        // Holds a pointer to a member function, which std::function calls on the processor passed
        // to it.
        std::function<void(VSDMI_Processor&)> write;
        std::wstring details;
    } cases[]{{&VSDMI_Processor::WriteProfileTapes, L"Не удалось создать файл tapes.csv"},
              {&VSDMI_Processor::WriteGrlgprofpk, L"Не удалось создать файл grlgprofpk.csv"},
              {&VSDMI_Processor::WriteLSroug, L"Не удалось создать файл LSroug.csv"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(WStringToUtf8(c.details));
        try
        {
            c.write(*processor);
            ADD_FAILURE() << "no exception";
        }
        catch (const VSimpleException& e)
        {
            EXPECT_EQ(e.what(), L"Ошибка");
            EXPECT_EQ(e.GetDetails(), c.details);
        }
    }
    // After three failed writers nothing is listed: a file enters the staged names and info.xml
    // only if it could be created.
    EXPECT_TRUE(processor->stagedFiles.empty());
    EXPECT_TRUE(processor->context.GetFiles().empty());
}
