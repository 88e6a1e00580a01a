#pragma once

// The commands that write data out of a drawing: the drawing's changed rides saved, a copy of the selected stretch
// of a ride into a new ride or measurement file, the CSV, spectrum and statistics exports of one graph, and the rail
// cross-sections of the selected stretch from the PPR machine server. Every file is written beside its target first
// and renamed into place, so a failed export leaves the old file.

#include <memory>
#include <string>

#include "baselib/types/VRange.h"
#include "grlib/drawing/VAction.h"

class VAUIProgressDialog;
class VAUISaveFileDialog;
class VAxes;
class VDataProvider;
class VDataSet;
class VDrawing;
class VSelectionInfo;

// Writes a new ride (created in memory, without a file of its own) as the ride file; false with the ride's error text
// when it could not, and an older file of that name is then untouched.
bool WriteNewRideFile(VDataSet& ride, const std::wstring& file);

// Saves every changed ride of the drawing and commits its database edits (the drawing's own saving).
class VSaveChangesAction : public VAction
{
public:
    // The drawing owns the action and is not owned by it; a missing drawing is the null-pointer error.
    VSaveChangesAction(VDrawing* drawing, const std::wstring& name);
    bool IsEnabled() const override;
    void Execute() override;

private:
    VDrawing* drawing;
};

// Copies every parameter of the ride over the selected stretch into a new file: a measurement file for a name
// ending in ".inm", a ride file for any other. The copy shows its progress; a file that is not written raises
// std::runtime_error "Не удалось записать данные. " with the reason, and the file named keeps what it held.
class VCopyParametersAction : public VAction
{
public:
    // Without a data set or a selection the action stays disabled; without a file callback it writes the proposed
    // name, without a progress callback it shows no progress.
    VCopyParametersAction(std::shared_ptr<VDataSet> dataSet, std::shared_ptr<VSelectionInfo> selection,
                          std::shared_ptr<VAUISaveFileDialog> saveFile, std::shared_ptr<VAUIProgressDialog> progress,
                          const std::wstring& name);
    bool IsEnabled() const override;
    void Execute() override;
    // The source's file name with "copy_of_" before its name and without its extension.
    std::wstring ProposedName() const;

private:
    std::shared_ptr<VDataSet> dataSet;
    std::shared_ptr<VSelectionInfo> selection;
    std::shared_ptr<VAUISaveFileDialog> saveFile;
    std::shared_ptr<VAUIProgressDialog> progress;
};

// The shared flow of the graph exports: the selected range (or the provider's whole range for a selection shorter
// than a metre), the file the user names, and the provider writing it.
class VGraphExportAction : public VAction
{
public:
    // Without a provider or a selection the action does nothing; without a callback it does nothing either.
    VGraphExportAction(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VSelectionInfo> selection,
                       std::shared_ptr<VAUISaveFileDialog> saveFile, const std::wstring& name);
    void Execute() override;

protected:
    virtual void Write(VDataProvider& target, const std::wstring& file, const zel::interval<double>& range) = 0;

private:
    std::shared_ptr<VDataProvider> provider;
    std::shared_ptr<VSelectionInfo> selection;
    std::shared_ptr<VAUISaveFileDialog> saveFile;
};

class VSaveDataAsCSVAction : public VGraphExportAction
{
public:
    using VGraphExportAction::VGraphExportAction;

protected:
    void Write(VDataProvider& target, const std::wstring& file, const zel::interval<double>& range) override;
};

class VSaveSpectreAsCSVAction : public VGraphExportAction
{
public:
    using VGraphExportAction::VGraphExportAction;

protected:
    void Write(VDataProvider& target, const std::wstring& file, const zel::interval<double>& range) override;
};

class VSaveDataStatisticAction : public VGraphExportAction
{
public:
    using VGraphExportAction::VGraphExportAction;

protected:
    void Write(VDataProvider& target, const std::wstring& file, const zel::interval<double>& range) override;
};

// "Получить данные ППР": one line of the PPR machine's rail cross-section a frame over the selected stretch, from its
// smaller end and at most MAX_RAW_PPR_SECTION metres long, into the CSV file the user names.
class VRawPPR : public VAction
{
public:
    // The data set and the selection are required (the null-pointer error); the callbacks may be absent (without a
    // save-file callback nothing is written).
    VRawPPR(const std::shared_ptr<VAxes>& axes, std::shared_ptr<VDataSet> dataSet,
            std::shared_ptr<VSelectionInfo> selection, std::shared_ptr<VAUISaveFileDialog> saveFile,
            std::shared_ptr<VAUIProgressDialog> progress);
    // A selection of at least 1 m.
    bool IsEnabled() const override;
    // The frames of the ride within the stretch; a stretch beyond the ride's coordinates gives none and nothing is
    // asked. A missing parameter of the PPR frames is logged and ends the action.
    void Execute() override;

private:
    std::weak_ptr<VAxes> axes;
    std::shared_ptr<VDataSet> dataSet;
    std::shared_ptr<VSelectionInfo> selection;
    std::shared_ptr<VAUISaveFileDialog> saveFile;
    std::shared_ptr<VAUIProgressDialog> progress;
};
