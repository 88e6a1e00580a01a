/*
 * Writes one HTML table with two rows for each joint of a ride, left rail above right. The export
 * opens the ride, loads the passport and then the joint list, and stops at the first step that
 * fails with the page's message. WriteJointRows sets the cells that both rails share and calls
 * WriteKindCells and WriteEvaluationCells for each side. The column order is fixed in
 * WriteTableHead and repeated by these cell writers, so they have to be changed together.
 */
#include "uilib/htmlexport/JointExport.h"

#include "baselib/tagtree/HtmlPage.h"
#include "baselib/types/Directions.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/aprinfo/VAprinfoDbLoader.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/joints/VComplexJoint.h"
#include "uilib/htmlexport/VHtmlExport.h"

namespace
{
// The side codes that VComplexJoint's methods and SideText take.
constexpr std::int32_t Left = -1;
constexpr std::int32_t Right = 1;

void WriteTableHead(VTextFileWriter& page)
{
    // The head has 25 columns: twelve single ones, two for the step and eleven for the defects.
    // The second row names only the last 13, as the first twelve span both rows.
    const wchar_t* const lines[] = {
        L"<table><thead>",
        L"<tr><th rowspan=2>Тип шпал</th><th rowspan=2>коорд (БПД)</th><th rowspan=2>нить</th>",
        L"<th rowspan=2>коорд</th><th rowspan=2>тип стыка</th><th rowspan=2>тип накладки</th>"
        L"<th rowspan=2>тип скрепл</th><th rowspan=2>зазор (мм)</th><th rowspan=2>отступл (мм/м)</th>"
        L"<th rowspan=2>просадка (мм/м)</th><th rowspan=2>накл</th><th rowspan=2>темп</th>"
        L"<th colspan=2>ступенька</th><th colspan=11>дефекты</th>",
        L"</tr>",
        L"<tr><th>гор</th><th>верт</th><th>деф накл</th><th>отст болтов</th><th>выплеск бал</th>"
        L"<th>отст/нег эл скреп</th><th>отст/нег подкл</th><th>нег шпал</th><th>разверн шпал</th>"
        L"<th>нед/изб к-во балласта</th><th>невскр стык</th><th>смятие гол рел</th><th>раз-упр осн</th></tr>",
        L"</thead><tbody>",
    };
    for (const wchar_t* line : lines)
    {
        page << line;
        page.WriteLineEnds(1);
    }
    page.WriteLineEnds(1);
}

// The value and the length of an overstep at the joint, "-" without one.
void WriteOverstepCell(VTextFileWriter& page, const VOverstepAnalysis* overstep)
{
    // A value of 4 over a length of 20 prints as "4/20". The dash keeps the cell in place, so the
    // columns after it do not shift.
    if (overstep != nullptr)
        page << L"<td>" << overstep->GetValue() << L"/" << overstep->GetLength() << L"</td>";
    else
        page << HtmlTd(L"-");
}

// A count or a step, "-" when it is negative (not determined).
template <class T> void WriteCountCell(VTextFileWriter& page, T value)
{
    // Zero is a determined result and prints as 0; only values below zero become a dash.
    if (value < 0)
        page << HtmlTd(L"-");
    else
        page << L"<td>" << value << L"</td>";
}

// Columns 5 to 8: the kinds and the gap of a measured side.
void WriteKindCells(VTextFileWriter& page, const VComplexJoint& joint, std::int32_t sideCode)
{
    // An unmeasured side still gets four cells, as many as the branch below writes, so that the
    // evaluation cells start at column 9.
    if (!joint.HasSide(sideCode))
    {
        page << L"<td>-</td><td>-</td><td>-</td><td>-</td>";
        return;
    }
    const VJointSide& side = joint.GetSide(sideCode);
    page << HtmlTd(GetJointKindName(side.jointKind)) << HtmlTd(GetJointBarKindName(side.jointBarKind))
         << HtmlTd(GetFasteningTypeName(side.fasteningKind)) << L"<td>" << side.GetRoundedGap() << L"</td>";
}

// Columns 9 to 25, written whether or not the side was measured.
void WriteEvaluationCells(VTextFileWriter& page, const VComplexJoint& joint, std::int32_t sideCode)
{
    const VJointSide& side = joint.GetSide(sideCode);
    // Each getter is called only after its Has check, and a null pointer makes WriteOverstepCell
    // print the dash.
    WriteOverstepCell(page, joint.HasMark(sideCode) ? &joint.GetGapEvaluation(sideCode) : nullptr);
    WriteOverstepCell(page, joint.HasEvaluation(sideCode) ? &joint.GetEvaluation(sideCode) : nullptr);
    // The dash stands both for a joint bar without a mark and for a mark that is not set.
    page << HtmlTd(joint.HasJointBarMark(sideCode) && joint.GetJointBarMark(sideCode) ? L"+" : L"-");
    page << L"<td>" << GetMarkTemperature(side) << L"</td>";
    WriteCountCell(page, side.horizontalStep);
    WriteCountCell(page, side.verticalStep);
    // The counts go out in the order of the head's defect columns, and the head tells what each
    // means to the reader: snow_joint, for one, stands under "невскр стык".
    const VJointDefects& defects = joint.GetSideResult(sideCode);
    for (std::int32_t count :
         {defects.broken_bootstraps, defects.lost_bolts, defects.ballast_splash, defects.lost_bond, defects.lost_lining,
          defects.bad_joints, defects.rotated_joints, defects.insuff_excess_ballast, defects.snow_joint,
          defects.deformed_head, defects.diff_elasticity})
        WriteCountCell(page, count);
}

std::wstring PassportCoordText(const VWayCoord& coord)
{
    // Kilometre 0 with metre 0 counts as no passport coordinate and leaves the cell empty, while 0
    // km 5 m is printed.
    return coord.km == 0 && coord.m == 0 ? std::wstring() : FormatWayCoord(coord);
}

void WriteJointRows(VTextFileWriter& page, const VComplexJoint& joint)
{
    const VWayCoord& left = joint.GetSide(Left).wayCoord;
    const VWayCoord& right = joint.GetSide(Right).wayCoord;
    // Only kilometre and metre are compared. When they agree, the left row's coordinate cell spans
    // both rows.
    const bool sameCoord = left.km == right.km && left.m == right.m;

    page << L"<tr>" << L"<td rowspan=2>" << GetSleeperTypeName(joint.GetCrossTieType()) << L"</td>" << L"<td rowspan=2>"
         << PassportCoordText(joint.GetAprCoord()) << L"</td>" << HtmlTd(SideText(Left))
         << (sameCoord ? L"<td rowspan=2>" : L"<td>") << FormatWayCoord(left) << L"</td>";
    WriteKindCells(page, joint, Left);
    page.WriteLineEnds(1);
    WriteEvaluationCells(page, joint, Left);
    page.WriteLineEnds(1);
    page << L"</tr>";

    page << L"<tr>" << HtmlTd(SideText(Right));
    // With equal coordinates this cell must be left out: the left row's cell already fills its
    // place, and a second one would push the right row one column too far.
    if (!sameCoord)
        page << HtmlTd(FormatWayCoord(right));
    WriteKindCells(page, joint, Right);
    WriteEvaluationCells(page, joint, Right);
    page << L"</tr>";
    page.WriteLineEnds(2);
}
} // namespace

std::wstring ExportJointEstimateHtml(const VFileName& ride, const VFileName& report,
                                     const boost::shared_ptr<VIBDatabase>& database)
{
    VHtmlExport statement(L"Экспорт комплексной оценки стыка в таблицу HTML", 1, L"Подготовка файла");
    // The passport is loaded only once the ride is open, and here, unlike in the impulse
    // statements, a failure to load it ends the export.
    if (!statement.Open(ride) || !statement.LoadAprinfo(VAprinfoSource::DatabaseOnly, database))
        return statement.GetResult();
    statement.SetMessage(L"Подготовка данных");
    if (!statement.LoadRequired(PRM_COMPLEX_JOINTS, L""))
        return statement.GetResult();

    const VComplexJointList& joints = statement.GetData().GetComplexJointList();
    VTextFileWriter& page = statement.GetPage();
    // The title's eighth letter is the Latin "c", as the statement has always been named.
    statement.WriteHead(L"Комплекcная оценка стыка");
    statement.WriteRideDate();
    statement.WriteRideBounds(VBoundsEnd::BreakParagraph);
    WriteTableHead(page);
    // A ride with an empty joint list gives a saved page with the table's head and no rows.
    for (const VComplexJoint& joint : joints.joints)
        WriteJointRows(page, joint);
    return statement.CloseTableAndSave(report);
}
