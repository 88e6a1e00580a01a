/*
 * Builds the rows of a small road package in memory, lets a test alter them, and writes one file
 * for each entity. The map from entity name to rows is what passes between the steps:
 * EkasuiTestPackageRows fills it, EkasuiUpdateRows and EkasuiStampedRows each return a changed
 * copy of one entity's rows, and WriteEkasuiTestPackage writes the map out. Both changes must
 * therefore be put back into the map before writing.
 */
#include "brenk/testkit/EkasuiPackageTestData.h"

#include <algorithm>
#include <optional>
#include <utility>

std::map<std::string, std::vector<VGorsRow>> EkasuiTestPackageRows(const VEkasuiTestPackage& package)
{
    const std::string& site = package.road;
    // Station "123456" gives "12345601", the UP_NOM shared by the park, its ways and its switches.
    const std::string park = package.station + "01";
    std::map<std::string, std::vector<VGorsRow>> rows;
    rows["UP"] = {
        {{"SITEID", site}, {"UP_NOM", package.direction}, {"NAME", "Москва — Тверь"}, {"TYPE", "Направление"}},
        {{"SITEID", site}, {"UP_NOM", park}, {"NAME", "Парк 'Север'"}, {"TYPE", "Парк"}}};
    // References to map elements stay valid when other keys are inserted, so adding "STR" below
    // does not disturb them. Taking them here also creates both entries, so CURVES.xml is written
    // even when curvesPerWay is 0.
    std::vector<VGorsRow>& ways = rows["WAY"];
    std::vector<VGorsRow>& curves = rows["CURVES"];
    for (int way = 1; way <= 2; ++way)
    {
        const std::string number = std::to_string(way);
        const std::string asset = "A-" + number;
        ways.push_back({{"SITEID", site},
                        {"UP_NOM", package.direction},
                        {"NOM", number},
                        {"WAYID", number},
                        {"ASSETNUM", asset},
                        {"TYPE", "Главный"},
                        {"ROWSTAMP", "10" + number}});
        for (std::size_t curve = 1; curve <= package.curvesPerWay; ++curve)
        {
            // Curve 1 lies on km 10 and curve 2 on km 20, each from metre 100 to metre 700, which
            // agrees with L 600. Both ways use the same kilometres; ASSETNUM and CURVEID, such as
            // "A-1/2", tell them apart.
            const std::string km = std::to_string(curve * 10);
            curves.push_back({{"SITEID", site},
                              {"CURVEID", asset + "/" + std::to_string(curve)},
                              {"ASSETNUM", asset},
                              {"KMN", km},
                              {"MN", "100"},
                              {"KMK", km},
                              {"MK", "700"},
                              {"L", "600"},
                              {"R", "650"},
                              {"NAPR", "1"},
                              {"CHANGEDATE", "2024-01-01"}});
        }
    }
    for (int way = 1; way <= 2; ++way)
    {
        const std::string number = std::to_string(way);
        // The prefixes keep the codes apart from those of the main ways: station way 1 has WAYID
        // "11" and ROWSTAMP "111", main way 1 has "1" and "101".
        ways.push_back({{"SITEID", site},
                        {"UP_NOM", park},
                        {"NOM", number},
                        {"WAYID", "1" + number},
                        {"ASSETNUM", "S-" + number},
                        {"TYPE", way == 1 ? package.stationWayType : "Прочий"},
                        {"ROWSTAMP", "11" + number}});
        rows["STR"].push_back({{"SITEID", site},
                               {"UP_NOM", park},
                               {"PUT_NOM", number},
                               {"STRID", "30" + number},
                               {"NOM", "5" + number},
                               {"OTB", "3"},
                               {"POSH", "2"},
                               {"KM", "3"},
                               {"M", "4" + number},
                               {"ROWSTAMP", "13" + number}});
    }
    return rows;
}

std::vector<VGorsRow> EkasuiUpdateRows(std::vector<VGorsRow> rows, const std::optional<std::string>& hronoDate)
{
    for (VGorsRow& row : rows)
    {
        VGorsRow marks{{"ISDELETE", "0"}};
        if (hronoDate)
            marks.emplace_back("HRONODATE", *hronoDate);
        // The marks go behind the first attribute, whatever its name, so a row must have at least
        // one. A row SITEID, UP_NOM becomes SITEID, ISDELETE, HRONODATE, UP_NOM.
        row.insert(row.begin() + 1, marks.begin(), marks.end());
    }
    return rows;
}

std::vector<VGorsRow> EkasuiStampedRows(std::vector<VGorsRow> rows)
{
    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        VGorsRow& row = rows[i];
        // The number follows the row's position, not the count of stamps added: if only rows 0 and
        // 2 lack one, they get 1001 and 1003.
        if (std::none_of(row.begin(), row.end(), [](const auto& item) { return item.first == "ROWSTAMP"; }))
            row.emplace_back("ROWSTAMP", std::to_string(1001 + i));
    }
    return rows;
}

void WriteEkasuiTestPackage(const std::filesystem::path& folder,
                            const std::map<std::string, std::vector<VGorsRow>>& rows, const std::string& versionDate)
{
    // The row writer opens files but makes no folders; an existing folder is left as it is.
    std::filesystem::create_directories(folder);
    for (const auto& [entity, entityRows] : rows)
        WriteEkasuiRows(folder / (entity + ".xml"), entity, entityRows, versionDate);
}
