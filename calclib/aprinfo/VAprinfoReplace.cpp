// Replacing passport lists of a loaded container by lists built elsewhere (a repair project's), and the
// report of the sections that lack speeds by order or division data.

#include "calclib/aprinfo/VAprinfo.h"

#include "calclib/aprinfo/records/VAprinfoLog.h"

#include <sstream>

namespace
{

constexpr double MAX_SPEED_GAP = 5; // metres between consecutive replacement speed records

// The first record begins at the loaded range's begin and the last ends at its end, exactly.
template <class R> bool CoversExactly(const std::vector<R>& records, double base, double end)
{
    return !records.empty() && records.front().base == base && records.back().end == end;
}

template <class R> void ReplaceList(VAprinfoParameter<R>& list, const std::vector<R>& records)
{
    list.Clear();
    list.Add(records);
}

template <class R> bool AnyReversed(const std::vector<R>& records)
{
    for (const R& record : records)
    {
        if (record.base > record.end)
            return true;
    }
    return false;
}

void WriteMissing(std::wostream& out, const std::vector<VRange>& sections, const std::wstring& what,
                  const VAprinfo& aprinfo)
{
    if (sections.empty())
        return;
    std::wstring heading = sections.size() == 1 ? L"Отсутствуют %s на участке:" : L"Отсутствуют %s на участках:";
    heading.replace(heading.find(L"%s"), 2, what);
    out << heading;
    for (const VRange& section : sections)
        out << L"\n" << FormatWaySection(aprinfo.GetWaySection(section));
    out << L"\n\n";
}

} // namespace

bool LogMessages(const std::vector<std::wstring>& messages, std::wstring& text)
{
    for (const std::wstring& message : messages)
    {
        LogAprinfo(VAprinfoLogLevel::Error, message);
        text += message + L"\n";
    }
    return messages.empty();
}

bool VAprinfo::ReplacePch(const std::vector<VAprinfoDistRecord>& distances)
{
    if (!CoversExactly(distances, absCoordBase, absCoordEnd))
        return false;
    ReplaceList(pchList, distances);
    return true;
}

bool VAprinfo::ReplaceDivisions(const std::vector<VAprinfoDivisionRecord>& divisions)
{
    if (!CoversExactly(divisions, absCoordBase, absCoordEnd))
        return false;
    ReplaceList(divisionList, divisions);
    return true;
}

bool VAprinfo::ReplaceSpeeds(const std::vector<VAprinfoSpeedRecord>& speeds, std::int32_t status,
                             const std::wstring& description)
{
    if (!CoversExactly(speeds, absCoordBase, absCoordEnd) || AnyReversed(speeds))
        return false;
    for (std::size_t i = 1; i < speeds.size(); ++i)
    {
        // An overlap passes; it is removed below.
        if (speeds[i].base - speeds[i - 1].end > MAX_SPEED_GAP)
            return false;
    }
    ReplaceList(speedList, speeds);
    std::vector<VAprinfoSpeedRecord>& records = speedList.GetRecords();
    for (std::size_t i = 1; i < records.size(); ++i)
        records[i].base = records[i - 1].end;
    speedStatus = status;
    speedDescription = description;
    return true;
}

bool VAprinfo::ReplaceWayCategories(const std::vector<VAprinfoIndexRecord>& categories)
{
    if (!CoversExactly(categories, absCoordBase, absCoordEnd) || AnyReversed(categories))
        return false;
    for (std::size_t i = 1; i < categories.size(); ++i)
    {
        if (categories[i].base != categories[i - 1].end)
            return false;
    }
    ReplaceList(wayCatList, categories);
    return true;
}

bool VAprinfo::ReplaceProfileMarks(const std::vector<VAprinfoProfLabel>& marks)
{
    if (marks.empty())
    {
        LogAprinfo(VAprinfoLogLevel::Error, L"Отсутствуют опорные метки профиля на участке ремонта");
        return true;
    }
    profList.Clear();
    for (const VAprinfoProfLabel& mark : marks)
    {
        if (mark.coord < absCoordBase || mark.coord > absCoordEnd)
        {
            std::wostringstream text;
            text << L"Пропущена метка профиля за пределами пути: ";
            WriteKmPos(text, GetWayCoord(mark.coord));
            LogAprinfo(VAprinfoLogLevel::Warning, text.str());
            continue;
        }
        profList.Add(mark);
    }
    return true;
}

std::wstring VAprinfo::ReplacePassportCurves(const std::vector<VAprinfoPlanCurve>& planCurves,
                                             const std::vector<VAprinfoLevelCurve>& levelCurves)
{
    crvPassport.Clear();
    std::wstring messages;
    for (const VAprinfoPlanCurve& curve : planCurves)
    {
        if (curve.base >= absCoordBase && curve.end <= absCoordEnd)
            crvPassport.curvePlanList.Add(curve);
    }
    LogMessages(crvPassport.CheckPlan(absCoordBase, absCoordEnd, *this), messages);
    for (const VAprinfoLevelCurve& curve : levelCurves)
    {
        if (curve.base >= absCoordBase && curve.end <= absCoordEnd)
            crvPassport.curveLevelList.Add(curve);
    }
    LogMessages(crvPassport.CheckLevel(absCoordBase, absCoordEnd, *this), messages);
    return messages;
}

std::vector<VRange> VAprinfo::GetSectionsWithoutSpeeds(const VRange& range) const
{
    std::vector<VRange> sections;
    for (const VAprinfoSpeedRecord& record : speedList.GetRecords())
    {
        if (record.spd.HasPassFreightSpeed())
            continue;
        const VRange part = VRange(record.base, record.end).Intersection(range);
        if (part.end > part.begin)
            sections.push_back(part);
    }
    return sections;
}

std::wstring VAprinfo::GetMissingDataReport(const VRange& range) const
{
    std::wostringstream report;
    WriteMissing(report, GetSectionsWithoutSpeeds(range), L"скорости по приказу", *this);
    WriteMissing(report, GetDivisionsWithoutCodes(range), L"подразделения", *this);
    return report.str();
}
