#pragma once

// The commands that correct the absolute coordinate of a ride and its course angle: shift, stretch, a
// constant step, the correction by the way markers and the removal of the course drift. The corrections are
// the data set's; curve and profile marks are held by frame and follow the coordinate. An action that takes its
// amount from the view holds the axes weakly and is disabled once they have gone.

#include <memory>
#include <string>

#include "grlib/drawing/VAction.h"

class VAUIInputDialog;
class VAxes;
class VDataSet;
class VSelectionInfo;

// Adds an amount in metres to every coordinate. Every constructor refuses a missing data set or callback.
class VShiftCoordinatesAction : public VAction
{
public:
    // By the view: one fiftieth of a screen centimetre at the axes' x scale, in the direction of the sign.
    VShiftCoordinatesAction(std::shared_ptr<VDataSet> dataSet, int sign, const std::shared_ptr<VAxes>& axes,
                            const std::wstring& name);
    // A fixed amount, metres.
    VShiftCoordinatesAction(std::shared_ptr<VDataSet> dataSet, double amount, const std::wstring& name);
    // The amount the user types; a cancelled input changes nothing.
    VShiftCoordinatesAction(std::shared_ptr<VDataSet> dataSet, std::shared_ptr<VAUIInputDialog> input,
                            const std::wstring& name);
    bool IsEnabled() const override;
    void Execute() override;

private:
    std::shared_ptr<VDataSet> dataSet;
    double amount = 0;
    std::weak_ptr<VAxes> axes;
    bool byView = false;
    std::shared_ptr<VAUIInputDialog> input;
};

// Stretches the coordinate by a factor in metres per 1000 frames (frame 0 stays); curve curvatures follow the
// course.
class VScaleCoordinatesAction : public VAction
{
public:
    // By the view: the middle of the view moves by a tenth of the x scale, in the direction of the sign.
    VScaleCoordinatesAction(std::shared_ptr<VDataSet> dataSet, int sign, const std::shared_ptr<VAxes>& axes,
                            const std::wstring& name);
    VScaleCoordinatesAction(std::shared_ptr<VDataSet> dataSet, double factor, const std::wstring& name);
    bool IsEnabled() const override;
    void Execute() override;

private:
    std::shared_ptr<VDataSet> dataSet;
    double factor = 0;
    std::weak_ptr<VAxes> axes;
    bool byView = false;
};

// Every step becomes the mean step of the ride.
class VAlignCoordinatesAction : public VAction
{
public:
    VAlignCoordinatesAction(std::shared_ptr<VDataSet> dataSet, const std::wstring& name);
    bool IsEnabled() const override;
    void Execute() override;

private:
    std::shared_ptr<VDataSet> dataSet;
};

// Removes the deviation of the measured from the passport marker positions: as a straight line of the
// coordinate (linear) or piece by piece.
class VAutocorrectionAction : public VAction
{
public:
    explicit VAutocorrectionAction(std::shared_ptr<VDataSet> dataSet);
    bool IsEnabled() const override;
    void Execute() override;

protected:
    VAutocorrectionAction(std::shared_ptr<VDataSet> dataSet, bool linear);

private:
    std::shared_ptr<VDataSet> dataSet;
    bool linear = true;
};

class VAutocorrectionNonlinearAction : public VAutocorrectionAction
{
public:
    explicit VAutocorrectionNonlinearAction(std::shared_ptr<VDataSet> dataSet)
        : VAutocorrectionAction(std::move(dataSet), false)
    {
    }
};

// Subtracts from the course angle of the whole ride the straight line fitted to it over the selected stretch.
class VFixCourseDeviation : public VAction
{
public:
    // Loads the coordinate and the course angle. Without a selection or a data set the action stays disabled.
    VFixCourseDeviation(std::shared_ptr<VSelectionInfo> selection, std::shared_ptr<VDataSet> dataSet,
                        const std::wstring& name);
    bool IsEnabled() const override;
    void Execute() override;

private:
    std::shared_ptr<VSelectionInfo> selection;
    std::shared_ptr<VDataSet> dataSet;
};
