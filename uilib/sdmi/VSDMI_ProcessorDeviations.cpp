// The deviation files of the ГРК parts (deviations.csv from the ride's own oversteps, or from the repair
// estimate after repair works), the kilometre scores (kilometers.csv) and the passport zero lines (nullline.csv).

#include "uilib/sdmi/VSDMI_Processor.h"

#include <cmath>

#include "baselib/log/VProgramLog.h"
#include "baselib/tagtree/VTagTree.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/kmscore/VKmScoreSections.h"
#include "calclib/options/VExportOptions.h"
#include "calclib/overstep/KmInstruction.h"
#include "calclib/overstep/VKESPKmData.h"
#include "calclib/overstep/VOverstepCorrectionList.h"
#include "calclib/overstep/VOverstepSeverity.h"
#include "calclib/params/SharedConstants.h"
#include "calclib/situation/VSidewayList.h"
#include "uilib/sdmi/VSDMI_CSV.h"

namespace
{

// The overstep is on a bridge, or in the zone of an insulated joint (bits of the kind word).
constexpr std::uint32_t BRIDGE_BIT = 1u << 24;
// Occupies the bit above the bridge one, so the two are tested separately and one overstep can
// carry both flags. Bit 25 set alone gives the kind word 0x2000000.
constexpr std::uint32_t INSULATED_JOINT_BIT = 1u << 25;
// The correction that deletes an overstep.
constexpr std::int32_t CORRECTION_DELETION = 1;

// Root key of the repair estimate records in the tag tree. The record count sits directly under
// it, and the fields of each record are reached through MakeIndexedKey.
const wchar_t* const REPAIR_DEVIATIONS = L"grkfpo.deviations";

// An option counts as on only if its value matches "Да"; a value such as "1" or "true" leaves it
// off.
bool ExportOptionOn(const wchar_t* key)
{
    return VExportOptions::Instance().GetVar(key).ValueIs(L"Да");
}

// Belonging to one of the three sets is enough. Only the ride's own oversteps pass this filter;
// the rows of the repair estimate are not checked against it.
bool IsExportedType(VOverstepTypeCode type)
{
    return MAIN_SCORE_TYPES.contains(type) || CURVE_SCORE_TYPES.contains(type) || EXTRA_SCORE_TYPES.contains(type);
}

// A column name with its description, kept together because the name goes both into the heading of
// the file and into its description for the export.
struct VDeviationColumn
{
    const wchar_t* name;
    const wchar_t* description; // nullptr: none
};

// Columns 1 to 21 of deviations.csv; the position columns follow.
const std::vector<VDeviationColumn>& DeviationColumns()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The order is binding: WriteOverstepRow and WriteRepairRow print their values by
    // position, so a column added or moved here needs the same change in both.
    static const std::vector<VDeviationColumn> columns{
        {L"Direction", L"Направление/Станция"},
        {L"Way", L"Номер пути"},
        {L"km", L"Километр"},
        {L"m", L"Метр"},
        {L"dlen", L"Длина"},
        {L"dtype", L"Неисправность"},
        {L"pdcount", L"Количество"},
        {L"Step", L"Степень"},
        {L"pampl", L"Амплитуда"},
        {L"pspeedogr", L"Ограничение скорости"},
        {L"pthread", L"Нить"},
        {L"corr", L"Причина корректировки"},
        {L"Type_corr", nullptr},
        {L"OBall", L"Балл по отступлению"},
        {L"norma", L"Нормативное значение"},
        {L"ismost", L"1, если расположен на мосту"},
        {L"isstr", L"1, если расположен на стрелке"},
        {L"isstk", L"1, если расположен в зоне изостыка"},
        {L"iskriv", L"1, если расположен на кривой"},
        {L"panp", L"Динамическое ускорение"},
        {L"img", nullptr},
    };
    return columns;
}

void WriteDeviationsHeader(VSDMI_CSV& csv)
{
    // A separator follows each name, the last one included, so the position headings can be
    // appended without a leading semicolon.
    for (const VDeviationColumn& column : DeviationColumns())
        csv << column.name << L";";
    csv << L"Lat;Lon;Alt\n";
}

void DescribeDeviations(VSDMI_ExportContext& context)
{
    context.AddFile(L"deviations.csv", L"Отступления ГРК", L"deviations");
    // Walks the same list as the heading, which keeps both in the same order. A column without a
    // description gets an empty text, so the null pointer is never passed on.
    for (const VDeviationColumn& column : DeviationColumns())
        context.AddColumn(column.name, column.description != nullptr ? column.description : L"");
    context.AddLatLonAltColumns();
}

// The separator is part of the returned text, so callers must not add another one after it.
const wchar_t* Flag(bool on)
{
    return on ? L"1;" : L"0;";
}

// One row of the ride's own evaluation at the middle of the overstep.
void WriteOverstepRow(VSDMI_CSV& csv, VDataSet& dataSet, const VOverstepAnalysis& overstep, bool forceGapScore)
{
    VAprinfo& aprinfo = dataSet.GetAprinfo();
    // Kilometre, metre, curve flag and GPS position are all taken at this one point. An overstep
    // that starts at 1000 and is 4 long is placed at 1002, while the length column still shows 4.
    const double middle = overstep.GetStart() + overstep.GetLength() * 0.5;
    const VWayCoord place = aprinfo.GetWayCoord(middle);
    const int type = overstep.GetTypeCode();
    // The name from the processor's table goes first; the overstep's own type text fills the
    // column when the table gives an empty name.
    const std::wstring& name = VSDMI_Processor::GetDeviationTypeName(type);
    const bool restricts = overstep.HasRestriction();
    const bool excluded = overstep.IsExcluded();
    // Prints columns 1 to 12. Without a restriction the speed column holds "-/-" rather than
    // nothing, while the correction reason stays empty unless the overstep is excluded.
    csv << SdmiCsvText(dataSet.GetDirectionCodeText()) << L";" << SdmiCsvText(dataSet.GetWayName()) << L";" << place.km
        << L";" << FormatSdmi("%0.0f", place.m) << L";" << overstep.GetLength() << L";"
        << SdmiCsvText(name.empty() ? overstep.GetTypeText() : name) << L";"
        << static_cast<unsigned>(overstep.GetAmount()) << L";" << overstep.GetDegreeText() << L";"
        << FormatSdmi("%.1f", overstep.GetValue()) << L";"
        << (restricts ? FormatSpeedsForExport(overstep.GetRestrictionSpeeds()) : std::wstring(L"-/-")) << L";"
        << SdmiOverstepSideText(overstep.GetSide()) << L";"
        << (excluded ? SdmiCsvText(overstep.GetExclusionReason()) : std::wstring()) << L";";
    // Both branches fill the same two columns, Type_corr and OBall. With the option on, a gap type
    // gets the mark "?" and a fixed score: 50 if it restricts the speed, 20 if not. Its own
    // exclusion mark and penalty are then not printed.
    if (forceGapScore && GAP_TYPES.contains(static_cast<VOverstepTypeCode>(type)))
        csv << L"?;" << (restricts ? L"50" : L"20") << L";";
    else
        csv << (excluded ? GetExclusionMark(overstep) : std::wstring()) << L";" << overstep.GetPenaltyText() << L";";
    // The curve flag already ends with a semicolon, so the two that follow leave panp and img
    // empty and keep the coordinates under their headings.
    csv << FormatSdmi("%.2f", overstep.GetNorma()) << L";" << Flag((overstep.GetKind() & BRIDGE_BIT) != 0)
        << Flag(overstep.HasComment(L"стр.", false)) << Flag((overstep.GetKind() & INSULATED_JOINT_BIT) != 0)
        << Flag(aprinfo.IsInPlanCurve(middle)) << L";;" << FormatLatLonAlt(dataSet.GetGpsAtCoord(middle), false)
        << L"\n";
}

// A stored coordinate of a repair record: "%.6f", "0" when the record lacks it.
std::wstring StoredPosition(const VTagTree& tree, const std::wstring& key)
{
    return tree.Contains(key) ? FormatSdmi("%.6f", tree.GetDouble(key, 0)) : std::wstring(L"0");
}

// One row of a repair estimate record, its values as stored.
void WriteRepairRow(VSDMI_CSV& csv, const VTagTree& tree, std::uint64_t i, std::int64_t code)
{
    // These helpers bind the record index, so the code below names fields only. The optional one
    // leaves the column empty when the record lacks the field.
    const auto key = [&](const wchar_t* field) { return MakeIndexedKey(REPAIR_DEVIATIONS, i, field); };
    const auto text = [&](const wchar_t* field) { return SdmiCsvText(tree.GetString(key(field), L"")); };
    const auto optional = [&](const wchar_t* field) { return tree.Contains(key(field)) ? text(field) : L""; };
    const std::wstring& name = VSDMI_Processor::GetDeviationTypeName(static_cast<std::int32_t>(code));
    // The values must follow the column order of WriteOverstepRow, since both kinds of row share
    // one heading. A missing number is printed as 0, except for the score: without OBall its
    // column stays empty, which keeps "no score" apart from a score of 0.
    csv << text(L"Direction") << L";" << text(L"way") << L";" << tree.GetInt(key(L"km"), 0) << L";"
        << FormatSdmi("%0.0f", tree.GetDouble(key(L"m"), 0)) << L";"
        << FormatSdmi("%0.0f", tree.GetDouble(key(L"dlen"), 0)) << L";" << (name.empty() ? text(L"dtype") : name)
        << L";" << tree.GetInt(key(L"pdcount"), 0) << L";" << text(L"Step") << L";"
        << FormatSdmi("%.1f", tree.GetDouble(key(L"pampl"), 0)) << L";" << tree.GetSpeeds(key(L"pspeedogr")).ToText()
        << L";" << SdmiOverstepSideText(tree.GetInt(key(L"pthread"), 0)) << L";" << optional(L"corr") << L";"
        << optional(L"Type_corr") << L";"
        << (tree.Contains(key(L"OBall")) ? std::to_wstring(tree.GetInt(key(L"OBall"), 0)) : std::wstring()) << L";"
        << FormatSdmi("%.2f", tree.GetDouble(key(L"norma"), 0)) << L";";
    for (const wchar_t* flag : {L"ismost", L"isstr", L"isstk", L"iskriv"})
        csv << tree.GetInt(key(flag), 0) << L";";
    // As in the ride's own rows, panp and img stay empty. The longitude is read from the field
    // Long, though the heading of its column is Lon.
    csv << L";;" << StoredPosition(tree, key(L"Lat")) << L";" << StoredPosition(tree, key(L"Long")) << L";"
        << StoredPosition(tree, key(L"Alt")) << L"\n";
}

// Pairs the zero line records of one parameter with the text for the Ntype column. The records are
// held by value; the type points to a string literal.
struct VZeroLineList
{
    std::vector<VAprinfoZLRecord> records;
    const wchar_t* type;
};

} // namespace

void VSDMI_Processor::WriteDeviationsCsv()
{
    VSDMI_CSV csv(stagingFolder + L"deviations.csv");
    CheckSdmiFileCreated(csv, L"deviations.csv");
    WriteDeviationsHeader(csv);
    VOverstepCorrectionList& list = dataSet->GetOverstepCorrectionList();
    // Has to run before the loop, which goes through the same entries and prints their exclusion
    // state, reason and mark.
    if (hasSideways)
        dataSet->GetSidewayList().ExcludeOversteps(list.GetEntries(), dataSet->GetAbsCoord());
    const bool ignoreUnsupported = ExportOptionOn(L"SDMI_DEVIATIONS_IGNORE_UNSUPPORTED_BY_SDMI");
    const bool forceGapScore = ExportOptionOn(L"SDMI_DEVIATIONS_FORCE_BALL_FOR_ZAZOR_25_30");
    for (const VOverstepAnalysisPtr& overstep : list.GetEntries())
    {
        // Four kinds of entry are dropped: records with a non-zero number in the row, types
        // outside the exported sets, types missing from deviationTypes when the option asks for
        // it, and oversteps deleted by a correction. Other excluded oversteps stay and show their
        // reason.
        const int type = overstep->GetTypeCode();
        if (overstep->GetNumberInRow() != 0 || !IsExportedType(static_cast<VOverstepTypeCode>(type)) ||
            (ignoreUnsupported && !deviationTypes.contains(type)) ||
            overstep->GetCorrectionKind() == CORRECTION_DELETION)
            continue;
        WriteOverstepRow(csv, *dataSet, *overstep, forceGapScore);
    }
    csv.close();
    // Registered only after the file is closed, so a listed file has all its rows written.
    stagedFiles.push_back(L"deviations.csv");
    DescribeDeviations(context);
}

void VSDMI_Processor::WriteDeviationsCsvFpo()
{
    VSDMI_CSV csv(stagingFolder + L"deviations.csv");
    CheckSdmiFileCreated(csv, L"deviations.csv (ФПО)");
    WriteDeviationsHeader(csv);
    const bool ignoreUnsupported = ExportOptionOn(L"SDMI_DEVIATIONS_IGNORE_UNSUPPORTED_BY_SDMI");
    const VTagTree& tree = dataSet->GetRepairEstimation().tree;
    // A missing count reads as 0 and gives a file with the heading alone. The loop counter is
    // signed like the count, so a negative count also yields no rows instead of turning into a
    // huge unsigned number.
    const std::int64_t count = tree.GetInt(std::wstring(REPAIR_DEVIATIONS) + L".recCount", 0);
    for (std::int64_t i = 0; i < count; ++i)
    {
        const auto record = static_cast<std::uint64_t>(i);
        const std::int64_t code = tree.GetInt(MakeIndexedKey(REPAIR_DEVIATIONS, record, L"dcode"), 0);
        if (ignoreUnsupported && !deviationTypes.contains(static_cast<std::int32_t>(code)))
            continue;
        WriteRepairRow(csv, tree, record, code);
    }
    csv.close();
    stagedFiles.push_back(L"deviations.csv");
    DescribeDeviations(context);
}

void VSDMI_Processor::WriteKilometers()
{
    VSDMI_CSV csv(stagingFolder + L"kilometers.csv");
    CheckSdmiFileCreated(csv, L"kilometers.csv");
    csv << L"Direction;Way;Km;mn;mk;Npch;Npchu;Npd;Npdb;B_val;ozen;speedogr\n";
    const VOverstepCorrectionList& oversteps = dataSet->GetOverstepCorrectionList();
    VAprinfo& aprinfo = dataSet->GetAprinfo();
    // Making the table installs the ride's situation as the process-wide one, which the table reads; it stays.
    VKmScoreSections sections(aprinfo, oversteps.GetInstruction());
    // The order matters: the sections are built first, then the oversteps are added, and only then
    // are the rows read, because score, rating and speeds come from the filled table.
    sections.Build(dataSet->GetAbsCoord(), aprinfo, dataSet->GetSidewayList());
    // A measured record behind a correction is superseded by its current version.
    for (const VOverstepAnalysisPtr& overstep : oversteps.GetEntries())
        if (overstep->GetNumberInRow() == 0)
            sections.AddOverstep(overstep);
    const std::wstring direction = SdmiCsvText(dataSet->GetDirectionCodeText());
    const std::wstring way = SdmiCsvText(dataSet->GetWayName());
    for (std::size_t i = 0; i < sections.GetCount(); ++i)
    {
        const VKmResultRow& row = sections.GetRow(i);
        // The end metre is derived from start and length: a section that starts at metre 200 and
        // is 300 long gets mn 200 and mk 500.
        const float end = row.aprinfoKm.start_m + row.aprinfoKm.len;
        csv << direction << L";" << way << L";" << row.km << L";" << FormatSdmi("%0.0f", row.aprinfoKm.start_m) << L";"
            << FormatSdmi("%0.0f", end) << L";" << SdmiCsvText(row.distanceName) << L";" << row.pchu << L";" << row.pd
            << L";" << row.pdb << L";" << row.kmData.GetKmScore() << L";" << GetRatingLetter(row.kmData.GetKmRating())
            << L";" << row.kmData.GetRestrictionSpeeds().ToShortText() << L"\n";
    }
    csv.close();
    stagedFiles.push_back(L"kilometers.csv");
    context.AddFile(L"kilometers.csv", L"Балловая оценка", L"kilometers");
    context.AddColumn(L"Direction", L"Направление/Станция");
    context.AddColumn(L"Way", L"Номер пути");
    context.AddColumn(L"Km", L"Километр");
    context.AddColumn(L"mn", L"Метр начала");
    context.AddColumn(L"mk", L"Метр конца");
    context.AddColumn(L"Npch", L"ПЧ");
    context.AddColumn(L"Npchu", L"ПЧУ");
    context.AddColumn(L"Npd", L"ПД");
    context.AddColumn(L"Npdb", L"ПДБ");
    context.AddColumn(L"B_val", L"Балловая оценка");
    context.AddColumn(L"ozen", L"Качественная оценка");
    context.AddColumn(L"speedogr", L"Уст. скорость");
}

void VSDMI_Processor::WriteNullLine()
{
    VSDMI_CSV csv(stagingFolder + L"nullline.csv");
    CheckSdmiFileCreated(csv, L"nullline.csv");
    csv << L"Direction;Way;Km_beg;M_beg;Km_end;M_end;Val_beg;Val_end;Ntype;Lat;Lon;Alt\n";
    const std::wstring direction = SdmiCsvText(dataSet->GetDirectionCodeText());
    const std::wstring way = SdmiCsvText(dataSet->GetWayName());
    // The passport stored with the ride, not the one the export may have loaded since.
    const VAprinfo& stored = dataSet->GetFileAprinfo();
    const std::vector<VZeroLineList> lists{{stored.GetAllPassportLevelLines(), L"Уровень"},
                                           {stored.GetAllPassportPlanLines(), L"Шаблон"},
                                           {stored.GetAllPassportRichLines(), L"Рихтовка"}};
    // The three lists go into one file one after another, so rows are ordered along the way within
    // a type, not across the whole file.
    for (const VZeroLineList& list : lists)
    {
        for (const VAprinfoZLRecord& record : list.records)
        {
            // Tested on the record's absolute coordinates before any conversion, and applied
            // whether or not a repair range is set.
            if (TouchesSideway(record.base, record.end))
                continue;
            const VWayCoord start = stored.GetWayCoord(record.base);
            const VWayCoord end = stored.GetWayCoord(record.end);
            // The records lie in the order of the way: the first one that starts beyond the repair ends the list.
            if (repair.set)
            {
                // Records that only touch the range are kept. With a repair from km 12 m 500 to km
                // 14 m 200, a record ending at km 12 m 400 is skipped, while one ending at m 500
                // is written.
                if (end.km < repair.startKm || (end.km == repair.startKm && repair.startM > end.m))
                    continue;
                // With the same range, a start at km 14 m 200 is still written and one at m 201
                // stops the loop. The break leaves only the current list; the next parameter
                // starts from its own first record.
                if (start.km > repair.endKm || (start.km == repair.endKm && start.m > repair.endM))
                    break;
            }
            // Start and end are converted with the stored passport, and the start is turned back
            // into an absolute coordinate with that same passport before the GPS lookup. Mixing in
            // the other passport could shift the position against the printed kilometre and metre.
            csv << direction << L";" << way << L";" << start.km << L";" << std::lround(start.m) << L";" << end.km
                << L";" << std::lround(end.m) << L";" << FormatSdmi("%0.2f", record.value_base) << L";"
                << FormatSdmi("%0.2f", record.value_end) << L";" << list.type << L";"
                << FormatLatLonAlt(dataSet->GetGpsAtCoord(stored.GetAbsCoord(start)), false) << L"\n";
        }
    }
    csv.close();
    stagedFiles.push_back(L"nullline.csv");
    context.AddFile(L"nullline.csv", L"Нулевая линия", L"nullline");
    context.AddColumn(L"Direction", L"Направление/Станция");
    context.AddColumn(L"Way", L"Номер пути");
    context.AddColumn(L"Km_beg", L"Километр начала участка");
    context.AddColumn(L"M_beg", L"Метр начала участка");
    context.AddColumn(L"Km_end", L"Километр конца участка");
    context.AddColumn(L"M_end", L"Метр конца участка");
    context.AddColumn(L"Val_beg", L"Значение нулевой линии в начале участка");
    context.AddColumn(L"Val_end", L"Значение нулевой линии в конце участка");
    context.AddColumn(L"NType", L"Тип параметра");
    context.AddLatLonAltColumns();
}
