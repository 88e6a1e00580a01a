#pragma once

// The track situation of one ride: a copy of the ride's a-priori (passport) data with the tables and zero lines
// prepared from it, and the few facts about the ride that the processing chain learns on the way (car
// orientation, direction of the coordinates, time of the first frame), switch and joint positions included.
// Every part that needs to know the track at an absolute coordinate (metres along the ride) during evaluation
// asks the process-wide instance, installed once per ride by copy-assigning a situation built from the ride's
// a-priori data.
//
// The km, division and speed tables are searched under their own mutexes where a search moves the table's cursor
// (one that the cursor's record answers reads the cursor alone); every other member is written only by the
// installing thread before the processing chain runs and by the chain's thread.

#include "baselib/types/VRange.h"
#include "baselib/types/VSpeeds.h"
#include "baselib/types/VWayCoord.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/profile/VZeroLine.h"
#include "calclib/situation/VFrameRun.h"
#include "calclib/situation/VSituationTable.h"
#include "calclib/situation/VSwitchTable.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

// A passport or ride text as a part of a file name: path separators and the other characters that file names
// cannot hold become "_", and so does every "..".
std::wstring FileNamePart(const std::wstring& text);

// The text of a measured insulated joint at its coordinate.
struct VJointMessage
{
    double coord = 0;
    std::wstring text;
};

// Position of the reserved interval that holds a coordinate.
struct VIntervalPosition
{
    std::size_t index = 0;
    bool found = false;
};

class VSituation
{
public:
    static constexpr const char* SingletonClassName = "VSituation";

    // The empty situation: no records, empty zero lines, nothing learnt about the ride.
    VSituation();
    // Builds the situation of a ride from its a-priori data; the ride facts stay at their initial values.
    static VSituation Build(const VAprinfo& aprinfo);
    explicit VSituation(const VAprinfo& aprinfo) : VSituation(Build(aprinfo)) {}
    VSituation(const VSituation&) = default;
    VSituation& operator=(const VSituation&) = default;

    // The process-wide situation, made empty on the first call; every call takes the instance's spin lock.
    static VSituation& Instance();
    // The process-wide situation once an installer set the initialised flag; otherwise the "not initialised"
    // error, so that reading the situation before a ride was installed is an error, not an empty answer.
    static VSituation& CheckInstance(VSituation& situation);
    // CheckInstance of the process-wide situation, whose holder is got once: per-frame callers take no lock.
    static VSituation& CheckedInstance();
    static bool IsInitialised();
    static void SetInitialised();
    // Builds the situation of the a-priori data and copy-assigns it into the process-wide instance, which is
    // marked initialised; the installer's steps in one place.
    static VSituation& Install(const VAprinfo& aprinfo);

    // --- Setters of the installers and of the processing chain.
    void SetCarNumber(const std::wstring& text) { carNumber = text; }
    void SetCarVendor(const std::wstring& text) { carVendor = text; }
    void SetCarModel(const std::wstring& text) { carModel = text; }
    void SetRideType(std::int32_t value) { rideType = value; }
    void SetRideFilePath(const std::wstring& text) { rideFilePath = text; }
    void SetOutputBaseName(const std::wstring& text) { outputBaseName = text; }
    void SetOutputFolder(const std::wstring& text) { outputFolder = text; }
    void SetCarOrientation(std::int32_t value) { carOrientation = value; }
    void SetCoordDirection(std::int32_t value) { coordDirection = value; }
    void SetStartCounter(double value) { startCounter = value; }
    void SetStartTime(std::int32_t value) { startTime = value; }
    // GPS_TIME of the ride's first frame (s of the GPS week), the origin of the GPS-derived frame times.
    void SetGpsTimeOrigin(double value) { firstGpsTime = value; }
    // Replaces every a-priori speed answer (except the temporary restrictions) by a shared copy of the set.
    void SetSpeedsOverride(const VSpeeds& speeds);
    // The override in force, none while the a-priori speeds answer; cleared, they answer again.
    std::optional<VSpeeds> GetSpeedsOverride() const;
    void ClearSpeedsOverride() { speedsOverride.reset(); }
    void SetLevelZeroLine(const std::deque<point_t>& points);
    void SetPlanZeroLine(const std::deque<point_t>& points);
    // The info line of the orientation and the direction that the chain writes once it knows them.
    void LogOrientation() const;

    const std::wstring& GetCarNumber() const { return carNumber; }
    const std::wstring& GetCarVendor() const { return carVendor; }
    const std::wstring& GetCarModel() const { return carModel; }
    std::int32_t GetRideType() const { return rideType; }
    const std::wstring& GetRideFilePath() const { return rideFilePath; }
    const std::wstring& GetOutputBaseName() const { return outputBaseName; }
    const std::wstring& GetOutputFolder() const { return outputFolder; }
    std::int32_t GetCoordDirection() const { return coordDirection; }
    std::int32_t GetCarOrientation() const { return carOrientation; }
    bool HasPassportSpeeds() const { return hasPassportSpeeds; }
    std::int32_t GetStartTime() const { return startTime; }
    double GetFirstGpsTime() const { return firstGpsTime; }
    double GetStartCounter() const { return startCounter; }
    VZeroLine& GetLevelZeroLineRef() { return levelZeroLine; }
    VZeroLine& GetPlanZeroLineRef() { return planZeroLine; }
    const VZeroLine& GetLevelZeroLineRef() const { return levelZeroLine; }
    const VZeroLine& GetPlanZeroLineRef() const { return planZeroLine; }
    const VZeroLine& GetPassportLevelZeroLineRef() const { return passportLevelZeroLine; }
    const VZeroLine& GetPassportPlanZeroLineRef() const { return passportPlanZeroLine; }
    const VZeroLine& GetCurveWidthNormLineRef() const { return curveWidthNormLine; }
    const VZeroLine& GetCurveWearNormLineRef() const { return curveWearNormLine; }
    const std::vector<VAprinfoKmRecord>& GetKmRecords() const { return kmRecords; }
    const VSituationTable<VAprinfoDivisionRecord>& GetDivisionTable() const { return divisionTable; }
    const VSituationTable<VAprinfoSpeedRecord>& GetSpeedTable() const { return speedTable; }
    const std::deque<VWayMarker>& GetMarkers() const { return markers; }
    const std::vector<VAprinfoBasicLabel>& GetInsulatedJoints() const { return insulatedJoints; }
    const std::vector<VAprinfoChamJointRecord>& GetChamJoints() const { return chamJoints; }
    const std::vector<VAprinfoCrossing>& GetCrossings() const { return crossings; }
    const std::vector<VAprinfoIndexRecord>& GetBridges() const { return bridges; }
    const std::vector<VAprinfoIndexRecord>& GetTunnels() const { return tunnels; }
    const std::vector<VAprinfoGNSSLabel>& GetGnssLabels() const { return gnssLabels; }

    // --- Table searches (km and division records hold [begin, end), speed records [begin, end]).
    std::uint64_t GetKmIndex(double x) const;
    std::int32_t GetKmNum(double x) const;
    // The km record whose post (its start) lies nearest to x, the first of equally near ones; an empty record
    // (km 0) when the situation has no kilometres.
    VAprinfoKmRecord GetNearestKm(double x) const;
    // The km whose post lies nearest to the passport GNSS point nearest to the position (radians; nearest by the
    // plain differences of the angles), when that point lies within 100 m of the position; an empty record otherwise.
    VAprinfoKmRecord GetKmByGps(double latitude, double longitude) const;
    std::uint64_t GetDivisionIndex(double x) const;
    // The same positions for a caller that keeps the span of its last answer (one span per table): the table is
    // searched again only when x leaves the span.
    std::uint64_t GetKmIndex(double x, VTableSpan& last) const { return kmTable.FindIndex(x, last); }
    std::uint64_t GetDivisionIndex(double x, VTableSpan& last) const { return divisionTable.FindIndex(x, last); }
    // Km position in the low 32 bits, division position in the high 32 bits (the km position alone when the
    // speeds come from a repair project); all bits set when a needed position is missing.
    std::uint64_t GetKmAndDivisionIndex(double x) const;
    std::wstring GetDistantionType(double x) const;
    std::wstring GetPchNum(double x) const;
    std::wstring GetPchuNum(double x) const;
    std::wstring GetAdminSectionString(double x) const;
    // A file-name part; the passport texts in it carry no path separators and no "..".
    std::wstring GetAdminSectionPostfix(double x) const;
    VSpeeds GetSpeeds(double x) const;

    // --- Speeds, km/h.
    VSpeeds GetSpeedsInRange(double a, double b) const;
    VSpeeds GetSectionSpeeds() const;
    VSpeeds GetSpeedsTable(double a, double b) const;
    VSpeeds GetTempSpeedsInRange(double a, double b) const;
    VSpeed GetCategorySpeed(double x, VSpeedCategory category) const;
    // Memoised per picket; not to be called from two threads at once on one situation.
    VSpeeds GetPicketMinSpeeds(double x) const;
    // Half the unbalanced-acceleration base (m) of the greatest / the passenger speed, smoothed at speed borders.
    double GetMaxSpeedAnpHalf(double x) const;
    double GetPassengerSpeedAnpHalf(double x) const;
    std::int32_t GetTempSpeedKind(double x) const;

    // --- Gauge norms, mm.
    double GetNarrowNorm(double x) const;
    double GetWidenNorm(double x) const;
    double GetWidthNorm(double x) const;
    double GetCurveWearNormRounded(double x) const;

    // --- Zero-line values.
    double GetPlanZeroLine(double x) const;
    double GetPassportPlanZeroLine(double x) const;
    double GetPlanZeroLineScaled(double x) const;
    // Radii in m, 50000 on straight track; levels in mm; all rounded half up.
    double GetPlanZeroLineRounded(double x) const;
    double GetPassportPlanRadius(double x) const;
    double GetPlanRadius(double x) const;
    double GetLevelZeroLineRounded(double x) const;
    double GetPassportLevelRounded(double x) const;
    double GetLevelRounded(double x) const;
    // Level on straight track (mm) checked against the passport level line.
    double GetPassportLevel(double x) const;
    VZeroLineElement GetPassportLevelKind(double x) const;
    VZeroLineElement GetPassportPlanKind(double x) const;
    std::size_t GetLevelZeroLineIndex(const point_t& point) const;
    std::size_t GetPlanZeroLineIndex(const point_t& point) const;
    double GetPassportLevelLength(double x) const;
    std::int32_t GetPassportPlanSign(double x) const;
    std::int32_t GetCurveSide(double x) const { return GetCurveSide(x, planZeroLine); }
    // The side as GetCurveSide gives it over a copy of the plan zero line (a reader on another thread than the
    // chain's, which changes the line as the ride goes on).
    std::int32_t GetCurveSide(double x, const VZeroLine& plan) const;
    VIntervalPosition CountObjectsBefore(double x) const;

    // --- Values of the a-priori data.
    const VAprinfo& GetAprinfo() const { return aprinfo; }
    VWayCoord GetWayCoord(double x) const { return aprinfo.GetWayCoord(x); }
    VAprinfoKmRecord GetKmRecord(std::int32_t km) const { return aprinfo.GetKm(km); }
    VPicket GetPicket(double x) const { return aprinfo.GetPicket(x); }
    std::wstring GetPchName(double x) const;
    std::wstring GetPchText(double x) const;
    std::wstring GetStationText(double x) const;
    const std::wstring& GetDirectionCode() const { return aprinfo.dirCode; }
    const std::wstring& GetDirectionName() const { return aprinfo.dirName; }
    const VDateTime& GetRideDate() const { return aprinfo.dateRide; }
    std::wstring GetPassportVersionText() const;
    double GetCheckSectionValue(std::int32_t kind, double x) const;
    double GetCheckSectionSecondValue(std::int32_t kind, double x) const;
    std::int32_t GetAprinfoGapClass(double x) const { return aprinfo.GetHoleAt(x); }
    std::int32_t GetRailType(double x) const { return aprinfo.GetRailsType(x); }
    double GetP50Correction(double x) const;
    std::int32_t GetSleeperKind(double x) const;
    bool IsOnLongBridgeOrTunnel(double x) const;
    std::vector<VAprinfoPlanCurve> GetPassportCurves(double a, double b) const;
    std::vector<VAprinfoPntRecord> GetStationPoints(double a, double b) const;
    std::vector<VAprinfoRailRecord> GetRailTypes(double a, double b) const;
    std::vector<VAprinfoRepairRecord> GetRepairs(double a, double b) const;
    std::vector<VAprinfoTestrunRecord> GetTestruns(double a, double b) const;
    std::vector<VAprinfoObjectDescrRecord> GetSubgrades(double a, double b) const;
    std::vector<VAprinfoSpeedRecord> GetSpeedRecords(double a, double b) const;

    // --- Switches and insulated joints measured during the ride.
    void AddSwitchPosition(const SwitchPosition& position) { switches.AddSwitchPosition(position); }
    std::int32_t GetSwitchSideCorrection(const SwitchCardRecord& card) const { return card.GetSide(); }
    std::vector<SwitchCardRecord> GetSwitchesInRange(double a, double b) const;
    const VSwitchTable& GetSwitches() const { return switches; }
    void DescribeJointPosition(double x, std::int32_t side);
    std::vector<VAprinfoBasicLabel> GetJointsInRange(const zel::interval<double>& range) const;
    std::size_t GetJointMessageCount() const { return jointMessages.size(); }
    const VJointMessage& GetJointMessage(std::size_t index) const;
    const std::deque<double>& GetJointDetections(std::int32_t side) const;
    // Writes the switch table as CSV; false, with an error line in the log, when the file cannot be written.
    [[nodiscard]] bool WriteSwitchesCsv(const std::wstring& path) const;
    // The way markers of the a-priori data, the passport's and then the reference rides', each list followed by an
    // empty line (VWayMarkerList::WriteLog), as a UTF-8 text file; a file that cannot be written is left out.
    void WriteAprMarkersLog(const std::wstring& path) const;
    // "%s_switches.csv" of the output base name in the folder; the base name carries no separators or "..".
    std::wstring GetSwitchesCsvPath(const std::wstring& folder) const;

    // --- Zero lines of the curves measured during the ride (VSituationZeroLines.cpp). The frames of one curve
    // in ride order and its side (-1, 1); the passport flag lets the fitting try the passport shapes.
    // Adds the level piece of the curve to the level zero line; nothing without frames of the side, or when
    // fewer than 100 frames carry MIN_LEVEL of cant and the passport has no level curve of the side there.
    void BuildLevelZeroLine(const VFrameRun& frames, std::int32_t side, bool passport);
    // Adds the plan piece of the curve, from the frames of its side and the straight frames, to the plan zero line.
    void BuildPlanZeroLine(const VFrameRun& frames, std::int32_t side, bool passport);
    // "km:m, x, y, tag" per inner point, then an empty line; false, with an error line in the log, when the
    // file cannot be written.
    [[nodiscard]] bool WriteLevelZeroLineCsv(const std::wstring& path) const;
    [[nodiscard]] bool WritePlanZeroLineCsv(const std::wstring& path) const;
    // "%s_level.csv" or "%s_plan.csv" of the output base name in the folder; the name carries no separators.
    std::wstring GetZeroLineCsvPath(const std::wstring& folder, bool plan) const;
    // "km:m", the metre rounded half up.
    std::wstring GetWayCoordText(double x) const;

    // --- Values of the a-priori data used by the overstep tests.
    VSpeeds GetTempSpeeds(double x) const { return aprinfo.GetTempSpeeds(x); }
    std::int32_t GetTempSpeedAt(double x) const;
    std::vector<VAprinfoTempSpeedRecord> GetTempSpeedRecords(double a, double b) const;
    std::int32_t GetWayClass(double x) const { return aprinfo.GetWayClass(x); }
    bool GetWobFlag(double x, std::int32_t side) const;
    std::vector<VAprinfoWobRecord> GetWobRecords(double a, double b, std::int32_t side) const;
    std::int32_t GetSubgradeFlag(double x) const;
    bool IsInAprinfoSection(std::int32_t kind, double x) const { return aprinfo.IsInCheckSection(kind, x); }
    bool HasAprinfoAt(double x) const { return aprinfo.HasPchAt(x); }
    bool IsKmOnlyMode() const;

    // --- Speed tests.
    std::set<VSpeedCategory> GetSetCategories(double a, double b) const;
    bool IsHighSpeedRange(const zel::interval<double>& range) const;
    bool NeedsPrjRestriction(double x) const;

    // --- Zero-line tests.
    auto GetLevelSegmentLine(double x) const { return levelZeroLine.GetSegmentLine(x); }
    auto GetPlanSegmentLine(double x) const { return planZeroLine.GetSegmentLine(x); }
    double GetLevelSegmentLength(double x) const { return levelZeroLine.GetSegmentLength(x); }
    auto GetPlanSegmentRange(double x) const { return planZeroLine.GetSegmentRange(x); }
    std::int32_t GetLevelSide(double x) const { return levelZeroLine.GetSide(x); }
    std::int32_t GetPlanSide(double x) const { return planZeroLine.GetSide(x); }
    VZeroLineElement GetLevelElementKind(double x) const { return levelZeroLine.GetElementKind(x); }
    VZeroLineElement GetPlanElementKind(double x) const { return planZeroLine.GetElementKind(x); }
    bool IsOnPlanCurve(double x) const { return planZeroLine.GetSide(x) != 0; }
    bool HasPassportPlanSideIn(const zel::interval<double>& range, std::int32_t side) const;
    double GetCurveWearNorm(double x) const { return curveWearNormLine.GetValue(x); }
    double GetZeroLineB(double x) const { return GetZeroLineB(x, levelZeroLine); }
    // The level as GetZeroLineB gives it over a copy of the level zero line.
    double GetZeroLineB(double x, const VZeroLine& level) const { return StraightLevel(x, level); }
    // The same straight-track level against the passport level line (the line of the a-priori level curves).
    double GetZeroLineA(double x) const { return GetPassportLevel(x); }
    bool IsOutsideReservedIntervals(double x) const;
    bool IsStandardGaugeOnSleeperKind(double x) const;

    // --- Switch and joint tests over closed extents of switches and joints.
    VSwitchAnswer FindSwitchCard(const zel::interval<double>& range, std::int32_t s, VRangeMatch match) const;
    VSwitchAnswer FindSwitchIn(const zel::interval<double>& range) const;
    VSwitchAnswer FindSwitchAt(double x) const;
    VSwitchAnswer FindSwitchOnSide(const zel::interval<double>& range, std::int32_t s, VRangeMatch match) const;
    VSwitchAnswer IsSwitchMark(const zel::interval<double>& range) const;
    bool IsNearSwitch(const zel::interval<double>& range) const;
    bool IsAwayFromSwitches(const zel::interval<double>& range) const { return !IsNearSwitch(range); }
    bool IsAwayFromSwitchesAt(double x) const { return !IsNearSwitch(zel::interval<double>(x, x)); }
    bool HasSwitchFrontEndIn(const zel::interval<double>& range) const;
    bool HasSwitchRearEndIn(const zel::interval<double>& range, std::int32_t s) const;
    bool HasFrogOnSideIn(const zel::interval<double>& range, std::int32_t s) const;
    bool HasSwitchPointSpanIn(const zel::interval<double>& range) const;
    bool IsNearSwitchPoint(double x) const;
    bool IsNearChamJoint(const zel::interval<double>& range) const;
    bool IsNearInsulatedJoint(const zel::interval<double>& range) const;

private:
    std::int32_t StraightLevelNorm(double c, const VZeroLine& line) const;
    // Kept per thread for the last line and coordinate read: the detectors of one frame read the same place.
    double StraightLevel(double x, const VZeroLine& line) const;
    double ReadStraightLevel(double x, const VZeroLine& line) const;
    std::int32_t ReadCurveSide(double x, const VZeroLine& plan) const;
    std::span<const SwitchCardRecord> CardsFrom(double l) const;
    // The passport speeds over a curve's range for the zero-line fitting, the override when it is set.
    VSpeeds GetZeroLineSpeeds(const zel::interval<double>& range) const;
    [[nodiscard]] bool WriteZeroLineCsv(const VZeroLine& line, const std::wstring& path) const;
    // The text in the local code page; false, with an error line in the log, when the file cannot be written.
    [[nodiscard]] static bool WriteCsvText(const std::wstring& path, const std::wstring& text);

    std::wstring carNumber;
    std::wstring carVendor;
    std::wstring carModel;
    VAprinfo aprinfo;
    // Names the content of aprinfo for the readings kept per thread: a new one for each situation made and
    // each one built, carried by copies.
    std::uint64_t aprinfoRevision;
    bool hasPassportSpeeds = false;
    std::int32_t carOrientation = 0;
    std::int32_t coordDirection = 0;
    double startCounter = 0;
    std::int32_t startTime = 0;
    double firstGpsTime = 0;
    std::int32_t rideType = -1;
    std::wstring rideFilePath;
    std::wstring outputFolder; // where the evaluation of the ride writes its files
    std::wstring outputBaseName;
    std::vector<VAprinfoKmRecord> kmRecords;
    VSituationTable<VAprinfoKmRecord> kmTable;
    VSituationTable<VAprinfoDivisionRecord> divisionTable;
    VSituationTable<VAprinfoSpeedRecord> speedTable;
    std::shared_ptr<VSpeeds> speedsOverride;
    // Nothing in this system adds intervals: the lookups that depend on them answer as outside every interval.
    std::deque<zel::interval<double>> reservedIntervals;
    VSwitchTable switches;
    std::vector<VAprinfoChamJointRecord> chamJoints;
    std::vector<VAprinfoBasicLabel> insulatedJoints;
    std::unordered_set<double> correctedJoints;
    std::deque<double> jointDetectionsLeft;
    std::deque<double> jointDetectionsRight;
    std::vector<VAprinfoCrossing> crossings;
    std::vector<VAprinfoIndexRecord> bridges;
    std::vector<VAprinfoIndexRecord> tunnels;
    std::vector<VAprinfoGNSSLabel> gnssLabels;
    std::deque<VJointMessage> jointMessages;
    VZeroLine passportLevelZeroLine;
    VZeroLine passportPlanZeroLine;
    VZeroLine curveWidthNormLine;
    VZeroLine curveWearNormLine;
    VZeroLine levelZeroLine;
    VZeroLine planZeroLine;
    std::deque<VWayMarker> markers;
    mutable std::map<std::pair<std::int32_t, std::int32_t>, VSpeeds> picketSpeedCache;
};

// While it lives, the situation given answers for the process-wide one (Instance, CheckedInstance, Install) on the
// thread that made it, and on no other: an evaluation tried out on a copy of the ride's situation learns its switches,
// joints and zero lines into the copy and leaves the ride's own as it was, while the other threads go on with the
// ride's own. Made and ended on one thread; stand-ins on a thread nest.
class VSituationStandIn
{
public:
    explicit VSituationStandIn(VSituation& situation);
    ~VSituationStandIn();
    VSituationStandIn(const VSituationStandIn&) = delete;
    VSituationStandIn& operator=(const VSituationStandIn&) = delete;

private:
    VSituation* previous;
};
