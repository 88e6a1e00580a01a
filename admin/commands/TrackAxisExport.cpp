/*
 * Builds an XML document from one ride and saves it under a path the user chooses. The ride's
 * parameters are loaded first, since the document builder only reads them. The builder then walks
 * the frames for the track line and passes the coordinate where the receiver settled on to the
 * incidents, which are filtered by it. A stop of the program leaves both loops as an exception,
 * and saving comes only after the whole document exists.
 */
#include "admin/commands/TrackAxisExport.h"

#include <unordered_set>

#include "admin/commands/CommandSupport.h"
#include "admin/commands/XmlOutput.h"
#include "baselib/folders/VDirectory.h"
#include "baselib/folders/VFileName.h"
#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/progress/ProgramEndOfRun.h"
#include "baselib/strlib/VException.h"
#include "baselib/time/VDateTime.h"
#include "baselib/version/ProgramVersion.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/profile/NearestPoint.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/VProgressWindow.h"

namespace
{
constexpr double Pi = 3.141592653589793;
// Changes of the receiver's latitude before the receiver counts as settled.
constexpr std::uint64_t SettlingChanges = 100;

// Reads the receiver's position at a frame or at a way coordinate. It holds references into the
// ride, so the ride must outlive it and have its parameters loaded before.
class VAxisPositions
{
public:
    explicit VAxisPositions(VDataSet& ride)
        : coords(ride.GetAbsCoord()), latitude(ride.GetDoubleParameter(PRM_GPS_LATITUDE)),
          longitude(ride.GetDoubleParameter(PRM_GPS_LONGITUDE)), altitude(ride.GetDoubleParameter(PRM_GPS_ALTITUDE))
    {
    }

    // "y" latitude and "x" longitude in degrees, "z" the altitude as recorded.
    void AddPoint(wxXmlNode* parent, std::uint64_t k) const
    {
        // The ride holds the angles in radians: 1.0 is written as 57.2957795131 degrees.
        AddElement(parent, "Point",
                   {{"y", FormatFixed(latitude.GetItem(k) * 180 / Pi, 10)},
                    {"x", FormatFixed(longitude.GetItem(k) * 180 / Pi, 10)},
                    {"z", FormatFixed(altitude.GetItem(k), 10)}});
    }
    void AddPointAt(wxXmlNode* parent, double coord) const
    {
        // The point is that of a recorded frame near the coordinate, not interpolated between
        // frames. The index goes to GetItem unchecked, hence the clamped search.
        AddPoint(parent, NearestPoint(coords, coord, VClamp::On));
    }

    // Frame 0 has no predecessor and never counts. Written as a negated equality, so a NaN
    // latitude counts as changed.
    bool LatitudeChanged(std::uint64_t j) const { return j > 0 && !(latitude.GetItem(j) == latitude.GetItem(j - 1)); }

private:
    const VAbsCoordData& coords;
    VDoubleParameter& latitude;
    VDoubleParameter& longitude;
    VDoubleParameter& altitude;
};

// Does nothing without a display, so the document can be built with no window.
void SetProgress(VProgressInterface* progress, std::uint64_t position, const std::wstring& message)
{
    if (progress == nullptr)
        return;
    progress->SetPosition(0, static_cast<unsigned>(position));
    progress->SetMessage(0, message);
    progress->Update();
}

void SetRange(VProgressInterface* progress, std::uint64_t range)
{
    if (progress != nullptr)
        progress->SetRange(0, static_cast<unsigned>(range));
}

// The creation time comes from the caller, not from the clock, so the same ride and time give the
// same title within one program version.
void AddTitle(wxXmlNode* root, const VDateTime& created)
{
    wxXmlNode* title = AddElement(root, "Title", {{"creationDate", created.FormatDot(VTimeKind::Seconds)}});
    AddTextElement(title, "FormatVersion", "4.2");
    AddTextElement(title, "Software", GetProgramVersion());
    AddTextElement(AddElement(title, "Author"), "Organization", wxString::FromUTF8("ЗАО ТЕРНАВ"));
}

void AddRegistration(wxXmlNode* survey, VDataSet& ride)
{
    wxXmlNode* registration = AddElement(survey, "RegistrationData");
    AddTextElement(registration, "WagonType", "02");
    AddTextElement(registration, "WagonNum", ride.GetCarNumber());
    AddTextElement(registration, "DateStart", ride.GetRideDate().FormatDot(VTimeKind::Seconds));
    AddTextElement(registration, "CoordSystem", wxString::FromUTF8("ПМСК"));
    AddElement(registration, "StartSurvey");
    AddElement(registration, "EndSurvey");
}

// The points of the settled receiver; the coordinate of its last change before it settled (0 without one).
double AddTrackAxis(wxXmlNode* survey, VDataSet& ride, const VAxisPositions& positions, VProgressInterface* progress)
{
    wxXmlNode* track = AddElement(AddElement(survey, "TracksInfrastructure"), "Track",
                                  {{"DirCode", ride.GetDirectionCodeText()}, {"TrackNum", ride.GetWayName()}});
    // Each AddElement returns the new element, which becomes the parent of the next: Geometry,
    // Coordinates, Line.
    wxXmlNode* line = AddElement(AddElement(AddElement(track, "Geometry"), "Coordinates"), "Line");
    const VAbsCoordData& coords = ride.GetAbsCoord();
    const std::uint64_t n = coords.GetCount();
    SetRange(progress, n);
    std::uint64_t changes = 0;
    double settled = 0;
    for (std::uint64_t j = 0; j < n; ++j)
    {
        // Throwing instead of returning keeps a half-filled line from passing for a finished
        // document.
        if (ProgramEndsAtStep(progress, j))
            throw VTrackAxisStopped();
        // The test is "not above 100", so the 101st change is still consumed here: settled becomes
        // its coordinate, and points are written from the next frame on. A ride with fewer changes
        // gets an empty line, and settled stays at the last change seen.
        if (changes <= SettlingChanges)
        {
            if (positions.LatitudeChanged(j))
            {
                ++changes;
                settled = coords.GetItem(j);
            }
        }
        else
            positions.AddPoint(line, j);
        // The display is refreshed at frames 0, 100, 200 and so on, while the stop is tested at
        // every frame.
        if (j % 100 == 0)
            SetProgress(progress, j, L"Ось пути");
    }
    return settled;
}

// Writes one end of an incident: kilometre and metre from the passport for the exact coordinate,
// the metre without decimals, with the receiver's point as a child.
void AddEnd(wxXmlNode* geometry, const wxString& name, double coord, const VAprinfo& aprinfo,
            const VAxisPositions& positions)
{
    const VWayCoord place = aprinfo.GetWayCoord(coord);
    wxXmlNode* end =
        AddElement(geometry, name,
                   {{"km", wxString::Format("%d", place.km)}, {"metre", FormatFixed(static_cast<double>(place.m), 0)}});
    positions.AddPointAt(end, coord);
}

// Needs the settled coordinate from AddTrackAxis, so it can only run after it. The bar's range is
// set anew, now counting oversteps instead of frames.
void AddIncidents(wxXmlNode* survey, VDataSet& ride, double settled, const VAxisPositions& positions,
                  VProgressInterface* progress)
{
    wxXmlNode* incidents = AddElement(survey, "Incidents");
    const auto& oversteps = ride.GetOverstepCorrectionList().GetCurrent();
    SetRange(progress, oversteps.size());
    for (std::size_t i = 0; i < oversteps.size(); ++i)
    {
        if (ProgramEndsAtStep(progress, i))
            throw VTrackAxisStopped();
        const VBasicOverstep& overstep = *oversteps[i];
        // Excluded oversteps and other types are left out, and so is one lying exactly at the
        // settled coordinate, because the comparison is strict.
        if (!overstep.IsExcluded() && IsTrackAxisIncidentType(overstep.GetTypeCode()) && overstep.GetCoord() > settled)
        {
            wxXmlNode* incident = AddElement(incidents, "Incident");
            wxXmlNode* failure = AddElement(incident, "Failure");
            AddElement(failure, "Code");
            AddTextElement(failure, "Description", overstep.GetTypeText());
            AddTextElement(failure, "Deviation", overstep.GetValueText());
            AddTextElement(failure, "Length", overstep.GetLengthText());
            AddTextElement(failure, "Degree", overstep.GetDegreeText());
            wxXmlNode* geometry = AddElement(incident, "Geometry");
            AddEnd(geometry, "StartCoord", overstep.GetStart(), ride.GetAprinfo(), positions);
            AddEnd(geometry, "EndCoord", overstep.GetEnd(), ride.GetAprinfo(), positions);
        }
        // Outside the filter, so the bar also moves over oversteps that are left out.
        if (i % 10 == 0)
            SetProgress(progress, i, L"Инциденты");
    }
}
} // namespace

bool IsTrackAxisIncidentType(std::int32_t typeCode)
{
    // Built once, at the first call. The codes have gaps: 22 and 37 are in the set, 23 to 36 are
    // not.
    static const std::unordered_set<std::int32_t> codes = {
        1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 37, 38,   39,
        40, 53, 54, 55, 56, 57, 58, 59, 74, 75, 76, 77, 78, 79, 80, 81, 82, 83, 84, 85, 86, 87, 92, 1079, 1080};
    return codes.contains(typeCode);
}

void LoadTrackAxisInputs(VDataSet& ride)
{
    // Must name every parameter that the builder reads; PRM_OVRS3 and PRM_APRINFO serve the
    // incidents, the others the positions.
    LoadRideParameters(ride,
                       {PRM_ABS_COORD, PRM_GPS_LATITUDE, PRM_GPS_LONGITUDE, PRM_GPS_ALTITUDE, PRM_OVRS3, PRM_APRINFO});
}

std::unique_ptr<wxXmlDocument> MakeTrackAxisDocument(VDataSet& ride, const VDateTime& created,
                                                     VProgressInterface* progress)
{
    auto document = std::make_unique<wxXmlDocument>();
    wxXmlNode* root = AddElement(nullptr, "Root");
    // The document owns the root from here on, so an exception in a later step frees the tree
    // built so far.
    document->SetRoot(root);
    AddTitle(root, created);
    wxXmlNode* survey = AddElement(root, "WagonSurvey");
    AddRegistration(survey, ride);
    const VAxisPositions positions(ride);
    // The order is fixed: the incidents need the settled coordinate that the track axis finds.
    const double settled = AddTrackAxis(survey, ride, positions, progress);
    AddIncidents(survey, ride, settled, positions, progress);
    return document;
}

// The result starts false and turns true only after the save has returned, so a cancelled dialog,
// a stop or an error all give false.
bool ExportTrackAxis(wxWindow* parent, const std::vector<std::wstring>& selectedFiles)
{
    bool written = false;
    ShowingErrors(parent,
                  [&]
                  {
                      const std::wstring ride = FirstSelectedFile(selectedFiles);
                      const std::wstring target =
                          AskSavePath(parent, L"Сохранить как", VDirectory::Instance().GetReportDir().GetFullName(),
                                      VFileName(ride).GetBaseName() + L".xml", L"Файлы xml|*.xml");
                      // Without a target the command ends before the ride is opened.
                      if (target.empty())
                          return;
                      VDataSet dataSet;
                      dataSet.Open(ride, VFileOpenMode::Read);
                      LoadTrackAxisInputs(dataSet);
                      VProgressWindow progress(1, L"Экспорт данных в КСПД ИЖТ", false, parent);
                      std::unique_ptr<wxXmlDocument> document;
                      try
                      {
                          document = MakeTrackAxisDocument(dataSet, VDateTime::Now(), &progress);
                      }
                      catch (const VTrackAxisStopped&)
                      {
                          // Caught inside the lambda, so the stop does not reach ShowingErrors as
                          // an error; it is logged as a warning and nothing has been written yet.
                          VLogStream(LogLevelWarn) << ProgramEndOfWorkText(L"Экспорт данных в КСПД ИЖТ прерван",
                                                                           L"файл не записан");
                          return;
                      }
                      SetProgress(&progress, 0, L"Сохранение");
                      SaveXmlDocument(*document, target);
                      written = true;
                  });
    return written;
}
