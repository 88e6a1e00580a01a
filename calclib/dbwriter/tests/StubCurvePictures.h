#pragma once

// For the tests of ride writing that are not about the curve pictures: while the object lives, the curve writer
// has a renderer that draws no picture, so the curve rows are written without one. The programs install the
// curve card instead.

#include "calclib/dbwriter/CurvePictureRenderer.h"

class VStubCurvePictures
{
public:
    VStubCurvePictures()
    {
        SetCurvePictureRenderer([](const std::shared_ptr<VDataSet>&, std::int32_t, bool, std::uint64_t)
                                { return VCurvePicture{}; });
    }
    ~VStubCurvePictures() { SetCurvePictureRenderer({}); }
    VStubCurvePictures(const VStubCurvePictures&) = delete;
    VStubCurvePictures& operator=(const VStubCurvePictures&) = delete;
};
