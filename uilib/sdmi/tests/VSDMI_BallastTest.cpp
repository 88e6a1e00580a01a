// The ballast-scan, beacon and spatial-scanning files on test-kit rides: the ballast shoulder channels and the
// beacon marks are stored through the data set's own save, the shoulder oversteps are found by the data set as
// the part loads them. The files are read back and their cells checked, with the staged names, the descriptions
// of info.xml, the log lines and the failures.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/strlib/VException.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VDataSetOversteps.h"
#include "calclib/dataset/VUgonList.h"
#include "calclib/options/tests/DefaultOptions.h"
#include "calclib/signal/VOverstepList.h"
#include "calclib/situation/VSidewayList.h"
#include "uilib/sdmi/VSDMI_CSV.h"
#include "uilib/sdmi/VSDMI_Processor.h"
#include "uilib/sdmi/tests/SdmiTestRide.h"

namespace
{

using VRow = std::vector<std::wstring>;

// The tests address cells by position in this header, so a new or moved column shifts their
// indices. Counting from 0, Side is 10, LenWSBP 11, value 12, norma 13, Vogr 17, Radius 18,
// SideOutR 19 and the position 20 to 22, which makes 23 cells in a row.
const std::wstring WSBP_HEADER = L"Direction;Way;km_beg;m_beg;km_end;m_end;km_min;m_min;km_avg;m_avg;Side;LenWSBP;"
                                 L"value;norma;nominal_nas;degree;count_pr;Vogr;Radius;SideOutR;Lat;Lon;Alt";
const std::wstring LEFT_MISSING = L"В файле C4F отсутствуют отступления ширины плеча балластной призмы слева";
const std::wstring RIGHT_MISSING = L"В файле C4F отсутствуют отступления ширины плеча балластной призмы справа";

// The lines of a staged file, which must end in CR LF, as Windows-1251 text.
std::vector<std::wstring> ReadLines(const std::wstring& path)
{
    // Binary mode keeps the CR LF pairs as they are stored. Text mode may fold them into LF on
    // Windows, and the check of the line ends would then fail.
    std::ifstream in(WStringToString(path), std::ios::binary);
    EXPECT_TRUE(in.good()) << WStringToUtf8(path);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(bytes.ends_with("\r\n"));
    std::vector<std::wstring> lines;
    std::size_t from = 0;
    // The search steps over both bytes of a line end: "a\r\nb\r\n" gives "a" and "b" while from
    // goes 0, 3, 6 and stops at the size of the file. An empty line is kept as an empty string.
    for (std::size_t end = bytes.find("\r\n"); end != std::string::npos; end = bytes.find("\r\n", from))
    {
        lines.push_back(Cp1251ToWString(bytes.substr(from, end - from)));
        from = end + 2;
    }
    EXPECT_EQ(from, bytes.size()) << "a bare LF or text after the last line end";
    return lines;
}

// N separators give N + 1 cells and empty ones are kept, so "a;;b" gives three cells, a closing
// ';' adds an empty last one, and an empty line gives one empty cell. The column indices of the
// tests rely on this.
VRow Cells(const std::wstring& line)
{
    VRow cells;
    std::size_t from = 0;
    for (std::size_t end = line.find(L';'); end != std::wstring::npos; end = line.find(L';', from))
    {
        cells.push_back(line.substr(from, end - from));
        from = end + 1;
    }
    cells.push_back(line.substr(from));
    return cells;
}

// A float channel of the ride's frames: the normal value, and the low one over the stretches (m, both ends in).
struct VChannel
{
    float normal = 600;
    float low = 0;
    std::vector<std::pair<double, double>> stretches;
};

// Gives the channel one sample for each item of the absolute coordinates, so that sample i belongs
// to coordinate i. The data set must hold its coordinates before the call.
void StoreChannel(VDataSet& data, std::int32_t code, const VChannel& channel)
{
    const VAbsCoordData& coords = data.GetAbsCoord();
    VParameter& series = data.GetParameter(code);
    series.Create(coords.GetCount(), 0, 0.0f);
    for (std::uint64_t i = 0; i < coords.GetCount(); ++i)
    {
        series.GetItem(i) = channel.normal;
        // Both comparisons include the ends, so with frames 0.25 m apart the stretch 1200 to 1225
        // lowers 101 samples. Overlapping stretches do no harm, since they write the same low
        // value.
        for (const auto& [from, to] : channel.stretches)
            if (coords.GetItem(i) >= from && coords.GetItem(i) <= to)
                series.GetItem(i) = channel.low;
    }
    // The samples were written through references to the items, so the caches are reset once the
    // values stand, and then the code is marked as changed for the save that follows.
    series.ResetCaches();
    data.MarkChanged(code);
}

// Marks are given in metres but the list holds frame numbers, so the ride does the conversion.
void StoreBeacons(VDataSet& data, std::int32_t code, const testkit::VSyntheticRide& ride,
                  const std::vector<std::pair<double, float>>& marks)
{
    VUgonList& list = data.GetUgonList(code);
    for (const auto& [coord, value] : marks)
        list.Add({ride.GetFrame(coord), value, false});
    // The list was filled in memory and not read from a file, so its loaded flag is set by hand
    // before the code is marked as changed.
    list.loaded = true;
    data.MarkChanged(code);
}

// Runs the writer and returns the details of its exception, or an empty text if it returns
// normally. Comparing the result with a non-empty message therefore catches a missing exception as
// well as a wrong text. An exception of another type passes through to the test.
std::wstring Failure(const std::function<void()>& write)
{
    try
    {
        write();
    }
    catch (const VSimpleException& e)
    {
        EXPECT_EQ(e.what(), L"Ошибка");
        return e.GetDetails();
    }
    return L"";
}

// A test calls Open first, since that creates the processor the other helpers use, then loads the
// lists it needs, runs a writer and reads the staged file back through Lines or Rows.
class SdmiBallast : public ::testing::Test
{
protected:
    // The curve has to be added before Open writes the ride. Its circle follows from the lengths
    // given: 3000 + 60 = 3060 m to 3060 + 300 = 3360 m.
    void SetUp() override
    {
        // The programs read both option sets at start: the oversteps are placed by them.
        UseDefaultOptions();
        // A curve of R 650.4 whose circle runs from 3060 to 3360 m, besides the kit's R 800 from 2060 to 2360 m.
        test.ride.AddCurve({3000, 60, 300, 60, 650.4, 80, 1});
    }

    // The ride with the shoulder channels (the threshold of the options is 400 mm) and the change, then the
    // processor on it staging into the test's folder.
    void Open(const std::map<std::int32_t, VChannel>& channels, const std::function<void(VDataSet&)>& change = {})
    {
        // The change runs after the channels are stored, so it sees them and may add to them or
        // replace them.
        test.Write(
            [&](VDataSet& data)
            {
                for (const auto& [code, channel] : channels)
                    StoreChannel(data, code, channel);
                // The default change is an empty std::function, and calling one would throw
                // std::bad_function_call.
                if (change)
                    change(data);
            });
        // The processor is made from the path after the ride has been written there. Its staging
        // folder is then pointed at the test's own folder before a writer runs.
        processor = std::make_unique<VSDMI_Processor>(test.Path(), test.Output());
        processor->stagingFolder = test.Staging();
    }

    // The ballast-scan part's loads.
    void LoadArms()
    {
        // The results of the loads are not asserted here, because some tests leave out the channel
        // of one side on purpose and check with IsLoaded what came of it.
        processor->dataSet->Load(PRM_BALLAST_ARM_LEFT_OVERSTEPS);
        processor->dataSet->Load(PRM_BALLAST_ARM_RIGHT_OVERSTEPS);
    }

    // Returns the data set's own list and no copy, so an overstep excluded or given a speed
    // through it is changed for the writer too.
    VOverstepList& Arms(std::int32_t code) { return processor->dataSet->GetOversteps().Get(code); }

    // The name is appended without a separator, so the staging folder must end in one.
    std::vector<std::wstring> Lines(const std::wstring& name) { return ReadLines(test.Staging() + name); }

    std::vector<VRow> Rows(const std::wstring& name)
    {
        std::vector<VRow> rows;
        const std::vector<std::wstring> lines = Lines(name);
        for (std::size_t i = 1; i < lines.size(); ++i)
            rows.push_back(Cells(lines[i]));
        return rows;
    }

    // Formats the three position cells without a closing ';', so a test compares them with its
    // cells 20 to 22 joined by ';'.
    std::wstring GpsAt(double coord)
    {
        return FormatLatLonAlt(processor->dataSet->GetGpsFlags(test.ride.GetFrame(coord)), false);
    }

    // Members are destroyed in reverse order, so the processor goes before the ride whose files it
    // works on.
    SdmiTestRide test;
    std::unique_ptr<VSDMI_Processor> processor;
};

} // namespace

TEST_F(SdmiBallast, ShoulderOverstepCellsAndThreadsOfTheCurves)
{
    // Left: 1200..1225 m on a straight; 2100..2110 in the R 800 curve, where the passport gives the left rail as
    // the rich thread; 3100..3110 in the R 650.4 curve, with a rich thread the passport leaves undefined (0);
    // 4000..4010, which is excluded. Right: 5200..5220 (kilometre 104 is 1100 m long) with a lowered speed.
    Open({{PRM_BALLAST_ARM_LEFT, {450, 310.4f, {{1200, 1225}, {2100, 2110}, {3100, 3110}, {4000, 4010}}}},
          {PRM_BALLAST_ARM_RIGHT, {450, 250, {{5200, 5220}}}}},
         [&](VDataSet& data)
         {
             // The thread list is replaced as a whole, so the expected side texts depend on the
             // bounds below and on nothing the kit put there.
             VAprinfoParameter<VAprinfoIndexRecord>& threads = data.GetAprinfo().threadStraightList;
             threads.Clear();
             // Each pair is the start of a range and its thread: 1 is written as "пр", -1 as
             // "лев", and 0 gives an empty cell with an error line. The last pair only closes the
             // range before it, so six bounds make five records.
             const std::vector<std::pair<double, std::int32_t>> bounds{
                 {0, 1}, {2050, -1}, {2400, 1}, {3050, 0}, {3400, 1}, {test.ride.GetLength(), 0}};
             for (std::size_t i = 0; i + 1 < bounds.size(); ++i)
             {
                 // A record ends where the next one begins, which leaves no gap in the cover: 2100
                 // m falls in 2050 to 2400 and gets -1, 3100 m falls in 3050 to 3400 and gets 0.
                 VAprinfoIndexRecord thread;
                 thread.base = bounds[i].first;
                 thread.end = bounds[i + 1].first;
                 thread.value = bounds[i].second;
                 threads.Add(thread);
             }
             data.MarkChanged(PRM_APRINFO);
         });
    LoadArms();
    // The counts are asserted because the oversteps are taken by index below. They stand in the
    // order of their coordinates, so item 3 is the one at 4000 m.
    ASSERT_EQ(Arms(PRM_BALLAST_ARM_LEFT_OVERSTEPS).GetCount(), 4u);
    ASSERT_EQ(Arms(PRM_BALLAST_ARM_RIGHT_OVERSTEPS).GetCount(), 1u);
    Arms(PRM_BALLAST_ARM_LEFT_OVERSTEPS).GetItem(3)->Exclude(L"Сбой аппаратуры");
    VBasicOverstep& slow = *Arms(PRM_BALLAST_ARM_RIGHT_OVERSTEPS).GetItem(0);
    slow.SetRestrictionSpeeds(VSpeeds(VSpeed(40), VSpeed(40)));

    // The capture begins after the loads, so that the log checks speak of the writer.
    const VLogCapture log;
    // 0 asks for both sides.
    processor->WriteBalastWsbpCsv(0);
    const std::vector<std::wstring> lines = Lines(L"balastwsbp.csv");
    // The header, three left oversteps that are not excluded and one right one make five lines.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], WSBP_HEADER);
    const std::vector<VRow> rows = Rows(L"balastwsbp.csv");
    for (const VRow& row : rows)
        ASSERT_EQ(row.size(), 23u) << WStringToUtf8(row[0]);

    // 1200..1225 m: kilometre 101 from 1000 m; the overstep's own coordinate is its middle rounded to the
    // metre (1213), the middle column the unrounded 1212.5 m in "%0.0f".
    const VRow& first = rows[0];
    // 212.5 is a tie, which C formatting may round to the even 212 while the overstep's own
    // coordinate goes up to 213. The expected cell is therefore formatted in the same way and not
    // written out.
    EXPECT_EQ(VRow(first.begin(), first.begin() + 11), (VRow{L"10101", L"1", L"101", L"200", L"101", L"225", L"101",
                                                             L"213", L"101", FormatSdmi("%0.0f", 212.5f), L"слева"}));
    // The length is 1225 - 1200 m with two decimals. The value 310.4 loses its fraction, and the
    // norm is the 400 mm threshold of the options.
    EXPECT_EQ(first[11], L"25.00");
    EXPECT_EQ(first[12], L"310");
    EXPECT_EQ(first[13], L"400");
    EXPECT_EQ(first[14], L"");
    EXPECT_EQ(first[16], L"1");
    // No lowered speed, no radius on a straight; the straight's rich thread is the right one.
    EXPECT_EQ(first[17], L"");
    EXPECT_EQ(first[18], L"");
    EXPECT_EQ(first[19], L"пр");
    // The position is that of the start of the overstep, 1200 m, not of its middle.
    EXPECT_EQ(first[20] + L";" + first[21] + L";" + first[22], GpsAt(1200));
    // A missing latitude is written as "0" on both sides of the comparison above, which would then
    // pass without a position.
    EXPECT_NE(first[20], L"0");

    EXPECT_EQ(rows[1][18], L"800");
    EXPECT_EQ(rows[1][19], L"лев");
    // The radius 650.4 is written as a whole number.
    EXPECT_EQ(rows[2][18], L"650");
    EXPECT_EQ(rows[2][19], L"");
    // Row 2 and list item 2 are the same overstep, because the excluded one stands behind it at
    // index 3.
    EXPECT_TRUE(log.Has(LogLevelError, L"Неопределенная рихтовочная нить у отступления ширины плеча балластной "
                                       L"призмы " +
                                           Arms(PRM_BALLAST_ARM_LEFT_OVERSTEPS).GetItem(2)->GetMeterText()));

    // The excluded one is left out; the right list follows the left one.
    const VRow& right = rows[3];
    EXPECT_EQ(right[10], L"справа");
    // With 1100 m in kilometre 104, kilometre 105 begins at 5100 m, so 5200 m is its metre 100.
    EXPECT_EQ(right[2] + L" " + right[3], L"105 100");
    EXPECT_EQ(right[11], L"20.00");
    EXPECT_EQ(right[12], L"250");
    EXPECT_EQ(right[17], L"40/40");
    EXPECT_FALSE(log.Has(LogLevelWarn, LEFT_MISSING));
    EXPECT_FALSE(log.Has(LogLevelWarn, RIGHT_MISSING));

    EXPECT_EQ(processor->stagedFiles, std::vector<std::wstring>{L"balastwsbp.csv"});
    const std::vector<VSDMI_FileDescription>& files = processor->context.GetFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].fileName, L"balastwsbp.csv");
    EXPECT_EQ(files[0].objectDescription, L"Нарушения ширины плеча балластной призмы");
    EXPECT_EQ(files[0].objectName, L"balastwsbp");
    std::wstring columns;
    // The column names joined again must give the header line, so info.xml and the file agree on
    // the columns and on their order.
    for (const VSDMI_Column& column : files[0].columns)
    {
        columns += (columns.empty() ? L"" : L";") + column.name;
        if (column.name != L"Lat" && column.name != L"Lon" && column.name != L"Alt")
        {
            EXPECT_EQ(column.description, L"");
        }
    }
    EXPECT_EQ(columns, WSBP_HEADER);
}

TEST_F(SdmiBallast, SidesChooseTheListsAndWarnOfAnEmptyOne)
{
    // The left channel never falls below the threshold: its list loads empty.
    Open({{PRM_BALLAST_ARM_LEFT, {450, 0, {}}}, {PRM_BALLAST_ARM_RIGHT, {450, 300, {{1500, 1510}, {6000, 6010}}}}});
    LoadArms();
    // The left list counts as loaded although it holds nothing. That is the state the warning is
    // about, unlike a list that was not loaded.
    ASSERT_TRUE(processor->dataSet->IsLoaded(PRM_BALLAST_ARM_LEFT_OVERSTEPS));
    struct Case
    {
        // 0 writes both lists, -1 the left, 1 the right, and 2 neither. The warning for the empty
        // left list appears just when the left side is asked for.
        std::int32_t sides;
        std::vector<std::wstring> kms;
        bool leftWarning;
    };
    // The right oversteps at 1500 and 6000 m lie in kilometres 101 and 105, the latter running
    // from 5100 to 6100 m.
    const std::vector<Case> cases{
        {0, {L"101", L"105"}, true},
        {-1, {}, true},
        {1, {L"101", L"105"}, false},
        {2, {}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.sides);
        // The processor is shared by the cases and each run adds the file name again, so the list
        // is emptied to check one run at a time.
        processor->stagedFiles.clear();
        const VLogCapture log;
        processor->WriteBalastWsbpCsv(c.sides);
        EXPECT_EQ(Lines(L"balastwsbp.csv")[0], WSBP_HEADER);
        std::vector<std::wstring> kms;
        for (const VRow& row : Rows(L"balastwsbp.csv"))
        {
            kms.push_back(row[2]);
            EXPECT_EQ(row[10], L"справа");
        }
        EXPECT_EQ(kms, c.kms);
        EXPECT_EQ(log.Has(LogLevelWarn, LEFT_MISSING), c.leftWarning);
        EXPECT_FALSE(log.Has(LogLevelWarn, RIGHT_MISSING));
        EXPECT_EQ(processor->stagedFiles, std::vector<std::wstring>{L"balastwsbp.csv"});
    }
}

TEST_F(SdmiBallast, OnlyTheRightListLoaded)
{
    // No left channel is stored, so the left list stays unloaded. Asking for the right side must
    // then neither fail nor warn about the left.
    Open({{PRM_BALLAST_ARM_RIGHT, {450, 300, {{1500, 1510}}}}});
    LoadArms();
    ASSERT_FALSE(processor->dataSet->IsLoaded(PRM_BALLAST_ARM_LEFT_OVERSTEPS));
    const VLogCapture log;
    processor->WriteBalastWsbpCsv(1);
    const std::vector<VRow> rows = Rows(L"balastwsbp.csv");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][10], L"справа");
    EXPECT_TRUE(log.Texts(LogLevelWarn).empty());
}

TEST_F(SdmiBallast, HeaderOnlyFilesOfTheSpatialScanningPart)
{
    // The ride has an overstep, so the lack of rows below does not come from an empty ride.
    Open({{PRM_BALLAST_ARM_LEFT, {450, 300, {{1500, 1510}}}}});
    LoadArms();
    struct Case
    {
        std::wstring file;
        std::wstring object;
        std::wstring header;
        void (VSDMI_Processor::*write)();
    };
    const std::vector<Case> cases{
        {L"balasthg.csv", L"balasthg",
         L"Direction;Way;km_beg;m_beg;km_end;m_end;km_max;m_max;km_avg;m_avg;Side;LenHGL;value;norma;nominal_nas;H;"
         L"degree;count_pr;Vogr;Lat;Lon;Alt",
         &VSDMI_Processor::WriteBalastHgCsv},
        {L"balastwbp.csv", L"balastwbp",
         L"Direction;Way;km_beg;m_beg;km_end;m_end;km_min;m_min;km_avg;m_avg;Side;LenWBP;value;norma;nominal_nas;"
         L"degree;count_pr;Vogr;Lat;Lon;Alt",
         &VSDMI_Processor::WriteBalastWbpCsv},
        {L"balastws.csv", L"balastws",
         L"Direction;Way;km_beg;m_beg;km_end;m_end;km_min;m_min;km_avg;m_avg;Side;LenWS;value;norma;nominal_nas;"
         L"degree;count_pr;Vogr;Lat;Lon;Alt",
         &VSDMI_Processor::WriteBalastWsCsv},
        {L"notgbrpl.csv", L"notgbrpl",
         L"Direction;Way;km_beg;m_beg;km_end;m_end;km_max;m_max;km_avg;m_avg;value;LenNGb;NameNGb;TypNGb;Side;"
         L"GrzDist;VertDist;OsDist;NGrzDistPr;NVertDistPr;NOsDistPr;NGrzDistKr;NVertDistKr;NOsDistKr;FHKP;NHKP;"
         L"ImpGBR;Degree;count_pr;Vogr;NeigWay;Radius;OutIn;Height;Leng1;Leng2;Leng3;Leng4;Depart;ZoneNG;Lat;Lon;"
         L"Alt",
         &VSDMI_Processor::WriteNotgbrpl},
        {L"pereezd.csv", L"pereezd",
         L"Direction;Way;km;m;MinWN;MinHN;WCarWay;AngCarWay;HNRL;HNRR;HNRC;RUrGR;Lat;Lon;Alt",
         &VSDMI_Processor::WritePereezd},
    };
    // One processor serves all the cases, so the staged names and the descriptions pile up in call
    // order and the newest description is the last.
    std::vector<std::wstring> staged;
    for (std::size_t i = 0; i < cases.size(); ++i)
    {
        const Case& c = cases[i];
        SCOPED_TRACE(WStringToUtf8(c.file));
        // A file of an earlier run is replaced.
        std::ofstream(WStringToString(test.Staging() + c.file)) << "old\r\nrows\r\n";
        (processor.get()->*c.write)();
        EXPECT_EQ(Lines(c.file), std::vector<std::wstring>{c.header});
        staged.push_back(c.file);
        EXPECT_EQ(processor->stagedFiles, staged);
        ASSERT_EQ(processor->context.GetFiles().size(), i + 1);
        const VSDMI_FileDescription& file = processor->context.GetFiles().back();
        EXPECT_EQ(file.fileName, c.file);
        EXPECT_EQ(file.objectDescription, L"");
        EXPECT_EQ(file.objectName, c.object);
        std::wstring columns;
        for (const VSDMI_Column& column : file.columns)
            columns += (columns.empty() ? L"" : L";") + column.name;
        EXPECT_EQ(columns, c.header);
        ASSERT_GE(file.columns.size(), 3u);
        // The last column is Alt, which has a description. The fourth from the end stands just
        // before Lat and has none.
        EXPECT_EQ(file.columns.back().description, L"Высота");
        EXPECT_EQ(file.columns[file.columns.size() - 4].description, L"");
    }
    // The long headers are joined from several literals, so the counts guard the table itself
    // against a lost name or separator.
    EXPECT_EQ(Cells(cases[3].header).size(), 43u);
    EXPECT_EQ(Cells(cases[4].header).size(), 15u);
}

TEST_F(SdmiBallast, BeaconRowsOfBothThreads)
{
    // Left marks at 1500.5 m (a metre of 500.5 rounds away from zero), on a side-track exit at 3550 m and at
    // 7200.25 m; no right channel.
    Open({},
         [&](VDataSet& data)
         {
             // The mark at 3550 m lies inside the side-track stretch 3500 to 3600 m that is added
             // next, so two of the three marks become rows.
             StoreBeacons(data, PRM_BEACONS_LEFT, test.ride, {{1500.5, 2.5f}, {3550, 4}, {7200.25, -2.5f}});
             data.AddSideway(3500, 3600, SIDEWAY_EXIT);
         });
    ASSERT_TRUE(processor->hasSideways);
    processor->dataSet->Load(PRM_BEACONS_LEFT);
    processor->dataSet->Load(PRM_BEACONS_RIGHT);
    const VLogCapture log;
    processor->WriteBeaconsCsv();
    EXPECT_EQ(Lines(L"beacons.csv")[0], L"Direction;Way;km;m;Val;Thread;Lat;Lon;Alt");
    const std::vector<VRow> rows = Rows(L"beacons.csv");
    ASSERT_EQ(rows.size(), 2u);
    // Both halves go away from zero: 500.5 m becomes 501 and the value 2.5 becomes 3, as -2.5
    // becomes -3 in the next row.
    EXPECT_EQ(VRow(rows[0].begin(), rows[0].begin() + 6), (VRow{L"10101", L"1", L"101", L"501", L"3", L"Левая"}));
    EXPECT_EQ(rows[0][6] + L";" + rows[0][7] + L";" + rows[0][8], GpsAt(1500.5));
    // 7200.25 m: kilometre 104 is 1100 m long, so kilometre 107 begins at 7100 m.
    EXPECT_EQ(VRow(rows[1].begin(), rows[1].begin() + 6), (VRow{L"10101", L"1", L"107", L"100", L"-3", L"Левая"}));
    EXPECT_FALSE(log.Has(LogLevelWarn, L"В файле C4F отсутствуют сдвижки маячных меток (левый канал)"));
    EXPECT_TRUE(log.Has(LogLevelWarn, L"В файле C4F отсутствуют сдвижки маячных меток (правый канал)"));

    EXPECT_EQ(processor->stagedFiles, std::vector<std::wstring>{L"beacons.csv"});
    ASSERT_EQ(processor->context.GetFiles().size(), 1u);
    const VSDMI_FileDescription& file = processor->context.GetFiles()[0];
    EXPECT_EQ(file.objectDescription, L"Подвижки рельсовых плетей");
    EXPECT_EQ(file.objectName, L"beacons");
    EXPECT_EQ(file.columns.size(), 9u);
}

TEST_F(SdmiBallast, BeaconsOnASideTrackStayWithoutTheSideTrackBlock)
{
    // The mark lies at the same 3550 m as in the test before, but no side track is stored, so
    // nothing removes it.
    Open({}, [&](VDataSet& data) { StoreBeacons(data, PRM_BEACONS_RIGHT, test.ride, {{3550, 1}}); });
    ASSERT_FALSE(processor->hasSideways);
    processor->dataSet->Load(PRM_BEACONS_LEFT);
    processor->dataSet->Load(PRM_BEACONS_RIGHT);
    const VLogCapture log;
    processor->WriteBeaconsCsv();
    const std::vector<VRow> rows = Rows(L"beacons.csv");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][5], L"Правая");
    EXPECT_TRUE(log.Has(LogLevelWarn, L"В файле C4F отсутствуют сдвижки маячных меток (левый канал)"));
}

TEST_F(SdmiBallast, BeaconRowThreadTextsAndMarksBeyondTheRide)
{
    Open({});
    VUgonList marks;
    marks.Add({test.ride.GetFrame(1500), 1, false});
    // Frames count from 0, so the frame count itself is the first index beyond the ride.
    marks.Add({test.ride.GetFrameCount(), 1, false});
    struct Case
    {
        std::int32_t thread;
        std::wstring text;
    };
    for (const Case& c : std::vector<Case>{{-1, L"Левая"}, {0, L"Обе"}, {1, L"Правая"}, {2, L""}})
    {
        SCOPED_TRACE(c.thread);
        std::wostringstream stream;
        const VLogCapture log;
        processor->WriteBeaconRows(stream, marks, c.thread);
        const std::wstring text = stream.str();
        // The thread is cell 5, in front of the position cells, so the line feed that closes the
        // row does not get into it.
        EXPECT_EQ(Cells(text)[5], c.text);
        // The frame past the last one gives no row, only an error line.
        EXPECT_EQ(std::count(text.begin(), text.end(), L'\n'), 1);
        EXPECT_EQ(log.Texts(LogLevelError).size(), 1u);
    }
}

TEST_F(SdmiBallast, FileThatCannotBeCreated)
{
    Open({{PRM_BALLAST_ARM_LEFT, {450, 300, {{1500, 1510}}}}});
    LoadArms();
    // This folder is not created, so opening a file in it fails.
    processor->stagingFolder = test.Staging() + L"gone/";
    struct Case
    {
        std::wstring file;
        std::function<void()> write;
    };
    // The lambdas hold references and run in the loop below, by which time the staging folder has
    // been changed.
    const std::vector<Case> cases{
        {L"balastwsbp.csv", [&] { processor->WriteBalastWsbpCsv(0); }},
        {L"balasthg.csv", [&] { processor->WriteBalastHgCsv(); }},
        {L"balastwbp.csv", [&] { processor->WriteBalastWbpCsv(); }},
        {L"balastws.csv", [&] { processor->WriteBalastWsCsv(); }},
        {L"beacons.csv", [&] { processor->WriteBeaconsCsv(); }},
        {L"notgbrpl.csv", [&] { processor->WriteNotgbrpl(); }},
        {L"pereezd.csv", [&] { processor->WritePereezd(); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(WStringToUtf8(c.file));
        EXPECT_EQ(Failure(c.write), L"Не удалось создать файл " + c.file);
    }
    // A file that was not created must appear neither among the staged names nor in info.xml.
    EXPECT_TRUE(processor->stagedFiles.empty());
    EXPECT_TRUE(processor->context.GetFiles().empty());
}
