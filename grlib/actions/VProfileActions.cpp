/*
 * Runs the marking commands for a ride's profile and straight lines, and switches the kind of
 * slope shown. The three commands that compute profile marks go through WithProfileRollback, so a
 * failure halfway leaves the earlier marks in place. Progress is passed down as a plain pointer
 * that is null when there is no dialog. VSetSlopeType works on the slope provider alone and
 * touches no ride.
 */
#include "grlib/actions/VProfileActions.h"

#include <optional>

#include "baselib/strlib/VException.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/profile/VProfileMarkList.h"
#include "calclib/situation/VLineMarkList.h"
#include "dblib/dblib/VIBDatabase.h"
#include "grlib/actions/UiInterfaces.h"
#include "grlib/actions/VProgressAdapter.h"
#include "grlib/providers/VSlopeData.h"

namespace
{
// Used in the initializer lists, so a missing data set is refused before the members after it are
// built.
std::shared_ptr<VDataSet> Required(std::shared_ptr<VDataSet> dataSet)
{
    if (!dataSet)
        NULL_POINTER_ERROR;
    return dataSet;
}

// The progress display of the callback while an operation runs; none without a callback.
class VOptionalProgress
{
public:
    VOptionalProgress(const std::shared_ptr<VAUIProgressDialog>& dialog, const std::wstring& title)
    {
        // The adapter gets the dialog object, not a share in it; the action's own progress member
        // keeps the dialog alive during Execute.
        if (dialog)
            display.emplace(*dialog, title);
    }
    // The pointer leads into this object and must not be used after it is destroyed.
    VProgressInterface* Get() { return display ? &*display : nullptr; }

private:
    std::optional<VProgressAdapter> display;
};

// Runs a marking of the profile; when it throws, the marks and their changed state return to what they were and
// the slopes are computed from them again.
template <typename Marking> void WithProfileRollback(VDataSet& dataSet, Marking marking)
{
    // This has to be a copy: the marking changes the data set's own list, and a reference would
    // change with it.
    const VProfileMarkList saved = dataSet.GetProfileMarkList();
    // Remembered because marks with unsaved edits from before must still count as changed after a
    // rollback.
    const bool changed = dataSet.IsChanged(PRM_PROF_MARKS);
    try
    {
        marking();
    }
    catch (...)
    {
        // The marks go back before the slopes are rebuilt, because the slopes are computed from
        // them. The changed state is cleared only if it was clear at the start.
        dataSet.GetProfileMarkList() = saved;
        if (!changed)
            dataSet.ClearChanged(PRM_PROF_MARKS);
        dataSet.RebuildProfileSlopes();
        // The original exception goes on to the caller, so the rollback does not hide the failure.
        throw;
    }
}
} // namespace

VAutomarkProfileAction::VAutomarkProfileAction(std::shared_ptr<VDataSet> dataSet,
                                               std::shared_ptr<VAUIProgressDialog> progress)
    : dataSet(Required(std::move(dataSet))), progress(std::move(progress))
{
    SetName(L"Автоматическая разметка профиля");
}

void VAutomarkProfileAction::Execute()
{
    // Declared outside the marking, so the display outlives both the run and a possible rollback.
    VOptionalProgress display(progress, GetName());
    WithProfileRollback(*dataSet, [&] { dataSet->AutomarkProfile(display.Get()); });
}

VOptimizeProfileAction::VOptimizeProfileAction(std::shared_ptr<VDataSet> dataSet,
                                               std::shared_ptr<VAUIProgressDialog> progress)
    : dataSet(Required(std::move(dataSet))), progress(std::move(progress))
{
    SetName(L"Оптимизация разметки профиля");
}

bool VOptimizeProfileAction::IsEnabled() const
{
    // With 3 marks there is one inner mark to move; with 2 there is none.
    return dataSet->GetProfileMarkList().GetCount() > 2;
}

void VOptimizeProfileAction::Execute()
{
    VOptionalProgress display(progress, GetName());
    WithProfileRollback(*dataSet, [&] { dataSet->OptimizeProfile(display.Get()); });
}

VTransferMeasuredProfileAction::VTransferMeasuredProfileAction(std::shared_ptr<VDataSet> dataSet,
                                                               boost::shared_ptr<VIBDatabase> database,
                                                               std::shared_ptr<VAUIProgressDialog> progress)
    : dataSet(Required(std::move(dataSet))), database(std::move(database)), progress(std::move(progress))
{
    // Here the dialog is mandatory, so the display in Execute always exists and the marking never
    // gets a null progress pointer.
    if (!this->database || !this->progress)
        NULL_POINTER_ERROR;
    SetName(L"Разметка по предыдущим проездам");
}

void VTransferMeasuredProfileAction::Execute()
{
    VOptionalProgress display(progress, GetName());
    WithProfileRollback(*dataSet, [&] { dataSet->TransferMeasuredProfile(*database, display.Get()); });
}

VAdjustProfileMarkHeight::VAdjustProfileMarkHeight(std::shared_ptr<VDataSet> dataSet, const std::wstring& name)
    : dataSet(Required(std::move(dataSet)))
{
    SetName(name);
}

bool VAdjustProfileMarkHeight::IsEnabled() const
{
    return dataSet->GetProfileMarkList().GetCount() > 0;
}

void VAdjustProfileMarkHeight::Execute()
{
    // Called directly, without the rollback the computed markings have.
    dataSet->AdjustProfileMarkHeights();
}

VDeleteAllLinesAction::VDeleteAllLinesAction(std::shared_ptr<VDataSet> dataSet, const std::wstring& name,
                                             std::int32_t code)
    : dataSet(Required(std::move(dataSet))), code(code)
{
    SetName(name);
}

bool VDeleteAllLinesAction::IsEnabled() const
{
    // The test looks at the line marks alone, whatever the code is; the code matters only in
    // Execute.
    return dataSet->GetLineMarkList().GetCount() > 0;
}

void VDeleteAllLinesAction::Execute()
{
    dataSet->DeleteAllLines(code);
}

VSetSlopeType::VSetSlopeType(std::shared_ptr<VSlopeParameterType> provider, std::int32_t code, const std::wstring& name)
    : provider(std::move(provider)), code(code)
{
    if (!this->provider)
        NULL_POINTER_ERROR;
    SetName(name);
}

bool VSetSlopeType::IsEnabled() const
{
    // The command for the kind already shown is disabled, so of several commands on one provider
    // only those that would change the graph are offered.
    return provider->GetType() != code;
}

void VSetSlopeType::Execute()
{
    provider->SetType(code);
}
