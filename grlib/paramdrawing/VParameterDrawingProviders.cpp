// The provider factory of the parameter drawing: the data text of a graph entry becomes its providers.

#include <boost/algorithm/string/replace.hpp>
#include <boost/format.hpp>
#include <boost/lexical_cast.hpp>
#include <cfloat>
#include <filesystem>
#include <functional>
#include <sstream>
#include <unordered_map>

#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/VException.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VDataSetOversteps.h"
#include "calclib/options/VCalcOptions.h"
#include "grlib/actions/VProfileActions.h"
#include "grlib/paramdrawing/VParameterDrawing.h"
#include "grlib/providers/NamedQueries.h"
#include "grlib/providers/VAbsCoordStepData.h"
#include "grlib/providers/VAnpExperimentData.h"
#include "grlib/providers/VAnpModelData.h"
#include "grlib/providers/VAnpRealData.h"
#include "grlib/providers/VAprinfoObjectData.h"
#include "grlib/providers/VAprinfoSectionData.h"
#include "grlib/providers/VCoordinatesData.h"
#include "grlib/providers/VCurrentSpeedData.h"
#include "grlib/providers/VCurveMarksData.h"
#include "grlib/providers/VGPSAltitudeData.h"
#include "grlib/providers/VLsfNamesData.h"
#include "grlib/providers/VMainWayObjectData.h"
#include "grlib/providers/VOperatorMarkData.h"
#include "grlib/providers/VOverstepBoxData.h"
#include "grlib/providers/VParameterData.h"
#include "grlib/providers/VPhotoData.h"
#include "grlib/providers/VProfileElementsData.h"
#include "grlib/providers/VProfileMarkData.h"
#include "grlib/providers/VPsiRealData.h"
#include "grlib/providers/VQueryData.h"
#include "grlib/providers/VRailsData.h"
#include "grlib/providers/VRepairProfileData.h"
#include "grlib/providers/VSidewayData.h"
#include "grlib/providers/VSlopeData.h"
#include "grlib/providers/VSpalaMarkerData.h"
#include "grlib/providers/VStationAxisDistancesData.h"
#include "grlib/providers/VStationWayKmData.h"
#include "grlib/providers/VStationWayObjectData.h"
#include "grlib/providers/VStatisticsData.h"
#include "grlib/providers/VWayMarkerData.h"
#include "grlib/providers/VYLineData.h"
#include "grlib/providers/VZazorData.h"

namespace
{
using VProviders = std::vector<std::shared_ptr<VDataProvider>>;
using VRidePtr = std::shared_ptr<VDataSet>;
using VRideProvider = std::function<std::shared_ptr<VDataProvider>(const VRidePtr&)>;

// Data keywords are ASCII; any other letter stays as it is and so matches none.
std::wstring AsciiUpper(std::wstring text)
{
    for (wchar_t& c : text)
        if (c >= L'a' && c <= L'z')
            c = static_cast<wchar_t>(c - L'a' + L'A');
    return text;
}

// The text is read as a float and then widened, so only about seven significant digits survive. An
// empty text or one with trailing characters, such as "5 mm", throws boost::bad_lexical_cast.
double NumberArgument(const std::wstring& text)
{
    return boost::lexical_cast<float>(text);
}

// Text that is not entirely an integer, such as "12.5", or that does not fit 32 bits throws
// boost::bad_lexical_cast.
std::int32_t IntegerArgument(const std::wstring& text)
{
    return boost::lexical_cast<std::int32_t>(text);
}

// "1f" and "0x1f" alike; a text that does not read leaves what the stream stored.
std::uint16_t HexArgument(const std::wstring& text)
{
    // A failed read does not throw: "1f" gives 31, "zz" gives 0, and "1ffff", too large for 16
    // bits, gives 65535.
    std::wistringstream stream(text);
    std::uint16_t value = 0;
    stream >> std::hex >> value;
    return value;
}

// The parameters whose graph is drawn by a provider of their own kind instead of the plain parameter array; null
// for the others.
std::shared_ptr<VDataProvider> OwnKindProvider(const VRidePtr& ride, std::int32_t code)
{
    // Where several parameters share one provider class, the code goes along so that the provider
    // can tell them apart. A parameter missing from this list falls to the default, and Parameter
    // then draws it as a plain array.
    switch (code)
    {
    case PRM_SPEED:
        return std::make_shared<VCurrentSpeedData>(ride);
    case PRM_UGON_LEFT:
    case PRM_UGON_RIGHT:
    case PRM_BEACONS_LEFT:
    case PRM_BEACONS_RIGHT:
    case PRM_SLEEPERS:
        return std::make_shared<VUgonData>(ride, code);
    case PRM_ZAZOR_LEFT:
    case PRM_ZAZOR_RIGHT:
    case PRM_MAG_ZAZOR_LEFT:
    case PRM_MAG_ZAZOR_RIGHT:
    case PRM_PPR_ZAZOR_LEFT:
    case PRM_PPR_ZAZOR_RIGHT:
    case PRM_RA_ZAZOR_LEFT:
    case PRM_RA_ZAZOR_RIGHT:
    case PRM_JOINTS_LEFT:
    case PRM_JOINTS_RIGHT:
        return std::make_shared<VZazorData>(ride, code);
    case PRM_GPS_ALTITUDE:
        return std::make_shared<VGPSAltitudeData>(ride);
    case PRM_RAIL_LEN_LEFT:
        return std::make_shared<VRailLenLeftData>(ride);
    case PRM_RAIL_LEN_RIGHT:
        return std::make_shared<VRailLenRightData>(ride);
    case PRM_RAILS_LEFT:
        return std::make_shared<VRailsLeftData>(ride);
    case PRM_RAILS_RIGHT:
        return std::make_shared<VRailsRightData>(ride);
    default:
        return nullptr;
    }
}

// One call of the factory: the parsed data text and what the keyword handlers share.
class VProviderFactory
{
public:
    // Parses the data text once, for all handlers. The drawing, axes, graph entry and text set are
    // held by reference, so the factory must not outlive the call that supplied them.
    VProviderFactory(VParameterDrawing& drawing, const std::shared_ptr<VAxes>& axes,
                     const VStaticGraphDescription& graph, std::shared_ptr<VIBTransaction> transaction,
                     std::set<std::wstring>& singleDataTexts)
        : drawing(drawing), axes(axes), graph(graph), text(ParseFunctionText(graph.data_type)),
          transaction(std::move(transaction)), singleDataTexts(singleDataTexts)
    {
    }

    VProviders Create();

private:
    using VHandler = VProviders (VProviderFactory::*)();
    // The handlers share one signature without arguments, so a single table can hold them. What
    // differs between keywords comes from the parsed text or from template parameters.
    static const std::unordered_map<std::wstring, VHandler>& Handlers();

    // The message carries the whole data text, so the faulty graph entry can be found from it. As
    // the function never returns, callers can go on as if their check had passed.
    [[noreturn]] void ArgumentError() const { LOCATION_ERROR(L"Неверные параметры функции: " + graph.data_type); }
    void RequireCount(std::size_t count) const
    {
        if (text.arguments.size() != count)
            ArgumentError();
    }
    // The code of the only argument, 0 without one; more than one is an argument error.
    std::int32_t OptionalCode() const
    {
        if (text.arguments.size() > 1)
            ArgumentError();
        // A lookup result of 0 passes here and reaches the provider, whereas KnownCode rejects it.
        return text.arguments.empty() ? 0 : GetParameterIdByCodeName(text.arguments[0]);
    }
    std::int32_t KnownCode() const
    {
        RequireCount(1);
        const std::int32_t code = GetParameterIdByCodeName(text.arguments[0]);
        if (code == 0)
            ArgumentError();
        return code;
    }

    // One provider per ride, named by the legend with the comment the ride gives.
    VProviders PerRide(const VRideProvider& make, const std::function<std::wstring(VDataSet&)>& comment = nullptr) const
    {
        // Without rides the result is empty and neither callback runs. The callback make must not
        // return null, as its result is used at once.
        VProviders result;
        const auto& rides = drawing.GetDataSets();
        for (std::size_t i = 0; i < rides.size(); ++i)
        {
            // The provider is made before the comment is asked for, ride by ride. Parameter
            // depends on this order, because its comment callback reads what its make callback has
            // just found out.
            auto provider = make(rides[i]);
            provider->SetName(
                drawing.FormatLegend(graph.legend, graph.name, i, comment ? comment(*rides[i]) : std::wstring()));
            result.push_back(std::move(provider));
        }
        return result;
    }
    // One provider on the active ride, named by the first ride's legend (or by the entry's name when plain).
    VProviders OnActive(const VRideProvider& make, bool plainName = false)
    {
        // Without an active ride make is never called and the entry gives no provider. Callers
        // that capture something inside make must expect it to stay unset.
        const auto active = drawing.GetActiveDataSet();
        if (!active)
            return {};
        auto provider = make(active);
        // The legend index is 0 whichever ride is active.
        provider->SetName(plainName ? graph.name : drawing.FormatLegend(graph.legend, graph.name, 0, {}));
        return {provider};
    }
    // A constant line: the first entry of the axes with this data text gets it, later ones nothing.
    VProviders OncePerAxes(std::size_t count, const std::function<std::shared_ptr<VDataProvider>()>& make)
    {
        // The count is checked first, so an entry with wrong arguments is reported even when it
        // repeats an earlier one.
        RequireCount(count);
        // The insertion is both the test and the record. The raw data text is the key, so
        // "CONSTANT(5)" and "constant(5)" count as two different lines although they run the same
        // handler.
        if (!singleDataTexts.insert(graph.data_type).second)
            return {};
        auto provider = make();
        provider->SetName(graph.name);
        return {provider};
    }
    // Reads the first argument without looking at the count, so it may run only after
    // RequireCount. The option handlers ensure this by calling it inside the callback that
    // OncePerAxes runs after its own check.
    void RequireOption() const
    {
        if (!VCalcOptions::Instance().HasVar(text.arguments[0]))
            ArgumentError();
    }

    // Needs the drawing's passport but no ride, so the coordinates also show on an empty drawing.
    // The interval spans the whole range of double and so cuts nothing off.
    VProviders Coordinates()
    {
        if (!drawing.GetAprinfo())
            NULL_POINTER_ERROR;
        return {std::make_shared<VCoordinatesData>(*drawing.GetAprinfo(),
                                                   zel::interval<double>(-DBL_MAX, DBL_MAX, true, true))};
    }
    VProviders Constant()
    {
        // The number is parsed inside the callback, so a repeated entry returns before any
        // conversion. Capturing by reference works because OncePerAxes runs the callback before it
        // returns.
        return OncePerAxes(
            1, [&] { return std::make_shared<VYConstantData>(axes, NumberArgument(text.arguments[0]), graph.name); });
    }
    VProviders Range()
    {
        // The two bounds are passed on in the order in which they are written, without being
        // sorted.
        return OncePerAxes(2,
                           [&] {
                               return std::make_shared<VYRangeData>(axes, NumberArgument(text.arguments[0]),
                                                                    NumberArgument(text.arguments[1]));
                           });
    }
    VProviders Option()
    {
        return OncePerAxes(1,
                           [&]
                           {
                               RequireOption();
                               return std::make_shared<VYOptionData>(axes, text.arguments[0]);
                           });
    }
    VProviders SymmetricRangeOption()
    {
        return OncePerAxes(1,
                           [&]
                           {
                               RequireOption();
                               return std::make_shared<VSymmetricYRangeOptionData>(axes, text.arguments[0]);
                           });
    }
    VProviders Parameter()
    {
        RequireCount(1);
        const std::int32_t code = GetParameterIdByCodeName(text.arguments[0]);
        // An unknown parameter is an error only when there are rides to draw. Without them PerRide
        // returns an empty list, and the code is never used.
        if (!drawing.GetDataSets().empty() && code == 0)
            ArgumentError();
        // The plain arrays name their derived kinds in the legend's comment; the others have none.
        bool plain = false;
        // The flag is shared by the two callbacks: the first sets it for a ride and the second
        // reads it for the same ride. It stays valid only while PerRide calls them alternately,
        // not in two separate passes.
        return PerRide(
            [&](const VRidePtr& ride)
            {
                auto provider = OwnKindProvider(ride, code);
                plain = provider == nullptr;
                return plain ? std::make_shared<VParameterData>(ride, code) : provider;
            },
            [&](VDataSet& ride) { return plain ? ride.GetParameter(code).GetText() : std::wstring(); });
    }
    VProviders Statistics()
    {
        RequireCount(2);
        const std::int32_t kind = IntegerArgument(text.arguments[1]);
        const std::int32_t code = GetParameterIdByCodeName(text.arguments[0]);
        // Both ends are included. The test relies on the codes of the permitted parameters lying
        // in one unbroken run between these two constants, so a new code placed between them would
        // be accepted as well. The kind in the second argument is not checked against a range.
        if (code < PRM_PPR_NAK_LEFT || code > PRM_PPR_POD_RIGHT)
            ArgumentError();
        return PerRide([=](const VRidePtr& ride) { return std::make_shared<VStatisticsData>(ride, code, kind); });
    }
    VProviders OperatorMark()
    {
        const std::int32_t code = OptionalCode();
        return PerRide([=](const VRidePtr& ride) { return std::make_shared<VOperatorMarkData>(ride, code); });
    }
    VProviders Mark()
    {
        RequireCount(1);
        // The argument is hexadecimal even without a prefix, so "10" means 16.
        const std::uint16_t mask = HexArgument(text.arguments[0]);
        return PerRide([=](const VRidePtr& ride) { return std::make_shared<VMarkData>(ride, mask); });
    }
    VProviders SpalaMarker()
    {
        const std::int32_t code = OptionalCode();
        return PerRide([=](const VRidePtr& ride) { return std::make_shared<VSpalaMarkerData>(ride, code); });
    }
    // For providers that need only the ride. The arguments of the data text are not looked at, so
    // extra ones cause no error.
    template <class TProvider> VProviders OfRide()
    {
        return PerRide([](const VRidePtr& ride) { return std::make_shared<TProvider>(ride); });
    }
    // The fixed argument is a template parameter, which lets one method serve the left and right
    // keywords and still fit the handler table.
    template <class TProvider, std::int32_t Argument> VProviders OfRideWith()
    {
        return PerRide([](const VRidePtr& ride) { return std::make_shared<TProvider>(ride, Argument); });
    }
    VProviders Function()
    {
        // Takes the undivided argument text instead of the split arguments, so an expression that
        // contains separators arrives whole.
        const std::wstring expression = text.argumentText;
        return PerRide([&](const VRidePtr& ride)
                       { return std::make_shared<VParameterFunctionData>(ride, expression); });
    }
    // The train category reaches the provider cut to 16 bits.
    template <class TProvider> VProviders OfCategory()
    {
        RequireCount(1);
        // The cut is silent: 65537 becomes 1 and -1 becomes 65535. Only a value beyond 32 bits
        // fails, in IntegerArgument.
        const auto category = static_cast<std::uint16_t>(IntegerArgument(text.arguments[0]));
        return PerRide([=](const VRidePtr& ride) { return std::make_shared<TProvider>(ride, category); });
    }
    template <std::int32_t Side> VProviders CurveMarks()
    {
        return PerRide([](const VRidePtr& ride)
                       { return std::make_shared<VCurveMarksData>(ride, Side, PRM_CURVE_MARKS); });
    }
    // Passport sections between the rides' first and last coordinates.
    template <class TProvider, class... TArguments> VProviders AprinfoSections(TArguments... arguments)
    {
        // The limits come from the drawing and cover its rides together, while the passport is
        // that of the active ride. Extra arguments are handed on after the limits.
        const double from = drawing.GetFirstAbsCoord();
        const double to = drawing.GetLastAbsCoord();
        return OnActive([&](const VRidePtr& ride)
                        { return std::make_shared<TProvider>(ride->GetAprinfo(), from, to, arguments...); });
    }
    // Bridges and tunnels without their protection zones.
    template <class TProvider> VProviders AprinfoStructures()
    {
        return AprinfoSections<TProvider>(VStructureZones::Without);
    }
    template <class TProvider> VProviders AprinfoWhole()
    {
        return OnActive([](const VRidePtr& ride) { return std::make_shared<TProvider>(ride->GetAprinfo()); });
    }
    // Like the passport handlers it uses the active ride alone, so several rides do not repeat the
    // names. It passes the ride itself rather than its passport, which is why AprinfoWhole does
    // not fit.
    VProviders LsfNames()
    {
        return OnActive([](const VRidePtr& ride) { return std::make_shared<VLsfNamesData>(ride); });
    }
    // The provider and its display modes (code: caption) in the axes' context menu.
    template <class TProvider> VProviders Slope(std::initializer_list<std::pair<std::int32_t, const wchar_t*>> modes)
    {
        // The code is checked before the active ride is looked for, so a wrong parameter is
        // reported even when there is nothing to draw.
        const std::int32_t code = KnownCode();
        std::shared_ptr<TProvider> slope;
        VProviders providers = OnActive(
            [&](const VRidePtr& ride)
            {
                // OnActive returns providers by their base type, so the callback keeps a typed
                // pointer for the menu actions below. Both pointers share the same object, and
                // choosing a mode therefore acts on the provider that is drawn.
                slope = std::make_shared<TProvider>(ride, code);
                return slope;
            },
            true);
        // The pointer is still null when there was no active ride, and the menu then gets no
        // actions.
        if (slope)
            for (const auto& [mode, caption] : modes)
                drawing.AddAxesAction(std::make_shared<VSetSlopeType>(slope, mode, caption), axes);
        return providers;
    }
    VProviders SlopeOnElements()
    {
        return Slope<VSlopeData>({{PRM_PROFILE_SLOPE_ELEMENT, L"Показать уклоны на элементах"},
                                  {PRM_PROFILE_SLOPE_KM, L"Показать уклоны на километрах"},
                                  {PRM_PROFILE_SLOPE_PK, L"Показать уклоны на пикетах"},
                                  {PRM_PROFILE_SLOPE_HPK, L"Показать уклоны на половинах пикетов"}});
    }
    VProviders SlopeDifference()
    {
        // The modes are the same as for the slope itself, except that there is none for elements.
        return Slope<VSlopeDiffData>({{PRM_PROFILE_SLOPE_KM, L"Показать на километрах"},
                                      {PRM_PROFILE_SLOPE_PK, L"Показать на пикетах"},
                                      {PRM_PROFILE_SLOPE_HPK, L"Показать на половинах пикетов"}});
    }
    VProviders Height()
    {
        return Slope<VHeightData>({{PRM_PROFILE_SLOPE_ELEMENT, L"Показать оцифровку на элементах"},
                                   {PRM_PROFILE_SLOPE_KM, L"Показать оцифровку на километрах"},
                                   {PRM_PROFILE_SLOPE_PK, L"Показать оцифровку на пикетах"},
                                   {PRM_PROFILE_SLOPE_HPK, L"Показать оцифровку на половинах пикетов"}});
    }
    std::wstring RepairId() const
    {
        // Starts from the placeholder itself and lets the drawing's substitutions fill it in,
        // ignoring case: a pair of "%repair_id%" and "17" gives "17". If no pair matches, the
        // placeholder text itself goes to the provider.
        std::wstring id = L"%REPAIR_ID%";
        for (const auto& [placeholder, value] : drawing.GetSubstitutions())
            boost::ireplace_all(id, placeholder, value);
        return id;
    }
    template <class TProvider, bool OfActiveRide> VProviders Repair()
    {
        const std::wstring id = RepairId();
        return OnActive(
            [&](const VRidePtr& ride) -> std::shared_ptr<VDataProvider>
            {
                // The template flag decides whether the provider also receives the ride. The
                // project variants do not use it, yet they too appear only when a ride is active,
                // since OnActive makes both.
                if constexpr (OfActiveRide)
                    return std::make_shared<TProvider>(Database(), *transaction, ride, id);
                else
                    return std::make_shared<TProvider>(Database(), *transaction, id);
            },
            true);
    }
    VIBDatabase& Database() const
    {
        // A reference cannot be null, so a drawing without a database is reported here, before the
        // dereference.
        if (!drawing.GetDatabase())
            NULL_POINTER_ERROR;
        return *drawing.GetDatabase();
    }
    VProviders Query();
    VNamedQuery QueryText();
    template <class TProvider> VProviders OfRideInDatabase()
    {
        const auto database = drawing.GetDatabase();
        return PerRide([&](const VRidePtr& ride) { return std::make_shared<TProvider>(database, transaction, ride); });
    }
    VProviders StationWayObjects()
    {
        const auto database = drawing.GetDatabase();
        return PerRide(
            [&](const VRidePtr& ride)
            { return std::make_shared<VStationWayObjectData>(database, transaction, ride, false, L"-1,0,1"); });
    }
    VProviders DiffWidthOversteps()
    {
        // Unlike the other overstep handlers, this one passes the ride's own message to the legend
        // as its comment, so the name can differ from ride to ride.
        return PerRide([](const VRidePtr& ride) { return std::make_shared<VDiffWidthOverstepData>(ride); },
                       [](VDataSet& ride) { return ride.GetOversteps().diffWidth.message; });
    }

    VParameterDrawing& drawing;
    const std::shared_ptr<VAxes>& axes;
    const VStaticGraphDescription& graph;
    const VFunctionText text;
    std::shared_ptr<VIBTransaction> transaction;
    // This set belongs to the caller and outlives the factory, which is how OncePerAxes remembers
    // entries handled by earlier calls.
    std::set<std::wstring>& singleDataTexts;
};

const std::unordered_map<std::wstring, VProviderFactory::VHandler>& VProviderFactory::Handlers()
{
    using F = VProviderFactory;
    // Built once, on first use. Create looks a keyword up in upper case, so the keys must be
    // written in upper case; a key with a lower-case Latin letter would never be found.
    static const std::unordered_map<std::wstring, VHandler> handlers = {
        {L"COORDINATES", &F::Coordinates},
        {L"CONSTANT", &F::Constant},
        {L"RANGE", &F::Range},
        {L"OPTION", &F::Option},
        {L"SYMMETRIC_RANGE_OPTION", &F::SymmetricRangeOption},
        {L"PARAMETER", &F::Parameter},
        {L"STATISTICS", &F::Statistics},
        {L"OPERATOR_MARK", &F::OperatorMark},
        {L"MARK", &F::Mark},
        {L"SPALA_MARKER", &F::SpalaMarker},
        {L"WAY_MARKER", &F::OfRide<VWayMarkerData>},
        {L"WAY_MARKER_DEVIATION", &F::OfRide<VWayMarkerDeviationData>},
        {L"WAY_MARKER_DEVIATION_LINE", &F::OfRide<VWayMarkerCorrectionLineData>},
        {L"WAY_MARKER_FILTERED_DATA", &F::OfRide<VWayMarkerCorrectionFilteredData>},
        {L"ABSCOORD_STEP", &F::OfRide<VAbsCoordStepData>},
        {L"FUNCTION", &F::Function},
        {L"ANP_MODEL", &F::OfCategory<VAnpModelData>},
        {L"ANP_REAL", &F::OfCategory<VAnpRealData>},
        {L"ANP_EXPERIMENT", &F::OfCategory<VAnpExperimentData>},
        {L"PSI_REAL", &F::OfCategory<VPsiRealData>},
        {L"CURVE_MARKS", &F::CurveMarks<PRM_CURV>},
        {L"LEVEL_MARKS", &F::CurveMarks<PRM_LEVEL>},
        {L"APRINFO_SPEED_SECTIONS", &F::AprinfoSections<VAprinfoSpeedSectionData>},
        {L"APRINFO_CURVE_SECTIONS", &F::AprinfoSections<VAprinfoCurveSectionData>},
        {L"APRINFO_RADIUS_SECTIONS", &F::AprinfoSections<VAprinfoRadiusSectionData>},
        {L"APRINFO_BRIDGE_SECTIONS", &F::AprinfoStructures<VAprinfoBridgeData>},
        {L"APRINFO_TUNNEL_SECTIONS", &F::AprinfoStructures<VAprinfoTunnelData>},
        {L"APRINFO_CROSSING_SECTIONS", &F::AprinfoSections<VAprinfoCrossingData>},
        {L"APRINFO_CURVES", &F::AprinfoWhole<VAprinfoCurvesData>},
        {L"APRINFO_LEVEL", &F::AprinfoWhole<VAprinfoLevelData>},
        {L"SIDEWAYS", &F::OfRide<VSidewayData>},
        {L"LSF_NAMES", &F::LsfNames},
        {L"APR_PROFMARKS", &F::OfRide<VProfileMarkData>},
        {L"PROF_ELEMENTS", &F::OfRide<VProfileElementsData>},
        {L"SLOPE", &F::SlopeOnElements},
        {L"SLOPE_DIFF", &F::SlopeDifference},
        {L"HEIGHT", &F::Height},
        {L"REPAIR_HEIGHT", &F::Repair<VRepairHeightData, true>},
        {L"REPAIR_PROJECT_HEIGHT", &F::Repair<VRepairHeightData, false>},
        {L"REPAIR_SLOPE", &F::Repair<VRepairSlopeData, true>},
        {L"REPAIR_PROJECT_SLOPE", &F::Repair<VRepairSlopeData, false>},
        {L"QUERY", &F::Query},
        {L"TRAIL_QUERY", &F::Query},
        {L"MAIN_WAY_OBJECTS", &F::OfRideInDatabase<VMainWayObjectData>},
        {L"STATION_AXIS_DISTANCES", &F::OfRideInDatabase<VStationAxisDistancesData>},
        {L"STATION_WAY_OBJECTS", &F::StationWayObjects},
        {L"STATION_WAY_KM", &F::OfRideInDatabase<VStationWayKmData>},
        {L"JAGGY_PROFILE_OVERSTEPS", &F::OfRide<VJaggyProfileOverstepData>},
        {L"JAGGY_PLAN_OVERSTEPS", &F::OfRide<VJaggyPlanOverstepData>},
        {L"JAGGY_ACCELERATION_HORIZONTAL_OVERSTEPS", &F::OfRide<VAccelerationHorizontalOverstepData>},
        {L"JAGGY_ACCELERATION_VERTICAL_OVERSTEPS", &F::OfRide<VAccelerationVerticalOverstepData>},
        {L"DIFF_WIDTH_OVERSTEPS", &F::DiffWidthOversteps},
        {L"SUMMARY_ACCELERATION_OVERSTEPS", &F::OfRide<VSummaryAccelerationOverstepData>},
        {L"COMFORT_INDICATOR_DISCRETE_OVERSTEPS", &F::OfRide<VComfortIndicatorDiscreteOverstepData>},
        {L"CANTING_LEFT_OVERSTEPS", &F::OfRideWith<VCantingOverstepData, -1>},
        {L"CANTING_RIGHT_OVERSTEPS", &F::OfRideWith<VCantingOverstepData, 1>},
        {L"EQUIVALENT_CONICITY_OVERSTEPS", &F::OfRide<VEquivalentConicityOverstepData>},
        {L"EXT_WEAR_LEFT_OVERSTEPS", &F::OfRideWith<VExtWearOverstepData, -1>},
        {L"EXT_WEAR_RIGHT_OVERSTEPS", &F::OfRideWith<VExtWearOverstepData, 1>},
        {L"CAMERA_UNDERCARRIAGE_LEFT", &F::OfRideWith<VPhotoData, 1>},
        {L"CAMERA_UNDERCARRIAGE_RIGHT", &F::OfRideWith<VPhotoData, 2>},
    };
    return handlers;
}

// The named query's statement with its bound option values, or the argument text itself; then the drawing's
// placeholders. Whatever the text, VQueryData runs it only as a query.
VNamedQuery VProviderFactory::QueryText()
{
    // An empty text in the result means that the argument is not a known name, and the argument is
    // then taken as the statement. The reference sql points into named, so the replacements below
    // are returned together with the bound values.
    VNamedQuery named = GetNamedQuery(text.argumentText);
    std::wstring& sql = named.text;
    if (sql.empty())
        sql = text.argumentText;
    sql = ReplacePlaceholder(sql, L"WAY_ID", WayIdSubselect(drawing.GetDirectionCodeText(), drawing.GetWayName()));
    const VDateTime date = drawing.GetActualDate();
    // Month and day are padded with zeros: 5 March 2024 becomes 2024-03-05.
    sql = ReplacePlaceholder(sql, L"TRAIL_DATE",
                             (boost::wformat(L"%04i-%02i-%02i") % date.year % date.month % date.day).str());
    sql = ReplacePlaceholder(sql, L"START_ABS", (boost::wformat(L"%f") % drawing.GetFirstAbsCoord()).str());
    sql = ReplacePlaceholder(sql, L"END_ABS", (boost::wformat(L"%f") % drawing.GetLastAbsCoord()).str());
    // The drawing's own substitutions come last, so they also act on text that the replacements
    // above have put in. TRAIL_ID is not among those replacements because it differs by ride;
    // Query fills it in.
    for (const auto& [placeholder, value] : drawing.GetSubstitutions())
        boost::ireplace_all(sql, placeholder, value);
    return named;
}

// One provider per distinct statement, in the order of the statements: a query that does not name the ride
// gives one provider however many rides there are.
VProviders VProviderFactory::Query()
{
    const auto [sql, params] = QueryText();
    const bool stationRides = drawing.GetWayDescriptor().directionCode.empty();
    std::map<std::wstring, std::wstring> queries;
    const auto& rides = drawing.GetDataSets();
    for (std::size_t i = 0; i < rides.size(); ++i)
    {
        // Only the last part of the path is kept, so a ride is looked up by its file name wherever
        // the file lies.
        const std::wstring fileName = platform::ToWide(platform::ToPath(rides[i]->GetFileName()).filename());
        // The map drops repeated statements, and emplace keeps the first entry. With three rides
        // and a text without TRAIL_ID, one statement remains, named by the legend of ride 0. The
        // parentheses let the select stand as an operand, and the spaces keep it apart from
        // neighbouring words.
        queries.emplace(ReplacePlaceholder(sql, L"TRAIL_ID", L" (" + TrailIdSelect(stationRides, fileName) + L") "),
                        drawing.FormatLegend(graph.legend, graph.name, i, {}));
    }
    // Without rides the statement runs once under the entry's own name, and a TRAIL_ID placeholder
    // in it is not replaced here.
    if (rides.empty())
        queries.emplace(sql, graph.name);
    VProviders result;
    for (const auto& [statement, name] : queries)
    {
        // All statements share the same bound values, because they differ only in the part that
        // names the ride.
        auto provider = std::make_shared<VQueryData>(drawing.GetDatabase(), transaction, statement, params);
        provider->SetName(name);
        result.push_back(std::move(provider));
    }
    return result;
}

// Finds the handler by keyword, regardless of the case of ASCII letters, and runs it on this
// object. An unknown keyword is an error that quotes the whole data text. The arguments are not
// checked here; that is left to each handler.
VProviders VProviderFactory::Create()
{
    const auto found = Handlers().find(AsciiUpper(text.keyword));
    if (found == Handlers().end())
        LOCATION_ERROR(L"Неопределенная команда: " + graph.data_type);
    return (this->*found->second)();
}
} // namespace

std::vector<std::shared_ptr<VDataProvider>> VParameterDrawing::CreateProvider(const std::shared_ptr<VAxes>& target,
                                                                              const VStaticGraphDescription& graph)
{
    // The temporary factory lives until Create has returned, so the references it holds stay valid
    // throughout. The providers it returns are owned by the caller.
    return VProviderFactory(*this, target, graph, transaction, singleDataTexts).Create();
}
