/*
 * Builds the list of page sections and writes the HTML tables of the record lists behind them.
 * MakeSections pairs an anchor and an index text with a writer closure and a flag that says
 * whether the section appears; it writes nothing itself. When a closure is run, it usually goes
 * through WriteTableHead, WriteRows and WriteTableEnd, with a filter for the records and a
 * function for the cells of one row. The closures hold references to the VAprinfo container, so it
 * must outlive the sections. The cell, heading and table frame helpers of aprinfo_html are defined
 * here too.
 */
#include "calclib/aprinfo/VAprinfoHtml.h"

#include "baselib/strlib/VTextFileWriter.h"
#include "baselib/tagtree/HtmlPage.h"
#include "baselib/types/Directions.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <ios>
#include <iterator>
#include <limits>

using namespace aprinfo_html;

namespace
{

constexpr const wchar_t* CELL = L"<td>";
constexpr const wchar_t* LEFT_CELL = L"<td class=left>";
constexpr const wchar_t* CELL_END = L"</td>";

void RowStart(VTextFileWriter& writer)
{
    writer << L"<tr>";
}

void RowEnd(VTextFileWriter& writer)
{
    writer << L"</tr>";
    writer.WriteLineEnds(1);
}

// The value goes out unescaped, which lets ready markup such as a non-breaking space entity
// through. Free text from the data belongs in WriteTextCell or WriteLeftTextCell instead.
template <class V> void WriteCell(VTextFileWriter& writer, const V& value)
{
    writer << CELL << value << CELL_END;
}

// Drops the fraction instead of rounding: 24.9 is shown as 24 and -0.6 as 0.
void WriteTruncatedCell(VTextFileWriter& writer, double value)
{
    WriteCell(writer, Truncated(value));
}

// Fills two columns, begin and end, so a table that calls this needs those two headings at the
// same place in its head.
void WriteRangeCells(VTextFileWriter& writer, const VAprinfo& aprinfo, const VAprinfoBasicRecord& record)
{
    WriteWayCoordCell(writer, aprinfo, record.base);
    WriteWayCoordCell(writer, aprinfo, record.end);
}

// A table of the records that keep() accepts, one row of cells() each, in list order.
template <class T, class Keep, class Cells>
void WriteRows(VTextFileWriter& writer, const VAprinfoParameter<T>& list, Keep keep, Cells cells)
{
    for (const T& record : list.GetRecords())
    {
        // A rejected record leaves no empty row, and cells() runs only for accepted records, so it
        // need not repeat the test.
        if (!keep(record))
            continue;
        RowStart(writer);
        // cells() writes whole cells with their tags, in the order of the headings; the row tags
        // and the line end come from here.
        cells(record);
        RowEnd(writer);
    }
}

// For lists whose records are shown without a test of their own.
const auto EVERY = [](const auto&) { return true; };
// Needs a record type with an isThere field; records with 0 there stay in the list but are not
// shown.
const auto PRESENT = [](const auto& record) { return record.isThere != 0; };

// Begin, end and one value cell per record.
template <class T, class Keep, class Value>
void WriteRangeTable(VTextFileWriter& writer, const VAprinfo& aprinfo, const VAprinfoParameter<T>& list,
                     const wchar_t* heading, Keep keep, Value value)
{
    WriteTableHead(writer, {L"Начало", L"Конец", heading});
    // The cell tags are written around value(), so value() puts out only the content. It may write
    // nothing, which leaves an empty cell and keeps the columns in place.
    WriteRows(writer, list, keep,
              [&](const T& record)
              {
                  WriteRangeCells(writer, aprinfo, record);
                  writer << CELL;
                  value(record);
                  writer << CELL_END;
              });
    WriteTableEnd(writer);
}

std::wstring DateText(const VDateTime& date)
{
    // A null date becomes a dash here, so the formatter is called only for a date that is set.
    return date.IsNull() ? L"-" : date.FormatDotDate();
}

// The texts of the sleeper type codes of the track database.
std::wstring SleeperTypeName(std::int32_t code)
{
    static const wchar_t* const names[] = {
        L"ЖБ (до 96)",
        L"ЖБ",
        L"Дерев.",
        L"Дерев. сост.",
        L"Метал.",
        L"Брусья м/д",
        L"Брусья м/жб",
        L"Метал. поперечины",
        L"Брусья п. дерев.",
        L"Брусья п. дерев. клееные",
        L"Плиты и блоки жб для пути",
        L"Плиты безбал. мост. полотна",
        L"Плиты жб стрел.",
        L"Брусья п. жб",
        L"Шпалы жб пж.",
        L"Комб. решётка",
        L"ЖБ (до 2005)",
    };
    // Codes start at 1 and the array at 0: code 1 gives names[0] and code 17, the last, names[16].
    // Code 0, negative codes and codes from 18 on get the text for an incorrect value. The
    // position in the array is the code, so a new name can only be appended; inserting one would
    // shift the names after it.
    if (code < 1 || code > static_cast<std::int32_t>(std::size(names)))
        return L"Некорректное значение";
    return names[code - 1];
}

// The page's own text for a kind it does not know.
std::wstring SleeperKindName(std::int32_t kind)
{
    // The range is tested first, so SpalaKindText is asked only for the kinds 0 to 3.
    return kind >= 0 && kind <= 3 ? SpalaKindText(kind) : L"???";
}

std::wstring WayClassName(std::int32_t value)
{
    static const wchar_t* const names[] = {L"Первый", L"Второй", L"Третий", L"Четвертый", L"Пятый"};
    // Class 1 is names[0] and class 5 is names[4]; other numbers, 0 included, count as not given.
    // The bound 5 is written out and must change together with the array.
    if (value < 1 || value > 5)
        return L"Не указано";
    return names[value - 1];
}

std::wstring SwitchDirectionText(std::int32_t dir)
{
    switch (dir)
    {
    case -1:
        return L"по ходу пикетажа";
    case 0:
        return L"не определено";
    case 1:
        return L"против хода пикетажа";
    // An unknown direction gives an empty text and so an empty cell, unlike 0, which is shown as
    // undefined.
    default:
        return {};
    }
}

// A code with the name the data give it: "-" for code 0, the code alone without a name.
std::wstring CodeWithName(std::int32_t code, const std::wstring& name)
{
    if (code == 0)
        return L"-";
    if (name.empty())
        return std::to_wstring(code);
    // The name is escaped here, so the result is ready for a cell and must not be escaped again.
    // Code 17 with the name "Север" gives "Север (17)".
    return HtmlEscape(name) + L" (" + std::to_wstring(code) + L")";
}

// Shows only the kilometres that are not standard, with their length, the reasons in the middle
// column and the absolute bounds. The reasons are a start other than metre 1, pickets of unusual
// length and an empty picket list.
void WriteKmTable(VTextFileWriter& writer, const VAprinfo& aprinfo)
{
    WriteTableHead(writer, {L"Номер км", L"Длина", L"Нест. пикеты", L"Начало абс.", L"Конец абс."});
    const auto picketLines = [&](const VAprinfoKmRecord& km)
    {
        for (const VAprinfoPkRecord& pk : km.pk)
        {
            // A picket of 100 m is regular, and a length of -100 counts the same. A picket 3 of 87
            // m gives the line "пк3: 87 м".
            if (pk.len != 100 && pk.len != -100)
                writer << L"пк" << pk.pk << L": " << pk.len << L" м<br>";
        }
    };
    WriteRows(
        writer, aprinfo.kmList, [](const VAprinfoKmRecord& km) { return !km.IsStandard(); },
        [&](const VAprinfoKmRecord& km)
        {
            WriteCell(writer, km.km);
            WriteTruncatedCell(writer, km.len);
            writer << LEFT_CELL;
            // A kilometre of zero length skips the notes on its start and on an empty picket list.
            // The space entity keeps its cell from being empty when no picket line follows.
            if (km.len == 0)
            {
                writer << L"&nbsp;";
                picketLines(km);
            }
            else
            {
                // Metre 1 is the regular start, so only another start is worth a line.
                if (km.start_m != 1)
                    writer << L"Начало: " << Truncated(km.start_m) << L" м<br>";
                if (km.pk.empty())
                    writer << L"<i>Список пикетов пуст</i>";
                else
                    picketLines(km);
            }
            writer << CELL_END;
            WriteTruncatedCell(writer, km.base);
            WriteTruncatedCell(writer, km.end);
        });
    WriteTableEnd(writer);
}

void WriteStationTable(VTextFileWriter& writer, const VAprinfo& aprinfo)
{
    const auto& records = aprinfo.pntList.GetRecords();
    // When begin, axis and end are equal for all present stations, the three coordinate columns
    // would repeat one value, and the table shrinks to the axis alone. Absent records do not
    // count, since they get no row. One present station with a real extent is enough for the wide
    // form.
    const bool points = std::all_of(records.begin(), records.end(),
                                    [](const VAprinfoPntRecord& pnt)
                                    { return pnt.isThere == 0 || (pnt.base == pnt.axis && pnt.axis == pnt.end); });
    if (points)
        WriteTableHead(writer, {L"Ось", L"Станция"});
    else
        WriteTableHead(writer, {L"Начало", L"Ось", L"Конец", L"Станция"});
    WriteRows(writer, aprinfo.pntList, PRESENT,
              [&](const VAprinfoPntRecord& pnt)
              {
                  // The same flag chose the head, so rows and headings keep the same number of
                  // columns.
                  if (!points)
                      WriteWayCoordCell(writer, aprinfo, pnt.base);
                  WriteWayCoordCell(writer, aprinfo, pnt.axis);
                  if (!points)
                      WriteWayCoordCell(writer, aprinfo, pnt.end);
                  writer << LEFT_CELL << HtmlEscape(pnt.name);
                  // A code of 0 or below is treated as not given and leaves the name alone.
                  if (pnt.code > 0)
                      writer << L" (" << pnt.code << L")";
                  writer << CELL_END;
              });
    WriteTableEnd(writer);
}

void WritePchTable(VTextFileWriter& writer, const VAprinfo& aprinfo)
{
    WriteTableHead(writer,
                   {L"Начало", L"Конец", L"Дистанция", L"НОД", L"Дорога", L"Версия БД ЕКАСУИ", L"Код пути ЕКАСУИ"});
    WriteRows(writer, aprinfo.pchList, EVERY,
              [&](const VAprinfoDistRecord& pch)
              {
                  WriteRangeCells(writer, aprinfo, pch);
                  writer << LEFT_CELL << HtmlEscape(pch.GetFullName()) << L" (" << HtmlEscape(pch.pchName) << L")"
                         << CELL_END;
                  // CodeWithName returns text that is already escaped, so it goes into the cell
                  // directly.
                  writer << LEFT_CELL << CodeWithName(pch.nodCode, pch.nodName) << CELL_END;
                  writer << LEFT_CELL << CodeWithName(pch.roadCode, pch.roadName) << CELL_END;
                  WriteTextCell(writer, pch.ekasuiVer);
                  std::wstring wayCode;
                  // The way code is looked up by the road code written as text. Without a road
                  // code there is nothing to look up; that case and a lookup that finds nothing
                  // both end as a dash.
                  if (pch.roadCode != 0)
                      wayCode = aprinfo.GetEkasuiCode(std::to_wstring(pch.roadCode));
                  WriteLeftTextCell(writer, wayCode.empty() ? std::wstring(L"-") : wayCode);
              });
    WriteTableEnd(writer);
}

void WriteDivisionTable(VTextFileWriter& writer, const VAprinfo& aprinfo)
{
    const auto& records = aprinfo.divisionList.GetRecords();
    // The ПДБ column appears only if at least one present division has such a code. The test skips
    // absent records, because they get no row and would otherwise open a column with no content.
    const bool withPdb = std::any_of(records.begin(), records.end(),
                                     [](const VAprinfoDivisionRecord& division)
                                     { return division.isThere != 0 && !division.pdbCode.empty(); });
    if (withPdb)
        WriteTableHead(writer, {L"Начало", L"Конец", L"ПЧ", L"ПЧУ", L"ПД", L"ПДБ"});
    else
        WriteTableHead(writer, {L"Начало", L"Конец", L"ПЧ", L"ПЧУ", L"ПД"});
    // Code and person share one cell, the person on a second line; without a person no line break
    // is written. Both are escaped here, so callers pass the raw texts.
    const auto codeCell = [&](const std::wstring& code, const std::wstring& person)
    {
        writer << LEFT_CELL << HtmlEscape(code);
        if (!person.empty())
            writer << L"<br>" << HtmlEscape(person);
        writer << CELL_END;
    };
    WriteRows(writer, aprinfo.divisionList, PRESENT,
              [&](const VAprinfoDivisionRecord& division)
              {
                  WriteRangeCells(writer, aprinfo, division);
                  writer << LEFT_CELL << HtmlEscape(division.GetPchFullName());
                  if (!division.pchName.empty())
                      writer << L" (" << HtmlEscape(division.pchName) << L")";
                  if (!division.pchFio.empty())
                      writer << L"<br>" << HtmlEscape(division.pchFio);
                  writer << CELL_END;
                  codeCell(division.pchuCode, division.pchuFio);
                  codeCell(division.pdCode, division.pdFio);
                  // Must follow the same flag as the head above, or this row would have one cell
                  // more or fewer than the headings.
                  if (withPdb)
                      codeCell(division.pdbCode, division.pdbFio);
              });
    WriteTableEnd(writer);
}

// Writes the line above the speed table that names where the ordered speeds come from. Status 0
// says that no such speeds are set and so goes without the source caption.
void WriteSpeedSource(VTextFileWriter& writer, const VAprinfo& aprinfo)
{
    constexpr const wchar_t* source = L"<b>Источник скоростей по приказу:</b> ";
    switch (aprinfo.speedStatus)
    {
    case 0:
        writer << L"Скорости по приказу не установлены<br>";
        break;
    case 1:
        writer << source << L"база ВЕЛТА<br>";
        break;
    case 2:
        writer << source << L"база ДИ<br>";
        break;
    case 3:
        writer << source << L"файл измерений<br>";
        break;
    case 4:
        writer << source << L"проектные даннные ремонта<br>";
        break;
    case 5:
        writer << source << L"проектные скорости<br>";
        break;
    default:
        // An unknown status writes nothing at all, not even the line end.
        return;
    }
    writer.WriteLineEnds(1);
    // The description of project speeds is the project's own markup, made by the program with the
    // database's texts escaped.
    if (aprinfo.speedStatus == 4)
        writer << aprinfo.speedDescription;
}

void WriteSpeedTable(VTextFileWriter& writer, const VAprinfo& aprinfo)
{
    // The source line comes before the table is opened, because loose text does not belong between
    // table rows.
    WriteSpeedSource(writer, aprinfo);
    WriteRangeTable(writer, aprinfo, aprinfo.speedList, L"Скорость", EVERY,
                    [&](const VAprinfoSpeedRecord& speed) { writer << speed.spd.ToText(); });
}

void WriteTempSpeedTable(VTextFileWriter& writer, const VAprinfo& aprinfo)
{
    WriteTableHead(writer, {L"Начало", L"Конец", L"Скорость", L"Причина (ID)", L"Дата начала", L"Дата окончания"});
    // The filter looks at the speed alone: a restriction for which HasPassFreightSpeed() is false
    // is left out whatever its dates are.
    WriteRows(
        writer, aprinfo.speedTmpList,
        [](const VAprinfoTempSpeedRecord& speed) { return speed.spd.HasPassFreightSpeed(); },
        [&](const VAprinfoTempSpeedRecord& speed)
        {
            WriteRangeCells(writer, aprinfo, speed);
            WriteCell(writer, speed.spd.ToText());
            // The full reason comes first, then the short one in parentheses and the numeric id in
            // brackets. The two texts are escaped; the id is a number and needs no escaping.
            writer << CELL << HtmlEscape(speed.reason_full) << L" (" << HtmlEscape(speed.reason_short) << L") [id="
                   << speed.reason_id << L"]" << CELL_END;
            // DateText is used because a restriction may lack a start or an end; the missing date
            // is shown as a dash.
            WriteCell(writer, DateText(speed.time_start));
            WriteCell(writer, DateText(speed.time_end));
        });
    WriteTableEnd(writer);
}

void WriteLineClassTable(VTextFileWriter& writer, const VAprinfo& aprinfo)
{
    WriteTableHead(writer, {L"Начало", L"Конец", L"Класс линии", L"Специализация линии"});
    WriteRows(writer, aprinfo.lineClassList, EVERY,
              [&](const VAprinfoLineClassRecord& line)
              {
                  WriteRangeCells(writer, aprinfo, line);
                  // The description is followed by the code it came with, so that a record can be
                  // matched with the data even if its description is empty.
                  writer << CELL << HtmlEscape(line.descr_line_class) << L" [id=" << line.value_line_class << L"]"
                         << CELL_END;
                  writer << CELL << HtmlEscape(line.descr_line_spec) << L" [" << HtmlEscape(line.descr_line_spec_short)
                         << L"; id=" << line.value_line_spec << L"]" << CELL_END;
              });
    WriteTableEnd(writer);
}

void WriteStructureTable(VTextFileWriter& writer, const VAprinfo& aprinfo,
                         const VAprinfoParameter<VAprinfoIndexRecord>& list, const wchar_t* name)
{
    // Serves bridges and tunnels alike; name is the word for the structure. Value 0 means nothing
    // stands there and gives no row. Value 1 is the structure with its length, so a bridge from
    // 1200.0 to 1285.6 gives "Мост (85 м)". Value 2 is the guard zone, and another value leaves
    // the status cell empty.
    WriteRangeTable(
        writer, aprinfo, list, L"Статус", [](const VAprinfoIndexRecord& record) { return record.value != 0; },
        [&](const VAprinfoIndexRecord& record)
        {
            if (record.value == 1)
                writer << name << L" (" << Truncated(record.end - record.base) << L" м)";
            else if (record.value == 2)
                writer << L"Охранная зона";
        });
}

void WriteProfileTable(VTextFileWriter& writer, const VAprinfo& aprinfo)
{
    WriteTableHead(writer, {L"Координата", L"Отметка"});
    WriteRows(writer, aprinfo.profList, EVERY,
              [&](const VAprinfoProfLabel& mark)
              {
                  WriteWayCoordCell(writer, aprinfo, mark.coord);
                  // The mark is shown in whole units, cut toward zero: 153.87 becomes 153.
                  WriteTruncatedCell(writer, mark.value);
              });
    WriteTableEnd(writer);
}

void WriteCrossingTable(VTextFileWriter& writer, const VAprinfo& aprinfo)
{
    WriteTableHead(writer, {L"Координата", L"Название", L"Сторона", L"Длина"});
    WriteRows(writer, aprinfo.crossingList, EVERY,
              [&](const VAprinfoCrossing& crossing)
              {
                  WriteWayCoordCell(writer, aprinfo, crossing.coord);
                  WriteTextCell(writer, crossing.name);
                  WriteCell(writer, SideShortText(crossing.side));
                  WriteTruncatedCell(writer, crossing.len);
              });
    WriteTableEnd(writer);
}

void WriteSwitchTable(VTextFileWriter& writer, const VAprinfo& aprinfo)
{
    WriteTableHead(writer, {L"Начало", L"Конец", L"Длина", L"Сторона", L"Ориентация", L"К-та остряка",
                            L"К-та крестовины", L"Марка крестовины", L"Номер", L"UID"});
    // A coordinate of 0 or below stands for a point that is not known and is shown as a dash.
    // Otherwise the absolute coordinate is converted as in the other cells.
    const auto pointCell = [&](double coord)
    {
        writer << CELL;
        if (coord > 0)
            WriteWayCoord(writer, aprinfo, coord);
        else
            writer << L"-";
        writer << CELL_END;
    };
    WriteRows(writer, aprinfo.switchList, PRESENT,
              [&](const VAprinfoSwitchRecord& sw)
              {
                  WriteRangeCells(writer, aprinfo, sw);
                  // The length is computed from the bounds, not read from the record: a switch
                  // from 3400.2 to 3431.9 gives 31.
                  WriteTruncatedCell(writer, sw.end - sw.base);
                  WriteCell(writer, SideText(sw.side));
                  WriteCell(writer, SwitchDirectionText(sw.dir));
                  pointCell(sw.o);
                  pointCell(sw.x);
                  WriteTextCell(writer, sw.cross_mark);
                  WriteTextCell(writer, sw.num);
                  // The largest 32-bit value, 4294967295, is the mark for a missing identifier and
                  // is shown as a dash.
                  if (sw.uid == std::numeric_limits<std::uint32_t>::max())
                      WriteCell(writer, L"-");
                  else
                      WriteCell(writer, static_cast<std::int32_t>(sw.uid));
              });
    WriteTableEnd(writer);
}

void WriteWobTable(VTextFileWriter& writer, const VAprinfo& aprinfo, const VAprinfoParameter<VAprinfoWobRecord>& list)
{
    WriteTableHead(writer, {L"Начало", L"Конец", L"Номер плети", L"Число меток"});
    WriteRows(writer, list, PRESENT,
              [&](const VAprinfoWobRecord& wob)
              {
                  WriteRangeCells(writer, aprinfo, wob);
                  WriteTextCell(writer, wob.num);
                  // Only the number of labels is shown, not the labels themselves; a string
                  // without labels gives 0.
                  WriteCell(writer, wob.labels.size());
              });
    WriteTableEnd(writer);
}

void WriteSpalaTable(VTextFileWriter& writer, const VAprinfo& aprinfo)
{
    WriteTableHead(writer, {L"Начало", L"Конец", L"Тип шпал", L"Тип шпал (ориг.)"});
    WriteRows(writer, aprinfo.spalaList, EVERY,
              [&](const VAprinfoSpalaRecord& spala)
              {
                  WriteRangeCells(writer, aprinfo, spala);
                  // The two columns come from two fields: value holds the general kind, 0 to 3,
                  // and value_original the detailed code, 1 to 17. Each has its own fallback text,
                  // so one can be readable while the other is not.
                  WriteCell(writer, SleeperKindName(spala.value));
                  WriteCell(writer, SleeperTypeName(spala.value_original));
              });
    WriteTableEnd(writer);
}

void WriteRepairTable(VTextFileWriter& writer, const VAprinfo& aprinfo)
{
    WriteTableHead(writer, {L"Коорд. начала", L"Коорд. конца", L"Дата начала", L"Дата конца", L"Тип ремонта"});
    WriteRows(writer, aprinfo.repairList, PRESENT,
              [&](const VAprinfoRepairRecord& repair)
              {
                  WriteRangeCells(writer, aprinfo, repair);
                  WriteCell(writer, repair.start_date.FormatDotDate());
                  WriteCell(writer, repair.end_date.FormatDotDate());
                  WriteLeftTextCell(writer, repair.type_descr);
              });
    WriteTableEnd(writer);
}

void WriteTestrunTable(VTextFileWriter& writer, const VAprinfo& aprinfo)
{
    WriteTableHead(writer, {L"Начало", L"Конец", L"Дата начала", L"Дата конца", L"Тип машины", L"Скорость"});
    WriteRows(
        writer, aprinfo.testrunList, PRESENT,
        [&](const VAprinfoTestrunRecord& run)
        {
            WriteRangeCells(writer, aprinfo, run);
            WriteCell(writer, run.date_start.FormatDotDate());
            WriteCell(writer, run.date_end.FormatDotDate());
            // The position in the array is the machine code. Code 0 gives a non-breaking space,
            // which is markup and therefore has to go through WriteCell; WriteTextCell would
            // escape it and show the entity as text.
            static const wchar_t* const machines[] = {L"&nbsp;", L"ВПО", L"ВПО или ВПР", L"ВПО+ВПР", L"ВПО+ВПР+ДСП"};
            // An unknown machine code writes no cell, as the page always did.
            if (run.machine >= 0 && run.machine < static_cast<std::int32_t>(std::size(machines)))
                WriteCell(writer, machines[run.machine]);
            WriteCell(writer, run.spd.ToText());
        });
    WriteTableEnd(writer);
}

void WriteChamJointTable(VTextFileWriter& writer, const VAprinfo& aprinfo)
{
    WriteTableHead(writer, {L"Начало", L"Конец", L"Тип"});
    // A value of 0 means that there is no joint device at this place, so the record is dropped.
    WriteRows(
        writer, aprinfo.chamJointList, [](const VAprinfoChamJointRecord& joint) { return joint.value != 0; },
        [&](const VAprinfoChamJointRecord& joint)
        {
            // The two coordinates are written by hand because these cells carry no left class,
            // which WriteRangeCells would add.
            writer << CELL;
            WriteWayCoord(writer, aprinfo, joint.base);
            writer << CELL_END << CELL;
            WriteWayCoord(writer, aprinfo, joint.end);
            writer << CELL_END;
            WriteCell(writer, joint.GetText());
        });
    WriteTableEnd(writer);
}

// Works for a record type that has a coord field, and so does not depend on the begin and end of
// the range records.
template <class T>
void WriteCoordTable(VTextFileWriter& writer, const VAprinfo& aprinfo, const VAprinfoParameter<T>& list)
{
    WriteTableHead(writer, {L"Координата"});
    WriteRows(writer, list, EVERY, [&](const T& label) { WriteWayCoordCell(writer, aprinfo, label.coord); });
    WriteTableEnd(writer);
}

void WriteChrouteTable(VTextFileWriter& writer, const VAprinfo& aprinfo)
{
    WriteTableHead(writer, {L"Координата"});
    // The first exit point only opens the list.
    const auto& records = aprinfo.chrouteList.GetRecords();
    // The loop starts at 1, so three records give two rows. With fewer than two records it does
    // not run; i + 1 or size() - 1 is avoided, so an empty list cannot wrap the unsigned size.
    for (std::size_t i = 1; i < records.size(); ++i)
    {
        RowStart(writer);
        WriteWayCoordCell(writer, aprinfo, records[i].base);
        RowEnd(writer);
    }
    WriteTableEnd(writer);
}

void WriteTrafficTable(VTextFileWriter& writer, const VAprinfo& aprinfo)
{
    WriteTableHead(writer, {L"Начало", L"Конец", L"Грузонапряженность,<br>млн.т.бр."});
    WriteRows(writer, aprinfo.trafficList, EVERY,
              [&](const VAprinfoTrafficRecord& traffic)
              {
                  WriteRangeCells(writer, aprinfo, traffic);
                  // The format is set before the value is written, so that 12.5 appears as 12.50.
                  writer << std::fixed << std::setprecision(2);
                  WriteCell(writer, traffic.traffic);
              });
    WriteTableEnd(writer);
}

void WriteRfidTable(VTextFileWriter& writer, const VAprinfo& aprinfo)
{
    writer << L"<table><thead><tr><th>Координата<th>Имя</th></tr></thead><tbody>";
    writer.WriteLineEnds(1);
    WriteRows(writer, aprinfo.rfidList, EVERY,
              [&](const VAprinfoRFID& rfid)
              {
                  WriteWayCoordCell(writer, aprinfo, rfid.coord);
                  WriteTextCell(writer, rfid.name);
              });
    WriteTableEnd(writer);
}

void WriteGnssTable(VTextFileWriter& writer, const VAprinfo& aprinfo)
{
    WriteTableHead(writer, {L"Координата", L"Широта", L"Минута шир", L"D шир", L"Долгота", L"Минута долг", L"D долг",
                            L"Высота, м"});
    WriteRows(writer, aprinfo.gnssList, EVERY,
              [&](const VAprinfoGNSSLabel& label)
              {
                  WriteWayCoordCell(writer, aprinfo, label.coord);
                  // Six decimals are set after the way coordinate and before the numbers; the
                  // altitude below is written with them too.
                  writer << std::fixed << std::setprecision(6);
                  // One pass per coordinate writes three cells: the value, the value from
                  // RoundToMinute and the difference. Two passes with the way coordinate and the
                  // altitude make the eight columns of the head.
                  for (const double degrees : {label.latitude, label.longitude})
                  {
                      const double minute = RoundToMinute(degrees);
                      WriteCell(writer, degrees);
                      WriteCell(writer, minute);
                      // Rounded value minus measured value, so the difference is positive where
                      // rounding went up.
                      WriteCell(writer, minute - degrees);
                  }
                  WriteCell(writer, label.altitude);
              });
    WriteTableEnd(writer);
}

// The fixed texts of one kind of control section. They are pointers to literals, so copying the
// struct is cheap and the copies stay valid.
struct VCheckSectionKind
{
    // The key under which VAprinfo::checkSections holds the records of this kind.
    std::int32_t type;
    const wchar_t* anchor;
    // Kept apart from the heading because the wording differs for some kinds, for example 2 and 3.
    const wchar_t* indexText;
    const wchar_t* heading;
};

// The order here is the order on the page and is not the order of the type numbers: type 1 comes
// before type 0. Records are found by type, so entries can be moved without breaking the lookup.
// Anchors must stay unique, since the page jumps by them.
constexpr VCheckSectionKind CHECK_SECTION_KINDS[] = {
    {1, L"ctrlareaswidth", L"Контрольные участки по ШК", L"Контрольные участки по ШК"},
    {0, L"ctrlareaslevel", L"Контрольные участки по возвышению", L"Контрольные участки по возвышению"},
    {2, L"ctrlareascl", L"Контрольные участки по левому наклону головки рельса",
     L"Контрольные участки по наклону левого рельса"},
    {3, L"ctrlareascr", L"Контрольные участки по правому наклону головки рельса",
     L"Контрольные участки по наклону правого рельса"},
    {4, L"ctrlareasrwl", L"Контрольные участки по ширине головки левого рельса",
     L"Контрольные участки по ширине головки левого рельса"},
    {5, L"ctrlareasrwr", L"Контрольные участки по ширине головки правого рельса",
     L"Контрольные участки по ширине головки правого рельса"},
    {6, L"ctrlareaswxl", L"Контрольные участки по наружнему износу левого рельса",
     L"Контрольные участки по наружнему износу левого рельса"},
    {7, L"ctrlareaswxr", L"Контрольные участки по наружнему износу правого рельса",
     L"Контрольные участки по наружнему износу правого рельса"},
    {8, L"ctrlareasbal", L"Контрольные участки по плечу балластной призмы, левому",
     L"Контрольные участки по плечу балластной призмы, левой"},
    {9, L"ctrlareasbar", L"Контрольные участки по плечу балластной призмы, правому",
     L"Контрольные участки по плечу балластной призмы, правой"},
    {10, L"ctrlareasbd", L"Контрольные участки по заполнению балластных ящиков",
     L"Контрольные участки по заполнению балластных ящиков"},
};

} // namespace

std::int64_t aprinfo_html::Truncated(double value)
{
    // Must come before the clamp: comparisons with a NaN are false, so std::clamp would hand it
    // back unchanged and the cast would be undefined.
    if (std::isnan(value))
        return 0;
    // Slightly below the largest 64-bit integer, about 9.223e18. That maximum has no exact double
    // and would round up to 2 to the power of 63, which is already out of range for the cast.
    constexpr double limit = 9.2e18;
    // The cast drops the fraction, so 3.9 gives 3 and -3.9 gives -3. Infinities end at the limits.
    return static_cast<std::int64_t>(std::clamp(value, -limit, limit));
}

void aprinfo_html::WriteHeading(VTextFileWriter& writer, const std::wstring& anchor, const std::wstring& heading,
                                bool quotedAnchor)
{
    // Either both quotes are written or neither. Without them the anchor must not contain spaces.
    const wchar_t* quote = quotedAnchor ? L"\"" : L"";
    writer << L"<h4>[<a name=" << quote << anchor << quote << L" href=\"#top\">&uArr;</a>] " << heading << L"</h4>";
    writer.WriteLineEnds(1);
}

void aprinfo_html::WriteTableHead(VTextFileWriter& writer, std::initializer_list<const wchar_t*> headings)
{
    writer << L"<table><thead><tr>";
    // Headings are written unescaped, which allows markup in them, such as the line break in the
    // traffic table. They must therefore be fixed texts of the program.
    for (const wchar_t* heading : headings)
        writer << L"<th>" << heading << L"</th>";
    // Leaves the table body open for the rows; WriteTableEnd has to follow, even when no row was
    // written.
    writer << L"</tr></thead><tbody>";
    writer.WriteLineEnds(1);
}

void aprinfo_html::WriteTableEnd(VTextFileWriter& writer)
{
    writer << L"</tbody></table>";
    writer.WriteLineEnds(2);
}

void aprinfo_html::WriteWayCoord(VTextFileWriter& writer, const VAprinfo& aprinfo, double absCoord)
{
    // The bare text without cell tags, for callers that add more to the same cell or need a cell
    // without the left class.
    writer << aprinfo.GetWayCoord(absCoord);
}

void aprinfo_html::WriteWayCoordCell(VTextFileWriter& writer, const VAprinfo& aprinfo, double absCoord)
{
    writer << LEFT_CELL;
    WriteWayCoord(writer, aprinfo, absCoord);
    writer << CELL_END;
}

void aprinfo_html::WriteLeftTextCell(VTextFileWriter& writer, const std::wstring& text)
{
    // Expects the raw text. A text that is already escaped would be escaped twice, and its
    // entities would show up as characters.
    writer << LEFT_CELL << HtmlEscape(text) << CELL_END;
}

void aprinfo_html::WriteTextCell(VTextFileWriter& writer, const std::wstring& text)
{
    writer << CELL << HtmlEscape(text) << CELL_END;
}

// Writes the heading as well as the table, which is why MakeSections marks these sections with
// ownHeading. A type without records still gets its heading and an empty table.
void VAprinfo::WriteCheckSectionTable(VTextFileWriter& writer, std::int32_t type, const std::wstring& anchor,
                                      const std::wstring& heading) const
{
    WriteHeading(writer, anchor, heading, true);
    WriteTableHead(writer, {L"Начало", L"Конец", L"МО", L"СКО"});
    // find() is used because the method is const and a lookup must not add an empty list for a
    // missing type.
    const auto found = checkSections.find(type);
    if (found != checkSections.end())
    {
        WriteRows(writer, found->second, PRESENT,
                  [&](const VAprinfoControlAreaRecord& area)
                  {
                      WriteRangeCells(writer, *this, area);
                      WriteCell(writer, area.mo);
                      WriteCell(writer, area.sko);
                  });
    }
    WriteTableEnd(writer);
}

// Only the conditions are evaluated at once; the tables are read when a closure runs. A list
// changed in between is therefore shown with its new content but under the old decision about its
// presence.
std::vector<VSection> aprinfo_html::MakeSections(const VAprinfo& a, VAprinfoLists lists)
{
    const bool all = lists == VAprinfoLists::All;
    // The usual condition: a list must have records, and unless all lists are asked for, it must
    // not be the default one. A default list with 3 records thus appears with VAprinfoLists::All
    // and is left out otherwise.
    const auto common = [all](const auto& list) { return list.GetCount() != 0 && (all || !list.IsDefault()); };
    // Turns a plain table function into a section writer by binding the container. The container
    // is held by reference and the function pointer by value, since the pointer parameter is gone
    // when the writer runs.
    const auto table = [&a](void (*write)(VTextFileWriter&, const VAprinfo&))
    { return [&a, write](VTextFileWriter& writer) { write(writer, a); }; };
    // For lists of plain numbers, printed as they stand under the given heading. The inner closure
    // refers to the list itself, a member of the container, and stays valid as long as the
    // container does.
    const auto values = [&a](const VAprinfoParameter<VAprinfoIndexRecord>& list, const wchar_t* heading)
    {
        return [&a, &list, heading](VTextFileWriter& writer)
        {
            WriteRangeTable(writer, a, list, heading, EVERY,
                            [&writer](const VAprinfoIndexRecord& record) { writer << record.value; });
        };
    };

    // The position in this list is the position on the page. Kilometres depend on their count
    // alone, without the default test. The three passport curve entries have an empty writer,
    // which would throw if called, and set passportCurves so that the caller can leave them to the
    // curve set.
    std::vector<VSection> sections = {
        {L"nstkm", L"Нестандартные километры", table(WriteKmTable), a.kmList.GetCount() != 0},
        {L"normaw", L"Нормы ШК в прямых", values(a.nwidthStraightList, L"Значение"), common(a.nwidthStraightList)},
        {L"normal", L"Нормы возвышения в прямых", values(a.nlevelStraightList, L"Значение"),
         common(a.nlevelStraightList)},
        {L"stations", L"Станции", table(WriteStationTable), common(a.pntList)},
        {L"pch", L"Административное деление", table(WritePchTable), common(a.pchList)},
        {L"division", L"Подразделения", table(WriteDivisionTable), common(a.divisionList)},
        {L"spdprk", L"Скорости по приказу", table(WriteSpeedTable), common(a.speedList)},
        {L"spdtmp", L"Временные ограничения скорости", table(WriteTempSpeedTable), common(a.speedTmpList)},
        {L"waycat", L"Категории пути", values(a.wayCatList, L"Категория"), common(a.wayCatList)},
        {L"wayclass", L"Классы пути",
         [&a](VTextFileWriter& writer)
         {
             WriteRangeTable(writer, a, a.wayClassList, L"Класс", EVERY,
                             [&writer](const VAprinfoIndexRecord& record) { writer << WayClassName(record.value); });
         },
         common(a.wayClassList)},
        {L"lineclass", L"Классы линии", table(WriteLineClassTable), common(a.lineClassList)},
        {L"bridges", L"Мосты", [&a](VTextFileWriter& writer) { WriteStructureTable(writer, a, a.bridgeList, L"Мост"); },
         common(a.bridgeList)},
        {L"tonnels", L"Тоннели",
         [&a](VTextFileWriter& writer) { WriteStructureTable(writer, a, a.tonnelList, L"Тоннель"); },
         common(a.tonnelList)},
        {L"profmarks", L"Опорные отметки профиля", table(WriteProfileTable), common(a.profList)},
        {L"crossings", L"Переезды", table(WriteCrossingTable), common(a.crossingList)},
        {L"switches", L"Стрелки", table(WriteSwitchTable), common(a.switchList)},
        {L"rich", L"Рихтовочная нить в прямых",
         [&a](VTextFileWriter& writer)
         {
             WriteRangeTable(writer, a, a.threadStraightList, L"Сторона", EVERY,
                             [&writer](const VAprinfoIndexRecord& record) { writer << SideText(record.value); });
         },
         common(a.threadStraightList)},
        {L"wobl", L"Плети на левой нити", [&a](VTextFileWriter& writer) { WriteWobTable(writer, a, a.wobLeftList); },
         common(a.wobLeftList)},
        {L"wobr", L"Плети на правой нити", [&a](VTextFileWriter& writer) { WriteWobTable(writer, a, a.wobRightList); },
         common(a.wobRightList)},
        {L"holes", L"Диаметр отверстий в рельсах", values(a.holeList, L"Значение"), common(a.holeList)},
        {L"spala", L"Тип шпал", table(WriteSpalaTable), common(a.spalaList)},
        {L"crvpplan", L"Априорные кривые - паспорт", {}, common(a.crvPassport.curvePlanList), true},
        {L"crvplevel", L"Возвышения - паспорт", {}, common(a.crvPassport.curveLevelList), true},
        {L"crvpnorm", L"Нормы ШК и износа с учетом паспортных кривых", {}, common(a.crvPassport.widthList), true},
        {L"repair", L"Ремонты", table(WriteRepairTable), common(a.repairList)},
    };
    // The control sections are added between the repairs and the trial run sections, which is why
    // the page order is built in three steps.
    for (const VCheckSectionKind& kind : CHECK_SECTION_KINDS)
    {
        const auto found = a.checkSections.find(kind.type);
        // kind is captured by value, so the writer does not depend on the loop variable. The
        // presence test looks the type up first, since found->second may be read only if the type
        // exists. The last two flags are passportCurves, false, and ownHeading, true.
        sections.push_back({kind.anchor, kind.indexText,
                            [&a, kind](VTextFileWriter& writer)
                            { a.WriteCheckSectionTable(writer, kind.type, kind.anchor, kind.heading); },
                            found != a.checkSections.end() && common(found->second), false, true});
    }
    // Three entries differ from the usual condition. Exit points need at least two records,
    // because the first is never shown. RFID and GNSS marks appear even when empty if all lists
    // are asked for, and otherwise whenever they have records, default or not.
    const std::vector<VSection> rest = {
        {L"testrun", L"Участки обкатки", table(WriteTestrunTable), common(a.testrunList)},
        {L"chamj", L"Уравнительные приборы", table(WriteChamJointTable), common(a.chamJointList)},
        {L"insjoint", L"Изолирующие стыки",
         [&a](VTextFileWriter& writer) { WriteCoordTable(writer, a, a.insJointList); }, common(a.insJointList)},
        {L"chroute", L"Точки съезда", table(WriteChrouteTable),
         a.chrouteList.GetCount() >= 2 && (all || !a.chrouteList.IsDefault())},
        {L"traffic", L"Грузонапряженность", table(WriteTrafficTable), common(a.trafficList)},
        {L"rfid", L"Метки RFID", table(WriteRfidTable), all || a.rfidList.GetCount() != 0},
        {L"subgrade", L"Деформация земляного полотна",
         [&a](VTextFileWriter& writer)
         {
             WriteTableHead(writer, {L"Начало", L"Конец", L"Описание"});
             // Written in place instead of with WriteRangeTable, because the description is a text
             // from the data and WriteTextCell supplies both the escaping and the cell tags.
             WriteRows(writer, a.subgradeList, PRESENT,
                       [&](const VAprinfoObjectDescrRecord& record)
                       {
                           WriteRangeCells(writer, a, record);
                           WriteTextCell(writer, record.descr);
                       });
             WriteTableEnd(writer);
         },
         common(a.subgradeList)},
        {L"gnss", L"Метки ГНСС", table(WriteGnssTable), all || a.gnssList.GetCount() != 0},
    };
    sections.insert(sections.end(), rest.begin(), rest.end());
    return sections;
}
