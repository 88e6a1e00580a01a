// The deviation, kilometre, picket and wear section rows of the repair estimate document.

#include "repair/estimate/RepairDocumentTables.h"

#include <cmath>

#include "baselib/numeric/NumericFunctions.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/kmscore/VKmScoreSections.h"
#include "calclib/options/VExportOptions.h"
#include "calclib/overstep/KmInstruction.h"
#include "calclib/overstep/VBasicOverstep.h"
#include "calclib/overstep/VOverstepSeverity.h"
#include "calclib/situation/VCurve.h"
#include "calclib/situation/VCurveList.h"
#include "calclib/situation/VCurvePicketWear.h"
#include "repair/estimate/RepairRowHeader.h"
#include "repair/estimate/VRepairRowWriter.h"

namespace
{

// Degrees per radian as the receiving side has always converted the positions.
constexpr double DEGREES_PER_RADIAN = 57.2958;

// The rail gap oversteps, left and right.
bool IsRailGap(int typeCode)
{
    return typeCode == 21 || typeCode == 22;
}

// "OBall" and "Type_corr": fixed points for the rail gaps when the export option asks for them, else the penalty
// when there is one and the mark of an exclusion.
void WritePenalty(VRepairRowWriter& row, const VBasicOverstep& overstep)
{
    const VExportOptions& options = VExportOptions::CheckInitialized(VExportOptions::Instance());
    if (options.GetVar(L"SDMI_DEVIATIONS_FORCE_BALL_FOR_ZAZOR_25_30").ValueIs(L"Да") &&
        IsRailGap(overstep.GetTypeCode()))
    {
        row.Int(L"OBall", overstep.HasRestriction() ? 50 : 20);
        row.Int(L"Type_corr", 1);
        return;
    }
    if (overstep.GetPenalty() > 0)
        row.Int(L"OBall", overstep.GetPenalty());
    if (overstep.IsExcluded())
        row.Text(L"Type_corr", GetExclusionMark(overstep));
}

// Latitude and longitude in degrees and the altitude, for a position north of the equator and east of Greenwich.
void WritePosition(VRepairRowWriter& row, const VBasicOverstep& overstep)
{
    const double latitude = overstep.GetLatitude() * DEGREES_PER_RADIAN;
    const double longitude = overstep.GetLongitude() * DEGREES_PER_RADIAN;
    if (!(latitude > 0 && longitude > 0))
        return;
    row.Double(L"Lat", latitude);
    row.Double(L"Long", longitude);
    row.Double(L"Alt", overstep.GetAltitude());
}

bool IsInPassportCurve(const VAprinfo& aprinfo, double coord)
{
    return aprinfo.crvPassport.curvePlanList.FindIndex(coord) >= 0;
}

// A copy of the division record that holds the absolute coordinate; a record with empty texts where none does.
VAprinfoDivisionRecord DivisionAt(const VAprinfo& aprinfo, double coord)
{
    const std::int64_t index = aprinfo.divisionList.FindIndex(coord);
    if (index < 0)
        return VAprinfoDivisionRecord();
    return aprinfo.divisionList.GetRecords()[static_cast<std::size_t>(index)];
}

// Of the four bounds of the whole curve, the change of the category's unbalanced acceleration between its plan and
// its level mark (m/s², to 0.01) of the greatest magnitude, the first of equal ones.
double GreatestMarkAnpDelta(VDataSet& data, const VCurve& curve, VSpeedCategory category)
{
    double result = 0;
    for (int bound = 0; bound < 4; ++bound)
    {
        const double delta =
            RoundToDigits(curve.GetMarkAnpDelta(data, category, curve.GetElementBoundIndex(-1, bound)), 2);
        if (std::fabs(delta) > std::fabs(result))
            result = delta;
    }
    return result;
}

// The wear threshold, mm, of a wear section's class.
double WearThreshold(std::int32_t wearClass)
{
    switch (wearClass)
    {
    case 1:
        return 12;
    case 2:
        return 15;
    case 3:
        return 20;
    default:
        return 0;
    }
}

// The worn rail of a wear section: the thrust rail (source 1) of a curve to the left is the left one, the other
// rail (source 2) of a curve to the right too; everything else is the right rail.
std::wstring WearThread(int orientation, std::int32_t source)
{
    const bool left = (orientation == -1 && source == 1) || (orientation == 1 && source == 2);
    return left ? L"левая" : L"правая";
}

} // namespace

bool WriteRepairDeviationRow(VTagTree& tree, const std::wstring& section, const VAprinfo& aprinfo,
                             const VBasicOverstep& overstep, std::uint64_t& rowCounter)
{
    VRepairRowWriter row(tree, section, rowCounter);
    const double coord = overstep.GetCoord();
    WriteRepairRowHeader(tree, row.Prefix(), aprinfo, coord);
    const VWayCoord& way = overstep.GetWayCoord();
    row.Int(L"km", way.km);
    row.Double(L"m", way.m);
    row.Double(L"dlen", overstep.GetLength());
    row.Text(L"dtype", overstep.GetTypeText());
    row.Int(L"dcode", overstep.GetTypeCode());
    row.Int(L"pdcount", overstep.GetAmount());
    row.Text(L"Step", overstep.GetDegreeText());
    row.Double(L"pampl", overstep.GetValue());
    row.Speeds(L"pspeedogr", overstep.HasRestriction() ? overstep.GetRestrictionSpeeds() : VSpeeds());
    row.Int(L"pthread", overstep.GetSide());
    if (overstep.IsExcluded())
        row.Text(L"corr", overstep.GetExclusionReason());
    WritePenalty(row, overstep);
    WritePosition(row, overstep);
    row.Int(L"iskriv", IsInPassportCurve(aprinfo, coord) ? 1 : 0);
    row.Double(L"norma", overstep.GetNorma());
    row.Int(L"ismost", overstep.HasComment(L"м", false) ? 1 : 0);
    row.Int(L"isstr", overstep.HasComment(L"стр.", false) ? 1 : 0);
    row.Int(L"isstk", overstep.HasComment(L"ис", false) ? 1 : 0);
    ++rowCounter;
    return true;
}

bool WriteRepairKmRow(VTagTree& tree, const std::wstring& section, const VAprinfo& aprinfo, const VKmResultRow& row,
                      std::uint64_t& rowCounter)
{
    VRepairRowWriter out(tree, section, rowCounter);
    const double middle = (row.range.begin + row.range.end) / 2;
    WriteRepairRowHeader(tree, out.Prefix(), aprinfo, middle);
    const double startMetre = row.aprinfoKm.start_m;
    out.Int(L"Km", row.km);
    out.Double(L"mn", startMetre);
    out.Double(L"mk", startMetre + (row.aprinfoKm.end - row.aprinfoKm.base));
    const VAprinfoDivisionRecord division = DivisionAt(aprinfo, middle);
    out.Text(L"Npch", division.pchCode);
    out.Text(L"Npchu", division.pchuCode);
    out.Text(L"Npd", division.pdCode);
    out.Text(L"Npdb", division.pdbCode);
    out.Int(L"B_val", row.kmData.GetKmScore());
    out.Text(L"ozen", GetRatingLetter(row.kmData.GetKmRating()));
    out.Speeds(L"speedogr", row.kmData.GetRestrictionSpeeds());
    ++rowCounter;
    return true;
}

bool WriteRepairPicketRows(VTagTree& tree, const std::wstring& section, std::shared_ptr<VDataSet> dataSet,
                           std::uint64_t position, std::uint64_t& rowCounter)
{
    VDataSet& data = *dataSet;
    const VCurve& curve = data.GetCurveList(PRM_CURVE_MARKS).GetItem(position);
    const double passenger = GreatestMarkAnpDelta(data, curve, PassengerCategory);
    const double freight = GreatestMarkAnpDelta(data, curve, FreightCategory);
    for (const VCurvePicketWear& picket : curve.GetPicketWearStats(data))
    {
        VRepairRowWriter row(tree, section, rowCounter);
        row.Int(L"id", static_cast<std::int64_t>(position));
        row.Int(L"PicketKm", picket.picket.km);
        row.Int(L"PicketNum", picket.picket.pk);
        row.Double(L"izn_s", picket.loaded.mean);
        row.Double(L"izn_max", picket.overstepValue);
        row.Double(L"Savg", picket.widthMean);
        row.Double(L"Smax", picket.widthMax);
        row.Int(L"VLimP", picket.passportSpeeds.GetSpeed(PassengerCategory).GetValue());
        row.Int(L"VLimGr", picket.passportSpeeds.GetSpeed(FreightCategory).GetValue());
        row.Double(L"danp_pass", passenger);
        row.Double(L"danp_gruz", freight);
        ++rowCounter;
    }
    return true;
}

bool WriteRepairWearSectionRows(VTagTree& tree, const std::wstring& section, std::shared_ptr<VDataSet> dataSet,
                                std::uint64_t position, std::uint64_t& rowCounter)
{
    VDataSet& data = *dataSet;
    const VCurve& curve = data.GetCurveList(PRM_CURVE_MARKS).GetItem(position);
    const VAprinfo& aprinfo = data.GetAprinfo();
    const int orientation = curve.GetSide();
    for (const VCurveWearStretch& stretch : curve.GetWearStretches(data))
    {
        VRepairRowWriter row(tree, section, rowCounter);
        row.Int(L"id", static_cast<std::int64_t>(position));
        row.Place(L"S_Km", L"S_m", aprinfo, stretch.start);
        row.Place(L"E_Km", L"E_m", aprinfo, stretch.end);
        row.Double(L"Len_section", stretch.end - stretch.start);
        row.Double(L"Wear_max", stretch.maxWear);
        row.Double(L"Porog", WearThreshold(stretch.band));
        row.Text(L"Thread", WearThread(orientation, stretch.rail));
        ++rowCounter;
    }
    return true;
}
