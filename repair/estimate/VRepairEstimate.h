#pragma once

// The evaluation of one repair: the ride before the repair (optional) and the ride after it, both registered in the
// database, are loaded with the repair project applied to their a-priori data; the repaired range of the ride after
// is re-decoded when REPAIR_GEOMETRY_AFTER_REPAIR asks for it, its GRK maximal speeds are found, both areas are
// evaluated, the estimate document is written and the estimate is stored in the repair_ tables. A later ride about
// a year after the repair adds the СССП of its kilometres to the stored estimate.
//
// One request works in one transaction: the routines start it, a routine that fails leaves its error text, rolls
// the transaction back and returns false, an exception of a service rolls it back and passes on; only Commit, called
// after every routine of the request returned true, stores the work. An object destroyed with its transaction open
// rolls it back.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "baselib/folders/VFileName.h"
#include "baselib/progress/VProgressInterface.h"
#include "baselib/tagtree/VTagTree.h"
#include "calclib/aprinfo/VRepairProject.h"
#include "dblib/dblib/VIBTransaction.h"
#include "dblib/dblib/VIBTransactionGuard.h"
#include "repair/estimate/VRepairArea.h"
#include "repair/estimate/VRepairResultWriter.h"

class VDataSet;
class VIBDatabase;

// The re-decoding's folder of tape images: removed when the guard goes or takes another folder.
class VRecalcFolderGuard
{
public:
    VRecalcFolderGuard() = default;
    ~VRecalcFolderGuard();
    VRecalcFolderGuard(const VRecalcFolderGuard&) = delete;
    VRecalcFolderGuard& operator=(const VRecalcFolderGuard&) = delete;

    void Reset(const std::wstring& folder);

private:
    std::wstring folder;
};

class VRepairEstimate
{
public:
    // The progress windows of the run come from the factory; without one the run shows none.
    VRepairEstimate(boost::shared_ptr<VIBDatabase> database, std::int64_t projectId,
                    VProgressFactory createProgress = {});
    ~VRepairEstimate();
    VRepairEstimate(const VRepairEstimate&) = delete;
    VRepairEstimate& operator=(const VRepairEstimate&) = delete;

    // Evaluates the repair; an empty file before evaluates it without a ride before. False with the error text.
    // The transaction stays open for Commit.
    bool Run(const VFileName& before, const VFileName& after);
    // Stores the СССП of the project's kilometres of the ride a year after under the stored estimate, in the
    // transaction of Run when the same request ran it. False with the error text.
    bool EstimateYearAfter(const VFileName& yearAfter);
    // Ends a successful request: commits its rows, then stores the estimate document of Run in the ride file after
    // the repair. The reason when the ride file refused it (the rows stay committed), else empty.
    std::wstring Commit();

    // The project's design data into the a-priori data of the loaded ride; false with the prefix and the reason
    // as the error text, the transaction rolled back.
    bool LoadAprinfo(const std::shared_ptr<VDataSet>& ride, const std::wstring& prefix);
    // Re-decodes the project's range of the ride after the repair into the area, refills the project's kilometre
    // rows from it and writes "repair_project.html" into the re-decoding's result folder; false when the
    // re-decoding failed (the kilometre rows are kept then).
    bool RedecodeRepairArea(VRepairArea& area, const std::shared_ptr<VDataSet>& ride);
    // The maximal speeds of the project's kilometres by the main geometry, into the area.
    bool CalcGrkMaxSpeeds(VRepairArea& area, std::shared_ptr<VDataSet> ride);

    const std::wstring& GetError() const { return error; }
    // What a successful run could not evaluate and the user is to read with its result (a ride after without its
    // curve marking, a curve of it left out for want of its plan element); empty when everything was evaluated.
    const std::wstring& GetNotice() const { return notice; }
    const VRepairProject& GetProject() const { return project; }
    const VRepairArea& GetAreaBefore() const { return areaBefore; }
    const VRepairArea& GetAreaAfter() const { return areaAfter; }
    const VTagTree& GetDocument() const { return document; }
    // The most memory, in bytes, that the frame records of the GRK speed search may take beside those of the
    // re-decoding: a repaired range whose records fit runs the two side by side, a longer one runs them one after
    // the other, with the same results. 512 MiB unless set.
    void SetSideBySideRecordBytes(std::size_t bytes) { sideBySideRecordBytes = bytes; }

    // The result folder of the last re-decoding (the project page lies there); empty before one.
    const std::wstring& GetRedecodingResultFolder() const { return redecodingResultFolder; }
    const std::vector<VRepairAreaKm>& GetYearAfterKms() const { return yearAfterKms; }

private:
    // Progress line 0, a step of bar 0, a repaint and the same text in the program log.
    void Stage(const std::wstring& text);
    void StartTransaction();
    // Rolls the transaction back when it is active; false for the caller to return.
    bool Fail();
    bool Fail(const std::wstring& text);
    // The steps of Run and EstimateYearAfter; their callers roll back on an exception.
    bool RunSteps(const VFileName& before, const VFileName& after);
    bool YearAfterSteps(const VFileName& yearAfter);
    // The trail id of the ride; false, with "<ride> должен быть занесен в базу", when it has none.
    bool FindTrail(const VFileName& file, const std::wstring& ride, std::int64_t& trailId);
    // Opens the ride and loads its coordinates; false with the prefix and the data set's error.
    bool OpenRide(const VFileName& file, const std::wstring& prefix, std::shared_ptr<VDataSet>& ride);
    bool LoadRideBefore(const VFileName& file);
    bool LoadRideAfter(const VFileName& file);
    // Loads the codes as the stages of the named ride; a code of the optional ones that fails only logs its text
    // (empty: the ride's error).
    bool LoadParameters(VDataSet& ride, const std::wstring& name, const std::vector<std::int32_t>& codes,
                        const std::map<std::int32_t, std::wstring>& optional);
    bool LoadGauge(VDataSet& ride, const std::wstring& name);
    // The re-decoding of the repair area (when asked for) and the GRK speed search of the ride after: one after the
    // other, or the search on a thread of its own beside the re-decoding while both ranges' frame records fit the
    // memory set aside; a failure of either only logs.
    void RedecodeAndCalcGrkMaxSpeeds(bool redecode);
    void RedecodeAlone();
    void CalcGrkMaxSpeedsAlone();
    void RedecodeBesideGrkMaxSpeeds();
    // The estimate document and its page "_repair_estimate.html"; the block REPAIR_ESTIMATION of the ride after
    // waits for Commit.
    bool WriteEstimateDocument();
    bool StoreEstimate(bool withGeometry);
    // The curves of the ride after within the area after.
    bool WriteCurves();
    // The first and the end frame of the project's range in the ride.
    std::pair<std::uint64_t, std::uint64_t> ProjectFrames(VDataSet& ride) const;

    std::wstring error;
    std::wstring notice;
    VProgressFactory createProgress;
    std::unique_ptr<VProgressInterface> progress;
    VFileName fileBefore;
    VFileName fileAfter;
    VFileName fileYearAfter;
    std::shared_ptr<VDataSet> dataBefore;
    std::shared_ptr<VDataSet> dataAfter;
    std::shared_ptr<VDataSet> dataYearAfter;
    std::int64_t trailBefore = 0;
    std::int64_t trailAfter = 0;
    std::int64_t trailYearAfter = 0;
    boost::shared_ptr<VIBDatabase> database;
    VIBTransaction transaction;
    // The scope of the request's transaction: a request that does not reach its commit stores nothing.
    std::optional<VIBTransactionGuard> requestScope;
    std::int64_t projectId;
    VRepairProject project;
    VRepairArea areaBefore;
    VRepairArea areaAfter;
    // The estimate document of the last run.
    VTagTree document;
    // The document of a successful run is yet to be stored in the ride file after.
    bool documentToStore = false;
    std::vector<VRepairAreaKm> yearAfterKms;
    VRepairResultWriter writer;
    std::wstring redecodingResultFolder;
    VRecalcFolderGuard recalcFolder;
    std::size_t sideBySideRecordBytes = std::size_t{512} << 20;
};
