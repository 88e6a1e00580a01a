#pragma once

// The dispatcher between the workstation's statement commands and the table exporters: one report kind
// (1001 to 1051) of one ride file, its proposed output name and the exporter that writes it.

#include <cstdint>
#include <string>

#include <boost/shared_ptr.hpp>

#include "baselib/folders/VFileName.h"

class VIBDatabase;

class VAdminReport
{
public:
    static constexpr std::int32_t FirstKind = 1001;
    static constexpr std::int32_t LastKind = 1051;

    VAdminReport(std::int32_t kind, const VFileName& ride, boost::shared_ptr<VIBDatabase> database);

    // The proposed output file name of the kind ("ovrsteps.html"); empty for a kind outside the table.
    std::wstring GetOutputName() const;
    // Writes the statement into the file: the empty text on success, else the exporter's reason, or
    // "Ошибочный или неподдерживаемый тип отчета " and the kind for a kind outside the table (nothing written).
    std::wstring Build(const std::wstring& outputPath) const;

private:
    std::int32_t kind;
    VFileName ride;
    boost::shared_ptr<VIBDatabase> database;
};
