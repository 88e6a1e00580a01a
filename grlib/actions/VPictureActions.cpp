/*
 * Turns a click on a graph into the picture of the ride's frame under it. VPictureAction::Execute
 * fixes the order of steps: find the frame by the coordinate, move the shared frame range there,
 * load what the picture needs, then hand a caption and an image source to the image view. The
 * derived classes fill in only the loading, the source and the caption. The range is moved before
 * the loading, so it stays on the clicked frame even when no picture can be shown.
 */
#include "grlib/actions/VPictureActions.h"

#include "baselib/strlib/VException.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/joints/VImageSourceJoint.h"
#include "calclib/joints/VImageSourceLV.h"
#include "calclib/joints/VImageSourcePPR.h"
#include "calclib/joints/VImageSourceZazor.h"
#include "grlib/actions/RequiredParameters.h"
#include "grlib/actions/UiInterfaces.h"
#include "grlib/drawing/VArea.h"
#include "grlib/drawing/VAxes.h"
#include "grlib/providers/VFrameRange.h"
#include "grlib/providers/VMousePositionData.h"

VPictureAction::VPictureAction(const std::shared_ptr<VAxes>& axes, std::shared_ptr<VDataSet> dataSet,
                               std::shared_ptr<VMousePositionData> mouse, std::shared_ptr<VFrameRange> frames,
                               std::shared_ptr<VAUIImageView> imageView, const std::wstring& name)
    : axes(axes), dataSet(std::move(dataSet)), mouse(std::move(mouse)), frames(std::move(frames)),
      imageView(std::move(imageView))
{
    // The members are tested, since the parameters of the same names were moved from and are empty
    // by now. The image view is not required here: without it Execute does nothing.
    if (!this->dataSet || !this->mouse || !this->frames)
        NULL_POINTER_ERROR;
    SetName(name);
}

bool VPictureAction::IsEnabled() const
{
    // The graph may be gone while the command still exists, so the weak pointer is locked first
    // and a dead graph simply disables the command.
    const std::shared_ptr<VAxes> owner = axes.lock();
    return owner && owner->IsActive();
}

void VPictureAction::Execute()
{
    // The locked pointer keeps the axes alive until the end of the call. The coordinates are
    // loaded last in the test, so nothing is read without a graph or a view.
    const std::shared_ptr<VAxes> owner = axes.lock();
    if (!owner || !imageView || !dataSet->Load(PRM_ABS_COORD))
        return;
    // The device position is first made relative to the drawing area and only then converted to a
    // value of the X axis, the coordinate searched for below.
    const double x = owner->DeviceToX(owner->GetArea()->ToAreaX(mouse->GetX(0)));
    // Outside the ride's coordinates there is no frame.
    const std::uint64_t frame = dataSet->GetAbsCoord().FindIndex(x, VClamp::Off);
    // With a count of 0 any index is refused here, so an empty ride never moves the range.
    if (frame >= dataSet->GetAbsCoord().GetCount())
        return;
    frames->SetPosition(frame);
    if (!LoadParameters(*dataSet))
        return;
    // The frame is read back from the range, so the picture belongs to the position the range
    // holds.
    imageView->Show(Title(), MakeSource(dataSet, frames->GetPosition()));
}

VShowJoint::VShowJoint(const std::shared_ptr<VAxes>& axes, std::shared_ptr<VDataSet> dataSet,
                       std::shared_ptr<VMousePositionData> mouse, std::shared_ptr<VFrameRange> frames,
                       std::shared_ptr<VAUIImageView> imageView, std::int32_t side)
    : VPictureAction(axes, std::move(dataSet), std::move(mouse), std::move(frames), std::move(imageView),
                     L"Показать ступеньку в стыке"),
      side(side)
{
}

bool VShowJoint::LoadParameters(VDataSet& ride) const
{
    return LoadRequiredParameters(ride, {PRM_PPR_FILE_CODE, PRM_PPR_KADR_CODE, PRM_DPP});
}

std::shared_ptr<VImageSource> VShowJoint::MakeSource(std::shared_ptr<VDataSet> ride, std::uint64_t frame) const
{
    return std::make_shared<VImageSourceJoint>(std::move(ride), frame, side);
}

VShowLV::VShowLV(const std::shared_ptr<VAxes>& axes, std::shared_ptr<VDataSet> dataSet,
                 std::shared_ptr<VMousePositionData> mouse, std::shared_ptr<VFrameRange> frames,
                 std::shared_ptr<VAUIImageView> imageView, std::int32_t side)
    : VPictureAction(axes, std::move(dataSet), std::move(mouse), std::move(frames), std::move(imageView),
                     L"Показать изображение линейного видео"),
      side(side)
{
}

std::shared_ptr<VImageSource> VShowLV::MakeSource(std::shared_ptr<VDataSet> ride, std::uint64_t frame) const
{
    // No parameter is loaded beforehand for this source, unlike for the other pictures; the base
    // has loaded only the coordinates.
    return std::make_shared<VImageSourceLV>(std::move(ride), frame, side);
}

VShowPPR::VShowPPR(const std::shared_ptr<VAxes>& axes, std::shared_ptr<VDataSet> dataSet,
                   std::shared_ptr<VMousePositionData> mouse, std::shared_ptr<VFrameRange> frames,
                   std::shared_ptr<VAUIImageView> imageView)
    : VPictureAction(axes, std::move(dataSet), std::move(mouse), std::move(frames), std::move(imageView),
                     L"Показать кадр ППР")
{
}

bool VShowPPR::LoadParameters(VDataSet& ride) const
{
    return LoadRequiredParameters(ride, {PRM_PPR_FILE_CODE, PRM_PPR_KADR_CODE, PRM_PPR_DPP, PRM_DPP});
}

std::shared_ptr<VImageSource> VShowPPR::MakeSource(std::shared_ptr<VDataSet> ride, std::uint64_t frame) const
{
    // Kind 0: the picture of the frame.
    return std::make_shared<VImageSourcePPR>(std::move(ride), 0, frame);
}

VShowZazor::VShowZazor(const std::shared_ptr<VAxes>& axes, std::shared_ptr<VDataSet> dataSet,
                       std::shared_ptr<VMousePositionData> mouse, std::shared_ptr<VFrameRange> frames,
                       std::shared_ptr<VAUIImageView> imageView, std::int32_t side, const std::wstring& name)
    : VPictureAction(axes, std::move(dataSet), std::move(mouse), std::move(frames), std::move(imageView),
                     name.empty() ? L"Показать изображение" : name),
      side(side)
{
}

bool VShowZazor::LoadParameters(VDataSet& ride) const
{
    // A missing count raises an error out of Execute instead of returning false as the other
    // pictures do. The frame range has already moved by then.
    if (!ride.Load(PRM_DPP))
        LOCATION_ERROR(L"В файле отсутствует код ДПП");
    return true;
}

std::shared_ptr<VImageSource> VShowZazor::MakeSource(std::shared_ptr<VDataSet> ride, std::uint64_t frame) const
{
    // The pictures of frames, not the steps of the camera's shift.
    return std::make_shared<VImageSourceZazor>(std::move(ride), frame, side, false);
}
