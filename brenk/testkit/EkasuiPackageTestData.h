#pragma once

// A whole EKASUI package of one road for the tests of the import as the dialog runs it: a main direction with two
// ways, their EKASUI way codes and curves, and one station with a park, two station ways and a switch on each
// (UP.xml, WAY.xml, CURVES.xml and STR.xml). The rows are given by entity, so that a test may change any value
// before they are written.

#include "brenk/testkit/PassportTestData.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct VEkasuiTestPackage
{
    std::string road = "17";
    std::string direction = "11000";
    // The station's code (its ADM_STATION row is the database's); its park is "01".
    std::string station = "123456";
    std::size_t curvesPerWay = 2;
    // TYPE of the station's way 1 (a receiving way, or another kind).
    std::string stationWayType = "Приемо-отп.";
};

// The rows of the package by entity ("UP", "WAY", "CURVES", "STR").
std::map<std::string, std::vector<VGorsRow>> EkasuiTestPackageRows(const VEkasuiTestPackage& package = {});

// Marks the rows as those of an update package: ISDELETE "0" after SITEID, and the change date when given.
std::vector<VGorsRow> EkasuiUpdateRows(std::vector<VGorsRow> rows, const std::optional<std::string>& hronoDate);

// Gives every row without a ROWSTAMP one, as an export gives each of its rows (a number of its own for each row of
// the file: its position from 1001 on); the rows that have one keep theirs.
std::vector<VGorsRow> EkasuiStampedRows(std::vector<VGorsRow> rows);

// Writes the entities' files (ENTITY.xml) into the folder with the version date.
void WriteEkasuiTestPackage(const std::filesystem::path& folder,
                            const std::map<std::string, std::vector<VGorsRow>>& rows,
                            const std::string& versionDate = "2024-05-01T10:20:30");
