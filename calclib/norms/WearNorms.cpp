/*
 * Finds the wear norm by the greatest speed and the curve radius in a single table, whatever
 * instruction is in force.
 */
#include "calclib/norms/WearNorms.h"


namespace
{

constexpr VSpeedBand None = AbsentSpeedBand;
// Radius bands, m.
constexpr VNormInterval UpTo350 = AboveUpToNorm(0, 350);
// Starts just above 350, so a radius of exactly 350 belongs to UpTo350 and no radius fits both.
constexpr VNormInterval Over350 = AboveNorm(350);

} // namespace

// clang-format off
extern constexpr std::array<VWearNormRow, 12> WearNorms{{
    // norm      radius    freight     greatest
    {4,          UpTo350,  None,       {201, 250}},
    {6,          UpTo350,  None,       {141, 200}},
    {15,         UpTo350,  None,       {101, 140}},
    {18,         UpTo350,  {61, 80},   {61, 100}},
    {20,         UpTo350,  {51, 60},   {51, 60}},
    {DBL_MAX,    UpTo350,  {0, 50},    {0, 50}},
    {4,          Over350,  None,       {201, 250}},
    {6,          Over350,  None,       {141, 200}},
    {15,         Over350,  None,       {101, 140}},
    {18,         Over350,  {61, 80},   {81, 100}},
    {20,         Over350,  {51, 60},   {51, 80}},
    {DBL_MAX,    Over350,  {0, 50},    {0, 50}},
}};
// clang-format on

double FindWearNorm(const VSpeeds& speeds, double radius)
{
    const VSpeed max = speeds.GetMaxSpeed();
    // At 70 km/h a radius of 300 gives 18 and a radius of 400 gives 20.
    for (auto row = WearNorms.rbegin(); row != WearNorms.rend(); ++row)
        if (row->maxSpeedBand.Contains(max) && row->radius.contains(radius))
            return row->norm;
    // The same value as in the 0-50 rows, so callers can't tell a place without a matching row
    // from a slow one.
    return DBL_MAX;
}
