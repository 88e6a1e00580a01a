/*
 * Appends each point to the deque in call order, whatever its x, and widens the running y extremes
 * with it.
 */
#include "grlib/providers/VDequeData.h"

void VDequeData::AddPoint(double x, double y, std::uint64_t flags)
{
    AddPoint(x, 0, y, 0, std::wstring(), flags);
}

void VDequeData::AddPoint(double x, double sizeX, double y, double sizeY, const std::wstring& label,
                          std::uint64_t flags)
{
    points.push_back(VPointRecord{x, y, sizeX, sizeY, label, flags});
    extremes.Widen(y);
}
