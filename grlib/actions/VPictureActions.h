#pragma once

// The commands that show the under-car picture of the frame where the user clicked on the graph: the joint step, the
// line-scan video, the PPR frame and the gap camera picture. Each is offered while the mouse is over its axes; the
// frame goes into the shared frame range and the picture's source to the image-view callback.

#include <cstdint>
#include <memory>
#include <string>

#include "grlib/drawing/VAction.h"

class VAUIImageView;
class VAxes;
class VDataSet;
class VFrameRange;
class VImageSource;
class VMousePositionData;

class VPictureAction : public VAction
{
public:
    bool IsEnabled() const override;
    // Nothing without the axes or an image view, or for a click outside the ride's coordinates; a missing parameter
    // the picture needs is logged and nothing is shown.
    void Execute() override;

protected:
    // The data set, the mouse position and the frame range are required (the null-pointer error).
    VPictureAction(const std::shared_ptr<VAxes>& axes, std::shared_ptr<VDataSet> dataSet,
                   std::shared_ptr<VMousePositionData> mouse, std::shared_ptr<VFrameRange> frames,
                   std::shared_ptr<VAUIImageView> imageView, const std::wstring& name);

    // The parameters loaded before the source is made, in order; false ends the action.
    virtual bool LoadParameters(VDataSet& ride) const = 0;
    virtual std::shared_ptr<VImageSource> MakeSource(std::shared_ptr<VDataSet> ride, std::uint64_t frame) const = 0;
    // The caption handed to the image view.
    virtual std::wstring Title() const = 0;

private:
    std::weak_ptr<VAxes> axes;
    std::shared_ptr<VDataSet> dataSet;
    std::shared_ptr<VMousePositionData> mouse;
    std::shared_ptr<VFrameRange> frames;
    std::shared_ptr<VAUIImageView> imageView;
};

// Side -1 the left rail, 1 the right one.
class VShowJoint : public VPictureAction
{
public:
    VShowJoint(const std::shared_ptr<VAxes>& axes, std::shared_ptr<VDataSet> dataSet,
               std::shared_ptr<VMousePositionData> mouse, std::shared_ptr<VFrameRange> frames,
               std::shared_ptr<VAUIImageView> imageView, std::int32_t side);

protected:
    bool LoadParameters(VDataSet& ride) const override;
    std::shared_ptr<VImageSource> MakeSource(std::shared_ptr<VDataSet> ride, std::uint64_t frame) const override;
    std::wstring Title() const override { return L"Ступенька в стыке"; }

private:
    std::int32_t side;
};

class VShowLV : public VPictureAction
{
public:
    VShowLV(const std::shared_ptr<VAxes>& axes, std::shared_ptr<VDataSet> dataSet,
            std::shared_ptr<VMousePositionData> mouse, std::shared_ptr<VFrameRange> frames,
            std::shared_ptr<VAUIImageView> imageView, std::int32_t side);

protected:
    bool LoadParameters(VDataSet&) const override { return true; }
    std::shared_ptr<VImageSource> MakeSource(std::shared_ptr<VDataSet> ride, std::uint64_t frame) const override;
    std::wstring Title() const override { return L"Линейное видео"; }

private:
    std::int32_t side;
};

class VShowPPR : public VPictureAction
{
public:
    VShowPPR(const std::shared_ptr<VAxes>& axes, std::shared_ptr<VDataSet> dataSet,
             std::shared_ptr<VMousePositionData> mouse, std::shared_ptr<VFrameRange> frames,
             std::shared_ptr<VAUIImageView> imageView);

protected:
    bool LoadParameters(VDataSet& ride) const override;
    std::shared_ptr<VImageSource> MakeSource(std::shared_ptr<VDataSet> ride, std::uint64_t frame) const override;
    std::wstring Title() const override { return L"ППР"; }
};

class VShowZazor : public VPictureAction
{
public:
    // An empty name becomes "Показать изображение".
    VShowZazor(const std::shared_ptr<VAxes>& axes, std::shared_ptr<VDataSet> dataSet,
               std::shared_ptr<VMousePositionData> mouse, std::shared_ptr<VFrameRange> frames,
               std::shared_ptr<VAUIImageView> imageView, std::int32_t side, const std::wstring& name);

protected:
    // A ride without its odometer count is the runtime error "В файле отсутствует код ДПП".
    bool LoadParameters(VDataSet& ride) const override;
    std::shared_ptr<VImageSource> MakeSource(std::shared_ptr<VDataSet> ride, std::uint64_t frame) const override;
    std::wstring Title() const override { return L"Зазор"; }

private:
    std::int32_t side;
};
