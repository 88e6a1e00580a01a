/*
 * Maps a report kind to an output name and an exporter function through one static table.
 * Exporters with different parameters are brought to a common signature by small wrappers that fix
 * a selector or drop the database. GetOutputName and Build both look the kind up by its position
 * in the table, so its rows have to follow the range from FirstKind to LastKind without a gap.
 */
#include "uilib/htmlexport/VAdminReport.h"

#include <functional>
#include <vector>

#include "uilib/htmlexport/AccelerationExport.h"
#include "uilib/htmlexport/AprinfoExport.h"
#include "uilib/htmlexport/BallastExport.h"
#include "uilib/htmlexport/CameraImageExport.h"
#include "uilib/htmlexport/ComfortExport.h"
#include "uilib/htmlexport/ConicityExport.h"
#include "uilib/htmlexport/ControlSectionExport.h"
#include "uilib/htmlexport/CurveExport.h"
#include "uilib/htmlexport/ImpulseExport.h"
#include "uilib/htmlexport/JointExport.h"
#include "uilib/htmlexport/KmScoreExport.h"
#include "uilib/htmlexport/OverstepExport.h"
#include "uilib/htmlexport/PprExport.h"
#include "uilib/htmlexport/PressedSectionExport.h"
#include "uilib/htmlexport/ProfileExport.h"
#include "uilib/htmlexport/RaJointExport.h"
#include "uilib/htmlexport/RailExport.h"
#include "uilib/htmlexport/RepairEstimationExport.h"
#include "uilib/htmlexport/SidewayExport.h"
#include "uilib/htmlexport/StatisticsExport.h"
#include "uilib/htmlexport/TapeImageExport.h"
#include "uilib/htmlexport/WearExport.h"

namespace
{
using VDatabase = boost::shared_ptr<VIBDatabase>;
using VExporter = std::function<std::wstring(const VFileName&, const VFileName&, const VDatabase&)>;

// One row of the table. The lookup goes by the row's position, not by the kind number stored here.
// The name is a pointer to a string literal, which lives as long as the program.
struct VReportKind
{
    std::int32_t kind;
    const wchar_t* outputName;
    VExporter exporter;
};

// An exporter that serves several kinds, told apart by the selector.
template <class F>
VExporter Selected(F exporter, int selector)
{
    // Both values are captured by copy, since the returned function is kept in the table long
    // after this call has ended.
    return [exporter, selector](const VFileName& ride, const VFileName& report, const VDatabase& database)
    { return exporter(selector, ride, report, database); };
}

// An exporter that needs no database.
template <class F>
VExporter WithoutDatabase(F exporter)
{
    // Accepts the database to fit the common signature and leaves it out of the call.
    return [exporter](const VFileName& ride, const VFileName& report, const VDatabase&)
    { return exporter(ride, report); };
}

// The table is built on the first call and kept until the program ends, so references and pointers
// to its rows stay valid.
const std::vector<VReportKind>& ReportKinds()
{
    // A new kind goes at the end, together with a higher LastKind; a row inserted or removed in
    // the middle would move every later kind to the wrong exporter. The 51 rows match 1051 - 1001
    // + 1. Selectors have the meaning their exporter gives them and need not follow the kinds:
    // kind 1014 passes 3 to the curve exporter and kind 1017 passes 2, while for the stock rail
    // wear 2 is the page and 1 the CSV table.
    static const std::vector<VReportKind> kinds = {
        {1001, L"aprinfo_db.html", Selected(ExportAprinfoHtml, 0)},
        {1002, L"aprinfo_stw.html", Selected(ExportAprinfoHtml, 1)},
        {1003, L"ovrsteps.html", ExportOverstepsHtml},
        {1004, L"pu_32.html", ExportPu32Html},
        {1005, L"pu_32.xml", ExportKmEstimateXml},
        {1006, L"trackmeasure.html", ExportTapeImagesHtml},
        {1007, L"sideways.html", ExportSidewaysHtml},
        {1008, L"stat_km.html", Selected(ExportKmStatisticsHtml, 0)},
        {1009, L"stat_pk.html", Selected(ExportKmStatisticsHtml, 1)},
        {1010, L"profile.html", ExportProfileElementsOnRailTypesHtml},
        {1011, L"uklon_grad.html", ExportSlopeOnRailTypesHtml},
        {1012, L"curves.html", Selected(ExportCurvesHtml, 0)},
        {1013, L"stcurves.html", Selected(ExportCurvesHtml, 1)},
        {1014, L"curve_links.html", Selected(ExportCurvesHtml, 3)},
        {1015, L"curve_fpo.html", Selected(ExportCurvesHtml, 4)},
        {1016, L"curve_pk_lim.html", Selected(ExportCurvesHtml, 14)},
        {1017, L"curve_wear_pks.html", Selected(ExportCurvesHtml, 2)},
        {1018, L"curve_weardgr.html", Selected(ExportCurvesHtml, 5)},
        {1019, L"curve_wearovrs.html", Selected(ExportCurvesHtml, 6)},
        {1020, L"curve_wearovrx.html", Selected(ExportCurvesHtml, 7)},
        {1021, L"curve_wear_len.html", Selected(ExportCurvesHtml, 13)},
        {1022, L"curve_sopr.html", Selected(ExportCurvesHtml, 9)},
        {1023, L"curve_marks.html", Selected(ExportCurvesHtml, 10)},
        {1024, L"model_curves.html", Selected(ExportCurvesHtml, 8)},
        {1025, L"model_marks.html", Selected(ExportCurvesHtml, 11)},
        {1026, L"lines.html", Selected(ExportCurvesHtml, 12)},
        {1027, L"wear_switch.html", Selected(ExportStockRailWearHtml, 2)},
        {1028, L"wear_switch.csv", Selected(ExportStockRailWearHtml, 1)},
        {1029, L"pulled_rails.html", ExportPressedSectionsHtml},
        {1030, L"rail_length.html", ExportRailLengthsHtml},
        {1031, L"joints.html", ExportJointEstimateHtml},
        {1032, L"zazorpic.html", ExportCameraImagesHtml},
        {1033, L"ra_railgap.html", WithoutDatabase(ExportRaJointsHtml)},
        {1034, L"sleepers.html", ExportSleepersBallastHtml},
        {1035, L"ballast_arm.html", ExportBallastShoulderHtml},
        {1036, L"ballast_depth.html", ExportCribFillHtml},
        {1037, L"equiv_conicity.html", ExportConicityOverstepsHtml},
        {1038, L"rail_movement.html", ExportRailCreepHtml},
        {1039, L"pr_ngr.html", ExportPrNpkHtml},
        {1040, L"ppr_stat.html", ExportPprStatisticsHtml},
        {1041, L"ppr_graph.html", ExportPprGraphsHtml},
        {1042, L"ppr_wear.html", ExportContinuousWearHtml},
        {1043, L"uskor.html", ExportBodyAccelerationsHtml},
        {1044, L"acceleration.html", ExportIrregularityAccelerationsHtml},
        {1045, L"comfort_ind_curves.html", ExportCurveComfortHtml},
        {1046, L"comford_ind_descr.html", ExportComfortExceedancesHtml},
        {1047, L"usk_buks.html", ExportAxleBoxAccelerationsHtml},
        {1048, L"impulse.html", ExportImpulseIrregularitiesHtml},
        {1049, L"rail_jaggy_km.html", ExportRailJaggyKmHtml},
        {1050, L"control_sections.html", ExportControlSectionsHtml},
        {1051, L"repair.html", WithoutDatabase(ExportRepairEstimationHtml)},
    };
    return kinds;
}

// Returns the row of a kind, or null outside the range; both callers test for null. Kind 1003
// gives index 2, the row of "ovrsteps.html".
const VReportKind* FindKind(std::int32_t kind)
{
    // The range test has to precede the index calculation: kind 1000 would give -1, which the cast
    // to an unsigned size turns into a huge index.
    if (kind < VAdminReport::FirstKind || kind > VAdminReport::LastKind)
        return nullptr;
    // The table holds every kind of the range in order.
    return &ReportKinds()[static_cast<std::size_t>(kind - VAdminReport::FirstKind)];
}
} // namespace

// Stores the request without checking it; an unsupported kind shows up when the name is asked for
// or the report is built. The ride name is copied and the database shared, so the object does not
// depend on the caller's variables.
VAdminReport::VAdminReport(std::int32_t kind, const VFileName& ride, boost::shared_ptr<VIBDatabase> database)
    : kind(kind), ride(ride), database(std::move(database))
{
}

std::wstring VAdminReport::GetOutputName() const
{
    const VReportKind* found = FindKind(kind);
    // The null test protects the access to the row, and both branches yield a wstring, the literal
    // being converted to a new string.
    return found != nullptr ? found->outputName : std::wstring();
}

// Hands the stored ride and database to the exporter of the kind and returns its text unchanged.
// The path is the caller's choice; the name from GetOutputName is not applied here.
std::wstring VAdminReport::Build(const std::wstring& outputPath) const
{
    const VReportKind* found = FindKind(kind);
    if (found == nullptr)
        return L"Ошибочный или неподдерживаемый тип отчета " + std::to_wstring(kind);
    // The temporary file name lives until the exporter returns, which is long enough for its
    // reference parameter. A null database is passed on as it is.
    return found->exporter(ride, VFileName(outputPath), database);
}
