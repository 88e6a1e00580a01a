// The curve cards stored with the curve rows of a ride entered on the real server, once the card renderer is
// installed: PNG pictures by default, SVG documents when CURVE_IMAGE_FORMAT says so, for curves and model curves.

#include "calclib/dbwriter/CurvePictureRenderer.h"
#include "calclib/dbwriter/MainWayRideWriter.h"
#include "calclib/dbwriter/tests/CurvesWriterFixture.h"
#include "grlib/elements/CurveCardRenderer.h"

#include <string>

namespace
{
class CurveCardPictures : public CurvesWriter
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CurvesWriter::SetUp());
        InstallCurveCardRenderer();
    }
    void TearDown() override
    {
        SetCurvePictureRenderer({});
        VCalcOptions::Instance().SetDefaults();
        CurvesWriter::TearDown();
    }
};

TEST_F(CurveCardPictures, CurveRowsStoreTheCardInTheChosenFormat)
{
    struct VCase
    {
        const wchar_t* format;
        std::string condition;
    };
    const VCase cases[] = {
        {L"PNG", "c.picture_mime_type = 'image/png' and octet_length(c.picture) > 5000 and "
                 "cast(substring(c.picture from 1 for 8) as varchar(8) character set octets) = "
                 "x'89504E470D0A1A0A'"},
        {L"SVG", "c.picture_mime_type = 'image/svg+xml' and octet_length(c.picture) > 5000 and "
                 "cast(substring(c.picture from 1 for 5) as varchar(5)) = '<?xml'"},
    };
    int ride = 0;
    for (const VCase& c : cases)
    {
        SCOPED_TRACE(WStringToString(c.format));
        ASSERT_TRUE(VCalcOptions::Instance().GetVar(L"CURVE_IMAGE_FORMAT").SetValue(c.format));
        const VFileName file = WriteMarkedRide("card ride " + std::to_string(++ride) + ".c4f");
        const std::wstring name = file.GetName();
        bool written = false;
        ASSERT_EQ(WriteMainWayRideToDatabase(file, db, nullptr, false, {1, 2}, written), L"");
        EXPECT_EQ(Pictures("msr_curve", "msr_plan_elem", c.condition, name), 2);
        EXPECT_EQ(Pictures("msr_curve_model", "msr_plan_elem_model", c.condition, name), 2);
    }
}
} // namespace
