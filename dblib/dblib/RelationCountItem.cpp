#include "dblib/dblib/RelationCountItem.h"

#include "baselib/strlib/VException.h"

#include <ibase.h>

#include <set>
#include <utility>
#include <vector>

namespace
{
constexpr std::int64_t MostOfFourBytes = 0x7fffffff;

class VCountReading
{
public:
    VCountReading(const char* data, std::size_t length) : data(data), length(length) {}

    // Whether the entries from at on read with ids above previous; the counts read are in counts.
    bool From(std::size_t at, std::int32_t previous)
    {
        if (at == length)
            return true;
        if (at + 2 > length || failed.contains({at, previous}))
            return false;
        const auto relation = static_cast<std::int32_t>(static_cast<std::uint16_t>(isc_vax_integer(data + at, 2)));
        if (relation > previous)
            for (const short size : {4, 8})
                if (at + 2 + size <= length)
                {
                    const std::int64_t count =
                        isc_portable_integer(reinterpret_cast<const ISC_UCHAR*>(data + at + 2), size);
                    const bool fits = size == 4 ? count > 0 : count > MostOfFourBytes;
                    if (fits && From(at + 2 + size, relation))
                    {
                        counts.emplace_back(relation, count);
                        return true;
                    }
                }
        failed.insert({at, previous});
        return false;
    }

    std::vector<std::pair<std::int32_t, std::int64_t>> counts;

private:
    const char* data;
    std::size_t length;
    std::set<std::pair<std::size_t, std::int32_t>> failed;
};
} // namespace

std::map<std::int32_t, std::int64_t> ReadRelationCounts(const char* data, std::size_t length)
{
    VCountReading reading(data, length);
    if (!reading.From(0, -1))
        throw VSIMPLE_EXCEPTION(L"Не удалось получить сведения о подключении.",
                                L"Счётчики записей подключения не читаются.");
    return {reading.counts.begin(), reading.counts.end()};
}
