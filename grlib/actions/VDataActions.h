#pragma once

// The generic actions on any data provider or active object: switch it on and off, reload it, delete its
// current point or all its points, set the flags of its current point. A provider's current point counts only
// while it is below the provider's count, so an unset current point never passes their tests.

#include <cstdint>
#include <memory>
#include <string>

#include "grlib/drawing/VAction.h"

class VActiveObject;
class VDataProvider;

// Makes an inactive object active. Every action here needs its target (the null-pointer error).
class VActivateAction : public VAction
{
public:
    VActivateAction(std::shared_ptr<VActiveObject> object, const std::wstring& name);
    bool IsEnabled() const override;
    void Execute() override;

protected:
    bool FollowsEveryKeyPress() const override { return true; }

private:
    std::shared_ptr<VActiveObject> object;
};

// Makes an active object inactive.
class VDeactivateAction : public VAction
{
public:
    VDeactivateAction(std::shared_ptr<VActiveObject> object, const std::wstring& name);
    bool IsEnabled() const override;
    void Execute() override;

protected:
    bool FollowsEveryKeyPress() const override { return true; }

private:
    std::shared_ptr<VActiveObject> object;
};

// The base of the actions on one provider.
class VProviderAction : public VAction
{
protected:
    VProviderAction(std::shared_ptr<VDataProvider> provider, const std::wstring& name);
    // The provider's current point when it has one below its count.
    bool HasCurrentPoint() const;

    std::shared_ptr<VDataProvider> provider;
};

// Reads the provider's data again.
class VRefreshDataAction : public VProviderAction
{
public:
    VRefreshDataAction(std::shared_ptr<VDataProvider> provider, const std::wstring& name)
        : VProviderAction(std::move(provider), name)
    {
    }
    void Execute() override;
};

// Deletes the current point of an active provider when the provider lets it be edited.
class VDeleteDataItemAction : public VProviderAction
{
public:
    VDeleteDataItemAction(std::shared_ptr<VDataProvider> provider, const std::wstring& name)
        : VProviderAction(std::move(provider), name)
    {
    }
    bool IsEnabled() const override;
    void Execute() override;
};

// Deletes every point of an active provider that has points, after the user's confirmation.
class VDeleteAllAction : public VProviderAction
{
public:
    VDeleteAllAction(std::shared_ptr<VDataProvider> provider, const std::wstring& name)
        : VProviderAction(std::move(provider), name)
    {
    }
    bool IsEnabled() const override;
    bool NeedsConfirmation() const override { return true; }
    std::wstring GetConfirmationText() const override { return L"Данные будут удалены. Продолжить?"; }
    void Execute() override;
};

// Gives the current point the action's flags; offered while its flags are others.
class VSetActiveFlagsAction : public VProviderAction
{
public:
    VSetActiveFlagsAction(std::shared_ptr<VDataProvider> provider, std::uint64_t flags, const std::wstring& name)
        : VProviderAction(std::move(provider), name), flags(flags)
    {
    }
    bool IsEnabled() const override;
    void Execute() override;

private:
    std::uint64_t flags;
};
