#pragma once

// The under-car pictures of one camera of a ride: one point per picture at the coordinate of its frame, y 0.
// The pictures are copied at construction and do not follow later changes of the ride's list.

#include <cstdint>
#include <deque>
#include <memory>
#include <sstream>

#include "baselib/types/VPicture.h"
#include "grlib/providers/VXOrderedDataProvider.h"

class VDataSet;

class VPhotoData : public VXOrderedDataProvider
{
public:
    // Camera 1 is the left under-car camera, 2 the right one. The pictures come from the list that the
    // decoding option PICTURE_SOURCE chooses.
    VPhotoData(std::shared_ptr<VDataSet> dataSet, std::int32_t camera);

    std::uint64_t GetCount() const override { return pictures.size(); }
    // The coordinate of the picture's frame, m; an index past the pictures or a frame past the ride is
    // std::out_of_range.
    double GetX(std::uint64_t index) const override;
    double GetY(std::uint64_t) const override { return 0; }

    // The stored bytes of the picture, read from the start; std::out_of_range past the pictures.
    std::stringstream GetPictureStream(std::uint64_t index) const;

private:
    std::shared_ptr<VDataSet> dataSet;
    std::deque<VPicture> pictures;
};
