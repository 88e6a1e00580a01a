#pragma once

// The GORS passport CSV import tests of rows imported over stored ones, on both kinds of database: way 11 with
// track distance 7 over km 5 to 12.5 and its neighbour distance 8 after it up to km 20; way 12 beside it, with two
// sections of distance 7.

#include "brenk/gors/csv/tests/GorsCsvBothKindsTest.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

class GorsCsvAgain : public GorsCsvBothKindsTest
{
protected:
    void SetUp() override
    {
        GorsCsvBothKindsTest::SetUp();
        AddDistance(2, "8");
        AddSection(1, 11, 2, "12, 500", "20, 0");
        AddWay(1, kDirection, 0, 12, "2 главный");
        AddSection(2, 12, 1, "1, 0", "4, 300");
        AddSection(2, 12, 1, "8, 0", "15, 0");
    }

    // The set of the seed: a file per kind of both ways' rows of their distances, or of the one distance given
    // (the same rows as in the whole set).
    std::vector<std::wstring> WriteSet(unsigned seed, const std::string& only = {});
    // Every stored row of the written tables and their periods, its columns but the id, sorted.
    std::vector<std::string> Stored();

    // The texts of the log given that hold the text.
    static std::vector<std::wstring> LogHolding(const std::vector<std::wstring>& log, const std::wstring& text)
    {
        std::vector<std::wstring> holding;
        std::copy_if(log.begin(), log.end(), std::back_inserter(holding),
                     [&](const std::wstring& line) { return line.find(text) != std::wstring::npos; });
        return holding;
    }
};
