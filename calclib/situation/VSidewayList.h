#pragma once

// The stretches of a ride that are not the main way of its passport (exits to side tracks, halves of curves,
// unmarked curves), as the operator marked them on the ride graph, stored in the ride file as the block of
// SIDEWAYS. Evaluation leaves oversteps on exits to side tracks out of scoring; exports and statistics ask
// whether a point or a range of points lies on a sideway.
//
// Block form: 12-byte records of start, end and kind, each a little-endian 32-bit value, in list order.

#include "baselib/types/VRange.h"
#include "calclib/params/VTemplateParameter.h"
#include "calclib/situation/VSwitchTable.h"

#include <cstdint>
#include <string>
#include <vector>

class VAbsCoordData;
class VBaseDataFile;

// What a sideway entry marks.
enum VSidewayKind : std::int32_t
{
    SIDEWAY_EXIT = 1,       // the exit to a side track
    SIDEWAY_CURVE_HALF = 2, // half of a curve
    SIDEWAY_UNMARKED = 3,   // a side track or an unmarked curve
    SIDEWAY_WAY = 4,        // the way
};

struct VSideway
{
    std::uint64_t start = 0; // index of the first point of the stretch
    std::uint64_t end = 0;   // index of the last point
    std::int32_t kind = SIDEWAY_EXIT;
};

// "Боковой путь", "Половина кривой", ...; "Неопределено" for a kind outside the list.
std::wstring SidewayKindText(std::int32_t kind);
// "Съезд", "Крив.", ...; empty for a kind outside the list.
std::wstring SidewayShortKindText(std::int32_t kind);

class VSidewayList : public VParameterProto<VSideway>
{
public:
    static constexpr std::uint64_t RECORD_SIZE = 12;
    static constexpr const wchar_t* EXCLUSION_REASON = L"Съезд на боковой путь";

    VSidewayList() = default;

    std::uint64_t GetCount() const override { return entries.size(); }
    // Both raise std::out_of_range when i is not below the count.
    VSideway& GetItem(std::uint64_t i) override { return entries.at(i); }
    const VSideway& GetItem(std::uint64_t i) const override { return entries.at(i); }
    const std::vector<VSideway>& GetEntries() const { return entries; }
    std::uint64_t GetPointCount() const { return pointCount; }
    void Add(const VSideway& entry) { entries.push_back(entry); }
    // Removes entry i; std::out_of_range when i is not below the count.
    void Erase(std::uint64_t i);
    // Removes every entry of the kind; the number removed.
    std::size_t RemoveKind(std::int32_t kind);
    // Ascending start, as the data set keeps the list after loading.
    void SortByStart();

    // Reads the block of the data type; entries that do not lie within the ride's points, or whose start is not
    // below their end, are left out. A loaded list succeeds without reading.
    bool Load(VBaseDataFile& file, std::int32_t dataType, std::uint64_t points);
    // Writes the entries as the block of the data type, or removes that block when there are none.
    bool Save(VBaseDataFile& file, std::int32_t dataType);
    // Takes over the entries of another ride whose both ends lie within this ride, moved by their coordinates.
    bool CopyFrom(const VSidewayList& other, const VAbsCoordData& otherCoords, const VAbsCoordData& coords);

    // An exit entry holds the point, both ends included.
    bool IsOnSideway(std::uint64_t i) const;
    // Position of the first entry of any kind that holds the point strictly inside; all bits set when none.
    std::uint64_t FindEntry(std::uint64_t i) const;
    // Either end is on an exit, or an entry lies inside [a, b] or holds it.
    bool HasSidewayIn(std::uint64_t a, std::uint64_t b) const;
    // Share of [a, b) covered by entries of any kind, overlapping entries counted each time; 0 for an empty range.
    double GetCoveredFraction(std::uint64_t a, std::uint64_t b) const;
    // The exit entries as closed intervals of their points' coordinates (m); entries beyond the points are left out.
    std::vector<zel::interval<double>> GetExitRanges(const VAbsCoordData& coords) const;
    // Excludes every overstep whose range meets an exit entry. The list holds pointers to oversteps of the
    // overstep model: GetRange() gives the closed range, Exclude(reason) excludes.
    template <class OverstepList>
    void ExcludeOversteps(const OverstepList& oversteps, const VAbsCoordData& coords) const
    {
        const std::vector<zel::interval<double>> exits = GetExitRanges(coords);
        for (const auto& overstep : oversteps)
        {
            if (!overstep)
                continue;
            const zel::interval<double> range = overstep->GetRange();
            for (const zel::interval<double>& exit : exits)
            {
                if (IntervalsOverlap(range, exit))
                {
                    overstep->Exclude(EXCLUSION_REASON);
                    break;
                }
            }
        }
    }

private:
    void Reset();

    std::uint64_t pointCount = 0;
    std::vector<VSideway> entries;
};
