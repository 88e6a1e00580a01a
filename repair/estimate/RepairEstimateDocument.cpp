// The repair estimate document: its top-level keys, the order and selection of its sections, their record counts,
// the HTML page and the storing in the ride file.

#include "repair/estimate/RepairEstimateDocument.h"

#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "baselib/tagtree/VTagTree.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/kmscore/VKmScoreSections.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/overstep/VBasicOverstep.h"
#include "calclib/situation/VCurve.h"
#include "calclib/situation/VCurveList.h"
#include "repair/estimate/RepairCurveRows.h"
#include "repair/estimate/RepairDocumentTables.h"
#include "repair/estimate/VRepairArea.h"

namespace
{

// Each name is both the start of its rows' keys and the start of its record count key, so renaming
// one moves the whole section for whoever reads the document.
const std::wstring DEVIATIONS = L"grkfpo.deviations";
const std::wstring KILOMETERS = L"grkfpo.kilometers";
const std::wstring TAPE_PICTURES = L"grkfpo.tapedup";
const std::wstring CURVES = L"ctrfpo.curvestable";
const std::wstring CURVE_ELEMENTS = L"ctrfpo.element";
const std::wstring CURVE_PICKETS = L"ctrfpo.picket";
const std::wstring CURVE_WEAR_SECTIONS = L"ctrfpo.wearsections";

// Written for a count of 0 as well, so a section without rows still shows up, for example as
// "ctrfpo.picket.recCount" with 0.
void WriteRecordCount(VTagTree& document, const std::wstring& section, std::uint64_t count)
{
    document.SetInt(section + L".recCount", static_cast<std::int64_t>(count));
}

// The range is held in absolute coordinates; the a-priori data turns its two ends into kilometre
// and metre.
void WriteRange(VTagTree& document, const VAprinfo& aprinfo, const VRange& range)
{
    const VWayCoord start = aprinfo.GetWayCoord(range.begin);
    const VWayCoord end = aprinfo.GetWayCoord(range.end);
    document.SetInt(L"repair.start.km", start.km);
    document.SetDouble(L"repair.start.m", start.m);
    document.SetInt(L"repair.end.km", end.km);
    document.SetDouble(L"repair.end.m", end.m);
}

void WriteOptions(VTagTree& document, const VRepairDocumentOptions& options)
{
    document.SetInt(L"repair.options.recalculate", options.recalculate ? 1 : 0);
    // The key has always said 2880.
    document.SetInt(L"repair.options.enable_2880", options.enable2888 ? 1 : 0);
    document.SetInt(L"repair.options.coord_delta", options.coordDelta);
}

// The oversteps of the re-decoding inside the repaired range, each written and handed to the scoring; then the
// kilometre sections of the scoring that overlap the range.
void WriteGeometry(VTagTree& document, VDataSet& ride, const VRepairArea& area)
{
    const VAprinfo& aprinfo = ride.GetAprinfo();
    VKmScoreSections scoring(aprinfo, ride.GetOverstepCorrectionList().GetInstruction());
    // The sections have to be built before oversteps are added to them, and all oversteps have to
    // be added before the rows are read below.
    scoring.Build(ride.GetAbsCoord(), aprinfo, ride.GetSidewayList());

    std::uint64_t deviations = 0;
    for (const boost::shared_ptr<VBasicOverstep>& overstep : area.redecodedOversteps)
    {
        // The filter governs the scoring as well as the rows: a kilometre that lies partly outside
        // the range is scored without its oversteps out there.
        if (!area.range.Contains(overstep->GetCoord()))
            continue;
        WriteRepairDeviationRow(document, DEVIATIONS, aprinfo, *overstep, deviations);
        scoring.AddOverstep(overstep);
    }
    WriteRecordCount(document, DEVIATIONS, deviations);

    std::uint64_t kilometers = 0;
    for (std::size_t i = 0; i < scoring.GetCount(); ++i)
    {
        const VKmResultRow& row = scoring.GetRow(i);
        // An overlap is enough, and the row then describes the whole section, not the cut. The
        // separate counter leaves no gap in the row numbers for sections passed over.
        if (row.range.Intersection(area.range).IsValid())
            WriteRepairKmRow(document, KILOMETERS, aprinfo, row, kilometers);
    }
    WriteRecordCount(document, KILOMETERS, kilometers);
}

// Each picture under its kilometre; a later picture of the same kilometre replaces the earlier one, the count
// counts both. The pictures are handed over.
void WriteTapePictures(VTagTree& document, std::vector<VPicture>& pictures)
{
    // The dpp member holds the kilometre here and becomes the last piece of the key. Pictures with
    // 12, 12 and 13 leave two keys and a count of 3.
    for (const VPicture& picture : pictures)
        document.SetPicture(TAPE_PICTURES + L"." + std::to_wstring(picture.dpp), picture);
    // The count must be taken before the list is cleared.
    WriteRecordCount(document, TAPE_PICTURES, pictures.size());
    pictures.clear();
}

using VCurveRowsWriter = bool (*)(VTagTree&, const std::wstring&, std::shared_ptr<VDataSet>, std::uint64_t,
                                  std::uint64_t&);

// The rows of every curve of the marking whose extent over its plan and level marks overlaps the range.
void WriteCurveSection(VTagTree& document, const std::wstring& section, VCurveRowsWriter writeRows,
                       const std::shared_ptr<VDataSet>& ride, const VRange& range)
{
    // Position is the index in the whole curve list, rows the number within the section. If curves
    // 4 and 5 alone overlap the range, the curve table gets rows 0 and 1 with the ids 4 and 5. A
    // writer may add several rows for one curve or none.
    VDataSet& data = *ride;
    const VCurveList& curves = data.GetCurveList(PRM_CURVE_MARKS);
    std::uint64_t rows = 0;
    for (std::uint64_t position = 0; position < curves.GetCount(); ++position)
    {
        const VCurve& curve = curves.GetItem(position);
        const VRange extent(curve.GetMarkAbsCoord(data, 2, 0, -1), curve.GetMarkAbsCoord(data, 2, 3, -1));
        if (extent.Intersection(range).IsValid())
            writeRows(document, section, ride, position, rows);
    }
    WriteRecordCount(document, section, rows);
}

} // namespace

// A flag is on when its variable equals "Да"; another value leaves it off. The coordinate delta is
// kept as text in the options and converted here.
VRepairDocumentOptions VRepairDocumentOptions::FromSettings()
{
    const VCalcOptions& calc = VCalcOptions::Instance();
    VRepairDocumentOptions options;
    options.recalculate = calc.GetVar(L"REPAIR_GEOMETRY_AFTER_REPAIR").ValueIs(L"Да");
    options.enable2888 = calc.GetVar(L"ENABLE_REPAIR_2888").ValueIs(L"Да");
    options.coordDelta = TextToInt(calc.GetVar(L"REPAIR_COORD_DELTA").GetValue());
    return options;
}

// The tree is emptied first, so no key of an earlier document survives. The input is changed: its
// tape pictures are gone afterwards, and a second call with the same input would write a tape
// section with count 0. An error from a row writer passes through and leaves the document partly
// written.
void WriteRepairEstimateDocument(VTagTree& document, VRepairDocumentInput& input)
{
    document.Clear();
    VDataSet& ride = *input.ride;
    const VRange range = input.area.range;
    WriteRange(document, ride.GetAprinfo(), range);
    WriteOptions(document, input.options);
    WriteGeometry(document, ride, input.area);
    WriteTapePictures(document, input.area.redecodedPictures);
    // The four curve sections use the same range test, so they cover the same curves and can be
    // joined by "id".
    WriteCurveSection(document, CURVES, &WriteRepairCurveRow, input.ride, range);
    WriteCurveSection(document, CURVE_ELEMENTS, &WriteRepairCurveElementRows, input.ride, range);
    WriteCurveSection(document, CURVE_PICKETS, &WriteRepairPicketRows, input.ride, range);
    WriteCurveSection(document, CURVE_WEAR_SECTIONS, &WriteRepairWearSectionRows, input.ride, range);
}

// The name depends on the folder and the ride's file name alone, so writing the page again for the
// same ride aims at the same file.
VFileName RepairEstimatePageName(const VFileName& reportFolder, const std::wstring& rideFile)
{
    VFileName page(reportFolder, VFileName(rideFile).GetName());
    page.SetExtension(L"_repair_estimate.html");
    return page;
}

// An empty result means success; otherwise it is a message for the user with the page's path and
// the reason that SaveHtml put into refusal.
std::wstring WriteRepairEstimateHtml(const VTagTree& document, const VFileName& reportFolder, const VDataSet& ride)
{
    const std::wstring page = RepairEstimatePageName(reportFolder, ride.GetFileName()).GetFullName();
    std::wstring refusal;
    if (!document.SaveHtml(page, L"Оценка ремонта", std::wstring(), VTagDumpForm::HtmlTable, &refusal))
        return L"Не удалось записать файл " + page + L": " + refusal;
    return std::wstring();
}

// Returns an empty text on success, else the reason. The estimate is put into the ride and marked
// as changed before saving, so it stays in the ride's memory even when the saving fails. The tree
// is copied, and the caller keeps its own.
std::wstring StoreRepairEstimateInRide(const VTagTree& document, VDataSet& ride)
{
    // Copied before the save, for the message at the end.
    const std::wstring file = ride.GetFileName();
    VTagTreeMember& stored = ride.GetRepairEstimation();
    stored.tree = document;
    stored.loaded = true;
    ride.MarkChanged(PRM_REPAIR_ESTIMATION);
    // Saving opens the file for writing and opens it for reading again afterwards; a file that opens for neither
    // raises the file layer's error.
    try
    {
        if (!ride.Save(std::wstring()))
            return ride.GetLastError();
    }
    catch (const VException& error)
    {
        // The file layer's error becomes a returned text like the other failures; exceptions of
        // other types pass through to the caller.
        return error.GetText();
    }
    // A save can report success and still leave the ride closed for reading, so this is checked
    // separately.
    if (!ride.IsOpen())
        return L"Не удалось открыть файл для чтения (" + file + L")";
    return std::wstring();
}
