#pragma once

// A synthetic ride for tests (a main-track ride unless SetStationRide is called): a passport (kilometres, one of them
// non-standard, speeds, curves with transitions, a switch, a bridge, a station) and the measured channels along it,
// with defects placed where a test asks, written as a real ride file through the ride-file library, the way the car
// writes one: the ride header, the a-priori block, the coordinate, flag, mark and channel blocks.
//
// Coordinates are absolute metres, 0 at the start of the first kilometre unless SetOrigin places it elsewhere;
// frame i lies at GetStart() + i × step. The channel values follow from the passport alone, so a test can compute
// what it expects with Value().
//
//   VSyntheticRide ride;                                   // the standard 10 km passport
//   ride.AddDefect({PRM_WIDTH, 2500, 8, 14});              // 14 mm widening, 8 m long, centred at 2500 m
//   ride.AddCorrupt({PRM_LEVEL, 3000, 3010});
//   ride.Write(folder / RideFileName);

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "baselib/time/VDateTime.h"

class VAprinfo;
class VBaseDataFile;

namespace testkit
{

// The file name the tests give a ride: a trolley ride's, with Cyrillic letters and a space, as a Russian user's are.
inline constexpr const char* RideFileName = "Тележка 1_12345_1.c4f";

// A kilometre of the passport; a standard one is 1000 m long.
struct VSyntheticKm
{
    std::int32_t km = 0;
    double length = 1000; // m
};

// A curve with a transition at each end: the curvature and the level grow linearly over the first
// transition, stay over the circle and fall over the second transition. The level ramps are the plan's
// transitions unless the curve gives its own: a ramp length other than 0 replaces that of the plan, and the level
// ramps begin and end levelShift metres after the plan's transitions (before them when negative), so that the
// level ramp can reach into the plan's circle or the level's circle into a plan transition.
struct VSyntheticCurve
{
    double start = 0;              // m, start of the first transition
    double transitionIn = 60;      // m
    double circle = 300;           // m
    double transitionOut = 60;     // m
    double radius = 800;           // m
    float level = 90;              // mm on the circle
    std::int32_t orientation = 1;  // 1 right, -1 left: the sign of curvature and level
    double levelTransitionIn = 0;  // m, 0: the plan's
    double levelTransitionOut = 0; // m, 0: the plan's
    double levelShift = 0;         // m
    float gauge = 1520;            // mm, the passport's gauge on the circle, reached over the transitions

    double End() const { return start + transitionIn + circle + transitionOut; }
    // The level ramps: the first from LevelStart over LevelIn, the second over LevelOut up to LevelEnd.
    double LevelStart() const { return start + levelShift; }
    double LevelEnd() const { return End() + levelShift; }
    double LevelIn() const { return levelTransitionIn != 0 ? levelTransitionIn : transitionIn; }
    double LevelOut() const { return levelTransitionOut != 0 ? levelTransitionOut : transitionOut; }
};

// A straight section over [from, to) whose passport gauge is other than 1520 mm; the track is laid to it.
struct VSyntheticGauge
{
    double from = 0;
    double to = 0;
    float gauge = 1520; // mm
};

// Passport speeds over [from, to), km/h.
struct VSyntheticSpeed
{
    double from = 0;
    double to = 0;
    std::int32_t passenger = 0;
    std::int32_t freight = 0;
};

// The speed of one more train category (a code of VSpeeds: 4 сапсан, 5 стриж, 8 аллегро с нк, ...), km/h, in the
// passport speed sections that lie within [from, to).
struct VSyntheticCategorySpeed
{
    double from = 0;
    double to = 0;
    std::uint16_t category = 0;
    std::int32_t speed = 0;
};

struct VSyntheticSwitch
{
    double at = 0; // m, the switch point
    std::int32_t side = -1;
    std::wstring number = L"1";
    std::int32_t dir = 1; // along the way: 1, -1, or 0 when not known
    std::wstring crossMark = L"1/11";
};

struct VSyntheticBridge
{
    double from = 0;
    double to = 0;
};

struct VSyntheticStation
{
    double from = 0;
    double to = 0;
    double axis = 0;
    std::wstring name;
    std::int32_t code = 0;
};

// A check section of the passport over [from, to]: its kind (a VCheckSectionType: 0 level, 1 gauge) and the
// nominal mean and standard deviation of the parameter over it, mm.
struct VSyntheticCheckSection
{
    std::int32_t type = 0;
    double from = 0;
    double to = 0;
    float mean = 0;
    float deviation = 0;
};

// A bump added to a channel: amplitude × (1 − cos(2π(x − begin) / length)) / 2 over the length centred at
// the coordinate, so the peak is the amplitude at the centre. For a gap channel (ZAZOR_LEFT, ZAZOR_RIGHT)
// the joint nearest the centre gets the amplitude as its opening instead.
struct VSyntheticDefect
{
    std::int32_t code = 0;
    double at = 0;       // m, centre
    double length = 10;  // m
    float amplitude = 0; // in the channel's unit
};

// Frames [from, to] (by coordinate, m) of the channel flagged corrupt in the measuring system's flag block.
struct VSyntheticCorrupt
{
    std::int32_t code = 0;
    double from = 0;
    double to = 0;
};

// An operator mark at the frame nearest the coordinate, with the flags of VOpMark (0 to 14).
struct VSyntheticOpMark
{
    double at = 0;
    std::vector<std::size_t> flags;
};

class VSyntheticRide
{
public:
    // The standard passport: kilometres 100 to 109, kilometre 104 1100 m long (10.1 km), a right curve of
    // R 800 at 2000 m and a left one of R 600 at 6300 m, speeds 120/80 then 100/70 from 5000 m, a bridge at
    // 4200-4260 m, a station at 7800-8800 m with a switch at 8200 m; a frame every 0.25 m; operator marks at
    // every kilometre post, the bridge and the switch.
    VSyntheticRide();

    // Channels the ride writes: ABS_COORD, DPP, SPEED, KURS, LEVEL, CURV, WIDTH, PIT_LEFT/RIGHT,
    // RICH_LEFT/RIGHT, WEAR_LEFT/RIGHT, LATITUDE/LONGITUDE, GPS_LATITUDE/LONGITUDE, ZAZOR_LEFT/RIGHT; AddChannel
    // adds others.
    static const std::vector<std::int32_t>& MeasuredCodes();

    // Clears every passport list and mark, keeping the step and the header values.
    void ClearPassport();
    void SetKilometres(std::int32_t firstKm, std::vector<double> lengths);
    void AddCurve(const VSyntheticCurve& curve) { curves.push_back(curve); }
    void AddSpeed(const VSyntheticSpeed& speed) { speeds.push_back(speed); }
    void AddGauge(const VSyntheticGauge& gauge) { gauges.push_back(gauge); }
    void AddCategorySpeed(const VSyntheticCategorySpeed& speed) { categorySpeeds.push_back(speed); }
    void AddSwitch(const VSyntheticSwitch& value) { switches.push_back(value); }
    void AddBridge(const VSyntheticBridge& value) { bridges.push_back(value); }
    void AddStation(const VSyntheticStation& value) { stations.push_back(value); }
    void AddCheckSection(const VSyntheticCheckSection& value) { checkSections.push_back(value); }
    void AddDefect(const VSyntheticDefect& defect) { defects.push_back(defect); }
    void AddCorrupt(const VSyntheticCorrupt& corrupt) { corrupts.push_back(corrupt); }
    void AddOpMark(const VSyntheticOpMark& mark) { opMarks.push_back(mark); }
    // Writes one more channel of those the default ride leaves out, its corrupt frames in the flag word the format
    // gives it: the front, back and PPR gauge WIDTH_FRONT, WIDTH_BACK and PPR_WIDTH (the nominal 1520 mm), the face
    // wear PPR_IZN_INT_LEFT and PPR_IZN_INT_RIGHT (0 mm), each plus the offset (mm: a channel out of its
    // calibration reads so much more everywhere) and its defects; the accelerations USK_VERT and USK_LINEAR (0) and
    // USK_HOR (the unbalanced lateral acceleration of the passport's curves at the measured speed, m/s²); the
    // times of the frame RIDE_TIME (the measuring computer's) and LOCAL_TIME (the recording computer's), seconds
    // since 1970 from the ride date on at the measured speed, and GPS_TIME, the same instant in seconds of the GPS
    // week. std::invalid_argument for another code.
    void AddChannel(std::int32_t code, float offset = 0);
    // The kilometres where a database passport puts them: the first begins at the absolute coordinate origin and
    // every kilometre counts its metres from firstMetre (the database's passports begin a kilometre at metre 1);
    // the frames run from the first kilometre's metre firstMetre to the last one's metre of its length, as the
    // header's extent says. The default ride has 0 and 0.
    void SetOrigin(double origin, float firstMetre);
    // Writes the GRADIENT channel too, a profile drawn from the seed: grades of -12 to 12 ‰ of 100 to 1,500 m each
    // from the ride's start, with a wave of 2 ‰ and 60 m on them, the same along the track at any frame count.
    void SetGradientProfile(std::uint32_t seed);
    // Without the a-priori block the file is a ride that lost its passport; for tests of that case.
    void SetWriteAprinfo(bool write) { writeAprinfo = write; }
    void SetStep(double metres) { step = metres; }
    // The car ran against the kilometres: the header's direction of movement is -1 and the pulse counter falls
    // from frame to frame. The frames keep ascending coordinates, as the ride import stores them, so an evaluation
    // takes them from the last to the first and meets falling coordinates.
    void SetDrivenBackwards(bool value) { backwards = value; }
    bool IsDrivenBackwards() const { return backwards; }
    // A station-track ride: the header names the station (code and name) and the park instead of a direction.
    void SetStationRide(std::uint32_t code, const std::wstring& station, const std::wstring& park)
    {
        stationCode = code;
        stationName = station;
        parkName = park;
    }

    double GetStep() const { return step; }
    // The length of the kilometres.
    double GetLength() const;
    // The coordinates of the first and the last frame.
    double GetStart() const { return origin; }
    double GetEnd() const;
    std::uint64_t GetFrameCount() const;
    double GetCoord(std::uint64_t frame) const { return origin + static_cast<double>(frame) * step; }
    // The frame nearest the coordinate, clamped to the ride.
    std::uint64_t GetFrame(double coord) const;
    const std::vector<VSyntheticKm>& GetKilometres() const { return kms; }
    const std::vector<VSyntheticCurve>& GetCurves() const { return curves; }
    // The operator marks as written: the passport's and the added ones, in frame order.
    std::vector<VSyntheticOpMark> GetOpMarks() const;
    // Frames of the rail joints of a side (-1 left, 1 right): one every 25 m, the right side shifted by 5 m.
    std::vector<std::uint64_t> GetJointFrames(std::int32_t side) const;
    // The gap at a joint frame, mm.
    float GetGap(std::int32_t side, std::uint64_t frame) const;

    // The value written for the channel at the frame (ABS_COORD and the GPS pair as doubles).
    double Value(std::int32_t code, std::uint64_t frame) const;
    // Curvature in the passport's unit (50000 / R, mm, signed by the orientation) and level (mm) of the
    // passport at the coordinate, before defects.
    double PassportCurvature(double coord) const;
    double PassportLevel(double coord) const;
    // The passport's gauge at the coordinate (mm): 1520 but on the gauge sections and the curves.
    double PassportGauge(double coord) const;

    // The passport as the a-priori data of the ride.
    void FillAprinfo(VAprinfo& aprinfo) const;
    // Writes the ride file, replacing one that is there. Raises what the library raises.
    void Write(const std::filesystem::path& path) const;

    // Ride header values.
    VDateTime rideDate{2025, 5, 14, 9, 30, 0, 0};
    std::uint32_t directionCode = 10101;
    std::wstring directionName = L"Москва - Тверь";
    std::string wayText = "1";
    std::wstring carNumber = L"ЦНИИ-4";
    double startLatitude = 0.976;   // rad
    double startLongitude = 0.6545; // rad
    double startCourse = 0.5;       // rad
    // 0 for a main-track ride.
    std::uint32_t stationCode = 0;
    std::wstring stationName;
    std::wstring parkName;

private:
    double DefectAt(std::int32_t code, std::uint64_t frame) const;
    double AddedOffset(std::int32_t code) const;
    double GradientAt(double coord) const;
    double CourseAt(double coord) const;
    double SpeedAt(double coord) const;
    // Seconds since the ride's start at the coordinate, driven at the measured speed.
    double ElapsedAt(double coord) const;
    void WriteHeader(VBaseDataFile& file) const;
    void WriteChannels(VBaseDataFile& file) const;
    void WriteFlags(VBaseDataFile& file) const;
    void WriteOpMarks(VBaseDataFile& file) const;
    void WriteGaps(VBaseDataFile& file, std::int32_t code, std::int32_t side) const;

    double step = 0.25;
    double origin = 0;
    float firstMetre = 0;
    bool backwards = false;
    bool writeAprinfo = true;
    std::vector<VSyntheticKm> kms;
    std::vector<VSyntheticCurve> curves;
    std::vector<VSyntheticSpeed> speeds;
    std::vector<VSyntheticGauge> gauges;
    std::vector<VSyntheticCategorySpeed> categorySpeeds;
    std::vector<VSyntheticSwitch> switches;
    std::vector<VSyntheticBridge> bridges;
    std::vector<VSyntheticStation> stations;
    std::vector<VSyntheticCheckSection> checkSections;
    std::vector<VSyntheticDefect> defects;
    std::vector<VSyntheticCorrupt> corrupts;
    std::vector<VSyntheticOpMark> opMarks;
    struct VAddedChannel
    {
        std::int32_t code;
        float offset;
    };
    std::vector<VAddedChannel> addedChannels;
    // The grades of the gradient profile: each from its metre on, from the ride's start.
    struct VGrade
    {
        double from;
        double grade;
    };
    std::vector<VGrade> grades;
};

} // namespace testkit
