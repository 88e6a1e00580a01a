// The PPR graph pictures of the picket wear rows of a curve on the real server: the first picture of the kind
// taken on the picket is stored with its content type, the other pickets have none.

#include "calclib/dbwriter/MainWayRideWriter.h"
#include "calclib/dbwriter/tests/CurvesWriterFixture.h"
#include "calclib/joints/VPictureList.h"

namespace
{
VPicture MakePicture(std::int32_t index, std::int32_t type, std::vector<std::uint8_t> data)
{
    VPicture picture;
    picture.index = index;
    picture.type = type;
    picture.data = std::move(data);
    return picture;
}

const std::vector<std::uint8_t> PNG = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 0x0D};
const std::vector<std::uint8_t> JPEG = {0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10, 'J', 'F', 'I', 'F'};

std::size_t LogCount(const std::wstring& text)
{
    const VProgramLog& log = GetProgramLog();
    std::size_t count = 0;
    for (std::size_t i = 0; i < log.GetVisibleCount(); ++i)
        count += log.GetVisibleRecord(i).GetText() == text ? 1 : 0;
    return count;
}
} // namespace

TEST_F(CurvesWriter, PicketWearRowTakesTheFirstPprGraphPictureOfItsPicket)
{
    const VFileName file = WriteMarkedRide("ppr pictures.c4f");
    const std::wstring name = file.GetName();
    {
        VDataSet data;
        ASSERT_TRUE(data.Open(file.GetFullName(), VFileOpenMode::Read));
        ASSERT_TRUE(data.Load(PRM_ABS_COORD));
        VSyntheticRide ride;
        // Two cross-section pictures on the picket 2100-2200 m of the first curve, a picture of another kind on
        // the next one.
        VPictureList& pictures = data.GetPictureList(PRM_PPR_GRAPH);
        pictures.Add(MakePicture(static_cast<std::int32_t>(ride.GetFrame(2150)), 7, PNG));
        pictures.Add(MakePicture(static_cast<std::int32_t>(ride.GetFrame(2160)), 7, JPEG));
        pictures.Add(MakePicture(static_cast<std::int32_t>(ride.GetFrame(2250)), 3, JPEG));
        pictures.loaded = true;
        data.MarkChanged(PRM_PPR_GRAPH);
        ASSERT_TRUE(data.Save(L"")) << WStringToString(data.GetLastError());
    }
    // The gauge the ride has; its car orientation would choose a gauge of the back.
    ASSERT_TRUE(VDetectOptions::Instance().GetVar(L"WIDTH_SOURCE").SetValue(L"стандарт"));
    const std::size_t logged = LogCount(L"Got picture");
    bool written = false;
    ASSERT_EQ(WriteMainWayRideToDatabase(file, db, nullptr, false, {1}, written), L"");
    const std::int64_t pickets = BelowCurves("msr_curve_picket_wear", name);
    ASSERT_GE(pickets, 4);
    const auto rows = [&](const std::string& condition)
    {
        return Count("select count(*) from msr_curve_picket_wear t join msr_curve c on t.msr_curve_id = c.id join "
                     "msr_plan_elem e on c.msr_plan_elem_id = e.id join msr_trail r on e.msr_trail_id = r.id "
                     "where r.filename = ? and " +
                         condition,
                     name);
    };
    EXPECT_EQ(rows("t.picture is not null"), 1);
    EXPECT_EQ(rows("t.picture is not null and t.picture_mime_type = 'image/png' and t.start_abs <= 2150 and "
                   "t.end_abs >= 2150 and octet_length(t.picture) = " +
                   std::to_string(PNG.size())),
              1);
    EXPECT_EQ(rows("t.picture is null and t.picture_mime_type is null"), pickets - 1);
    EXPECT_EQ(LogCount(L"Got picture"), logged + 2);
}
