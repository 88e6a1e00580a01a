// The card pictures of the curve rows on the real server, through the renderer the writer calls: without one the
// curves are refused with the picture error, an installed one gets the list and wear flag of each kind of curve
// and its bytes are stored with their MIME type, and one that fails ends the curves with the picture error.

#include "c4flib/paramdesc/parameters.h"
#include "calclib/dbwriter/CurvePictureRenderer.h"
#include "calclib/dbwriter/MainWayRideWriter.h"
#include "calclib/dbwriter/tests/CurvesWriterFixture.h"

#include <stdexcept>
#include <tuple>
#include <vector>

namespace
{
class CurvePictures : public CurvesWriter
{
protected:
    void TearDown() override
    {
        SetCurvePictureRenderer({});
        CurvesWriter::TearDown();
    }
};

TEST_F(CurvePictures, WithoutARendererTheCurvesAreRefusedAndNotWrittenWithoutTheirCard)
{
    SetCurvePictureRenderer({});
    const VFileName file = WriteMarkedRide("no pictures.c4f");
    bool written = true;
    const std::wstring result = WriteMainWayRideToDatabase(file, db, nullptr, false, {1}, written);
    EXPECT_FALSE(written);
    EXPECT_NE(result.find(L"Сбой при создании картинки\nПрограмма не подключила рисование карточек кривых"),
              std::wstring::npos)
        << WStringToString(result);
    EXPECT_EQ(CurveRows("msr_curve", "msr_plan_elem", file.GetName()), 0);
}

TEST_F(CurvePictures, RenderedBytesAreStoredWithTheirMimeTypeAndAnEmptyPictureIsLeftOut)
{
    using VCall = std::tuple<std::int32_t, bool, std::uint64_t>;
    std::vector<VCall> calls;
    SetCurvePictureRenderer(
        [&](const std::shared_ptr<VDataSet>& ride, std::int32_t code, bool wear, std::uint64_t index)
        {
            EXPECT_TRUE(ride != nullptr);
            calls.emplace_back(code, wear, index);
            // The second model curve renders nothing.
            if (code == PRM_MODEL_CURVES && index == 1)
                return VCurvePicture{};
            return VCurvePicture{code == PRM_MODEL_CURVES ? "<svg/>" : std::string("\x89PNG\r\n\x1a\n", 8) + "x",
                                 code == PRM_MODEL_CURVES ? "image/svg+xml" : "image/png"};
        });
    const VFileName file = WriteMarkedRide("pictures.c4f");
    const std::wstring name = file.GetName();
    bool written = false;
    ASSERT_EQ(WriteMainWayRideToDatabase(file, db, nullptr, false, {1, 2}, written), L"");
    // Main-way curves show the wear, model curves the plan deviations.
    EXPECT_EQ(calls, (std::vector<VCall>{{PRM_CURVE_MARKS, true, 0},
                                         {PRM_CURVE_MARKS, true, 1},
                                         {PRM_MODEL_CURVES, false, 0},
                                         {PRM_MODEL_CURVES, false, 1}}));
    EXPECT_EQ(Pictures("msr_curve", "msr_plan_elem",
                       "c.picture_mime_type = 'image/png' and octet_length(c.picture) = 9 and "
                       "cast(substring(c.picture from 2 for 3) as varchar(3)) = 'PNG'",
                       name),
              2);
    EXPECT_EQ(Pictures("msr_curve_model", "msr_plan_elem_model",
                       "c.num_pasp = 1 and c.picture_mime_type = 'image/svg+xml' and "
                       "cast(c.picture as varchar(16)) = '<svg/>'",
                       name),
              1);
    EXPECT_EQ(Pictures("msr_curve_model", "msr_plan_elem_model",
                       "c.num_pasp = 2 and c.picture is null and c.picture_mime_type is null", name),
              1);
}

TEST_F(CurvePictures, AFailingPictureEndsTheCurvesWithItsError)
{
    const VFileName file = WriteMarkedRide("failing pictures.c4f");
    const std::wstring name = file.GetName();
    struct VCase
    {
        std::function<void()> fail;
        std::wstring error;
    };
    const std::vector<VCase> cases = {
        {[] { throw VSimpleException(L"Нет данных", L"кривая 1"); },
         L"Сбой при создании картинки\nНет данных\n\nкривая 1"},
        {[] { throw std::runtime_error("cairo failure"); }, L"Сбой при создании картинки\ncairo failure"},
    };
    for (const VCase& c : cases)
    {
        SetCurvePictureRenderer(
            [&](const std::shared_ptr<VDataSet>&, std::int32_t, bool, std::uint64_t)
            {
                c.fail();
                return VCurvePicture{};
            });
        bool written = true;
        const std::wstring result = WriteMainWayRideToDatabase(file, db, nullptr, false, {1}, written);
        EXPECT_FALSE(written);
        EXPECT_NE(result.find(c.error), std::wstring::npos) << result;
        // The curve row of the failed picture is not inserted, nor any curve after it.
        EXPECT_EQ(CurveRows("msr_curve", "msr_plan_elem", name), 0);
    }
}
} // namespace
