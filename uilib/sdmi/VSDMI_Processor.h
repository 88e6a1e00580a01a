#pragma once

// The SDMI export of one ride: the loaded data set, the output and staging folders, the files staged for the
// current part, info.xml's export context and what one part writer leaves for the next. The admin command
// makes one per selected ride, runs the ticked parts and destroys it; the part writers read and change the
// members directly.

#include <cstdint>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "baselib/types/VSpeeds.h"
#include "calclib/situation/VCurveResults.h"
#include "uilib/sdmi/VSDMI_ExportContext.h"

class VCurve;
class VDataSet;
struct VPicture;

// The section of repair works that replaces the ride's bounds in info.xml and the packet name while set.
struct VSDMI_RepairSection
{
    bool set = false;
    std::int32_t startKm = 0;
    float startM = 0;
    std::int32_t endKm = 0;
    float endM = 0;
};

class VSDMI_Processor
{
public:
    // The ZIP file of a packet cannot be created.
    static constexpr std::int32_t STATUS_ZIP_NOT_CREATED = 1;

    // A binary data-section file (tape_%d_%d.dat, add_tape_%d_%d.dat, ikar_%d_%d_0.dat).
    class TapeinfoDat : public std::ofstream
    {
    public:
        using std::ofstream::ofstream;
    };

    // Opens the ride and gathers its header texts; VSimpleException "Ошибка" when the ride cannot be exported
    // (no file, no coordinate, no a-priori data, a ride outside the direction without a track distance).
    VSDMI_Processor(const std::wstring& rideFile, const std::wstring& outputFolder);
    VSDMI_Processor(const VSDMI_Processor&) = delete;
    VSDMI_Processor& operator=(const VSDMI_Processor&) = delete;

    // Packets are encrypted with traditional PKWARE encryption, the one the receiver reads; VSimpleException
    // "Ошибка" when the ZIP library cannot write it, before any packet.
    void SetEncryption(bool on);
    // Whether the ZIP library writes that encryption, for the start of an export; NoEncryptionText says it does not.
    static bool IsEncryptionSupported();
    static constexpr const wchar_t* NoEncryptionText = L"Библиотека ZIP не поддерживает традиционное шифрование PKWARE";
    bool HasStatus(std::int32_t code) const { return statuses.contains(code); }

    // The packet's file name without extension for the part kind ("grk", "prof"…).
    std::wstring GetPacketName(const std::wstring& kind) const;
    // Packs the staged files into the packet of the kind in the output folder, replacing one of that name. An
    // archive that cannot be created is logged and gives status 1; an entry that cannot be added throws
    // VSimpleException "Ошибка" / "Не удалось добавить файл в ZIP".
    void WritePacket(const std::wstring& kind);
    // Stores the picture as a JPEG file of the name in the staging folder and stages it. A picture that does not
    // decode or save is logged and not staged.
    void SavePicture(const VPicture& picture, const std::wstring& name);
    // The ride has side tracks and the frames between the two absolute coordinates touch one.
    bool TouchesSideway(double start, double end) const;

    // Standard deviation of the parameter about its mean within 50 m either side of the frame; 0 when the window
    // does not fit into the ride or the parameter does not match ABS_COORD.
    static double GetParameterSpread(const std::shared_ptr<VDataSet>& dataSet, std::int32_t code, std::uint64_t frame);
    // The name of a deviation type in the deviation files; empty for a type without one.
    static const std::wstring& GetDeviationTypeName(std::int32_t type);

    // The parts: each fills the staging folder, writes info.xml and packs the packet of its kind.
    void ExportGrk();
    void ExportGrkFpo();
    void ExportProfile();
    void ExportKaps();
    void ExportCurves();
    void ExportCurvesFpo();
    void ExportBallastScan();
    void ExportRideComfort();

    // The curve table files (curvestable.csv and the curve cards).
    void WriteCurveTable();
    void WriteCurveTableFpo();

    // The curve element, picket and wear-section files.
    void WriteElementCsv();
    void WriteElementCsvFpo();
    void WritePickets();
    void WritePicketsFpo();
    void WriteWearSections();
    void WriteWearSectionsFpo();

    // The ballast-scan, beacon and spatial-scanning files. The sides of the ballast arms: -1 the left list, 1 the
    // right one, 0 both.
    void WriteBalastWsbpCsv(std::int32_t sides);
    void WriteBalastHgCsv();
    void WriteBalastWbpCsv();
    void WriteBalastWsCsv();
    void WriteBeaconsCsv();
    void WriteNotgbrpl();
    void WritePereezd();
    // The beacons.csv rows of the creep marks (BEACONS_LEFT or BEACONS_RIGHT) of one thread: -1 left, 0 both,
    // 1 right.
    void WriteBeaconRows(std::wostream& stream, const class VUgonList& marks, std::int32_t thread);

    // The deviation, kilometre and zero-line files.
    void WriteDeviationsCsv();
    void WriteDeviationsCsvFpo();
    void WriteKilometers();
    void WriteNullLine();

    // The geometry tape files and route.xml. The width code 0 lets the tape choose between the front and the back
    // gauge.
    void ProcessTape(std::int32_t widthCode);
    void WriteTapeDuplicates();
    void WriteRouteXml();

    // The ride-comfort and profile files.
    void WriteIkarDeviations();
    void WriteIkarData();
    void WriteProfileTapes();
    void WriteGrlgprofpk();
    void WriteLSroug();
    // One deviation of ikar_ldeviation.csv: lengths and coordinates in metres (absolute), the kind "Pde;" or
    // "Pct;" with its separator.
    struct ComfortDeviation
    {
        double length = 0;
        double value = 0;
        std::wstring kind;
        double start = 0;
        double end = 0;
        double position = 0;
    };
    // The row of the deviation; none (logged) when its start or end lies outside the ride's frames.
    void WriteComfortDeviationRow(std::wostream& stream, const ComfortDeviation& deviation);
    // The LSroug.csv rows of one irregularity list of the side (-1 left, 0 both, 1 right): each written with the
    // list's side, one of another side logged; excluded ones and those touching a side track left out.
    void WriteIrregularityRows(std::wostream& stream, const class VOverstepList& list, std::int32_t side);

    // The KAPS files. The side of the rail gaps: -1 the left thread, 1 the right one, 0 both.
    void WriteSZazor(std::int32_t side);
    void WriteRails();
    void WriteUrranSleepers();
    void WriteUrranWm2();
    void UnloadParameters(const std::vector<std::int32_t>& codes);
    // One parameter column of a row: the value at the frame with the decimals when the parameter holds one and
    // no frame within 8 of it is corrupt, else nothing; then ';', or the line end after the last column. loaded:
    // the code loaded; without it the column stays empty.
    void WriteCsvValue(std::wostream& stream, std::int32_t code, std::uint64_t frame, std::int32_t decimals, bool last,
                       bool loaded);
    // The joints of RA_RAILGAP of each thread and the open rails.csv and railgap.csv, with the rail counter.
    struct RailJoints;
    // The rails.csv rows of the thread (-1 the left one, any other value the right one) and the railgap.csv rows
    // of its joints; a thread of fewer than two joints writes none.
    void WriteRailRows(RailJoints& joints, std::int32_t side);
    // The railgap.csv row of the joint at the position in the thread's list.
    void WriteRailGapRow(RailJoints& joints, std::int32_t side, std::size_t position);

    std::shared_ptr<VDataSet> dataSet;
    // Each ends in the path separator.
    std::wstring outputFolder;
    std::wstring stagingFolder;
    // Names within the staging folder of the current part's files, in the order of the packet.
    std::vector<std::wstring> stagedFiles;
    bool encryption = false;
    VSDMI_ExportContext context{*this};
    VSDMI_RepairSection repair;
    std::set<std::int32_t> statuses;
    // The SIDEWAYS block loaded.
    bool hasSideways = false;
    // The overstep types that the deviations file carries.
    const std::set<std::int32_t> deviationTypes;
    // Curves (counted from 1) that the curve table left out, for the curve element file.
    std::set<std::int64_t> leftOutCurves;
    // The rail-gap and rail-temperature source channels of the left and the right rail.
    std::int32_t gapSourceLeft = 0;
    std::int32_t gapSourceRight = 0;
    std::int32_t temperatureSourceLeft = 0;
    std::int32_t temperatureSourceRight = 0;
    // Every channel of the additional tape loaded, and its wear channels as WEAR_SOURCE chooses them.
    bool hasAdditionalTape = false;
    std::int32_t wearCodeLeft = 0;
    std::int32_t wearCodeRight = 0;

private:
    void FillHeaderTexts();
    // The car name of the header add-on, else of the detection options.
    std::wstring GetCarName() const;

    // The number of the track distance that names the packet and makes its password: the one at the middle frame,
    // or the first track distance of the passport when the middle lies outside the direction.
    std::wstring packetPch;
};

// The curve's speeds by unbalanced acceleration, by the level ramp (table 0) and by the rate of change of the
// unbalanced acceleration over the element (-1 the whole curve), merged by MergeCurveSpeedAreas.
VCurveSpeedAreas GetCurveSpeedAreas(VDataSet& dataSet, const VCurve& curve, VSpeedCategory category,
                                    std::int64_t element);
// List b, each area taking the record of c and then of a where that one's speed is lower; VSimpleException
// "Ошибка поиска Vдп" / "Разные длины векторов скоростей" when the lengths differ.
VCurveSpeedAreas MergeCurveSpeedAreas(const VCurveSpeedAreas& b, const VCurveSpeedAreas& c, const VCurveSpeedAreas& a);
// The speeds of the areas in order joined by '\\', an unset speed as "-"; empty for no area.
std::wstring SpeedAreasToText(const VCurveSpeedAreas& areas);
// The texts of the speeds (SpeedToText, empty for an unset one) joined by '\\'; empty for no speed.
std::wstring JoinSpeedTexts(const std::vector<VSpeed>& speeds);
