/*
 * Answers lookups on overstep type codes by handing names and classifier codes to the shared
 * tables, and decodes the modifier bits itself. The table writer combines these lookups into one
 * text file.
 */
#include "calclib/overstep/VOverstepTypeNames.h"

#include "baselib/strlib/Strings.h"

#include <fstream>

std::wstring GetOverstepTypeShortName(VOverstepTypeCode type)
{
    return OverstepTypeShortName(type);
}

VOverstepTypeCode GetOverstepTypeByShortName(const std::wstring& shortName)
{
    return OverstepTypeByShortName(shortName);
}

std::wstring GetOverstepTypeEkasuiCode(VOverstepTypeCode type)
{
    return OverstepTypeClassifierCode(type);
}

std::wstring GetOverstepTypeFlagsText(VOverstepTypeCode type)
{
    std::wstring text;
    if (type & OVERSTEP_FLAG_M)
        text += L"м ";
    if (type & OVERSTEP_FLAG_IS)
        text += L"ис ";
    if (type & OVERSTEP_FLAG_GR)
        text += L"гр ";
    return text;
}

VOverstepTypeCode GetOverstepBaseType(VOverstepTypeCode type)
{
    return type & 0xFFFFu;
}

bool WriteOverstepTypeTable(const std::wstring& temporary)
{
    std::ofstream out(WStringToString(temporary), std::ios::out | std::ios::trunc);
    if (!out)
        return false;
    for (const auto& [type, name] : OVERSTEP_TYPE_SHORT_NAMES)
    {
        // The flags text brings its own trailing space, so a type without flags gives "name ,
        // code".
        out << type << ", " << WStringToString(name) << ' ' << WStringToString(GetOverstepTypeFlagsText(type)) << ", "
            << WStringToString(GetOverstepTypeEkasuiCode(type)) << '\n';
    }
    // Buffered output may fail only at the flush, so the stream state is read after it; otherwise
    // a full disk could pass as success.
    out.flush();
    return static_cast<bool>(out);
}
