// The providers a drawing makes of a graph entry's data text, over ride files of the test kit and a scratch
// database on the real server.

#include <gtest/gtest.h>

#include <boost/lexical_cast.hpp>
#include <cmath>
#include <filesystem>
#include <typeindex>

#include "grlib/drawing/VArea.h"
#include "grlib/drawing/VAxes.h"
#include "grlib/paramdrawing/tests/ParameterDrawingFixture.h"
#include "grlib/providers/VAprinfoObjectData.h"
#include "grlib/providers/VAprinfoSectionData.h"
#include "grlib/providers/VCoordinatesData.h"
#include "grlib/providers/VCurrentSpeedData.h"
#include "grlib/providers/VCurveMarksData.h"
#include "grlib/providers/VLsfNamesData.h"
#include "grlib/providers/VOperatorMarkData.h"
#include "grlib/providers/VOverstepBoxData.h"
#include "grlib/providers/VParameterData.h"
#include "grlib/providers/VPhotoData.h"
#include "grlib/providers/VQueryData.h"
#include "grlib/providers/VRailsData.h"
#include "grlib/providers/VSidewayData.h"
#include "grlib/providers/VSlopeData.h"
#include "grlib/providers/VStatisticsData.h"
#include "grlib/providers/VWayMarkerData.h"
#include "grlib/providers/VYLineData.h"
#include "grlib/providers/VZazorData.h"

namespace
{
VStaticGraphDescription Graph(const std::wstring& dataType)
{
    VStaticGraphDescription graph;
    graph.name = L"Ширина";
    graph.legend = L"$n [$f] $c";
    graph.data_type = dataType;
    return graph;
}

std::shared_ptr<VAxes> NewAxes(const VDrawing& drawing)
{
    return std::make_shared<VAxes>(std::make_shared<VArea>(), drawing.GetDevice());
}

class ProviderFactory : public ParameterDrawingFixture
{
protected:
    // Three rides of 3, 10 and 20 May, loaded with their own passports (latest first: c, b, a).
    std::unique_ptr<VParameterDrawing> LoadedDrawing(std::size_t rides = 3)
    {
        auto drawing = MakeDrawing();
        std::vector<std::filesystem::path> paths;
        const std::uint16_t days[] = {3, 10, 20};
        const char* names[] = {"a.c4f", "b.c4f", "c.c4f"};
        for (std::size_t i = 0; i < rides; ++i)
            paths.push_back(WriteRide(names[i], days[i]));
        dialog->answer = 0;
        drawing->LoadDataSets(Files(paths), db, VWayDescriptor{});
        return drawing;
    }
};

struct KindCase
{
    std::wstring dataType;
    std::size_t count;
    std::type_index type;
};
} // namespace

TEST_F(ProviderFactory, EachKeywordGivesItsProviderPerRideOnTheActiveRideOrOnceForTheDrawing)
{
    auto drawing = LoadedDrawing();
    const auto axes = NewAxes(*drawing);
    const std::vector<KindCase> cases = {
        {L"PARAMETER(WIDTH)", 3, typeid(VParameterData)},
        {L"parameter(WIDTH)", 3, typeid(VParameterData)},
        {L"PARAMETER(ZAZOR_LEFT)", 3, typeid(VZazorData)},
        {L"PARAMETER(SPEED)", 3, typeid(VCurrentSpeedData)},
        {L"PARAMETER(RAILS_LEFT)", 3, typeid(VRailsLeftData)},
        {L"STATISTICS(PPR_POD_RIGHT,1)", 3, typeid(VStatisticsData)},
        {L"OPERATOR_MARK", 3, typeid(VOperatorMarkData)},
        {L"OPERATOR_MARK()", 3, typeid(VOperatorMarkData)},
        {L"MARK(1f)", 3, typeid(VMarkData)},
        {L"WAY_MARKER(any, 2)", 3, typeid(VWayMarkerData)},
        // The whole argument text is the expression, its commas and parentheses included.
        {L"FUNCTION(SUM(WIDTH,WIDTH))", 3, typeid(VParameterFunctionData)},
        {L"CURVE_MARKS", 3, typeid(VCurveMarksData)},
        {L"SIDEWAYS", 3, typeid(VSidewayData)},
        {L"DIFF_WIDTH_OVERSTEPS", 3, typeid(VDiffWidthOverstepData)},
        {L"CANTING_RIGHT_OVERSTEPS", 3, typeid(VCantingOverstepData)},
        {L"CAMERA_UNDERCARRIAGE_LEFT", 3, typeid(VPhotoData)},
        {L"APRINFO_CURVES", 1, typeid(VAprinfoCurvesData)},
        {L"APRINFO_BRIDGE_SECTIONS", 1, typeid(VAprinfoBridgeData)},
        {L"APRINFO_SPEED_SECTIONS", 1, typeid(VAprinfoSpeedSectionData)},
        {L"LSF_NAMES", 1, typeid(VLsfNamesData)},
        {L"SLOPE(PROFILE_SLOPE_KM)", 1, typeid(VSlopeData)},
        {L"COORDINATES", 1, typeid(VCoordinatesData)},
        {L"CONSTANT(5)", 1, typeid(VYConstantData)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(WStringToUtf8(c.dataType));
        const auto providers = drawing->CreateProvider(axes, Graph(c.dataType));
        ASSERT_EQ(providers.size(), c.count);
        for (const auto& provider : providers)
            EXPECT_EQ(std::type_index(typeid(*provider)), c.type);
    }
}

TEST_F(ProviderFactory, RideProvidersAreNamedByTheLegendOfTheirRideAndActiveOnesByTheFirstRideOrPlainly)
{
    auto drawing = LoadedDrawing();
    const auto axes = NewAxes(*drawing);
    const auto perRide = drawing->CreateProvider(axes, Graph(L"PARAMETER(WIDTH)"));
    ASSERT_EQ(perRide.size(), 3u);
    EXPECT_EQ(perRide[0]->GetName(), L"Ширина [c.c4f] ");
    EXPECT_EQ(perRide[1]->GetName(), L"Ширина [b.c4f] ");
    EXPECT_EQ(perRide[2]->GetName(), L"Ширина [a.c4f] ");
    EXPECT_EQ(perRide[2].use_count(), 1) << "every ride gets a provider of its own";

    dialog->answer = 2;
    const auto active = drawing->CreateProvider(axes, Graph(L"APRINFO_CURVES"));
    ASSERT_EQ(active.size(), 1u);
    EXPECT_EQ(active[0]->GetName(), L"Ширина [c.c4f] ") << "the first ride's legend, whichever ride is active";
    const auto plain = drawing->CreateProvider(axes, Graph(L"SLOPE(PROFILE_SLOPE_KM)"));
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(plain[0]->GetName(), L"Ширина");
}

TEST_F(ProviderFactory, WrongArgumentsAndUnknownKeywordsAreErrorsOfTheWholeDataText)
{
    auto drawing = LoadedDrawing(1);
    const auto axes = NewAxes(*drawing);
    struct Case
    {
        std::wstring dataType;
        std::string message;
    };
    const std::vector<Case> cases = {
        {L"PARAMETER()", "Неверные параметры функции: PARAMETER() "},
        {L"PARAMETER(WIDTH, 1)", "Неверные параметры функции: PARAMETER(WIDTH, 1) "},
        {L"PARAMETER(width)", "Неверные параметры функции: PARAMETER(width) "},
        {L"RANGE(1)", "Неверные параметры функции: RANGE(1) "},
        {L"RANGE(1,2,3)", "Неверные параметры функции: RANGE(1,2,3) "},
        {L"STATISTICS(WIDTH,1)", "Неверные параметры функции: STATISTICS(WIDTH,1) "},
        {L"OPERATOR_MARK(A,B)", "Неверные параметры функции: OPERATOR_MARK(A,B) "},
        {L"SLOPE(NO_SUCH)", "Неверные параметры функции: SLOPE(NO_SUCH) "},
        {L"OPTION(NO_SUCH_OPTION)", "Неверные параметры функции: OPTION(NO_SUCH_OPTION) "},
        {L"XYZ(1)", "Неопределенная команда: XYZ(1) "},
        {L" PARAMETER(WIDTH)", "Неопределенная команда:  PARAMETER(WIDTH) "},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(WStringToUtf8(c.dataType));
        EXPECT_EQ(Message([&] { drawing->CreateProvider(axes, Graph(c.dataType)); }).rfind(c.message, 0), 0u)
            << Message([&] { drawing->CreateProvider(axes, Graph(c.dataType)); });
    }
    for (const wchar_t* dataType : {L"CONSTANT(abc)", L"STATISTICS(PPR_NAK_LEFT,x)", L"ANP_MODEL(1.5)", L"RANGE(1,)"})
    {
        SCOPED_TRACE(WStringToUtf8(dataType));
        EXPECT_THROW(drawing->CreateProvider(axes, Graph(dataType)), boost::bad_lexical_cast);
    }
}

TEST_F(ProviderFactory, ConstantLinesComeOncePerAxesWithTheirValues)
{
    auto drawing = LoadedDrawing(1);
    const auto axes = NewAxes(*drawing);
    EXPECT_EQ(drawing->CreateProvider(axes, Graph(L"CONSTANT(0)")).size(), 1u);
    EXPECT_TRUE(drawing->CreateProvider(axes, Graph(L"CONSTANT(0)")).empty());
    // An option that is not held is an error, and its text counts as met.
    EXPECT_FALSE(Message([&] { drawing->CreateProvider(axes, Graph(L"OPTION(NO_SUCH_OPTION)")); }).empty());
    EXPECT_TRUE(drawing->CreateProvider(axes, Graph(L"OPTION(NO_SUCH_OPTION)")).empty());

    drawing->ClearSingleDataTexts();
    const auto next = NewAxes(*drawing);
    const auto line = drawing->CreateProvider(next, Graph(L"CONSTANT(0)"));
    ASSERT_EQ(line.size(), 1u);
    EXPECT_EQ(line[0]->GetName(), L"Ширина");
    const auto nan = drawing->CreateProvider(next, Graph(L"CONSTANT(nan)"));
    ASSERT_EQ(nan.size(), 1u);
    EXPECT_TRUE(std::isnan(nan[0]->GetMinY()));
    const auto range = drawing->CreateProvider(next, Graph(L"RANGE(3,-3)"));
    ASSERT_EQ(range.size(), 1u);
    EXPECT_EQ(range[0]->GetY(0), 3);
    EXPECT_EQ(range[0]->GetSizeY(0), -6);
}

TEST_F(ProviderFactory, TheMarkMaskReadsInHexadecimalWithOrWithoutItsPrefix)
{
    auto drawing = LoadedDrawing(1);
    const auto axes = NewAxes(*drawing);
    const auto count = [&](const wchar_t* dataType) {
        return drawing->CreateProvider(axes, Graph(dataType)).at(0)->GetCount();
    };
    EXPECT_GT(count(L"MARK(ffff)"), 0u);
    EXPECT_EQ(count(L"MARK(1f)"), count(L"MARK(0x1F)"));
    EXPECT_EQ(count(L"MARK(0)"), 0u);
}

TEST_F(ProviderFactory, TheRepairProjectIsTheSubstitutedIdOrThePlaceholderAsItStands)
{
    auto drawing = LoadedDrawing(1);
    const auto axes = NewAxes(*drawing);
    // A text that is no project number is refused by the provider with the text it was given.
    EXPECT_EQ(Message([&] { drawing->CreateProvider(axes, Graph(L"REPAIR_HEIGHT")); }),
              "Некорректный номер проекта ремонта: %REPAIR_ID%");
    drawing->AddSubstitution(L"%repair_id%", L"12a");
    EXPECT_EQ(Message([&] { drawing->CreateProvider(axes, Graph(L"REPAIR_PROJECT_SLOPE")); }),
              "Некорректный номер проекта ремонта: 12a");
}

TEST(ProviderFactoryWithoutRides, RideKeywordsGiveNothingButCountsAreStillChecked)
{
    VParameterDrawing drawing;
    const auto axes = NewAxes(drawing);
    for (const wchar_t* dataType : {L"PARAMETER(width)", L"PARAMETER(WIDTH)", L"APRINFO_CURVES",
                                    L"SLOPE(PROFILE_SLOPE_KM)", L"REPAIR_HEIGHT", L"WAY_MARKER"})
    {
        SCOPED_TRACE(WStringToUtf8(dataType));
        EXPECT_TRUE(drawing.CreateProvider(axes, Graph(dataType)).empty());
    }
    for (const wchar_t* dataType : {L"PARAMETER()", L"STATISTICS(WIDTH,1)", L"SLOPE(NO_SUCH)"})
    {
        SCOPED_TRACE(WStringToUtf8(dataType));
        EXPECT_THROW(drawing.CreateProvider(axes, Graph(dataType)), std::runtime_error);
    }
}

namespace
{
class QueryProviders : public ProviderFactory
{
protected:
    void CreateTables() override
    {
        Run({"recreate table adm_direction (id integer, code varchar(10))",
             "recreate table adm_way (id integer, code varchar(10), adm_direction_id integer)",
             "recreate table stw_trail (id integer, filename varchar(100))"});
    }
};
} // namespace

TEST_F(QueryProviders, AStatementWithoutTheRideGivesOneProviderAndOneWithTheRideOnePerRideInStatementOrder)
{
    auto drawing = LoadedDrawing(2);
    drawing->AddSubstitution(L"%LIMIT%", L"7");
    const auto axes = NewAxes(*drawing);
    const auto once = drawing->CreateProvider(
        axes, Graph(L"QUERY(select 1 as x, %limit% as y from rdb$database where %way_id% is null)"));
    ASSERT_EQ(once.size(), 1u);
    EXPECT_EQ(once[0]->GetName(), L"Ширина [b.c4f] ");
    ASSERT_EQ(once[0]->GetCount(), 1u);
    EXPECT_EQ(once[0]->GetY(0), 7);
    EXPECT_NE(std::dynamic_pointer_cast<VQueryData>(once[0])->GetSql().find(L"adm_way"), std::wstring::npos);

    // Ordered by their statements: the ride a.c4f, the second of the drawing, comes first; rides of no main way
    // are station rides.
    const auto perRide = drawing->CreateProvider(
        axes, Graph(L"TRAIL_QUERY(select 1, 2 from rdb$database where %TRAIL_ID% is null)"));
    ASSERT_EQ(perRide.size(), 2u);
    EXPECT_EQ(perRide[0]->GetName(), L"Ширина [a.c4f] ");
    EXPECT_EQ(perRide[1]->GetName(), L"Ширина [b.c4f] ");
    EXPECT_NE(std::dynamic_pointer_cast<VQueryData>(perRide[0])->GetSql().find(L"stw_trail where filename='a.c4f'"),
              std::wstring::npos);
}
