#pragma once

// The fixture of the tests of the GORS entity importers: the database of the GORS tests with two ways, one of
// them with quoted Russian codes as real packages have them, and the rows of a way as the packages write them.

#include "brenk/gors/package/GorsCurvePointImport.h"
#include "brenk/gors/package/GorsRepairImport.h"
#include "brenk/gors/package/GorsSectionAttributeImport.h"
#include "brenk/gors/package/GorsSpeedImport.h"
#include "brenk/gors/package/GorsStationImport.h"
#include "brenk/gors/package/GorsSwitchImport.h"
#include "brenk/gors/package/tests/GorsTestDatabase.h"

#include "baselib/folders/tests/FileBytes.h"
#include "baselib/strlib/Strings.h"
#include "baselib/time/tests/WaitFor.h"
#include "dblib/dblib/VIBDatabase.h"

#include <boost/make_shared.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

// A way with an apostrophe and Russian letters in both codes, as real packages have them.
inline constexpr char QuotedDirection[] = "Д'4";
inline constexpr char QuotedWay[] = "Путь'№1";

inline VGorsRow Way(const char* direction, const char* way, VGorsRow values)
{
    VGorsRow row{{"up_nom", direction}, {"put_nom", way}};
    row.insert(row.end(), values.begin(), values.end());
    return row;
}

class GorsEntityImport : public GorsDbTest
{
protected:
    void SetUp() override
    {
        GorsDbTest::SetUp();
        // A station's code is unique across roads: one that an earlier test made, its road gone with the roads,
        // would refuse the station of its code to this test. Its boundaries went with the directions.
        Exec("delete from adm_station");
        AddWay(1, "100", 0, 11, "1");
        AddWay(2, QuotedDirection, 0, 21, QuotedWay);
    }

    // The audit rows without the information rows.
    std::vector<std::string> Refusals()
    {
        auto rows = Audit();
        rows.erase(
            std::remove_if(rows.begin(), rows.end(), [](const std::string& row) { return row.rfind("I|", 0) == 0; }),
            rows.end());
        return rows;
    }
    std::string LastInfo() { return Audit().back(); }

    // A road's package of one file, a row a kilometre long with values at each start of kms on way 100 - 1, run by
    // importer as the next import.
    void ImportKilometres(const VGorsImporter& importer, const char* file, const VGorsRow& values, const char* road,
                          const std::vector<int>& kms)
    {
        std::vector<VGorsRow> rows;
        for (const int km : kms)
        {
            VGorsRow row = Way("100", "1",
                               {{"begin_km", std::to_string(km)},
                                {"begin_m", "0"},
                                {"end_km", std::to_string(km + 1)},
                                {"end_m", "0"}});
            row.insert(row.end(), values.begin(), values.end());
            rows.push_back(row);
        }
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        WriteGorsRows(folder, file, rows, VGorsPackageOptions{1000, "3.1", road});
        --context.importNumber;
        Run(importer);
    }
};
