// The element factory of the parameter drawing: the type of a graph entry becomes the element that draws one
// of its providers.

#include <functional>
#include <unordered_map>

#include "baselib/strlib/VException.h"
#include "grlib/elements/ElementFrame.h"
#include "grlib/elements/VActiveWaySectionGraph.h"
#include "grlib/elements/VBarGraph.h"
#include "grlib/elements/VBridgeElement.h"
#include "grlib/elements/VCoordinatesElements.h"
#include "grlib/elements/VCrossingElement.h"
#include "grlib/elements/VGORSObjectElements.h"
#include "grlib/elements/VInsulatedJointsElement.h"
#include "grlib/elements/VKmElement.h"
#include "grlib/elements/VLineGraph.h"
#include "grlib/elements/VLongRailsElement.h"
#include "grlib/elements/VPkElement.h"
#include "grlib/elements/VPointGraphs.h"
#include "grlib/elements/VProfileObjectsElement.h"
#include "grlib/elements/VSituationObjectsElement.h"
#include "grlib/elements/VSlopeGraph.h"
#include "grlib/elements/VSplineGraph.h"
#include "grlib/elements/VSquareGraph.h"
#include "grlib/elements/VStickGraph.h"
#include "grlib/elements/VTextGraph.h"
#include "grlib/elements/VThumbnailGraph.h"
#include "grlib/elements/VTunnelElement.h"
#include "grlib/elements/VWaySectionGraph.h"
#include "grlib/elements/VXLineGraph.h"
#include "grlib/elements/VXMarkGraph.h"
#include "grlib/elements/VYLineElements.h"
#include "grlib/paramdrawing/VButtStrapGlyph.h"
#include "grlib/paramdrawing/VGlyphGraph.h"
#include "grlib/paramdrawing/VParameterDrawing.h"

namespace
{
// What a row of the type table builds its element from.
struct VElementArguments
{
    // Members are filled by position in CreateElement's braced list, so their order here and there
    // must change together.
    std::shared_ptr<VDataProvider> provider;
    std::shared_ptr<VAxes> axes;
    // Both colours are the current ones of the entry's lists when the element is made. AddGraph
    // moves the lists on after each provider, so with two rides the second element gets the next
    // pair.
    VColour colour;
    VColour fill;
    // Reaches only the types whose row passes it on; POINT, for example, ignores the entry's
    // width.
    double width;
    std::int32_t clip;
    // The entry's show_labels. Most rows that use it hand it on as a flag, while the constant
    // lines turn it into a placement number.
    bool labels;
};

using VElementPtr = std::shared_ptr<VElement>;
using VMaker = std::function<VElementPtr(const VElementArguments&)>;

// Constant lines are dashed; their labels sit where the type puts them (0 none).
VElementPtr ConstantLine(const VElementArguments& a, double on, double off, int labelPlacement)
{
    // With labels on, CONSTANT passes placement 4 and GRID_LINE passes 1; with labels off both
    // pass 0.
    return std::make_shared<VConstantLineYElement>(a.provider, a.axes, on, off, a.colour, a.fill, a.width, a.clip,
                                                   a.labels ? labelPlacement : 0);
}

// For elements constructed from provider, axes and colour alone. The entry's fill, width, clip and
// label settings have no effect on the types listed with it.
template <class TElement> VMaker OfColour()
{
    return [](const VElementArguments& a) { return std::make_shared<TElement>(a.provider, a.axes, a.colour); };
}

// The series graphs that take colour, fill, width, clip and labels.
template <class TElement> VMaker Series()
{
    return [](const VElementArguments& a) {
        // The order is fixed by position. Width, clip and labels are numbers and a bool that
        // convert into each other implicitly, so a class taking them in another order could still
        // compile and draw wrongly; such a type needs a row of its own, as POINT has.
        return std::make_shared<TElement>(a.provider, a.axes, a.colour, a.fill, a.width, a.clip, a.labels);
    };
}

// The table is built on the first call and lives until the program ends. Keys are matched letter
// for letter, without case folding. A keyword listed twice would still compile, but only one of
// its rows would be kept.
const std::unordered_map<std::wstring, VMaker>& Makers()
{
    using A = const VElementArguments&;
    static const std::unordered_map<std::wstring, VMaker> makers = {
        {L"COORDINATES", [](A a) { return std::make_shared<VCoordinatesTextElement>(a.provider, a.axes, 7); }},
        {L"CONSTANT", [](A a) { return ConstantLine(a, 3.0, 3.0, 4); }},
        {L"GRID_LINE", [](A a) { return ConstantLine(a, 5.0, 1.5, 1); }},
        {L"RANGE", [](A a) { return std::make_shared<VRangeYElement>(a.provider, a.axes, a.colour, a.fill); }},
        {L"LINE",
         [](A a) {
             // Labels are not passed, so show_labels changes nothing for LINE. Both dash arguments
             // are default values, unlike the explicit 1.0, 1.0 of XLINE.
             return std::make_shared<VLineGraph>(a.provider, a.axes, a.colour, a.fill, a.width, a.clip, VDash{},
                                                 VDash{});
         }},
        {L"SPLINE",
         [](A a) { return std::make_shared<VSplineGraph>(a.provider, a.axes, a.colour, a.fill, a.width, a.clip); }},
        {L"POINT",
         [](A a) {
             // Clip and labels follow the fill directly, with no width between them, so Series
             // does not fit here.
             return std::make_shared<VPointGraph>(a.provider, a.axes, a.colour, a.fill, a.clip, a.labels, 0, 1, 1);
         }},
        {L"POINT_LINE",
         [](A a) {
             // Takes the Series arguments plus a trailing 0, which is why it has its own row.
             return std::make_shared<VPointLineGraph>(a.provider, a.axes, a.colour, a.fill, a.width, a.clip,
                                                      a.labels, 0);
         }},
        // The thumbnails take their outline colour and clipping only.
        {L"PICTURES", [](A a) { return std::make_shared<VThumbnailGraph>(a.provider, a.axes, a.colour, a.clip); }},
        {L"BARCHART", Series<VBarGraph>()},
        {L"SQUARE", Series<VSquareGraph>()},
        {L"STICK", Series<VStickGraph>()},
        {L"POINT_STICK", Series<VPointStickGraph>()},
        {L"XMARK",
         [](A a) {
             // The entry's clip is not used; fixed numbers stand between width and labels.
             return std::make_shared<VXMarkGraph>(a.provider, a.axes, a.colour, a.fill, a.width, 2.0, 2, a.labels);
         }},
        {L"XLINE",
         [](A a) { return std::make_shared<VXLineGraph>(a.provider, a.axes, VDash{1.0, 1.0}, a.colour, a.width, 2); }},
        {L"XTEXT", [](A a) { return std::make_shared<VTextGraph>(a.provider, a.axes, 1, 4); }},
        {L"SECTION",
         [](A a) {
             // Clip is left out here as well, and the last argument is true whatever the entry
             // says.
             return std::make_shared<VWaySectionGraph>(a.provider, a.axes, a.colour, a.fill, a.width, a.labels, true);
         }},
        {L"CROSSINGS", OfColour<VCrossingElement>()},
        {L"CHAMFERED_JOINTS", OfColour<VGORSChamferedJointElement>()},
        {L"INSULATED_JOINTS",
         [](A a) {
             // The same arguments as SPLINE; show_labels has no effect.
             return std::make_shared<VInsulatedJointsElement>(a.provider, a.axes, a.colour, a.fill, a.width, a.clip);
         }},
        {L"BRIDGES", OfColour<VBridgeElement>()},
        {L"TUNNELS", OfColour<VTunnelElement>()},
        {L"LONG_RAILS", OfColour<VLongRailsElement>()},
        {L"PROF_OBJECTS",
         [](A a) { return std::make_shared<VProfileObjectsElement>(a.provider, a.axes, a.colour, a.fill, 0); }},
        {L"SITUATION_OBJECTS",
         [](A a) { return std::make_shared<VSituationObjectsElement>(a.provider, a.axes, a.colour, a.fill, 15); }},
        {L"SLOPE", [](A a) { return std::make_shared<VSlopeGraph>(a.provider, a.axes); }},
        {L"KM", [](A a) { return std::make_shared<VKmElement>(a.provider, a.axes, a.labels); }},
        {L"PK", [](A a) { return std::make_shared<VPkElement>(a.provider, a.axes, a.labels); }},
        {L"BUTTSTRAP", OfColour<VGlyphGraph<VButtStrapGlyph>>()},
        // The side ways always show the active way in black on half-transparent blue.
        {L"SIDEWAYS",
         [](A a) { return std::make_shared<VActiveWaySectionGraph>(a.provider, a.axes, 0x000000ff, 0x0000ff80, 0.2); }},
    };
    return makers;
}
} // namespace

// Only makes the element: AddGraph puts it in the "Graph" layer and advances the colours
// afterwards. It runs once per provider, so an entry that yields no providers never has its type
// checked.
std::shared_ptr<VElement> VParameterDrawing::CreateElement(std::shared_ptr<VDataProvider> provider,
                                                           std::shared_ptr<VAxes> target,
                                                           const VStaticGraphDescription& graph) const
{
    const auto found = Makers().find(graph.type);
    // Comparing iterators from two calls is valid because Makers returns a reference to the same
    // table each time. During a build the exception ends this entry only: Guarded logs it, and the
    // provider AddGraph has already added to the axes stays there.
    if (found == Makers().end())
        LOCATION_ERROR(L"Тип графика не поддерживается: " + graph.type);
    // The temporary record lives until the maker returns. Makers see it as const, so the element
    // receives copies of the two shared pointers.
    return found->second({std::move(provider), std::move(target), graph.colors.GetCurrent(),
                          graph.fill_colors.GetCurrent(), graph.width, graph.clip, graph.show_labels});
}
