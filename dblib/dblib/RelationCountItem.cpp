/*
 * Splits a value of record counts, whose entries carry no lengths, by a search that backs out of
 * wrong guesses, and asks the server for such values in one request. AskRelationCounts builds the
 * list of items, sends it, walks the tagged answer and hands the value of each asked kind to
 * ReadRelationCounts. That runs one VCountReading from the first byte and accepts a split only if
 * it uses up the value exactly. Both functions throw rather than return part of the counts.
 */
#include "dblib/dblib/RelationCountItem.h"

#include "baselib/strlib/VException.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBException.h"
#include "dblib/dblib/VIBStatusText.h"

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
        // Success means landing exactly on the end, so an empty value reads as no counts at all.
        if (at == length)
            return true;
        if (at + 2 > length || failed.contains({at, previous}))
            return false;
        // The cast through sixteen unsigned bits keeps an id within 0 to 65535, so the starting
        // previous of -1 lies below every id.
        const auto relation = static_cast<std::int32_t>(static_cast<std::uint16_t>(isc_vax_integer(data + at, 2)));
        if (relation > previous)
            for (const short size : {4, 8})
                if (at + 2 + size <= length)
                {
                    const std::int64_t count =
                        isc_portable_integer(reinterpret_cast<const ISC_UCHAR*>(data + at + 2), size);
                    // The two ranges do not overlap. 3000000000 is stored as 00 5E D0 B2 00 00 00
                    // 00: its first four bytes read as a negative number, so that size is refused
                    // and eight bytes are tried.
                    const bool fits = size == 4 ? count > 0 : count > MostOfFourBytes;
                    if (fits && From(at + 2 + size, relation))
                    {
                        // Entries are added while the recursion returns from the end, so the last
                        // relation comes first and failed branches leave nothing behind. The map
                        // built from them restores the order.
                        counts.emplace_back(relation, count);
                        return true;
                    }
                }
        // The outcome depends on this pair alone, so remembering it spares reading the same tail
        // again when another split arrives at it.
        failed.insert({at, previous});
        return false;
    }

    std::vector<std::pair<std::int32_t, std::int64_t>> counts;

private:
    // Borrowed from the caller: the buffer must outlive the reading.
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

std::pair<std::int64_t, std::map<char, std::map<std::int32_t, std::int64_t>>> AskRelationCounts(
    VIBDatabase& database, std::initializer_list<char> items)
{
    std::vector<char> asked{isc_info_attachment_id};
    asked.insert(asked.end(), items.begin(), items.end());
    asked.push_back(isc_info_end);
    // The most that the call answers: an entry a relation and kind, its id in two bytes and its count in four or
    // eight.
    std::vector<char> answer(32767);
    ISC_STATUS* status = database.Status();
    database.Send(status,
                  [&]
                  {
                      return isc_database_info(status, database.Handle(), static_cast<short>(asked.size()),
                                               asked.data(), static_cast<short>(answer.size()), answer.data());
                  });
    if (StatusFailed(status))
        STATUS_EXCEPTION(L"Не удалось получить сведения о подключении.", status);
    std::pair<std::int64_t, std::map<char, std::map<std::int32_t, std::int64_t>>> found;
    // Each asked kind gets its empty map beforehand; the walk below recognises asked kinds by
    // these keys.
    for (const char item : items)
        found.second[item];
    for (std::size_t at = 0; at + 3 <= answer.size() && answer[at] != isc_info_truncated;)
    {
        const char kind = answer[at];
        const auto length = static_cast<std::size_t>(static_cast<unsigned short>(isc_vax_integer(&answer[at + 1], 2)));
        const char* data = &answer[at + 3];
        // A length that points past the buffer is caught before the value is read, and the break
        // leads to the throw below.
        if (at + 3 + length > answer.size())
            break;
        if (kind == isc_info_attachment_id)
            found.first = isc_portable_integer(reinterpret_cast<const ISC_UCHAR*>(data), static_cast<short>(length));
        else if (const auto counts = found.second.find(kind); counts != found.second.end())
            counts->second = ReadRelationCounts(data, length);
        // One tag byte, two length bytes, then the value: an item of length 4 at 0 is followed by
        // the next at 7. The result is returned only once isc_info_end is met there.
        at += 3 + length;
        if (at < answer.size() && answer[at] == isc_info_end)
            return found;
    }
    throw VSIMPLE_EXCEPTION(L"Не удалось получить сведения о подключении.", L"Ответ сервера не полон.");
}
