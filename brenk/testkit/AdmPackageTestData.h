#pragma once

// EKASUI administrative structure packages for the import tests: PODR.xml with the units of a road and
// PODRGR.xml with their borders, written from short descriptions (every value a text, so that a test may write
// any fault into any attribute).

#include "brenk/testkit/PassportTestData.h"

#include <filesystem>
#include <string>
#include <vector>

// One row of PODR.xml; extra attributes follow the usual ones, an attribute given "-" is left out.
struct VAdmTestUnit
{
    std::string type;
    std::string id;
    std::string parent;
    std::string num;
    std::string climate = "1";
    std::string chief = "Иванов И.И.";
    std::string rowstamp = "100";
    std::string podrId{};
    std::string site = "1";
};

// One row of PODRGR.xml; isDelete "-" leaves ISDELETE out (a full package).
struct VAdmTestBorder
{
    std::string type;
    std::string id;
    std::string direction;
    std::string way;
    std::string beginKm;
    std::string beginM;
    std::string endKm;
    std::string endM;
    std::string podrgrId;
    std::string rowstamp = "200";
    std::string isDelete = "-";
    std::string site = "1";
};

// The attributes of the rows as WriteEkasuiRows writes them.
VGorsRow AdmUnitRow(const VAdmTestUnit& unit);
VGorsRow AdmBorderRow(const VAdmTestBorder& border);

// Writes PODR.xml (none when units is empty) and PODRGR.xml of the folder.
void WriteAdmPackage(const std::filesystem::path& folder, const std::vector<VAdmTestUnit>& units,
                     const std::vector<VAdmTestBorder>& borders,
                     const std::string& versionDate = "2024-01-15T00:00:00");
