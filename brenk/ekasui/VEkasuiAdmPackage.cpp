/*
 * Turns the unit rows of PODR.xml and the border rows of PODRGR.xml into maps by level, which the
 * writers then take to the database. ReadUnits and ReadBorders check a row field by field; the
 * first bad required value drops that row with a log line and a report, and reading goes on with
 * the next, while a bad ROWSTAMP only warns. ReadBorder handles a single border row, so it serves
 * both the full list and, with its update flag, update packages. Counters in the run are raised
 * before the field checks, so they can exceed what the maps hold.
 */
#include "brenk/ekasui/VEkasuiAdmPackage.h"

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/strlib/WholeNumbers.h"
#include "brenk/ekasui/VEkasuiImportContext.h"
#include "brenk/passport/VEkasuiXmlReader.h"

#include <boost/format.hpp>

namespace
{
// The four coordinates of a border: attribute and the words of its messages.
struct VCoordinate
{
    const wchar_t* attribute;
    const wchar_t* words;
    // A pointer to member lets one loop in ReadBorder parse, store and report all four values.
    std::int32_t VAdmBorder::*field;
};

// The order here is the order of checking, and the first bad value ends the row: with both
// BEGIN_KM and END_M unreadable, only the starting kilometre is reported. The words are masculine
// to agree with the adjective put before them.
const VCoordinate Coordinates[] = {{L"BEGIN_KM", L"начальный километр", &VAdmBorder::startKm},
                                   {L"BEGIN_M", L"начальный метр", &VAdmBorder::startM},
                                   {L"END_KM", L"конечный километр", &VAdmBorder::endKm},
                                   {L"END_M", L"конечный метр", &VAdmBorder::endM}};
} // namespace

VEkasuiAdmPackage::VEkasuiAdmPackage(VEkasuiAdmRun& run) : run(run), context(run.context), reporter(run.reporter) {}

// The reader must already stand on the first row, because the body runs before the first Next.
// Each continue still moves on to the next row.
void VEkasuiAdmPackage::ReadUnits(VEkasuiXmlReader& reader)
{
    for (bool more = true; more; more = reader.Next())
    {
        const std::wstring type = AdmAttribute(reader, L"TYPE");
        const std::wstring rowstamp = AdmAttribute(reader, L"ROWSTAMP");
        const auto kind = AdmKindOf(type);
        if (!kind)
        {
            const std::wstring message = L"Неизвестный тип единицы адм. структуры: " + type;
            VLogStream(LogLevelError) << message;
            reporter.Report(VSrvKind::Error, srv_code::TypeUnknown, message, {}, {}, {}, AdmStoredRowstamp(rowstamp));
            continue;
        }
        // Counts every row of a known type, kept or not: three rows of one kind, of which one has
        // another road's SITEID and one repeats an ID, count as 3 but store 1.
        ++run.counters[*kind].units;
        // A row that names no road is of the run's, as its file is.
        const std::wstring site = reader.GetAttribute(L"SITEID").value_or(run.road);
        // The codes are compared as text, so "01" and "1" would be different roads.
        if (site != run.road)
        {
            VLogStream(LogLevelError) << L"Ошибочный код дороги: " << site << L"( Ожидается код " << run.road << L")"
                                      << AdmStamped(rowstamp);
            reporter.Report(VSrvKind::Error, srv_code::RoadCodeInvalid, L"Ошибочный код дороги: " + site);
            continue;
        }
        VAdmUnit unit;
        unit.code = AdmAttribute(reader, L"NUM");
        const std::wstring climate = AdmAttribute(reader, L"CLIMATE");
        // The climate number is a small one: a value outside its range is refused, never wrapped.
        const auto climateValue = ParseWholeInt8(climate);
        // A climate of 300 thus drops the row, where eight bits would have kept 44.
        if (!climateValue)
        {
            RejectUnit(L"Ошибочный номер климата: " + climate, L"Ошибочный номер климата: " + climate, rowstamp);
            continue;
        }
        unit.climate = *climateValue;
        unit.chief = reader.GetAttribute(L"CHIEF_NAME");
        // An absent attribute and the placeholder text both end as no chief.
        if (unit.chief == std::wstring(AdmMissing))
            unit.chief.reset();
        const std::wstring idText = AdmAttribute(reader, L"ID");
        const auto id = ParseWholeInt32(idText);
        if (!id)
        {
            RejectUnit(L"Некорректный ID: " + idText, L"Некорректный ID (PODR.xml): " + idText, rowstamp);
            continue;
        }
        unit.rowstamp = ParseWholeInt64(rowstamp);
        // The unit is kept with an empty rowstamp, unlike the bad numbers around it, which drop
        // the row.
        if (!unit.rowstamp)
        {
            VLogStream(LogLevelError) << L"PODR: ROWSTAMP не является целым числом: " << rowstamp;
            reporter.Report(VSrvKind::Warning, srv_code::InvalidValue, L"PODR: Некорректный ROWSTAMP: " + rowstamp);
        }
        const std::wstring sourceText = AdmAttribute(reader, L"PODRID");
        const auto source = ParseWholeInt32(sourceText);
        if (!source)
        {
            VLogStream(LogLevelError) << L"Некорректный PODRID: " << sourceText << AdmStamped(rowstamp);
            reporter.Report(VSrvKind::Error, srv_code::BadId, L"Ошибочный ID у записи с ROWSTAMP = " + rowstamp);
            continue;
        }
        unit.sourceId = *source;
        // The field kind has two meanings: at level 0 it holds the distance name derived from the
        // type, at the lower levels the ID of the parent unit. Code that reads it has to know the
        // level first.
        if (AdmLevelOf(*kind) == 0)
            unit.kind = AdmDistanceName(*kind);
        else
        {
            const std::wstring parentText = AdmAttribute(reader, L"PARENT_ID");
            const auto parent = ParseWholeInt32(parentText);
            if (!parent)
            {
                const std::wstring message = L"У " + AdmKindNames()[*kind] + L" некорректный PARENT_ID: " + parentText;
                RejectUnit(message, message, rowstamp);
                continue;
            }
            unit.kind = *parent;
        }
        // The first row of an ID stays.
        unitMaps[AdmLevelOf(*kind)].emplace(*id, std::move(unit));
    }
    // Map sizes count distinct IDs. Level 0 holds ИЧ and ПЧ together under one set of IDs, so
    // these two are counted apart by DistancesOf.
    const std::wstring found =
        (boost::wformat(L"В PODR.xml найдено: %lu ИЧ; %lu ПЧ; %lu ПЧУ; %lu ПД; %lu ПДБ.") % DistancesOf(AdmIch) %
         DistancesOf(AdmPch) % unitMaps[1].size() % unitMaps[2].size() % unitMaps[3].size())
            .str();
    VLogStream(LogLevelDebug) << found;
    reporter.Report(VSrvKind::Debug, srv_code::Detail, found);
}

// Turns each stored distance name back into a kind to compare it, as the map keeps no kind of its
// own.
std::size_t VEkasuiAdmPackage::DistancesOf(VAdmKind kind) const
{
    std::size_t count = 0;
    for (const auto& [id, unit] : unitMaps[0])
        count += AdmUnitKind(0, unit.kind) == kind ? 1 : 0;
    return count;
}

// Logs and reports only; the caller must itself go on to the next row. The rowstamp is added to
// the log line, not to the audit text.
void VEkasuiAdmPackage::RejectUnit(const std::wstring& line, const std::wstring& audit, const std::wstring& rowstamp)
{
    VLogStream(LogLevelError) << line << AdmStamped(rowstamp);
    reporter.Report(VSrvKind::Error, srv_code::InvalidValue, audit);
}

void VEkasuiAdmPackage::Audit(const VEkasuiXmlReader& reader, VSrvKind kind, int code, const std::wstring& message,
                              const std::wstring& direction, const std::wstring& way, const std::string& sql,
                              const std::wstring& rowstamp)
{
    // Parsed anew from the row, since a refusal may come before the border's own fields are
    // filled. The place is given only when both parts are numbers: kilometre 12 with an unreadable
    // metre is reported without any place.
    const auto km = ParseWholeInt32(AdmAttribute(reader, L"BEGIN_KM"));
    const auto m = ParseWholeInt32(AdmAttribute(reader, L"BEGIN_M"));
    if (km && m)
        reporter.ReportAtKm(kind, code, *km, *m, message, direction, way, sql, rowstamp);
    else
        reporter.Report(kind, code, message, direction, way, sql, rowstamp);
}

bool VEkasuiAdmPackage::KeepsDirection(const std::wstring& direction, const std::wstring& way)
{
    return context.TakesDirection(direction, way, reporter);
}

// Gives the unit's ID, under which the border is filed, with the border itself, or nothing once
// the fault is reported. The update flag changes the messages and the form of the report, not
// which rows pass.
std::optional<std::pair<std::int32_t, VAdmBorder>> VEkasuiAdmPackage::ReadBorder(const VEkasuiXmlReader& reader,
                                                                                 VAdmKind kind, bool update)
{
    VAdmBorder border;
    border.kind = kind;
    border.direction = AdmAttribute(reader, L"UP_NOM");
    border.way = AdmAttribute(reader, L"PUT_NOM");
    const std::wstring rowstamp = AdmAttribute(reader, L"ROWSTAMP");
    // Full-import messages begin with the kind of unit; those of an update have no such head,
    // hence the capital letter in their wording below.
    const std::wstring head = update ? std::wstring() : L"У " + AdmKindNames()[kind] + L" ";
    for (const VCoordinate& coordinate : Coordinates)
    {
        const std::wstring value = AdmAttribute(reader, coordinate.attribute);
        const auto parsed = ParseWholeInt32(value);
        if (parsed)
        {
            border.*coordinate.field = *parsed;
            continue;
        }
        const std::wstring words = std::wstring(coordinate.words) + L": " + value;
        const std::wstring line = update ? L"Некорректный " + words : head + L"некорректный " + words;
        VLogStream(LogLevelError) << line << AdmStamped(rowstamp);
        Audit(reader, VSrvKind::Error, srv_code::InvalidValue, update ? L"Ошибочный " + words : line, border.direction,
              border.way);
        return std::nullopt;
    }
    // An unreadable rowstamp stays empty and reaches the table as null.
    border.rowstamp = ParseWholeInt64(rowstamp);
    if (!border.rowstamp)
    {
        const std::wstring warning = L"PODRGR: ROWSTAMP не является целым числом: " + rowstamp;
        VLogStream(LogLevelError) << warning;
        Audit(reader, VSrvKind::Warning, srv_code::InvalidValue, warning, border.direction, border.way);
    }
    const std::wstring sourceText = AdmAttribute(reader, L"PODRGRID");
    const auto source = ParseWholeInt32(sourceText);
    if (!source)
    {
        VLogStream(LogLevelError) << L"Некорректный PODRGRID: " << sourceText << AdmStamped(rowstamp);
        if (update)
            reporter.Report(VSrvKind::Error, srv_code::BadId, L"Ошибочный PODRGRID у записи с ROWSTAMP = " + rowstamp);
        else if (AdmLevelOf(kind) == 0)
            Audit(reader, VSrvKind::Error, srv_code::BadId, L"Некорректный PODRGRID: " + sourceText, border.direction,
                  border.way);
        else
            reporter.Report(VSrvKind::Error, srv_code::BadId, L"Ошибочный ID у записи с ROWSTAMP = " + rowstamp);
        return std::nullopt;
    }
    // This id goes to bpd_id, by which an update finds the stored borders it replaces.
    border.sourceId = *source;
    const std::wstring idText = AdmAttribute(reader, L"ID");
    const auto id = ParseWholeInt32(idText);
    if (!id)
    {
        const std::wstring line = update ? L"Некорректный ID: " + idText : head + L"некорректный ID: " + idText;
        VLogStream(LogLevelError) << line << AdmStamped(rowstamp);
        Audit(reader, VSrvKind::Error, srv_code::InvalidValue,
              update ? L"Некорректный ID (PDRGR.xml): " + idText : line, border.direction, border.way);
        return std::nullopt;
    }
    return std::pair{*id, std::move(border)};
}

void VEkasuiAdmPackage::ReadBorders(VEkasuiXmlReader& borders)
{
    for (bool more = true; more; more = borders.Next())
    {
        const std::wstring direction = AdmAttribute(borders, L"UP_NOM");
        const std::wstring way = AdmAttribute(borders, L"PUT_NOM");
        // Asked before the type and the counter, so a row of a direction that is not taken leaves
        // no trace in the border counts.
        if (!KeepsDirection(direction, way))
            continue;
        const auto kind = AdmKindOf(AdmAttribute(borders, L"TYPE"));
        // An unknown type is passed over without a message here, whereas ReadUnits reports it.
        if (!kind)
            continue;
        ++run.counters[*kind].borders;
        if (auto border = ReadBorder(borders, *kind, false))
            borderLists[AdmLevelOf(*kind)].emplace(border->first, std::move(border->second));
    }
    // Level 0 mixes two kinds, and ПЧ is what remains: of 10 stored borders with 3 of ИЧ, 7 are
    // shown as ПЧ. Rejected rows are not in these numbers.
    std::size_t ich = 0;
    for (const auto& [id, border] : borderLists[0])
        ich += border.kind == AdmIch ? 1 : 0;
    VLogStream(LogLevelDebug) << L"В PODRGR.xml найдено: " << ich << L" границ ИЧ; " << borderLists[0].size() - ich
                              << L" границ ПЧ; " << borderLists[1].size() << L" границ ПЧУ; " << borderLists[2].size()
                              << L" границ ПД; " << borderLists[3].size() << L" границ ПДБ.";
}
