// Fuzz target: a camera picture from outside (the image servers send JPEG of 12-bit or 8-bit samples) converted to
// PNG. The conversion succeeds or logs why it fails; a crash, an exception, an allocation of the size a header
// merely claims or undefined behaviour is a finding. The seeds are JPEG made by the joints tests' 12-bit encoder
// (MakeJpeg12) and libjpeg-turbo: lossless grey, lossy colour, baseline 8-bit, one cut short and one whose header
// claims 65535 × 65535 pixels; two of a few bytes whose headers claim more than their data can hold, 8192 × 8192
// with no scan and a lossless 2570 × 24074 with a scan of two bytes; two whose comment of 8 KB once counted as data,
// a frame of 2048 × 2048 with no scan and the lossy colour picture raised to 2048 × 2048; and that picture raised
// to 64 × 64, whose scan ends before the picture does; two frames whose scan once passed for holding every
// component by holding a bit for each block of the smallest one, a 12-bit 8192 × 8192 of sampling Y 4 × 4 and Cb, Cr
// 1 × 1 on 8,400 bytes and an 8-bit 4:2:0 4096 × 4096 on 9,000 bytes; and the baseline 8-bit picture cut after half
// its scan, which the 8-bit decoder once got over with a warning.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "calclib/joints/JPEG12ToPNG.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    VPicture picture;
    JPEG12ToPNG(picture, std::vector<std::uint8_t>(data, data + size), 0, 0, VDateTime(), 1);
    return 0;
}
