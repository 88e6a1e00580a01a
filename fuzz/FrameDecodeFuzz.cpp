// Fuzz target: the measuring computer's frames as they arrive over TCP or from an .inm file, through both decoders
// and into the chain's frame record. The input is cut into 512-byte frames; a short tail is padded with zeros, as a
// frame cut by a lost connection never reaches the decoder whole. Any exception, a crash or undefined behaviour
// (a NaN or huge value cast to an integer) is a finding.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "kesp/acquisition/DecodeMeasurementFrame.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    for (std::size_t at = 0; at < size; at += MeasurementFrameSize)
    {
        std::array<std::uint8_t, MeasurementFrameSize> bytes{};
        std::copy_n(data + at, std::min(MeasurementFrameSize, size - at), bytes.begin());
        const VMeasurementFrame frame(bytes);
        VKespImportedParameter full;
        DecodeMeasurementFrameFields(full, frame);
        MakeKespParameter(full);
        VKespImportedParameter shortened;
        DecodeMeasurementFrameFieldsShort(shortened, frame);
        MakeKespParameter(shortened);
    }
    return 0;
}
