// The KAPS files on test-kit rides whose gap lists, temperatures, Радиоавионика joints, sleepers and side tracks
// are stored through the data set's own save: the rows read back from the files, the side argument, the log lines,
// the staged files, the descriptions of info.xml and the files that cannot be created.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>

#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VDataSetLists.h"
#include "calclib/joints/VFeatureMark.h"
#include "calclib/signal/VZazor.h"
#include "calclib/situation/VSidewayList.h"
#include "uilib/sdmi/VSDMI_CSV.h"
#include "uilib/sdmi/VSDMI_Processor.h"
#include "uilib/sdmi/tests/SdmiFileReading.h"
#include "uilib/sdmi/tests/SdmiTestRide.h"

namespace
{

using VRow = std::vector<std::wstring>;

// Cuts at each ';' with no regard for quotes. The text after the last separator is pushed even
// when empty, so "a;;" gives three cells and an empty line gives one. The tests rely on this when
// they count the cells of rows that end in empty columns.
VRow Split(const std::wstring& line)
{
    VRow cells;
    std::size_t start = 0;
    for (std::size_t end = line.find(L';'); end != std::wstring::npos; end = line.find(L';', start))
    {
        cells.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    cells.push_back(line.substr(start));
    return cells;
}

// Every line of the file, which must end in CR LF, split at ';'; the header is row 0.
std::vector<VRow> ReadCsv(const std::wstring& path)
{
    // Binary mode matters: a text stream on Windows would turn CR LF into LF, and the check of the
    // line ends below would then fail on a correct file.
    std::ifstream in(WStringToString(path), std::ios::binary);
    EXPECT_TRUE(in) << WStringToUtf8(path);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<VRow> rows;
    for (std::size_t start = 0; start < bytes.size();)
    {
        const std::size_t end = bytes.find("\r\n", start);
        // The loop has to stop here. With end at npos, the step end + 2 would wrap round to 1 and
        // the same bytes would be read again without end.
        if (end == std::string::npos)
        {
            ADD_FAILURE() << "a line without CR LF in " << WStringToUtf8(path);
            break;
        }
        const std::string line = bytes.substr(start, end - start);
        // The search above stops at the first CR LF, so an LF found inside the line stands alone,
        // without its CR.
        EXPECT_EQ(line.find('\n'), std::string::npos);
        rows.push_back(Split(Cp1251ToWString(line)));
        start = end + 2;
    }
    return rows;
}

// The test ride has four frames to the metre. Adding 0.5 before the truncating cast rounds to the
// nearest frame: 340.75 m gives 1363.5, cut to frame 1363. The coordinate must not be negative, as
// the result is unsigned.
std::uint64_t FrameAt(double coord)
{
    return static_cast<std::uint64_t>(coord * 4 + 0.5);
}

// Replaces the whole gap list of the code. The result of Load is not checked and the loaded flag
// is set by hand, so the list is filled whether or not the ride had one before. MarkChanged comes
// last, when the records are complete.
void StoreGaps(VDataSet& data, std::int32_t code, const std::vector<VZazor>& gaps)
{
    data.Load(code);
    VZazorList& list = data.GetZazorList(code);
    list.ClearRecords();
    list.loaded = true;
    for (const VZazor& gap : gaps)
        list.Add(gap);
    data.MarkChanged(code);
}

// A float channel of the same value at every frame, created as the Радиоавионика import creates its channels.
void StoreChannel(VDataSet& data, std::int32_t code, float value)
{
    // The old channel is dropped first, then a new one is made as long as the ride, so that any
    // frame of the ride can be used as an index into it.
    data.UnloadParameter(code);
    data.GetParameter(code).Create(data.GetFrameCount(), 0, value);
    data.MarkChanged(code);
}

// The records are taken over in the order given, without sorting. That order matters to the tests:
// the gapid written to the files is the position of the joint in this list, counted from 0.
void StoreJoints(VDataSet& data, const std::vector<VFeatureMark>& joints)
{
    data.Load(PRM_RA_RAILGAP);
    VFeatureMarkList& list = data.GetRaRailgapList();
    list.records = joints;
    list.loaded = true;
    data.MarkChanged(PRM_RA_RAILGAP);
}

// Stores plain sleeper positions under PRM_SLEEPERS. The tests then load PRM_SLEEPER_LIST, whose
// records are derived from these positions and are two fewer, since the outermost sleepers get no
// record of their own.
void StoreSleepers(VDataSet& data, const std::vector<double>& coords)
{
    data.Load(PRM_SLEEPERS);
    VUgonList& list = data.GetUgonList(PRM_SLEEPERS);
    list.Reset();
    list.loaded = true;
    for (const double x : coords)
        list.Add(VUgon{FrameAt(x), 0.0f, false});
    data.MarkChanged(PRM_SLEEPERS);
}

// Sets the frame and the thread and nothing else. The tests count on the other fields being
// absent, because an absent field has to come out as an empty cell and not as 0.
VFeatureMark Joint(double coord, bool left)
{
    VFeatureMark mark;
    mark.index = static_cast<std::int64_t>(FrameAt(coord));
    VFeatureMark::WriteLeft(mark, left);
    return mark;
}

// The expected text for the last three cells of a row, formatted from the ride's own data.
// Comparing it with Position therefore checks which frame the writer took the place from.
std::wstring Gps(VSDMI_Processor& processor, std::uint64_t frame)
{
    return FormatLatLonAlt(processor.dataSet->GetGpsFlags(frame), false);
}

// The last three cells of a row.
std::wstring Position(const VRow& row)
{
    // A row of fewer than three cells gives an empty text, so a broken row fails the comparison
    // instead of being indexed below its start.
    return row.size() < 3 ? L"" : row[row.size() - 3] + L";" + row[row.size() - 2] + L";" + row[row.size() - 1];
}

// Each test first calls Open, which writes the ride with the changes of the test and then opens a
// processor on the written file. Whatever the ride must contain has to be put in by then. The test
// then loads the parameters it needs, calls one writer of the processor, and reads the result back
// from the staging folder.
class SdmiKaps : public testing::Test
{
protected:
    // The change works on the data set of the ride while it is being written; the processor is
    // created afterwards and sees the data as read from the file. Without an argument the ride
    // stays as the kit builds it.
    void Open(const std::function<void(VDataSet&)>& change = {})
    {
        test.Write(change);
        processor = std::make_unique<VSDMI_Processor>(test.Path(), test.Output());
        processor->stagingFolder = test.Staging();
    }

    // The name is appended directly, so the staging path must already end in a separator.
    std::vector<VRow> Read(const std::wstring& name) const { return ReadCsv(test.Staging() + name); }

    // Declared before the processor and so destroyed after it: the processor is gone before the
    // ride it was opened on.
    SdmiTestRide test;
    std::unique_ptr<VSDMI_Processor> processor;
};

// 100 left gaps from 100.75 m every 20 m, of which 5, 10 and 15 are flagged and 70 and 71 lie on an exit; three
// right gaps in km 105, where the speeds are 100/70 km/h.
void StoreGapRide(VDataSet& data)
{
    // Gap k lies at 100.75 + 20k metres and is k % 20 + 0.4 wide. Gap 12 is thus at 340.75 m with
    // a width of 12.4, and gaps 70 and 71 at 1500.75 and 1520.75 m fall within the exit added
    // below, while gap 72 at 1540.75 m is past it.
    std::vector<VZazor> left;
    for (std::int64_t k = 0; k < 100; ++k)
    {
        const std::uint8_t flag = k == 5 || k == 10 || k == 15 ? 1 : 0;
        left.emplace_back(static_cast<std::int64_t>(FrameAt(100.75 + 20.0 * static_cast<double>(k))),
                          static_cast<float>(k % 20) + 0.4f, flag);
    }
    StoreGaps(data, PRM_RA_ZAZOR_LEFT, left);
    // The widths cover rounding and both ends of the values: 11.6 must be written as 12, a width
    // of 0 as "0" and not as an empty cell, and 30 unchanged.
    StoreGaps(data, PRM_RA_ZAZOR_RIGHT,
              {VZazor(static_cast<std::int64_t>(FrameAt(5200.25)), 11.6f, 0),
               VZazor(static_cast<std::int64_t>(FrameAt(5225.25)), 0, 0),
               VZazor(static_cast<std::int64_t>(FrameAt(5250.25)), 30, 0)});
    StoreChannel(data, PRM_TEMP_LEFT, 23.44f);
    data.AddSideway(1500, 1530, SIDEWAY_EXIT);
}

} // namespace

TEST_F(SdmiKaps, GapFileHoldsTheValidGapsOfBothThreads)
{
    Open(StoreGapRide);
    ASSERT_TRUE(processor->hasSideways);
    processor->gapSourceLeft = PRM_RA_ZAZOR_LEFT;
    processor->gapSourceRight = PRM_RA_ZAZOR_RIGHT;
    processor->temperatureSourceLeft = PRM_TEMP_LEFT;
    processor->temperatureSourceRight = PRM_TEMP_RIGHT; // not in the ride: no temperature
    for (const std::int32_t code : {PRM_RA_ZAZOR_LEFT, PRM_RA_ZAZOR_RIGHT, PRM_TEMP_LEFT})
        ASSERT_TRUE(processor->dataSet->Load(code)) << code;
    // Created after the loading, so the lines it is searched for come from the writer.
    const VLogCapture log;
    processor->WriteSZazor(0);

    const std::vector<VRow> rows = Read(L"s_zazor.csv");
    // The header, then 100 left gaps less 3 flagged and 2 on the exit, which makes 95, then the 3
    // right ones.
    ASSERT_EQ(rows.size(), 1u + 95u + 3u);
    EXPECT_EQ(rows[0], (VRow{L"Direction", L"Way", L"Km", L"M", L"sm", L"thread", L"Norm", L"Zaz", L"Tmp", L"spgOgr",
                             L"Img", L"Lat", L"Lon", L"Alt"}));
    for (std::size_t i = 1; i < rows.size(); ++i)
        ASSERT_EQ(rows[i].size(), 14u) << i;
    // Gap 12 at 340.75 m of km 100, after the two flagged gaps 5 and 10; 120 km/h there.
    const VRow& gap12 = rows[1 + 12 - 2];
    const std::uint64_t frame12 = FrameAt(340.75);
    // The metre cell is the position rounded to the nearest metre and the sm cell is its fraction:
    // 340.75 m gives 341 and 75. The width 12.4 is written as 12 and the temperature 23.44 as
    // 23.4. Img stays empty.
    EXPECT_EQ(VRow(gap12.begin(), gap12.begin() + 11),
              (VRow{L"10101", L"1", L"100", L"341", L"75", L"Левая", L"25", L"12", L"23.4",
                    processor->dataSet->GetAprinfo().GetSpeeds(340.75).ToShortText(), L""}));
    // The cell was compared with text from the same data set above, and two empty texts would be
    // equal as well. This makes sure that a speed was really written.
    EXPECT_FALSE(gap12[9].empty());
    EXPECT_EQ(Position(gap12), Gps(*processor, frame12));
    // Neither the flagged gaps nor those on the exit (1500.75 and 1520.75 m: km 101, metres 501 and 521).
    for (std::size_t i = 1; i < 96; ++i)
    {
        // The left thread comes first as one block, rows 1 to 95, and the right thread follows
        // from row 96.
        EXPECT_EQ(rows[i][5], L"Левая");
        EXPECT_FALSE(rows[i][2] == L"101" && (rows[i][3] == L"501" || rows[i][3] == L"521")) << i;
        // Gap 5 lies at 200.75 m, which rounds to metre 201. Gaps 10 and 15 are not looked for by
        // their metres; the number of rows accounts for them.
        EXPECT_FALSE(rows[i][2] == L"100" && rows[i][3] == L"201") << "flagged gap 5";
    }
    // The right thread: km 105 from 5100 m, 100 km/h at most, no temperature source.
    EXPECT_EQ(VRow(rows[96].begin(), rows[96].begin() + 9),
              (VRow{L"10101", L"1", L"105", L"100", L"25", L"Правая", L"27", L"12", L""}));
    EXPECT_EQ(rows[97][7], L"0");
    EXPECT_EQ(rows[98][7], L"30");
    // Km 105 starts at 5100 m here, so the gap at 5250.25 m is 150.25 m into it and is written as
    // metre 150.
    EXPECT_EQ(rows[98][3], L"150");
    // The number skipped counts the flagged gaps. The two gaps on the exit are missing from the
    // file too, yet they are not part of the 3.
    EXPECT_TRUE(log.Has(LogLevelDebug, L"Пропущено левых зазоров 3 из 100"));
    EXPECT_TRUE(log.Has(LogLevelDebug, L"Пропущено правых зазоров 0 из 3"));

    // The writer registers its file twice: in the list of staged files, from which the packet is
    // filled, and in the context, from which info.xml is written.
    EXPECT_EQ(processor->stagedFiles, std::vector<std::wstring>{L"s_zazor.csv"});
    ASSERT_EQ(processor->context.GetFiles().size(), 1u);
    const VSDMI_FileDescription& file = processor->context.GetFiles().front();
    EXPECT_EQ(file.fileName, L"s_zazor.csv");
    EXPECT_EQ(file.objectDescription, L"Зазоры рельсовых стыков");
    EXPECT_EQ(file.objectName, L"s_zazor");
    EXPECT_EQ(ColumnNames(file),
              (std::vector<std::wstring>{L"Direction", L"Way", L"Km", L"M", L"sm", L"thread", L"Norm", L"Zaz", L"Tmp",
                                         L"spdOgr", L"Img", L"Lat", L"Lon", L"Alt"}));
    EXPECT_EQ(file.columns.back().description, L"Высота");
}

// The side argument selects the thread: -1 writes the left one and 1 the right one, while 0 in the
// test above writes both.
TEST_F(SdmiKaps, GapFileWritesOnlyTheThreadsOfTheSide)
{
    Open(StoreGapRide);
    processor->gapSourceLeft = PRM_RA_ZAZOR_LEFT;
    processor->gapSourceRight = PRM_RA_ZAZOR_RIGHT;
    ASSERT_TRUE(processor->dataSet->Load(PRM_RA_ZAZOR_LEFT));
    ASSERT_TRUE(processor->dataSet->Load(PRM_RA_ZAZOR_RIGHT));
    struct Case
    {
        std::int32_t side;
        std::size_t left;
        std::size_t right;
    };
    // Both cases run on one processor and write the same file name. The second expects no left
    // rows, so it also shows that the earlier file is replaced and not appended to.
    for (const Case& c : {Case{-1, 95, 0}, Case{1, 0, 3}})
    {
        SCOPED_TRACE(c.side);
        // A capture for each case, so that the left line of the first case cannot be found in the
        // second.
        const VLogCapture log;
        processor->WriteSZazor(c.side);
        std::size_t left = 0;
        std::size_t right = 0;
        const std::vector<VRow> rows = Read(L"s_zazor.csv");
        for (std::size_t i = 1; i < rows.size(); ++i)
            ++(rows[i][5] == L"Левая" ? left : right);
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(right, c.right);
        // Comparing with the side checks both ways: the line of the chosen thread must be there,
        // and that of the thread not asked for must not.
        EXPECT_EQ(log.Has(LogLevelDebug, L"Пропущено левых зазоров 3 из 100"), c.side == -1);
        EXPECT_EQ(log.Has(LogLevelDebug, L"Пропущено правых зазоров 0 из 3"), c.side == 1);
    }
}

// A source that the ride does not hold is not a failure of the part. The file is still created
// with its header, a warning names the parameter, and the closing count reads 0 of 0.
TEST_F(SdmiKaps, MissingGapListIsLoggedAndLeavesTheHeader)
{
    Open();
    processor->gapSourceLeft = PRM_PPR_ZAZOR_LEFT;
    const VLogCapture log;
    processor->WriteSZazor(-1);
    EXPECT_EQ(Read(L"s_zazor.csv").size(), 1u);
    EXPECT_TRUE(
        log.Has(LogLevelWarn, L"В файле C4F отсутствует параметр " + GetParameterDisplayName(PRM_PPR_ZAZOR_LEFT)));
    EXPECT_TRUE(log.Has(LogLevelDebug, L"Пропущено левых зазоров 0 из 0"));
}

// One call of WriteRails makes two files from the joint list. A rail is the stretch between two
// successive joints of one thread, and railgap.csv describes the joints themselves. The expected
// ids are positions in the stored list, so a joint that is left out leaves a gap in the numbers.
TEST_F(SdmiKaps, RailsAndJointsOfBothThreads)
{
    Open(
        [](VDataSet& data)
        {
            // This joint carries a value for each field, so that a value put in the wrong column
            // shows up. The values include a negative temperature and two zeros, which must be
            // written as "0" and not left empty.
            VFeatureMark first = Joint(1000, true);
            for (const auto& [key, value] : std::vector<std::pair<std::wstring, std::int64_t>>{{L"gaptype", 1},
                                                                                               {L"nakltype", 2},
                                                                                               {L"temp", -5},
                                                                                               {L"pros", 3},
                                                                                               {L"zazor", 7},
                                                                                               {L"vstup", 4},
                                                                                               {L"gstup", 5},
                                                                                               {L"smatie", 6},
                                                                                               {L"nakl", 2},
                                                                                               {L"bolt", 1},
                                                                                               {L"viplesk", 8},
                                                                                               {L"skrepl", 9},
                                                                                               {L"podkl", 10},
                                                                                               {L"shpal", 11},
                                                                                               {L"epur", 0},
                                                                                               {L"ballast", 12},
                                                                                               {L"sneg", 0},
                                                                                               {L"diffelasticity", 1}})
                first.SetInt(key, value);
            first.SetString(L"stpros", L"П-3");
            VFeatureMark last = Joint(1050.25, true);
            // The one optional field of this joint. Its row shows that sneg is written from the
            // record even when all the other fields are absent.
            VFeatureMark::WriteSneg(last, true);
            // The ids are 0 to 5 in this order. Joint 4 at 3550 m lies on the exit added below,
            // and joint 5 at 1050.25 m comes after it in the list although it lies before it on
            // the track.
            StoreJoints(data,
                        {first, Joint(1005, false), Joint(1025, true), Joint(1030, false), Joint(3550, true), last});
            data.AddSideway(3500, 3600, SIDEWAY_EXIT);
        });
    ASSERT_TRUE(processor->dataSet->Load(PRM_RA_RAILGAP));
    processor->WriteRails();

    const std::vector<VRow> rails = Read(L"rails.csv");
    // The left thread keeps joints 0, 2 and 5, which bound two rails; the right thread has joints
    // 1 and 3, which bound one. With the header that makes four rows.
    ASSERT_EQ(rails.size(), 4u);
    EXPECT_EQ(rails[0], (VRow{L"relsid", L"bgapid", L"egapid", L"left", L"bkm", L"bm", L"ekm", L"em", L"length",
                              L"mark", L"zavod", L"Mm", L"yyyy", L"Rtype", L"Plav"}));
    // The joint on the exit (4) is left out: the left rails run 0-2 and 2-5; the right one goes on counting.
    EXPECT_EQ(rails[1], (VRow{L"10101000000", L"0", L"2", L"1", L"101", L"0", L"101", L"25", L"25", L"", L"", L"", L"",
                              L"", L""}));
    // The relsid is the direction code 10101 followed by a six-digit running number. The end at
    // 1050.25 m is written as metre 50, and the length of 25.25 m as 25.
    EXPECT_EQ(rails[2], (VRow{L"10101000001", L"2", L"5", L"1", L"101", L"25", L"101", L"50", L"25", L"", L"", L"", L"",
                              L"", L""}));
    EXPECT_EQ(rails[3], (VRow{L"10101000002", L"1", L"3", L"0", L"101", L"5", L"101", L"30", L"25", L"", L"", L"", L"",
                              L"", L""}));

    const std::vector<VRow> gaps = Read(L"railgap.csv");
    ASSERT_EQ(gaps.size(), 6u);
    EXPECT_EQ(gaps[0], (VRow{L"gapid",   L"gaptype", L"nakltype",       L"temp",   L"left",  L"speedlimit", L"km",
                             L"m",       L"stpros",  L"pros",           L"zazor",  L"vstup", L"gstup",      L"smatie",
                             L"nakl",    L"bolt",    L"viplesk",        L"skrepl", L"podkl", L"shpal",      L"epur",
                             L"ballast", L"sneg",    L"diffelasticity", L"pic",    L"Lat",   L"Lon",        L"Alt"}));
    std::vector<std::wstring> ids;
    for (std::size_t i = 1; i < gaps.size(); ++i)
    {
        ASSERT_EQ(gaps[i].size(), 28u) << i;
        ids.push_back(gaps[i][0]);
    }
    // The rows follow the threads, all left joints before the right ones, and not the order of the
    // list. Number 4 is missing because of the exit.
    EXPECT_EQ(ids, (std::vector<std::wstring>{L"0", L"2", L"5", L"1", L"3"}));
    const std::wstring speeds = processor->dataSet->GetAprinfo().GetSpeeds(1000).ToShortText();
    // The last three cells are cut off here and compared through Position. The remaining 25 follow
    // the header from gapid to pic.
    EXPECT_EQ(VRow(gaps[1].begin(), gaps[1].end() - 3),
              (VRow{L"0", L"1", L"2", L"-5", L"1", speeds, L"101", L"0", L"П-3", L"3", L"7", L"4", L"5",
                    L"6", L"2", L"1", L"8",  L"9", L"10",  L"11",  L"0", L"12",  L"0", L"1", L""}));
    EXPECT_EQ(Position(gaps[1]), Gps(*processor, FrameAt(1000)));
    // A record without fields leaves them empty; sneg is written as 1 or 0 only where the record has it.
    EXPECT_EQ(VRow(gaps[2].begin(), gaps[2].end() - 3),
              (VRow{L"2", L"", L"", L"", L"1", speeds, L"101", L"25", L"", L"", L"", L"", L"",
                    L"",  L"", L"", L"", L"",  L"",    L"",    L"",   L"", L"", L"", L""}));
    // Row 3 is joint 5, the one with sneg set; cell 22 is sneg and cell 7 the metre. Row 4 below
    // is the first joint of the right thread, whose left cell is 0.
    EXPECT_EQ(gaps[3][22], L"1");
    EXPECT_EQ(gaps[3][7], L"50");
    EXPECT_EQ(gaps[4][4], L"0");

    EXPECT_EQ(processor->stagedFiles, (std::vector<std::wstring>{L"rails.csv", L"railgap.csv"}));
    const std::vector<VSDMI_FileDescription>& files = processor->context.GetFiles();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].objectDescription, L"Файл информации по рельсам");
    EXPECT_EQ(files[0].objectName, L"rails");
    EXPECT_EQ(ColumnNames(files[0]), rails[0]);
    EXPECT_EQ(files[1].objectDescription, L"Файл информации по стыкам");
    EXPECT_EQ(files[1].objectName, L"railgap");
    EXPECT_EQ(ColumnNames(files[1]), gaps[0]);
}

// A rail needs two joints. The single left joint 0 therefore gives no rail, and it is left out of
// railgap.csv as well: the rows there are joints 1 and 2. The numbering of the rails still starts
// at 000000.
TEST_F(SdmiKaps, AThreadOfOneJointHasNoRails)
{
    Open([](VDataSet& data) { StoreJoints(data, {Joint(2000, true), Joint(2010, false), Joint(2022.75, false)}); });
    ASSERT_TRUE(processor->dataSet->Load(PRM_RA_RAILGAP));
    processor->WriteRails();
    const std::vector<VRow> rails = Read(L"rails.csv");
    ASSERT_EQ(rails.size(), 2u);
    // The joints at 2010 and 2022.75 m are 10 and 22.75 m into km 102, so the end is metre 23, and
    // the length of 12.75 m is written as 13.
    EXPECT_EQ(VRow(rails[1].begin(), rails[1].begin() + 9),
              (VRow{L"10101000000", L"1", L"2", L"0", L"102", L"10", L"102", L"23", L"13"}));
    const std::vector<VRow> gaps = Read(L"railgap.csv");
    ASSERT_EQ(gaps.size(), 3u);
    EXPECT_EQ(gaps[1][0], L"1");
    EXPECT_EQ(gaps[2][0], L"2");
}

// A joint record without a frame (-1) or beyond the ride has no place: logged and left out, the others' rails
// written.
TEST_F(SdmiKaps, JointsOutsideTheRideAreLeftOut)
{
    std::uint64_t frames = 0;
    Open(
        [&frames](VDataSet& data)
        {
            frames = data.GetFrameCount();
            // The coordinate given to Joint has no effect here, as the index is overwritten in the
            // next line.
            VFeatureMark before = Joint(0, true);
            before.index = -1;
            VFeatureMark beyond = Joint(0, true);
            beyond.index = static_cast<std::int64_t>(frames) + 10;
            StoreJoints(data, {before, Joint(2000, true), Joint(2010, true), beyond});
        });
    ASSERT_TRUE(processor->dataSet->Load(PRM_RA_RAILGAP));
    const VLogCapture log;
    processor->WriteRails();
    // Each joint that is left out gets its own error line with its frame, so the two lines are
    // looked for separately.
    EXPECT_TRUE(log.Has(LogLevelError, L"СДМИ: стык Радиоавионики за пределами проезда, кадр -1"));
    EXPECT_TRUE(
        log.Has(LogLevelError, L"СДМИ: стык Радиоавионики за пределами проезда, кадр " + std::to_wstring(frames + 10)));
    const std::vector<VRow> rails = Read(L"rails.csv");
    ASSERT_EQ(rails.size(), 2u);
    // The cells from bkm to length. The one rail runs between the two joints inside the ride, from
    // 2000 to 2010 m, and is not stretched to either of the misplaced ones.
    EXPECT_EQ(VRow(rails[1].begin() + 4, rails[1].begin() + 9), (VRow{L"102", L"0", L"102", L"10", L"10"}));
    EXPECT_EQ(Read(L"railgap.csv").size(), 3u);
}

TEST_F(SdmiKaps, SleepersWithTheirMetresAndBallast)
{
    Open(
        [](VDataSet& data)
        {
            // The first and the last sleeper only bound the boxes; the one at 3550 m lies on an exit.
            StoreSleepers(data, {10, 12.75, 20.25, 3550, 5000});
            // Done by hand and not through StoreChannel, because one frame needs another value
            // before the channel is marked as changed. The two left values test the rounding of
            // halves away from zero: 412.5 must become 413 and -3.5 must become -4.
            data.UnloadParameter(PRM_BALLAST_ARM_LEFT);
            data.GetParameter(PRM_BALLAST_ARM_LEFT).Create(data.GetFrameCount(), 0, 412.5f);
            data.GetParameter(PRM_BALLAST_ARM_LEFT).GetItem(FrameAt(20.25)) = -3.5f;
            data.MarkChanged(PRM_BALLAST_ARM_LEFT);
            StoreChannel(data, PRM_BALLAST_ARM_RIGHT, 387.4f);
            data.AddSideway(3500, 3600, SIDEWAY_EXIT);
        });
    ASSERT_TRUE(processor->dataSet->Load(PRM_SLEEPER_LIST)) << WStringToUtf8(processor->dataSet->GetLastError());
    const std::vector<VSleeperRecord>& records = processor->dataSet->GetSleeperList().records;
    // Five sleepers give three records, at 12.75, 20.25 and 3550 m. The one on the exit is still
    // among them; it is the writer that leaves it out, so the file has two rows below its header.
    ASSERT_EQ(records.size(), 3u);
    processor->WriteUrranSleepers();

    const std::vector<VRow> rows = Read(L"urran_sleepers.csv");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (VRow{L"Direction", L"Way", L"Km", L"M", L"sm", L"Zap_shpal1", L"Zap_shpal2", L"Ball_l",
                             L"Ball_r", L"Zshp"}));
    // Taken from the record and not spelled out, so this cell checks the format and the column.
    // For the second row the cell is not compared.
    const std::wstring zshp = FormatSdmi("%.1f", records[0].GetZshp());
    EXPECT_EQ(rows[1], (VRow{L"10101", L"1", L"100", L"13", L"75", L"250", L"250", L"413", L"387", zshp}));
    EXPECT_EQ(VRow(rows[2].begin(), rows[2].begin() + 9),
              (VRow{L"10101", L"1", L"100", L"20", L"25", L"250", L"250", L"-4", L"387"}));

    EXPECT_EQ(processor->stagedFiles, std::vector<std::wstring>{L"urran_sleepers.csv"});
    ASSERT_EQ(processor->context.GetFiles().size(), 1u);
    const VSDMI_FileDescription& file = processor->context.GetFiles().front();
    EXPECT_EQ(file.objectDescription, L"Шпалы в пути");
    EXPECT_EQ(file.objectName, L"urran_sleepers");
    EXPECT_EQ(ColumnNames(file), (std::vector<std::wstring>{L"Direction", L"Way", L"km", L"m", L"sm", L"Zap_shpal1",
                                                            L"Zap_shpal2", L"Ball_l", L"Ball_r", L"Zshp"}));
}

// Loading the list fails on a ride without sleepers, and the writer must cope with that: it logs a
// warning and still creates and stages a file that holds the header alone.
TEST_F(SdmiKaps, NoSleepersIsLoggedAndLeavesTheHeader)
{
    Open();
    EXPECT_FALSE(processor->dataSet->Load(PRM_SLEEPER_LIST));
    const VLogCapture log;
    processor->WriteUrranSleepers();
    EXPECT_EQ(Read(L"urran_sleepers.csv").size(), 1u);
    EXPECT_TRUE(log.Has(LogLevelWarn, L"В файле C4F отсутствуют шпалы"));
    EXPECT_EQ(processor->stagedFiles, std::vector<std::wstring>{L"urran_sleepers.csv"});
}

// A row is written at the first frame whose position rounds to a new metre, with the values of
// that frame. The test checks the choice of frame at the start of the ride, then that no metre is
// repeated and that the exit is left out.
TEST_F(SdmiKaps, MetreTableHasOneRowPerWholeMetre)
{
    Open(
        [](VDataSet& data)
        {
            StoreChannel(data, PRM_TEMP_LEFT, 23.44f);
            data.AddSideway(3500, 3600, SIDEWAY_EXIT);
        });
    processor->temperatureSourceLeft = PRM_TEMP_LEFT;
    processor->temperatureSourceRight = PRM_TEMP_RIGHT; // not in the ride
    ASSERT_TRUE(processor->dataSet->Load(PRM_TEMP_LEFT));
    ASSERT_TRUE(processor->dataSet->Load(PRM_SPEED));
    processor->WriteUrranWm2();

    const std::vector<VRow> rows = Read(L"urran_wm2.csv");
    ASSERT_GT(rows.size(), 1000u);
    EXPECT_EQ(rows[0], (VRow{L"Direction", L"Way", L"km", L"m", L"Pir_l", L"Pir_r", L"N_shab", L"speed", L"Lat", L"Lon",
                             L"Alt"}));
    const VParameter& speed = processor->dataSet->GetParameter(PRM_SPEED);
    // Reads the expected speed from the channel at the frame in question, so a row taken from a
    // neighbouring frame is noticed wherever the speed differs between the two.
    const auto speedAt = [&](double x) { return FormatSdmi("%0.1f", speed.GetItem(FrameAt(x))); };
    // Frames every 0.25 m: 0 m, then 0.5 m (metre 1), 1.5 m (metre 2)…; 9.5 m gives metre 10, 10.5 m metre 11.
    EXPECT_EQ(VRow(rows[1].begin(), rows[1].end() - 3),
              (VRow{L"10101", L"1", L"100", L"0", L"23.4", L"", L"", speedAt(0)}));
    EXPECT_EQ(Position(rows[1]), Gps(*processor, 0));
    EXPECT_EQ(rows[2][3], L"1");
    EXPECT_EQ(rows[2][7], speedAt(0.5));
    EXPECT_EQ(rows[11][3], L"10");
    EXPECT_EQ(rows[11][7], speedAt(9.5));
    // Halves must round up: 9.5 m gives metre 10 and 10.5 m gives metre 11. Rounding halves to the
    // even number would put 10.5 m into metre 10 and shift this row.
    EXPECT_EQ(rows[12][3], L"11");
    EXPECT_EQ(rows[12][7], speedAt(10.5));
    EXPECT_EQ(Position(rows[12]), Gps(*processor, FrameAt(10.5)));
    std::set<std::pair<std::wstring, std::wstring>> seen;
    for (std::size_t i = 1; i < rows.size(); ++i)
    {
        ASSERT_EQ(rows[i].size(), 11u) << i;
        // The insertion reports false for a pair of km and metre that was already seen, which
        // makes a repeated metre fail.
        EXPECT_TRUE(seen.insert({rows[i][2], rows[i][3]}).second) << i;
        const int metre = std::stoi(rows[i][3]);
        EXPECT_FALSE(rows[i][2] == L"103" && metre > 500 && metre < 600) << "on the exit: " << metre;
    }
    // The exit covers 3500 to 3600 m. The metres at its two ends also take in frames outside it
    // and so keep their rows, while those strictly between are absent.
    EXPECT_TRUE(seen.contains({L"103", L"500"}));
    EXPECT_TRUE(seen.contains({L"103", L"600"}));

    EXPECT_EQ(processor->stagedFiles, std::vector<std::wstring>{L"urran_wm2.csv"});
    ASSERT_EQ(processor->context.GetFiles().size(), 1u);
    const VSDMI_FileDescription& file = processor->context.GetFiles().front();
    EXPECT_EQ(file.objectDescription, L"Основные параметры для расчёта КАПС");
    EXPECT_EQ(file.objectName, L"urran_wm2");
    EXPECT_EQ(ColumnNames(file), (std::vector<std::wstring>{L"Direction", L"Way", L"Km", L"m", L"Pir_l", L"Pir_r",
                                                            L"N_shab", L"speed", L"Lat", L"Lon", L"Alt"}));
}

TEST_F(SdmiKaps, ParameterColumnIsEmptyNearACorruptFrame)
{
    // Must come before Open, which writes the ride to the file.
    test.ride.AddCorrupt({PRM_LEVEL, 3000, 3010});
    Open();
    ASSERT_TRUE(processor->dataSet->Load(PRM_LEVEL));
    const VParameter& level = processor->dataSet->GetParameter(PRM_LEVEL);
    // The ends of the corrupt stretch are searched for in the loaded channel, starting ten metres
    // before it, so the test does not depend on how the stretch falls on the frames. First and
    // last are both corrupt frames.
    std::uint64_t first = FrameAt(2990);
    while (first < level.GetCount() && !level.IsCorrupt(first))
        ++first;
    std::uint64_t last = first;
    while (last + 1 < level.GetCount() && level.IsCorrupt(last + 1))
        ++last;
    // The two conditions keep the frames used below valid: last + 9 stays inside the channel and
    // first - 9 cannot wrap below zero. If no corrupt frame was found, first equals the count and
    // the test stops here.
    ASSERT_LT(last, level.GetCount() - 100);
    ASSERT_GT(first, 100u);

    const std::wstring path = test.Staging() + L"values.csv";
    {
        // The block ends the life of the writer before the file is read back.
        VSDMI_CSV file(path);
        // A value within 8 frames of the corrupt stretch is left empty, and one 9 frames away is
        // written again, on either side. That is a margin of two metres at four frames to the
        // metre.
        for (const std::uint64_t frame : {first - 9, first - 8, last + 8, last + 9})
            processor->WriteCsvValue(file, PRM_LEVEL, frame, 2, false, true);
        // The number before the flags is the count of decimals. The first flag ends the line, so
        // this call closes a row of five cells; the second tells whether the parameter is loaded,
        // and with false the cell stays empty although the frame is good.
        processor->WriteCsvValue(file, PRM_LEVEL, 100, 3, true, true);
        processor->WriteCsvValue(file, PRM_LEVEL, 100, 1, false, false);
        processor->WriteCsvValue(file, PRM_LEVEL, level.GetCount(), 1, true, true);
    }
    const std::vector<VRow> rows = ReadCsv(path);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (VRow{FormatSdmi("%0.2f", level.GetItem(first - 9)), L"", L"",
                             FormatSdmi("%0.2f", level.GetItem(last + 9)), FormatSdmi("%0.3f", level.GetItem(100))}));
    // Not loaded, and past the last frame: empty.
    EXPECT_EQ(rows[1], (VRow{L"", L""}));
}

TEST_F(SdmiKaps, UnloadingReleasesEveryCode)
{
    Open();
    // Both loads are asserted, as otherwise the checks at the end would also pass for parameters
    // that were never loaded.
    ASSERT_TRUE(processor->dataSet->Load(PRM_LEVEL));
    ASSERT_TRUE(processor->dataSet->Load(PRM_SPEED));
    processor->UnloadParameters({PRM_LEVEL, PRM_SPEED});
    EXPECT_FALSE(processor->dataSet->IsLoaded(PRM_LEVEL));
    EXPECT_FALSE(processor->dataSet->IsLoaded(PRM_SPEED));
}

// When a file cannot be created the writer throws, and neither the list of staged files nor the
// context may keep a trace of it. For the case of railgap.csv this includes rails.csv, which could
// be created but must not stay registered.
TEST_F(SdmiKaps, FileThatCannotBeCreatedEndsThePart)
{
    Open();
    struct Case
    {
        std::wstring blocked;
        std::function<void(VSDMI_Processor&)> write;
    };
    // The order counts: rails.csv is blocked before the case of railgap.csv, whose call may leave
    // a real rails.csv where the folder would have to be created.
    const std::vector<Case> cases{
        {L"s_zazor.csv", [](VSDMI_Processor& p) { p.WriteSZazor(0); }},
        {L"rails.csv", [](VSDMI_Processor& p) { p.WriteRails(); }},
        {L"railgap.csv", [](VSDMI_Processor& p) { p.WriteRails(); }},
        {L"urran_sleepers.csv", [](VSDMI_Processor& p) { p.WriteUrranSleepers(); }},
        {L"urran_wm2.csv", [](VSDMI_Processor& p) { p.WriteUrranWm2(); }},
    };
    processor->gapSourceLeft = PRM_ZAZOR_LEFT;
    processor->gapSourceRight = PRM_ZAZOR_RIGHT;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(WStringToUtf8(c.blocked));
        // A folder of the file's name stands where the file should go.
        const std::filesystem::path blocked = platform::ToPath(test.Staging()) / platform::ToPath(c.blocked);
        std::filesystem::create_directory(blocked);
        // Emptied for each case, so that the checks after the call speak of this call alone.
        processor->stagedFiles.clear();
        processor->context.Reset();
        try
        {
            c.write(*processor);
            ADD_FAILURE() << "no exception";
        }
        catch (const VSimpleException& e)
        {
            EXPECT_EQ(e.what(), std::wstring(L"Ошибка"));
            EXPECT_EQ(e.GetDetails(), L"Не удалось создать файл " + c.blocked);
        }
        EXPECT_TRUE(processor->stagedFiles.empty());
        EXPECT_TRUE(processor->context.GetFiles().empty());
        // The folder has to go before the next case. If rails.csv stayed blocked, the case of
        // railgap.csv would fail on the wrong file.
        std::filesystem::remove(blocked);
    }
}
