/*
 * Turns short descriptions of units and borders into rows of name and value pairs and writes them
 * as the two files of a package. Both row builders pass their values through one filter that drops
 * those equal to "-". WriteAdmPackage gathers the rows in order and hands them to WriteEkasuiRows,
 * which opens the files, so the folder must already exist.
 */
#include "brenk/testkit/AdmPackageTestData.h"

namespace
{
void Add(VGorsRow& row, const std::string& name, const std::string& value)
{
    // An empty value is kept and written as an empty attribute; "-" alone leaves it out.
    if (value != "-")
        row.emplace_back(name, value);
}
} // namespace

VGorsRow AdmUnitRow(const VAdmTestUnit& unit)
{
    VGorsRow row;
    Add(row, "SITEID", unit.site);
    Add(row, "TYPE", unit.type);
    Add(row, "ID", unit.id);
    if (!unit.parent.empty())
        Add(row, "PARENT_ID", unit.parent);
    Add(row, "NUM", unit.num);
    Add(row, "CLIMATE", unit.climate);
    Add(row, "CHIEF_NAME", unit.chief);
    Add(row, "ROWSTAMP", unit.rowstamp);
    // An empty podrId repeats the unit's id, while "-" goes through to Add and drops PODRID.
    Add(row, "PODRID", unit.podrId.empty() ? unit.id : unit.podrId);
    return row;
}

VGorsRow AdmBorderRow(const VAdmTestBorder& border)
{
    VGorsRow row;
    Add(row, "SITEID", border.site);
    Add(row, "TYPE", border.type);
    Add(row, "ID", border.id);
    Add(row, "UP_NOM", border.direction);
    Add(row, "PUT_NOM", border.way);
    Add(row, "BEGIN_KM", border.beginKm);
    Add(row, "BEGIN_M", border.beginM);
    Add(row, "END_KM", border.endKm);
    Add(row, "END_M", border.endM);
    Add(row, "ROWSTAMP", border.rowstamp);
    Add(row, "PODRGRID", border.podrgrId);
    Add(row, "ISDELETE", border.isDelete);
    return row;
}

void WriteAdmPackage(const std::filesystem::path& folder, const std::vector<VAdmTestUnit>& units,
                     const std::vector<VAdmTestBorder>& borders, const std::string& versionDate)
{
    std::vector<VGorsRow> rows;
    if (!units.empty())
    {
        for (const VAdmTestUnit& unit : units)
            rows.push_back(AdmUnitRow(unit));
        WriteEkasuiRows(folder / "PODR.xml", "PODR", rows, versionDate);
    }
    // The units' rows are still here and would otherwise land in PODRGR.xml too. That file is
    // written even without borders, as a root element with no rows.
    rows.clear();
    for (const VAdmTestBorder& border : borders)
        rows.push_back(AdmBorderRow(border));
    WriteEkasuiRows(folder / "PODRGR.xml", "PODRGR", rows, versionDate);
}
