/*
 * Turns one ride into a GPX tree: waypoints at switches and kilometre changes, then three tracks.
 * ExportGpx drives the chain: settings, save dialog, opening the ride, LoadGpxInputs,
 * MakeGpxDocument, and saving last. MakeGpxDocument reads arrays that LoadGpxInputs must already
 * have put into the same VDataSet, and it borrows them by reference. The frame index ties them
 * together: item i of the coordinates and of both position sources belongs to one frame. Waypoints
 * are appended before the tracks because the GPX 1.1 schema fixes that order of elements.
 */
#include "admin/commands/GpxExport.h"

#include <cmath>

#include <wx/filedlg.h>

#include "admin/commands/CommandSupport.h"
#include "admin/commands/XmlOutput.h"
#include "baselib/folders/VDirectory.h"
#include "baselib/folders/VFileName.h"
#include "baselib/strlib/VException.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/profile/NearestPoint.h"
#include "uilib/common/ErrorBoxes.h"

namespace
{
constexpr double Pi = 3.141592653589793;

const wxString GpxNamespace = "http://www.topografix.com/GPX/1/1";
// A pair of namespace and schema location separated by a space. It is built from GpxNamespace,
// which therefore has to be defined above it.
const wxString SchemaLocation = GpxNamespace + " http://www.topografix.com/GPX/1/1/gpx.xsd";

// The ride keeps its angles in radians while GPX takes decimal degrees: 0.5 becomes about 28.6479.
double Degrees(double radians)
{
    return radians * 180 / Pi;
}

struct VPosition
{
    double latitude = 0;  // degrees
    double longitude = 0; // degrees
};

// Holds references into the ride's angle arrays, so it must not outlive the ride, and the arrays
// must be loaded before an item is read.
class VRidePositions
{
public:
    explicit VRidePositions(VDataSet& ride)
        : gpsLatitude(ride.GetDoubleParameter(PRM_GPS_LATITUDE)),
          gpsLongitude(ride.GetDoubleParameter(PRM_GPS_LONGITUDE)), latitude(ride.GetParameter(PRM_LATITUDE)),
          longitude(ride.GetParameter(PRM_LONGITUDE))
    {
    }

    VPosition Receiver(std::uint64_t i) const
    {
        return {Degrees(gpsLatitude.GetItem(i)), Degrees(gpsLongitude.GetItem(i))};
    }
    // The 32-bit values widened before the conversion.
    VPosition Inertial(std::uint64_t i) const
    {
        return {Degrees(static_cast<double>(latitude.GetItem(i))), Degrees(static_cast<double>(longitude.GetItem(i)))};
    }
    // Serves the waypoints, whose source is a setting; the two ride tracks call Receiver and
    // Inertial directly.
    VPosition At(std::uint64_t i, bool inertial) const { return inertial ? Inertial(i) : Receiver(i); }

private:
    VDoubleParameter& gpsLatitude;
    VDoubleParameter& gpsLongitude;
    VParameter& latitude;
    VParameter& longitude;
};

// Returns the new element so that the caller can hang children on it. Six decimals of a degree
// resolve about 0.1 m of latitude.
wxXmlNode* AddPoint(wxXmlNode* parent, const wxString& name, const VPosition& position)
{
    return AddElement(parent, name,
                      {{"lat", FormatFixed(position.latitude, 6)}, {"lon", FormatFixed(position.longitude, 6)}});
}

void AddWaypoint(wxXmlNode* root, const VPosition& position, const wxString& name)
{
    AddTextElement(AddPoint(root, "wpt", position), "name", name);
}

// Returns the inner "trkseg", not the "trk": points belong in the segment. The name is added first
// because the schema wants it ahead of the segments.
wxXmlNode* AddTrackSegment(wxXmlNode* root, const wxString& name)
{
    wxXmlNode* track = AddElement(root, "trk");
    AddTextElement(track, "name", name);
    return AddElement(track, "trkseg");
}

// Frame 0, then every frame farther than the step from the last one written.
template <class Position> void AddThinnedTrack(wxXmlNode* segment, const VAbsCoordData& coords, double step,
                                               Position position)
{
    const std::uint64_t n = coords.GetCount();
    std::uint64_t last = 0;
    for (std::uint64_t i = 0; i < n; ++i)
    {
        // The distance is taken from the last written frame, not the previous one, so short moves
        // add up. With step 5 and coordinates 0, 3, 6, 9, 12 the frames at 0, 6 and 12 are
        // written. A distance equal to the step is not enough, fabs makes falling coordinates work
        // too, and the negated comparison also skips a NaN distance.
        if (i > 0 && !(std::fabs(coords.GetItem(i) - coords.GetItem(last)) > step))
            continue;
        AddPoint(segment, "trkpt", position(i));
        last = i;
    }
}
} // namespace

VGpxSettings VGpxSettings::FromOptions(const VCalcOptions& options)
{
    VGpxSettings settings;
    settings.step = options.GetVar(L"GPX_COORDINATES_STEP").GetValue<double>();
    // Any other text leaves the waypoints on the receiver's position.
    settings.inertialWaypoints = options.GetVar(L"GPX_COORDINATES_SOURCE").GetValue() == L"БИНС";
    return settings;
}

void LoadGpxInputs(VDataSet& ride, VIBDatabase& database)
{
    // The operator marks are needed as well as the positions: MakeGpxDocument corrects the
    // switches by them.
    LoadRideParameters(ride, {PRM_ABS_COORD, PRM_GPS_LATITUDE, PRM_GPS_LONGITUDE, PRM_LATITUDE, PRM_LONGITUDE,
                              PRM_APRINFO, PRM_OP_MARKS});
    if (!ride.LoadAprinfoFromDB(database, VDateTime()))
        throw VSIMPLE_EXCEPTION(L"Не удалось загрузить априорную информацию", ride.GetAprinfo().message);
}

std::unique_ptr<wxXmlDocument> MakeGpxDocument(VDataSet& ride, const VGpxSettings& settings)
{
    const VAbsCoordData& coords = ride.GetAbsCoord();
    const std::uint64_t n = coords.GetCount();
    // The code below reads items 0 and n - 1; with n unsigned and zero, the latter index would
    // wrap around.
    if (n == 0)
        throw VSIMPLE_EXCEPTION(L"Поездка не содержит кадров", ride.GetFileName());
    const VRidePositions positions(ride);
    const VAprinfo& aprinfo = ride.GetAprinfo();

    auto document = std::make_unique<wxXmlDocument>();
    wxXmlNode* root = AddElement(nullptr, "gpx",
                                 {{"xmlns", GpxNamespace},
                                  {"version", "1.1"},
                                  {"creator", "ternav"},
                                  {"xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance"},
                                  {"xsi:schemaLocation", SchemaLocation}});
    // From here the document owns the tree, so an exception further down frees the nodes added so
    // far.
    document->SetRoot(root);
    AddTextElement(AddElement(root, "metadata"), "time", ride.GetRideDate().FormatIsoT());

    VSwitchWearList switches(aprinfo, ride.GetCarNumber());
    // Must precede the loop, which reads the corrected coordinates of the switches.
    switches.CorrectByMarks(ride.GetOpMarkList(), coords);
    for (std::uint64_t s = 0; s < switches.GetCount(); ++s)
    {
        const VSwitchWear& item = switches.GetItem(s);
        // Positions are stored by frame, so the switch's coordinate is first turned into a frame
        // index. That index is used unchecked, which relies on the clamped search.
        const std::uint64_t k = NearestPoint(coords, item.GetCoord(), VClamp::On);
        AddWaypoint(root, positions.At(k, settings.inertialWaypoints), item.GetNumber());
    }

    // The first frame's kilometre is just the baseline and gets no waypoint. Kilometres 12, 12,
    // 13, 13, 12 give "13 km" at frame 2 and "12 km" at frame 4, so a falling count works as well.
    std::int32_t previousKm = aprinfo.GetWayCoord(coords.GetItem(0)).km;
    for (std::uint64_t i = 1; i < n; ++i)
    {
        const std::int32_t km = aprinfo.GetWayCoord(coords.GetItem(i)).km;
        if (km != previousKm)
            AddWaypoint(root, positions.At(i, settings.inertialWaypoints), wxString::Format("%d km", km));
        previousKm = km;
    }

    wxXmlNode* marks = AddTrackSegment(root, "APR");
    // The labels' angles are written without conversion, unlike the ride's, and every label
    // returned for the ride's span is kept without thinning.
    for (const VAprinfoGNSSLabel& label : aprinfo.GetGnssLabels(coords.GetItem(0), coords.GetItem(n - 1)))
        AddPoint(marks, "trkpt", {label.latitude, label.longitude});
    AddThinnedTrack(AddTrackSegment(root, "GPS"), coords, settings.step,
                    [&](std::uint64_t i) { return positions.Receiver(i); });
    AddThinnedTrack(AddTrackSegment(root, "GYRO"), coords, settings.step,
                    [&](std::uint64_t i) { return positions.Inertial(i); });
    return document;
}

bool ExportGpx(wxWindow* parent, const std::vector<std::wstring>& selectedFiles, VIBDatabase& database,
               const VCalcOptions& options)
{
    bool written = false;
    ShowingErrors(parent,
                  [&]
                  {
                      // Read ahead of the dialog, so that a bad option value is reported before
                      // the user is asked for a path.
                      const VGpxSettings settings = VGpxSettings::FromOptions(options);
                      const std::wstring ride = FirstSelectedFile(selectedFiles);
                      const std::wstring target =
                          AskSavePath(parent, L"Сохранить как", VDirectory::Instance().GetReportDir().GetFullName(),
                                      VFileName(ride).GetBaseName() + L".gpx", L"Файлы gpx|*.gpx");
                      if (target.empty())
                          return;
                      VDataSet dataSet;
                      dataSet.Open(ride, VFileOpenMode::Read);
                      LoadGpxInputs(dataSet, database);
                      // The whole tree is built before the saving function is entered, so an error
                      // in the ride's data never reaches the target file.
                      SaveXmlDocument(*MakeGpxDocument(dataSet, settings), target);
                      written = true;
                  });
    return written;
}
