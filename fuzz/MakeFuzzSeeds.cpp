// Writes the seed corpora of the fuzz targets: rides made by the test kit and the files the suite itself writes
// (option files, tag trees, logs, graph descriptions, the database registry), and beside them the inputs of the
// faults that fuzzing found, named after the fault. Run by hand: fuzz_make_seeds fuzz/corpus

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <wx/fileconf.h>
#include <wx/mstream.h>
#include <wx/wfstream.h>

#include "baselib/log/VProgramLog.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/tagtree/VTagTree.h"
#include "c4flib/VBaseDataFile.h"
#include "c4flib/VDataBlock.h"
#include "c4flib/VInmFrame.h"
#include "c4flib/VTagTreeBlock.h"
#include "c4flib/paramdesc/parameters.h"
#include "c4flib/tests/C4fFixtures.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VStationRideImport.h"
#include "calclib/dataset/testkit/RideFileBlocks.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/joints/VComplexJoint.h"
#include "calclib/joints/VFeatureMark.h"
#include "calclib/options/VBuildReportOptions.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/options/VExportOptions.h"
#include "calclib/overstep/VOverstepAnalysis.h"
#include "calclib/overstep/VOverstepCorrectionList.h"
#include "dblib/dbfunc/VRegisteredDatabase.h"
#include "fuzz/VFuzzTempFile.h"
#include "grlib/drawing/VGraphDescription.h"

namespace fs = std::filesystem;
using testkit::VSyntheticRide;

namespace
{
// Writes one seed whole, replacing what an earlier run left there. Missing folders are made first
// because ofstream does not create them, and the binary mode keeps "\r\n" and bytes above 0x7F as
// they are given.
void WriteBytes(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    std::cout << path.string() << ": " << bytes.size() << " bytes\n";
}

// The fuzz block form of FuzzBlock.h: layout byte, entry count or record size, payload.
std::string FuzzBlockBytes(bool tagTree, std::uint32_t field, const std::string& payload)
{
    // WriteFuzzBlock tests bit 0 of this byte alone: 1 makes the next field an entry count, 0
    // makes it a record size.
    std::string bytes(1, tagTree ? '\1' : '\0');
    // The four bytes go out in the machine's own order, and WriteFuzzBlock copies them back the
    // same way. The head is thus five bytes, and a seed with an empty payload behind it would be
    // refused there as too short.
    bytes.append(reinterpret_cast<const char*>(&field), sizeof(field));
    return bytes + payload;
}

// Gives the tree's block form as bytes and, through entries, the count that WriteBlockForm
// returns. The buffer is sized by GetBlockFormSize beforehand, so the tree must not change between
// the two calls.
std::string TagTreeBlockForm(const VTagTree& tree, std::uint64_t& entries)
{
    std::string bytes(tree.GetBlockFormSize(), '\0');
    entries = tree.WriteBlockForm(std::span(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size()));
    return bytes;
}

// Wraps a tree as input for the targets that go through WriteFuzzBlock. The head carries the count
// returned by the writing, not the record count set on the tree; the two can differ widely, as in
// the seed with a record count of 8.4e18.
std::string TagTreeFuzzBlock(const VTagTree& tree)
{
    std::uint64_t entries = 0;
    const std::string payload = TagTreeBlockForm(tree, entries);
    return FuzzBlockBytes(true, static_cast<std::uint32_t>(entries), payload);
}

// A short main-track ride: two kilometres of 100 m with a curve, a frame every 2 m.
VSyntheticRide SmallRide()
{
    // The passport is emptied before the kilometres, the curve, the speeds and the mark are put
    // in. Nearly all ride seeds start from this one ride, so a change here changes them too.
    VSyntheticRide ride;
    ride.ClearPassport();
    ride.SetKilometres(100, {100, 100});
    ride.AddCurve({40, 20, 40, 20, 600, 60, 1});
    ride.AddSpeed({0, 200, 80, 60});
    ride.AddOpMark({100, {6}});
    // Two metres over the 200 m of both kilometres come to about a hundred frames, the length that
    // the numbers in the seeds below count on.
    ride.SetStep(2);
    return ride;
}

// The ride written, then changed through the data set and saved.
void WriteChangedRide(const VSyntheticRide& ride, const fs::path& path, const std::function<void(VDataSet&)>& change)
{
    // The change works on the file at its final place. It has to load a series before editing it
    // and call MarkChanged for each code it edits. A ride that does not open or save throws, and
    // since main catches nothing the run ends there.
    fs::create_directories(path.parent_path());
    ride.Write(path);
    VDataSet dataSet;
    if (!dataSet.Open(platform::ToWide(path), VFileOpenMode::ReadWrite))
        throw std::runtime_error("the ride does not open");
    // The callback runs between Open and Save on the same data set, so its edits are in memory
    // until Save writes them to the file.
    change(dataSet);
    if (!dataSet.Save(L""))
        throw std::runtime_error("the changed ride is not saved");
    std::cout << path.string() << ": " << fs::file_size(path) << " bytes\n";
}

// Turns a load that returns false into an exception, so that a seed is not saved with a series
// that was never there to be changed.
void LoadOrFail(VDataSet& dataSet, std::int32_t code)
{
    if (!dataSet.Load(code))
        throw std::runtime_error("a series does not load");
}

// Builds a measurement file from the fixture's frames, taken in turn and starting over when count
// exceeds InmFrames. Only the eight bytes of the coordinate are replaced, by coord(i) for frame i
// counted over the whole file; the other fields stay as the fixture made them.
std::string Frames(std::uint64_t count, const std::function<double(std::uint64_t)>& coord)
{
    std::string bytes;
    for (std::uint64_t i = 0; i < count; ++i)
    {
        std::string frame = fixture::InmFrameBytes(i % fixture::InmFrames);
        const double c = coord(i);
        std::memcpy(frame.data() + InmFrame::AbsCoord, &c, sizeof c);
        bytes += frame;
    }
    return bytes;
}

// Makes the ride files for the data set, way marker and ride file targets. Each starts from a
// small synthetic ride and departs from it in one respect. Changes that a data set can hold go
// through WriteChangedRide; odd headers and block contents are written into the finished file as
// blocks, below the data set.
void DataSetSeeds(const fs::path& corpus)
{
    const fs::path dataSet = corpus / "data_set_fuzz";
    const fs::path markers = corpus / "way_marker_fuzz";
    const VSyntheticRide ride = SmallRide();
    fs::create_directories(dataSet);
    ride.Write(dataSet / "small_ride.c4f");
    fs::create_directories(markers);
    ride.Write(markers / "small_ride.c4f");

    // Series stored shorter than the coordinate: the overstep lists read them frame by frame.
    WriteChangedRide(ride, dataSet / "series_shorter_than_coordinate.c4f",
                     [](VDataSet& set)
                     {
                         for (std::int32_t code : {PRM_WIDTH, PRM_LEVEL, PRM_PIT_LEFT, PRM_PIT_RIGHT, PRM_RICH_LEFT,
                                                   PRM_RICH_RIGHT, PRM_WEAR_LEFT, PRM_WEAR_RIGHT})
                         {
                             LoadOrFail(set, code);
                             VParameter& series = set.GetParameter(code);
                             // The values are taken before Create, which gives the series its new
                             // length filled with zeros. With 100 frames the series ends up with
                             // the first 50 values, while the coordinate still has 100.
                             const VParameterValues<float> values = series.GetValues();
                             series.Create(values.size() / 2, 0, 0.0f);
                             series.SetValues({values.begin(), values.begin() + values.size() / 2});
                             set.MarkChanged(code);
                         }
                     });
    // A mean step of 10 m gives the SDMI filter too short a kernel; a coordinate that is not a number none.
    VSyntheticRide coarse = SmallRide();
    // Over 200 m this leaves about twenty frames instead of a hundred.
    coarse.SetStep(10);
    coarse.Write(dataSet / "ten_metre_step.c4f");
    WriteChangedRide(ride, dataSet / "last_coordinate_not_a_number.c4f",
                     [](VDataSet& set)
                     {
                         VAbsCoordData& coords = set.GetAbsCoord();
                         // Only the last frame is touched, so the coordinates before it still
                         // ascend by 2 m. The index needs a ride of at least one frame.
                         coords.GetItem(coords.GetCount() - 1) = std::numeric_limits<double>::quiet_NaN();
                         set.MarkChanged(PRM_ABS_COORD);
                     });
    // Coordinates that grow by 2 % a frame: an interpolation search alone degrades to a walk.
    WriteChangedRide(ride, dataSet / "uneven_coordinates.c4f",
                     [](VDataSet& set)
                     {
                         VAbsCoordData& coords = set.GetAbsCoord();
                         // From 1 m the hundredth frame reaches 1.02^99, about 7.1 m. The steps
                         // grow from 0.02 m to about 0.14 m, so a frame's place cannot be told
                         // from the mean step.
                         double x = 1;
                         for (std::uint64_t i = 0; i < coords.GetCount(); ++i, x *= 1.02)
                             coords.GetItem(i) = x;
                         set.MarkChanged(PRM_ABS_COORD);
                     });
    // Every float series recorded as zeros (sensors not fitted), and a coordinate that never advances: both
    // load in time linear in the frames.
    WriteChangedRide(ride, dataSet / "every_series_zero.c4f",
                     [](VDataSet& set)
                     {
                         for (std::int32_t code :
                              {PRM_KURS, PRM_LEVEL, PRM_CURV, PRM_WIDTH, PRM_PIT_LEFT, PRM_PIT_RIGHT, PRM_RICH_LEFT,
                               PRM_RICH_RIGHT, PRM_WEAR_LEFT, PRM_WEAR_RIGHT})
                         {
                             LoadOrFail(set, code);
                             VParameter& series = set.GetParameter(code);
                             // Create with the series' own count keeps its length and sets every
                             // value to zero, so unlike the shortened series it still matches the
                             // coordinate.
                             series.Create(series.GetCount(), 0, 0.0f);
                             set.MarkChanged(code);
                         }
                     });
    WriteChangedRide(ride, dataSet / "coordinate_standing_still.c4f",
                     [](VDataSet& set)
                     {
                         // The frame count stays, but the ride's length from first to last frame
                         // becomes zero, and so does every step.
                         VAbsCoordData& coords = set.GetAbsCoord();
                         for (std::uint64_t i = 0; i < coords.GetCount(); ++i)
                             coords.GetItem(i) = 100;
                         set.MarkChanged(PRM_ABS_COORD);
                     });
    // A coordinate that goes back and forth between two places 7.5 m apart (the last frame between them): the
    // windows of neighbouring frames lie far apart, the whole ride and about half of it in turn.
    WriteChangedRide(ride, dataSet / "coordinate_zig_zag.c4f",
                     [](VDataSet& set)
                     {
                         VAbsCoordData& coords = set.GetAbsCoord();
                         const std::uint64_t n = coords.GetCount();
                         // The test for the last frame comes first, because with 100 frames the
                         // last index, 99, is odd and would otherwise get 107.5. The row then
                         // reads 100, 107.5, 100, and so on, ending in 100, 105.
                         for (std::uint64_t i = 0; i < n; ++i)
                             coords.GetItem(i) = i + 1 == n ? 105.0 : i % 2 == 1 ? 107.5 : 100.0;
                         set.MarkChanged(PRM_ABS_COORD);
                     });
    // A coordinate that starts again every 20 frames (a recorder that counts metres within the kilometre), and one
    // whose every frame lies anywhere in the ride (a damaged file): the windows are found around each frame.
    WriteChangedRide(ride, dataSet / "coordinate_sawtooth.c4f",
                     [](VDataSet& set)
                     {
                         VAbsCoordData& coords = set.GetAbsCoord();
                         // The first 20 frames are the pattern and are never overwritten, as i %
                         // 20 stays below 20. Frame 47, for example, takes the coordinate of frame
                         // 7. At a step of 2 m each restart goes back 38 m.
                         for (std::uint64_t i = 20; i < coords.GetCount(); ++i)
                             coords.GetItem(i) = coords.GetItem(i % 20);
                         set.MarkChanged(PRM_ABS_COORD);
                     });
    WriteChangedRide(ride, dataSet / "coordinate_random.c4f",
                     [](VDataSet& set)
                     {
                         VAbsCoordData& coords = set.GetAbsCoord();
                         // The fixed start value makes the generator give the same numbers on
                         // every run, so making the seeds again does not change this file for a
                         // given standard library.
                         std::mt19937 random(7);
                         // The bounds are read here, before the loop overwrites the first and last
                         // coordinates. They have to ascend, as the distribution requires.
                         std::uniform_real_distribution<double> place(coords.GetItem(0), coords.GetLast());
                         for (std::uint64_t i = 0; i < coords.GetCount(); ++i)
                             coords.GetItem(i) = place(random);
                         set.MarkChanged(PRM_ABS_COORD);
                     });
    // Four float series of 64 Mi records each (honest headers, zstd frames of repeated bytes) beside the ride's
    // hundred frames: refused by their headers, before their 256 MB each are taken.
    {
        const fs::path path = dataSet / "series_longer_than_its_ride.c4f";
        ride.Write(path);
        // Blocks in the file are found by data type, not by parameter code, hence the conversion.
        // 64U << 20 is 67,108,864 records, at four bytes each 268,435,456 bytes.
        for (std::int32_t code : {PRM_LEVEL, PRM_CURV, PRM_WIDTH, PRM_KURS})
            testkit::ReplaceWithZeroSeries(path, GetParameterDataType(code), 64U << 20);
        std::cout << path.string() << ": " << fs::file_size(path) << " bytes\n";
    }
    // A rail-gap block whose record count is far beyond its entries.
    {
        const fs::path path = dataSet / "rail_gap_count_beyond_its_entries.c4f";
        ride.Write(path);
        VBaseDataFile file;
        file.Open(platform::ToWide(path), VFileOpenMode::ReadWrite);
        VTagTree tree;
        tree.SetInt(L"0.zazor", 7);
        // The tree holds one entry, for record 0, yet announces 2^40 records, about 1.1e12. A
        // reader that looped or reserved by the count alone would not come to an end in useful
        // time.
        tree.SetRecordCount(std::int64_t{1} << 40);
        if (!VTagTreeBlock::SaveToDataFile(tree, file, VFeatureMarkList::BlockType))
            throw std::runtime_error("the rail-gap block is not written");
        // Closed before the size is printed, so that the figure is that of the finished file.
        file.Close();
        std::cout << path.string() << ": " << fs::file_size(path) << " bytes\n";
    }
    // A compressed block whose frame yields more than its records hold.
    {
        const fs::path path = corpus / "ride_file_fuzz" / "block_yields_more_than_its_records.c4f";
        fs::create_directories(path.parent_path());
        ride.Write(path);
        VBaseDataFile file;
        file.Open(platform::ToWide(path), VFileOpenMode::ReadWrite);
        // 16,384 floats are 65,536 bytes of data, while the header below declares 4 records of 4
        // bytes, 16 bytes in all. Equal values compress to a small frame, so the seed itself stays
        // short.
        const std::vector<float> values(16384, 1.5f);
        VDataBlock block;
        std::uint64_t position = 0;
        if (!block.Create(GetParameterDataType(PRM_WIDTH_FRONT), VElementType::Float, values.size() * sizeof(float), 4,
                          sizeof(float), 1, VBlockLayout::Records, VBlockCompression::Zstd) ||
            !block.WriteBytes(values.data(), values.size() * sizeof(float), position) || !block.Write(file))
            throw std::runtime_error("the oversized block is not written");
        file.Close();
        std::cout << path.string() << ": " << fs::file_size(path) << " bytes\n";
    }
    // Decoding options holding a byte that CP1251 does not define.
    {
        const fs::path path = dataSet / "options_undefined_cp1251_byte.c4f";
        ride.Write(path);
        VBaseDataFile file;
        file.Open(platform::ToWide(path), VFileOpenMode::ReadWrite);
        // 0x98 is the one code that CP1251 leaves without a character; here it stands in an
        // option's value.
        const std::string text = "\xC2\xCF\xD1=\x98\xCB\n";
        VDataBlock block;
        std::uint64_t position = 0;
        // One record holds the text with its terminating zero: 7 characters make 8 bytes. The
        // length and the record size must both count the zero, as WriteBytes is given text.size()
        // + 1 bytes from c_str().
        if (!block.Create(GetParameterDataType(PRM_OPTIONS), 10, text.size() + 1, 1, text.size() + 1, 0,
                          VBlockLayout::Records, VBlockCompression::Plain) ||
            !block.WriteBytes(text.c_str(), text.size() + 1, position) || !block.Write(file))
            throw std::runtime_error("the options block is not written");
        file.Close();
        std::cout << path.string() << ": " << fs::file_size(path) << " bytes\n";
    }
    // GPS positions far beyond any angle.
    WriteChangedRide(ride, markers / "gps_far_beyond_an_angle.c4f",
                     [](VDataSet& set)
                     {
                         for (std::int32_t code : {PRM_GPS_LATITUDE, PRM_GPS_LONGITUDE})
                         {
                             LoadOrFail(set, code);
                             VDoubleParameter& series = set.GetDoubleParameter(code);
                             // The positions run through 0, 1e286 up to 6e286 and start again
                             // every seven frames. They are finite doubles, so a test for infinity
                             // or NaN does not catch them, yet they fit neither a float nor an
                             // integer.
                             for (std::uint64_t i = 0; i < series.GetCount(); ++i)
                                 series.GetItem(i) = 1e286 * static_cast<double>(i % 7);
                             set.MarkChanged(code);
                         }
                     });
    // A kilometre post mark at a coordinate whose made-up kilometre is the last 32-bit number.
    WriteChangedRide(ride, markers / "km_post_on_the_last_km_number.c4f",
                     [](VDataSet& set)
                     {
                         // At 1000 m a kilometre, 1e13 m would be kilometre 1e10, above the
                         // 2,147,483,647 of a signed 32-bit number. Doubles near 1e13 lie about
                         // 0.002 m apart, so the 2 m steps between frames survive the shift.
                         set.GetAbsCoord().Offset(1e13);
                         set.MarkChanged(PRM_ABS_COORD);
                     });
}

// Writes four measurement files for the station ride import and then runs that import on the first
// of them. This file therefore has to be written before the loop over the targets.
void StationRideSeeds(const fs::path& corpus)
{
    const fs::path folder = corpus / "station_ride_import_fuzz";
    // The measurement fixture's frames at a coordinate that advances by 0.25 m, but for one that is not a number
    // and a jump of 10 m.
    WriteBytes(folder / "measurements.inm", Frames(100,
                                                   [](std::uint64_t i)
                                                   {
                                                       if (i == 50)
                                                           return std::numeric_limits<double>::quiet_NaN();
                                                       // Frame 69 lies at 1017.25 m and frame 70 at 1027.5
                                                       // m: the jump adds its 10 m to the usual step, and
                                                       // all later frames stay shifted.
                                                       return 1000.0 + 0.25 * static_cast<double>(i) +
                                                              (i >= 70 ? 10 : 0);
                                                   }));
    // The last frame lies at 99 × 1e6 m, so a hundred frames span nearly 1e8 m. Anything sized by
    // the span instead of the frame count becomes very large.
    WriteBytes(folder / "span_of_1e8_m.inm", Frames(100, [](std::uint64_t i) { return 1e6 * static_cast<double>(i); }));
    // 1e19 is above the largest signed 64-bit number, about 9.2e18. Doubles of this size lie 2048
    // apart, so the steps of 1e5 are still seen.
    WriteBytes(folder / "coordinates_beyond_1e19.inm",
               Frames(100, [](std::uint64_t i) { return 1e19 + 1e5 * static_cast<double>(i); }));
    // Frames 1, 4, 7 and so on have no number. Of the steps 0 to 1, 1 to 2 and 2 to 3 the first
    // two are not numbers and the third is 0.25 m, so steps of both kinds alternate through the
    // file.
    WriteBytes(
        folder / "steps_not_a_number.inm",
        Frames(100, [](std::uint64_t i)
               { return i % 3 == 1 ? std::numeric_limits<double>::quiet_NaN() : 0.25 * static_cast<double>(i); }));

    // The station ride the import writes, for the data set and its way markers.
    const fs::path inm = folder / "measurements.inm";
    // Both folders are made by DataSetSeeds; nothing in this function creates them.
    for (const fs::path& target :
         {corpus / "data_set_fuzz" / "station_ride.s4f", corpus / "way_marker_fuzz" / "station_ride.s4f"})
    {
        VStationRideFileInfo info;
        info.measurementFile = VFileName(platform::ToWide(inm));
        info.targetFile = VFileName(platform::ToWide(target));
        info.roadCode = L"17";
        info.stationCode = L"2000";
        info.stationName = L"Бологое";
        info.park = L"Чётный";
        info.way = L"3";
        const std::wstring result = ImportMeasurementsToS4F(info, L"ЦНИИ-2");
        // Whether the import worked is judged by the target file. The text it returns is used only
        // to explain a failure.
        if (!fs::exists(target))
            throw std::runtime_error("the station ride is not written: " + WStringToUtf8(result));
        std::cout << target.string() << ": " << fs::file_size(target) << " bytes\n";
    }
}

// Saves a default-constructed T, so the seed is an option file with every option at its default. T
// needs a default constructor and a Save that takes a wide path.
template <class T> void OptionFile(const fs::path& path)
{
    fs::create_directories(path.parent_path());
    T options;
    options.Save(platform::ToWide(path));
    std::cout << path.string() << ": " << fs::file_size(path) << " bytes\n";
}

void OptionSeeds(const fs::path& corpus)
{
    const fs::path folder = corpus / "option_file_fuzz";
    OptionFile<VCalcOptions>(folder / "calcoptions");
    OptionFile<VDetectOptions>(folder / "detectoptions");
    OptionFile<VExportOptions>(folder / "exportoptions");
    OptionFile<VBuildReportOptions>(folder / "buildreportoptions");
    // The undefined byte 0x98 stands once in a comment line and once at the end of a value, so
    // both paths through the reader meet it.
    WriteBytes(folder / "undefined_cp1251_byte", "// \xCE\xE1\xF9\xE8\xE5 : \x98\r\nVPS=\xD6\x98\r\n");
}

// Builds a tree of two records with one entry of each of seven kinds: double, integer, flag,
// string, speeds, time and way coordinate. Keys are the record's index, a dot and the name, as in
// "1.comment"; the indices 0 and 1 agree with the record count of 2. kadrCount has no index, as it
// belongs to the whole tree.
VTagTree EveryKindOfTag()
{
    VTagTree tree;
    tree.SetRecordCount(2);
    tree.SetInt(L"kadrCount", 400);
    for (int i = 0; i < 2; ++i)
    {
        const std::wstring k = std::to_wstring(i);
        tree.SetDouble(k + L".absCoord", 100.5 + i);
        tree.SetInt(k + L".index", 40 + i);
        // False in record 0 and true in record 1, so the seed holds both values.
        tree.SetBool(k + L".corrupt", i == 1);
        tree.SetString(k + L".comment", L"Переезд №" + k);
        tree.SetSpeeds(k + L".speeds", VSpeeds(VSpeed(120), VSpeed(80), VSpeed(60)));
        tree.SetTime(k + L".time", VDateTime(2025, 5, 14, 9, 30, i, 0));
        tree.SetWayCoord(k + L".wayCoord", VWayCoord(101, 250.5f + static_cast<float>(i)));
    }
    return tree;
}

void TagTreeSeeds(const fs::path& corpus)
{
    const fs::path folder = corpus / "tag_tree_fuzz";
    WriteBytes(folder / "every_kind_block.bin", TagTreeFuzzBlock(EveryKindOfTag()));
    fs::create_directories(folder);
    // The same tree in the form that the tree writes to a file by itself, without the five-byte
    // head of the fuzz block.
    EveryKindOfTag().SaveToFile(platform::ToWide(folder / "every_kind_file.bin"));
    std::cout << (folder / "every_kind_file.bin").string() << "\n";
}

// Makes three blocks for the overstep corrections: two default records saved through the list, a
// tree with an enormous record count, and one fixed record of the older layout.
void CorrectionSeeds(const fs::path& corpus)
{
    const fs::path folder = corpus / "overstep_corrections_fuzz";
    VOverstepCorrectionList list;
    for (int i = 0; i < 2; ++i)
        list.Add(boost::shared_ptr<VOverstepAnalysis>(new VOverstepAnalysis()));
    VTagTree tree;
    list.Save(tree);
    WriteBytes(folder / "two_records.bin", TagTreeFuzzBlock(tree));
    VTagTree huge;
    // Still below the signed 64-bit maximum of about 9.22e18, so the count is positive, but
    // doubling it or multiplying it by a record's size overflows.
    huge.SetRecordCount(8'400'000'000'000'000'000);
    WriteBytes(folder / "record_count_8e18.bin", TagTreeFuzzBlock(huge));
    // Layout byte 0 and a record size of 2048 make WriteFuzzBlock divide 2048 by 2048: one record.
    // With the head the seed is 2053 bytes.
    WriteBytes(folder / "legacy_record.bin", FuzzBlockBytes(false, 2048, std::string(2048, '\0')));
}

// Gets the stored form of the joint records by letting the list write them into a scratch ride and
// reading the block's payload back, so the record layout is not repeated here. The inner scope
// closes the ride before it is read.
void ComplexJointSeeds(const fs::path& corpus)
{
    const fs::path folder = corpus / "complex_joint_fuzz";
    const VFuzzTempFile scratch("seeds-joints.c4f", nullptr, 0);
    const fs::path& ride = scratch.Path();
    {
        VBaseDataFile file;
        file.Open(platform::ToWide(ride), VFileOpenMode::Create);
        VComplexJointList list;
        for (std::uint32_t dpp : {1200u, 5400u})
        {
            VComplexJointRecord record;
            record.dpp = dpp;
            record.jointKind = {1, 2};
            record.verticalStep = {0.5f, -1};
            list.storedRecords.push_back(record);
        }
        if (!list.Save(file))
            throw std::runtime_error("the joint records are not written");
        file.Close();
    }
    const auto payloads = testkit::ReadBlockPayloads(ride);
    // The payloads are keyed by data type. at() throws when the ride has no such block, instead of
    // giving an empty payload.
    const std::vector<std::uint8_t>& payload =
        payloads.at(static_cast<std::uint32_t>(GetParameterDataType(PRM_COMPLEX_JOINTS)));
    // The record size goes into the head, and WriteFuzzBlock finds the number of records by
    // dividing the payload's length by it.
    WriteBytes(folder / "two_records.bin",
               FuzzBlockBytes(false, VComplexJointRecord::SIZE, std::string(payload.begin(), payload.end())));
    fs::remove(ride);
}

void LogSeeds(const fs::path& corpus)
{
    const fs::path path = corpus / "ostif_log_fuzz" / "admin_log.log";
    fs::create_directories(path.parent_path());
    // A log left by an earlier run is removed first, so the seed holds just the records written
    // below however often the program runs.
    fs::remove(path);
    VProgramLog log;
    log.Open(platform::ToWide(path), 100);
    log.Write(VLogRecord(L"Программа запущена", 3));
    // This message has a line break of its own, which a reader going line by line must tell from
    // the end of a record.
    log.Write(VLogRecord(L"Ошибка открытия файла\nвторая строка сообщения", 1));
    log.Write(VLogRecord(L"Нет соединения с БД", 2));
    log.Write(VLogRecord(L"SELECT * FROM ADM_DIRECTION", 100));
    log.Write(VLogRecord(L"отладка", 4));
    std::cout << path.string() << ": " << fs::file_size(path) << " bytes\n";
}

// Describes two areas, one with a graph and a tool and one with neither but with a scale method,
// and lets the suite's own writer turn them into XML. The seed thus follows the format whenever
// the writer changes.
void GraphSeeds(const fs::path& corpus)
{
    const fs::path path = corpus / "graph_description_fuzz" / "two_areas.xml";
    fs::create_directories(path.parent_path());
    VGraphDescription description;
    description.SetName(L"Геометрия");
    description.SetGroup(L"Основные");
    VAreaDescription gauge(L"Шаблон");
    gauge.rel_size = 50;
    VStaticGraphDescription width;
    width.name = L"Шаблон";
    gauge.axes.graphs.push_back(width);
    VToolDescription marks;
    marks.name = L"Отметки";
    gauge.axes.tools.push_back(marks);
    description.AddArea(gauge);
    VAreaDescription level(L"Уровень");
    // The second area begins at 50 and takes 50, the same share as the first.
    level.rel_pos = 50;
    level.rel_size = 50;
    level.axes.scale_method = L"Масштаб";
    description.AddArea(level);
    WriteGraphDescription(description, platform::ToWide(path));
    std::cout << path.string() << ": " << fs::file_size(path) << " bytes\n";
}

// Builds the registry in memory and saves it as a configuration file, with each entry in the text
// form that ParseDatabaseString reads.
void RegistrySeeds(const fs::path& corpus)
{
    const fs::path path = corpus / "database_registry_fuzz" / "databases";
    fs::create_directories(path.parent_path());
    fs::remove(path);
    {
        // A configuration read from an empty stream starts without entries and has nothing to do
        // with the user's own settings file. It reaches the disk only through the Save below.
        wxMemoryInputStream empty(nullptr, 0);
        wxFileConfig config(empty);
        VRegisteredDatabase main;
        main.name = L"Основная";
        main.server = L"localhost";
        main.path = L"/var/lib/firebird/data/track.fdb";
        main.ridesFolder = L"/home/velta/rides";
        main.backupWarnDays = 7;
        // Copied after the main entry is filled in, so the archive shares its path, rides folder
        // and backup warning and differs just in the fields set next.
        VRegisteredDatabase archive = main;
        archive.name = L"Архив 2024";
        archive.server = L"";
        archive.checkWarnDays = 30;
        config.Write("Database", wxString(main.GetText()));
        // The target reads "Database" and then Database1, Database2 and on until a number is
        // missing. The numbers must start at 1 without a gap, or the entries after the gap are not
        // read.
        config.Write("Database1", wxString(main.GetText()));
        config.Write("Database2", wxString(archive.GetText()));
        wxFileOutputStream out(platform::ToWide(path));
        config.Save(out);
    }
    std::cout << path.string() << ": " << fs::file_size(path) << " bytes\n";
}
} // namespace

// Makes all the corpora under the given folder, one group after another. An exception from any
// group is not caught, so the run stops at the first failure and the seeds already written stay.
int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: " << argv[0] << " CORPUS_FOLDER\n";
        return 2;
    }
    const fs::path corpus = fs::absolute(argv[1]);
    // Both option sets are declared initialized before any ride is opened, as loads of the data
    // set read them; the defaults apply, since no option file has been read.
    VCalcOptions::SetInitialized();
    VDetectOptions::SetInitialized();
    // Goes before StationRideSeeds, which puts its rides into folders that are created here.
    DataSetSeeds(corpus);
    StationRideSeeds(corpus);
    OptionSeeds(corpus);
    TagTreeSeeds(corpus);
    CorrectionSeeds(corpus);
    ComplexJointSeeds(corpus);
    LogSeeds(corpus);
    GraphSeeds(corpus);
    RegistrySeeds(corpus);
    return 0;
}
