#include "calclib/aprinfo/VAprinfo.h"

namespace
{
// Greatest gap between neighbouring records that the joining closes, m.
constexpr double kMaxSpeedGap = 5.0;
} // namespace

bool VAprinfo::SetSpeedList(const std::vector<VAprinfoSpeedRecord>& records, std::int32_t sourceCode,
                            const std::wstring& sourceText)
{
    if (records.empty() || records.front().base != absCoordBase || records.back().end != absCoordEnd)
        return false;
    for (std::size_t i = 0; i < records.size(); ++i)
    {
        if (records[i].base > records[i].end)
            return false;
        if (i > 0 && records[i].base > records[i - 1].end + kMaxSpeedGap)
            return false;
    }
    speedList.Clear();
    for (std::size_t i = 0; i < records.size(); ++i)
    {
        VAprinfoSpeedRecord record = records[i];
        if (i > 0)
            record.base = records[i - 1].end;
        speedList.Add(record);
    }
    speedList.SetDefault(false);
    speedStatus = sourceCode;
    speedDescription = sourceText;
    return true;
}
