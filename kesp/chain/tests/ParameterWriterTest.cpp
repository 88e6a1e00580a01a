// The parameter writer over the frame records of a test-kit ride: what the section folder of the ride directory
// holds afterwards, key by key, and how sections open, close in curves, flush and fail.

#include <gtest/gtest.h>

#include <unistd.h>

#include <boost/make_shared.hpp>

#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "baselib/folders/tests/FileBytes.h"
#include "baselib/folders/tests/SmallFileSystem.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/strlib/Strings.h"
#include "baselib/tagtree/VTagTree.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/overstep/VKESPKmData.h"
#include "calclib/overstep/VOverstepAnalysis.h"
#include "calclib/situation/VSituation.h"
#include "kesp/chain/VMemoryMappedContainer.h"
#include "kesp/chain/VOverstepOnDisk.h"
#include "kesp/chain/VParameterWriter.h"
#include "kesp/chain/VTempStorage.h"
#include "kesp/chain/tests/RideFrames.h"

using testkit::VSyntheticRide;
namespace fs = std::filesystem;

namespace
{
// The frames between two flushes of a section's files.
constexpr std::uint64_t FlushEveryForTest = 100;

// The sections in these tests all open with these same literals, so a later change can be told
// from what the opening left. After WriteIds, for example, a section shows GUID2 if it took the
// new ids and GUID1 if it did not.
VSectionOpening Opening()
{
    VSectionOpening opening;
    opening.source = L"сеть (кесп)";
    opening.chief = L"Иванов И. И.";
    opening.road = L"17";
    opening.dfxPath = L"/data/out/ride.dfx";
    opening.rideStart = VDateTime::FromTimeT(1700000000);
    opening.rideType = 2;
    opening.ids = VClientInfo{L"MACHINE1", L"GUID1", L"FRAGMENT1"};
    opening.ridesFolder = L"/data/Поездки 1";
    return opening;
}

// A ride directory of this process in a temp folder of the test.
struct Directory
{
    // The order of these two members matters: dir is built from temp.Path(), and members are
    // initialized in the order of declaration, so temp has to come first.
    TempFolder temp;
    VRideDirectory dir{temp.Path() / "temp", static_cast<std::uint32_t>(getpid())};

    // Asks the file system for the size, so frames still waiting in a stream's buffer do not
    // count. The flush test relies on that. A file that does not exist makes fs::file_size throw,
    // so a size of 0 also proves that the file is there.
    std::uint64_t FileSize(std::uint64_t index, const std::wstring& key) const
    {
        return fs::file_size(dir.TempFilePath(index, key));
    }
};

// A frame record with every failure flag clear.
VKespParameterPtr CleanFrame()
{
    auto frame = std::make_shared<VKespParameter>();
    // The lambda is generic so that one body serves all the slot groups below, whatever their
    // container and slot types are. With the flags cleared, the single mark a case sets afterwards
    // is the sole source of bits in the masks.
    const auto clear = [](auto& slots)
    {
        for (auto& slot : slots)
            slot.inCorrupt = slot.corrupt = false;
    };
    clear(frame->geometry);
    clear(frame->gps);
    clear(frame->shortIrregularities);
    clear(frame->pprVerticalWear);
    clear(frame->pprCodes);
    clear(frame->ppr.slots);
    clear(frame->axleBox);
    return frame;
}

// Meant for a section that took exactly one frame. With any other count it returns a value that
// none of the expected masks equals, so an empty or overlong file fails the caller's comparison
// instead of reading past the end.
std::uint32_t ReadU32(const fs::path& path)
{
    VU32FileContainer file;
    EXPECT_TRUE(file.Open(path)) << path;
    return file.Count() == 1 ? file[0] : 0xDEADBEEF;
}

// The element size of each key file; 4 bytes unless listed.
std::size_t ElementSize(const std::wstring& key)
{
    // These are sizes per frame, to be multiplied by the frame count: 60 frames would give 480
    // bytes of absCoord and 60 of hadrware. The 0 for oversteps holds because the ride test sends
    // none, so that file has to exist and be empty.
    static const std::map<std::wstring, std::size_t> sizes = {
        {L"absCoord", 8}, {L"wayPassed", 8}, {L"gpsTime", 8},   {L"gpsLat", 8},   {L"gpsLong", 8},
        {L"gpsAlt", 8},   {L"buttons", 2},   {L"gpsStatus", 2}, {L"hadrware", 1}, {L"oversteps", 0},
    };
    const auto found = sizes.find(key);
    return found == sizes.end() ? 4 : found->second;
}

// The range reaches 5 m to either side of coord, which agrees with the length of 10: Overstep(54,
// 1200) runs from 1195 to 1205. The way coordinate stays at km 102, 345.5 m whatever coord is, and
// the log check for the express overstep looks for that text.
boost::shared_ptr<VOverstepAnalysis> Overstep(std::uint32_t type, double coord)
{
    auto overstep = boost::make_shared<VOverstepAnalysis>();
    overstep->SetType(type);
    overstep->SetRange(coord - 5, coord + 5);
    overstep->SetCoordinate(VWayCoord(102, 345.5f), coord);
    overstep->SetValue(27.5);
    overstep->SetLength(10);
    return overstep;
}
} // namespace

TEST(ParameterWriter, StoresEveryFrameOfARideKeyByKeyAndPassesItOn)
{
    RideFrames frames(VSyntheticRide(), {PRM_WIDTH, PRM_LEVEL});
    std::vector<VKespParameterPtr> records = frames.Range(0, 60);
    const std::size_t n = records.size();
    for (std::size_t i = 0; i < n; ++i)
    {
        // Frame numbers start at 1 here while the files are indexed from 0, so record i of a key
        // file belongs to frame number i + 1.
        records[i]->frameNumber = i + 1;
        records[i]->wayPassed = 0.25 * static_cast<double>(i);
        // The same state in all frames lets the check below expect the gpsStatus file to report
        // itself as constant.
        records[i]->gpsState = 3;
    }
    records[0]->originalStream = true;
    records[7]->rfidTag = 77;
    // Replaces the 1.75 that the loop gave this frame (0.25 * 7), so the distance in the rfid
    // record can be traced to the tagged frame. 12.5 is exact in a float, which allows the
    // comparison with == after the narrowing from double.
    records[7]->wayPassed = 12.5;
    VAprinfo aprinfo;
    frames.Ride().FillAprinfo(aprinfo);

    Directory d;
    {
        // The storage and the writer live in a block of their own, so both are gone and their
        // files closed before the checks open them.
        VTempStorage storage(d.dir);
        storage.OpenSection(aprinfo, Opening());
        VParameterWriter writer(&storage);
        const StageRun run = Drive(writer, records);
        // The records are shared pointers, so this compares identities: the writer has to hand on
        // the very same frame objects in the same order, not copies of them.
        EXPECT_EQ(run.out, records);
        storage.FinalizeAll();
    }

    for (const std::wstring& key : SectionKeys())
    {
        SCOPED_TRACE(WStringToString(key));
        if (key != L"rfid") // one record per tagged frame, below
        {
            EXPECT_EQ(d.FileSize(0, key), n * ElementSize(key));
        }
    }
    VDoubleFileContainer abs;
    VFloatFileContainer width;
    VFloatFileContainer level;
    ASSERT_TRUE(abs.Open(d.dir.TempFilePath(0, L"absCoord")));
    ASSERT_TRUE(width.Open(d.dir.TempFilePath(0, L"width")));
    ASSERT_TRUE(level.Open(d.dir.TempFilePath(0, L"level")));
    ASSERT_EQ(abs.Count(), n);
    for (std::size_t i = 0; i < n; ++i)
    {
        // Exact equality is right here, as the values are stored in the type they are held in and
        // no rounding takes place on the way to the file and back.
        EXPECT_EQ(abs[i], records[i]->absCoord);
        EXPECT_EQ(width[i], records[i]->Slot(PRM_WIDTH).value);
        EXPECT_EQ(level[i], records[i]->Slot(PRM_LEVEL).value);
    }

    // One tagged frame gives one record of 8 bytes: the distance as a 4-byte float, then the tag
    // as a 4-byte integer. The fields are taken out with memcpy, as the bytes of a string carry no
    // promise of alignment for either type.
    const std::string rfid = ReadFileBytes(d.dir.TempFilePath(0, L"rfid"));
    ASSERT_EQ(rfid.size(), 8u);
    float distance = 0;
    std::uint32_t tag = 0;
    std::memcpy(&distance, rfid.data(), 4);
    std::memcpy(&tag, rfid.data() + 4, 4);
    EXPECT_EQ(distance, 12.5f);
    EXPECT_EQ(tag, 77u);
    const std::string hardware = ReadFileBytes(d.dir.TempFilePath(0, L"hadrware"));
    EXPECT_EQ(hardware[0], 1);
    EXPECT_EQ(hardware[1], 0);
    VU16FileContainer gps;
    ASSERT_TRUE(gps.Open(d.dir.TempFilePath(0, L"gpsStatus")));
    EXPECT_TRUE(gps.IsConstant());
    EXPECT_EQ(gps[0], 3);

    const VSectionDescr descr = d.dir.ReadSectionDescr(0);
    EXPECT_EQ(descr.source, L"сеть (кесп)");
    EXPECT_EQ(descr.chief, L"Иванов И. И.");
    EXPECT_EQ(descr.road, L"17");
    EXPECT_EQ(descr.dfxPath, L"/data/out/ride.dfx");
    EXPECT_EQ(descr.rideType, 2);
    EXPECT_EQ(descr.index, 0u);
    EXPECT_EQ(descr.rideTime.ToTimeT(), 1700000000);
    // Opening() gives no file time, so the check can ask only that one was filled in, not which.
    EXPECT_FALSE(descr.fileTime.IsNull());
    const VClientInfo ids = d.dir.ReadSectionIds(0);
    EXPECT_EQ(ids.workstationId, L"MACHINE1");
    EXPECT_EQ(ids.rideId, L"GUID1");
    EXPECT_EQ(ids.sessionId, L"FRAGMENT1");

    // The a-priori data come back from their tag form behind the entry count.
    const std::string bytes = ReadFileBytes(d.dir.TempFilePath(0, L"aprInfo"));
    // Has to be an ASSERT: with fewer than 4 bytes the subtraction size() - 4 below would wrap
    // around to a huge span.
    ASSERT_GT(bytes.size(), 4u);
    std::uint32_t count = 0;
    std::memcpy(&count, bytes.data(), 4);
    VTagTree tree;
    ASSERT_TRUE(tree.ReadBlockForm(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()) + 4, bytes.size() - 4),
                                   count));
    VAprinfo back;
    ASSERT_TRUE(back.ReadTags(tree));
    VTagTree original;
    VTagTree again;
    aprinfo.WriteTags(original);
    back.WriteTags(again);
    EXPECT_EQ(again.GetSize(), original.GetSize());
    EXPECT_EQ(descr.dirType, original.GetInt(L"dirType", -5));

    EXPECT_TRUE(fs::is_directory(d.dir.TempSectionFolder(0) / "graph"));
    EXPECT_EQ(d.dir.ListTempSections(true), std::vector<std::uint64_t>{0});
}

TEST(ParameterWriter, FailureMarksGoToTheirBitsAndTheGapMarksToTheBitsTheRideFileReads)
{
    // Each case makes one mark and gives all four masks, so a bit that lands in the wrong file
    // fails twice: once where it is missing and once where it turns up.
    struct Case
    {
        const char* name;
        std::function<void(VKespParameter&)> mark;
        std::uint32_t corrupt, corruptExt, handCorrupt, handCorruptExt;
    };
    // The two flags of a slot go to different files: inCorrupt to corrupt and corruptExt, corrupt
    // to handCorrupt and handCorruptExt. So an invalid width sets bit 1 (value 2) in corrupt, and
    // a corrupt width sets the same bit in handCorrupt.
    const auto invalid = [](std::int32_t code) { return [code](VKespParameter& f) { f.Slot(code).inCorrupt = true; }; };
    const auto corrupt = [](std::int32_t code) { return [code](VKespParameter& f) { f.Slot(code).corrupt = true; }; };
    // A channel may own several bits or none. The pprStepVertLeft mark has to give bits 15 and 16
    // together, 32768 + 65536 = 98304, while tempLeft leaves all four masks at 0 although its flag
    // is set. The shifts start from 1u because bit 31 does not fit a signed int.
    const std::vector<Case> cases = {
        {"width invalid", invalid(PRM_WIDTH), 1u << 1, 0, 0, 0},
        {"width corrupt", corrupt(PRM_WIDTH), 0, 0, 1u << 1, 0},
        {"magZazorRight corrupt", corrupt(PRM_MAG_ZAZOR_RIGHT), 0, 0, 1u << 31, 0},
        {"pprWidth invalid", invalid(PRM_PPR_WIDTH), 0, 1u << 0, 0, 0},
        {"pprIznExtRight corrupt", corrupt(PRM_PPR_IZN_EXT_RIGHT), 0, 0, 0, 1u << 10},
        {"pprStepVertLeft corrupt on two bits", corrupt(PRM_STEP_VERTICAL_LEFT), 0, 0, 0, (1u << 15) | (1u << 16)},
        {"pprImpulseRight corrupt on three bits", [](VKespParameter& f) { f.ppr.slots[28].corrupt = true; }, 0, 0, 0,
         (1u << 20) | (1u << 22) | (1u << 24)},
        {"pprZazorLeft invalid", invalid(PRM_PPR_ZAZOR_LEFT), 1u << 19, 0, 0, 0},
        {"railLenRight invalid", invalid(PRM_RAIL_LEN_RIGHT), 0, 1u << 31, 0, 0},
        {"tempLeft has no bit", corrupt(PRM_TEMP_LEFT), 0, 0, 0, 0},
    };
    // The gap channels by key, independent of the writer's tables.
    const std::map<std::wstring, std::int32_t> gapCodes = {
        {L"zazorLeft", PRM_ZAZOR_LEFT},        {L"zazorRight", PRM_ZAZOR_RIGHT},
        {L"magZazorLeft", PRM_MAG_ZAZOR_LEFT}, {L"magZazorRight", PRM_MAG_ZAZOR_RIGHT},
        {L"pprZazorLeft", PRM_PPR_ZAZOR_LEFT}, {L"pprZazorRight", PRM_PPR_ZAZOR_RIGHT},
        {L"railLenLeft", PRM_RAIL_LEN_LEFT},   {L"railLenRight", PRM_RAIL_LEN_RIGHT},
    };
    std::vector<Case> all = cases;
    ASSERT_EQ(GAP_MASK_BITS.size(), gapCodes.size());
    // Turns each entry of the writer's gap table into a case of its own, where ext picks which of
    // the two hand masks gets the bit. An entry whose key is not in gapCodes ends the test through
    // the exception of at(). For magZazorRight the table has to agree with the row above that
    // expects bit 31.
    for (const VGapMaskBit& gap : GAP_MASK_BITS)
        all.push_back({"gap mark", corrupt(gapCodes.at(gap.key)), 0, 0, gap.ext ? 0 : 1u << gap.bit,
                       gap.ext ? 1u << gap.bit : 0});

    VAprinfo aprinfo;
    for (const Case& c : all)
    {
        SCOPED_TRACE(c.name);
        // A fresh directory for each case makes its section number 0 and leaves one value in each
        // mask file, as ReadU32 needs.
        Directory d;
        VKespParameterPtr frame = CleanFrame();
        c.mark(*frame);
        {
            // The end of this block matters: a single frame is far from the flush at 100 frames,
            // so its bits reach the files when the storage is destroyed.
            VTempStorage storage(d.dir);
            storage.OpenSection(aprinfo, Opening());
            storage.WriteFrame(*frame);
        }
        EXPECT_EQ(ReadU32(d.dir.TempFilePath(0, L"corrupt")), c.corrupt);
        EXPECT_EQ(ReadU32(d.dir.TempFilePath(0, L"corruptExt")), c.corruptExt);
        EXPECT_EQ(ReadU32(d.dir.TempFilePath(0, L"handCorrupt")), c.handCorrupt);
        EXPECT_EQ(ReadU32(d.dir.TempFilePath(0, L"handCorruptExt")), c.handCorruptExt);
    }
}

// Both sections are open at once and take the same frames. While the car is in a curve nothing
// closes; the first frame with curveSign 0 is still written to both, and then the older one is
// closed. So section 0 holds frames 10 and 11, and section 1 holds 10, 11 and 12.
TEST(ParameterWriter, TheFirstFrameOutOfACurveClosesTheOlderSections)
{
    Directory d;
    VAprinfo aprinfo;
    VTempStorage storage(d.dir);
    storage.OpenSection(aprinfo, Opening());
    storage.OpenSection(aprinfo, Opening());
    const auto frame = [](std::uint64_t number, std::int32_t curve)
    {
        VKespParameter record;
        record.frameNumber = number;
        record.curveSign = curve;
        return record;
    };
    VLogCapture log;
    storage.WriteFrame(frame(10, 1));
    EXPECT_TRUE(storage.LastSection().IsOpen());
    storage.WriteFrame(frame(11, 0));
    EXPECT_TRUE(log.Has(LogLevelError, L"Закрытие участка номер 0 в кадре номер 11"));
    storage.WriteFrame(frame(12, 0));
    EXPECT_EQ(storage.LastFrame(), 12);
    // One open section: the close flag changes nothing.
    EXPECT_TRUE(storage.LastSection().IsOpen());
    storage.FinalizeAll();
    // Drops the lines logged so far, among them the closing of section 0, so the check after the
    // next two calls sees only what those calls log.
    log.Reset();
    // With no section open, a frame and an overstep have to be dropped without a log line. The
    // sizes below confirm it: section 1 stays at 3 frames and its oversteps file at 0 bytes.
    storage.WriteFrame(frame(13, 0));
    storage.WriteOverstep(Overstep(54, 100));
    EXPECT_TRUE(log.Lines().empty());

    EXPECT_EQ(d.FileSize(0, L"absCoord"), 2 * 8u);
    EXPECT_EQ(d.FileSize(1, L"absCoord"), 3 * 8u);
    EXPECT_EQ(d.FileSize(1, L"oversteps"), 0u);
    EXPECT_EQ(d.dir.ListTempSections(true), (std::vector<std::uint64_t>{0, 1}));
}

// The flush goes by the number of frames, not by the bytes gathered. After 99 frames, 792 bytes of
// coordinates and 99 of hadrware are both still held back; frame 100 brings out both files
// together. The next 99 stay in memory again until frame 200, so the files keep equal frame counts
// between flushes.
TEST(ParameterWriter, StreamsAreFlushedTogetherEveryHundredFrames)
{
    Directory d;
    VAprinfo aprinfo;
    VTempStorage storage(d.dir);
    storage.OpenSection(aprinfo, Opening());
    VKespParameter frame;
    for (int i = 0; i < 99; ++i)
        storage.WriteFrame(frame);
    EXPECT_EQ(d.FileSize(0, L"absCoord"), 0u);
    EXPECT_EQ(d.FileSize(0, L"hadrware"), 0u);
    storage.WriteFrame(frame);
    EXPECT_EQ(d.FileSize(0, L"absCoord"), 100 * 8u);
    EXPECT_EQ(d.FileSize(0, L"hadrware"), 100u);
    for (int i = 0; i < 99; ++i)
        storage.WriteFrame(frame);
    EXPECT_EQ(d.FileSize(0, L"absCoord"), 100 * 8u);
    storage.WriteFrame(frame);
    EXPECT_EQ(d.FileSize(0, L"absCoord"), 200 * 8u);
}

TEST(ParameterWriter, OverstepsAreStoredAsRecordsThatReadBack)
{
    Directory d;
    VAprinfo aprinfo;
    auto express = Overstep(54, 1200);
    // Longer than the 256 characters the record has room for, so that the cut can be checked when
    // the record is read back.
    express->SetComment(std::wstring(300, L'к'));
    // The tab separates two prefixes, which come back as a list of two.
    express->SetPrefix(L"!\tЭ");
    express->Exclude(L"аппаратный сбой");
    express->SetPermittedSpeeds(VSpeeds{VSpeed(120), VSpeed(80)});
    auto km = boost::make_shared<VKESPKmData>();
    km->AddOverstep(Overstep(52, 1300));
    km->AddOverstep(Overstep(13, 1400));

    VLogCapture log;
    {
        VTempStorage storage(d.dir);
        storage.OpenSection(aprinfo, Opening());
        VParameterWriter writer(&storage);
        // The writer's own Put takes frames. The casts reach the Put of its other inputs, one for
        // single oversteps and one for whole kilometres with the oversteps they carry.
        static_cast<VDataIn<VBasicOverstepPtr>&>(writer).Put(express);
        static_cast<VDataIn<VKESPKmDataPtr>&>(writer).Put(km);
    }
    EXPECT_TRUE(log.Has(LogLevelDebug, L"54@102km345.50m"));
    // Guards against a second kind of announcement: a debug line with an @ in it has to be that of
    // the express overstep, as those arriving within a kilometre are stored without one.
    for (const std::string& text : log.Texts(LogLevelDebug))
        EXPECT_TRUE(text.find('@') == std::string::npos || text.rfind("54@", 0) == 0) << text; // none for 52, 13

    const std::string bytes = ReadFileBytes(d.dir.TempFilePath(0, L"oversteps"));
    // One record from the express overstep and two from the kilometre, in the order they were put
    // in.
    ASSERT_EQ(bytes.size(), 3 * VOverstepOnDisk::SIZE);
    const auto* records = reinterpret_cast<const std::uint8_t*>(bytes.data());
    std::int64_t version = 0;
    // Read at its raw offset and not through FromRecord, so a shift in the record layout shows up
    // even if writing and reading shift alike.
    std::memcpy(&version, records + 1760, 8);
    EXPECT_EQ(version, 3);
    VOverstepAnalysis back;
    ASSERT_TRUE(back.FromRecord(records));
    EXPECT_EQ(back.GetTypeCode(), 54);
    EXPECT_EQ(back.GetCoord(), express->GetCoord());
    EXPECT_EQ(back.GetStart(), express->GetStart());
    EXPECT_EQ(back.GetEnd(), express->GetEnd());
    EXPECT_EQ(back.GetWayCoord().km, 102);
    EXPECT_FLOAT_EQ(back.GetWayCoord().m, 345.5f);
    EXPECT_EQ(back.GetValue(), 27.5);
    EXPECT_EQ(back.GetPrefixes(), (std::vector<std::wstring>{L"!", L"Э"}));
    EXPECT_TRUE(back.IsExcluded());
    EXPECT_EQ(back.GetExclusionReason(), L"аппаратный сбой");
    EXPECT_EQ(back.GetSpeeds(), express->GetSpeeds());
    // A text longer than its field is cut to it.
    EXPECT_EQ(back.GetCommentTabText(), std::wstring(256, L'к'));
    // Records 1 and 2 match oversteps 0 and 1 of the kilometre, hence i - 1. The object back is
    // reused on purpose: it still holds the exclusion of record 0, so IsExcluded() being false
    // shows that FromRecord replaces the old state.
    for (std::size_t i = 1; i < 3; ++i)
    {
        ASSERT_TRUE(back.FromRecord(records + i * VOverstepOnDisk::SIZE));
        EXPECT_EQ(back.GetTypeCode(), km->GetOverstep(i - 1)->GetTypeCode());
        EXPECT_FALSE(back.IsExcluded());
    }
}

TEST(ParameterWriter, WithoutAStorageFramesOnlyPassOn)
{
    RideFrames frames{VSyntheticRide()};
    const std::vector<VKespParameterPtr> records = frames.Range(0, 2);
    VParameterWriter writer(nullptr);
    static_cast<VDataIn<VBasicOverstepPtr>&>(writer).Put(Overstep(54, 1));
    EXPECT_EQ(Drive(writer, records).out, records);

    VLogCapture log;
    {
        // Put only queues the frame, and nothing drives the writer here, so it is destroyed with
        // the frame still waiting. That has to be logged as an error even without a storage.
        VParameterWriter undrained(nullptr);
        undrained.Put(records[0]);
    }
    EXPECT_TRUE(log.Has(LogLevelError, L"VParameterWriter: Необработанные данные..."));
}

TEST(ParameterWriter, AKeyFileThatCannotBeOpenedIsAnErrorOfTheRide)
{
    Directory d;
    VAprinfo aprinfo;
    VTempStorage storage(d.dir);
    storage.OpenSection(aprinfo, Opening());
    // The marker's place is taken by a folder: finalizing cannot create it.
    const fs::path marker = d.dir.TempFilePath(0, FINALIZED_KEY);
    fs::create_directory(marker);
    try
    {
        storage.FinalizeAll();
        ADD_FAILURE() << "finalized without its marker";
    }
    catch (const fs::filesystem_error& error)
    {
        EXPECT_EQ(error.path1(), marker);
    }
    // A folder in the marker's place does not count as the marker, so the section is not listed as
    // finished.
    EXPECT_TRUE(d.dir.ListTempSections(true).empty());

    // A section whose folder cannot be made is not opened; the storage keeps the sections it has.
    const fs::path root = d.dir.Root();
    // Moves the ride directory away and puts a plain file where it stood, so creating a section
    // folder beneath that path has to fail. The failed section must not be added, which is why the
    // count stays at 1.
    fs::rename(root, d.temp.Path() / "moved");
    d.temp.Write("temp", "not a folder");
    EXPECT_THROW(storage.OpenSection(aprinfo, Opening()), fs::filesystem_error);
    EXPECT_EQ(storage.SectionCount(), 1u);
}

TEST(ParameterWriter, ANewRideKeepsTheSectionsAnEarlierRideLeft)
{
    Directory d;
    VAprinfo aprinfo;
    {
        // The first ride ends without a call of FinalizeAll. Its section 0 is still listed as
        // finished at the end of the test, so destroying the storage has to finish the open
        // sections too.
        VTempStorage first(d.dir);
        first.OpenSection(aprinfo, Opening());
        for (int i = 0; i < 3; ++i)
            first.WriteFrame(VKespParameter());
    }
    // A new storage on the same directory does not start again from folder 0: it takes the next
    // free index, 1, and the 24 bytes of coordinates in folder 0 stay as they were.
    VTempStorage second(d.dir);
    second.OpenSection(aprinfo, Opening());
    second.WriteFrame(VKespParameter());
    second.FinalizeAll();
    EXPECT_EQ(second.LastSection().Index(), 1u);
    EXPECT_EQ(second.LastSectionFolder(), d.dir.TempSectionFolder(1));
    EXPECT_EQ(d.FileSize(0, L"absCoord"), 3 * 8u);
    EXPECT_EQ(d.FileSize(1, L"absCoord"), 8u);
    // The folder index moved on past the earlier ride's folder; the section's place in its route and the folder of
    // its ride file go with it.
    const VSectionDescr descr = d.dir.ReadSectionDescr(1);
    EXPECT_EQ(descr.index, 1u);
    EXPECT_EQ(descr.routeIndex, 0u);
    EXPECT_EQ(descr.ridesFolder, L"/data/Поездки 1");
    EXPECT_EQ(d.dir.ListTempSections(true), (std::vector<std::uint64_t>{0, 1}));
}

// A device that refuses every byte stops the recording of the whole section once: its files keep the frames all of
// them hold, none here, and the tries to go on that fail again are not told again.
TEST(ParameterWriter, AKeyFileThatCannotBeWrittenStopsTheSectionOnceAndTheFramesAreCounted)
{
    Directory d;
    std::vector<VRecordingEvent> reported;
    VTempSection section(d.dir, 0, VAprinfo(), Opening(), [&](const VRecordingEvent& e) { reported.push_back(e); });
    // The files of "speed" and "level" turn into a device that refuses every byte, as a full disk does.
    for (const wchar_t* key : {L"speed", L"level"})
    {
        const fs::path file = d.dir.TempFilePath(0, key);
        fs::remove(file);
        // On Linux this device opens normally and fails each write for lack of space, so the error
        // appears at the flush and not when the stream is opened.
        fs::create_symlink("/dev/full", file);
        // The stream opened with the section still refers to the removed file and would go on
        // writing to it without error. Opening the key again makes it follow the link to the
        // device.
        section.OpenStream(key);
    }
    VLogCapture log;
    const VKespParameter frame;
    // With a flush every 100 frames, 250 frames bring several tries to write, at 100, at 200 and
    // at the end, so the single report below really shows that later failures stay quiet.
    for (int i = 0; i < 250; ++i)
        section.WriteFrame(frame);
    section.Finalize();

    ASSERT_EQ(reported.size(), 1u) << "one report for the section";
    EXPECT_TRUE(reported[0].stopped);
    // Both replaced files refuse their bytes, yet the one report names a single file, the first
    // failure that stopped the section.
    EXPECT_EQ(reported[0].file, d.dir.TempFilePath(0, L"level"));
    std::size_t lines = 0;
    for (const std::wstring& text : log.Texts())
        lines += text.starts_with(L"Не удалось записать файл ") ? 1 : 0;
    EXPECT_EQ(lines, 1u);
    // The file of absCoord is an ordinary one that could take its bytes. It has to stay empty all
    // the same, as a frame counts as kept only when all the keys hold it.
    EXPECT_EQ(d.FileSize(0, L"absCoord"), 0u) << "no frame that the speed lacks";
    EXPECT_EQ(d.FileSize(0, L"width"), 0u);
    const std::optional<VSectionFrames> counts = d.dir.ReadSectionFrames(0);
    ASSERT_TRUE(counts);
    // Measured counts the frames that came in, kept those the files hold whole. The 250 lost
    // frames therefore stay visible in the finished section.
    EXPECT_EQ(counts->measured, 250u);
    EXPECT_EQ(counts->kept, 0u);
    EXPECT_EQ(d.dir.ListTempSections(true), (std::vector<std::uint64_t>{0})) << "the section is complete";
}

// The disk of the section runs full and gets room again: every key file holds the frames up to the last that all of
// them held whole, then, after the gap of the frames that came while there was no room, every frame from the first
// one after the disk grew. The stop and the recording that goes on are told once each with the true counts.
TEST(ParameterWriter, ASectionWhoseDiskFillsAndFreesRecordsOnAfterAGap)
{
    TempFolder temp;
    SmallFileSystem disk(1024 * 1024, temp.Path() / "disk");
    if (!disk.Mounted())
        GTEST_SKIP() << disk.SkipReason();
    const VRideDirectory dir(disk.Path() / "temp", static_cast<std::uint32_t>(getpid()));
    std::vector<VRecordingEvent> reported;
    VTempSection section(dir, 0, VAprinfo(), Opening(), [&](const VRecordingEvent& e) { reported.push_back(e); });
    VKespParameter frame;
    std::uint64_t sent = 0;
    // Each frame carries its own running number as coordinate and width, so the files themselves
    // tell which frames were kept and where the gap lies. A float holds whole numbers exactly up
    // to 16777216, far above the frame counts here.
    const auto send = [&](std::uint64_t count)
    {
        for (std::uint64_t i = 0; i < count; ++i, ++sent)
        {
            frame.absCoord = static_cast<double>(sent);
            frame.Slot(PRM_WIDTH).value = static_cast<float>(sent);
            section.WriteFrame(frame);
        }
    };
    // Sends one frame at a time, so sent is exactly the number at which the section stopped and
    // can be compared with the measured count of the report. The limit ends the loop if the disk
    // does not fill up.
    while (!section.Stopped() && sent < 100000)
        send(1);
    ASSERT_TRUE(section.Stopped()) << "the disk ran full";
    const std::uint64_t before = section.Frames().kept;
    EXPECT_GT(before, 0u);
    EXPECT_LE(sent - before, 200u) << "at most the frames since the flush before the last";
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_TRUE(reported[0].stopped);
    EXPECT_EQ(reported[0].frames.kept, before);
    EXPECT_EQ(reported[0].frames.measured, sent);
    send(500);
    EXPECT_TRUE(section.Stopped()) << "no room yet";
    ASSERT_TRUE(disk.Resize(16 * 1024 * 1024));
    // The number of the first frame sent after the disk grew, and so the first that has to appear
    // after the gap.
    const std::uint64_t resumed = sent;
    send(1000);
    EXPECT_FALSE(section.Stopped());
    section.Finalize();

    ASSERT_EQ(reported.size(), 2u);
    EXPECT_FALSE(reported[1].stopped);
    // Going on is reported at the first flush that succeeds, 100 frames after the room came back.
    // Say the stop came at 7000 frames with 6900 kept: then 500 are lost, resumed is 7500, and the
    // report has to say 7600 measured and 7000 kept. At the end it is 8500 and 7900.
    EXPECT_EQ(reported[1].frames.measured, resumed + FlushEveryForTest);
    EXPECT_EQ(reported[1].frames.kept, before + FlushEveryForTest);
    const std::optional<VSectionFrames> counts = dir.ReadSectionFrames(0);
    ASSERT_TRUE(counts);
    EXPECT_EQ(counts->measured, sent);
    EXPECT_EQ(counts->kept, before + 1000);

    std::vector<double> expected;
    for (std::uint64_t i = 0; i < before; ++i)
        expected.push_back(static_cast<double>(i));
    for (std::uint64_t i = resumed; i < sent; ++i)
        expected.push_back(static_cast<double>(i));
    const std::string coords = ReadFileBytes(dir.TempFilePath(0, L"absCoord"));
    std::vector<double> held(coords.size() / sizeof(double));
    std::memcpy(held.data(), coords.data(), held.size() * sizeof(double));
    // The division above rounds down, so a coordinate cut off in the middle would go unseen in
    // held. The remainder has to be 0 to rule that out.
    EXPECT_EQ(coords.size() % sizeof(double), 0u);
    EXPECT_EQ(held, expected);
    const std::string widths = ReadFileBytes(dir.TempFilePath(0, L"width"));
    // Has to be an ASSERT: the loop below copies from widths by index and would run past its end
    // if the file were short.
    ASSERT_EQ(widths.size(), expected.size() * sizeof(float));
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        float width = 0;
        std::memcpy(&width, widths.data() + i * sizeof(float), sizeof width);
        ASSERT_EQ(width, static_cast<float>(expected[i])) << i;
    }
    // Every key of a frame is there as often as the coordinate.
    EXPECT_EQ(fs::file_size(dir.TempFilePath(0, L"hadrware")), expected.size());
    EXPECT_EQ(fs::file_size(dir.TempFilePath(0, L"gpsTime")), expected.size() * sizeof(double));
}

// A disk that gets back a little room at a time: the section records on, runs full again and records on once more.
// Its files hold the three runs of frames with a gap between each two, and every stop and every recording that goes
// on is told with the frames measured and kept as they were then.
TEST(ParameterWriter, ASectionOnADiskThatFreesALittleAtATimeKeepsTrueCountsOverEveryStop)
{
    TempFolder temp;
    SmallFileSystem disk(1024 * 1024, temp.Path() / "disk");
    if (!disk.Mounted())
        GTEST_SKIP() << disk.SkipReason();
    const VRideDirectory dir(disk.Path() / "temp", static_cast<std::uint32_t>(getpid()));
    std::vector<VRecordingEvent> reported;
    VTempSection section(dir, 0, VAprinfo(), Opening(), [&](const VRecordingEvent& e) { reported.push_back(e); });
    VKespParameter frame;
    std::uint64_t sent = 0;
    const auto send = [&]
    {
        frame.absCoord = static_cast<double>(sent++);
        section.WriteFrame(frame);
    };
    // Frames until the recording stops; the first of them goes on after a stop once there is room.
    const auto fill = [&]
    {
        // The loop tests its condition last because the section is still stopped when fill is
        // called after a resize. At least one frame has to go in first, and with room on the disk
        // that frame brings the section out of the stop, so the loop can run on to the next one.
        do
            send();
        while (!section.Stopped() && sent < 1000000);
    };
    // The frames the files are to hold: [from, to) of each run.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> runs;
    fill();
    ASSERT_TRUE(section.Stopped());
    runs.push_back({0, section.Frames().kept});
    for (std::size_t bytes : {2 * 1024 * 1024, 3 * 1024 * 1024})
    {
        // These frames come while the disk is still full. They are measured but not kept, and so
        // make sure there is a gap before the next run.
        for (int i = 0; i < 300; ++i)
            send();
        ASSERT_TRUE(disk.Resize(bytes));
        const std::uint64_t from = sent;
        const std::uint64_t keptBefore = section.Frames().kept;
        fill();
        ASSERT_TRUE(section.Stopped()) << "the little room ran out again";
        ASSERT_GT(section.Frames().kept, keptBefore) << "the room came back";
        // The run ends where the kept count stopped growing, not at the last frame sent. With from
        // at 7300 and the kept count going from 6900 to 13800, the run is [7300, 14200), and the
        // frames sent after that up to the stop are lost.
        runs.push_back({from, from + section.Frames().kept - keptBefore});
    }
    ASSERT_TRUE(disk.Resize(64 * 1024 * 1024));
    const std::uint64_t last = sent;
    const std::uint64_t keptBefore = section.Frames().kept;
    for (int i = 0; i < 1000; ++i)
        send();
    EXPECT_FALSE(section.Stopped());
    section.Finalize();
    // The last run goes up to sent because the disk has room to spare and Finalize writes out what
    // was still held in memory.
    runs.push_back({last, sent});
    EXPECT_EQ(section.Frames().kept, keptBefore + 1000);

    std::vector<double> expected;
    for (const auto& [from, to] : runs)
        for (std::uint64_t i = from; i < to; ++i)
            expected.push_back(static_cast<double>(i));
    const std::string coords = ReadFileBytes(dir.TempFilePath(0, L"absCoord"));
    ASSERT_EQ(coords.size(), expected.size() * sizeof(double));
    std::vector<double> held(expected.size());
    std::memcpy(held.data(), coords.data(), coords.size());
    EXPECT_EQ(held, expected);
    EXPECT_EQ(fs::file_size(dir.TempFilePath(0, L"hadrware")), expected.size()) << "every key as often";
    const std::optional<VSectionFrames> counts = dir.ReadSectionFrames(0);
    ASSERT_TRUE(counts);
    EXPECT_EQ(counts->measured, sent);
    EXPECT_EQ(counts->kept, expected.size());

    // Stop, go on, three times over; each with what was measured and kept then.
    ASSERT_EQ(reported.size(), 6u);
    std::uint64_t kept = 0;
    for (std::size_t i = 0; i < reported.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(reported[i].stopped, i % 2 == 0);
        EXPECT_LE(reported[i].frames.kept, reported[i].frames.measured);
        EXPECT_GE(reported[i].frames.kept, kept) << "the frames kept never go back";
        kept = reported[i].frames.kept;
    }
    for (std::size_t stop = 0; stop < 3; ++stop)
    {
        // Adds up the lengths of the runs up to this stop, which is what the files held when it
        // was reported.
        std::uint64_t upTo = 0;
        for (std::size_t run = 0; run <= stop; ++run)
            upTo += runs[run].second - runs[run].first;
        EXPECT_EQ(reported[2 * stop].frames.kept, upTo) << stop;
        // The frames recorded since going on count in both numbers, so their difference is the
        // loss alone. With runs [0, 6900) and [7300, 14200), a report at 7400 measured and 7000
        // kept gives 400, which equals 7300 - 6900.
        EXPECT_EQ(reported[2 * stop + 1].frames.measured - reported[2 * stop + 1].frames.kept,
                  runs[stop + 1].first - upTo)
            << "the frames lost up to the recording that goes on";
    }
}

TEST(ParameterWriter, IdsAndZeroLinesGoIntoTheOpenAndTheNewestSection)
{
    Directory d;
    VAprinfo aprinfo;
    VTempStorage storage(d.dir);
    storage.OpenSection(aprinfo, Opening());
    storage.OpenSection(aprinfo, Opening());
    VKespParameter outOfCurve;
    storage.WriteFrame(outOfCurve); // closes section 0
    // Ids go to the section that is still open. The closed section 0 keeps those from its opening,
    // so its rideId is still GUID1 afterwards.
    storage.WriteIds(VClientInfo{L"MACHINE2", L"GUID2", L"FRAGMENT2"});
    EXPECT_EQ(d.dir.ReadSectionIds(0).rideId, L"GUID1");
    EXPECT_EQ(d.dir.ReadSectionIds(1).rideId, L"GUID2");
    EXPECT_EQ(d.dir.ReadSectionIds(1).sessionId, L"FRAGMENT2");

    VSituation situation;
    // The two lines have different numbers of points, 3 and 2, so a mix-up of the plan and level
    // files would show in the sizes alone.
    situation.SetPlanZeroLine({{10, 0}, {20, 35}, {30, 0}});
    situation.SetLevelZeroLine({{10, 0}, {25, 0}});
    storage.WriteZeroLines(situation);
    EXPECT_EQ(ReadZeroLineFile(d.dir.TempFilePath(1, L"zeroLinePlan")).size(), 3u);
    EXPECT_EQ(ReadZeroLineFile(d.dir.TempFilePath(1, L"zeroLinePlan"))[1].y, 35);
    EXPECT_EQ(ReadZeroLineFile(d.dir.TempFilePath(1, L"zeroLineLevel")).size(), 2u);
    // The zero lines belong to the newest section, so the closed one must not even get the file.
    EXPECT_FALSE(fs::exists(d.dir.TempFilePath(0, L"zeroLinePlan")));
    EXPECT_EQ(storage.SectionStartTime(1).ToTimeT(), storage.LastSection().StartTime().ToTimeT());
    // Two sections have the positions 0 and 1; asking for position 2 has to throw rather than give
    // a made-up time.
    EXPECT_THROW(storage.SectionStartTime(2), std::out_of_range);
}
