#pragma once

// The entity frame's reading of the row at the reader (EkasuiEntityImport.h): its attributes, its way, texts and
// position, and the values of a target's columns, each rejected value told through the rejection (the audit row and
// program log lines of the frame).

#include "brenk/ekasui/VEkasuiTarget.h"

#include <functional>
#include <optional>
#include <string>

class VEkasuiXmlReader;

class VEkasuiRowReader
{
public:
    // A rejected value of the row: its audit row's kind, code and message and the program log's line.
    using VRejection = std::function<void(const VEkasuiRow& row, VSrvKind kind, int code, const std::wstring& message,
                                          const std::wstring& logLine)>;

    VEkasuiRowReader(const VEkasuiEntity& entity, VRejection reject) : entity(entity), reject(std::move(reject)) {}

    // The attribute of the row being read; none when missing or unnamed.
    std::optional<std::wstring> Attribute(const std::wstring& name) const;
    // The attribute's text, "NULL" when missing.
    std::wstring Text(const std::wstring& name) const;
    // The row's way, its texts for messages and its own position.
    VEkasuiRow ReadRow() const;
    // The values of the target's columns in their order; false at the first that is rejected (reported).
    bool ReadValues(const VEkasuiRow& row, VEkasuiTarget& target) const;

    // The file's reader at the row being read, set once the file is open.
    VEkasuiXmlReader* reader = nullptr;

private:
    const VEkasuiEntity& entity;
    VRejection reject;
};
