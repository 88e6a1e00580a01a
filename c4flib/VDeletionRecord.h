#pragma once

// The payload of a save's deletion record: the file offsets of the blocks that a save gives up without a newer block
// of their type in their place (a deleted block, a replaced one of a file that holds several blocks of a type).
//
//   offset  length  content
//        0       4  tag "DELS"
//        4       4  u32 n, the number of offsets
//        8     8*n  u64 offsets of the block headers given up
//
// The record travels in a block of the save's header type, written and committed with the save, so that a cut between
// the commit and the free marks of those blocks leaves them given up all the same. Its length, 8 + 8n, is never that
// of the ride header (1020) that the header type carries otherwise, which tells the two apart.

#include <cstdint>
#include <optional>
#include <vector>

std::vector<std::uint8_t> EncodeDeletionRecord(const std::vector<std::uint64_t>& offsets);
// The offsets of a payload that is a deletion record; none when it is not one.
std::optional<std::vector<std::uint64_t>> DecodeDeletionRecord(const std::uint8_t* payload, std::uint64_t length);
