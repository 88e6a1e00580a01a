/*
 * Turns passport curves, repairs, speed records and curve marks into point lists while the
 * constructors run. Plain sections go through AddSection, which keeps the parallel lists in step,
 * whereas speed sections and marks are stored as whole point records. Afterwards the accessors
 * only read these lists.
 */
#include "grlib/providers/VAprinfoSectionData.h"

#include <boost/format.hpp>

#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/options/VDetectOptions.h"

double VAprinfoSectionListData::GetY(std::uint64_t index) const
{
    // The value is dropped; at() is used for its exception on a bad index.
    xs.at(index);
    return 0;
}

double VAprinfoSectionListData::GetSizeY(std::uint64_t index) const
{
    xs.at(index);
    return 0;
}

std::uint64_t VAprinfoSectionListData::GetFlags(std::uint64_t index) const
{
    xs.at(index);
    return 0;
}

std::wstring VAprinfoSectionListData::GetLabel(std::uint64_t index) const
{
    xs.at(index);
    // An empty list means that no section had a label, so the index, already checked against xs,
    // must not be used on it.
    return labels.empty() ? std::wstring() : labels.at(index);
}

void VAprinfoSectionListData::AddSection(double x, double sizeX, const std::wstring& label)
{
    xs.push_back(x);
    sizes.push_back(sizeX);
    // Labels start with the first non-empty one, and earlier sections are then filled up with
    // empty texts. If the third section is the first with a label, resize(2) adds two empty
    // entries and push_back makes three. From then on resize changes nothing and each section adds
    // one entry, empty or not.
    if (!label.empty() || !labels.empty())
    {
        labels.resize(xs.size() - 1);
        labels.push_back(label);
    }
}

VAprinfoCurveSectionData::VAprinfoCurveSectionData(const VAprinfo& aprinfo, double from, double to)
{
    for (const VAprinfoPlanCurve& curve : aprinfo.GetPassportCurves(from, to))
    {
        // front() and back() below are undefined on an empty list.
        if (curve.label.empty())
            continue;
        AddSection(curve.label.front().coord, curve.label.back().coord - curve.label.front().coord);
    }
}

VAprinfoRadiusSectionData::VAprinfoRadiusSectionData(const VAprinfo& aprinfo, double from, double to)
{
    for (const VAprinfoPlanCurve& curve : aprinfo.GetPassportCurves(from, to))
    {
        // Marks 2j + 1 and 2j + 2 bound circular part j; mark 0 and the last one bound the transitions.
        for (std::size_t j = 0; j < curve.radius.size(); ++j)
        {
            // With two circular parts, part 0 runs from mark 1 to 2 and part 1 from mark 3 to 4,
            // leaving the stretch from 2 to 3 between them without a section.
            const double begin = curve.label.at(2 * j + 1).coord;
            const double end = curve.label.at(2 * j + 2).coord;
            AddSection(begin, end - begin, (boost::wformat(L"R=%1%") % curve.radius[j].radius).str());
        }
    }
}

VAprinfoRepairSectionData::VAprinfoRepairSectionData(const VAprinfo& aprinfo, double from, double to)
{
    for (const VAprinfoRepairRecord& repair : aprinfo.GetRepairs(from, to, VSelectClip::Clip))
    {
        AddSection(repair.base, repair.end - repair.base,
                   (boost::wformat(L"%1% %2%") % repair.type_descr % repair.end_date.FormatDotDate()).str());
    }
}

VAprinfoSpeedSectionData::VAprinfoSpeedSectionData(const VAprinfo& aprinfo, double from, double to)
{
    // Read once before the loop, so uninitialised options raise their error even when the range
    // has no speed records.
    const bool shortText = VDetectOptions::CheckInitialized(VDetectOptions::Instance()).IsInstruction436();
    for (const VAprinfoSpeedRecord& section : aprinfo.GetSpeedRecords(from, to, VSelectClip::Clip))
    {
        VPointRecord point;
        point.x = section.base;
        point.sizeX = section.end - section.base;
        point.sizeY = static_cast<double>(section.spd.GetMaxSpeed().GetValue());
        point.label = shortText ? section.spd.ToShortText() : section.spd.ToText();
        points.push_back(std::move(point));
    }
}

namespace
{

// One point per mark of every curve, in the curves' order.
template <class C> void AddMarks(const std::vector<C>& curves, auto& points)
{
    for (const C& curve : curves)
    {
        for (const VAprinfoCrvLabel& mark : curve.label)
        {
            // Only x and y are set; the extents, label and flags stay as a new record has them.
            auto& point = points.emplace_back();
            point.x = mark.coord;
            point.y = mark.value;
        }
    }
}

} // namespace

VAprinfoCurvesData::VAprinfoCurvesData(const VAprinfo& aprinfo)
{
    AddMarks(aprinfo.GetAllPassportCurves(), points);
}

VAprinfoLevelData::VAprinfoLevelData(const VAprinfo& aprinfo)
{
    AddMarks(aprinfo.GetAllPassportLevelCurves(), points);
}
