/*
 * Keeps the marks of a curve, which are frames with a curvature or level value, and answers what
 * level, curvature or radius holds at a frame. A usable mark list is empty or has an even count of
 * at least four, in ascending order of frames: the outer marks are the curve's ends and the inner
 * ones pair up as stretches of constant value. Edits that change the marks finish with
 * MarksChanged, because calc holds series that depend on them. RememberMarks and RestoreMarks keep
 * an undo history of valid mark lists, and Save and Load move the curve through a tag tree under
 * matching keys.
 */
#include "calclib/situation/VCurve.h"

#include <algorithm>
#include <cmath>

#include "baselib/settings/DeveloperSettings.h"
#include "baselib/tagtree/VTagTree.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/overstep/VBasicOverstep.h"
#include "calclib/params/VAbsCoordData.h"

namespace
{

// Signs for the consistency rule and the level rules: 0 counts as positive.
bool IsNonNegative(double value)
{
    return value >= 0;
}

// Zero is opposite to nothing, so a curve of either sign can start and end at 0.
bool OppositeSigns(double a, double b)
{
    return (a > 0 && b < 0) || (a < 0 && b > 0);
}

// Keys of one curve record: base + "." + name, base = "prefix.index" or "index".
class VCurveKeys
{
public:
    VCurveKeys(std::uint64_t index, const std::wstring& prefix)
        : base(prefix.empty() ? std::to_wstring(index) : prefix + L"." + std::to_wstring(index))
    {
    }
    std::wstring operator()(const std::wstring& name) const { return base + L"." + name; }
    // For index 2 without a prefix, mark 0 of planMark has the key 2.planMark.0.index.
    std::wstring Mark(const std::wstring& list, std::size_t j, const std::wstring& field) const
    {
        return (*this)(list) + L"." + std::to_wstring(j) + L"." + field;
    }

private:
    std::wstring base;
};

void SaveMarks(VTagTree& tree, const VCurveKeys& key, const std::wstring& list, const VCurveMarks& marks)
{
    // The count is written for an empty list too, and LoadMarks relies on it to know how many
    // entries to read.
    tree.SetInt(key(list + L".recCount"), static_cast<std::int64_t>(marks.size()));
    for (std::size_t j = 0; j < marks.size(); ++j)
    {
        tree.SetInt(key.Mark(list, j, L"index"), static_cast<std::int64_t>(marks[j].index));
        tree.SetDouble(key.Mark(list, j, L"value"), marks[j].value);
    }
}

VCurveMarks LoadMarks(const VTagTree& tree, const VCurveKeys& key, const std::wstring& list)
{
    VCurveMarks marks;
    const std::int64_t count = tree.GetInt(key(list + L".recCount"), 0);
    // A count from a file: every mark it names needs its own entries, so it is bounded by the tree's size.
    const std::int64_t bounded = std::clamp<std::int64_t>(count, 0, static_cast<std::int64_t>(tree.GetSize()));
    marks.reserve(static_cast<std::size_t>(bounded));
    for (std::int64_t j = 0; j < bounded; ++j)
    {
        const auto n = static_cast<std::size_t>(j);
        // A missing entry reads as 0. The order of the marks is not checked here; CheckMarks does
        // that.
        marks.push_back({static_cast<std::uint64_t>(tree.GetInt(key.Mark(list, n, L"index"), 0)),
                         tree.GetDouble(key.Mark(list, n, L"value"), 0.0)});
    }
    return marks;
}

void PushSnapshot(std::deque<VCurveMarks>& undo, const VCurveMarks& marks)
{
    // Broken marks are kept out of the history so that an undo cannot bring them back. Empty marks
    // pass the check and are stored.
    if (!VCurve::CheckMarks(marks, true))
        return;
    // Remembering the same state twice in a row adds one step, so an undo does not appear to do
    // nothing.
    if (undo.empty() || undo.back() != marks)
        undo.push_back(marks);
}

bool PopSnapshot(std::deque<VCurveMarks>& undo, VCurveMarks& marks)
{
    if (undo.empty())
        return false;
    marks = std::move(undo.back());
    undo.pop_back();
    return true;
}

} // namespace

// The option text must match exactly; anything else gives 0.
std::int32_t InstructionCode(const std::wstring& optionValue)
{
    if (optionValue == L"ЦП-515")
        return 1;
    if (optionValue == L"ЦДИ-436/р")
        return 2;
    if (optionValue == L"ЦП-617")
        return 3;
    return 0;
}

std::int32_t CurrentInstructionCode()
{
    return InstructionCode(VDetectOptions::Instance().GetVar(L"INSTRUCTION").GetValue());
}

// Ties go to the lower entry because the table is walked upwards and a later value must be
// strictly nearer: 17.5 gives 15, -17.5 gives -20 and 7.5 gives 0. Levels beyond the table end at
// -150 or 150.
double RoundToLevelTable(double level)
{
    // The table ascending: -150 ... -15, 0, 15 ... 150. The first value at the least distance wins.
    double best = -150;
    double bestDistance = std::fabs(level - best);
    const auto consider = [&](double candidate)
    {
        const double distance = std::fabs(level - candidate);
        if (distance < bestDistance)
        {
            best = candidate;
            bestDistance = distance;
        }
    };
    for (int v = -150; v <= -15; v += 5)
        consider(v);
    consider(0);
    for (int v = 15; v <= 150; v += 5)
        consider(v);
    return best;
}

double CurvatureToRadius(double curvature)
{
    const double magnitude = std::fabs(curvature);
    // Magnitudes up to 1 count as straight, which also avoids dividing by zero. The sign of the
    // curvature is lost.
    return magnitude > 1 ? VCurve::STRAIGHT_RADIUS / magnitude : VCurve::STRAIGHT_RADIUS;
}

VSpeeds VCurve::DefaultSpeeds()
{
    VSpeeds result;
    result.SetSpeed(PassengerCategory, 100);
    result.SetSpeed(FreightCategory, 80);
    result.SetSpeed(AverageWeightCategory, 60);
    return result;
}

VCurve::VCurve() : speeds(DefaultSpeeds()), instruction(CurrentInstructionCode()), planTraits(false) {}

// calc is built with the new object as its owner, so it does not refer back to the curve copied
// from. The undo stacks are not in the list, so a copy begins without history.
VCurve::VCurve(const VCurve& other)
    : status(other.status), comment(other.comment), speeds(other.speeds), isModel(other.isModel),
      instruction(other.instruction), planMarks(other.planMarks), levelMarks(other.levelMarks), calc(other.calc, *this),
      planTraits(true)
{
}

VCurve& VCurve::operator=(const VCurve& other)
{
    // Assigning a curve to itself returns before the wear oversteps are dropped.
    if (this == &other)
        return *this;
    status = other.status;
    comment = other.comment;
    speeds = other.speeds;
    isModel = other.isModel;
    planMarks = other.planMarks;
    levelMarks = other.levelMarks;
    // The series of the other curve's marks stay valid for the same marks; the wear oversteps do not carry over.
    wearOverstepCache.reset();
    calc.CopySeries(other.calc);
    return *this;
}

VCurve::~VCurve() = default;

// Compares the first plan marks, or the first level marks when a plan list is empty. If the curves
// have no kind of mark in common, the answer is false both ways and neither comes first.
bool VCurve::IsBefore(const VCurve& other) const
{
    if (!planMarks.empty() && !other.planMarks.empty())
        return planMarks.front().index < other.planMarks.front().index;
    if (!levelMarks.empty() && !other.levelMarks.empty())
        return levelMarks.front().index < other.levelMarks.front().index;
    return false;
}

void VCurve::AddMark(VCurveMarks& marks, std::uint64_t index, double value)
{
    // Finds the first mark not before the index, so inserting there keeps the order without
    // sorting. The list must already be sorted.
    const auto at = std::lower_bound(marks.begin(), marks.end(), index,
                                     [](const VCurveMark& mark, std::uint64_t key) { return mark.index < key; });
    // One frame holds one mark: a second one is ignored, the old value stays and dependent data is
    // left alone.
    if (at != marks.end() && at->index == index)
        return;
    marks.insert(at, VCurveMark{index, value});
    MarksChanged();
}

void VCurve::AddPlanMark(std::uint64_t index, double value)
{
    AddMark(planMarks, index, value);
}

void VCurve::AddLevelMark(std::uint64_t index, double value)
{
    AddMark(levelMarks, index, value);
}

void VCurve::SetPlanMark(std::size_t i, const VCurveMark& mark)
{
    // An index out of range throws before anything is changed. A new frame that breaks the order
    // is accepted here and is found later by CheckMarks.
    planMarks.at(i) = mark;
    MarksChanged();
}

void VCurve::SetLevelMark(std::size_t i, const VCurveMark& mark)
{
    levelMarks.at(i) = mark;
    MarksChanged();
}

// Values 0, 50, 50, 0 pass, while 50 next to -50 fails the sign check; a change of direction needs
// a 0 in between. Equal frames fail as well, since the order must be strict.
bool VCurve::CheckMarks(const VCurveMarks& marks, bool checkSigns)
{
    if (marks.empty())
        return true;
    if (marks.size() < 4 || marks.size() % 2 != 0)
        return false;
    for (std::size_t i = 1; i < marks.size(); ++i)
    {
        if (marks[i].index <= marks[i - 1].index)
            return false;
        if (checkSigns && OppositeSigns(marks[i - 1].value, marks[i].value))
            return false;
    }
    return true;
}

bool VCurve::CheckPlanMarks(bool checkSigns) const
{
    return CheckMarks(planMarks, checkSigns);
}

bool VCurve::CheckLevelMarks(bool checkSigns) const
{
    return CheckMarks(levelMarks, checkSigns);
}

bool VCurve::CheckMarksConsistent(bool checkSigns) const
{
    if (!CheckPlanMarks(checkSigns) || !CheckLevelMarks(checkSigns))
        return false;
    // An empty plan list passes the check above but cannot be matched with a level, so it is
    // refused here.
    if (planMarks.empty() || planMarks.size() != levelMarks.size())
        return false;
    // The end marks are left out. A level of 0 fits either direction, but a plan value of 0 counts
    // as positive, so a level of -20 against it fails.
    for (std::size_t i = 1; i + 1 < planMarks.size(); ++i)
    {
        const double level = levelMarks[i].value;
        if (level != 0 && IsNonNegative(level) != IsNonNegative(planMarks[i].value))
            return false;
        if (std::fabs(level) > MAX_LEVEL)
            return false;
    }
    return true;
}

// Holds the end values outside the marks and runs linearly between two marks, measured in
// coordinates and not in frames. From 0 at 100 m to 50 at 120 m, a frame at 105 m gets 5 / 20 * 50
// = 12.5. With fewer than four marks, or a frame outside the coordinates, the result is 0.
double VCurve::InterpolateMarks(std::uint64_t index, const VCurveMarks& marks, const VAbsCoordData& coordinates)
{
    if (!coordinates.loaded || index >= coordinates.GetCount() || marks.size() < 4)
        return 0;
    if (index <= marks.front().index)
        return marks.front().value;
    if (index >= marks.back().index)
        return marks.back().value;
    for (std::size_t i = 1; i < marks.size(); ++i)
    {
        const VCurveMark& a = marks[i - 1];
        const VCurveMark& b = marks[i];
        if (a.index <= index && index <= b.index)
        {
            // Marks loaded from a file need not lie within the ride.
            if (a.index >= coordinates.GetCount() || b.index >= coordinates.GetCount())
                return 0;
            const double xa = coordinates.GetItem(a.index);
            const double xb = coordinates.GetItem(b.index);
            // Two marks at one coordinate would divide by zero, so their average is used.
            if (xa == xb)
                return (a.value + b.value) / 2;
            return a.value + (coordinates.GetItem(index) - xa) / (xb - xa) * (b.value - a.value);
        }
    }
    return 0;
}

double VCurve::GetLevelAt(std::uint64_t index, const VAbsCoordData& coordinates) const
{
    return InterpolateMarks(index, levelMarks, coordinates);
}

double VCurve::GetCurvatureAt(std::uint64_t index, const VAbsCoordData& coordinates) const
{
    return InterpolateMarks(index, planMarks, coordinates);
}

// Does not interpolate: between two marks the sharper one counts, so a transition from 0 to 50 has
// the radius of curvature 50 along its whole length. Without usable data the curvature stays 0 and
// the radius is that of a straight.
double VCurve::GetRadiusAt(std::uint64_t index, const VAbsCoordData& coordinates) const
{
    double curvature = 0;
    if (coordinates.loaded && index < coordinates.GetCount() && planMarks.size() >= 4)
    {
        if (index <= planMarks.front().index)
            curvature = planMarks.front().value;
        else if (index >= planMarks.back().index)
            curvature = planMarks.back().value;
        else
        {
            for (std::size_t i = 1; i < planMarks.size(); ++i)
            {
                const VCurveMark& a = planMarks[i - 1];
                const VCurveMark& b = planMarks[i];
                if (a.index <= index && index <= b.index)
                {
                    curvature = std::fabs(b.value) > std::fabs(a.value) ? b.value : a.value;
                    // A frame lying exactly on an inner mark belongs to two segments, and the
                    // earlier one decides.
                    break;
                }
            }
        }
    }
    return CurvatureToRadius(curvature);
}

void VCurve::RememberMarks()
{
    PushSnapshot(planUndo, planMarks);
    PushSnapshot(levelUndo, levelMarks);
}

void VCurve::RestoreMarks()
{
    // Both results are taken before they are combined, because || on the calls themselves would
    // skip the level list whenever the plan list was restored.
    const bool plan = PopSnapshot(planUndo, planMarks);
    const bool level = PopSnapshot(levelUndo, levelMarks);
    if (plan || level)
        MarksChanged();
}

// Moves the inner marks and leaves the ends. If the result breaks the sign rule, the change is
// undone: 5, 20, 20, 5 shifted by -30 puts -10 next to 5. The snapshot has to be taken before the
// first value changes.
void VCurve::ShiftLevel(double delta)
{
    if (!CheckLevelMarks(true))
        return;
    RememberMarks();
    // Written as i + 1 < size() because size() - 1 would wrap round for an empty list, which the
    // check above lets through.
    for (std::size_t i = 1; i + 1 < levelMarks.size(); ++i)
        levelMarks[i].value += delta;
    MarksChanged();
    if (!CheckLevelMarks(true))
        RestoreMarks();
}

// Replaces each inner pair by the mean of the recorded level between its two frames, both
// included, rounded to the table; a mean of 47 gives 45. The old mark values play no part, and
// corrupt frames are not skipped.
void VCurve::RoundLevelToTable(VDataSet& dataSet)
{
    if (levelMarks.size() < 4 || !dataSet.Load(PRM_LEVEL))
        return;
    const VParameter& level = dataSet.GetParameter(PRM_LEVEL);
    const std::uint64_t count = level.GetCount();
    bool changed = false;
    for (std::size_t i = 1; i + 1 < levelMarks.size(); i += 2)
    {
        const std::uint64_t a = levelMarks[i].index;
        const std::uint64_t b = levelMarks[i + 1].index;
        // A pair that is reversed or reaches beyond the ride keeps its values, while the other
        // pairs are still rounded.
        if (a > b || b >= count)
            continue;
        double sum = 0;
        for (std::uint64_t k = a; k <= b; ++k)
            sum += level.GetItem(k);
        const double rounded = RoundToLevelTable(sum / static_cast<double>(b - a + 1));
        levelMarks[i].value = rounded;
        levelMarks[i + 1].value = rounded;
        changed = true;
    }
    if (changed)
        MarksChanged();
}

void VCurve::NormalizeLevel()
{
    // Signs are not checked, since the values are about to be replaced, but the even count is
    // needed for the inner marks to pair up without a remainder.
    if (levelMarks.empty() || !CheckLevelMarks(false))
        return;
    const double minLevel = MIN_LEVEL::Instance().GetValue();
    levelMarks.front().value = 0;
    levelMarks.back().value = 0;
    for (std::size_t i = 1; i + 1 < levelMarks.size(); i += 2)
    {
        const double mean = (levelMarks[i].value + levelMarks[i + 1].value) / 2;
        // A pair of 40 and 60 becomes 50 twice. A mean whose size does not exceed the minimum
        // level becomes 0, which gives a curve without cant there.
        const double value = std::fabs(mean) > minLevel ? mean : 0.0;
        levelMarks[i].value = value;
        levelMarks[i + 1].value = value;
    }
    MarksChanged();
}

// Works like NormalizeLevel but has no lower limit, so small curvatures are kept.
void VCurve::NormalizePlanMarks()
{
    if (planMarks.empty() || !CheckPlanMarks(false))
        return;
    planMarks.front().value = 0;
    planMarks.back().value = 0;
    for (std::size_t i = 1; i + 1 < planMarks.size(); i += 2)
    {
        const double mean = (planMarks[i].value + planMarks[i + 1].value) / 2;
        planMarks[i].value = mean;
        planMarks[i + 1].value = mean;
    }
    MarksChanged();
}

// The keys must stay the same as in Load, since a key that is not found there silently reads as
// its default. With an empty prefix and index 3 the status goes to 3.model.status.
void VCurve::Save(VTagTree& tree, std::uint64_t index, const std::wstring& prefix) const
{
    const VCurveKeys key(index, prefix);
    tree.SetInt(key(L"model") + L".status", status);
    tree.SetString(key(L"model") + L".comment", comment);
    tree.SetSpeeds(key(L"model") + L".spd", speeds);
    tree.SetInt(key(L"isModel"), isModel ? 1 : 0);
    tree.SetInt(key(L"instruction"), instruction);
    SaveMarks(tree, key, L"planMark", planMarks);
    SaveMarks(tree, key, L"levelMark", levelMarks);
}

void VCurve::Load(const VTagTree& tree, std::uint64_t index, const std::wstring& prefix)
{
    const VCurveKeys key(index, prefix);
    status = static_cast<std::int32_t>(tree.GetInt(key(L"model") + L".status", 0));
    comment = tree.GetString(key(L"model") + L".comment", L"");
    speeds = tree.GetSpeeds(key(L"model") + L".spd");
    isModel = tree.GetInt(key(L"isModel"), 0) != 0;
    // A record without this key gets 0, not the current option that a newly built curve takes.
    instruction = static_cast<std::int32_t>(tree.GetInt(key(L"instruction"), 0));
    planMarks = LoadMarks(tree, key, L"planMark");
    levelMarks = LoadMarks(tree, key, L"levelMark");
    // Called after both lists are replaced, so nothing derived from the former marks is kept. The
    // marks themselves are taken as read, without a check of their order.
    MarksChanged();
}
