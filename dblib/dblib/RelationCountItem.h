#pragma once

// The value of a database information item of record counts by relation (isc_info_insert_count,
// isc_info_delete_count ...): an entry a relation the connection touched so, in the ascending order of the relation
// ids, each the id in two bytes and the count in four bytes, or in eight once it is past what four bytes hold. The
// entries say nothing of their own lengths: they are read so that the ids ascend and each count has the length that
// its size gives it, four bytes wherever that reading fits (an eight-byte count then reads as one, up to counts of
// as many times four thousand million as the next relation's id).

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <utility>

class VIBDatabase;

// The counts by relation id; throws a VSimpleException where no reading fits the value.
std::map<std::int32_t, std::int64_t> ReadRelationCounts(const char* data, std::size_t length);

// The connection's id on the server (CURRENT_CONNECTION) and its record counts of each kind of items since it was
// made, by relation id, all in one request of the database information without a transaction (a kind with no
// relation touched so maps to nothing), on a connection that is attached (VIBDatabase::RelationCounts checks that).
// Throws what the database throws.
std::pair<std::int64_t, std::map<char, std::map<std::int32_t, std::int64_t>>> AskRelationCounts(
    VIBDatabase& database, std::initializer_list<char> items);
