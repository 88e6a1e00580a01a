#include "baselib/types/VWayCoord.h"

#include "baselib/strlib/VTextFileWriter.h"

#include <cmath>
#include <ostream>
#include <sstream>

std::wstring KmPosText(const VWayCoord& coord)
{
    return std::to_wstring(coord.km) + L" км " + std::to_wstring(std::lround(coord.m)) + L" м";
}

std::wostream& WriteKmPos(std::wostream& out, const VWayCoord& coord)
{
    return out << KmPosText(coord);
}

VTextFileWriter& operator<<(VTextFileWriter& writer, const VWayCoord& coord)
{
    return writer << KmPosText(coord);
}

std::wstring FormatWaySection(const VWaySection& section)
{
    return KmPosText(section.start) + L" - " + KmPosText(section.end);
}

std::wstring KmRangeText(const std::wstring& name, const VWayCoord& start, const VWayCoord& end)
{
    std::wostringstream text;
    text.imbue(std::locale::classic());
    text << name << L": " << start.km << L" км " << start.m << L" м - " << end.km << L" км " << end.m << L" м";
    return text.str();
}
