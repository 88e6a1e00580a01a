// The cell parsers of GORS passport CSV tables, the section conditions and the shift along the km grid.

#include "brenk/gors/csv/GorsCsvCells.h"
#include "brenk/gors/csv/GorsCsvRecords.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

// The nonzero test goes by the text, not the value: it turns down the cell "0" but takes "00", so
// a cell that passes may still read as the number 0. Arabic-Indic digits fail both tests, and so
// do an empty cell, a sign and a comma.
TEST(GorsCsvCells, DigitTests)
{
    struct Case
    {
        const wchar_t* cell;
        bool digits;
        bool nonZero;
    };
    for (const Case& c : {Case{L"0", true, false}, Case{L"00", true, true}, Case{L"125", true, true},
                          Case{L"", false, false}, Case{L"-1", false, false}, Case{L"1,5", false, false},
                          Case{L"١٢", false, false}, Case{L"12а", false, false}, Case{L"1'", false, false}})
    {
        EXPECT_EQ(IsDigits(c.cell), c.digits) << c.cell;
        EXPECT_EQ(IsNonZeroDigits(c.cell), c.nonZero) << c.cell;
    }
}

// Both parts come back as text, so "-12.5" keeps its sign in the kilometre and "123.045" keeps the
// leading zero of its metre. There must be exactly one dot, with digits on both sides; "-.5" fails
// because a sign alone is no kilometre.
TEST(GorsCsvCells, KmDotMKeepsTheSign)
{
    struct Case
    {
        const wchar_t* cell;
        std::optional<std::pair<std::wstring, std::wstring>> parts;
    };
    for (const Case& c :
         {Case{L"12.5", {{L"12", L"5"}}}, Case{L"-12.5", {{L"-12", L"5"}}}, Case{L"123.045", {{L"123", L"045"}}},
          Case{L"12.", {}}, Case{L".5", {}}, Case{L"-.5", {}}, Case{L"12,5", {}}, Case{L"1a.5", {}}, Case{L"", {}},
          Case{L"-", {}}, Case{L"1.2.3", {}}, Case{L"км.5", {}}, Case{L"1'.5", {}}})
    {
        const auto parts = SplitKmDotM(c.cell);
        // This has to stop the test on a mismatch: the checks below read through both optionals,
        // and an empty expected one must not be dereferenced.
        ASSERT_EQ(parts.has_value(), c.parts.has_value()) << c.cell;
        if (parts)
        {
            EXPECT_EQ(parts->km, c.parts->first) << c.cell;
            EXPECT_EQ(parts->m, c.parts->second) << c.cell;
        }
    }
}

// The whole part may go up to 2147483647, and one more gives no value. The fraction has no such
// limit on its digits: twenty nines after "1," round to 2.0 in a double. A comma needs digits on
// both sides, and a dot is not taken for one.
TEST(GorsCsvCells, CommaDecimals)
{
    struct Case
    {
        const wchar_t* cell;
        std::optional<double> value;
    };
    for (const Case& c : {Case{L"-0,25", -0.25}, Case{L"3,5", 3.5}, Case{L"7", 7.0}, Case{L"-7", -7.0},
                          Case{L"3.5", {}}, Case{L"", {}}, Case{L"-", {}}, Case{L",5", {}}, Case{L"3,", {}},
                          Case{L"3,5,1", {}}, Case{L"три", {}}, Case{L"3'", {}}, Case{L"2147483647", 2147483647.0},
                          Case{L"2147483648", {}}, Case{L"99999999999,5", {}}, Case{L"1,99999999999999999999", 2.0}})
    {
        const auto value = ParseCommaDecimal(c.cell);
        ASSERT_EQ(value.has_value(), c.value.has_value()) << c.cell;
        if (value)
        {
            EXPECT_DOUBLE_EQ(*value, *c.value) << c.cell;
        }
        // CellToDouble turns a cell that can't be parsed into 0, so its callers can't tell a bad
        // cell from a real zero; ParseCommaDecimal keeps the two apart.
        EXPECT_DOUBLE_EQ(CellToDouble(c.cell), c.value.value_or(0)) << c.cell;
    }
}

// Day and month need two digits and the year four. A time after the date is dropped, and a year as
// early as 1899 is refused even though the date itself exists.
TEST(GorsCsvCells, DotDates)
{
    struct Case
    {
        const wchar_t* cell;
        std::optional<std::wstring> date;
    };
    for (const Case& c : {Case{L"01.02.2020", L"2020-02-01"}, Case{L"01.02.2020 10:15", L"2020-02-01"},
                          Case{L"31.12.2100", L"2100-12-31"}, Case{L"1.2.2020", {}}, Case{L"32.01.2020", {}},
                          Case{L"01.13.2020", {}}, Case{L"01.01.1899", {}}, Case{L"00.01.2020", {}},
                          Case{L"01-02-2020", {}}, Case{L"01.02.20", {}}, Case{L"", {}}, Case{L"од.фе.2020", {}}})
    {
        const auto date = ParseDotDate(c.cell);
        ASSERT_EQ(date.has_value(), c.date.has_value()) << c.cell;
        if (date)
        {
            EXPECT_EQ(date->FormatIsoDate(), *c.date) << c.cell;
        }
    }
}

namespace
{
WayDistanceRecord Record(std::initializer_list<DistanceSection> sections)
{
    WayDistanceRecord record;
    for (const DistanceSection& section : sections)
        record.AddSection(section);
    return record;
}
} // namespace

namespace
{
// The values of each statement after the head's, as numbers.
std::vector<std::vector<double>> ValuesOf(const std::vector<VBoundStatement>& statements, const std::string& text)
{
    std::vector<std::vector<double>> values;
    for (const VBoundStatement& statement : statements)
    {
        EXPECT_EQ(statement.text, text);
        // The head's way number comes first in every statement, so the loop below starts at 1 to
        // leave only the section values.
        EXPECT_EQ(statement.params.front().GetInt(), 7);
        std::vector<double> row;
        for (std::size_t i = 1; i < statement.params.size(); ++i)
            row.push_back(statement.params[i].GetDouble());
        values.push_back(row);
    }
    return values;
}
} // namespace

// Each kilometre is bound twice, once for the strict comparison and once for the equality that
// goes with the metre. The section from 1:0 to 2:999.5 thus gives 1, 1, 0, 2, 2, 999.5, in the
// order of the placeholders, and both ends belong to the section.
TEST(GorsCsvConditions, SectionDeletesBindEachSectionInOneText)
{
    WayDistanceRecord record = Record({{1, 0, 2, 999.5f}, {5, 3, 6, 0}});
    record.wayId = 7;
    // The text comes back unchanged whatever the kind of values. It has seven placeholders, while
    // the later checks bind 13 and 25 values with it; that does no harm here, as no statement is
    // run.
    const std::string text = "delete from t where w = ? and " + PointInSections("km", "m");
    EXPECT_EQ(PointInSections("km", "m"), "((km > ? or (km = ? and m >= ?)) and (km < ? or (km = ? and m <= ?)))");
    const std::vector<VIBField> head{MakeInt64Param(7)};
    using Values = std::vector<std::vector<double>>;
    EXPECT_EQ(ValuesOf(SectionStatements(record.sections, text, head, VSectionValues::Point), text),
              (Values{{1, 1, 0, 2, 2, 999.5}, {5, 5, 3, 6, 6, 0}}));
    // EitherEnd still makes one statement for each section, with the six values repeated so that
    // the start and the end of an object can each be tested against that same section.
    EXPECT_EQ(ValuesOf(SectionStatements(record.sections, text, head, VSectionValues::EitherEnd), text),
              (Values{{1, 1, 0, 2, 2, 999.5, 1, 1, 0, 2, 2, 999.5}, {5, 5, 3, 6, 6, 0, 5, 5, 3, 6, 6, 0}}));
    // Both ends of an object may lie in two sections of the way: one statement binds every section for the start,
    // then every one for the end, and grows with the sections, not with their pairs.
    EXPECT_EQ(ValuesOf(SectionStatements(record.sections, text, head, VSectionValues::BothEnds), text),
              (Values{{1, 1, 0, 2, 2, 999.5, 5, 5, 3, 6, 6, 0, 1, 1, 0, 2, 2, 999.5, 5, 5, 3, 6, 6, 0}}));
    // A record without sections gives no statement at all, rather than one bound by the way alone.
    EXPECT_TRUE(SectionStatements(Record({}).sections, text, head, VSectionValues::Point).empty());
    // The kilometres whose lengths a section holds, and those whose metre 2 it holds.
    EXPECT_EQ(ValuesOf(KmSectionStatements(record, text, head, false), text), (Values{{1, 2}, {5, 5}}));
    // Metre 2 of kilometre 5 lies before the start 5:3, and metre 2 of kilometre 6 lies after the
    // end 6:0. The bounds become 6 and 5, an empty range, yet the statement is still made. In the
    // check above, the end 6:0 leaves out kilometre 6, since the section holds none of its length.
    EXPECT_EQ(ValuesOf(KmSectionStatements(record, text, head, true), text), (Values{{1, 2}, {6, 5}}));
}

// The type condition stands in the inner query too. Without it, the latest end date could come
// from another train type, and the outer query would then miss the periods of type 4.
TEST(GorsCsvConditions, PeriodQueriesOfTrainTypesStayWithTheirType)
{
    EXPECT_EQ(LatestPeriodQuery({"apr_speed_tr_period", "4", 7}),
              "select id, start_date, end_date from apr_speed_tr_period where adm_way_id = 7 and enu_type_train_id = "
              "4 and end_date = (select max(end_date) from apr_speed_tr_period where adm_way_id = 7 and "
              "enu_type_train_id = 4)");
}

// The grid gives each kilometre its own length: 10:990 + 20 m is 1010 m, less the 1000 m of
// kilometre 10, so 11:10. Kilometre 11 is 1100 m long, so 1090 is still on it, but 1110 runs past
// the grid's end.
TEST(GorsCsvConditions, ShiftAlongTheKmGrid)
{
    WayDistanceRecord record = Record({{9, 0, 11, 0}});
    record.kmGrid[9] = 1000;
    record.kmGrid[10] = 1000;
    record.kmGrid[11] = 1100;
    struct Case
    {
        std::int32_t km;
        double m;
        double offset;
        std::optional<VWayCoord> expected;
    };
    // Off the grid, and from a kilometre that it does not hold, there is no coordinate.
    for (const Case& c : {Case{10, 500, -12, VWayCoord{10, 488}}, Case{10, 500, 12, VWayCoord{10, 512}},
                          Case{10, 990, 20, VWayCoord{11, 10}}, Case{9, 5, -10, std::nullopt},
                          Case{11, 1090, 20, std::nullopt}, Case{12, 0, 5, std::nullopt}})
    {
        const std::optional<VWayCoord> shifted = ShiftWayCoord(record, c.km, c.m, c.offset);
        ASSERT_EQ(shifted.has_value(), c.expected.has_value()) << c.km << " " << c.m << " " << c.offset;
        if (!shifted)
            continue;
        EXPECT_EQ(shifted->km, c.expected->km) << c.km << " " << c.m << " " << c.offset;
        EXPECT_FLOAT_EQ(shifted->m, c.expected->m) << c.km << " " << c.m << " " << c.offset;
    }
}

// A structure near either end of a distance section of two million kilometres walks the grid's kilometres between
// its centre and its ends, as many as on a section of three kilometres: the same coordinates, the same kilometres
// visited. A kilometre of length 0 on the way is walked over.
TEST(GorsCsvConditions, AShiftWalksOnlyTheKilometresItCrosses)
{
    WayDistanceRecord reference = Record({{9, 0, 11, 0}});
    WayDistanceRecord longest =
        Record({{-static_cast<std::int32_t>(kMostKm), 0, static_cast<std::int32_t>(kMostKm), 0}});
    for (WayDistanceRecord* record : {&reference, &longest})
        record->CompleteKmGrid(true);
    struct Case
    {
        std::int32_t km;
        double m;
        double offset;
    };
    // The far centres lie one kilometre inside the ends of the long section, as the cases reach
    // one kilometre to either side: 500 - 1100 m falls in the kilometre before, 990 + 20 m in the
    // one after.
    for (const std::int32_t shift :
         {10, static_cast<std::int32_t>(kMostKm) - 1, 1 - static_cast<std::int32_t>(kMostKm)})
        for (const Case& c : {Case{0, 500, -1100}, Case{0, 990, 20}, Case{0, 10, -20}, Case{0, 400, 300}})
        {
            const std::int32_t km = shift + c.km;
            SCOPED_TRACE(std::to_string(km) + " " + std::to_string(c.m) + " " + std::to_string(c.offset));
            std::size_t referenceVisits = 0;
            std::size_t visits = 0;
            // The reference shift always starts from kilometre 10, the middle of its section,
            // whatever the centre on the long one. Counting visits catches a walk that starts at
            // the section's edge, without timing anything.
            const std::optional<VWayCoord> expected = ShiftWayCoord(reference, 10, c.m, c.offset, &referenceVisits);
            const std::optional<VWayCoord> shifted = ShiftWayCoord(longest, km, c.m, c.offset, &visits);
            EXPECT_EQ(visits, referenceVisits);
            ASSERT_TRUE(shifted && expected);
            // The two records use different kilometre numbers, so only the distance from each
            // centre can be compared.
            EXPECT_EQ(shifted->km - km, expected->km - 10);
            EXPECT_FLOAT_EQ(shifted->m, expected->m);
        }
    // Kilometre 10 of no length: 9:990 + 20 m is 11:10.
    reference.kmGrid[10] = 0;
    // Kilometre 9 takes 1000 of the 1010 m, and the 10 m left can't lie on a kilometre of length
    // 0, so they pass to 11.
    const std::optional<VWayCoord> over = ShiftWayCoord(reference, 9, 990, 20);
    ASSERT_TRUE(over);
    EXPECT_EQ(over->km, 11);
    EXPECT_FLOAT_EQ(over->m, 10);
}
