// The database chart on the real server: the rows of its queries drawn as graphs under a title band and in a
// framed area, rendered into a PNG stream as the reports embed it; graph types in any case, an unknown type and
// a failing query reported.

#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include "dblib/dblib/VIBException.h"
#include "dblib/dblib/tests/VIBTestDatabase.h"
#include "grlib/drawing/VLayer.h"
#include "grlib/elements/VDBChart.h"

namespace
{
// The pixel is clearly of the pure colour (red or blue), not grey, white or black.
bool Leans(std::uint32_t pixel, std::uint32_t colour)
{
    const int r = static_cast<int>(pixel >> 16 & 0xFF);
    const int g = static_cast<int>(pixel >> 8 & 0xFF);
    const int b = static_cast<int>(pixel & 0xFF);
    if (colour == 0xFF0000)
        return r > 150 && r - g > 80 && r - b > 80;
    return b > 150 && b - r > 80 && b - g > 80;
}

// A PNG stream decoded into an image surface.
class VDecodedPng
{
public:
    explicit VDecodedPng(const std::string& bytes) : bytes(bytes)
    {
        surface = cairo_image_surface_create_from_png_stream(&VDecodedPng::Read, this);
    }
    ~VDecodedPng() { cairo_surface_destroy(surface); }
    VDecodedPng(const VDecodedPng&) = delete;
    VDecodedPng& operator=(const VDecodedPng&) = delete;

    bool Ok() const { return cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS; }
    int Width() const { return cairo_image_surface_get_width(surface); }
    int Height() const { return cairo_image_surface_get_height(surface); }
    // 0xRRGGBB of the pixel.
    std::uint32_t Rgb(int x, int y) const
    {
        const unsigned char* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
        return reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFFu;
    }
    // Pixels of the box (inclusive) whose colour leans to the colour's strongest channel, as an antialiased line
    // of that colour leaves them.
    int Count(int left, int top, int right, int bottom, std::uint32_t rgb) const
    {
        int count = 0;
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                count += Leans(Rgb(x, y), rgb);
        return count;
    }

private:
    static cairo_status_t Read(void* closure, unsigned char* data, unsigned int length)
    {
        auto* self = static_cast<VDecodedPng*>(closure);
        if (self->offset + length > self->bytes.size())
            return CAIRO_STATUS_READ_ERROR;
        self->bytes.copy(reinterpret_cast<char*>(data), length, self->offset);
        self->offset += length;
        return CAIRO_STATUS_SUCCESS;
    }

    std::string bytes;
    std::size_t offset = 0;
    cairo_surface_t* surface = nullptr;
};

constexpr std::uint32_t WHITE_RGB = 0xFFFFFF;
constexpr std::uint32_t RED_RGB = 0xFF0000;
constexpr std::uint32_t BLUE_RGB = 0x0000FF;

class DatabaseChart : public DbTest
{
protected:
    void CreateTables() override
    {
        Run({"recreate table chart_points (pos double precision, val double precision)",
             "insert into chart_points values (0, 2)", "insert into chart_points values (1, 5)",
             "insert into chart_points values (2, 3)", "insert into chart_points values (3, 8)",
             "insert into chart_points values (4, 6)"});
    }
    void SetUp() override
    {
        DbTest::SetUp();
        if (HasFatalFailure())
            return;
        db->StartTransaction(*transaction);
    }
    void TearDown() override
    {
        if (transaction->handle != 0)
            db->Rollback(*transaction);
        DbTest::TearDown();
    }

    std::unique_ptr<VDBChart> Chart() { return std::make_unique<VDBChart>(db, transaction); }

    static std::string Png(VDBChart& chart)
    {
        std::ostringstream stream;
        chart.RenderPNG(stream);
        return stream.str();
    }

    std::shared_ptr<VIBTransaction> transaction = std::make_shared<VIBTransaction>();
};

const wchar_t* const BARS = L"select pos as x, val as y, 0.8 as size_x from chart_points order by pos";
const wchar_t* const SQUARES = L"select pos as x, val as y, 0.8 as size_x, 1 as size_y from chart_points order by pos";
const wchar_t* const LINE = L"select pos as x, val as y from chart_points order by pos";
} // namespace

TEST_F(DatabaseChart, GraphsOfEveryTypeAreDrawnInTheFramedAreaUnderTheTitle)
{
    struct Case
    {
        const wchar_t* type;
        const wchar_t* sql;
        std::uint32_t inked;
        // The bars are drawn unclipped, from the axis down past the area.
        bool clipped;
    };
    // The types in any letter case; bars and squares filled red, lines and sticks drawn blue.
    const Case cases[] = {
        {L"BARCHART", BARS, RED_RGB, false}, {L"barChart", BARS, RED_RGB, false}, {L"LINE", LINE, BLUE_RGB, true},
        {L"line", LINE, BLUE_RGB, true},     {L"Square", SQUARES, RED_RGB, true}, {L"STICK", LINE, BLUE_RGB, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(WStringToString(c.type));
        auto chart = Chart();
        const VColour outline = c.inked == BLUE_RGB ? 0x0000ffff : 0x000000ff;
        chart->AddGraph({c.sql, c.type, L"", outline, 0xff0000ff});
        chart->Build(L"Отступления по километрам", 600, 400);
        EXPECT_EQ(chart->GetLayer(L"Graph")->GetElementCount(), 1u);
        const VDecodedPng png(Png(*chart));
        ASSERT_TRUE(png.Ok());
        ASSERT_EQ(png.Width(), 600);
        ASSERT_EQ(png.Height(), 400);
        // The graph's colour inside the area (50, 50)..(600, 350) only.
        EXPECT_GT(png.Count(51, 51, 598, 348, c.inked), 20);
        if (c.clipped)
        {
            EXPECT_EQ(png.Count(0, 352, 599, 399, c.inked), 0);
        }
        EXPECT_EQ(png.Count(0, 0, 48, 399, c.inked), 0);
        // White where nothing is drawn: the free band at the left and the bottom corners.
        EXPECT_EQ(png.Rgb(10, 200), WHITE_RGB);
        EXPECT_EQ(png.Rgb(10, 390), WHITE_RGB);
        // The frame of the area on its left edge; the title's text in the band above.
        EXPECT_NE(png.Rgb(50, 200), WHITE_RGB);
        EXPECT_LT(png.Count(0, 0, 599, 48, WHITE_RGB), 600 * 49);
    }
    // The texts of the rows at their points.
    auto texts = Chart();
    texts->AddGraph(
        {L"select pos as x, val as y, 'km ' || pos as label from chart_points", L"xtext", L"", 0x000000ff, 0});
    texts->Build(L"", 600, 400);
    EXPECT_EQ(texts->GetLayer(L"Graph")->GetElementCount(), 1u);
}

TEST_F(DatabaseChart, GridLinesComeAsSwitchedHorizontalFirst)
{
    struct Case
    {
        bool x, y;
        std::size_t lines;
    };
    const Case cases[] = {{false, false, 0}, {true, false, 1}, {false, true, 1}, {true, true, 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.x << c.y);
        auto chart = Chart();
        chart->SetShowXLines(c.x);
        chart->SetShowXCoord(c.x);
        chart->SetShowYLines(c.y);
        chart->SetShowYCoord(c.y);
        chart->Build(L"Пустой график", 400, 300);
        EXPECT_EQ(chart->GetLayer(L"GridLines")->GetElementCount(), c.lines);
        EXPECT_EQ(chart->GetLayer(L"Graph")->GetElementCount(), 0u);
        EXPECT_EQ(chart->GetLayer(L"Background")->GetElementCount(), 1u);
        EXPECT_EQ(chart->GetLayer(L"Frames")->GetElementCount(), 2u);
        EXPECT_EQ(chart->GetLayer(L"Legend")->GetElementCount(), 1u);
        EXPECT_TRUE(VDecodedPng(Png(*chart)).Ok());
    }
}

TEST_F(DatabaseChart, AnUnknownTypeOrAFailingQueryStopsTheBuildAndSaysSo)
{
    auto chart = Chart();
    chart->AddGraph({LINE, L"LINE", L"Скорость", 0x0000ffff, 0});
    chart->AddGraph({LINE, L"pie", L"", 0x0000ffff, 0});
    chart->AddGraph({LINE, L"LINE", L"", 0x0000ffff, 0});
    try
    {
        chart->Build(L"Отступления", 600, 400);
        ADD_FAILURE() << "an unknown type was built";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_EQ(std::string(error.what()).rfind(WStringToString(L"Тип графика pie не поддерживается "), 0), 0u)
            << error.what();
    }
    // The graphs after the unknown one are not built.
    EXPECT_EQ(chart->GetLayer(L"Graph")->GetElementCount(), 1u);

    auto failing = Chart();
    failing->AddGraph({L"select pos as x from chart_points", L"LINE", L"", 0x0000ffff, 0});
    EXPECT_THROW(failing->Build(L"", 600, 400), std::runtime_error);
    auto missing = Chart();
    missing->AddGraph({L"select x, y from no_such_table", L"LINE", L"", 0x0000ffff, 0});
    EXPECT_THROW(missing->Build(L"", 600, 400), VIBException);
}
