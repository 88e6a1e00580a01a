// The track-axis export for КСПД ИЖТ on a test-kit ride whose file holds the receiver's altitude and stored
// oversteps: the registration data, the line of the settled receiver, the incidents of the exported kinds past
// the settling point, and the menu command with its dialogs.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <wx/filedlg.h>

#include "admin/commands/TrackAxisExport.h"
#include "admin/commands/XmlOutput.h"
#include "admin/commands/tests/XmlTestSupport.h"
#include "baselib/folders/tests/FileBytes.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/version/ProgramVersion.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/overstep/tests/OverstepTestSupport.h"
#include "uilib/common/tests/WxTestApp.h"

using namespace xml_test;
namespace fs = std::filesystem;

namespace
{
constexpr double Pi = 3.141592653589793;

// The fixed 30 and 6 are the same for each overstep here, so the cases differ only by extent, kind
// and degree. The place weighed against the settling point is the middle of the extent: 147 to 153
// gives 150, which is not past it, while 148 to 154 gives 151, which is.
boost::shared_ptr<VTestOverstep> Overstep(double start, double end, std::uint32_t type, std::size_t degree)
{
    auto overstep = MakeTestOverstep(start, end, 30, 6);
    overstep->kind = type;
    overstep->degree = degree;
    return overstep;
}

// SetUp writes a synthetic ride, reopens it as a data set, edits it and saves it under the same
// path. The tests then export from that file, while the generator stays at hand to give the
// expected coordinates.
class TrackAxisExport : public testing::Test
{
protected:
    // A ride of 1 m frames whose receiver latitude holds still for the first 50 frames and then changes at every
    // frame, so that its 101st change falls on frame 150 (150 m); altitude 100 m + 1 mm a frame.
    void SetUp() override
    {
        EnsureWxStarted();
        // Must come before Write. With one frame a metre, frame numbers and the metres of the
        // oversteps can be used interchangeably.
        ride.SetStep(1.0);
        ride.Write(path);
        VDataSet writer;
        ASSERT_TRUE(writer.Open(platform::ToWide(path), VFileOpenMode::Read));
        ASSERT_TRUE(writer.Load(PRM_ABS_COORD));
        ASSERT_TRUE(writer.Load(PRM_GPS_LATITUDE));
        const std::uint64_t n = writer.GetFrameCount();
        VDoubleParameter& latitude = writer.GetDoubleParameter(PRM_GPS_LATITUDE);
        // Frames 0 to 49 all take the value of frame 0, so the first change is at frame 50 and the
        // 101st at 50 + 100 = 150. Another bound here moves the settling point and with it the
        // expected points and incidents.
        for (std::uint64_t i = 0; i < 50; ++i)
            latitude.GetItem(i) = latitude.GetItem(0);
        VDoubleParameter& altitude = writer.GetDoubleParameter(PRM_GPS_ALTITUDE);
        // The items have to exist before the loop below fills them, one for each frame.
        ASSERT_TRUE(altitude.Create(n, 0, 0.0));
        for (std::uint64_t i = 0; i < n; ++i)
            altitude.GetItem(i) = 100 + i * 0.001;
        // Built apart from the others because it has to be excluded before it joins the list. It
        // lies well past the settling point, so its place cannot be the reason it is missing from
        // the export.
        auto excluded = Overstep(300, 306, 1, 2);
        excluded->Exclude(L"исключено");
        // At the settling point (not beyond it), a metre beyond, excluded, of a kind not exported, and of degree 0.
        writer.GetOverstepCorrectionList().AddDetected({Overstep(147, 153, 1, 2), Overstep(148, 154, 13, 3), excluded,
                                                        Overstep(400, 406, 23, 2), Overstep(500, 510, 9, 0)});
        // Each parameter edited above is marked before Save, the overstep list under PRM_OVRS3.
        for (std::int32_t code : {PRM_GPS_LATITUDE, PRM_GPS_ALTITUDE, PRM_OVRS3})
            writer.MarkChanged(code);
        ASSERT_TRUE(writer.Save(L"")) << writer.GetLastError();
        // Set last: a failed ASSERT above leaves SetUp early, and the test body does not run.
        frames = n;
    }

    // The expected latitude in degrees, from radians, with ten decimals. It comes from the
    // generator, which knows nothing of the values frozen in SetUp, so use it for frames from 50
    // on.
    std::string Y(std::uint64_t frame) const
    {
        return FormatFixed(ride.Value(PRM_GPS_LATITUDE, frame) * 180 / Pi, 10).ToStdString();
    }

    // Declared before path, whose initialiser reads it; members are initialised in the order of
    // declaration.
    TempFolder folder;
    fs::path path = folder.Path() / testkit::RideFileName;
    testkit::VSyntheticRide ride;
    std::uint64_t frames = 0;
};
} // namespace

// The document is turned into text and parsed again, so the checks see what a reader of the
// exported file would see.
TEST_F(TrackAxisExport, TheDocumentHoldsTheRegistrationTheSettledAxisAndTheExportedIncidents)
{
    VDataSet dataSet;
    ASSERT_TRUE(dataSet.Open(platform::ToWide(path), VFileOpenMode::Read));
    // The inputs are loaded before the document is made from them.
    LoadTrackAxisInputs(dataSet);
    const VDocument document =
        ParseDocument(XmlDocumentText(*MakeTrackAxisDocument(dataSet, VDateTime(2026, 1, 2, 3, 4, 5, 0), nullptr)));
    ASSERT_NE(document, nullptr);
    const xmlNode* root = xmlDocGetRootElement(document.get());
    ASSERT_EQ(Name(root), "Root");

    const xmlNode* title = Child(root, "Title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(Attribute(title, "creationDate"), "02.01.2026 03:04:05");
    EXPECT_EQ(Text(Child(title, "FormatVersion")), "4.2");
    EXPECT_EQ(Text(Child(title, "Software")), GetProgramVersionNarrow());
    EXPECT_EQ(Text(Child(Child(title, "Author"), "Organization")), "ЗАО ТЕРНАВ");

    const xmlNode* survey = Child(root, "WagonSurvey");
    const xmlNode* registration = Child(survey, "RegistrationData");
    ASSERT_NE(registration, nullptr);
    // Kept as ordered pairs, so a missing, additional or misplaced field fails the comparison as
    // well as a wrong text.
    std::vector<std::pair<std::string, std::string>> fields;
    for (const xmlNode* field : Children(registration))
        fields.emplace_back(Name(field), Text(field));
    EXPECT_EQ(fields, (std::vector<std::pair<std::string, std::string>>{{"WagonType", "02"},
                                                                        {"WagonNum", "ЦНИИ-4"},
                                                                        {"DateStart", "14.05.2025 09:30:00"},
                                                                        {"CoordSystem", "ПМСК"},
                                                                        {"StartSurvey", ""},
                                                                        {"EndSurvey", ""}}));

    const xmlNode* track = Child(Child(survey, "TracksInfrastructure"), "Track");
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(Attribute(track, "DirCode"), "10101");
    EXPECT_EQ(Attribute(track, "TrackNum"), "1");
    // The points run from frame 151 to the last one, frames - 1, which makes frames - 151 of them.
    const std::vector<xmlNode*> points = Children(Child(Child(Child(track, "Geometry"), "Coordinates"), "Line"));
    // The frame of the 101st change (150) gets no point; every frame after it gets one.
    ASSERT_EQ(points.size(), frames - 151);
    // y carries the latitude and x the longitude, both turned from radians into degrees.
    EXPECT_EQ(Attribute(points.front(), "y"), Y(151));
    EXPECT_EQ(Attribute(points.front(), "x"),
              FormatFixed(ride.Value(PRM_GPS_LONGITUDE, 151) * 180 / Pi, 10).ToStdString());
    // The altitude is written as stored, without conversion: 100 + 151 × 0.001 = 100.151.
    EXPECT_EQ(Attribute(points.front(), "z"), "100.1510000000");

    // The overstep at 150 m (the settling point) is left out, so are the excluded one and that of type 23.
    const std::vector<xmlNode*> incidents = Children(Child(survey, "Incidents"), "Incident");
    // Left are the overstep from 148 to 154 and the one from 500 to 510, in that order.
    ASSERT_EQ(incidents.size(), 2u);
    const xmlNode* failure = Child(incidents[0], "Failure");
    EXPECT_EQ(Text(Child(failure, "Code")), "");
    EXPECT_EQ(Text(Child(failure, "Description")), "Р");
    // Degree 0 still gets its incident, but the degree is exported as empty text, not as "0".
    EXPECT_EQ(Text(Child(Child(incidents[1], "Failure"), "Degree")), "");
    const xmlNode* start = Child(Child(incidents[0], "Geometry"), "StartCoord");
    const VWayCoord place = dataSet.GetAprinfo().GetWayCoord(148);
    EXPECT_EQ(Attribute(start, "km"), std::to_string(place.km));
    // The metre is rounded to the nearest whole one, not cut off.
    EXPECT_EQ(Attribute(start, "metre"), std::to_string(std::lround(place.m)));
    // Frame 148 lies before the first point of the line, 151, so an incident's coordinates cannot
    // be looked up among the exported points.
    EXPECT_EQ(Attribute(Child(start, "Point"), "y"), Y(148));
    EXPECT_EQ(Attribute(Child(Child(Child(incidents[1], "Geometry"), "EndCoord"), "Point"), "y"), Y(510));
}

TEST_F(TrackAxisExport, TheCommandWritesTheChosenFileWholeAndKeepsAnOldOneOnFailure)
{
    const fs::path target = folder.Path() / "axis.xml";
    // The temporary stream closes at the end of the statement, so the old content is on disk
    // before the command runs.
    std::ofstream(target) << "old";
    // Each call has a recorder of its own, so the dialogs are counted per run; the list is
    // returned as a copy that outlives the recorder.
    auto run = [&](const std::vector<std::wstring>& selected, bool& written)
    {
        VModalDialogRecorder dialogs(
            [&](wxDialog* shown)
            {
                // The cast gives null for a message box, which is simply answered with OK.
                if (auto* chooser = dynamic_cast<wxFileDialog*>(shown))
                    chooser->SetPath(platform::ToWide(target));
                return int(wxID_OK);
            });
        written = ExportTrackAxis(nullptr, selected);
        return dialogs.GetDialogs();
    };
    // Starts as true, so that the false expected below can only come from the command.
    bool written = true;
    std::vector<VShownDialog> shown = run({}, written);
    EXPECT_FALSE(written);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].message.utf8_string().find("Необходимо выделить один файл"), 0u) << shown[0].message;

    const fs::path broken = folder.Write("broken.c4f", "not a ride");
    shown = run({platform::ToWide(broken)}, written);
    EXPECT_FALSE(written);
    // The file dialog comes first and the unreadable ride leads to a second dialog, so the target
    // was already chosen when the export failed.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].title.utf8_string(), "Сохранить как");
    EXPECT_EQ(ReadFileBytes(target), "old");

    shown = run({platform::ToWide(path)}, written);
    EXPECT_TRUE(written);
    // Success shows the file dialog alone, with no closing message.
    EXPECT_EQ(shown.size(), 1u);
    const std::string text = ReadFileBytes(target);
    // Compares everything before the title: the declaration, the root on a line of its own and an
    // indent of two spaces. Without a title, find gives npos and the whole text is compared, which
    // fails.
    EXPECT_EQ(text.substr(0, text.find("<Title")), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root>\n  ");
    EXPECT_NE(ParseDocument(text), nullptr);
}

TEST_F(TrackAxisExport, TheCommandOnACyrillicRideInACyrillicFolderWritesTheChosenCyrillicFile)
{
    const fs::path rides = folder.Path() / "Поездки 1";
    fs::create_directory(rides);
    const fs::path cyrillic = rides / "Тележка 1_12345_1_поездка.c4f";
    fs::copy_file(path, cyrillic);
    const fs::path target = rides / "Тележка 1_12345_1_поездка.xml";
    std::wstring proposed;
    VModalDialogRecorder dialogs(
        [&](wxDialog* shown)
        {
            if (auto* chooser = dynamic_cast<wxFileDialog*>(shown))
            {
                // Read before SetPath replaces it: this is the name the command itself proposes,
                // the ride's name with the extension changed to .xml.
                proposed = chooser->GetFilename().ToStdWstring();
                chooser->SetPath(platform::ToWide(target));
            }
            return int(wxID_OK);
        });
    EXPECT_TRUE(ExportTrackAxis(nullptr, {platform::ToWide(cyrillic)}));
    EXPECT_EQ(proposed, L"Тележка 1_12345_1_поездка.xml");
    const VDocument document = ParseDocument(ReadFileBytes(target));
    ASSERT_NE(document, nullptr);
    const xmlNode* root = xmlDocGetRootElement(document.get());
    EXPECT_EQ(Name(root), "Root");
    // Just the ride and its export: a leftover temporary file or a second file under a garbled
    // name would raise the count.
    EXPECT_EQ(std::distance(fs::directory_iterator(rides), fs::directory_iterator()), 2);
}
