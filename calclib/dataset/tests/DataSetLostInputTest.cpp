// The edits and computations that a ride keeps, run on a ride with one damaged block after another and saved: the
// damaged block is never written over, and every block the edit writes is the one it writes on the whole ride, never
// one computed without what was lost.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "baselib/folders/tests/FileBytes.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "baselib/strlib/VTextFileWriter.h"
#include "c4flib/VBaseDataFile.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VDataSetExport.h"
#include "calclib/dataset/testkit/MarkedCurves.h"
#include "calclib/dataset/testkit/RecordingCarRide.h"
#include "calclib/dataset/testkit/RideFileBlocks.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/profile/VProfileMarkList.h"

namespace
{
// The stored bytes of every block by data type, read as they lie, a damaged block too.
std::map<std::uint32_t, std::string> StoredBlocks(const std::filesystem::path& path)
{
    VBaseDataFile file;
    file.Open(platform::ToWide(path), VFileOpenMode::Read);
    std::map<std::uint32_t, std::string> blocks;
    for (std::size_t i = 0; i < file.GetBlockCount(); ++i)
    {
        const VBlockEntry* entry = file.GetBlock(i);
        const std::uint64_t stored = entry->copy.GetStoredLength();
        blocks[entry->copy.GetDataType()] = std::string(reinterpret_cast<const char*>(entry->payload), stored);
    }
    return blocks;
}

struct VEdit
{
    const char* name;
    std::function<void(VDataSet&)> run;
};

const std::vector<VEdit>& Edits()
{
    static const std::vector<VEdit> edits{
        {"AutomarkCurves", [](VDataSet& d) { d.AutomarkCurves(nullptr, PRM_CURVE_MARKS); }},
        {"MarkCurvesByPassport", [](VDataSet& d) { d.MarkCurvesByPassport(nullptr, PRM_MODEL_CURVES); }},
        {"CopyCurves", [](VDataSet& d) { d.CopyCurves(PRM_MODEL_CURVES); }},
        {"AddSideway", [](VDataSet& d) { d.AddSideway(d.GetAbsCoord().GetItem(10), d.GetAbsCoord().GetItem(40), 1); }},
        {"AutomarkProfile", [](VDataSet& d) { d.AutomarkProfile(nullptr); }},
        {"OptimizeProfile", [](VDataSet& d) { d.OptimizeProfile(nullptr); }},
        {"AdjustProfileMarkHeights", [](VDataSet& d) { d.AdjustProfileMarkHeights(); }},
        {"RestoreCourseFromRich", [](VDataSet& d) { d.RestoreCourseFromRich(); }},
        {"CorrectCoordByMarkers", [](VDataSet& d) { d.CorrectCoordByMarkers(true); }},
        {"SwapParameters", [](VDataSet& d) { d.SwapParameters(PRM_RICH_LEFT, PRM_RICH_RIGHT); }},
        {"ScaleParameter", [](VDataSet& d) { d.ScaleParameter(PRM_LEVEL, 1.5); }},
    };
    return edits;
}

// Runs the edit on the ride and saves it; an edit that refuses leaves the ride as it was.
void EditAndSave(const std::filesystem::path& path, const VEdit& edit)
{
    const VLogCapture capture;
    VDataSet ride;
    ride.Open(platform::ToWide(path), VFileOpenMode::ReadWrite);
    ASSERT_TRUE(ride.IsOpen());
    ride.Load(PRM_ABS_COORD);
    try
    {
        edit.run(ride);
    }
    catch (const std::exception&)
    {
    }
    catch (const VException&)
    {
    }
    if (!ride.GetChangedCodes().empty())
        ride.Save(platform::ToWide(path));
}

class DataSetLostInput : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        VDetectOptions::SetInitialized();
        VCalcOptions::SetInitialized();
    }

    void SetUp() override
    {
        const testkit::VSyntheticRide source = testkit::RecordingCarRide();
        source.Write(whole);
        ASSERT_TRUE(testkit::WriteCurveMarking(whole, source));
        // A ride as the programs leave it: its curves, profile marks, a sideway and a history.
        VDataSet ride;
        ASSERT_TRUE(ride.Open(platform::ToWide(whole), VFileOpenMode::ReadWrite));
        ride.Load(PRM_ABS_COORD);
        // A measured gradient, which the profile is made from.
        VParameter& gradient = ride.GetParameter(PRM_GRADIENT);
        const std::uint64_t frames = ride.GetFrameCount();
        gradient.Create(frames, 0, 0.0f);
        for (std::uint64_t i = 0; i < frames; ++i)
            gradient.GetItem(i) = static_cast<float>(3.0 * std::sin(static_cast<double>(i) / 300.0));
        gradient.loaded = true;
        ride.MarkChanged(PRM_GRADIENT);
        VProfileMarkList& marks = ride.GetProfileMarkList();
        for (std::uint64_t index : {50, 400, 900})
            marks.Add(VProfileMark{index, ride.GetAbsCoord().GetItem(index), 10.0 * static_cast<double>(index), false});
        marks.loaded = true;
        ride.MarkChanged(PRM_PROF_MARKS);
        ride.AddSideway(ride.GetAbsCoord().GetItem(100), ride.GetAbsCoord().GetItem(140), 0);
        ride.AddHistory(L"Разметка");
        ASSERT_TRUE(ride.Save(platform::ToWide(whole))) << ride.GetLastError();
    }

    TempFolder folder;
    std::filesystem::path whole = folder.Path() / "whole.c4f";
};

// Every edit on the ride with each stored block damaged in turn: the damaged block stays as the file holds it, and
// each block the edit changed holds what the same edit writes on the whole ride (the history, which dates its
// entries, only its place). Fails where an edit ignores a failed load of what it edits or computes from.
TEST_F(DataSetLostInput, AnEditNeverWritesOverADamagedBlockNorWritesWhatItComputedWithoutIt)
{
    const std::map<std::uint32_t, std::string> before = StoredBlocks(whole);
    const auto historyType = static_cast<std::uint32_t>(GetParameterDataType(PRM_HISTORY));
    std::size_t runs = 0;
    for (const VEdit& edit : Edits())
    {
        SCOPED_TRACE(edit.name);
        const std::filesystem::path edited = folder.Path() / (std::string(edit.name) + ".c4f");
        std::filesystem::copy_file(whole, edited);
        EditAndSave(edited, edit);
        const std::map<std::uint32_t, std::string> expected = StoredBlocks(edited);
        std::filesystem::remove(edited);
        // On the whole ride every edit writes something.
        EXPECT_NE(expected, before);

        for (const auto& [type, bytes] : before)
        {
            const std::int32_t code = GetParameterIdByDataType(type);
            if (code <= 0 || code == PRM_ABS_COORD)
                continue;
            SCOPED_TRACE(code);
            const std::filesystem::path lost = folder.Path() / "lost.c4f";
            std::filesystem::copy_file(whole, lost);
            testkit::DamageBlock(lost, code, testkit::VDamage::Checksum);
            const std::map<std::uint32_t, std::string> damaged = StoredBlocks(lost);
            EditAndSave(lost, edit);
            const std::map<std::uint32_t, std::string> after = StoredBlocks(lost);
            std::filesystem::remove(lost);
            ++runs;

            EXPECT_TRUE(after.at(type) == damaged.at(type)) << "the damaged block " << type << " was written over";
            for (const auto& [other, stored] : after)
            {
                if (other == type || other == historyType)
                    continue;
                const auto was = damaged.find(other);
                if (was != damaged.end() && was->second == stored)
                    continue;
                const auto written = expected.find(other);
                EXPECT_TRUE(written != expected.end() && written->second == stored)
                    << "block " << other << " was written from a ride without block " << type;
            }
        }
    }
    EXPECT_GT(runs, 100u);
}

// The CSV export of three channels, sideways left out, from the ride as the file holds it: the rows, or the text of
// a refusal.
std::wstring ExportedRows(const std::filesystem::path& path)
{
    const VLogCapture capture;
    VDataSet ride;
    ride.Open(platform::ToWide(path), VFileOpenMode::Read);
    VWaySection range;
    range.start = VWayCoord(0, 0);
    range.end = VWayCoord(10000, 0);
    VTextFileWriter writer;
    if (ride.ExportCsv(writer, {PRM_LEVEL, PRM_WIDTH, PRM_PIT_LEFT}, 0, 0, range, 1, L";", nullptr) == 0)
        return L"refused: " + ride.GetLastError();
    return Utf8ToWString(writer.GetBuffer());
}

// The export with each block that is none of its columns damaged in turn: it writes what it writes from the whole
// ride, or refuses with a text; never rows placed, flagged or left out without what was lost.
TEST_F(DataSetLostInput, AnExportWritesWhatTheWholeRideGivesOrRefuses)
{
    const std::wstring expected = ExportedRows(whole);
    ASSERT_FALSE(expected.starts_with(L"refused")) << WStringToUtf8(expected);
    std::size_t refused = 0;
    for (const auto& [type, bytes] : StoredBlocks(whole))
    {
        const std::int32_t code = GetParameterIdByDataType(type);
        if (code <= 0 || code == PRM_LEVEL || code == PRM_WIDTH || code == PRM_PIT_LEFT)
            continue;
        SCOPED_TRACE(code);
        const std::filesystem::path lost = folder.Path() / "lost.c4f";
        std::filesystem::copy_file(whole, lost, std::filesystem::copy_options::overwrite_existing);
        testkit::DamageBlock(lost, code, testkit::VDamage::Checksum);
        const std::wstring rows = ExportedRows(lost);
        if (rows.starts_with(L"refused: "))
        {
            EXPECT_GT(rows.size(), 9u);
            ++refused;
            continue;
        }
        EXPECT_TRUE(rows == expected);
    }
    // The fault flags, the coordinate, the passport and the sideways among them.
    EXPECT_GE(refused, 4u);
}
// The corrections the user asks for by hand, with the blocks each reads: each refuses when one of them is lost.
struct VCorrection
{
    const char* name;
    std::vector<std::int32_t> inputs;
    std::function<void(VDataSet&)> run;
};

const std::vector<VCorrection>& Corrections()
{
    static const std::vector<VCorrection> corrections{
        {"ScaleParameter", {PRM_LEVEL, PRM_HISTORY}, [](VDataSet& d) { d.ScaleParameter(PRM_LEVEL, 1.5); }},
        {"ZeroCorrection", {PRM_LEVEL, PRM_HISTORY}, [](VDataSet& d) { d.ZeroCorrection(PRM_LEVEL, 2, L"мм"); }},
        {"FixCourseDeviation", {PRM_KURS, PRM_HISTORY}, [](VDataSet& d) { d.FixCourseDeviation({0.001, -1, 0}); }},
        {"ShiftCoordinates", {PRM_ABS_COORD}, [](VDataSet& d) { d.ShiftCoordinates(1); }},
        {"ScaleCoordinates", {PRM_ABS_COORD}, [](VDataSet& d) { d.ScaleCoordinates(1); }},
        {"AlignCoordinates", {PRM_ABS_COORD, PRM_HISTORY}, [](VDataSet& d) { d.AlignCoordinates(); }},
        {"ApplyCoordinateCorrection", {PRM_ABS_COORD}, [](VDataSet& d) { d.ApplyCoordinateCorrection(1, 0.5); }},
        {"CorrectCoordByMarkers", {PRM_HISTORY}, [](VDataSet& d) { d.CorrectCoordByMarkers(true); }},
        {"RestoreCourseFromRich", {PRM_KURS, PRM_HISTORY}, [](VDataSet& d) { d.RestoreCourseFromRich(); }},
    };
    return corrections;
}

// Each input with each damage a block meets: its checksum, bytes of its payload.
std::vector<std::pair<std::int32_t, testkit::VDamage>> Damages(const std::vector<std::int32_t>& inputs)
{
    std::vector<std::pair<std::int32_t, testkit::VDamage>> damages;
    for (std::int32_t code : inputs)
        for (testkit::VDamage damage : {testkit::VDamage::Checksum, testkit::VDamage::Flipped})
            damages.emplace_back(code, damage);
    return damages;
}

// The text a ride gives for the lost block of the code.
std::wstring LostText(const std::filesystem::path& path, std::int32_t code)
{
    const VLogCapture capture;
    VDataSet ride;
    ride.Open(platform::ToWide(path), VFileOpenMode::Read);
    EXPECT_FALSE(ride.Load(code));
    return ride.GetLastError();
}

// Each correction with each block it reads damaged in turn: refused with that block's text, nothing marked changed
// and the file byte for byte as it was; on the whole ride each one changes its parameter.
TEST_F(DataSetLostInput, AHandCorrectionOverALostBlockIsRefusedWithTheBlocksText)
{
    const std::filesystem::path lost = folder.Path() / "lost.c4f";
    for (const VCorrection& correction : Corrections())
    {
        SCOPED_TRACE(correction.name);
        {
            const VLogCapture capture;
            VDataSet ride;
            ride.Open(platform::ToWide(whole), VFileOpenMode::Read);
            correction.run(ride);
            EXPECT_TRUE(ride.GetChangedCodes().contains(correction.inputs.front()));
        }
        for (const auto& [code, damage] : Damages(correction.inputs))
        {
            SCOPED_TRACE(code);
            SCOPED_TRACE(static_cast<int>(damage));
            std::filesystem::copy_file(whole, lost, std::filesystem::copy_options::overwrite_existing);
            testkit::DamageBlock(lost, code, damage);
            const std::string before = ReadFileBytes(lost);
            const std::wstring expected = LostText(lost, code);
            ASSERT_FALSE(expected.empty());
            {
                const VLogCapture capture;
                VDataSet ride;
                ride.Open(platform::ToWide(lost), VFileOpenMode::ReadWrite);
                try
                {
                    correction.run(ride);
                    ADD_FAILURE() << "not refused";
                }
                catch (const VException& error)
                {
                    EXPECT_EQ(WStringToUtf8(error.what()), WStringToUtf8(expected));
                }
                EXPECT_TRUE(ride.GetChangedCodes().empty());
                if (!ride.GetChangedCodes().empty())
                    ride.Save(platform::ToWide(lost));
            }
            EXPECT_TRUE(ReadFileBytes(lost) == before);
        }
    }
}
} // namespace
