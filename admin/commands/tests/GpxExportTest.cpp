// The GPX export: the document of a ride held in memory (thinning of the tracks, kilometre and switch waypoints,
// their position source, the number form), and the menu command on a test-kit ride with the passport of a suite
// database, its file read back and checked against the structure of GPX 1.1.

#include "baselib/platform/WidePaths.h"
#include "calclib/aprinfo/tests/AprinfoDbFixture.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <wx/filedlg.h>

#include "admin/commands/GpxExport.h"
#include "admin/commands/XmlOutput.h"
#include "admin/commands/tests/XmlTestSupport.h"
#include "baselib/folders/VDirectory.h"
#include "baselib/folders/tests/FileBytes.h"
#include "baselib/folders/tests/TempFolder.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/options/VCalcOptions.h"
#include "uilib/common/tests/WxTestApp.h"

using namespace xml_test;
namespace fs = std::filesystem;

namespace
{
constexpr double Pi = 3.141592653589793;

// A ride in memory over kilometres 12 and 13 (1000 m each): the frames at the coordinates, the receiver at
// 55.5 + i / 1000 degrees north and the inertial system 0.5 degrees further north, both at 37.25 degrees east.
class VMemoryRide
{
public:
    explicit VMemoryRide(const std::vector<double>& coords, std::vector<double> switchesAt = {})
    {
        testkit::VSyntheticRide passport;
        passport.ClearPassport();
        passport.SetKilometres(12, {1000, 1000});
        for (std::size_t s = 0; s < switchesAt.size(); ++s)
            passport.AddSwitch({switchesAt[s], -1, std::to_wstring(s + 1)});
        passport.FillAprinfo(ride.GetAprinfo());
        const std::uint64_t n = coords.size();
        ride.GetAbsCoord().Create(n, 0, 0.0);
        ride.GetDoubleParameter(PRM_GPS_LATITUDE).Create(n, 0, 0.0);
        ride.GetDoubleParameter(PRM_GPS_LONGITUDE).Create(n, 0, 0.0);
        ride.GetParameter(PRM_LATITUDE).Create(n, 0, 0.0f);
        ride.GetParameter(PRM_LONGITUDE).Create(n, 0, 0.0f);
        for (std::uint64_t i = 0; i < n; ++i)
        {
            ride.GetAbsCoord().GetItem(i) = coords[i];
            ride.GetDoubleParameter(PRM_GPS_LATITUDE).GetItem(i) = (55.5 + i / 1000.0) * Pi / 180;
            ride.GetDoubleParameter(PRM_GPS_LONGITUDE).GetItem(i) = 37.25 * Pi / 180;
            ride.GetParameter(PRM_LATITUDE).GetItem(i) = static_cast<float>((56.0 + i / 1000.0) * Pi / 180);
            ride.GetParameter(PRM_LONGITUDE).GetItem(i) = static_cast<float>(37.25 * Pi / 180);
        }
    }

    std::string ReceiverLatitude(std::uint64_t i)
    {
        return FormatFixed(ride.GetDoubleParameter(PRM_GPS_LATITUDE).GetItem(i) * 180 / Pi, 6).ToStdString();
    }
    std::string InertialLatitude(std::uint64_t i)
    {
        return FormatFixed(static_cast<double>(ride.GetParameter(PRM_LATITUDE).GetItem(i)) * 180 / Pi, 6).ToStdString();
    }

    VDocument Document(double step, bool inertial)
    {
        return ParseDocument(XmlDocumentText(*MakeGpxDocument(ride, {step, inertial})));
    }

    VDataSet ride;
};

xmlNode* Track(const VDocument& document, const std::string& name)
{
    for (xmlNode* track : Children(xmlDocGetRootElement(document.get()), "trk"))
        if (Text(Child(track, "name")) == name)
            return Child(track, "trkseg");
    return nullptr;
}

std::vector<std::string> Latitudes(const xmlNode* segment)
{
    std::vector<std::string> texts;
    for (const xmlNode* point : Children(segment, "trkpt"))
        texts.push_back(Attribute(point, "lat"));
    return texts;
}

// What the GPX 1.1 schema asks of a point (wptType): "lat" in [-90, 90] and "lon" in [-180, 180) as decimals, and of
// these exports nothing but the attributes and, for a waypoint, its name.
void ExpectGpxPoint(const xmlNode* point, bool named)
{
    std::vector<std::string> attributes;
    for (const xmlAttr* attribute = point->properties; attribute != nullptr; attribute = attribute->next)
        attributes.push_back(reinterpret_cast<const char*>(attribute->name));
    EXPECT_EQ(attributes, (std::vector<std::string>{"lat", "lon"}));
    const double lat = std::stod(Attribute(point, "lat"));
    const double lon = std::stod(Attribute(point, "lon"));
    EXPECT_TRUE(-90 <= lat && lat <= 90) << lat;
    EXPECT_TRUE(-180 <= lon && lon < 180) << lon;
    std::vector<std::string> children;
    for (const xmlNode* child : Children(point))
        children.push_back(Name(child));
    EXPECT_EQ(children, named ? std::vector<std::string>{"name"} : std::vector<std::string>{});
}

// Name and latitude of every waypoint.
std::vector<std::pair<std::string, std::string>> Waypoints(const VDocument& document)
{
    std::vector<std::pair<std::string, std::string>> found;
    for (const xmlNode* point : Children(xmlDocGetRootElement(document.get()), "wpt"))
        found.emplace_back(Text(Child(point, "name")), Attribute(point, "lat"));
    return found;
}
} // namespace

TEST(GpxDocument, TracksKeepFrameZeroAndEveryFrameMoreThanTheStepBeyondTheLastWritten)
{
    struct Case
    {
        std::vector<double> coords;
        double step;
        std::vector<std::uint64_t> frames; // of both thinned tracks
    };
    const std::vector<Case> cases = {
        // 11 m lies exactly 5 m beyond 6 m: equal is not enough.
        {{0, 2, 4, 6, 11, 12}, 5, {0, 3, 5}},
        {{0, 2, 4, 6, 11, 12}, 1.5, {0, 1, 2, 3, 4}},
        {{500}, 5, {0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.step);
        VMemoryRide memory(c.coords);
        const VDocument document = memory.Document(c.step, false);
        ASSERT_NE(document, nullptr);
        std::vector<std::string> receiver, inertial;
        for (std::uint64_t frame : c.frames)
        {
            receiver.push_back(memory.ReceiverLatitude(frame));
            inertial.push_back(memory.InertialLatitude(frame));
        }
        EXPECT_EQ(Latitudes(Track(document, "GPS")), receiver);
        EXPECT_EQ(Latitudes(Track(document, "GYRO")), inertial);
        // The passport has no GNSS marks: an empty segment.
        ASSERT_NE(Track(document, "APR"), nullptr);
        EXPECT_TRUE(Children(Track(document, "APR")).empty());
    }
    // Six decimals in the classic form.
    EXPECT_EQ(VMemoryRide({0}).ReceiverLatitude(0), "55.500000");
}

TEST(GpxDocument, WaypointsMarkSwitchesAndKilometreStartsAtTheChosenSource)
{
    struct Case
    {
        std::vector<double> coords;
        std::vector<double> switches;
        bool inertial;
        std::vector<std::pair<std::string, std::uint64_t>> waypoints; // name and frame
    };
    const std::vector<Case> cases = {
        // Within kilometre 12: no kilometre waypoint.
        {{10, 20, 30}, {}, false, {}},
        // Into kilometre 13 at the third frame; a switch before the ride takes the first frame, one at 1004 m the
        // frame at 1005 m (the nearer).
        {{990, 995, 1000, 1005}, {900, 1004}, false, {{"1", 0}, {"2", 3}, {"13 km", 2}}},
        {{990, 995, 1000, 1005}, {900}, true, {{"1", 0}, {"13 km", 2}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.inertial);
        VMemoryRide memory(c.coords, c.switches);
        std::vector<std::pair<std::string, std::string>> expected;
        for (const auto& [name, frame] : c.waypoints)
            expected.emplace_back(name, c.inertial ? memory.InertialLatitude(frame) : memory.ReceiverLatitude(frame));
        EXPECT_EQ(Waypoints(memory.Document(5, c.inertial)), expected);
    }
}

TEST(GpxDocument, ARideWithoutFramesIsAnError)
{
    VMemoryRide memory({});
    EXPECT_THROW(MakeGpxDocument(memory.ride, {}), VException);
}

class GpxExportCommand : public AprinfoDb
{
protected:
    void SetUp() override
    {
        AprinfoDb::SetUp();
        EnsureWxStarted();
        VCalcOptions::Instance().SetDefaults();
        ride.SetStep(1.0);
        ride.SetKilometres(2, std::vector<double>(9, 1000.0));
        ride.directionCode = 12345;
        ride.Write(path);
    }
    void TearDown() override
    {
        VCalcOptions::Instance().SetDefaults();
        AprinfoDb::TearDown();
    }

    // The command with its save dialog answered by the file (cancelled when empty); the dialogs shown.
    std::vector<VShownDialog> Export(const fs::path& target, bool& written)
    {
        VModalDialogRecorder dialogs(
            [&](wxDialog* shown)
            {
                auto* chooser = dynamic_cast<wxFileDialog*>(shown);
                if (chooser == nullptr)
                    return int(wxID_OK);
                if (target.empty())
                    return int(wxID_CANCEL);
                proposed = chooser->GetFilename().ToStdWstring();
                proposedFolder = chooser->GetDirectory().ToStdWstring();
                chooser->SetPath(platform::ToWide(target));
                return int(wxID_OK);
            });
        written = ExportGpx(nullptr, {platform::ToWide(path)}, db, VCalcOptions::Instance());
        return dialogs.GetDialogs();
    }

    TempFolder folder;
    // A name of the file system that a name of the suite may not hold: the proposed name is cleaned.
    fs::path path = folder.Path() / "ride:12345.c4f";
    std::wstring proposed;
    std::wstring proposedFolder;
    testkit::VSyntheticRide ride;
};

// The schema the exports are checked against refuses what GPX 1.1 refuses.
TEST(GpxSchema, RefusesAPointOutOfRangeAnElementOutOfOrderAndAnotherVersion)
{
    const std::string head = "<?xml version=\"1.0\"?><gpx xmlns=\"http://www.topografix.com/GPX/1/1\" creator=\"t\" ";
    const std::vector<std::pair<std::string, bool>> cases = {
        {head + "version=\"1.1\"><wpt lat=\"55.5\" lon=\"37.25\"><name>1</name></wpt></gpx>", true},
        {head + "version=\"1.1\"><wpt lat=\"90.5\" lon=\"37.25\"/></gpx>", false},
        {head + "version=\"1.1\"><wpt lat=\"55.5\" lon=\"180\"/></gpx>", false},
        {head + "version=\"1.1\"><trk><name>A</name></trk><wpt lat=\"1\" lon=\"1\"/></gpx>", false},
        {head + "version=\"1.0\"></gpx>", false},
    };
    for (const auto& [text, valid] : cases)
    {
        SCOPED_TRACE(text);
        const VDocument document = ParseDocument(text);
        ASSERT_NE(document, nullptr);
        EXPECT_EQ(SchemaErrors(document.get(), TG_GPX_SCHEMA).empty(), valid);
    }
}

TEST_F(GpxExportCommand, WritesAGpx11DocumentOfTheRideWithThePassportOfTheDatabase)
{
    const fs::path target = folder.Path() / "out.gpx";
    bool written = false;
    const std::vector<VShownDialog> shown = Export(target, written);
    ASSERT_TRUE(written);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title.utf8_string(), "Сохранить как");
    EXPECT_EQ(proposed, L"ride_12345.gpx");
    EXPECT_EQ(proposedFolder, VDirectory::Instance().GetReportDir().GetFullName());

    const std::string text = ReadFileBytes(target);
    // Declaration, the root's attributes in their order, two blanks a level.
    EXPECT_EQ(text.substr(0, text.find("<wpt")),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" version=\"1.1\" creator=\"ternav\" "
              "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
              "xsi:schemaLocation=\"http://www.topografix.com/GPX/1/1 http://www.topografix.com/GPX/1/1/gpx.xsd\">\n"
              "  <metadata>\n    <time>2025-05-14T09:30:00</time>\n  </metadata>\n  ");

    const VDocument document = ParseDocument(text);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(SchemaErrors(document.get(), TG_GPX_SCHEMA), "");
    const xmlNode* root = xmlDocGetRootElement(document.get());
    ASSERT_NE(root->ns, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(root->ns->href)), "http://www.topografix.com/GPX/1/1");
    // GPX 1.1 order: metadata, every waypoint, then the tracks; no other element.
    std::vector<std::string> order;
    for (const xmlNode* child : Children(root))
        if (order.empty() || order.back() != Name(child))
            order.push_back(Name(child));
    EXPECT_EQ(order, (std::vector<std::string>{"metadata", "wpt", "trk"}));
    for (const xmlNode* point : Children(root, "wpt"))
        ExpectGpxPoint(point, true);
    std::vector<std::string> tracks;
    for (const xmlNode* track : Children(root, "trk"))
    {
        std::vector<std::string> parts;
        for (const xmlNode* child : Children(track))
            parts.push_back(Name(child));
        EXPECT_EQ(parts, (std::vector<std::string>{"name", "trkseg"}));
        tracks.push_back(Text(Child(track, "name")));
        for (const xmlNode* point : Children(Child(track, "trkseg")))
        {
            ASSERT_EQ(Name(point), "trkpt");
            ExpectGpxPoint(point, false);
        }
    }
    EXPECT_EQ(tracks, (std::vector<std::string>{"APR", "GPS", "GYRO"}));
    std::vector<std::string> names;
    for (const xmlNode* point : Children(root, "wpt"))
        names.push_back(Text(Child(point, "name")));
    // The switch "3" of the passport (km 7 m 100), then the start of every kilometre the ride of 0 to 9000 m enters
    // on the passport's coordinates, which count 1000 m a kilometre from its origin.
    EXPECT_EQ(names,
              (std::vector<std::string>{"3", "0 km", "1 km", "2 km", "3 km", "4 km", "5 km", "6 km", "7 km", "8 km"}));
    // Frames 1 m apart, the default step of 5 m: every sixth frame.
    const std::uint64_t frames = ride.GetFrameCount();
    EXPECT_EQ(Children(Track(document, "GPS"), "trkpt").size(), (frames - 1) / 6 + 1);
    EXPECT_EQ(Children(Track(document, "GYRO"), "trkpt").size(), (frames - 1) / 6 + 1);
    const xmlNode* first = Children(Track(document, "GPS"), "trkpt").front();
    EXPECT_EQ(Attribute(first, "lat"), FormatFixed(ride.Value(PRM_GPS_LATITUDE, 0) * 180 / Pi, 6).ToStdString());
    EXPECT_EQ(Attribute(first, "lon"), FormatFixed(ride.Value(PRM_GPS_LONGITUDE, 0) * 180 / Pi, 6).ToStdString());
    EXPECT_EQ(Children(first).size(), 0u);
}

TEST_F(GpxExportCommand, AFailedExportOrACancelLeavesAnExistingFileAsItWas)
{
    const fs::path target = folder.Path() / "kept.gpx";
    std::ofstream(target) << "old";
    bool written = true;
    EXPECT_EQ(Export(fs::path(), written).size(), 1u);
    EXPECT_FALSE(written);

    // A step that is not a number fails before the dialog; a ride file that does not read fails after it.
    ASSERT_TRUE(VCalcOptions::Instance().GetVar(L"GPX_COORDINATES_STEP").SetValue(L"пять"));
    std::vector<VShownDialog> shown = Export(target, written);
    EXPECT_FALSE(written);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title.utf8_string(), "Ошибка");
    VCalcOptions::Instance().SetDefaults();

    std::ofstream(path, std::ios::trunc) << "not a ride";
    shown = Export(target, written);
    EXPECT_FALSE(written);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].title.utf8_string(), "Ошибка");
    EXPECT_EQ(ReadFileBytes(target), "old");
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 2);
}

TEST_F(GpxExportCommand, ARideWithACyrillicNameInACyrillicFolderGivesItsDocumentUnderTheChosenName)
{
    const fs::path rides = folder.Path() / "Поездки 1";
    fs::create_directory(rides);
    path = rides / "Тележка 1_12345_1_поездка.c4f";
    ride.Write(path);
    const fs::path target = rides / "Тележка 1_12345_1_поездка.gpx";
    bool written = false;
    Export(target, written);
    ASSERT_TRUE(written);
    EXPECT_EQ(proposed, L"Тележка 1_12345_1_поездка.gpx");
    const VDocument document = ParseDocument(ReadFileBytes(target));
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(SchemaErrors(document.get(), TG_GPX_SCHEMA), "");
    EXPECT_EQ(Children(Track(document, "GPS"), "trkpt").size(), (ride.GetFrameCount() - 1) / 6 + 1);
    EXPECT_EQ(std::distance(fs::directory_iterator(rides), fs::directory_iterator()), 2);
}
