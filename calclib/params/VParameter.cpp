/*
 * Fills a float channel from its data block, with a second reading for blocks of 16-bit integers,
 * edits the values in place, and integrates speed over coordinate into time stamps. The edits
 * write straight into the value array, so each one that changes it ends by dropping the window
 * indexes and the non-zero bounds derived from it. The time stamps need speed and coordinates
 * loaded first, with equal counts, because both are read at the same index.
 */
#include "calclib/params/VParameter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "c4flib/VBaseDataFile.h"

VParameter::~VParameter() = default;

std::wstring VParameter::GetText() const
{
    return {};
}

bool VParameter::Load(VBaseDataFile& file, std::int32_t dataType)
{
    if (VTemplateParameter<float>::Load(file, dataType))
        return true;
    // Older rides store some channels as signed 16-bit values; convert them.
    VDataBlock block;
    if (!block.LoadByType(file, dataType, VPayloadUse::InPlace))
    {
        message = GetBlockStatusText(VBlockStatus::BlockUnavailable);
        loaded = false;
        return false;
    }
    const std::uint64_t count = block.GetRecordCount();
    // The division test comes first because count * 2 could wrap for a damaged count and let a
    // short payload pass; a block of zero records may have no data pointer.
    const bool payloadHoldsRecords = count <= std::numeric_limits<std::uint64_t>::max() / 2 &&
                                     block.GetDataLength() >= count * 2 && (count == 0 || block.GetData() != nullptr);
    if (block.GetElementType() != VElementType::Short || block.GetRecordSize() != 2 || !payloadHoldsRecords)
    {
        file.UnmapBlockByType(static_cast<std::uint32_t>(dataType));
        message = GetBlockStatusText(VBlockStatus::BadBlock);
        loaded = false;
        return false;
    }
    Create(count, 1, 0.0f);
    const std::uint8_t* data = block.GetData();
    for (std::uint64_t i = 0; i < count; ++i)
    {
        std::int16_t value = 0;
        // Copied bytewise, so the payload needs no 2-byte alignment.
        std::memcpy(&value, data + 2 * i, sizeof value);
        values[i] = static_cast<float>(value);
    }
    message.clear();
    loaded = true;
    return true;
}

void VParameter::ResetCaches()
{
    windowIndex.Reset();
    validWindows.Reset();
    firstNonZero = NOT_SEARCHED;
    lastNonZero = NOT_SEARCHED;
}

void VParameter::SetValues(std::span<const float> source)
{
    // The shorter length decides: surplus source values are ignored, and a short source leaves the
    // tail as it was.
    std::copy_n(source.begin(), std::min<std::size_t>(source.size(), values.size()), values.begin());
    ResetCaches();
}

void VParameter::MultiplyValues(float factor)
{
    for (float& v : values)
        v *= factor;
    ResetCaches();
}

void VParameter::AddToValues(float addend)
{
    for (float& v : values)
        v += addend;
    ResetCaches();
}

void VParameter::ShiftValuesPadded(std::int16_t k, VShiftPadding padding)
{
    const auto n = static_cast<std::int64_t>(values.size());
    // Widened before abs, since the magnitude of -32768 does not fit in 16 bits.
    const std::int64_t shift = std::abs(static_cast<std::int64_t>(k));
    if (shift > n || n == 0)
        return;
    // With edge padding, {1, 2, 3, 4} becomes {2, 3, 4, 4} for k = -1 and {1, 1, 2, 3} for k = 1.
    if (k <= 0)
    {
        const float pad = padding == VShiftPadding::EdgeValue ? values.back() : -1.0f;
        std::move(values.begin() + shift, values.end(), values.begin());
        std::fill(values.end() - shift, values.end(), pad);
    }
    else
    {
        const float pad = padding == VShiftPadding::EdgeValue ? values.front() : -1.0f;
        // Runs from the back because the target overlaps the source at higher indexes; a forward
        // pass would overwrite values not yet moved.
        std::move_backward(values.begin(), values.end() - shift, values.end());
        std::fill(values.begin(), values.begin() + shift, pad);
    }
    ResetCaches();
}

void VParameter::ReverseValues()
{
    std::reverse(values.begin(), values.end());
    ResetCaches();
}

bool VTimestampData::Calculate(const VParameter& speed, const VAbsCoordData& coords)
{
    if (loaded)
        return true;
    if (!speed.loaded || !coords.loaded || speed.GetCount() != coords.GetCount())
    {
        message = GetBlockStatusText(VBlockStatus::ParameterNotLoaded);
        loaded = false;
        return false;
    }
    Create(coords.GetCount(), 0, 0.0f);
    for (std::uint64_t i = 1; i < values.size(); ++i)
    {
        // km/h to m/s. Standing still gives no time from the speed: the stamp repeats the last one rather than
        // turning infinite, which would make every later stamp infinite too.
        const float meanSpeed = std::fabs(speed.GetItem(i - 1) + speed.GetItem(i)) * 0.5f;
        // Speeds of 70 and 74 give a mean of 72 km/h, or 20 m/s, so a 0.5 m step adds 0.025 s.
        const double metresPerSecond = static_cast<double>(meanSpeed) * 1000 / 3600;
        // The absolute difference lets time advance where the coordinate falls.
        const double step =
            metresPerSecond > 0 ? std::fabs(coords.GetItem(i) - coords.GetItem(i - 1)) / metresPerSecond : 0;
        values[i] = static_cast<float>(values[i - 1] + step);
    }
    message.clear();
    loaded = true;
    return true;
}
