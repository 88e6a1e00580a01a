// The processor on test-kit rides: what the construction loads and refuses, the header texts of info.xml, the
// packet names, the side-track test, the spread of a parameter, the merged curve speeds and the pictures.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include <wx/image.h>
#include <wx/mstream.h>

#include "baselib/folders/VDirectory.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/strlib/VException.h"
#include "baselib/types/VPicture.h"
#include "baselib/version/ProgramVersion.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/situation/VSidewayList.h"
#include "uilib/common/CaptionedPicture.h"
#include "uilib/sdmi/VSDMI_Processor.h"
#include "uilib/sdmi/tests/SdmiFileReading.h"
#include "uilib/sdmi/tests/SdmiTestRide.h"

namespace
{

// Hands back the details text of the exception the constructor throws, or an empty string when
// construction succeeds. The caption is checked here, so a wrong one fails the calling test while
// the details still reach its own comparison. Other exception types are not caught.
std::wstring ConstructionError(const std::wstring& path, const std::wstring& output)
{
    try
    {
        VSDMI_Processor processor(path, output);
    }
    catch (const VSimpleException& e)
    {
        EXPECT_EQ(e.what(), L"Ошибка");
        return e.GetDetails();
    }
    return L"";
}

} // namespace

TEST(SdmiProcessor, HeaderTextsOfATestKitRide)
{
    SdmiTestRide test;
    test.Write();
    // The capture must exist before the processor, because the messages checked below are logged
    // during construction.
    const VLogCapture log;
    VSDMI_Processor processor(test.Path(), test.Output());
    const VSDMI_HeaderTexts& h = processor.context.header;
    // The end of the ride is asked from the loaded data set, so the check of km_end follows the
    // length of the kit's ride instead of a fixed number.
    const VWaySection bounds = processor.dataSet->GetRideBounds();
    EXPECT_EQ(h.date, L"14.05.2025");
    EXPECT_EQ(h.time, L"09.30.00");
    EXPECT_EQ(h.type, L"Рабочая");
    EXPECT_EQ(h.railwaydb, L"12");
    EXPECT_EQ(h.direction, L"10101");
    EXPECT_EQ(h.way, L"1");
    EXPECT_EQ(h.park, L"");
    EXPECT_EQ(h.assetnum, L"");
    EXPECT_EQ(h.km_begin, L"100");
    EXPECT_EQ(h.m_begin, L"0");
    EXPECT_EQ(h.km_end, std::to_wstring(bounds.end.km));
    EXPECT_EQ(h.softname, L"ВЕЛТА");
    EXPECT_EQ(h.dver, L"2");
    // No header add-on: the program's own version; no clock: no start of the recorded time.
    EXPECT_EQ(h.softver, GetProgramVersionAndDate());
    EXPECT_EQ(h.km_next, L"");
    EXPECT_EQ(h.m_next, L"");
    // No stored oversteps: no instruction.
    EXPECT_EQ(h.instruction, L"");
    EXPECT_TRUE(log.Has(LogLevelError, L"Не удалось определить инструкцию!"));
    EXPECT_TRUE(log.Has(LogLevelError, L"Не удалось загрузить C4F header"));
    // The output folder is passed in without a closing slash and the processor adds it; file names
    // are appended to these folder texts directly.
    EXPECT_EQ(processor.outputFolder, test.Output() + L"/");
    EXPECT_EQ(processor.stagingFolder, VDirectory::Instance().GetEkasuiSdmiDir().GetFullName() + L"/");
    EXPECT_FALSE(processor.hasSideways);
    // Pins the size of the table of deviation types: adding or removing a type has to change this
    // number too.
    EXPECT_EQ(processor.deviationTypes.size(), 35u);
    EXPECT_TRUE(processor.deviationTypes.contains(10012));
    EXPECT_FALSE(processor.HasStatus(1));
}

TEST(SdmiProcessor, HeaderAddOnNamesTheCarAndItsCrew)
{
    SdmiTestRide test;
    test.Write(
        [](VDataSet& data)
        {
            data.SetHeaderAddonTexts(L"ВПС_1/2", L"7", L"EK-77", L"ТЕРНАВ", L"М1", L"Иванов", L"Петров, Сидоров");
            data.GetHeaderAddon().SetProgVersion(L"Велта 9.1");
            // The key equals the ride's railwaydb text, 12; the value stored under it comes back
            // as assetnum below.
            data.GetAprinfo().ekasuiWayCode[L"12"] = L"PCH-12-EK";
        });
    // The processor gets only paths, so the texts set in the callback have gone through the saved
    // file before they are compared.
    VSDMI_Processor processor(test.Path(), test.Output());
    const VSDMI_HeaderTexts& h = processor.context.header;
    EXPECT_EQ(h.device, L"ВПС_1/2");
    EXPECT_EQ(h.deviceid, L"EK-77");
    EXPECT_EQ(h.manufacturer, L"ТЕРНАВ");
    EXPECT_EQ(h.nachvag, L"Иванов");
    EXPECT_EQ(h.soprov, L"Петров, Сидоров");
    EXPECT_EQ(h.softver, L"Велта 9.1");
    EXPECT_EQ(h.assetnum, L"PCH-12-EK");
    const VWaySection bounds = processor.dataSet->GetRideBounds();
    // The tail of the name is first km, last km, device, then the rounded metres of both ends. The
    // device ВПС_1/2 becomes ВПС-1-2 here, although the header keeps it unchanged: the underscore
    // separates the parts of the name, and a slash would split a path.
    const std::wstring suffix =
        L"_100_" + std::to_wstring(bounds.end.km) + L"_ВПС-1-2_0-" + std::to_wstring(std::lround(bounds.end.m));
    EXPECT_EQ(processor.GetPacketName(L"grk"), L"12_10101_1_14_05_2025_grk_093000" + suffix);

    // A part after repair works names its own section, rounded half away from zero.
    processor.repair = {true, 102, 35.5f, 104, 812.4f};
    // The section replaces both the kilometres and the metres of the ride: 102 and 104 stand for
    // 100 and the last km, 35.5 gives 36 and 812.4 gives 812. Date, time and the other parts stay
    // those of the ride.
    EXPECT_EQ(processor.GetPacketName(L"ctrfpo"), L"12_10101_1_14_05_2025_ctrfpo_093000_102_104_ВПС-1-2_36-812");
}

TEST(SdmiProcessor, TrackDistanceOutsideTheDirection)
{
    SdmiTestRide test;
    // The middle of the ride (5050 m) lies in no track distance: the first one of the passport names the ride.
    test.Write([&](VDataSet& data) { SetDistances(data, {{L"34", 0, 3000}, {L"35", 7000, test.ride.GetLength()}}); });
    VSDMI_Processor processor(test.Path(), test.Output());
    EXPECT_EQ(processor.context.header.railwaydb, L"34");
    // The packet name starts with the same track distance as the header, so the fallback has to
    // serve both.
    EXPECT_EQ(processor.GetPacketName(L"prof").substr(0, 3), L"34_");
}

TEST(SdmiProcessor, RidesThatCannotBeExported)
{
    // One ride that the constructor must refuse: make prepares the file, or leaves it out, and
    // details is the text expected in the exception.
    struct Case
    {
        std::string name;
        std::function<void(SdmiTestRide&)> make;
        std::wstring details;
    };
    const std::vector<Case> cases{
        {"no file", [](SdmiTestRide&) {}, L"Не удалось открыть файл проезда"},
        {"no passport",
         [](SdmiTestRide& t)
         {
             // The flag has to be set before Write, since that call produces the file.
             t.ride.SetWriteAprinfo(false);
             t.ride.Write(t.File());
         },
         L"Не удалось загрузить априорную информацию"},
        {"no track distance", [](SdmiTestRide& t) { t.Write([](VDataSet& data) { SetDistances(data, {}); }); },
         L"Проезд за пределами направления"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new ride for each case, so that a setting such as the passport flag does not carry
        // over into the next one.
        SdmiTestRide test;
        c.make(test);
        const VLogCapture log;
        EXPECT_EQ(ConstructionError(test.Path(), test.Output()), c.details);
        // This refusal is looked for in the log as well as in the exception; the other two are
        // checked by the exception alone.
        if (c.details == L"Проезд за пределами направления")
        {
            EXPECT_TRUE(log.Has(LogLevelError, L"Проезд за пределами направления"));
        }
    }
}

TEST(SdmiProcessor, StationRideNamesItsParkAndStation)
{
    SdmiTestRide test;
    test.ride.SetStationRide(2001, L"Тверь", L"Парк Б");
    test.Write();
    VSDMI_Processor processor(test.Path(), test.Output());
    EXPECT_EQ(processor.context.header.park, L"Парк Б");
    const std::wstring name = processor.GetPacketName(L"kaps");
    // Only the part before the packet type is compared. For a station ride it is S with the track
    // distance 12, the station code 2001, the park, the way and the date; the station's name does
    // not appear in it.
    EXPECT_EQ(name.substr(0, name.find(L"_kaps_")), L"S12_2001_Парк Б_1_14_05_2025");
}

TEST(SdmiProcessor, SideTracksTouchedByARange)
{
    SdmiTestRide plain;
    plain.Write();
    VSDMI_Processor without(plain.Path(), plain.Output());
    // Without side tracks even a range over the whole ride touches nothing.
    EXPECT_FALSE(without.TouchesSideway(0, plain.ride.GetLength()));

    SdmiTestRide test;
    test.Write(
        [](VDataSet& data)
        {
            // Two kinds of side track, each 100 m long, because the kind decides how a partial
            // overlap counts.
            data.AddSideway(3500, 3600, SIDEWAY_EXIT);
            data.AddSideway(5500, 5600, SIDEWAY_UNMARKED);
        });
    VSDMI_Processor processor(test.Path(), test.Output());
    ASSERT_TRUE(processor.hasSideways);
    struct Case
    {
        double start;
        double end;
        bool touches;
    };
    // Coordinates in metres. The ranges 3550-3800 and 5550-5800 overlap their side tracks in the
    // same way, yet only the first counts: an end of the range on an exit is enough, while the
    // other kind counts here when it lies wholly in the range or the range wholly in it.
    const std::vector<Case> cases{
        {3550, 3800, true},  // starts on an exit
        {3000, 3550, true},  // ends on an exit
        {5400, 5700, true},  // holds another kind of side track whole
        {5550, 5800, false}, // only starts inside one of another kind
        {5520, 5580, true},  // lies inside one
        {1000, 3400, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.start);
        EXPECT_EQ(processor.TouchesSideway(c.start, c.end), c.touches);
    }
}

TEST(SdmiProcessor, SpreadOfAParameterOverAHundredMetres)
{
    SdmiTestRide test;
    // A bump of the gauge: the spread there is that of the written values about their mean.
    test.ride.AddDefect({PRM_WIDTH, 3000, 40, 12});
    test.Write();
    VSDMI_Processor processor(test.Path(), test.Output());
    ASSERT_TRUE(processor.dataSet->Load(PRM_WIDTH));
    // The frame at 3010 m is the middle of the window summed below, which reaches 50 m to each
    // side, 2960 to 3060 m, both ends included.
    const std::uint64_t frame = test.ride.GetFrame(3010);
    double sum = 0;
    double squares = 0;
    double n = 0;
    for (std::uint64_t i = test.ride.GetFrame(2960); i <= test.ride.GetFrame(3060); ++i)
    {
        // The cast rounds the kit's value to single precision, so that the sums are built from the
        // values as written.
        const double v = static_cast<float>(test.ride.Value(PRM_WIDTH, i));
        sum += v;
        squares += v * v;
        ++n;
    }
    // Standard deviation as the root of the mean square less the squared mean, divided by n and
    // not n - 1. The values 1 and 3 give 5 - 4 = 1, so a spread of 1.
    const double expected = std::sqrt(squares / n - (sum / n) * (sum / n));
    // Makes sure the bump really lies in the window; on a flat stretch both sides would be near
    // zero and the comparison would prove little.
    EXPECT_GT(expected, 1);
    EXPECT_NEAR(VSDMI_Processor::GetParameterSpread(processor.dataSet, PRM_WIDTH, frame), expected, 1e-3);
    // Less than 50 m of ride before or after the frame.
    EXPECT_EQ(VSDMI_Processor::GetParameterSpread(processor.dataSet, PRM_WIDTH, test.ride.GetFrame(49)), 0);
    EXPECT_EQ(VSDMI_Processor::GetParameterSpread(processor.dataSet, PRM_WIDTH,
                                                  test.ride.GetFrame(test.ride.GetLength() - 49)),
              0);
    // A parameter that is not loaded has no points of the coordinate.
    EXPECT_EQ(VSDMI_Processor::GetParameterSpread(processor.dataSet, PRM_LEVEL, frame), 0);
}

TEST(SdmiProcessor, DeviationTypeNames)
{
    EXPECT_EQ(VSDMI_Processor::GetDeviationTypeName(90), L"ДН проф");
    // A code without a name gives an empty text, not an exception.
    EXPECT_EQ(VSDMI_Processor::GetDeviationTypeName(1), L"");
}

TEST(SdmiProcessor, CurveSpeedsTakeTheLowestOfTheThreeLists)
{
    // A speed of -1 means that the list sets none. The ends differ by a metre between the lists,
    // 10, 11 and 12, so the result shows which list an area was taken from, not just its speed.
    const VCurveSpeedAreas b{{80, 0, 10}, {-1, 10, 20}, {120, 20, 30}, {-1, 30, 40}};
    const VCurveSpeedAreas c{{70, 0, 11}, {90, 10, 21}, {-1, 20, 31}, {-1, 30, 41}};
    const VCurveSpeedAreas a{{75, 0, 12}, {100, 10, 22}, {110, 20, 32}, {-1, 30, 42}};
    // Position by position: 80, 70, 75 give 70 with the bounds of the second list; -1, 90, 100
    // give 90; 120, -1, 110 give 110 with those of the third. Where no list has a speed, -1 stays
    // with the bounds of the first, 30-40.
    const VCurveSpeedAreas expected{{70, 0, 11}, {90, 10, 21}, {110, 20, 32}, {-1, 30, 40}};
    EXPECT_EQ(MergeCurveSpeedAreas(b, c, a), expected);
    try
    {
        // Three areas against four: the lists are matched by position, so unequal lengths are
        // refused.
        MergeCurveSpeedAreas(b, c, {a.begin(), a.end() - 1});
        ADD_FAILURE() << "no exception";
    }
    catch (const VSimpleException& e)
    {
        EXPECT_EQ(e.what(), L"Ошибка поиска Vдп");
        EXPECT_EQ(e.GetDetails(), L"Разные длины векторов скоростей");
    }
}

TEST(SdmiProcessor, PicturesAreStagedAsJpeg)
{
    // wxImage can neither write nor read PNG and JPEG until their handlers are registered, so this
    // comes before the encoding.
    RegisterPictureHandlers();
    wxImage image(40, 30);
    image.SetRGB(wxRect(0, 0, 40, 30), 200, 30, 30);
    const auto encode = [&](wxBitmapType type)
    {
        wxMemoryOutputStream out;
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and this lambda
        // returns the bytes.
        EXPECT_TRUE(image.SaveFile(out, type));
        std::vector<std::uint8_t> bytes(out.GetSize());
        out.CopyTo(bytes.data(), bytes.size());
        return bytes;
    };
    const std::vector<std::uint8_t> png = encode(wxBITMAP_TYPE_PNG);
    const std::vector<std::uint8_t> jpeg = encode(wxBITMAP_TYPE_JPEG);

    SdmiTestRide test;
    test.Write();
    VSDMI_Processor processor(test.Path(), test.Output());
    // Replaces the program's own staging folder, so the pictures land in the folder of this test.
    // It must be set before the first SavePicture.
    processor.stagingFolder = test.Staging();
    struct Case
    {
        // The type text goes into the picture's comment, where the processor finds it; it may be a
        // MIME type or a file name.
        std::wstring type;
        std::vector<std::uint8_t> bytes;
        bool staged;
    };
    const std::vector<Case> cases{
        {L"image/png", png, true},        {L"image/jpeg", jpeg, true},
        {L"curve.jpg", jpeg, true},       {L"application/octet-stream", png, true}, // the format found from the bytes
        {L"image/png", jpeg, false}, // bytes of another format than the type says
        {L"image/png", {1, 2, 3}, false},
    };
    for (std::size_t i = 0; i < cases.size(); ++i)
    {
        SCOPED_TRACE(i);
        const std::wstring name = L"curve_" + std::to_wstring(i) + L".jpg";
        VPicture picture;
        picture.data = cases[i].bytes;
        picture.comment = cases[i].type;
        // A new capture in each round, so that a message from an earlier picture cannot satisfy
        // the check.
        const VLogCapture log;
        // One processor serves all the cases and its list grows with each staged picture; the
        // comparison below expects exactly one name.
        processor.stagedFiles.clear();
        processor.SavePicture(picture, name);
        if (!cases[i].staged)
        {
            // A picture that cannot be read is logged by name and left out; SavePicture does not
            // throw, so the export can go on.
            EXPECT_TRUE(processor.stagedFiles.empty());
            EXPECT_TRUE(log.Has(LogLevelError, L"СДМИ: не удалось прочитать изображение " + name));
            continue;
        }
        ASSERT_EQ(processor.stagedFiles, std::vector<std::wstring>{name});
        const std::string bytes = ReadStagedBytes(processor.stagingFolder + name);
        ASSERT_GT(bytes.size(), 2u);
        // FF D8 opens every JPEG file. For the PNG cases it proves that the picture was encoded
        // anew and not just copied under a .jpg name.
        EXPECT_EQ(bytes.substr(0, 2), "\xFF\xD8");
        wxImage back;
        ASSERT_TRUE(back.LoadFile(wxString(processor.stagingFolder + name), wxBITMAP_TYPE_JPEG));
        EXPECT_EQ(back.GetWidth(), 40);
        // The middle pixel must still be about as red as the one drawn; the margin of 8 allows for
        // the loss of JPEG compression.
        EXPECT_NEAR(back.GetRed(20, 15), 200, 8);
    }
}

TEST(SdmiProcessor, RecordedTimeStartsWhereTheClockFirstMoves)
{
    struct Case
    {
        std::string name;
        double movesFrom; // m; beyond the ride: the clock never moves
        std::wstring km;
        std::wstring m;
    };
    // The ride starts at km 100, metre 0, so 2500 m is km 102, metre 500. A clock that never moves
    // leaves both texts empty.
    const std::vector<Case> cases{{"moves at 2500 m", 2500, L"102", L"500"}, {"stands still", 1e9, L"", L""}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SdmiTestRide test;
        test.Write(
            [&](VDataSet& data)
            {
                const std::uint64_t count = data.GetFrameCount();
                VUlongParameter& clock = data.GetUlongParameter(PRM_RIDE_TIME);
                // The clock stands at 1000 over the whole ride before the loop sets it moving.
                clock.Create(count, 0, 1000);
                // From the chosen coordinate on the clock shows 1000 plus the frame number, so the
                // very first frame there already differs from the one before it: with frames 0.25
                // m apart, frame 10000 at 2500 m jumps to 11000.
                for (std::uint64_t i = 0; i < count; ++i)
                    if (test.ride.GetCoord(i) >= c.movesFrom)
                        clock.GetItem(i) = 1000 + static_cast<std::uint32_t>(i);
                // The items were changed in place through a reference, so the data set has to be
                // told that this channel is to be saved.
                data.MarkChanged(PRM_RIDE_TIME);
            });
        VSDMI_Processor processor(test.Path(), test.Output());
        EXPECT_EQ(processor.context.header.km_next, c.km);
        EXPECT_EQ(processor.context.header.m_next, c.m);
    }
}
