#pragma once

// Records of every class filled with distinctive values, for the round trips of the record forms.

#include "calclib/aprinfo/records/VAprinfoRecordClasses.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct VRecordSample
{
    std::string name;
    // A record with every field set.
    std::function<std::unique_ptr<VAprinfoObjectBasis>()> make;
    // A default-constructed record of the same class.
    std::function<std::unique_ptr<VAprinfoObjectBasis>()> fresh;
    // Size of the binary form of the filled record.
    std::uint64_t binarySize;
};

std::vector<VRecordSample> AllRecordSamples();

// Bytes of the binary form of the record.
std::vector<std::uint8_t> BinaryBytes(const VAprinfoObjectBasis& record);
