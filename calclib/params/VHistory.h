#pragma once

// The history of the operations done on a ride file, stored as its HISTORY block (data type 132):
// records back to back, each the eight 16-bit time fields, a signed kind, a UTF-8 text with its byte
// length and a data buffer with its byte length (all numbers little-endian).

#include <cstdint>
#include <string>
#include <vector>

#include "baselib/time/VDateTime.h"
#include "calclib/params/VTemplateParameter.h"

class VBaseDataFile;

struct VOperationRecord
{
    // The kind of the record that the on-board program writes when it creates the file; its text names
    // the program version.
    static constexpr std::int32_t CREATED_BY_PROGRAM = -1;
    static constexpr std::int32_t PLAIN_TEXT = 0;
    static constexpr std::int32_t REDECODED = 42;

    VDateTime time;
    std::int32_t kind = PLAIN_TEXT;
    std::wstring text;
    std::vector<std::uint8_t> data;

    std::wstring GetText() const { return text; }
};

class VHistory : public VParameterProto<VOperationRecord>
{
public:
    // Block data type of the history.
    static constexpr std::int32_t BLOCK_TYPE = 132;

    std::uint64_t GetCount() const override { return records.size(); }
    VOperationRecord& GetItem(std::uint64_t i) override { return records.at(i); }
    const VOperationRecord& GetItem(std::uint64_t i) const override { return records.at(i); }

    // Appends a record stamped with the current local time. Neither form sets the loaded flag.
    void Add(const std::wstring& text);
    void Add(std::int32_t kind, const std::wstring& text);

    // Appends the records of the file's HISTORY block after those already held; a loaded history succeeds
    // without reading. A missing file, block or mapping gives false and leaves the status text.
    bool Load(VBaseDataFile& file);
    // Writes every record as the HISTORY block, replacing an earlier one; false for an empty history.
    bool Save(VBaseDataFile& file) const;

    // The version of the program that created the ride ("3.12.4M"), from the first record of kind -1.
    std::wstring GetProgramVersion() const;

private:
    std::vector<VOperationRecord> records;
};
