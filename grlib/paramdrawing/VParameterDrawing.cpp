#include "grlib/paramdrawing/VParameterDrawing.h"

void VParameterDrawing::LoadDescription(const std::wstring& path)
{
    descriptionFile = path;
    ReadGraphDescription(description, path);
}

std::wstring GetGroupName(const VParameterDrawing& drawing)
{
    const std::wstring& group = drawing.GetDescription().group;
    return group.empty() ? std::wstring(L"Прочие") : group;
}
