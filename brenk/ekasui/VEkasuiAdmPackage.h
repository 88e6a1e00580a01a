#pragma once

// The rows of an EKASUI administrative-structure package read and checked: the units of PODR.xml and the borders
// of PODRGR.xml, kept by level as the full import writes them, and the single border rows of an update package.
// A row that a check drops has its program-log line and audit row; the counts by kind take what was read.

#include "brenk/ekasui/VEkasuiAdmRun.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>

class VEkasuiXmlReader;

class VEkasuiAdmPackage
{
public:
    explicit VEkasuiAdmPackage(VEkasuiAdmRun& run);

    // The units of PODR.xml of the run's road, from the reader's current row to the end.
    void ReadUnits(VEkasuiXmlReader& reader);
    // The borders of PODRGR.xml on the ways that the import takes, from the reader's current row to the end.
    void ReadBorders(VEkasuiXmlReader& borders);

    // Reads the coordinates, ROWSTAMP, PODRGRID and ID of the current row: the unit's ID and the border; none when
    // a check drops the row (reported). The texts of a full import name the kind; those of an update package do
    // not.
    std::optional<std::pair<std::int32_t, VAdmBorder>> ReadBorder(const VEkasuiXmlReader& reader, VAdmKind kind,
                                                                  bool update);
    // An audit row of a border row: its way and its own kilometre and metre where they are readable.
    void Audit(const VEkasuiXmlReader& reader, VSrvKind kind, int code, const std::wstring& message,
               const std::wstring& direction, const std::wstring& way, const std::string& sql = {},
               const std::wstring& rowstamp = {});
    // The context's direction filter; an unknown direction is reported.
    bool KeepsDirection(const std::wstring& direction, const std::wstring& way);

    // By level: the units of PODR.xml by their ID (the first row of an ID stays), their borders in file order per
    // unit.
    std::array<std::map<std::int32_t, VAdmUnit>, AdmLevelCount> unitMaps;
    std::array<std::multimap<std::int32_t, VAdmBorder>, AdmLevelCount> borderLists;

private:
    std::size_t DistancesOf(VAdmKind kind) const;
    void RejectUnit(const std::wstring& line, const std::wstring& audit, const std::wstring& rowstamp);

    VEkasuiAdmRun& run;
    VEkasuiImportContext& context;
    VSrvReporter& reporter;
};
