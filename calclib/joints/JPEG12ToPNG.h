#pragma once

// Pictures of the camera servers come as JPEG with 12-bit or 8-bit samples; the ride keeps them as 8-bit RGB PNG.

#include <cstdint>
#include <vector>

#include "baselib/time/VDateTime.h"
#include "baselib/types/VPicture.h"

// Converts the JPEG image to PNG; on success the picture gets the PNG bytes, the content type "image/png" and the
// four values, and the result is true. On any failure the picture stays as it was, the reason goes to the program
// log at error level, and the result is false; nothing is thrown.
//
// 8-bit images are decoded by libjpeg-turbo, 12-bit ones by the 12-bit IJG library of DCMTK, each sample divided
// by 2^0.8 and cut to 255.
//
// Under-car cameras give a few megapixels; a header that claims more than this is refused ("Размер изображения
// <W>×<H> больше допустимого") before the image is decoded.
constexpr std::uint64_t MaxJpegPixels = 64ull * 1024 * 1024;

bool JPEG12ToPNG(VPicture& picture, const std::vector<std::uint8_t>& jpeg, std::int32_t index, std::uint32_t dpp,
                 const VDateTime& time, std::int32_t type);
