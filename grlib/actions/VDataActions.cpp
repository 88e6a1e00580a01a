/*
 * Every command comes down to one call that changes its target, and its test reads the target's
 * state afresh each time. The Execute bodies do not repeat the test, so a caller asks IsEnabled
 * first; VRefreshDataAction adds no test of its own.
 */
#include "grlib/actions/VDataActions.h"

#include "baselib/strlib/VException.h"
#include "grlib/providers/VDataProvider.h"

VActivateAction::VActivateAction(std::shared_ptr<VActiveObject> object, const std::wstring& name)
    : object(std::move(object))
{
    // The member is tested because the parameter of the same name has just been moved from and is
    // empty here.
    if (!this->object)
        NULL_POINTER_ERROR;
    SetName(name);
}

bool VActivateAction::IsEnabled() const
{
    return !object->IsActive();
}

void VActivateAction::Execute()
{
    object->SetActive(true);
}

VDeactivateAction::VDeactivateAction(std::shared_ptr<VActiveObject> object, const std::wstring& name)
    : object(std::move(object))
{
    if (!this->object)
        NULL_POINTER_ERROR;
    SetName(name);
}

bool VDeactivateAction::IsEnabled() const
{
    return object->IsActive();
}

void VDeactivateAction::Execute()
{
    object->SetActive(false);
}

VProviderAction::VProviderAction(std::shared_ptr<VDataProvider> provider, const std::wstring& name)
    : provider(std::move(provider))
{
    if (!this->provider)
        NULL_POINTER_ERROR;
    SetName(name);
}

bool VProviderAction::HasCurrentPoint() const
{
    return provider->GetCurrent() < provider->GetCount();
}

void VRefreshDataAction::Execute()
{
    provider->Load();
}

bool VDeleteDataItemAction::IsEnabled() const
{
    // HasCurrentPoint stands before IsEditable, so the provider is asked only about an index below
    // its count: with 5 points, a current of 5 stops there.
    return provider->IsActive() && HasCurrentPoint() && provider->IsEditable(provider->GetCurrent());
}

void VDeleteDataItemAction::Execute()
{
    provider->DeletePoint(provider->GetCurrent());
}

bool VDeleteAllAction::IsEnabled() const
{
    return provider->IsActive() && provider->GetCount() > 0;
}

void VDeleteAllAction::Execute()
{
    provider->DeleteAll();
}

bool VSetActiveFlagsAction::IsEnabled() const
{
    return HasCurrentPoint() && provider->GetFlags(provider->GetCurrent()) != flags;
}

void VSetActiveFlagsAction::Execute()
{
    provider->SetFlags(provider->GetCurrent(), flags);
}
