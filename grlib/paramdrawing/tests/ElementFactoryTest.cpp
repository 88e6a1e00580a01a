// The elements a drawing makes for a graph entry's type, and what the made element draws in the entry's colours.

#include <gtest/gtest.h>

#include <typeindex>

#include "baselib/strlib/Strings.h"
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
#include "grlib/elements/tests/ElementTestProviders.h"
#include "grlib/elements/tests/VTestCanvas.h"
#include "grlib/paramdrawing/VButtStrapGlyph.h"
#include "grlib/paramdrawing/VGlyphGraph.h"
#include "grlib/paramdrawing/VParameterDrawing.h"

namespace
{
// Only the type is set and the other fields keep the defaults of VStaticGraphDescription, so a
// case depends on the type string alone. The colour test adds its colours and width to the result
// afterwards.
VStaticGraphDescription Graph(const std::wstring& type)
{
    VStaticGraphDescription graph;
    graph.type = type;
    return graph;
}

// Returns the text of the std::runtime_error that CreateElement raises, or an empty string when it
// makes an element, so "" stands for success in the checks below. An exception of another kind is
// not caught and fails the test. The points and the canvas are new on each call, so one call
// leaves nothing behind for the next.
std::string ErrorOf(const VParameterDrawing& drawing, const std::wstring& type)
{
    VGraphTestCanvas canvas;
    try
    {
        drawing.CreateElement(std::make_shared<VTestPoints>(), canvas.axes, Graph(type));
    }
    catch (const std::runtime_error& error)
    {
        return error.what();
    }
    return {};
}
} // namespace

TEST(ElementFactory, EveryTypeMakesItsElement)
{
    const VParameterDrawing drawing;
    VGraphTestCanvas canvas;
    // std::type_index wraps the std::type_info, which cannot be copied into a pair itself.
    // CONSTANT and GRID_LINE share one class. The table is written by hand, so a type added to the
    // factory is checked only once it has a row here.
    const std::vector<std::pair<std::wstring, std::type_index>> cases = {
        {L"COORDINATES", typeid(VCoordinatesTextElement)},
        {L"CONSTANT", typeid(VConstantLineYElement)},
        {L"GRID_LINE", typeid(VConstantLineYElement)},
        {L"RANGE", typeid(VRangeYElement)},
        {L"LINE", typeid(VLineGraph)},
        {L"SPLINE", typeid(VSplineGraph)},
        {L"POINT", typeid(VPointGraph)},
        {L"POINT_LINE", typeid(VPointLineGraph)},
        {L"PICTURES", typeid(VThumbnailGraph)},
        {L"BARCHART", typeid(VBarGraph)},
        {L"SQUARE", typeid(VSquareGraph)},
        {L"STICK", typeid(VStickGraph)},
        {L"POINT_STICK", typeid(VPointStickGraph)},
        {L"XMARK", typeid(VXMarkGraph)},
        {L"XLINE", typeid(VXLineGraph)},
        {L"XTEXT", typeid(VTextGraph)},
        {L"SECTION", typeid(VWaySectionGraph)},
        {L"CROSSINGS", typeid(VCrossingElement)},
        {L"CHAMFERED_JOINTS", typeid(VGORSChamferedJointElement)},
        {L"INSULATED_JOINTS", typeid(VInsulatedJointsElement)},
        {L"BRIDGES", typeid(VBridgeElement)},
        {L"TUNNELS", typeid(VTunnelElement)},
        {L"LONG_RAILS", typeid(VLongRailsElement)},
        {L"PROF_OBJECTS", typeid(VProfileObjectsElement)},
        {L"SITUATION_OBJECTS", typeid(VSituationObjectsElement)},
        {L"SLOPE", typeid(VSlopeGraph)},
        {L"KM", typeid(VKmElement)},
        {L"PK", typeid(VPkElement)},
        {L"BUTTSTRAP", typeid(VGlyphGraph<VButtStrapGlyph>)},
        {L"SIDEWAYS", typeid(VActiveWaySectionGraph)},
    };
    for (const auto& [type, expected] : cases)
    {
        SCOPED_TRACE(WStringToUtf8(type));
        const auto element = drawing.CreateElement(std::make_shared<VTestPoints>(), canvas.axes, Graph(type));
        // Stops the test on a null element, because typeid of a dereferenced null pointer raises
        // std::bad_typeid.
        ASSERT_TRUE(element);
        // Compares the dynamic class exactly: an element of a class derived from the expected one
        // fails too.
        EXPECT_EQ(std::type_index(typeid(*element)), expected);
    }
}

TEST(ElementFactory, ATypeIsMatchedExactly)
{
    const VParameterDrawing drawing;
    // Wrong case, a trailing space, an empty type and an unknown word: none is trimmed or folded
    // into a known type.
    for (const std::wstring type : {L"line", L"LINE ", L"", L"Тип"})
    {
        SCOPED_TRACE(WStringToUtf8(type));
        // rfind from position 0 can match only at the start, so 0 means "starts with"; an empty
        // text, when no error came, gives npos and fails. The space after the type closes the
        // name, so "LINE " must show up with two spaces behind it.
        EXPECT_EQ(ErrorOf(drawing, type).rfind("Тип графика не поддерживается: " + WStringToUtf8(type) + " ", 0), 0u)
            << ErrorOf(drawing, type);
    }
    // The counter-check: a factory that refused every type would pass the loop above.
    EXPECT_EQ(ErrorOf(drawing, L"LINE"), "");
}

TEST(ElementFactory, ALineDrawsInTheCurrentColourOfTheEntrysList)
{
    const VParameterDrawing drawing;
    VStaticGraphDescription graph = Graph(L"LINE");
    // Red first, then blue. One call of Next makes the second entry current, so an element that
    // took the first colour would draw red.
    graph.SetColors(L"0xff0000ff;0x0000ffff");
    graph.colors.Next();
    graph.width = 0.5;
    VGraphTestCanvas canvas;
    const auto points = std::make_shared<VTestPoints>(std::vector<VTestPoint>{{10, 0}, {190, 0}});
    drawing.CreateElement(points, canvas.axes, graph)->Draw(canvas.Context());
    // Data y 0 lies in the middle of the area; the line is 0.5 mm = 2 units wide.
    EXPECT_EQ(canvas.AreaPixel(100, 50), BLUE);
    // Looks for red in the whole area, not just at the one pixel.
    EXPECT_TRUE(canvas.AreaInk(RED).Empty());
}
