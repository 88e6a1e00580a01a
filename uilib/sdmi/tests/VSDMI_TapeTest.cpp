// The geometry tape of a test-kit ride read back: the records of tape_<km>_<n>.dat and add_tape_<km>_<n>.dat, the
// cells of tapeinfo.csv, the staged files and info.xml's entries, the failures, and the tape duplicates.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <wx/image.h>
#include <wx/mstream.h>

#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/VException.h"
#include "baselib/tagtree/VFieldTags.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/situation/VSidewayList.h"
#include "uilib/common/CaptionedPicture.h"
#include "uilib/sdmi/VSDMI_Processor.h"
#include "uilib/sdmi/tests/SdmiFileReading.h"
#include "uilib/sdmi/tests/SdmiTestRide.h"

namespace
{

// Six fields of two bytes: level, left and right rich, width, left and right pit, in this order.
constexpr std::size_t TAPE_RECORD = 12;
// Eleven fields of two bytes, in the order listed in the side track test.
constexpr std::size_t ADDITIONAL_RECORD = 22;
// The largest 16-bit number marks a field without a value. Real values are therefore held to 32766
// at most, as the rounding test shows.
constexpr std::int16_t NO_VALUE = 32767;

// Field k of record r, big-endian.
std::int16_t Field(const std::string& bytes, std::size_t recordSize, std::uint64_t r, std::size_t k)
{
    // Recalculates the byte position of a field, e.g. record 2, field 3 of the tape is at 2 * 12 +
    // 2 * 3 = 30. Reading with at() makes a file that is too short throw instead of giving a
    // random value.
    const std::size_t at = static_cast<std::size_t>(r) * recordSize + 2 * k;
    const auto high = static_cast<std::uint8_t>(bytes.at(at));
    const auto low = static_cast<std::uint8_t>(bytes.at(at + 1));
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(high << 8 | low));
}

// The value in hundredths, with halves rounded away from zero by lround. It does not limit the
// range, so it suits values up to about 327 in size; the limits are checked with fixed bytes
// instead.
std::int16_t Expected(double value)
{
    return static_cast<std::int16_t>(std::lround(value * 100));
}

// Keeps empty cells, so that the cell numbers stay right: "a;;b" gives three parts, and a text
// that ends in the separator gives an empty last part. The separator must not be empty, or the
// search would not move on.
std::vector<std::string> Split(const std::string& text, const std::string& separator)
{
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (std::size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, from))
    {
        parts.push_back(text.substr(from, at - from));
        from = at + separator.size();
    }
    parts.push_back(text.substr(from));
    return parts;
}

// The files of the sections from firstKm to lastKm of a ride that starts at firstKm. The ride's kilometres 100 to 109
// (104 of 1100 m) each open a section, and its last frame, at 10100 m, lies on km 110 beyond the passport.
std::vector<std::wstring> TapeNames(const char* prefix, std::int32_t firstKm, std::int32_t lastKm)
{
    // The second number counts sections from 0 at firstKm, not from the start of the ride: for 102
    // to 104 the names are tape_102_0, tape_103_1 and tape_104_2.
    std::vector<std::wstring> names;
    for (std::int32_t km = firstKm; km <= lastKm; ++km)
        names.push_back(StringToWString(prefix) + std::to_wstring(km) + L"_" + std::to_wstring(km - firstKm) + L".dat");
    return names;
}

// The channels of the additional tape that the test kit does not write, stored through the data set.
// The reduced wear follows from the PPR vertical and total wear on loading.
constexpr std::int32_t PPR_CODES[] = {PRM_PPR_POD_LEFT,       PRM_PPR_POD_RIGHT, PRM_PPR_IZN_VERT_LEFT,
                                      PRM_PPR_IZN_VERT_RIGHT, PRM_PPR_IZN_LEFT,  PRM_PPR_IZN_RIGHT,
                                      PRM_PPR_NAK_LEFT,       PRM_PPR_NAK_RIGHT};
constexpr std::int32_t REDUCED_WEAR[] = {PRM_REDUCED_WEAR_LEFT, PRM_REDUCED_WEAR_RIGHT};

class SdmiTape : public testing::Test
{
protected:
    void Open(const std::function<void(VDataSet&)>& change = {})
    {
        test.Write(change);
        processor = std::make_unique<VSDMI_Processor>(test.Path(), test.Output());
        processor->stagingFolder = test.Staging();
    }

    // A width code of 0 stands for the automatic choice, which needs both gauges, front and back,
    // beside the speed. An ASSERT here leaves only this helper and not the test that called it.
    void LoadTape(std::int32_t widthCode)
    {
        std::vector<std::int32_t> codes{PRM_LEVEL,    PRM_RICH_LEFT, PRM_RICH_RIGHT,
                                        PRM_PIT_LEFT, PRM_PIT_RIGHT, PRM_SPEED};
        if (widthCode == 0)
            codes.insert(codes.end(), {PRM_WIDTH_FRONT, PRM_WIDTH_BACK});
        else
            codes.push_back(widthCode);
        for (std::int32_t code : codes)
        {
            ASSERT_TRUE(processor->dataSet->Load(code)) << code;
        }
    }

    // Reads from the processor's present staging folder, so a test that redirects the folder has
    // to set it back before reading.
    std::string Staged(const std::wstring& name) const { return ReadStagedBytes(processor->stagingFolder + name); }

    VDataSet& Data() { return *processor->dataSet; }

    SdmiTestRide test;
    std::unique_ptr<VSDMI_Processor> processor;
};

} // namespace

TEST_F(SdmiTape, RecordsHoldTheHundredthsOfTheChannelsOneFilePerKilometre)
{
    // Marked before Open so that the written file has it. Only the left pit is corrupt, which
    // shows that a bad channel blanks its own field and not the whole record.
    test.ride.AddCorrupt({PRM_PIT_LEFT, 500, 510});
    Open();
    LoadTape(PRM_WIDTH);
    processor->ProcessTape(PRM_WIDTH);

    std::vector<std::wstring> expected;
    // Eleven files for ten kilometres: the last frame, at 10100 m, falls on km 110 and opens a
    // section of its own.
    for (const std::wstring& name : TapeNames("tape_", 100, 110))
        expected.push_back(name);
    expected.push_back(L"tapeinfo.csv");
    EXPECT_EQ(processor->stagedFiles, expected);

    // Every frame in order across the files, every field from its channel.
    std::uint64_t frame = 0;
    const std::uint64_t frames = Data().GetFrameCount();
    const std::int32_t codes[] = {PRM_LEVEL, PRM_RICH_LEFT, PRM_RICH_RIGHT, PRM_WIDTH, PRM_PIT_LEFT, PRM_PIT_RIGHT};
    for (const std::wstring& name : TapeNames("tape_", 100, 110))
    {
        const std::string bytes = Staged(name);
        ASSERT_EQ(bytes.size() % TAPE_RECORD, 0u) << WStringToUtf8(name);
        const std::uint64_t records = bytes.size() / TAPE_RECORD;
        // The first frame of each file must lie at metre 0 of its kilometre. Since frame runs on
        // across the files, this also checks that the file before ended at the right place.
        EXPECT_EQ(Data().GetAprinfo().GetWayCoord(Data().GetAbsCoord().GetItem(frame)).m, 0.f);
        for (std::uint64_t r = 0; r < records; ++r, ++frame)
            for (std::size_t k = 0; k < 6; ++k)
            {
                const VParameter& p = Data().GetParameter(codes[k]);
                // The width is stored as the deviation from 1520, the other channels as they are.
                // A corrupt frame gives the mark whatever its number is.
                const std::int16_t value =
                    p.IsCorrupt(frame) ? NO_VALUE : Expected(p.GetItem(frame) - (codes[k] == PRM_WIDTH ? 1520 : 0));
                // Stops at the first difference, since one shifted record would otherwise report
                // thousands of failures.
                ASSERT_EQ(Field(bytes, TAPE_RECORD, r, k), value) << WStringToUtf8(name) << " " << r << " " << k;
            }
    }
    // Together with the running count this shows that no frame is lost or written twice at the
    // borders of the files.
    EXPECT_EQ(frame, frames);
    // Four frames a metre: 1000 m give 4000 records and the 1100 m of km 104 give 4400.
    EXPECT_EQ(Staged(L"tape_100_0.dat").size(), 4000 * TAPE_RECORD);
    EXPECT_EQ(Staged(L"tape_104_4.dat").size(), 4400 * TAPE_RECORD);

    // PIT_LEFT is corrupt at 505 m, LEVEL is not.
    const std::uint64_t corrupt = test.ride.GetFrame(505);
    // This file starts at frame 0, so the frame number serves directly as the record number.
    const std::string first = Staged(L"tape_100_0.dat");
    EXPECT_EQ(Field(first, TAPE_RECORD, corrupt, 4), NO_VALUE);
    EXPECT_EQ(Field(first, TAPE_RECORD, corrupt, 0), Expected(Data().GetParameter(PRM_LEVEL).GetItem(corrupt)));
    EXPECT_NE(Field(first, TAPE_RECORD, corrupt, 5), NO_VALUE);
}

// Fixed bytes are compared here instead of Expected, so byte order, rounding and limits are
// checked independently of the helpers.
TEST_F(SdmiTape, ValuesRoundHalfAwayFromZeroBigEndian)
{
    Open();
    LoadTape(PRM_WIDTH);
    struct Case
    {
        std::int32_t code;
        float value;
        std::uint8_t high;
        std::uint8_t low;
    };
    // Worked cases: 1521.25 - 1520 gives 125, or 0x007D; -1.5 gives -150, or 0xFF6A; -0.125 gives
    // -12.5, rounded to -13, or 0xFFF3. At the limits 400 would be 40000 and is held at 32766, one
    // below the mark for no value, while -400 is held at -32768.
    const Case cases[] = {
        {PRM_WIDTH, 1520, 0x00, 0x00},    {PRM_WIDTH, 1521.25f, 0x00, 0x7D}, {PRM_LEVEL, -1.5f, 0xFF, 0x6A},
        {PRM_LEVEL, -0.125f, 0xFF, 0xF3}, {PRM_RICH_LEFT, 400, 0x7F, 0xFE},  {PRM_RICH_RIGHT, -400, 0x80, 0x00},
    };
    // The field of each case, parallel to the list above: width is field 3, level 0, left rich 1
    // and right rich 2.
    const std::size_t field[] = {3, 3, 0, 0, 1, 2};
    // Each case gets its own frame from 10 to 15, so two cases for one channel do not overwrite
    // each other. The values are set in the loaded data, after LoadTape, which would otherwise
    // replace them.
    for (std::size_t i = 0; i < std::size(cases); ++i)
        Data().GetParameter(cases[i].code).GetItem(10 + i) = cases[i].value;
    processor->ProcessTape(PRM_WIDTH);
    const std::string bytes = Staged(L"tape_100_0.dat");
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        const std::size_t at = (10 + i) * TAPE_RECORD + 2 * field[i];
        EXPECT_EQ(static_cast<std::uint8_t>(bytes.at(at)), cases[i].high) << i;
        EXPECT_EQ(static_cast<std::uint8_t>(bytes.at(at + 1)), cases[i].low) << i;
    }
}

TEST_F(SdmiTape, AutomaticWidthFollowsTheSpeedAtTheFirstWrittenFrame)
{
    // The two gauges get different values, so the number in the file tells which was used: at 500
    // m the front gives 100 hundredths and the back 200.
    test.ride.AddChannel(PRM_WIDTH_FRONT, 1);
    test.ride.AddChannel(PRM_WIDTH_BACK, 2);
    Open();
    LoadTape(0);
    // The first part relies on a moving start; with a speed of 0 at frame 0 the front gauge would
    // be chosen.
    ASSERT_GT(Data().GetParameter(PRM_SPEED).GetItem(0), 0);
    const std::uint64_t straight = test.ride.GetFrame(500);
    processor->ProcessTape(0);
    EXPECT_EQ(Field(Staged(L"tape_100_0.dat"), TAPE_RECORD, straight, 3),
              Expected(Data().GetParameter(PRM_WIDTH_BACK).GetItem(straight) - 1520));
    EXPECT_EQ(Field(Staged(L"tape_100_0.dat"), TAPE_RECORD, straight, 3), 200);

    // A standing start chooses the front gauge for the whole ride, though the car moves afterwards.
    Data().GetParameter(PRM_SPEED).GetItem(0) = 0;
    // The list would otherwise keep the names of the first run. The files themselves are written
    // again under the same names.
    processor->stagedFiles.clear();
    processor->ProcessTape(0);
    // Checked at frame 0 and again at 500 m, where the car is moving, so a choice made anew for
    // every frame would fail.
    for (const std::uint64_t frame : {std::uint64_t{0}, straight})
        EXPECT_EQ(Field(Staged(L"tape_100_0.dat"), TAPE_RECORD, frame, 3),
                  Expected(Data().GetParameter(PRM_WIDTH_FRONT).GetItem(frame) - 1520));
    EXPECT_EQ(Field(Staged(L"tape_100_0.dat"), TAPE_RECORD, straight, 3), 100);
}

TEST_F(SdmiTape, TapeinfoHasOneRowPerTapeFileAndInfoXmlDescribesThem)
{
    Open();
    LoadTape(PRM_WIDTH);
    processor->ProcessTape(PRM_WIDTH);

    const std::string text = Staged(L"tapeinfo.csv");
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    // The final line end is cut off first, otherwise Split would add an empty last line. What
    // remains is the header and eleven rows.
    std::vector<std::string> lines = Split(text.substr(0, text.size() - 2), "\r\n");
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[0], "Direction;Way;num;Km;m;sm;deltaT;normw;iscoord;nextnum;fname;Lat;Lon;Alt");
    for (std::size_t row = 0; row < 11; ++row)
    {
        const std::vector<std::string> cells = Split(lines[row + 1], ";");
        ASSERT_EQ(cells.size(), 14u) << lines[row + 1];
        // A row's number and its kilometre run side by side: row 4 is km 104, names tape_104_4.dat
        // and has 5 as nextnum. The last row names a next number too, though no row follows it.
        const std::string km = std::to_string(100 + row);
        const std::vector<std::string> expected{"10101",
                                                "1",
                                                std::to_string(row),
                                                km,
                                                "0",
                                                "0",
                                                "25.0",
                                                "1520",
                                                "",
                                                std::to_string(row + 1),
                                                "tape_" + km + "_" + std::to_string(row) + ".dat"};
        EXPECT_EQ(std::vector<std::string>(cells.begin(), cells.begin() + 11), expected);
        // The GPS position of the section's first frame, in degrees.
        const VGpsRecord gps = Data().GetGpsFlags(test.ride.GetFrame(row < 5 ? row * 1000.0 : row * 1000.0 + 100));
        // The data set holds radians and the table degrees. Sections from km 105 on start 100 m
        // later than their number suggests, because km 104 is longer; row 5, for example, starts
        // at 5100 m.
        EXPECT_NEAR(std::stod(cells[11]), gps.latitude * 180 / M_PI, 1e-6);
        EXPECT_NEAR(std::stod(cells[12]), gps.longitude * 180 / M_PI, 1e-6);
        // A latitude left in radians would be near 1, so this bound catches a lost conversion even
        // if both sides of the comparison above had it.
        EXPECT_GT(std::stod(cells[11]), 55);
    }

    const std::vector<VSDMI_FileDescription>& files = processor->context.GetFiles();
    // Only the table is described column by column; the tape files are listed as file blocks under
    // their kilometre instead.
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].fileName, L"tapeinfo.csv");
    EXPECT_EQ(files[0].objectDescription, L"файл описания участков данных ГРК");
    EXPECT_EQ(files[0].objectName, L"tapeinfo");
    std::vector<std::wstring> columns;
    for (const VSDMI_Column& column : files[0].columns)
        columns.push_back(column.name);
    EXPECT_EQ(columns, (std::vector<std::wstring>{L"Direction", L"Way", L"num", L"Km", L"m", L"sm", L"deltaT", L"normw",
                                                  L"iscoord", L"nextnum", L"fname", L"Lat", L"Lon", L"Alt"}));
    EXPECT_EQ(files[0].columns[0].description, L"Направление/Станция");

    const auto& blocks = processor->context.GetFileBlocks();
    ASSERT_EQ(blocks.size(), 11u);
    for (std::int32_t km = 100; km <= 110; ++km)
    {
        // One entry per kilometre as long as there is no additional tape; with it there are two.
        ASSERT_EQ(blocks.at(km).size(), 1u);
        const VSDMI_FileBlockEntry& entry = blocks.at(km)[0];
        EXPECT_EQ(entry.name, L"tape_" + std::to_wstring(km) + L"_" + std::to_wstring(km - 100) + L".dat");
        EXPECT_EQ(entry.object, L"Файл параметров ГРК");
        EXPECT_EQ(entry.extension, L"dat");
        EXPECT_EQ(entry.type, L"Данные");
    }
}

TEST_F(SdmiTape, RepairRangeLimitsTheSectionsToItsKilometres)
{
    Open();
    LoadTape(PRM_WIDTH);
    // The range begins at 102:500 and ends at 104:200, in the middle of kilometres, to show that
    // the metres have no effect on the sections.
    processor->repair = {true, 102, 500, 104, 200};
    processor->ProcessTape(PRM_WIDTH);
    std::vector<std::wstring> expected = TapeNames("tape_", 102, 104);
    expected.push_back(L"tapeinfo.csv");
    EXPECT_EQ(processor->stagedFiles, expected);
    // Only kilometres count: the whole of km 102 and of km 104.
    EXPECT_EQ(Staged(L"tape_102_0.dat").size(), 4000 * TAPE_RECORD);
    EXPECT_EQ(Staged(L"tape_104_2.dat").size(), 4400 * TAPE_RECORD);
    const std::string first = Staged(L"tape_102_0.dat");
    // Km 102 starts at 2000 m. The first record must be that frame and not the one at 2500 m where
    // the repair begins.
    const std::uint64_t start = test.ride.GetFrame(2000);
    EXPECT_EQ(Field(first, TAPE_RECORD, 0, 0), Expected(Data().GetParameter(PRM_LEVEL).GetItem(start)));
}

TEST_F(SdmiTape, SideTrackFramesHoldNoValueInBothFiles)
{
    // These two channels serve as the wear of the additional tape and must be in the ride file
    // before it is opened.
    for (std::int32_t code : {PRM_PPR_IZN_INT_LEFT, PRM_PPR_IZN_INT_RIGHT})
        test.ride.AddChannel(code, 0);
    Open(
        [this](VDataSet& data)
        {
            // The side track covers 3500 to 3600 m, well inside km 103, so the same file has
            // frames on it and off it.
            data.AddSideway(3500, 3600, SIDEWAY_EXIT);
            data.MarkChanged(PRM_SIDEWAYS);
            // Every channel gets a different constant, from 1.25 up to 8.25, so that two fields in
            // the wrong places cannot go unnoticed.
            float value = 1.25f;
            for (std::int32_t code : PPR_CODES)
            {
                data.GetParameter(code).Create(test.ride.GetFrameCount(), 0, value);
                data.MarkChanged(code);
                value += 1;
            }
        });
    // The processor has to find the side track by itself on opening; without this flag the check
    // of blank records would prove nothing.
    ASSERT_TRUE(processor->hasSideways);
    LoadTape(PRM_WIDTH);
    for (std::int32_t code : PPR_CODES)
        ASSERT_TRUE(Data().Load(code)) << code;
    // Loaded after the PPR channels because the reduced wear is worked out from them. The data
    // set's last error is added to the message.
    for (std::int32_t code : REDUCED_WEAR)
        ASSERT_TRUE(Data().Load(code)) << code << " " << WStringToUtf8(Data().GetLastError());
    ASSERT_TRUE(Data().Load(PRM_PPR_IZN_INT_LEFT));
    ASSERT_TRUE(Data().Load(PRM_PPR_IZN_INT_RIGHT));
    // The additional tape and its wear channels are chosen by hand here, before ProcessTape, which
    // takes them from these fields.
    processor->hasAdditionalTape = true;
    processor->wearCodeLeft = PRM_PPR_IZN_INT_LEFT;
    processor->wearCodeRight = PRM_PPR_IZN_INT_RIGHT;
    processor->ProcessTape(PRM_WIDTH);

    std::vector<std::wstring> expected;
    const std::vector<std::wstring> tapes = TapeNames("tape_", 100, 110);
    const std::vector<std::wstring> additional = TapeNames("add_tape_", 100, 110);
    // The two kinds of file alternate, tape first and additional tape second, and share the
    // kilometre's entry list. The table is listed after all of them.
    for (std::size_t k = 0; k < tapes.size(); ++k)
    {
        expected.push_back(tapes[k]);
        expected.push_back(additional[k]);
        EXPECT_EQ(processor->context.GetFileBlocks().at(100 + static_cast<std::int32_t>(k)).size(), 2u);
    }
    expected.push_back(L"tapeinfo.csv");
    EXPECT_EQ(processor->stagedFiles, expected);

    const std::string tape = Staged(L"tape_103_3.dat");
    const std::string add = Staged(L"add_tape_103_3.dat");
    // Both files must have the same number of records, since record r of one belongs to the same
    // frame as record r of the other.
    ASSERT_EQ(add.size() / ADDITIONAL_RECORD, tape.size() / TAPE_RECORD);
    ASSERT_EQ(add.size() % ADDITIONAL_RECORD, 0u);
    const std::uint64_t kmStart = test.ride.GetFrame(3000);
    // Record numbers count from the start of the file, so the first frame of km 103 is taken off:
    // 3550 m is 550 m into the kilometre, or record 2200.
    const std::uint64_t onSideway = test.ride.GetFrame(3550) - kmStart;
    const std::uint64_t offSideway = test.ride.GetFrame(3200) - kmStart;
    for (std::size_t k = 0; k < 6; ++k)
        EXPECT_EQ(Field(tape, TAPE_RECORD, onSideway, k), NO_VALUE) << k;
    // On a side track all fields are blank, although none of these channels is corrupt there.
    for (std::size_t k = 0; k < 11; ++k)
        EXPECT_EQ(Field(add, ADDITIONAL_RECORD, onSideway, k), NO_VALUE) << k;
    EXPECT_NE(Field(tape, TAPE_RECORD, offSideway, 0), NO_VALUE);

    // The additional channels in their order: the PPR pair, the PPR vertical pair, the wear, the reduced wear,
    // the inclination and the speed.
    const std::int32_t order[] = {PRM_PPR_POD_LEFT,
                                  PRM_PPR_POD_RIGHT,
                                  PRM_PPR_IZN_VERT_LEFT,
                                  PRM_PPR_IZN_VERT_RIGHT,
                                  PRM_PPR_IZN_INT_LEFT,
                                  PRM_PPR_IZN_INT_RIGHT,
                                  PRM_REDUCED_WEAR_LEFT,
                                  PRM_REDUCED_WEAR_RIGHT,
                                  PRM_PPR_NAK_LEFT,
                                  PRM_PPR_NAK_RIGHT,
                                  PRM_SPEED};
    for (std::size_t k = 0; k < 11; ++k)
        EXPECT_EQ(Field(add, ADDITIONAL_RECORD, offSideway, k),
                  Expected(Data().GetParameter(order[k]).GetItem(kmStart + offSideway)))
            << k;
    // A fixed number beside the computed ones: the first channel was filled with 1.25, which gives
    // 125 hundredths.
    EXPECT_EQ(Field(add, ADDITIONAL_RECORD, offSideway, 0), 125);
}

TEST_F(SdmiTape, FilesThatCannotBeCreated)
{
    Open();
    LoadTape(PRM_WIDTH);

    // No tapeinfo.csv: nothing is written.
    const std::wstring staging = processor->stagingFolder;
    // The error names tapeinfo.csv, so the table is opened before the first tape file and a bad
    // folder is noticed before anything is listed.
    processor->stagingFolder = staging + L"missing/";
    try
    {
        processor->ProcessTape(PRM_WIDTH);
        ADD_FAILURE() << "no exception";
    }
    catch (const VSimpleException& e)
    {
        EXPECT_EQ(e.what(), L"Ошибка");
        EXPECT_EQ(e.GetDetails(), L"Не удалось создать файл tapeinfo.csv");
    }
    EXPECT_TRUE(processor->stagedFiles.empty());
    EXPECT_TRUE(processor->context.GetFileBlocks().empty());

    // A tape file in the way: the files before it stay listed, tapeinfo.csv is not described.
    processor->stagingFolder = staging;
    // A directory with the name of the third file makes creating that file fail, while the rest of
    // the folder stays writable.
    std::filesystem::create_directory(platform::ToPath(staging) / "tape_102_2.dat");
    try
    {
        processor->ProcessTape(PRM_WIDTH);
        ADD_FAILURE() << "no exception";
    }
    catch (const VSimpleException& e)
    {
        // The message has the general name tape.dat, not the name of the file that failed.
        EXPECT_EQ(e.GetDetails(), L"Не удалось создать файл tape.dat");
    }
    // A file is listed once it has been created: km 100 and 101 are there, km 102 is not, and the
    // table is missing because the run broke off.
    EXPECT_EQ(processor->stagedFiles, TapeNames("tape_", 100, 101));
    // The last file before the failure is complete on disk, not cut short by the exception.
    EXPECT_EQ(Staged(L"tape_101_1.dat").size(), 4000 * TAPE_RECORD);
    EXPECT_TRUE(processor->context.GetFiles().empty());
}

// Unlike a tape file, the additional file is optional: the failure is logged, its kilometre goes
// on without it, and the next kilometre tries again.
TEST_F(SdmiTape, AnAdditionalFileThatCannotBeCreatedIsLeftOut)
{
    Open(
        [this](VDataSet& data)
        {
            for (std::int32_t code : PPR_CODES)
            {
                data.GetParameter(code).Create(test.ride.GetFrameCount(), 0, 2.f);
                data.MarkChanged(code);
            }
        });
    LoadTape(PRM_WIDTH);
    for (std::int32_t code : PPR_CODES)
        ASSERT_TRUE(Data().Load(code)) << code;
    for (std::int32_t code : REDUCED_WEAR)
        ASSERT_TRUE(Data().Load(code)) << code;
    ASSERT_TRUE(Data().Load(PRM_WEAR_LEFT));
    ASSERT_TRUE(Data().Load(PRM_WEAR_RIGHT));
    processor->hasAdditionalTape = true;
    // Here the ordinary wear channels are used, while the side track test takes the PPR ones; both
    // go into fields 4 and 5.
    processor->wearCodeLeft = PRM_WEAR_LEFT;
    processor->wearCodeRight = PRM_WEAR_RIGHT;
    std::filesystem::create_directory(platform::ToPath(processor->stagingFolder) / "add_tape_100_0.dat");
    const VLogCapture log;
    processor->ProcessTape(PRM_WIDTH);
    EXPECT_TRUE(log.Has(LogLevelError, L"Ошибка: Не удалось создать файл add_tape.dat"));
    const std::vector<std::wstring>& staged = processor->stagedFiles;
    // Guards the three fixed indexes below, which would read past the end of a shorter list.
    ASSERT_GE(staged.size(), 3u);
    EXPECT_EQ(staged[0], L"tape_100_0.dat");
    EXPECT_EQ(staged[1], L"tape_101_1.dat");
    EXPECT_EQ(staged[2], L"add_tape_101_1.dat");
    EXPECT_EQ(processor->context.GetFileBlocks().at(100).size(), 1u);
    EXPECT_EQ(Staged(L"add_tape_101_1.dat").size(), 4000 * ADDITIONAL_RECORD);
    // Record 7 of km 101 is frame 4007, because km 100 takes the first 4000. The failed file must
    // not shift the frames of the later ones.
    EXPECT_EQ(Field(Staged(L"add_tape_101_1.dat"), ADDITIONAL_RECORD, 7, 4),
              Expected(Data().GetParameter(PRM_WEAR_LEFT).GetItem(4007)));
}

namespace
{

// The block form of a tag tree whose entries are pictures: key, then the picture field.
class VPictureTreeBytes
{
public:
    // The fields must be put in exactly this order, as the reader has nothing but the tags and the
    // order to go by. The picture's index, coordinate and type follow its tag without tags of
    // their own.
    void Add(const std::wstring& key, const VPicture& picture)
    {
        Text(key);
        Put(VFieldTag::Picture);
        Put(picture.index);
        Put(picture.coordinate);
        Put(picture.type);
        Text(picture.comment);
        Put(VFieldTag::DateTime);
        // The date is eight 16-bit numbers, all left at zero because the test does not look at it.
        for (int i = 0; i < 8; ++i)
            Put(std::uint16_t{0});
        Put(VFieldTag::Bytes);
        // The cast matters: Put writes as many bytes as its argument has, and the length has to
        // take 32 bits.
        Put(static_cast<std::uint32_t>(picture.data.size()));
        bytes.insert(bytes.end(), picture.data.begin(), picture.data.end());
        ++count;
    }

    // The number of entries is not part of the bytes and is handed over separately, so Add has to
    // keep count in step with them.
    VTagTree Tree() const
    {
        VTagTree tree;
        EXPECT_TRUE(tree.ReadBlockForm(bytes, count));
        return tree;
    }

private:
    // Copies the value as it lies in memory, in the byte order of the machine. The type of the
    // argument decides the number of bytes, which makes it part of the format.
    template <class T> void Put(T value)
    {
        const auto* p = reinterpret_cast<const std::uint8_t*>(&value);
        bytes.insert(bytes.end(), p, p + sizeof value);
    }
    // The length is that of the UTF-8 bytes, not of the characters, and no terminating zero
    // follows.
    void Text(const std::wstring& text)
    {
        const std::string utf8 = WStringToUtf8(text);
        Put(VFieldTag::Utf8Text);
        Put(static_cast<std::uint32_t>(utf8.size()));
        bytes.insert(bytes.end(), utf8.begin(), utf8.end());
    }

    std::vector<std::uint8_t> bytes;
    std::uint64_t count = 0;
};

// Makes a picture of one plain colour in the given format. Its green of 160 can be found again
// after scaling and JPEG compression. The name goes into the comment and need not fit the format.
VPicture Encoded(int width, int height, wxBitmapType type, const std::wstring& name)
{
    // The image handlers have to be registered before SaveFile, which cannot encode a format
    // without its handler.
    RegisterPictureHandlers();
    wxImage image(width, height);
    image.SetRGB(wxRect(0, 0, width, height), 30, 160, 90);
    wxMemoryOutputStream out;
    EXPECT_TRUE(image.SaveFile(out, type));
    VPicture picture;
    picture.index = 0;
    picture.comment = name;
    // CopyTo writes into memory that must already be there, so the buffer gets its size first.
    picture.data.resize(out.GetSize());
    out.CopyTo(picture.data.data(), picture.data.size());
    return picture;
}

} // namespace

TEST_F(SdmiTape, TapeDuplicatesOfTheRepairKilometres)
{
    VPictureTreeBytes stored;
    // The kilometre is the last part of the key. The set has a wide, a tall and a square picture,
    // PNG and JPEG, and a name ending in .dat; 102 is missing on purpose and 107 lies outside the
    // repair.
    stored.Add(L"grkfpo.tapedup.101", Encoded(1000, 500, wxBITMAP_TYPE_PNG, L"tape101.png"));
    stored.Add(L"grkfpo.tapedup.103", Encoded(500, 1000, wxBITMAP_TYPE_JPEG, L"tape103.jpg"));
    stored.Add(L"grkfpo.tapedup.104", Encoded(300, 300, wxBITMAP_TYPE_PNG, L"tape104.dat"));
    stored.Add(L"grkfpo.tapedup.107", Encoded(300, 300, wxBITMAP_TYPE_PNG, L"tape107.png"));
    const VTagTree tree = stored.Tree();
    Open(
        [&tree](VDataSet& data)
        {
            data.GetRepairEstimation().tree = tree;
            data.MarkChanged(PRM_REPAIR_ESTIMATION);
        });
    ASSERT_TRUE(Data().Load(PRM_REPAIR_ESTIMATION));
    // Takes kilometres 101 to 104. Three have a picture, and the missing 102 is logged without
    // stopping the others.
    processor->repair = {true, 101, 0, 104, 500};
    const VLogCapture log;
    processor->WriteTapeDuplicates();

    EXPECT_EQ(processor->stagedFiles,
              (std::vector<std::wstring>{L"tapedup_101.jpg", L"tapedup_103.jpg", L"tapedup_104.jpg"}));
    EXPECT_TRUE(log.Has(LogLevelError, L"Отсутствует графический дубликат ленты для 102 км"));
    struct Size
    {
        const wchar_t* name;
        int width;
        int height;
    };
    // The longer side becomes 2000 and the proportions stay: 1000 x 500 gives 2000 x 1000, and 300
    // x 300 gives 2000 x 2000.
    for (const Size& size : {Size{L"tapedup_101.jpg", 2000, 1000}, Size{L"tapedup_103.jpg", 1000, 2000},
                             Size{L"tapedup_104.jpg", 2000, 2000}})
    {
        const std::string bytes = Staged(size.name);
        ASSERT_GT(bytes.size(), 2u);
        // FF D8 opens every JPEG file, so this shows that the PNG pictures were really converted
        // and not just renamed.
        EXPECT_EQ(bytes.substr(0, 2), "\xFF\xD8");
        wxImage back;
        ASSERT_TRUE(back.LoadFile(wxString(processor->stagingFolder + size.name), wxBITMAP_TYPE_JPEG));
        EXPECT_EQ(back.GetWidth(), size.width);
        EXPECT_EQ(back.GetHeight(), size.height);
        // JPEG is lossy, so the colour may differ a little from the 160 that was painted.
        EXPECT_NEAR(back.GetGreen(size.width / 2, size.height / 2), 160, 8);
    }
    const auto& blocks = processor->context.GetFileBlocks();
    ASSERT_EQ(blocks.size(), 3u);
    const VSDMI_FileBlockEntry& entry = blocks.at(103).at(0);
    EXPECT_EQ(entry.name, L"tapedup_103.jpg");
    EXPECT_EQ(entry.object, L"Файл дубликатов лент ГРК");
    EXPECT_EQ(entry.extension, L"jpg");
    EXPECT_EQ(entry.type, L"Изображение");

    // Without a repair range the ride's own kilometres: 107 among them.
    processor->repair.set = false;
    processor->stagedFiles.clear();
    processor->WriteTapeDuplicates();
    EXPECT_EQ(processor->stagedFiles, (std::vector<std::wstring>{L"tapedup_101.jpg", L"tapedup_103.jpg",
                                                                 L"tapedup_104.jpg", L"tapedup_107.jpg"}));
}

TEST_F(SdmiTape, ClearedNextCoordinateLeavesItOutOfInfoXml)
{
    Open();
    VSDMI_ExportContext& context = processor->context;
    // Both values are filled in first, so that their absence later is the work of ClearNextCoord
    // and not of a header that was empty anyway.
    context.header.km_next = L"101";
    context.header.m_next = L"250";
    const std::wstring path = processor->stagingFolder + L"info.xml";
    context.WriteInfoXml(L"grk", path);
    EXPECT_NE(ReadStagedBytes(path).find("<km_next>101</km_next>"), std::string::npos);
    context.ClearNextCoord();
    EXPECT_TRUE(context.header.km_next.empty());
    EXPECT_TRUE(context.header.m_next.empty());
    // Written to the same path again, so the second reading must show the new content with nothing
    // left of the first.
    context.WriteInfoXml(L"grk", path);
    const std::string xml = ReadStagedBytes(path);
    // Searched without brackets, so an empty element would be found as well. The name m_next is
    // also part of km_next, so the next check covers both.
    EXPECT_EQ(xml.find("km_next"), std::string::npos);
    EXPECT_EQ(xml.find("m_next"), std::string::npos);
    // Shows that the rest of the header is still written and only the next coordinate is gone.
    EXPECT_NE(xml.find("<km_begin>"), std::string::npos);
}
