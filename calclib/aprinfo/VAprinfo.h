#pragma once

// The a-priori (passport) data of one way over the range of one ride: a header that says which way was
// loaded, from where and with what result, and the typed record lists, with the passport lines of its curve
// sets, its completion by default records, and its forms in a ride file: the tag form and the a-priori data
// block in its three forms.

#include "baselib/time/VDateTime.h"
#include "baselib/types/VRange.h"
#include "baselib/types/VWayCoord.h"
#include "calclib/aprinfo/VRepairProject.h"
#include "calclib/aprinfo/VWayMarker.h"
#include "calclib/aprinfo/records/VAprinfoCurves.h"
#include "calclib/aprinfo/records/VAprinfoKmRecord.h"
#include "calclib/aprinfo/records/VAprinfoParameter.h"
#include "calclib/aprinfo/records/VAprinfoRecords.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

class VBaseDataFile;
class VIBDatabase;
struct VIBTransaction;
class VDataBlock;
class VTagTree;
class VTextFileWriter;

// Check-section (control-area) kinds, the keys of VAprinfo::checkSections.
enum VCheckSectionType : std::int32_t
{
    CHECK_SECTION_LEVEL = 0,
    CHECK_SECTION_WIDTH = 1,
    CHECK_SECTION_LAST_STANDARD = 10
};

class VAprinfo;

// Whether the a-priori page shows the lists that the program made up where the data had none.
enum class VAprinfoLists
{
    Loaded,
    All
};

// How much of a file's a-priori block a load keeps: all of it, or only what the way coordinates of the ride
// need (the kilometre list and the ends of the range), for a reader that shows no more than the ride's bounds.
enum class VAprinfoPart
{
    Whole,
    Kilometres
};

// Which set a curve table shows: it names the caption words.
enum class VCurveSetKind
{
    Passport,
    Fact
};

// One table of a page: whether it is written and the anchor its heading carries.
struct VHtmlTableChoice
{
    bool write = false;
    std::wstring anchor;
};

// One set of curves (passport or fact) with the passport lines that follow them.
struct VAprinfoCurveSet
{
    VAprinfoParameter<VAprinfoPlanCurve> curvePlanList;
    VAprinfoParameter<VAprinfoLevelCurve> curveLevelList;
    VAprinfoParameter<VAprinfoZLRecord> zlLevelList;
    VAprinfoParameter<VAprinfoZLRecord> zlPlanList;
    VAprinfoParameter<VAprinfoZLRecord> zlRichList;
    VAprinfoParameter<VAprinfoWidthRecord> widthList;
    VAprinfoParameter<VAprinfoIndexRecord> threadList;
    std::wstring dataSource;

    // The seven lists under key + "." + the list's name, then key + ".dataSource".
    bool WriteTags(VTagTree& tree, const std::wstring& key) const;
    bool ReadTags(const VTagTree& tree, const std::wstring& key);
    // Empties the seven lists; dataSource and the isDefault flags stay.
    void Clear();

    // Reports overlapping curves, fills the gaps of [from, to] with absent curves and sorts the list.
    std::vector<std::wstring> CheckLevelCurves(double from, double to);
    std::vector<std::wstring> CheckPlanCurves(double from, double to);
    // Rebuild the passport lines from the curves and the container's norms on straight track; the texts
    // returned are warnings about overlapping line elements.
    std::vector<std::wstring> BuildLevelLine(double from, double to, const VAprinfo& aprinfo);
    std::vector<std::wstring> BuildPlanLine(double from, double to, const VAprinfo& aprinfo);
    // The curve check followed by the line build.
    std::vector<std::wstring> CheckLevel(double from, double to, const VAprinfo& aprinfo);
    std::vector<std::wstring> CheckPlan(double from, double to, const VAprinfo& aprinfo);

    // The plan curve, level mark and norm tables of the a-priori page, each with its heading, in this
    // order; the container gives the way coordinates. A plan curve with fewer circular parts than its marks
    // need throws std::out_of_range.
    void WriteHtmlTables(VTextFileWriter& writer, const VHtmlTableChoice& plan, const VHtmlTableChoice& level,
                         const VHtmlTableChoice& norm, VCurveSetKind kind, const VAprinfo& aprinfo) const;
};

// One break point of a gauge norm profile: absolute coordinate and norm in mm.
struct VWidthNormPoint
{
    double coord;
    double norm;
};

// Each run of consecutive records of one value becomes one record over the run.
std::vector<VAprinfoIndexRecord> MergeEqualNeighbours(const std::vector<VAprinfoIndexRecord>& records);
// One line element per record, both values the record's value.
std::vector<VAprinfoZLRecord> MakeLineElements(const std::vector<VAprinfoIndexRecord>& records, std::int32_t kind);
// Break points of the gauge norm profile, with ramps of 5 m per mm on each side of a change.
std::vector<VWidthNormPoint> MakeWidthNormSteps(const std::vector<VAprinfoIndexRecord>& records);
// Width records of the kind between consecutive break points.
std::vector<VAprinfoWidthRecord> MakeWidthRecords(const std::vector<VAprinfoIndexRecord>& records, std::int32_t kind);

// Whether GetStationText adds the remaining distance.
enum class VDistanceText
{
    Omit,
    Show
};

// Whether the bridge and tunnel queries take the protection zones and approaches with the structures.
enum class VStructureZones
{
    Without,
    With
};

// Whether the bridge and tunnel refills of the ride graph sheets take every record or only those whose value is
// not zero.
enum class VStructureValues
{
    All,
    NonZero
};

// A picket as the picket queries hand it out; a first field of 0 marks an empty picket.
using VPicket = VPicketInfo;

// Each message goes to the program log as an error and into the text, one a line; true for none.
bool LogMessages(const std::vector<std::wstring>& messages, std::wstring& text);

// Plan curves present on the way, and their span in metres from the least begin to the greatest end.
std::size_t CountPresentCurves(const VAprinfoParameter<VAprinfoPlanCurve>& curves);
double GetCurvesSpan(const VAprinfoParameter<VAprinfoPlanCurve>& curves);

class VAprinfo
{
public:
    static constexpr const wchar_t* NOT_LOADED_MESSAGE = L"Загрузка не производилась";
    // Data types of the a-priori blocks of a ride file.
    static constexpr std::uint32_t BLOCK_TYPE_APRINFO = 10;
    static constexpr std::uint32_t BLOCK_TYPE_APRINFO_2 = 229;

    explicit VAprinfo(std::int32_t blockParamCode = 1);

    // Resets the container before a load; the way's identity texts, dates of the ride and of the data,
    // the check-section types, the way-code map and the marker lists stay.
    void Clear();
    // Member-wise deep copy, the default flags of the lists included; a copy of itself changes nothing.
    VAprinfo& Assign(const VAprinfo& other);
    void AddStandardCheckSectionTypes();
    // Every check-section type without an entry gets an empty list.
    void EnsureCheckSectionLists();

    // Direction of the kilometre numbering: +1, -1, or 0 for an empty km list.
    std::int32_t GetKmDirection() const;
    // Way coordinate of an absolute coordinate; outside the km list the kilometres of 1000 m continue
    // from the ends of the loaded range.
    VWayCoord GetWayCoord(double absCoord) const;
    // After a load: every km record without pickets gets its pickets, and every list that stayed empty a
    // default record over the loaded range (or at least its default flag). Nothing happens without kms.
    void CompleteDefaults();

    // Kilometres and way coordinates. Kilometres beyond the list are made up, 1000 m each, continuing the
    // numbering; a number inside the numbering range without a record of its own gets a made-up kilometre
    // of 1000 m behind the record before it.
    std::int64_t FindKmIndex(std::int32_t km) const;
    bool IsKmInRange(std::int32_t km) const;
    bool IsFirstKm(std::int32_t km) const;
    bool IsLastKm(std::int32_t km) const;
    VAprinfoKmRecord GetKm(std::int32_t km) const;
    float GetKmLength(std::int32_t km) const;
    VWaySection GetKmSection(std::int32_t km) const;
    // As GetWayCoord above, and the km record that holds the coordinate; throws "Выход за пределы массива"
    // for a coordinate that no km record holds.
    VWayCoord GetWayCoord(double absCoord, VAprinfoKmRecord& record) const;
    VWaySection GetWaySection(const VRange& range) const;
    // The out record ends up holding the kilometre of the range's begin.
    VWaySection GetWaySection(const VRange& range, VAprinfoKmRecord& record) const;
    double GetAbsCoord(const VWayCoord& coord,
                       VAprinfoKmRecord::VClamp clamp = VAprinfoKmRecord::VClamp::Clamped) const;
    VRange GetAbsSection(const VWaySection& section,
                         VAprinfoKmRecord::VClamp clamp = VAprinfoKmRecord::VClamp::Clamped) const;
    bool IsWayCoordInKm(const VWayCoord& coord) const;
    // Km records of positive length that overlap (from, to).
    std::vector<VAprinfoKmRecord> GetKms(double from, double to, VSelectClip clip) const;
    std::vector<VAprinfoKmRecord> GetKmBounds() const;
    VPicket GetPicket(double absCoord) const;
    // Pickets of non-zero length of the kilometre, in list order.
    std::vector<VPicket> GetKmPickets(std::int32_t km) const;
    // Pickets that overlap (from, to), kilometre by kilometre from that of from to that of to.
    std::vector<VPicket> GetPickets(double from, double to, VSelectClip clip) const;
    double GetDefaultKmLength() const { return defaultKmLength; }
    // Empty when the metre lies within its kilometre (start metre to start metre + |len|), else the text of
    // the coordinate and ": некорректный метр на км"; a kilometre the list lacks is only logged.
    std::wstring ValidateWayCoord(const VWayCoord& coord) const;
    // Sections of the range whose division records carry no codes.
    std::vector<VRange> GetDivisionsWithoutCodes(const VRange& range) const;

    // Lookups by absolute coordinate. A value at x comes from the record with begin <= x < end, or is the
    // default named with it when no record holds x; the range queries copy the records that overlap (from,
    // to) in list order, the point queries those with from <= coordinate <= to. A text given by reference is
    // the record's own (valid while its list stays as it is) or a default that lasts as long as the program.
    std::int32_t GetHoleAt(double x) const;       // bolt-hole diameter, mm; 36
    std::wstring GetPchFullName(double x) const;  // "ПЧ-0"
    // GetPchFullName and GetPchText assigned into the texts, so that a caller asking at every frame reuses their
    // storage.
    void GetPchTexts(double x, std::wstring& fullName, std::wstring& text) const;
    const std::wstring& GetDistanceName(double x) const; // the out-of-direction text
    const std::wstring& GetPchCode(double x) const;      // the out-of-direction text
    std::wstring GetRoadName(double x) const;     // the out-of-direction text
    std::wstring GetRoadCode(double x) const;     // the out-of-direction text
    bool HasPchAt(double x) const;
    // The full name and the name of the distance; the out-of-direction text.
    std::wstring GetPchText(double x) const;
    const std::wstring& GetLineClassText(double x) const; // "Не задан"
    const std::wstring& GetLineSpecText(double x) const;  // "Не задана"
    // The station ("Ст. " and its name) or the stretch at x; direction 1 counts the remaining distance to
    // the record's end and names the stretch by name, any other direction by nameReverse from its begin.
    std::wstring GetStationText(double x, std::int32_t direction, VDistanceText distance) const;
    // GetStationText without the distance and with it, assigned into the texts from one lookup.
    void GetStationTexts(double x, std::int32_t direction, std::wstring& text, std::wstring& withDistance) const;
    std::int32_t GetPntCode(double x) const; // 0
    // The stations that bound the range from a to b, in the direction of travel: "first - second". A range that
    // starts on a stage names the station the car left (before the stage when a < b, after it otherwise); one that
    // ends on a stage the station it runs to. One point gives its name, none a single blank.
    std::wstring GetStationRangeText(double a, double b) const;
    bool GetSubgradeAt(double x) const;
    std::int32_t GetSpalaType(double x) const;          // 0
    std::int32_t GetSpalaOriginal(double x) const;      // 2
    double GetSleeperHeight(double x) const;            // mm: 30 for kind 2, else 50
    std::int32_t GetStraightLevelNorm(double x) const;  // mm; 0
    std::int32_t GetStraightWidthNorm(double x) const;  // mm; 1520
    std::int32_t GetStraightRichThread(double x) const; // 1
    bool IsSwitchAt(double x) const;
    std::int32_t GetBridgeAt(double x) const; // 1 bridge, 2 its protection zone; 0
    double GetBridgeLength(double x) const;   // metres; 0
    std::int32_t GetTunnelAt(double x) const; // 0
    double GetTunnelLength(double x) const;   // metres; 0
    std::int32_t GetWayClass(double x) const; // -1
    bool GetWobLeftAt(double x) const;
    bool GetWobRightAt(double x) const;
    const std::wstring& GetWobLeftNum(double x) const;
    const std::wstring& GetWobRightNum(double x) const;
    std::int32_t GetRailsType(double x) const;      // 0
    double GetRailHeight(double x) const;           // mm by rail type; 180 for unknown types
    double GetRailsTypeValue(double x) const;       // wear correction of the rail type
    std::int32_t GetTestrunMachine(double x) const; // 0
    std::int32_t GetChrouteAt(double x) const;      // 0
    bool IsInCheckSection(std::int32_t type, double x) const;
    float GetCheckSectionValue(std::int32_t type, double x) const;
    float GetCheckSectionSko(std::int32_t type, double x) const;

    std::vector<VAprinfoCrossing> GetCrossings(double from, double to) const;
    std::vector<VAprinfoGNSSLabel> GetGnssLabels(double from, double to) const;
    std::vector<VAprinfoBasicLabel> GetInsulatedJoints(double from, double to) const;
    std::vector<VAprinfoProfLabel> GetProfileMarks(double from, double to) const;
    std::vector<VAprinfoDistRecord> GetPchRecords(double from, double to, VSelectClip clip) const;
    std::vector<VAprinfoDivisionRecord> GetDivisions(double from, double to, VSelectClip clip) const;
    std::vector<VAprinfoObjectDescrRecord> GetSubgrades(double from, double to) const;
    std::vector<VAprinfoLineClassRecord> GetLineClasses(double from, double to) const;
    std::vector<VAprinfoPntRecord> GetPnts(double from, double to) const;
    std::vector<VAprinfoIndexDescrRecord> GetRailsBraces(double from, double to, VSelectClip clip) const;
    std::vector<VAprinfoRailRecord> GetRailsTypes(double from, double to, VSelectClip clip) const;
    std::vector<VAprinfoRepairRecord> GetRepairs(double from, double to, VSelectClip clip) const;
    std::vector<VAprinfoSpalaRecord> GetSpalaRecords(double from, double to, VSelectClip clip) const;
    std::vector<VAprinfoIndexRecord> GetStraightLevelNorms(double from, double to, VSelectClip clip) const;
    std::vector<VAprinfoIndexRecord> GetStraightRichThreads(double from, double to, VSelectClip clip) const;
    std::vector<VAprinfoSwitchRecord> GetSwitches(double from, double to) const;
    std::vector<VAprinfoTestrunRecord> GetTestruns(double from, double to) const;
    std::vector<VAprinfoIndexRecord> GetBridges(double from, double to, VStructureZones zones) const;
    std::vector<VAprinfoIndexRecord> GetTunnels(double from, double to, VStructureZones zones) const;
    std::vector<VAprinfoIndexRecord> GetBridges(double from, double to, VStructureValues values) const;
    std::vector<VAprinfoIndexRecord> GetTunnels(double from, double to, VStructureValues values) const;
    std::vector<VAprinfoChamJointRecord> GetChamJoints(double from, double to) const;
    std::vector<VAprinfoIndexRecord> GetWayClasses(double from, double to) const;
    std::vector<VAprinfoWobRecord> GetWobLeftRecords(double from, double to) const;
    std::vector<VAprinfoWobRecord> GetWobRightRecords(double from, double to) const;
    // The same over the loaded range.
    std::vector<VAprinfoCrossing> GetAllCrossings() const;
    std::vector<VAprinfoGNSSLabel> GetAllGnssLabels() const;
    std::vector<VAprinfoBasicLabel> GetAllInsulatedJoints() const;
    std::vector<VAprinfoProfLabel> GetAllProfileMarks() const;
    std::vector<VAprinfoDistRecord> GetAllPch() const;
    std::vector<VAprinfoDivisionRecord> GetAllDivisions() const;
    std::vector<VAprinfoSwitchRecord> GetAllSwitches() const;
    std::vector<VAprinfoIndexRecord> GetAllBridges(VStructureZones zones) const;
    std::vector<VAprinfoIndexRecord> GetAllTunnels(VStructureZones zones) const;
    std::vector<VAprinfoChamJointRecord> GetAllChamJoints() const;

    // The lowest way category over (from, to); 7 when no record meets it.
    std::int32_t GetWayCategory(double from, double to) const;
    // An insulated joint c with x - d <= c < x + d; the way coordinate of the first one, or 0 km 0 m.
    bool HasInsulatedJointNear(double x, double d) const;
    VWayCoord GetInsulatedJointNear(double x, double d) const;
    // Empty for a key without a code.
    const std::wstring& GetEkasuiCode(const std::wstring& key) const;
    // The greatest version of the track distances; versions compare number by number between the dots.
    std::wstring GetEkasuiVersion() const;
    // dirCode "-" wayName " (" dirName ")".
    std::wstring GetDirectionText() const;
    // The interval meets the closed loaded range.
    bool IntersectsLoadedRange(const zel::interval<double>& interval) const;

    // Speeds (km/h) by order, temporary and of run-in sections. A record meets (from, to) when it overlaps
    // it openly; an unset speed (-1) never wins a maximum or a minimum.
    VSpeeds GetSpeeds(double x) const;
    VSpeed GetSpeed(VSpeedCategory category, double x) const;
    // The speed by order lowered along ramps towards the neighbouring sections of lower speed, at least
    // 0.5 km/h per metre; -1 where no speed record is.
    std::int32_t GetSpeedWithRamps(VSpeedCategory category, double x) const;
    std::vector<VAprinfoSpeedRecord> GetSpeedRecords(double from, double to, VSelectClip clip) const;
    // A speed record with a set speed covers the whole of [from, to].
    bool SpeedsCover(double from, double to) const;
    // Replaces the speeds by order by the records, which must cover the a-priori range: the first begins at its
    // begin, the last ends at its end, none is reversed and none begins more than 5 m after the one before.
    // Each record then begins where the one before ends; the source code and text are kept. False, nothing
    // changed, when the records do not fit.
    bool SetSpeedList(const std::vector<VAprinfoSpeedRecord>& records, std::int32_t sourceCode,
                      const std::wstring& sourceText);
    std::vector<VAprinfoSpeedRecord> GetAllSpeedRecords() const;
    VSpeed GetMaxSpeedForCategory(VSpeedCategory category, double from, double to) const;
    VSpeed GetMinSpeedForCategory(VSpeedCategory category, double from, double to) const;
    VSpeed GetMaxSpeedForCategories(const std::set<VSpeedCategory>& categories, double from, double to) const;
    VSpeed GetMinSpeedForCategories(const std::set<VSpeedCategory>& categories, double from, double to) const;
    VSpeeds GetMaxSpeeds(double from, double to) const;
    VSpeeds GetMinSpeedsInRange(double from, double to) const;
    VSpeed GetMinTempSpeedForCategory(VSpeedCategory category, double from, double to) const;
    VSpeeds GetMinTempSpeeds(double from, double to) const;
    VSpeeds GetTempSpeeds(double x) const;
    std::int32_t GetTempSpeedReason(double x) const;
    // Restrictions that restrict a passenger or a freight train.
    std::vector<VAprinfoTempSpeedRecord> GetTempSpeedRecords(double from, double to, VSelectClip clip) const;
    std::vector<VAprinfoTempSpeedRecord> GetAllTempSpeedRecords() const;
    VSpeeds GetTestrunSpeeds(double x) const;
    bool HasSpecialSpeeds() const;
    // A speed record that overlaps (from, to) gives a speed for a special category.
    bool HasSpecialSpeedSection(double from, double to) const;

    // Passport curve queries on crvPassport.
    std::int64_t GetPassportCurveId(double x) const;          // 0
    std::int32_t GetPassportCurveOrientation(double x) const; // the curve's side, -1, 0 or 1; 0
    std::int32_t GetPassportCurveSign(double x) const;        // the side negated; 0
    // Radius in metres of the circular part or transition at x; 50000 outside every curve element.
    float GetPassportRadius(double x) const;
    std::size_t GetPassportRadiusCount(double x) const;
    // The radius of the circular part that holds x; throws "Ошибка Aprinfo" where there is none.
    VAprinfoPlanRadius GetPassportCircularPart(double x) const;
    float GetPassportLevelLine(double x) const;            // mm; 0
    float GetPassportPlanLine(double x) const;             // 0
    std::int32_t GetPassportLevelLineType(double x) const; // 0
    std::int32_t GetPassportPlanLineType(double x) const;  // 0
    bool IsInLevelCurve(double x) const;
    bool IsInPlanCurve(double x) const;
    float GetPassportCurveWidthNorm(double x) const; // mm; 1520
    // The curve set's reference thread, else the straight track's; 1 where neither has one.
    std::int32_t GetRichThread(double x) const;
    std::vector<VAprinfoPlanCurve> GetPassportCurves(double from, double to) const;
    std::vector<VAprinfoPlanCurve> GetAllPassportCurves() const;
    std::vector<VAprinfoLevelCurve> GetAllPassportLevelCurves() const;
    std::vector<VAprinfoZLRecord> GetPassportLevelLines(double from, double to) const;
    std::vector<VAprinfoZLRecord> GetAllPassportLevelLines() const;
    std::vector<VAprinfoZLRecord> GetAllPassportPlanLines() const;
    std::vector<VAprinfoZLRecord> GetPassportRichLines(double from, double to) const;
    std::vector<VAprinfoZLRecord> GetAllPassportRichLines() const;
    std::vector<VAprinfoWidthRecord> GetPassportWidthNorms(double from, double to, VSelectClip clip) const;
    std::vector<VAprinfoWidthRecord> GetAllPassportWidthNorms() const;

    // Makes up the a-priori data of [from, to] for a fresh container: kilometres of 1000 m numbered from km
    // (the last one shorter), 40 km/h for passenger, freight and empty freight trains, and the defaults of
    // every other list. False, and nothing changed, when from > to.
    bool MakeDefaultRange(double from, double to, std::int32_t km);

    // Replacing passport lists by checked lists (a repair project's). A list is taken only when it covers
    // the loaded range exactly; a refusal changes nothing. The lists must not be empty.
    // Speeds may leave gaps of up to 5 m and overlap; they are made contiguous.
    bool ReplaceSpeeds(const std::vector<VAprinfoSpeedRecord>& speeds, std::int32_t status,
                       const std::wstring& description);
    // Way categories must follow each other without a gap.
    bool ReplaceWayCategories(const std::vector<VAprinfoIndexRecord>& categories);
    bool ReplacePch(const std::vector<VAprinfoDistRecord>& distances);
    bool ReplaceDivisions(const std::vector<VAprinfoDivisionRecord>& divisions);
    // Marks outside the loaded range are left out with a warning; an empty list keeps the passport marks.
    bool ReplaceProfileMarks(const std::vector<VAprinfoProfLabel>& marks);
    // The curves that lie within the loaded range, checked; the check messages, one a line, or empty.
    std::wstring ReplacePassportCurves(const std::vector<VAprinfoPlanCurve>& planCurves,
                                       const std::vector<VAprinfoLevelCurve>& levelCurves);
    // Where the range lacks speeds by order or division codes; empty when nothing is missing.
    std::wstring GetMissingDataReport(const VRange& range) const;
    // Sections of the range whose speed records give no passenger or freight speed.
    std::vector<VRange> GetSectionsWithoutSpeeds(const VRange& range) const;

    // Database loads. The main-way load reads the passport of the way (direction and way codes, passed to the
    // server as parameters) that overlaps the ride section, valid on the ride date, in one transaction; false
    // without a connection or when the way is not found, with the reason in message. Failed queries of single
    // lists are reported in message with error set and the load goes on.
    bool LoadDirectionWay(VIBDatabase& database, const std::wstring& directionCode, const std::wstring& wayCode,
                          const VWaySection& rideSection, const VDateTime& rideDate);
    // The kilometres, the loaded range and every object list of the way; always true.
    bool LoadPassportObjects(VIBDatabase& database, VIBTransaction& transaction, std::int64_t wayId,
                             const std::wstring& date, bool instruction436);
    // The a-priori data of a station ride: its range from the station tables (the ride's file name, station
    // code, park and way name go to the server as parameters), kilometres with the way's pickets, one speed
    // section of 40 km/h, the defaults and the profile marks. False with the reason in message.
    bool LoadStationWay(VIBDatabase& database, const std::wstring& stationName, const std::wstring& stationCode,
                        const std::wstring& park, const std::wstring& way, const std::wstring& file);
    // The profile marks with heights of the station ride; false when not loaded or without a connection.
    bool LoadStationProfileMarks(VIBDatabase& database, const std::wstring& file);
    // The passport of a repair project's section with the project's speeds, way category, ПЧ and division
    // sections, reference marks and curves in its place, and a copy of the project; false with the reason in
    // message.
    bool LoadRepairProject(VIBDatabase& database, std::int64_t repairId, const VDateTime& date);
    bool ApplyRepairProject(VIBDatabase& database, VRepairProject& project, const VDateTime& date);

    // The whole container into an emptied tree, and back; neither fails.
    bool WriteTags(VTagTree& tree) const;
    bool ReadTags(const VTagTree& tree);

    // Loads the block of the data type from the ride file and reads it, unless the container holds what is
    // wanted already (a container of the kilometres only is read again for the whole); a failed load leaves the
    // block loader's status or the reader's error in message.
    // With the kilometres only, the same blocks load and refuse, and the way coordinates come out the same.
    bool LoadFromFileBlock(VBaseDataFile& file, const VDateTime& rideDate, std::uint32_t dataType,
                           VAprinfoPart wanted = VAprinfoPart::Whole);
    // Reads an a-priori data block in any of its forms unless the container holds what is wanted already.
    bool ReadBlock(const VDataBlock& block, const VDateTime& rideDate, VAprinfoPart wanted = VAprinfoPart::Whole);
    // Loaded, with at least the part wanted.
    bool Holds(VAprinfoPart wanted) const;
    // The version-2 list form from the position (12); true when its end mark was reached.
    bool ReadBlockData(const VDataBlock& block, std::uint64_t position);
    // The version-1 form from the position (12); true when its end code was reached.
    bool ReadLegacyBlockData(const VDataBlock& block, std::uint64_t position);
    // Stores the container in the tag form as the block of the data type, replacing the stored one; a block
    // of type 229 goes only after the new block is in the file. A container read with the kilometres only is
    // refused, the file as it was, with the reason in message.
    bool WriteBlock(VBaseDataFile& file, std::uint32_t dataType);

    // The page "Информация об априорных данных" (or its fragment without head and foot): the header block,
    // an index and one table per list; every text of the data is escaped. An index outside a list throws,
    // and no page is returned.
    VTextFileWriter WriteHtmlReport(VHtmlFrame frame, VAprinfoLists lists) const;
    // The heading line (the anchor in quotes) and the table of the check sections of the type.
    void WriteCheckSectionTable(VTextFileWriter& writer, std::int32_t type, const std::wstring& anchor,
                                const std::wstring& heading) const;

    // Header.
    bool isLoaded = false;
    // What the last load from a file kept. A container of the kilometres only lacks every other list of its
    // block, so WriteBlock refuses it rather than replace the stored block with it.
    VAprinfoPart part = VAprinfoPart::Whole;
    std::wstring message = NOT_LOADED_MESSAGE;
    bool error = false;
    std::wstring mode;
    std::int32_t dirType = -1;
    std::int32_t defaultKmLength; // metres of a kilometre that the km list does not describe
    std::int32_t blockParamCode = 1;
    std::wstring dirCode;
    std::wstring dirName;
    std::wstring stName;
    std::wstring stCode;
    std::wstring parkName;
    std::wstring fileName;
    std::wstring wayName;
    std::set<std::int32_t> checkSectionTypes;
    std::map<std::wstring, std::wstring> ekasuiWayCode;
    VWaySection section;
    double absCoordBase = 0;
    double absCoordEnd = 0;
    VDateTime dateComp;
    VDateTime dateRide;
    VDateTime dateMakeinfo;

    // Record lists.
    VAprinfoParameter<VAprinfoKmRecord> kmList;
    VAprinfoParameter<VAprinfoDistRecord> pchList;
    VAprinfoParameter<VAprinfoDivisionRecord> divisionList;
    VAprinfoParameter<VAprinfoIndexRecord> wayCatList;
    VAprinfoParameter<VAprinfoLineClassRecord> lineClassList;
    VAprinfoParameter<VAprinfoPntRecord> pntList;
    VAprinfoParameter<VAprinfoIndexRecord> bridgeList;
    VAprinfoParameter<VAprinfoIndexRecord> tonnelList;
    VAprinfoParameter<VAprinfoSwitchRecord> switchList;
    VAprinfoParameter<VAprinfoSpeedRecord> speedList;
    VAprinfoParameter<VAprinfoSpeedRecord> speedExpList;
    VAprinfoParameter<VAprinfoTempSpeedRecord> speedTmpList;
    VAprinfoParameter<VAprinfoSpeedRecord> speedProjList;
    std::int32_t speedStatus = 0;
    std::wstring speedDescription;
    VAprinfoParameter<VAprinfoIndexRecord> nwidthStraightList;
    VAprinfoParameter<VAprinfoIndexRecord> nlevelStraightList;
    VAprinfoParameter<VAprinfoIndexRecord> threadStraightList;
    VAprinfoParameter<VAprinfoSpalaRecord> spalaList;
    VAprinfoParameter<VAprinfoIndexRecord> holeList;
    VAprinfoParameter<VAprinfoBasicRecord> routeList;
    VAprinfoParameter<VAprinfoWobRecord> wobLeftList;
    VAprinfoParameter<VAprinfoWobRecord> wobRightList;
    VAprinfoParameter<VAprinfoProfLabel> profList;
    VAprinfoParameter<VAprinfoRepairRecord> repairList;
    VAprinfoParameter<VAprinfoCrossing> crossingList;
    VAprinfoParameter<VAprinfoChamJointRecord> chamJointList;
    VAprinfoParameter<VAprinfoTestrunRecord> testrunList;
    VAprinfoParameter<VAprinfoIndexRecord> chrouteList;
    VAprinfoParameter<VAprinfoRailRecord> railsType;
    VAprinfoParameter<VAprinfoIndexDescrRecord> railsBrace;
    VAprinfoParameter<VAprinfoBasicLabel> insJointList;
    VAprinfoParameter<VAprinfoTrafficRecord> trafficList;
    VAprinfoParameter<VAprinfoRFID> rfidList;
    VAprinfoParameter<VAprinfoObjectDescrRecord> subgradeList;
    VAprinfoParameter<VAprinfoIndexRecord> wayClassList;
    std::map<std::int32_t, VAprinfoParameter<VAprinfoControlAreaRecord>> checkSections;
    VWayMarkerList markers;
    VWayMarkerList markers_passport;
    VAprinfoParameter<VAprinfoGNSSLabel> gnssList;
    // The project the data were built from; its id is VRepairProject::NO_PROJECT for passport data.
    VRepairProject repairProject;
    VAprinfoCurveSet crvFact;
    VAprinfoCurveSet crvPassport;
};
