#pragma once

// The commands that edit the marking of the longitudinal profile of a ride (PROF_MARKS), clear the marking of
// straight lines (LINE_MARKS) and switch the slope graphs between the kinds of slope. The marking algorithms are the
// data set's; the actions decide when they may run and ask first where marks are lost. Every constructor refuses a
// missing data set (the null-pointer error).

#include <cstdint>
#include <memory>
#include <string>

#include <boost/shared_ptr.hpp>

#include "grlib/drawing/VAction.h"

class VAUIProgressDialog;
class VDataSet;
class VIBDatabase;
class VSlopeParameterType;

// Replaces the profile marks by the marks found on the profile. The progress callback may be absent.
class VAutomarkProfileAction : public VAction
{
public:
    VAutomarkProfileAction(std::shared_ptr<VDataSet> dataSet, std::shared_ptr<VAUIProgressDialog> progress);
    bool NeedsConfirmation() const override { return true; }
    std::wstring GetConfirmationText() const override { return L"Существующие метки будут удалены. Продолжить?"; }
    void Execute() override;

private:
    std::shared_ptr<VDataSet> dataSet;
    std::shared_ptr<VAUIProgressDialog> progress;
};

// Moves every inner profile mark to the least spread of the profile between its neighbours.
class VOptimizeProfileAction : public VAction
{
public:
    VOptimizeProfileAction(std::shared_ptr<VDataSet> dataSet, std::shared_ptr<VAUIProgressDialog> progress);
    // More than two marks: the ends alone leave nothing to move.
    bool IsEnabled() const override;
    void Execute() override;

private:
    std::shared_ptr<VDataSet> dataSet;
    std::shared_ptr<VAUIProgressDialog> progress;
};

// The marks become the element starts of the reference rides of the way in the database. The database and the
// progress callback are required.
class VTransferMeasuredProfileAction : public VAction
{
public:
    VTransferMeasuredProfileAction(std::shared_ptr<VDataSet> dataSet, boost::shared_ptr<VIBDatabase> database,
                                   std::shared_ptr<VAUIProgressDialog> progress);
    bool NeedsConfirmation() const override { return true; }
    std::wstring GetConfirmationText() const override { return L"Существующие метки будут удалены. Продолжить?"; }
    void Execute() override;

private:
    std::shared_ptr<VDataSet> dataSet;
    boost::shared_ptr<VIBDatabase> database;
    std::shared_ptr<VAUIProgressDialog> progress;
};

// Every profile mark takes the height of the profile at its frame.
class VAdjustProfileMarkHeight : public VAction
{
public:
    VAdjustProfileMarkHeight(std::shared_ptr<VDataSet> dataSet, const std::wstring& name);
    bool IsEnabled() const override;
    void Execute() override;

private:
    std::shared_ptr<VDataSet> dataSet;
};

// Empties the marking of straight lines and rebuilds the plan elements of the curve list's kind.
class VDeleteAllLinesAction : public VAction
{
public:
    VDeleteAllLinesAction(std::shared_ptr<VDataSet> dataSet, const std::wstring& name, std::int32_t code);
    bool IsEnabled() const override;
    bool NeedsConfirmation() const override { return true; }
    std::wstring GetConfirmationText() const override { return L"Разметка прямых будет удалена. Продолжить?"; }
    void Execute() override;

private:
    std::shared_ptr<VDataSet> dataSet;
    std::int32_t code;
};

// Switches a slope or height graph to the slope kind of the code (PROFILE_SLOPE_ELEMENT, _KM, _PK or _HPK).
class VSetSlopeType : public VAction
{
public:
    // The provider is required (the null-pointer error).
    VSetSlopeType(std::shared_ptr<VSlopeParameterType> provider, std::int32_t code, const std::wstring& name);
    // The graph shows another kind.
    bool IsEnabled() const override;
    void Execute() override;

private:
    std::shared_ptr<VSlopeParameterType> provider;
    std::int32_t code;
};
