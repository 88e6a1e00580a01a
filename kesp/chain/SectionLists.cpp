/*
 * Turns section files into entries of the lists in w.dataSet; marks, tags and sideways are placed
 * by the frame numbers of the ride file. The functions share only the write state w, where n is
 * the number of kept frames, d the direction, and From turns a ride frame into a position in a
 * section file. Those that read one word per frame first ask Kept, whose result bounds the
 * positions they may read. The frame count and the bounds that RideEnd finds must therefore be
 * settled before these calls.
 */
#include "kesp/chain/SectionLists.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>

#include <boost/make_shared.hpp>

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/platform/WidePaths.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/correction/RedecodeRide.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/joints/VPictureList.h"
#include "calclib/overstep/VOverstepAnalysis.h"
#include "calclib/profile/VZeroLine.h"
#include "calclib/situation/VSidewayList.h"
#include "kesp/chain/VOverstepOnDisk.h"

namespace ride_file
{
namespace
{
namespace fs = std::filesystem;

// An overstep that reaches past the last frame the ride keeps was found on frames the ride file does not hold.
bool OnDroppedFrames(const VSectionWrite& w, const VOverstepAnalysis& overstep)
{
    // RideEnd sets recorded to the longest frame count it met; with that many frames kept, nothing
    // was dropped.
    if (w.n >= w.recorded)
        return false;
    // The farther end is compared, whichever of start and end it is. With lastKept 900 and a
    // positive direction, an overstep from 890 to 905 is left out; in the other direction the
    // dropped frames lie below lastKept.
    return w.d > 0 ? std::max(overstep.GetStart(), overstep.GetEnd()) > w.lastKept
                   : std::min(overstep.GetStart(), overstep.GetEnd()) < w.lastKept;
}
} // namespace

void WriteOperatorMarks(VSectionWrite& w)
{
    LogParameterWrite(L"buttons");
    VU16FileContainer file;
    if (!file.Open(w.Path(L"buttons")))
    {
        VLogStream(LogLevelWarn) << L"Файл недоступен или поврежден (" << PathText(w.Path(L"buttons"))
                                 << L") - число записей " << file.Count();
        return;
    }
    const std::optional<std::uint64_t> kept = w.Kept(L"buttons", PRM_OP_MARKS, file.Count());
    if (!kept)
        return;
    VOpMarkList& marks = w.dataSet.GetOpMarkList();
    for (std::uint64_t i = 0; i < w.n; ++i)
    {
        // The position is checked against kept before the file is read, so a frame that the file
        // lost counts as having no mark.
        const std::uint16_t word = w.From(i) < *kept ? file[w.From(i)] : 0;
        if (word == 0)
            continue;
        VOpMark mark;
        mark.index = i;
        VOpMark::UnpackFlagsAlt(mark.flags, word);
        if (VOpMark::HasAnyFlag(mark.flags))
            marks.Add(mark);
    }
    if (marks.GetCount() > 0)
    {
        marks.loaded = true;
        w.dataSet.MarkChanged(PRM_OP_MARKS);
    }
}

void WriteOversteps(VSectionWrite& w)
{
    LogParameterWrite(L"oversteps");
    const fs::path path = w.Path(L"oversteps");
    VByteFileContainer file;
    if (!file.Open(path))
    {
        VLogStream(LogLevelWarn) << L"Файл недоступен или поврежден (" << PathText(path) << L") - число записей 0";
        return;
    }
    VOverstepCorrectionList& list = w.dataSet.GetOverstepCorrectionList();
    // An empty detection makes the fresh list a loaded one, which the records then fill in file order.
    list.AddDetected({});
    // Records have a fixed size and the loop stops before a cut-off last one: if the size were
    // 100, then 250 bytes would give two records.
    for (std::size_t at = 0; at + VOverstepOnDisk::SIZE <= file.Count(); at += VOverstepOnDisk::SIZE)
    {
        auto overstep = boost::make_shared<VOverstepAnalysis>();
        // FromRecord has to succeed first, because the frame check uses the start and end of the
        // overstep.
        if (overstep->FromRecord(file.Data() + at) && !OnDroppedFrames(w, *overstep))
            list.Add(overstep);
    }
    list.Reindex();
    if (list.GetCount() > 0)
        w.dataSet.MarkChanged(PRM_OVRS3);
}

void WriteRfidTags(VSectionWrite& w)
{
    LogParameterWrite(L"rfid");
    VDoubleFileContainer passed;
    if (!passed.Open(w.Path(L"wayPassed")) && !IsEmptyFile(w.Path(L"wayPassed")))
        return;
    // The distances bound the ride (RideEnd): a file that holds any holds every kept frame, and a tag read on a
    // dropped frame lies past them.
    const std::optional<std::uint64_t> kept = w.Kept(L"wayPassed", WAY_PASSED, passed.Count());
    VByteFileContainer records;
    // A distance is needed for each kept frame, since the loop below reads the first n of them
    // without a further check.
    if (!kept || *kept < w.n || !records.Open(w.Path(L"rfid")))
        return;
    // A record holds the distance of its frame in single precision: the distances are searched at that precision,
    // so that a record meets its own frame exactly, the first and the last one included.
    VAbsCoordData distances;
    distances.Create(w.n, 1, 0.0);
    for (std::uint64_t i = 0; i < w.n; ++i)
        distances.GetItem(i) = static_cast<float>(passed[i]);
    VSpalaMarkerList& list = w.dataSet.GetSpalaMarkerList();
    for (std::size_t at = 0; at + 8 <= records.Count(); at += 8)
    {
        float distance = 0;
        std::uint32_t tag = 0;
        std::memcpy(&distance, records.Data() + at, 4);
        std::memcpy(&tag, records.Data() + at + 4, 4);
        const std::uint64_t found = distances.FindIndex(distance, VClamp::Off);
        // An index of n or more means that no kept frame matches, so the tag is dropped and not
        // moved to the nearest edge.
        if (found >= w.n)
            continue;
        // The search counts in file order, while a ride written in reverse numbers its frames from
        // the other end: with n 1000, position 10 becomes frame 989.
        list.Add({w.d > 0 ? found : w.n - 1 - found, static_cast<std::int32_t>(tag)});
        list.loaded = true;
    }
    if (list.GetCount() > 0)
    {
        // The reversal can turn ascending records into descending ones, so the order by frame is
        // restored before the list is announced.
        list.SortByIndex();
        w.dataSet.MarkChanged(PRM_RFID);
    }
}

void WriteSideways(VSectionWrite& w)
{
    LogParameterWrite(L"sideway");
    VU32FileContainer file;
    if (!file.Open(w.Path(L"sideway")) || file.IsConstant())
        return;
    const std::optional<std::uint64_t> kept = w.Kept(L"sideway", PRM_SIDEWAYS, file.Count());
    if (!kept)
        return;
    // Only the word 1 means a sideway, not just any non-zero word; a frame the file lost counts as
    // off it.
    const auto onSideway = [&](std::uint64_t i) { return w.From(i) < *kept && file[w.From(i)] == 1; };
    VSidewayList& list = w.dataSet.GetSidewayList();
    for (std::uint64_t i = 0; i < w.n;)
    {
        if (!onSideway(i))
        {
            ++i;
            continue;
        }
        std::uint64_t end = i;
        while (end < w.n && onSideway(end))
            ++end;
        // The interval closes on the first frame off the sideway or, failing that, on the last
        // frame of the ride. With n 10, a run over frames 3 to 5 gives 3 to 6, and a run over 7 to
        // 9 gives 7 to 9.
        list.Add({i, end < w.n ? end : w.n - 1, SIDEWAY_UNMARKED});
        i = end;
    }
    if (list.GetCount() > 0)
    {
        list.loaded = true;
        w.dataSet.MarkChanged(PRM_SIDEWAYS);
    }
}

void WriteZeroLines(VSectionWrite& w)
{
    for (const VKeyCode& k :
         {VKeyCode{L"zeroLinePlan", PRM_ZEROLINE_PLAN}, VKeyCode{L"zeroLineLevel", PRM_ZEROLINE_LEVEL}})
    {
        LogParameterWrite(k.key);
        const VPointList points = ReadZeroLineFile(w.Path(k.key));
        // Without points the data set keeps the zero line it had, and the parameter is not marked
        // as changed.
        if (points.empty())
        {
            VLogStream(LogLevelDebug) << k.key << L" пуст";
            continue;
        }
        w.dataSet.GetZeroLine(k.code) = VZeroLine(points);
        w.dataSet.MarkChanged(k.code);
    }
}

void WriteTapePictures(VSectionWrite& w)
{
    LogParameterWrite(L"trackmeasure");
    VPictureList& list = w.dataSet.GetTrackMeasureList();
    for (const VTapeImage& image : ReadTapeImages(PathText(w.directory.TempSectionFolder(w.index))))
    {
        const std::int32_t type = TapeImageType(image.letter);
        // The image's letter chooses the type of the tape, and 0 means that the letter has none. A
        // bad sheet is logged and skipped, so the others still get in.
        if (type == 0)
        {
            VLogStream(LogLevelError) << L"Файл " << image.path << L": некорректный префикс типа ленты";
            continue;
        }
        VPicture picture;
        if (!LoadPictureFromFile(picture, platform::ToPath(image.path), L"", image.number,
                                 static_cast<std::uint32_t>(image.km), VDateTime::Now(), type))
        {
            VLogStream(LogLevelError) << L"Не удалось загрузить изображение из файла " << image.path;
            continue;
        }
        list.Add(picture);
    }
    w.dataSet.MarkChanged(PRM_TRACKMEASURE);
}
} // namespace ride_file
