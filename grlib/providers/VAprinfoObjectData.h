#pragma once

// The passport objects of the track-object bands as points: bridges, tunnels, chamfered joints and level
// crossings. Each point is one object: x its begin (metres along the ride), the x extent its length. The providers
// keep copies of the a-priori records, so the a-priori data may go once they are built or filled.

#include <cstdint>
#include <string>
#include <vector>

#include "calclib/aprinfo/VAprinfo.h"
#include "grlib/providers/VXOrderedDataProvider.h"

// A list of copies of a-priori records in the a-priori list's (ascending) order. y, the y extent and the flags are 0,
// the label empty; an index at or past the count is std::out_of_range in every accessor.
template <class R> class VAprinfoRecordListData : public VXOrderedDataProvider
{
public:
    std::uint64_t GetCount() const override { return records.size(); }
    double GetY(std::uint64_t index) const override
    {
        Record(index);
        return 0;
    }
    double GetSizeY(std::uint64_t index) const override
    {
        Record(index);
        return 0;
    }
    std::uint64_t GetFlags(std::uint64_t index) const override
    {
        Record(index);
        return 0;
    }
    std::wstring GetLabel(std::uint64_t index) const override
    {
        Record(index);
        return {};
    }
    // The first and the last point's x; 0 without points.
    double GetMinX() const override { return records.empty() ? 0 : GetX(0); }
    double GetMaxX() const override { return records.empty() ? 0 : GetX(records.size() - 1); }

    // Removes every record.
    void Clear() { records.clear(); }

protected:
    const R& Record(std::uint64_t index) const { return records.at(index); }

    std::vector<R> records;
};

// Range objects (begin, end, value): x the begin, the x extent end - begin.
class VAprinfoIndexRecordData : public VAprinfoRecordListData<VAprinfoIndexRecord>
{
public:
    double GetX(std::uint64_t index) const override { return Record(index).base; }
    double GetSizeX(std::uint64_t index) const override { return Record(index).end - Record(index).base; }
};

class VAprinfoBridgeData : public VAprinfoIndexRecordData
{
public:
    // Empty; the ride graph sheets fill it page by page.
    VAprinfoBridgeData() = default;
    // The bridges that overlap [from, to]: of value 1, or with zones also their protection zones (value 2).
    VAprinfoBridgeData(const VAprinfo& aprinfo, double from, double to, VStructureZones zones);

    // Replaces the records with the bridges that overlap [from, to]: all of them, or those whose value is not 0.
    void Fill(const VAprinfo& aprinfo, double from, double to, VStructureValues values);
};

class VAprinfoTunnelData : public VAprinfoIndexRecordData
{
public:
    VAprinfoTunnelData() = default;
    VAprinfoTunnelData(const VAprinfo& aprinfo, double from, double to, VStructureZones zones);

    void Fill(const VAprinfo& aprinfo, double from, double to, VStructureValues values);
};

// Chamfered (expansion) joints, labelled "ур.п"; created empty and filled by the switch card and the ride graph
// sheets.
class VAprinfoChamferedJointData : public VAprinfoIndexRecordData
{
public:
    std::wstring GetLabel(std::uint64_t index) const override;

    // Replaces the records with the chamfered joints that overlap [from, to] and whose value is not 0.
    void Fill(const VAprinfo& aprinfo, double from, double to);
};

// Level crossings: x the crossing's coordinate, a fixed x extent of 10 m.
class VAprinfoCrossingData : public VAprinfoRecordListData<VAprinfoCrossing>
{
public:
    // The width a crossing is drawn with, metres.
    static constexpr double CROSSING_WIDTH = 10;

    // Empty; the ride graph sheets fill it page by page.
    VAprinfoCrossingData() = default;
    // The crossings with from <= coordinate <= to.
    VAprinfoCrossingData(const VAprinfo& aprinfo, double from, double to);

    double GetX(std::uint64_t index) const override { return Record(index).coord; }
    double GetSizeX(std::uint64_t index) const override
    {
        Record(index);
        return CROSSING_WIDTH;
    }

    // Replaces the records with the crossings with from <= coordinate <= to.
    void Fill(const VAprinfo& aprinfo, double from, double to);
};
