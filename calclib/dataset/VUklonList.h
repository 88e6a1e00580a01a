#pragma once

// Places where the longitudinal slope changes sharply: runs of points where the spread of GRADIENT inside a
// 10 m or a 25 m window reaches a threshold. Not stored in the ride file; computed on demand and written by
// the exports of the ride results.

#include <cstdint>
#include <vector>

#include "calclib/params/VTemplateParameter.h"

class VAbsCoordData;
class VAprinfo;
class VDataSet;
class VParameter;

struct VUklon
{
    // Length of the run, m.
    double len = 0;
    // Largest spread of the slope in the run.
    double val = 0;
    // Window length, m: 10 or 25.
    std::int32_t name_len = 0;
    // Middle coordinate of the run, m.
    double abscoord = 0;
    // Threshold the run exceeded: 5 for the 10 m window, 8 or 10 for the 25 m window.
    std::int32_t porog = 0;
};

class VUklonList : public VParameterProto<VUklon>
{
public:
    std::uint64_t GetCount() const override { return records.size(); }
    // Both raise std::out_of_range when i is not below the count.
    VUklon& GetItem(std::uint64_t i) override { return records.at(i); }
    const VUklon& GetItem(std::uint64_t i) const override { return records.at(i); }
    const std::vector<VUklon>& GetRecords() const { return records; }

    // Loads ABS_COORD and GRADIENT, then computes the list from them and the file copy of the a-priori data.
    // True at once for a loaded list; false with "Необходимый параметр не загружен" when a series cannot be
    // loaded, the records left as they were.
    bool Load(VDataSet& data);
    // The computation itself over series of equal length. A completed computation marks the list loaded, so
    // that a second call does not append the same records again.
    bool Calculate(const VAbsCoordData& coords, const VParameter& gradient, const VAprinfo& aprinfo);

private:
    std::vector<VUklon> records;
};
