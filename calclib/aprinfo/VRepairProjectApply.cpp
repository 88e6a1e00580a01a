// A repair project applied to the a-priori data of its section: the passport of the section with the
// project's speeds, way category, ПЧ and division sections, reference profile marks and curves in place of
// the passport's.

#include "baselib/log/WriteLog.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/aprinfo/VRepairProject.h"

namespace
{
// Speeds of a project's own, as the speed status tells them from the passport's.
constexpr std::int32_t SPEED_STATUS_REPAIR_PROJECT = 4;
// Project speed sections shorter than this are left out.
constexpr double SHORT_SPEED_SECTION = 5; // metres

VAprinfoSpeedRecord SpeedRecord(double base, double end, const VSpeeds& speeds)
{
    VAprinfoSpeedRecord record;
    record.base = base;
    record.end = end;
    record.spd = speeds;
    return record;
}

} // namespace

// Returns an unset stretch from the container's base to the first section, the project's sections
// in order, then an unset stretch from the last section to the container's end. With a container
// of 900 to 3100 and sections 1000-2000, 2000-2003 and 2003-3000, the records are 900-1000 unset,
// 1000-2000, 2003-3000 and 3000-3100 unset; the 3 m section gets no record.
std::vector<VAprinfoSpeedRecord> VRepairProject::BuildSpeedList(const VAprinfo& aprinfo) const
{
    std::vector<VAprinfoSpeedRecord> records;
    // Must come before front() and back() below, which are undefined on an empty vector.
    if (speeds.empty())
        return records;
    // A record whose categories are all without a speed.
    VSpeeds none;
    for (VSpeedCategory category : AllSpeedCategories)
        none.SetSpeed(category, VSpeed());
    records.push_back(SpeedRecord(aprinfo.absCoordBase, aprinfo.GetAbsCoord(speeds.front().section.start), none));
    for (const VRepairSpeedSection& piece : speeds)
    {
        const double base = aprinfo.GetAbsCoord(piece.section.start);
        const double end = aprinfo.GetAbsCoord(piece.section.end);
        // A section whose end lies before its start gives a negative difference, so it is left out
        // as well.
        if (end - base >= SHORT_SPEED_SECTION)
            records.push_back(SpeedRecord(base, end, piece.speeds));
    }
    // Starts at the end of the last project section even when that section was too short to get a
    // record.
    records.push_back(SpeedRecord(aprinfo.GetAbsCoord(speeds.back().section.end), aprinfo.absCoordEnd, none));
    return records;
}

// One record covers the whole range, since a project knows a single category for its section: the
// one after the works.
std::vector<VAprinfoIndexRecord> VRepairProject::BuildWayCategoryList(double from, double to) const
{
    VAprinfoIndexRecord record;
    record.base = from;
    record.end = to;
    record.value = static_cast<std::int32_t>(categoryAfter);
    return {record};
}

// A single record over the whole range with only the type set; its other fields keep the defaults
// of the record type.
std::vector<VAprinfoDistRecord> VRepairProject::BuildPchList(double from, double to) const
{
    VAprinfoDistRecord record;
    record.base = from;
    record.end = to;
    record.distType = L"ПЧ";
    return {record};
}

std::vector<VAprinfoDivisionRecord> VRepairProject::BuildDivisionList(double from, double to) const
{
    VAprinfoDivisionRecord record;
    record.base = from;
    record.end = to;
    record.distType.clear();
    return {record};
}

// The marks keep the order of referenceMarks, which LoadData reads sorted by kilometre and metre.
std::vector<VAprinfoProfLabel> VRepairProject::BuildProfileMarks(const VAprinfo& aprinfo) const
{
    std::vector<VAprinfoProfLabel> marks;
    for (const VRepairProfileMark& mark : referenceMarks)
    {
        VAprinfoProfLabel label;
        label.coord = aprinfo.GetAbsCoord(mark.coord);
        label.value = mark.profile;
        marks.push_back(label);
    }
    return marks;
}

// The project here is a local object; ApplyRepairProject copies it into the container on success,
// so nothing refers to it after the return.
bool VAprinfo::LoadRepairProject(VIBDatabase& database, std::int64_t repairId, const VDateTime& date)
{
    VRepairProject project(repairId);
    return ApplyRepairProject(database, project, date);
}

// The order of steps is fixed by what each one needs. The header supplies the direction, way and
// section for LoadDirectionWay; that call gives the container its kilometres; LoadData and the
// Build methods then turn kilometre and metre into absolute coordinates with them. The caller's
// project is filled in on the way.
bool VAprinfo::ApplyRepairProject(VIBDatabase& database, VRepairProject& project, const VDateTime& date)
{
    if (!project.LoadHeader(database))
    {
        message = project.message;
        return false;
    }
    if (!LoadDirectionWay(database, project.dirCode, project.wayCode, project.section, date))
        return false;
    if (!project.LoadData(database, *this))
    {
        message = project.message;
        WriteLog(LogLevelError, message);
        return false;
    }
    auto refuse = [&](const wchar_t* text)
    {
        message = text;
        WriteLog(LogLevelError, message);
        return false;
    };
    // The replacements come after the passport is loaded, because they put the project's lists in
    // place of the passport's.
    if (!ReplaceSpeeds(project.BuildSpeedList(*this), SPEED_STATUS_REPAIR_PROJECT, project.GetDescription()))
        return refuse(L"Некорректно указаны скорости в проекте ремонта");
    if (!ReplaceWayCategories(project.BuildWayCategoryList(absCoordBase, absCoordEnd)))
        return refuse(L"Некорректно указаны категории пути в проекте ремонта");
    if (!ReplacePch(project.BuildPchList(absCoordBase, absCoordEnd)))
        return refuse(L"Некорректно указаны участки ПЧ в проекте ремонта");
    if (!ReplaceDivisions(project.BuildDivisionList(absCoordBase, absCoordEnd)))
        return refuse(L"Некорректно указаны участки подразделений в проекте ремонта");
    ReplaceProfileMarks(project.BuildProfileMarks(*this));

    std::vector<VAprinfoPlanCurve> planCurves;
    std::vector<VAprinfoLevelCurve> levelCurves;
    // A false result is logged and does not stop the work: both lists are then empty, and they are
    // still handed to ReplacePassportCurves.
    if (!project.BuildPassportCurves(planCurves, levelCurves))
        WriteLog(LogLevelError, project.message);
    // An empty text means success here, unlike the bool results of the replacements above.
    const std::wstring curveMessages = ReplacePassportCurves(planCurves, levelCurves);
    if (!curveMessages.empty())
    {
        message = L"Не удалось подменить список паспортных кривых: \n" + curveMessages;
        WriteLog(LogLevelError, L"Не удалось подменить список паспортных кривых");
        return false;
    }
    // Set last, so the container takes over the project only after every step that can refuse has
    // passed.
    repairProject = project;
    return true;
}
