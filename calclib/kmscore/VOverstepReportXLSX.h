#pragma once

// The Excel reports of a ride: its oversteps ("<base>_oversteps.xlsx"), its control-section results
// ("<base>_control.xlsx") and its kilometre summary ("<base>_km.xlsx"). Kilometres are gathered while the ride
// is processed; the three workbooks are written by Write, or when the object is destroyed without it, also after
// a processing error, so that what was processed is kept. A workbook that cannot be written whole is not saved;
// its error is logged, returned by Write, and does not stop the others.

#include <cstdint>
#include <deque>
#include <string>

#include "baselib/dataflow/VDataProcessor.h"
#include "calclib/kmscore/VKESPKmProcessor.h"

// One row of the kilometre workbook.
struct VKmReportRow
{
    std::int32_t km = 0;
    double checkedFraction = 0;
    double checkedLength = 0;
    std::int32_t mainScore = 0;
    std::int32_t curveScore = 0;
    std::int32_t extraScore = 0;
    std::wstring speeds;
    std::wstring restrictions;
    std::wstring rating;
    std::wstring comment;
};

// The oversteps the overstep workbook lists, the control-section results and their standard deviations.
const VTypeCodeSet& ReportOverstepKinds();
const VTypeCodeSet& ControlOverstepKinds();
const VTypeCodeSet& DeviationPercentKinds();

class VOverstepReportXLSX : public VDataIn<VKESPKmDataPtr>
{
public:
    // The base name comes from the ride: path separators and ".." in it are replaced, so the files stay in the
    // folder.
    VOverstepReportXLSX(const std::wstring& folder, const std::wstring& baseName);
    VOverstepReportXLSX(const VOverstepReportXLSX&) = delete;
    VOverstepReportXLSX& operator=(const VOverstepReportXLSX&) = delete;
    // Writes the workbooks unless Write did; never throws.
    ~VOverstepReportXLSX() override;

    // Writes the overstep, control and kilometre workbooks; the errors of those not saved, one a line,
    // empty when all three were saved. Never throws.
    std::wstring Write();

    void Put(const VKESPKmDataPtr& km) override;

    // The path of one of the workbooks, "oversteps", "control" or "km".
    std::wstring GetPath(const std::wstring& kind) const;

private:
    void WriteOverstepsWorkbook();
    void WriteControlWorkbook();
    void WriteKmWorkbook();

    std::deque<VBasicOverstepPtr> reportOversteps;
    std::deque<VBasicOverstepPtr> controlOversteps;
    std::deque<VKmReportRow> rows;
    std::wstring folder;
    std::wstring baseName;
    bool written = false;
};
