/*
 * Turns what the user picks or types in a dialog into changes of curves reached through a
 * VCurveMarking, and then tells the data set which parameter changed. The commands for one curve
 * fetch the active curve anew on each Execute and return quietly when there is none or a needed
 * dialog is missing. Dialog texts are built and read back by the helpers at the top, with the row
 * title as the key. The curve is changed first and the data set is notified after it, so that
 * whatever is derived again sees the new values. Edits that move marks run under EditWithRollback,
 * while status, comment and speeds are plain assignments.
 */
#include "grlib/actions/VCurveAttributeActions.h"

#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include <boost/lexical_cast.hpp>

#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/params/SharedConstants.h"
#include "calclib/situation/VCurveList.h"
#include "grlib/actions/UiInterfaces.h"
#include "grlib/actions/VCurveCommentList.h"

namespace
{
// Offered ahead of the user's own comments. Choosing one of these does not write it to the comment
// list's file.
const std::vector<std::wstring> FIXED_COMMENTS = {
    L"Избыточное возвышение",    L"Не обеспечиваются требования по Анп",
    L"Недостаточное возвышение", L"Несовпадение отводов",
    L"Особые условия",           L"Сложная кривая",
};
// Serves both as the last choice shown and as the text Execute compares the selection with to
// decide whether to ask for a new comment.
const wchar_t* const OTHER_COMMENT = L"Другое";

// The categories of the speed list and their names; the blank before the one-digit numbers keeps this order in a
// list sorted by name.
const std::vector<std::pair<VSpeedCategory, std::wstring>> SPEED_PROPERTIES = {
    {0, L" 1. Пассжирская"},
    {1, L" 2. Грузовая"},
    {3, L" 3. Средневзвешенная"},
    {4, L" 4. Сапсан"},
    {5, L" 5. Стриж"},
    {6, L" 6. Ласточка"},
    {7, L" 7. Аллегро"},
    {8, L" 8. Аллегро с наклоном кузова"},
    {9, L" 9. Невский экспресс"},
    {11, L"10. Грузовая до 120"},
    {12, L"11. Грузовая до 140"},
    {13, L"12. Эксперимент"},
};

bool HasActive(const VCurveMarking& marking)
{
    return marking.GetActive() != nullptr;
}

// An optional sign and decimal digits; anything else, and a negative speed, is no speed.
VSpeed SpeedFromText(const std::wstring& text)
{
    try
    {
        // The whole text must be a number that fits 32 bits: "80" gives 80, while "", "80.5" and
        // "3000000000" throw and end as unset. "-5" parses and is turned away by the next line.
        const std::int32_t value = boost::lexical_cast<std::int32_t>(text);
        return value < 0 ? UnsetSpeed : VSpeed(value);
    }
    catch (const boost::bad_lexical_cast&)
    {
        return UnsetSpeed;
    }
}

// The counterpart of SpeedFromText: an unset speed is shown as an empty text, which reads back as
// unset, so a row left untouched keeps its meaning.
std::wstring SpeedText(VSpeed speed)
{
    return speed.IsSet() ? std::to_wstring(speed.GetValue()) : std::wstring();
}

// Whole metres, halves up, as a plain number.
std::wstring RadiusText(double radius)
{
    char text[64];
    // 649.5 becomes "650" and 649.4 becomes "649". With 17 significant digits %g prints a whole
    // number of this size without a point or exponent. The rounded text is also what Execute reads
    // back, so a row the user leaves alone asks for the rounded radius, not the exact one.
    std::snprintf(text, sizeof text, "%.17g", std::floor(radius + 0.5));
    return CharsToWString(text);
}

// The name is the key of the row: Execute adds and reads the row under the same number, counted
// from 1.
std::wstring RadiusName(std::size_t part)
{
    return L"Радиус " + std::to_wstring(part) + L":";
}

// The radius of each circular part (between plan marks i and i + 1 for odd i): the smaller of its marks' radii.
std::vector<double> CircularRadii(const VCurve& curve)
{
    const VCurveMarks& marks = curve.GetPlanMarks();
    std::vector<double> radii;
    // Four marks give one pair, (1, 2); six give (1, 2) and (3, 4). Writing the bound as i + 1 <
    // size avoids unsigned wraparound, so an empty or two-mark curve gives no radii.
    for (std::size_t i = 1; i + 1 < marks.size(); i += 2)
        radii.push_back(std::min(CurvatureToRadius(marks[i].value), CurvatureToRadius(marks[i + 1].value)));
    return radii;
}

// For changes of the speeds, after which the model Anp has to be dropped as well. Status and
// comment changes call MarkChanged alone.
void MarkModelsChanged(VDataSet& dataSet)
{
    dataSet.MarkChanged(PRM_MODEL_CURVES);
    dataSet.ResetAnpModels();
}
} // namespace

VSetCurveStatusAction::VSetCurveStatusAction(std::shared_ptr<VDataSet> dataSet,
                                             std::shared_ptr<VAUISelectItemDialog> select, const std::wstring& name)
    : marking(std::move(dataSet), PRM_MODEL_CURVES), select(std::move(select))
{
    SetName(name);
}

bool VSetCurveStatusAction::IsEnabled() const
{
    return HasActive(marking);
}

void VSetCurveStatusAction::Execute()
{
    VCurve* curve = marking.GetActive();
    if (!select || curve == nullptr)
        return;
    std::vector<std::wstring> texts;
    // The position of an item is later cast straight to a status, so the items must stay in status
    // order without gaps, with the first status being 0.
    for (std::int32_t status = CURVE_STATUS_NOT_EVALUATED; status <= CURVE_STATUS_UNKNOWN; ++status)
        texts.push_back(CurveStatusText(status));
    select->SetItems(texts);
    select->SetValue(CurveStatusText(curve->GetStatus()));
    if (!select->Show(L"Установить статус кривой", L"Статус кривой"))
        return;
    curve->SetStatus(static_cast<std::int32_t>(select->GetSelection()));
    marking.GetDataSet().MarkChanged(PRM_MODEL_CURVES);
}

VSetCurveCommentAction::VSetCurveCommentAction(std::shared_ptr<VDataSet> dataSet,
                                               std::shared_ptr<VAUISelectItemDialog> select,
                                               std::shared_ptr<VAUIInputDialog> input, const std::wstring& name)
    : VSetCurveCommentAction(std::move(dataSet), std::move(select), std::move(input),
                             std::make_unique<VCurveCommentList>(VCurveCommentList::DefaultFile()), name)
{
}

VSetCurveCommentAction::VSetCurveCommentAction(std::shared_ptr<VDataSet> dataSet,
                                               std::shared_ptr<VAUISelectItemDialog> select,
                                               std::shared_ptr<VAUIInputDialog> input,
                                               std::unique_ptr<VCurveCommentList> comments, const std::wstring& name)
    : marking(std::move(dataSet), PRM_MODEL_CURVES), select(std::move(select)), input(std::move(input)),
      comments(std::move(comments))
{
    SetName(name);
}

// Defaulted here because the unique_ptr needs the complete VCurveCommentList to delete it, and the
// header only declares that class. Comments reach the file in Add, not at this point.
VSetCurveCommentAction::~VSetCurveCommentAction() = default;

bool VSetCurveCommentAction::IsEnabled() const
{
    return HasActive(marking);
}

void VSetCurveCommentAction::Execute()
{
    VCurve* curve = marking.GetActive();
    if (!select || curve == nullptr)
        return;
    std::vector<std::wstring> choices = FIXED_COMMENTS;
    // The list was read when the action was made. Comments another program has added since then
    // show up after the next Add, which merges the file in.
    for (const std::string& stored : comments->GetComments())
        choices.push_back(StringToWString(stored));
    choices.emplace_back(OTHER_COMMENT);
    select->SetItems(choices);
    select->SetValue(curve->GetComment());
    if (!select->Show(L"Установить комментарий", L"Комментарий"))
        return;
    if (select->GetValue() != OTHER_COMMENT)
    {
        curve->SetComment(select->GetValue());
        marking.GetDataSet().MarkChanged(PRM_MODEL_CURVES);
        return;
    }
    if (!input || !input->Show(L"Установить комментарий", L""))
        return;
    curve->SetComment(input->GetValue());
    marking.GetDataSet().MarkChanged(PRM_MODEL_CURVES);
    // Comes after the curve has its comment: a file that cannot be written is logged by the list
    // and does not undo the change to the curve.
    comments->Add(input->GetValue());
}

VSetCurveSpeedsAction::VSetCurveSpeedsAction(std::shared_ptr<VDataSet> dataSet,
                                             std::shared_ptr<VAUIPropertyDialog> properties, const std::wstring& name)
    : marking(std::move(dataSet), PRM_MODEL_CURVES), properties(std::move(properties))
{
    SetName(name);
}

bool VSetCurveSpeedsAction::IsEnabled() const
{
    return HasActive(marking);
}

void VSetCurveSpeedsAction::Execute()
{
    VCurve* curve = marking.GetActive();
    if (!properties || curve == nullptr)
        return;
    // The dialog object is kept between calls, so rows of an earlier showing have to go before new
    // ones are added.
    properties->Clear();
    for (const auto& [category, title] : SPEED_PROPERTIES)
        properties->AddProperty(title, SpeedText(curve->GetSpeed(category)));
    if (!properties->Show(L"Скорости"))
        return;
    // Starts from the curve's present speeds rather than an empty set, so that categories without
    // a row, such as 2 and 10, keep their values.
    VSpeeds speeds = curve->GetSpeeds();
    for (const auto& [category, title] : SPEED_PROPERTIES)
        speeds.SetSpeed(category, SpeedFromText(properties->GetProperty(title)));
    curve->SetSpeeds(speeds);
    MarkModelsChanged(marking.GetDataSet());
}

VResetCurveSpeedsAction::VResetCurveSpeedsAction(std::shared_ptr<VDataSet> dataSet, const std::wstring& name)
    : marking(std::move(dataSet), PRM_MODEL_CURVES)
{
    SetName(name);
}

bool VResetCurveSpeedsAction::IsEnabled() const
{
    return HasActive(marking);
}

void VResetCurveSpeedsAction::Execute()
{
    VCurve* curve = marking.GetActive();
    if (curve == nullptr)
        return;
    curve->SetInitialSpeeds(marking.GetDataSet());
    MarkModelsChanged(marking.GetDataSet());
}

VResetAllCurvesSpeedsAction::VResetAllCurvesSpeedsAction(std::shared_ptr<VDataSet> dataSet, const std::wstring& name)
    : marking(std::move(dataSet), PRM_MODEL_CURVES)
{
    SetName(name);
}

bool VResetAllCurvesSpeedsAction::IsEnabled() const
{
    // Needs curves in the list but no active one, unlike the other commands here.
    return marking.GetList().GetCount() > 0;
}

void VResetAllCurvesSpeedsAction::Execute()
{
    VCurveList& list = marking.GetList();
    // The speeds of every curve are set before any is kept, so that a failure leaves all of them as they were.
    std::vector<VSpeeds> speeds;
    for (std::uint64_t i = 0; i < list.GetCount(); ++i)
    {
        // SetInitialSpeeds works on a copy, so a throw at the third curve leaves the first two
        // untouched in the list.
        VCurve copy(list.GetItem(i));
        copy.SetInitialSpeeds(marking.GetDataSet());
        speeds.push_back(copy.GetSpeeds());
    }
    // The list does not change between the two loops, so speeds[i] still belongs to curve i. The
    // data set is notified once, after the last curve.
    for (std::uint64_t i = 0; i < list.GetCount(); ++i)
        list.GetItem(i).SetSpeeds(speeds[i]);
    MarkModelsChanged(marking.GetDataSet());
}

VSetRadiusCurve::VSetRadiusCurve(std::shared_ptr<VDataSet> dataSet, std::shared_ptr<VAUIPropertyDialog> properties,
                                 const std::wstring& name, std::int32_t code)
    : marking(std::move(dataSet), code), properties(std::move(properties))
{
    SetName(name);
}

bool VSetRadiusCurve::IsEnabled() const
{
    const VCurve* curve = marking.GetActive();
    // Execute does not repeat this check of the plan marks, and CircularRadii pairs them purely by
    // position, so ask this first.
    return curve != nullptr && curve->CheckPlanMarks(false);
}

void VSetRadiusCurve::Execute()
{
    VCurve* curve = marking.GetActive();
    if (!properties || curve == nullptr)
        return;
    const std::vector<double> current = CircularRadii(*curve);
    properties->Clear();
    for (std::size_t j = 0; j < current.size(); ++j)
        properties->AddProperty(RadiusName(j + 1), RadiusText(current[j]));
    if (!properties->Show(L"Радиусы"))
        return;
    // Every text is read before anything changes: a text that is no number leaves the curve as it was.
    std::vector<double> radii;
    for (std::size_t j = 0; j < current.size(); ++j)
        radii.push_back(StringToDouble(properties->GetProperty(RadiusName(j + 1))));

    // Covers the failure EditWithRollback cannot see: a fit that returns normally but leaves
    // inconsistent marks. A fit that throws is handled by the rollback itself.
    const VCurve saved(*curve);
    VCurveMarking::EditWithRollback(*curve,
                                    [&]
                                    {
                                        // Has to precede the fit, so that the undo step holds the
                                        // marks from before it.
                                        curve->RememberMarks();
                                        VCurveRide ride = marking.GetRide();
                                        curve->OptimizeForRadii(ride, radii);
                                    });
    if (!curve->CheckMarksConsistent(true))
    {
        // Radii the curve cannot take with consistent marks: the marks as they were.
        *curve = saved;
        // The calculated values may stem from the rejected marks, so they are dropped along with
        // them. No change is reported on this path.
        curve->GetCalc().Reset();
        return;
    }
    curve->GetCalc().Reset();
    marking.GetDataSet().MarkChanged(marking.GetCode());
    // Runs over the refitted marks, so the surroundings are updated at their new positions.
    for (const VCurveMark& mark : curve->GetPlanMarks())
        marking.UpdateAround(mark.index);
    marking.ResetModels();
}

VMarkAsBRC::VMarkAsBRC(std::shared_ptr<VDataSet> dataSet, const std::wstring& name, std::int32_t code)
    : marking(std::move(dataSet), code)
{
    SetName(name);
}

bool VMarkAsBRC::IsEnabled() const
{
    const VCurve* curve = marking.GetActive();
    // The curve must still be bare: exactly two plan marks and no level marks. Once it has gained
    // a circular part it no longer qualifies.
    return curve != nullptr && curve->GetPlanMarks().size() == 2 && curve->GetLevelMarks().empty();
}

void VMarkAsBRC::Execute()
{
    VCurve* curve = marking.GetActive();
    if (curve == nullptr)
        return;
    VCurveMarking::EditWithRollback(*curve,
                                    [&]
                                    {
                                        VCurveRide ride = marking.GetRide();
                                        curve->MarkAsBRC(ride);
                                    });
    marking.GetDataSet().MarkChanged(marking.GetCode());
    // Read after the edit, so this is the second of the new marks, where the circular part begins,
    // and not the former end mark.
    marking.UpdateAround(curve->GetPlanMarks().at(1).index);
    marking.ResetModels();
    marking.RebuildDerived();
}
