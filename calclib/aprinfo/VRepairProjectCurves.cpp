// The elementary curves of a repair project as passport curves of plan and level.

#include "calclib/aprinfo/VRepairProject.h"

#include "calclib/aprinfo/records/VAprinfoCurves.h"

namespace
{
// The coordinate stays a double; only the value is narrowed to float.
void AddLabel(VAprinfoBaseCurve& curve, double coord, double value)
{
    VAprinfoCrvLabel label;
    label.coord = coord;
    label.value = static_cast<float>(value);
    curve.label.push_back(label);
}

std::wstring SectionText(const VRepairCurve& curve)
{
    return FormatWaySection(VWaySection(curve.start, curve.end));
}
} // namespace

// Joins consecutive elementary curves into one passport curve until an element with a second
// transition above zero closes it. Take an element from 1000 to 1400 with transitions of 50 and 60
// and curvature 100: the plan labels are 0 at 1000, 100 at 1050, 100 at 1340 and 0 at 1400. The
// level labels stand at the same coordinates with the elevation as value.
bool VRepairProject::BuildPassportCurves(std::vector<VAprinfoPlanCurve>& planCurves,
                                         std::vector<VAprinfoLevelCurve>& levelCurves)
{
    planCurves.clear();
    levelCurves.clear();
    // All curves are tested before any is built, so a false result leaves both lists empty rather
    // than partly filled. An end at kilometre 0, metre 0 counts as not given.
    for (const VRepairCurve& curve : curves)
    {
        if ((curve.end.km == 0 && curve.end.m == 0) || curve.side == 0)
        {
            message = L"Старые паспортные данные - недостаточно данных для построения нулевой линии";
            return false;
        }
    }
    VAprinfoPlanCurve plan;
    VAprinfoLevelCurve level;
    bool open = false;
    const VRepairCurve* previous = nullptr;
    for (const VRepairCurve& curve : curves)
    {
        if (curve.firstTransition <= 0)
        {
            message +=
                L"Проектная кривая " + SectionText(curve) + L": длина первой переходной кривой не может быть 0\n";
            // A skipped curve still becomes the previous one, so the next change of side is judged
            // against it.
            previous = &curve;
            continue;
        }
        const double a1 = curve.firstTransitionEnd;
        const double a2 = curve.secondTransitionStart;
        // LoadData took the second transition off the end coordinate, so adding it back gives the
        // absolute end of the element.
        const double end = a2 + curve.secondTransition;
        VAprinfoPlanRadius radius;
        radius.radius = curve.radius;
        radius.width = curve.widthNorm;
        radius.latStart = radius.latEnd = radius.longStart = radius.longEnd = 0;
        VAprinfoLevelRadius levelRadius;
        levelRadius.level = curve.elevation;
        // Only the first element of a compound curve sets its start, its orientation and the zero
        // labels there. Later elements add their radius and labels and move the end.
        if (!open)
        {
            open = true;
            const double begin = a1 - curve.firstTransition;
            plan = VAprinfoPlanCurve();
            level = VAprinfoLevelCurve();
            plan.isThere = level.isThere = 1;
            plan.id = level.id = -1;
            plan.base = level.base = begin;
            plan.orientation = curve.side;
            AddLabel(plan, begin, 0);
            AddLabel(level, begin, 0);
        }
        else if (previous != nullptr && previous->side != curve.side)
            message += L"Проектная кривая " + SectionText(curve) + L": разная ориентация на элементарных кривых\n";
        plan.end = level.end = end;
        plan.radius.push_back(radius);
        level.radius.push_back(levelRadius);
        AddLabel(plan, a1, curve.curvature);
        AddLabel(plan, a2, curve.curvature);
        AddLabel(level, a1, curve.elevation);
        AddLabel(level, a2, curve.elevation);
        // Without a second transition the curve stays open. If an element ends at 1400 that way
        // and the next starts there with a first transition of 40, the labels pass from the first
        // curvature at 1400 to the second at 1440, with no zero between.
        if (curve.secondTransition > 0)
        {
            AddLabel(plan, end, 0);
            AddLabel(level, end, 0);
            planCurves.push_back(plan);
            levelCurves.push_back(level);
            plan.label.clear();
            plan.radius.clear();
            level.label.clear();
            level.radius.clear();
            open = false;
        }
        previous = &curve;
    }
    return true;
}
