#pragma once

// One ride held in memory: the open ride data file, a copy of its ride header, its add-on texts, and one
// member for every parameter code that this library can load. Members start empty and are filled by Load,
// which reads a stored code from its block or computes a derived code after loading its inputs; Save writes
// the changed codes back as blocks. A data set is always held by a shared pointer and used by one thread at a
// time; nothing in it is locked.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "baselib/geometry/PlaneGeometry.h"
#include "baselib/tagtree/VTagTree.h"
#include "baselib/time/VDateTime.h"
#include "baselib/types/VWayCoord.h"
#include "c4flib/VDataSetBlocks.h"
#include "c4flib/VMainFile.h"
#include "c4flib/VMappedFile.h"
#include "c4flib/VRideInfoFields.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/aprinfo/VWayMarker.h"
#include "calclib/dataset/VMagZazorList.h"
#include "calclib/dataset/VOpMarkList.h"
#include "calclib/dataset/VPlan.h"
#include "calclib/dataset/VSpalaMarkerList.h"
#include "calclib/dataset/VSwitchWear.h"
#include "calclib/dataset/VUgonList.h"
#include "calclib/joints/VComplexJoint.h"
#include "calclib/joints/VFeatureMark.h"
#include "calclib/joints/VJointDefects.h"
#include "calclib/joints/VPictureList.h"
#include "calclib/joints/VWayMarkerCorrection.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/overstep/VOverstepCorrectionList.h"
#include "calclib/params/VAbsCoordData.h"
#include "calclib/params/VHistory.h"
#include "calclib/params/VParameter.h"
#include "calclib/params/VTextParameter.h"
#include "calclib/signal/VControlArea.h"
#include "calclib/signal/VPoint.h"
#include "calclib/signal/VZazor.h"

class VProgressInterface;
struct VKespParameter;
class VCurveList;
class VLineMarkList;
class VLineList;
class VCurve;
class VPlanElemList;
class VProfileMarkList;
class VSidewayList;
class VSlopeList;
class VZeroLine;
class VIdealPlan;
struct VDataSetLists;
struct VDataSetOversteps;
struct VRailJaggyKmList;
class VPrNgrAreas;
class VStatistics;
struct VProfileOverstepList;
class VRailMovementList;
struct VRailList;
struct VSleeperList;
class VTextFileWriter;
class VIBDatabase;
class VAnpReal;
class VAnpModel;
class VPsiReal;

using VDoubleParameter = VTemplateParameter<double>;
using VUlongParameter = VTemplateParameter<std::uint32_t>;
using VUshortParameter = VTemplateParameter<std::uint16_t>;

// A tag-tree member (REPAIR_ESTIMATION) with the load state of the other members.
struct VTagTreeMember
{
    VTagTree tree;
    bool loaded = false;
    std::wstring message = GetBlockStatusText(VBlockStatus::NotLoaded);
};

// GPS position of a frame, each value with the flag that it was there.
struct VGpsRecord
{
    double latitude = 0;
    double longitude = 0;
    double altitude = 0;
    bool hasLatitude = false;
    bool hasLongitude = false;
    bool hasAltitude = false;
};

// The operation words of MakeParameterErrorText.
enum class VParameterOperation : int
{
    InitBlock = 0,
    Load = 1,
    Copy = 2,
    Other = 3,
};

// "Ошибка " + operation word + " " + display name [+ ": " + detail].
std::wstring MakeParameterErrorText(std::int32_t code, VParameterOperation operation, const std::wstring& detail);
// "Не загружен параметр: " + display name [+ " (" + detail + ")"].
std::wstring MakeNotLoadedText(std::int32_t code, const std::wstring& detail);
// Digits 0-9 and a-z, most significant first, no leading zeros; 0 gives the empty text.
std::wstring IdToBase36Text(std::uint64_t value);

class VDataSet : public VMainFile
{
public:
    // One past the last parameter code: UnloadParameter of it unloads every member it knows.
    static constexpr std::int32_t ALL_CODES = 266;

    VDataSet();
    ~VDataSet() override;

    // Opens the ride file, copies its header, takes the car orientation from the speed and loads the add-on
    // texts and the file copy of the a-priori data. False (the file staying open, the header copied) when no
    // a-priori block reads; exceptions of the file layer pass through. A data set open on one file refuses
    // another; a repeated Open of the same file after a failure tries the a-priori data again.
    bool Open(const std::wstring& fileName, VFileOpenMode mode);
    // The same, keeping only the part of the file's a-priori data that is asked for: a data set opened with the
    // kilometres only gives the ride's bounds as the whole open does, and is for readers that take no more: its
    // Save refuses, the file as it was, until an Open of the same file asks for the whole.
    bool Open(const std::wstring& fileName, VFileOpenMode mode, VAprinfoPart aprinfoPart);
    // Open for a program that shows or works on what a ride holds: true when the file is open, whole, without an
    // a-priori block or with that block lost. A ride whose a-priori block cannot be read says so in the program log
    // at the error level, naming the file, beside the block reader's line of the damaged block; its other codes
    // load, and those made from the a-priori data are refused with the block's text. False, with the last error
    // text, only when the file did not open; exceptions of the file layer pass through.
    bool OpenWithLosses(const std::wstring& fileName, VFileOpenMode mode);

    // Loading by code (the loading table is in VDataSetLoad.cpp). Throws nothing of its own: false leaves the
    // reason in the last error text.
    bool Load(std::int32_t code, std::uint16_t category = 0);
    // Load of every code in turn (category 0), a failure stopping none of the others: true when all loaded. The
    // results, the texts and the log are those of the Loads one after the other; the stored series among the
    // codes are only read ahead, their blocks unpacked on worker threads at once, for the Loads to take.
    bool LoadAll(std::span<const std::int32_t> codes);
    // The threads that unpack the read aheads of one LoadAll, the loading thread among them.
    static constexpr std::size_t ReadAheadThreads = 4;
    // Load of an input that a computation does without when it fails, a channel that then contributes nothing:
    // its failure, that of a lost block too, is not the computation's.
    bool LoadOrDoWithout(std::int32_t code);
    // Loads every input of a computation or an edit whose result the ride keeps or shows: false, with the text of
    // the first lost block as the last error, when the block of one of them (or of an input it is made from) is in
    // the file but cannot be read, so that nothing is computed from what was lost and no list is written over its
    // damaged block. An input the ride has no block of loads as it always did (empty, or from its defaults).
    bool LoadUnlessLost(std::initializer_list<std::int32_t> codes);
    // LoadUnlessLost, refused with VSimpleException of the lost block's text.
    void RequireInputs(std::initializer_list<std::int32_t> codes);
    // The a-priori data a computation reads as it stands, without loading it (the working copy or the file
    // copy): when it is empty because the ride's a-priori block cannot be read, the load under way is refused
    // with that block's text, as when the computation loads it.
    void DependOnAprinfo(const VAprinfo& used);
    bool IsLoaded(std::int32_t code) const { return loadedCodes.contains(code); }
    // Number of ABS_COORD values; loads ABS_COORD first when it is not recorded.
    std::uint64_t GetFrameCount();
    bool HasBlock(std::int32_t code) const;
    bool CanReadBlock(std::int32_t code);
    // -1 when the code has no block type or its block does not read.
    std::int64_t GetBlockRecordCount(std::int32_t code);
    // Change time, else creation time, else the header's file creation time; empty when the block does not read.
    VDateTime GetBlockTime(std::int32_t code);

    // Unloading. The result holds every code unloaded: the code itself and every loaded code computed from it.
    std::set<std::int32_t> UnloadParameter(std::int32_t code);
    std::set<std::int32_t> UnloadCategoryParameter(std::int32_t code, std::uint16_t category);
    bool RemoveParameterBlock(std::int32_t code);
    // Recomputes the model Anp of every train category after the model curves changed.
    void ResetAnpModels();

    // Saving. path is used only when the data set has no file of its own.
    bool Save(const std::wstring& path);
    bool CreateFile(const std::wstring& fileName);
    void CloseFile();
    bool IsChanged(std::int32_t code) const { return changedCodes.contains(code); }
    void ClearChanged(std::int32_t code) { changedCodes.erase(code); }
    // Puts the code into the changed set and records it as loaded; a float series of the code (of every category)
    // drops what its statistics kept of its values, which may have been written in place. A code that never loaded
    // and whose block is in the file but does not read (a damaged block) is refused with VSimpleException: its member
    // never held what the block holds, and a save would write the edit alone over the damaged block.
    void MarkChanged(std::int32_t code);
    const std::set<std::int32_t>& GetChangedCodes() const { return changedCodes; }
    const std::wstring& GetLastError() const { return lastError; }
    int GetOpenMode() const { return openMode; }

    // Typed getters: the member itself; a code of another kind throws VSimpleException. None loads.
    VParameter& GetParameter(std::int32_t code, std::uint16_t category = 0);
    // PSI_REAL of the train category; VSimpleException "Некорректный код параметра" when it was never loaded.
    VParameter& GetPsiParameter(std::uint16_t category);
    // ANP_MODEL_PSP of the train category; VSimpleException "Некорректный код параметра" when it was never loaded.
    VAnpModel& GetAnpModel(std::uint16_t category);
    VDoubleParameter& GetDoubleParameter(std::int32_t code);
    VUlongParameter& GetUlongParameter(std::int32_t code);
    VUlongParameter& GetCorruptMaskParameter(std::int32_t code);
    VUshortParameter& GetGpsStatus() { return gpsStatus; }
    VAbsCoordData& GetAbsCoord() { return absCoord; }
    VDataSetBlocks& GetCorruptBlocks() { return corruptBlocks; }
    VAprinfo& GetAprinfo() { return aprinfo; }
    VAprinfo& GetFileAprinfo() { return fileAprinfo; }
    VHistory& GetHistory() { return history; }
    VTextParameter& GetComment() { return comment; }
    VTextParameter& GetOptionsText() { return optionsText; }
    VDetectOptions& GetRideOptions() { return RideOptions(); }
    VTagTreeMember& GetRepairEstimation() { return repairEstimation; }
    VRideInfoFields& GetHeaderAddon() { return headerAddon; }
    VOpMarkList& GetOpMarkList() { return opMarks; }
    VMagZazorList& GetMagZazorList() { return magZazor; }
    VSpalaMarkerList& GetSpalaMarkerList() { return spalaMarkers; }
    VPlan& GetPlan() { return plan; }
    // The markers the ride measured (WAY_MARKERS) and their binding to the reference markers
    // (WAY_MARKERS_DEVIATION).
    VWayMarkerList& GetWayMarkerList() { return wayMarkers; }
    VWayMarkerCorrection& GetMarkerCorrection() { return markerCorrection; }
    // The binding of the measured markers holds a correction: the enable test of the coordinate auto-correction.
    bool HasWayMarkerCorrection() const { return markerCorrection.HasDeviations(); }
    // The situation and profile lists (VDataSetListLoad.cpp). A code of another list throws VSimpleException.
    VSidewayList& GetSidewayList();
    VCurveList& GetCurveList(std::int32_t code);
    VPlanElemList& GetPlanElemList(std::int32_t code);
    VLineMarkList& GetLineMarkList();
    VLineList& GetLineList();
    VProfileMarkList& GetProfileMarkList();
    // PROFILE_SLOPE_ELEMENT to PROFILE_SLOPE_FICTION; code 0 gives PROFILE_SLOPE_ELEMENT.
    VSlopeList& GetSlopeList(std::int32_t code);
    // IDEAL_PLAN or MODEL_IDEAL_PLAN.
    VIdealPlan& GetIdealPlan(std::int32_t code);
    // The companion plan elements of PLAN_ELEM_LIST or MODEL_PLAN_ELEM_LIST, built from the marks alone, and the
    // ideal plan of IDEAL_PLAN or MODEL_IDEAL_PLAN computed from them; both are rebuilt with the plan elements
    // when the marking changes. Another code throws VSimpleException "Некорректный код параметра".
    VPlanElemList& GetListForCode(std::int32_t code);
    VIdealPlan& GetCompanionIdealPlan(std::int32_t code);
    // ZEROLINE_PLAN to ZEROLINE_RICH_RIGHT, as the ride file stores them (VDataSetZeroLines.cpp).
    VZeroLine& GetZeroLine(std::int32_t code);
    // JAGGY_PROFILE_OVERSTEP or ACCELERATION_VERTICAL_OVERSTEP.
    VProfileOverstepList& GetProfileOverstepList(std::int32_t code);
    // SLEEPER_LIST and RAIL_MOVEMENT (VDataSetSignalLoad.cpp).
    VSleeperList& GetSleeperList();
    VRailMovementList& GetRailMovementList();
    // RAILS_LEFT and RAILS_RIGHT (VDataSetRails.cpp); VSimpleException for another code.
    VRailList& GetRailList(std::int32_t code);
    // The rails of the thread of the code from its rail lengths and its gaps; true.
    bool CalcRails(std::int32_t code);
    // "Ошибка при загрузке длин рельсов" as the status of the left rail list.
    const std::wstring& SetRailsError();
    // The lists the data set computes from its channels: the overstep lists 126, 127, 129, 141 to 143, 149 to
    // 154, 181, 184 and 199 to 206 by code (VDataSetOversteps::Get), and the others (VDataSetOverstepLoad.cpp).
    VDataSetOversteps& GetOversteps() { return *oversteps; }
    // JAGGY_PLAN_OVERSTEP and ACCELERATION_HORIZONTAL_OVERSTEP (VDataSetJaggyPlanLoad.cpp): each loads its
    // series first (false, with that load's last error, when it does not load) and computes its list once.
    bool LoadJaggyPlanOversteps();
    bool LoadAccelerationHorizontalOversteps();
    // RAIL_JAGGY_KM_LIST (VDataSetOverstepLoad.cpp).
    VRailJaggyKmList& GetRailJaggyKmList();
    // PICTURES, PPR_GRAPH, RA_PICTURES (VDataSetDerivedLoad.cpp); VSimpleException for another code.
    VPictureList& GetPictureList(std::int32_t code);
    // TRACKMEASURE, the pictures of the track measurement tape: of each its number in the index, its tape kind in the
    // type and its kilometre in the pulse count.
    VPictureList& GetTrackMeasureList();
    // The joints of the outside joint-inspection system (RA_RAILGAP).
    VFeatureMarkList& GetRaRailgapList() { return raRailgap; }
    // The stored oversteps of the ride with their manual corrections (OVRS3).
    VOverstepCorrectionList& GetOverstepCorrectionList() { return overstepCorrections; }
    // The complex evaluation of the ride's joints (COMPLEX_JOINTS).
    VComplexJointList& GetComplexJointList() { return complexJoints; }
    // The hand-entered defects of the joints (JOINT_DEFECTS).
    VJointDefectList& GetJointDefectList() { return jointDefects; }
    // CONTROL_AREA.
    VControlAreaList& GetControlAreaList() { return controlAreas; }
    // PR_NGR_AREAS (VDataSetOverstepLoad.cpp).
    VPrNgrAreas& GetPrNgrAreas();
    // RAIL_SWITCHES: the stock-rail side wear of the switches, with the switch points moved by the operator marks.
    VSwitchWearList& GetSwitchWearList() { return switchWear; }
    // Builds the list afresh from the a-priori data, the marks and the side wear of the two rails. True.
    static bool LoadSwitchRailWear(VSwitchWearList& list, const VAprinfo& aprinfo, const std::wstring& carText,
                                   const VOpMarkList& marks, const VAbsCoordData& coords, const VParameter& leftWear,
                                   const VParameter& rightWear);
    // STATISTICS (VDataSetStatisticsLoad.cpp).
    VStatistics& GetStatistics();
    // UGON_LEFT, UGON_RIGHT, BEACONS_LEFT, BEACONS_RIGHT, SLEEPERS; std::runtime_error for another code.
    VUgonList& GetUgonList(std::int32_t code);
    // The gap or rail-length list of a gap code (ZAZOR_LISTS); JOINTS_LEFT and JOINTS_RIGHT give the list that
    // ZAZOR_SOURCE chooses. VSimpleException for any other code.
    VZazorList& GetZazorList(std::int32_t code);
    VZazorList& GetZazorListLeft();
    VZazorList& GetZazorListRight();
    // The block of the code read straight from the file as a tag tree.
    VTagTree GetMultiData(std::int32_t code);
    std::wstring GetOptionValueText(const std::wstring& optionName) const;
    // Way section of the first and last coordinate; the empty section when the coordinate is implausible.
    VWaySection GetRideBounds();
    double GetAbsCoordSpan() const;
    // The point of the code's series at the frame, with the frame's counters, GPS and time stamp where loaded.
    // Loads nothing; throws when ABS_COORD or the series is not loaded.
    VPoint GetParameterAt(std::int32_t code, std::uint64_t index);
    // Loads a GPS series whose block reads when it is not loaded yet.
    VGpsRecord GetGpsFlags(std::uint64_t index);
    // The GPS record of the frame nearest the coordinate; empty when there is none.
    VGpsRecord GetGpsAtCoord(double coord);
    // Correlation coefficient of two series over the frames where neither is corrupt; loads both. 0 when their
    // lengths differ; throws the not-loaded computation error when either does not load.
    double GetParameterCorrelation(std::int32_t a, std::int32_t b);
    // The file copy of the a-priori data from the APRINFO block alone, unless it is loaded.
    bool LoadFileAprinfoOld();
    // The working a-priori data from the database (VDataSetAprinfo.cpp). The main-way load takes the passport of
    // the ride's direction and way over its bounds, valid on the date (the header's ride date for the null date);
    // the station load that of the header's station, park and way for the ride file name. False with the reason
    // in the working copy's message.
    bool LoadAprinfoFromDB(VIBDatabase& database, const VDateTime& date);
    bool LoadStationAprinfoFromDB(VIBDatabase& database, const std::wstring& fileName);
    // The same loads falling back to the file copy: when the database gives nothing, its reason and
    // "Будет использована априорная информация, сохраненная в файле" go to the program log and the working copy
    // becomes the file copy (empty when the file has none). Never fail.
    VAprinfo& LoadAprinfoOrUseFile(VIBDatabase& database, const VDateTime& date);
    VAprinfo& LoadAprinfoForExport(VIBDatabase& database, const std::wstring& fileName);

    // A history whose block is in the file but cannot be read is left as the file holds it: the entry goes to the
    // log only, never into a history that would be written over the damaged block with it alone.
    void AddHistory(const std::wstring& text);
    void AddHistoryOfKind(std::int32_t kind, const std::wstring& text);

    // Ride header (VDataSetHeader.cpp).
    std::wstring GetCarNumber() const;
    std::wstring GetDataSourceText() const;
    std::wstring GetDirectionCodeText() const;
    std::wstring GetStationCodeText() const;
    std::wstring GetRoadNumberText() const;
    std::wstring GetDirectionName() const;
    std::wstring GetStretchName() const;
    std::wstring GetWayName() const;
    std::uint8_t GetDirectionType() const;
    std::int32_t GetRideType() const;
    std::uint8_t GetMoveDirection() const;
    std::int32_t GetCarOrientation() const { return orientation; }
    double GetStartLatitude() const;
    double GetStartLongitude() const;
    bool IsStationRide() const;
    VDateTime GetRideDate() const;
    VDateTime GetFileCreationTime() const;
    VDateTime GetFileUpdateTime() const;
    std::uint32_t GetHeaderFrameCount() const;
    VWaySection GetHeaderWayBounds() const;
    std::wstring GetCarName() const { return headerAddon.GetVps(); }
    std::wstring GetBoardNumber() const { return headerAddon.GetVpsNumber(); }
    std::wstring GetCarEkasuiCode() const { return headerAddon.Get(VRideInfoKey::VpsEkasui); }
    std::wstring GetShiftChief() const { return headerAddon.GetChief(); }
    std::wstring GetCrewNames() const { return headerAddon.GetAccompanied(); }
    std::wstring GetHeaderAddonText() const { return headerAddon.GetProgVersion(); }
    std::wstring GetCarVendor() const;
    std::wstring GetCarModel() const;
    std::wstring GetMachineId() const;
    std::wstring GetFragmentGuid() const;
    std::wstring GetSessionId() const;
    std::wstring GetDfxPath() const;
    // The track distance the on-board program names in the header's second car field.
    std::wstring GetTrackDistanceText() const;
    std::uint64_t GetDateChangeIndex();

    void SetCarNumber(const std::wstring& text);
    // At most 15 bytes of the text into the second car field; the numeric field beside it is cleared.
    void SetTrackDistanceText(const std::wstring& text);
    void SetDataSourceText(const std::wstring& text);
    void SetRoadNumberText(const std::wstring& text);
    void SetMoveDirection(int direction);
    void SetRideType(int type);
    // 0 direction, 1 station, 2 park; any other value leaves the direction type unset.
    void SetDirectionType(std::int32_t type);
    void SetRideDate(const VDateTime& date);
    void SetHeaderWayBounds(const VWaySection& bounds);
    bool SetDirectionWay(const std::wstring& directionCode, const std::wstring& way, const std::wstring& directionName,
                         const std::wstring& stretchName);
    bool SetStationWay(const std::wstring& stationCode, const std::wstring& stationName, const std::wstring& parkName,
                       const std::wstring& way);
    void SetHeaderAddonIds(const std::wstring& machineId, const std::wstring& rideId, const std::wstring& sessionId);
    void SetHeaderAddonTexts(const std::wstring& carName, const std::wstring& boardNumber,
                             const std::wstring& ekasuiCode, const std::wstring& vendor, const std::wstring& model,
                             const std::wstring& chief, const std::wstring& accompanied);
    bool FillStartCoordinates(std::wstring& text);
    // The 1020 bytes of the ride header as held (written to the file by Save).
    const std::array<std::uint8_t, VDataFileLayout::RideHeaderSize>& GetHeaderBytes() const { return header; }

    // Text tables of the export dialog (VDataSetCsvExport.cpp, VDataSetMarkTables.cpp). Each writes into the
    // writer and returns the number of data rows; 0, and nothing written, when its parameters do not load.
    // ExportCsv: sidewayMode 0 keeps rows on sideways, 1 writes them with zero values, 2 leaves them out; a range
    // wholly outside the ride is an error (0 rows, the last error text says so), one partly outside is clamped; a
    // ride without a passport that loads writes nothing, the text of the passport's failed load the last error. A
    // table written leaves no last error text.
    std::uint64_t ExportCsv(VTextFileWriter& writer, const std::set<std::int32_t>& codes, std::uint64_t frameThinning,
                            double metreThinning, const VWaySection& range, int sidewayMode,
                            const std::wstring& separator, VProgressInterface* progress);
    std::uint64_t WriteOpMarksTable(VTextFileWriter& writer, const std::wstring& separator);
    // The plan marks of each curve of CURVE_MARKS (kind 0) or MODEL_CURVES (kind 1), each beside the level mark
    // of its place in the curve; the number of mark lines.
    std::uint64_t WriteCurveMarksTable(VTextFileWriter& writer, const std::wstring& separator, int kind);
    // The profile marks with their heights; the number of marks.
    std::uint64_t WriteMarkValuesTable(VTextFileWriter& writer, const std::wstring& separator);
    std::set<std::int32_t> GetExportableCodes() const;
    std::set<std::int32_t> GetRecountableCodes() const;
    // COURSE, AWMA_CURV, AWMA_LEVEL, AWMA_CURV_LOW, AWMA_LEVEL_LOW, UNI_WEAR, SUM_WEAR, CURV and LEVEL at the
    // frame, each the empty point when its code is not loaded. Loads nothing.
    std::array<VPoint, 9> GetCurveFrameValues(std::uint64_t index);

    // "Ведомость СКО параметров" (VSkoReport.cpp): form 2 an HTML page, 1 a text table with the separator, any
    // other form nothing. Always 0.
    int WriteSkoReportHtml(VTextFileWriter& writer, int form, const std::wstring& separator);

    // Hand corrections of a ride (VDataSetCorrections.cpp). Each loads what it needs first and does nothing (or
    // returns false) when that fails; each marks what it changes, and most record a history line. The scaling, the
    // zero correction, the course drift and the coordinate's step, shift and stretch refuse instead (RequireLoaded,
    // RequireEdited): the user asked for that change. None that records a history line changes the ride when its
    // history is lost: the edit would be saved without the line that tells of it.
    void ScaleParameter(std::int32_t code, double factor);
    void ZeroCorrection(std::int32_t code, double shift, const std::wstring& unit);
    // Float series of equal length or GPS series of equal length; false, nothing recorded, otherwise.
    bool SwapParameters(std::int32_t a, std::int32_t b);
    // Constant step: every point from the second on is the previous one plus the mean step.
    void AlignCoordinates();
    // Subtracts the correction that the binding of the measured markers gives (its last line when linear, else
    // its piecewise curve) from every coordinate, then binds the markers again; false when ABS_COORD cannot be
    // loaded, else the result of the new binding.
    bool CorrectCoordByMarkers(bool linear);
    // Subtracts the drift line's value at each point's absolute coordinate from KURS.
    void FixCourseDeviation(const VLineEquation& drift);
    // CURV from the two rich channels, KURS by integrating CURV along the coordinate, MID_CURV over 48 m.
    void RestoreCourseFromRich();
    // Stretches the coordinate by x mm a point; no history line.
    void ScaleCoordinates(double x);
    // Adds x m to every coordinate; the number of points shifted. No history line.
    std::uint64_t ShiftCoordinates(double x);
    // True when the float map holds the code afterwards; a code outside the float-map list changes nothing.
    bool EnsureFloatParameter(std::int32_t code);
    // The shift in frames, -n to n, that puts the most PPR gaps of one side (PPR_ZAZOR_LEFT or _RIGHT) on the
    // operator's joint-bar marks of that side; the smallest of equal shifts; 0 when none meets a mark.
    std::int64_t FindPprGapPhase(std::int32_t code, std::int64_t n);

    // Copies between rides (VDataSetCopy.cpp). The range is a way section of the source; its ends are clamped
    // to the source's frames, and a range wholly outside the source is an error that copies nothing.
    // CopyParameters: both data sets open or the destination fresh; failures go to the destination's last error
    // text, and the copy goes on with the next code.
    static void CopyParameters(VDataSet& destination, VDataSet& source, const VWaySection& range,
                               VProgressInterface* progress);
    // Block by block from the file of the source ride, opened here; failures go to the program log.
    static void CopyParametersToNewFile(VDataSet& destination, const std::wstring& sourceFile,
                                        const VWaySection& range, VProgressInterface* progress);
    // Shift in metres and stretch in metres per kilometre of ABS_COORD; refused when ABS_COORD does not load.
    void ApplyCoordinateCorrection(double shift, double stretch);

    // The measurement-file form of the ride (VDataSetInm.cpp): 512-byte frames of the loaded members, the file
    // replaced whole (ReplaceFile). False, with the reason as the last error (the lost coordinate's text, or the file
    // named with why it was not written: a full disk, no right to it), when it is not written.
    bool WriteInmFile(const std::wstring& path, VProgressInterface* progress);
    // Fills the InmFrame::Size bytes of the frame for the frame index. The mark and creep lists are searched by
    // frame index and must be in frame order (WriteInmFile sorts them). Loads nothing.
    std::uint8_t* MakeInmFrame(std::uint8_t* frame, std::uint64_t index, std::uint64_t reference,
                               std::uint32_t rideTime, double coordOffset, double step);

    // Marking rules of curves, line marks and sideways, and the updates of what is derived from the marking
    // (VDataSetMarking.cpp). A curve list code is CURVE_MARKS (kind 0) or MODEL_CURVES (kind 1); another code
    // or kind throws VSimpleException "Некорректный код параметра".
    // Appends a sideway over the frames nearest the coordinates; std::runtime_error, nothing changed, when it
    // meets a curve of either kind, a line mark or another exit or incomplete curve.
    void AddSideway(double start, double end, std::int32_t type);
    bool CheckSidewayConflicts(std::uint64_t start, std::uint64_t end, std::int32_t curveCode, std::int32_t type);
    bool CanPlacePlanMark(std::uint64_t frame, std::int32_t curveCode);
    bool CanPlaceLevelMark(std::uint64_t frame, std::int32_t curveCode);
    bool CanPlaceLineMark(std::uint64_t frame);
    // False when a line mark lies between the frame and the far end of the curve's plan marks.
    bool IsSpanFreeOfLineMarks(std::uint64_t frame, const VCurve& curve, std::int32_t curveCode);
    bool DeleteAllCurves(std::int32_t curveCode);
    bool DeleteAllLines(std::int32_t curveCode);
    // Into CURVE_MARKS from MODEL_CURVES, into MODEL_CURVES from CURVE_MARKS.
    bool CopyCurves(std::int32_t destinationCode);
    bool UpdateDiffLevel(int kind);
    // After one mark changed at the frame: the plan elements and lines of the kind again, the ideal plan and
    // the plan offset over the elements around the frame.
    void UpdatePlanElemList(std::uint64_t frame, int kind);
    bool RebuildPlanElemList(int kind);

    // Automatic curve marking and the optimisation of all curves (VDataSetAutoMarking.cpp). The progress
    // display may be null; bar 0 is used. A marking that fails puts the curves and sideways back as they were.
    // The frames between the ride's ends that lie in curves: the first and last frame of AWMA_CURV (MID_CURV
    // when that is not loaded) that are not 0, moved out of the curves at the ride's ends (CurveSearchSpan).
    std::pair<std::uint64_t, std::uint64_t> GetCurveSearchRange();
    // Replaces the incomplete-curve sideways by those of the ride's ends that turn by more than the curve
    // angle limit between the ride's end and the range.
    void MarkIncompleteCurvesAtEnds(std::pair<std::uint64_t, std::uint64_t> range);
    // One curve marked and fitted over the frames where plan marks may go, appended when valid.
    void AddCurveFromSection(std::uint64_t first, std::uint64_t last, std::int32_t curveCode);
    // A curve for every CURVE_SECTIONS run, each fitted; cancelling restores the curves there were.
    void AutomarkCurves(VProgressInterface* progress, std::int32_t curveCode);
    // A curve for every passport curve of the ride; VSimpleException "В базе отсутствуют кривые." before any
    // change when the passport has none.
    void MarkCurvesByPassport(VProgressInterface* progress, std::int32_t curveCode);
    // A curve for every curve of the plan zero line, its level marks from the level zero line where it has a
    // curve of as many points; nothing without a plan zero line or DPP. Cancelling restores the curves there were.
    void MarkCurvesByZeroLines(VProgressInterface* progress, std::int32_t curveCode);
    // Normalises and optimises every curve; an error of one curve is logged and the next one follows. The
    // code is not marked changed.
    void OptimizeCurves(VProgressInterface* progress, std::int32_t curveCode);

    // Profile marking (VDataSetProfileMarking.cpp). Frames are indexes into ABS_COORD; the progress display may
    // be null, bar 0 is used.
    // Marks at the ride's ends (and around vertical curves when AUTOMARK_VERTICAL_CURVES is "Да"), then elements
    // split while DIFF_PROFILE leaves MAX_PROFILE_OFFSET; a cancel keeps the marks made so far. False, nothing
    // changed, when PROFILE does not load.
    bool AutomarkProfile(VProgressInterface* progress);
    // Every inner mark moved to the least spread of DIFF_PROFILE between its neighbours.
    void OptimizeProfile(VProgressInterface* progress);
    // The marks become the element starts of the reference rides of the way in the database; VSimpleException
    // "В базе отсутствуют метки профиля." with the marks unchanged when there are none.
    void TransferMeasuredProfile(VIBDatabase& database, VProgressInterface* progress);
    // Every mark takes the PROFILE height at its frame.
    void AdjustProfileMarkHeights();
    // PROFILE_SLOPE_ELEMENT, APROX_PROFILE and DIFF_PROFILE from the marks; the result of the last.
    bool RebuildProfileSlopes();
    // The same after one mark changed: the derived profiles only around that mark.
    bool UpdateProfileSlopes(std::uint64_t markIndex);
    // No mark at the frame or within 5 m of it (mark n left out of the test for a move).
    bool CanPlaceProfileMark(std::uint64_t frame);
    bool CanMoveProfileMark(std::uint64_t frame, std::uint64_t n);

    // Source selection (VDataSetSources.cpp).
    std::int32_t FindAvailableWidthCode() const;

    // The frame record of frame i (below GetFrameCount) from the loaded series, for the processing chains
    // (VFrameRecordSource, which a chain over many frames keeps). Loads nothing: a code that is not loaded leaves
    // its slot as a new record has it.
    std::shared_ptr<VKespParameter> GetFrameRecord(const VAprinfo& aprinfo, std::uint64_t i);

    // Combined wear of the loaded or unloaded rail of curves (UNI_WEAR, UNI_WEAR_UNLOADED, SUM_WEAR), the wear of
    // the gauge correction, the reduced wear of a rail (side -1 or 1) and the gauge of the active channel
    // (VDataSetWear.cpp). Each is true at once when loaded; false, with the series' status text, when an input
    // is missing.
    bool LoadUniWear(bool unloaded, bool forcePpr);
    bool LoadWidthCorrectionWear();
    bool LoadReducedWear(std::int32_t side);
    bool LoadActiveWidth();

private:
    // Reads the series of the frame records and their start time.
    friend class VFrameRecordSource;

    // The ride's option set, the defaults until its block is loaded.
    VDetectOptions& RideOptions();

    // Rows of the situation and profile lists and of the profile computations: true when loaded; false with the
    // detail of the not-loaded text, or with keepText set when a failed input has left its own last error.
    bool LoadListRow(std::int32_t code, std::wstring& detail, bool& keepText);
    bool LoadProfileRow(std::int32_t code, std::wstring& detail, bool& keepText);
    // A zero line from its block.
    bool LoadZeroLineMember(std::int32_t code, std::wstring& detail);
    bool LoadSignalRow(std::int32_t code, std::wstring& detail, bool& keepText);
    bool LoadOverstepRow(std::int32_t code, std::wstring& detail, bool& keepText);
    // The plan irregularities, the horizontal accelerations and their overstep lists.
    bool LoadJaggyPlanRow(std::int32_t code, std::wstring& detail, bool& keepText);
    // Loads the inputs in order; at the first that fails gives false with keepText set (its own text stands).
    bool LoadInputs(std::initializer_list<std::int32_t> inputs, bool& keepText);
    bool UnloadOverstepMember(std::int32_t code);
    bool LoadStatistics(std::wstring& detail, bool& keepText);
    // The SDMI curvatures, the picture lists, the outside joints, the joint defects and the control areas.
    bool LoadDerivedRow(std::int32_t code, std::wstring& detail, bool& keepText);
    // The unbalanced acceleration of a train category, its model and its rate of change, and the climbing speed
    // (VDataSetAnpLoad.cpp).
    bool LoadAnpRow(std::int32_t code, std::uint16_t category, std::wstring& detail, bool& keepText);
    // MID_* and AWMA_* of the source channel.
    bool LoadMovingMean(std::int32_t code, std::int32_t source, bool& keepText);
    // Unloading, writing and copying of those members; false when the code is not one of them.
    bool UnloadListMember(std::int32_t code);
    bool WriteListMember(std::int32_t code, bool& written);
    bool CopyListMember(const VDataSet& source, std::int32_t code, bool& copied);
    // The status text of a list member; nothing for a code of another member.
    std::optional<std::wstring> GetListStatus(std::int32_t code) const;
    // Splits element i of the profile marks while its greatest deviation passes the offset, right part first;
    // false when cancelled.
    bool SplitProfileElement(VProgressInterface* progress, std::uint64_t element, double minLength, double maxOffset);
    // Mark n is left out of the test; n beyond the marks leaves none out.
    bool IsProfileMarkPlaceFree(std::uint64_t frame, std::uint64_t n);
    // The companion plan elements of the kind from the marks, and the ideal plan computed from them.
    void RebuildCompanionPlanElems(int kind);
    bool RebuildCompanionIdealPlan(int kind);
    bool LoadByRow(std::int32_t code, std::uint16_t category, std::wstring& detail);
    bool LoadMaskedFloat(std::int32_t code, std::wstring& detail);
    // Prepares the read ahead of every stored series of the codes that no Load has read yet and fetches them
    // on worker threads; the series that hold one go to the list.
    void ReadAhead(std::span<const std::int32_t> codes, std::vector<std::function<void()>>& drops);
    // Calls visit with the array that the code's row reads its one block into (the channels with or without fault
    // flags, the speed, the double, unsigned and GPS status series); nothing for other rows.
    template <class Visit> void VisitStoredSeries(std::int32_t code, Visit&& visit);
    // Whether the block of a series holds a record a frame (or none), by its header alone; the series' status
    // names the block otherwise.
    bool SeriesFitsFrames(std::int32_t code, std::wstring& status);
    bool LoadAxleBoxSum(std::int32_t code, std::wstring& detail);
    bool LoadFileAprinfo();
    // The working a-priori data after a database load: recorded as loaded, or the file copy when it failed.
    VAprinfo& TakeAprinfoOrFileCopy(bool loaded);
    bool LoadWear(std::int32_t code);
    bool LoadWayMarkers();
    bool LoadComplexJoints();
    bool LoadMarkerBinding();
    std::vector<std::int32_t> WearCurveSigns();
    void TakeRailWear(VParameter& result, std::uint64_t i, std::int32_t code);
    bool Fail(std::int32_t code, const std::wstring& detail);
    // Load of the code and the inputs it loads, with the refusal of one that met a lost block.
    bool LoadReachable(std::int32_t code, std::uint16_t category);
    // Whether the code's failure is that of a block in the file whose data cannot be taken (a damaged, cut or
    // inconsistent block), rather than of a block the ride does not have.
    bool IsLostBlock(std::int32_t code) const;
    // Whether the history takes a new entry (see AddHistory).
    bool HistoryTakes(const std::wstring& text);
    void RecordLoaded(std::int32_t code) { loadedCodes.emplace(code, false); }
    void TakeOrientationFromSpeed();
    // Marks ABS_COORD changed, and each coordinate-bound mark list that loads.
    void MarkCoordinateChanged();
    // Loads a parameter that a hand correction changes: VSimpleException of the lost block's text, or of the failed
    // load's, when it cannot be edited. RequireEdited loads the history it writes to as well.
    void RequireLoaded(std::int32_t code);
    void RequireEdited(std::int32_t code);
    // The frames of WriteInmFile written to the file at the path; false when a write fails.
    bool WriteInmFrames(const std::filesystem::path& temporary, VProgressInterface* progress);
    std::uint32_t GetBlockType(std::int32_t code) const;
    bool UnloadMember(std::int32_t code);
    bool WriteChanged(std::int32_t code);
    bool OpenTargetForSave(const std::wstring& path);
    // The header's frame count and way bounds from the coordinate, as far as the ride holds what gives them.
    void RefreshHeaderExtent();
    // Whether the header names a direction: a main-track ride.
    bool IsMainTrackHeader() const;
    // Whether a save would cut off the a-priori block of a main-track ride that the end of the file cuts short,
    // writing none in its place: the releases before this one refuse a main-track ride without the block.
    bool SaveCutsOffAprioriBlock() const;

    // Header fields by offset.
    std::wstring HeaderText(std::size_t offset, std::size_t size) const;
    void SetHeaderText(std::size_t offset, std::size_t size, const std::wstring& text);
    void SetShortWayText(const std::wstring& way);

    int openMode = 0;
    bool openCompleted = false;
    VAprinfoPart fileAprinfoPart = VAprinfoPart::Whole;
    std::array<std::uint8_t, VDataFileLayout::RideHeaderSize> header{};
    std::int32_t orientation = 0;
    VRideInfoFields headerAddon;

    VAbsCoordData absCoord;
    VDataSetBlocks corruptBlocks;
    VParameter speed;
    std::map<std::int32_t, VUlongParameter> corruptMasks;
    VAprinfo aprinfo;
    VAprinfo fileAprinfo;
    VTextParameter comment;
    VTextParameter optionsText;
    // The option set of the ride, made at its first use: its defaults table is large, and most openings (a list
    // reading a ride's header and counts) never ask for an option.
    std::unique_ptr<VDetectOptions> rideOptions;
    VHistory history;
    VOpMarkList opMarks;
    VMagZazorList magZazor;
    VSpalaMarkerList spalaMarkers;
    VPlan plan;
    VWayMarkerList wayMarkers;
    VWayMarkerCorrection markerCorrection;
    std::map<std::int32_t, VUgonList> ugonLists;
    std::map<std::int32_t, VZazorList> zazorLists;
    std::map<std::int32_t, std::shared_ptr<VParameter>> floatMap;
    // The fixed float series of GetParameter other than SPEED and the category maps.
    std::map<std::int32_t, std::unique_ptr<VParameter>> fixedSeries;
    std::map<std::uint16_t, std::shared_ptr<VAnpReal>> anpReal;
    std::map<std::uint16_t, std::shared_ptr<VAnpModel>> anpModel;
    std::map<std::uint16_t, std::shared_ptr<VPsiReal>> psiReal;
    std::map<std::int32_t, VDoubleParameter> doubleSeries;
    std::map<std::int32_t, VUlongParameter> ulongSeries;
    VUshortParameter gpsStatus;
    VTagTreeMember repairEstimation;
    std::unique_ptr<VDataSetLists> lists;
    std::unique_ptr<VDataSetOversteps> oversteps;
    // PICTURES, PPR_GRAPH, TRACKMEASURE, RA_PICTURES.
    std::map<std::int32_t, VPictureList> pictureLists;
    VFeatureMarkList raRailgap;
    VOverstepCorrectionList overstepCorrections;
    VComplexJointList complexJoints;
    VJointDefectList jointDefects;
    VControlAreaList controlAreas;
    VSwitchWearList switchWear;

    // Ride start time of the frame records, seconds since 1970; computed on the first record.
    std::optional<std::uint32_t> frameRecordStartTime;

    std::map<std::int32_t, bool> loadedCodes;
    std::set<std::int32_t> changedCodes;
    std::wstring lastError;
    // The text of the first lost block that the load under way met, itself or through the inputs it loaded: a
    // code made from a lost block is refused with that block's text instead of being computed without it, and so
    // is every code that loaded it. Empty outside a load that met none.
    std::wstring lossText;
    // Loads refused so far, the nested ones among them: tells a code's own failure from that of an input.
    std::uint64_t refusedLoads = 0;
};

using VDataSetPtr = std::shared_ptr<VDataSet>;
