// The table names of the curve kinds, the plan element type sub-selects and the wear degree.

#include "calclib/dbwriter/CurveRecordWriter.h"
#include "calclib/dbwriter/VCurveDbWriter.h"

#include <gtest/gtest.h>

namespace
{
// Builds a throwaway writer with neither ride nor connection and a transaction that is not
// started, so table names can be checked without a database. Only kind and role vary; the other
// constructor arguments are fixed fillers.
std::string Table(std::int32_t kind, int role)
{
    VIBTransaction transaction;
    return VCurveDbWriter(kind, nullptr, nullptr, transaction, 1, 0, 0).GetTableName(role);
}
} // namespace

TEST(CurveDbWriter, TablesByKindAndRole)
{
    struct Case
    {
        std::int32_t kind;
        int role;
        const char* table;
    };
    // The kind picks the table family and the role picks the table in it: role 7 gives a different
    // name for each of the kinds 0 to 4. A role the kind lacks yields that kind's own bracketed
    // text, while a kind outside 0 to 4 yields one common text whatever the role.
    const Case cases[] = {
        {0, 7, "msr_curve_spdarea_prk"},
        {1, 7, "stw_curve_spdarea_prk"},
        {2, 7, "msr_curve_model_spdarea"},
        {3, 7, "repair_curve_spdarea"},
        {4, 7, "speed_curve_spdarea"},
        {4, 0, "speed_sections"},
        {1, 0, "stw_trail"},
        {2, 19, "msr_line_elem_model"},
        {0, 19, "(BAD TABLE FOR MAGISTRAL CURVES)"},
        {4, 1, "(BAD TABLE FOR SPEED CURVES)"},
        {1, 5, "(BAD TABLE FOR STATION CURVES)"},
        {2, 11, "(BAD TABLE FOR MODEL CURVES)"},
        {3, 12, "(BAD TABLE FOR REPAIR CURVES)"},
        {0, 21, "(BAD TABLE FOR MAGISTRAL CURVES)"},
        {0, -1, "(BAD TABLE FOR MAGISTRAL CURVES)"},
        {0, 20, "msr_wear_len"},
        {5, 0, "(BAD CURVE TYPE)"},
        {-1, 2, "(BAD CURVE TYPE)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.kind) + "/" + std::to_string(c.role));
        EXPECT_EQ(Table(c.kind, c.role), c.table);
    }
}

TEST(CurveDbWriter, ElementTypeQueries)
{
    EXPECT_EQ(VCurveDbWriter::GetElementTypeQuery(3), "select id from enu_elem_type where name = 'Полная кривая'");
    EXPECT_EQ(VCurveDbWriter::GetElementTypeQuery(5),
              "select id from enu_elem_type where name = 'Съезд на боковой путь'");
    // Codes without a sub-select give an empty string rather than an error.
    EXPECT_EQ(VCurveDbWriter::GetElementTypeQuery(6), "");
    EXPECT_EQ(VCurveDbWriter::GetElementTypeQuery(-1), "");
}

TEST(CurveDbWriter, WearDegreeAndInstruction)
{
    // The cases pin the edges: 14.04 is still degree 0 and 14.06 already 2, with no case giving
    // degree 1. The values 16.0 and 18.0 stay in the lower degree, and negative wear counts as
    // none.
    const std::pair<double, std::int32_t> cases[] = {{14.0, 0}, {14.04, 0}, {14.06, 2}, {16.0, 2},
                                                     {16.1, 3}, {18.0, 3},  {18.1, 4},  {-20, 0}};
    for (const auto& [wear, degree] : cases)
        EXPECT_EQ(GetWearDegree(wear), degree) << wear;
    // Options 1 and 3 share the stored id 1, so the option cannot be recovered from the id.
    EXPECT_EQ(CurveInstructionId(1), 1);
    EXPECT_EQ(CurveInstructionId(3), 1);
    EXPECT_EQ(CurveInstructionId(2), 2);
    EXPECT_EQ(CurveInstructionId(0), 0);
}
