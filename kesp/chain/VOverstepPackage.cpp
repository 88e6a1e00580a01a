#include "kesp/chain/VOverstepPackage.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>

#include "baselib/folders/VFileName.h"
#include "baselib/log/WriteLog.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/WholeFiles.h"
#include "calclib/options/VExportOptions.h"
#include "calclib/overstep/VOverstepTypeNames.h"
#include "kesp/chain/ChainOptions.h"

namespace
{
std::wstring Format(const wchar_t* pattern, auto... values)
{
    wchar_t buffer[128];
    const int length = std::swprintf(buffer, std::size(buffer), pattern, values...);
    return length < 0 ? std::wstring() : std::wstring(buffer, static_cast<std::size_t>(length));
}

// The default stream notation of a double: "%g".
std::wstring Real(double value)
{
    return Format(L"%g", value);
}

std::wstring Date(const VDateTime& time)
{
    return Format(L"%02i.%02i.%04i", time.day, time.month, time.year);
}

// An attribute value between double quotes: the markup characters and the line breaks as references.
std::wstring Escaped(const std::wstring& text)
{
    std::wstring out;
    out.reserve(text.size());
    for (const wchar_t c : text)
        switch (c)
        {
        case L'&': out += L"&amp;"; break;
        case L'<': out += L"&lt;"; break;
        case L'>': out += L"&gt;"; break;
        case L'"': out += L"&quot;"; break;
        case L'\n': out += L"&#10;"; break;
        case L'\r': out += L"&#13;"; break;
        case L'\t': out += L"&#9;"; break;
        default:
            // Other control characters have no place in XML 1.0 at all.
            if (c >= 0x20)
                out += c;
        }
    return out;
}

std::wstring Attribute(const wchar_t* name, const std::wstring& value)
{
    return std::wstring(name) + L"=\"" + Escaped(value) + L"\"";
}

std::wstring DetectOption(const wchar_t* key)
{
    return DetectOptions().GetVar(key).GetValue();
}

// The metre of the way coordinate with its fraction cut off.
long WholeMetre(const VBasicOverstep& overstep)
{
    return static_cast<long>(std::trunc(overstep.GetWayCoord().m));
}

std::wstring SpeedLimit(const VBasicOverstep& overstep)
{
    if (!overstep.HasRestriction())
        return std::wstring();
    std::int32_t lowest = std::numeric_limits<std::int32_t>::max();
    bool any = false;
    const VSpeeds& speeds = overstep.GetRestrictionSpeeds();
    for (const VSpeedCategory category : AllSpeedCategories)
        if (speeds.HasSpeed(category))
        {
            lowest = std::min(lowest, speeds.GetSpeed(category).GetValue());
            any = true;
        }
    return std::to_wstring(any ? lowest : -1);
}

std::wstring Coordinate(double degrees)
{
    return Format(L"%9.6f", degrees);
}

std::wstring ShortTypeText(const VBasicOverstep& overstep)
{
    return overstep.GetPrefixText() + GetOverstepTypeShortName(static_cast<VOverstepTypeCode>(overstep.GetTypeCode()));
}

// Paths are made of UTF-8 bytes, the file system's names on this platform.
std::filesystem::path PathOf(const std::wstring& text)
{
    return std::filesystem::path(WStringToUtf8(text));
}

// The base folder of the copies: the option when it names a folder (it has a folder separator), else the section
// folder.
std::filesystem::path BaseFolder(const std::wstring& sectionFolder)
{
    const std::wstring option = VExportOptions::CheckInitialized(VExportOptions::Instance())
                                    .GetVar(L"REALTIME_LOCAL_DIRECTORY")
                                    .GetValue();
    return PathOf(option.find_last_of(L"/\\") == std::wstring::npos ? sectionFolder : option);
}

// The name's n-th form in the folder: the name itself, then " (2)", " (3)"... before the extension.
std::filesystem::path NumberedPath(const std::filesystem::path& folder, const std::filesystem::path& given, int n)
{
    if (n == 1)
        return folder / given;
    return folder / (given.stem().string() + " (" + std::to_string(n) + ")" + given.extension().string());
}

// The text with CR LF line ends, as UTF-8, the byte order mark first when asked for, as a new file under the first
// form of the name that no file holds. Written whole beside it and put there only while no file has the name: a
// peer that takes the folder's files never meets half a package, and of programs that store packages of one name
// there at once none replaces another's. False when the file cannot be created or written.
bool WriteCopy(const std::filesystem::path& folder, const std::wstring& name, const std::wstring& text,
               bool byteOrderMark, std::wstring& reason)
{
    std::string bytes = byteOrderMark ? "\xEF\xBB\xBF" : "";
    for (const char c : WStringToUtf8(text))
    {
        if (c == '\n')
            bytes += '\r';
        bytes += c;
    }
    const std::filesystem::path given = PathOf(name);
    for (int n = 1;; ++n)
    {
        const std::filesystem::path path = NumberedPath(folder, given, n);
        std::error_code error;
        // A taken name is passed without a try; the creation decides for a name that is taken in between.
        if (std::filesystem::exists(std::filesystem::symlink_status(path, error)))
            continue;
        const int failure = CreateFileContents(path, bytes, reason);
        if (failure != EEXIST)
            return failure == 0;
    }
}

void StoreCopy(const std::filesystem::path& folder, const std::wstring& name, const std::wstring& text,
               bool byteOrderMark)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    std::wstring reason;
    if (!WriteCopy(folder, name, text, byteOrderMark, reason))
        WriteLog(LogLevelError, L"Не удалось сохранить файл: " + reason);
}
} // namespace

std::wstring VOverstepPackage::WriteOverstepXmlPackage() const
{
    const VBasicOverstep& o = *overstep;
    const std::wstring carId = DetectOption(L"VPS_EKASUI");
    const std::wstring manufacture = DetectOption(L"VPS_VENDOR") == L"РАДИОАВИОНИКА" ? L"5" : L"1";
    const std::int64_t packageId =
        static_cast<std::int64_t>(packageNum) + created.ToTimeT() * static_cast<std::int64_t>(100000);
    const std::wstring tab = L"\n\t";

    std::wstring text = L"<?xml version=\"1.0\"?>\n";
    text += L"<OutFile " + Attribute(L"nsiver", Date(rideTime)) + L">\n";
    text += L"<header " + Attribute(L"Manufacture", manufacture);
    text += tab + Attribute(L"PackageID", Format(L"%llx", static_cast<unsigned long long>(packageId)));
    text += tab + Attribute(L"PackageNum", std::to_wstring(packageNum));
    text += tab + Attribute(L"SiteID", siteId);
    text += tab + Attribute(L"carID", carId);
    text += tab + Attribute(L"soft", L"ПО Реального времени");
    text += tab + Attribute(L"runDate", Date(rideTime));
    text += tab + Attribute(L"decodeDate", Date(VDateTime::Now()));
    text += tab + Attribute(L"decoder", DetectOption(L"CHIEF"));
    text += tab + Attribute(L"decodePlaceID", carId);
    text += tab + Attribute(L"pathType", sourceKind == 2 ? L"0" : L"1");
    text += tab + Attribute(L"pathID", pathId);
    text += tab + Attribute(L"pathText", pathText) + L">\n";
    text += L"</header>\n\n";

    text += L"<Incident " + Attribute(L"recID", Format(L"%04i%02i%02i%02i%02i%02i%04i", created.year, created.month,
                                                       created.day, created.hour, created.minute, created.second,
                                                       created.millisecond));
    text += tab + Attribute(L"time", Format(L"%02i.%02i.%04i %02i:%02i:%02i", created.day, created.month,
                                            created.year, created.hour, created.minute, created.second));
    text += tab + Attribute(L"startKM", std::to_wstring(o.GetWayCoord().km));
    text += tab + Attribute(L"startM", std::to_wstring(WholeMetre(o)));
    text += tab + Attribute(L"span", L"0");
    if (o.GetTypeCode() != 0)
        text += tab + Attribute(L"defectID",
                                GetOverstepTypeEkasuiCode(static_cast<VOverstepTypeCode>(o.GetTypeCode())));
    text += tab + Attribute(L"Degree", o.GetDegree() == 0 ? std::wstring() : std::to_wstring(o.GetDegree()));
    text += tab + Attribute(L"SpeedLimit", SpeedLimit(o));
    text += tab + Attribute(L"Length", Real(o.GetLength()));
    text += tab + Attribute(L"Amplitude", Real(o.GetValue() - o.GetNorma()));
    text += tab + Attribute(L"Absolute", Real(o.GetValue()));
    text += tab + Attribute(L"Count", std::to_wstring(o.GetAmount()));
    text += tab + Attribute(L"Ignore", o.IsExcluded() ? L"1" : L"0");
    text += tab + Attribute(L"Specialization", rideKind == 0 ? L"0" : rideKind == 1 ? L"1" : L"2");
    if (latitudeValid && longitudeValid)
    {
        text += tab + Attribute(L"Lat", Coordinate(latitude));
        text += tab + Attribute(L"Lon", Coordinate(longitude));
    }
    text += tab + Attribute(L"Base64", L"") + L">\n";
    text += L"</Incident>\n";
    text += L"</OutFile>\n";
    return text;
}

std::wstring VOverstepPackage::MakeOverstepPackageName() const
{
    const VBasicOverstep& o = *overstep;
    return directionCode + L"-" + pathText + L" " + std::to_wstring(o.GetWayCoord().km) + L"KM " +
           std::to_wstring(WholeMetre(o)) + L"M " + ShortTypeText(o) + L" " + std::to_wstring(o.GetDegree()) + L" " +
           Real(o.GetValue()) + L" " + Real(o.GetLength()) + L" " +
           Format(L"%04i-%02i-%02i %02i.%02i.%02i", created.year, created.month, created.day, created.hour,
                  created.minute, created.second) +
           L".xml";
}

std::wstring VOverstepPackage::GetStatusText() const
{
    switch (status)
    {
    case NotExported: return L"Не экспортировалось";
    case Exporting: return L"Экспортируется";
    case Failed: return L"Сбой";
    case ExportedWeb: return L"Экспортировано (web)";
    case ExportedFtp: return L"Экспортировано (ftp)";
    case UploadDisabled: return L"Загрузка отключена";
    default: return std::wstring();
    }
}

bool NeedsOverstepPackage(const VBasicOverstep& overstep)
{
    const int group = overstep.GetGroup();
    return overstep.HasRestriction() && group != OVERSTEP_GROUP_EXPRESS_GAUGE && group != OVERSTEP_GROUP_EXPRESS_OTHER;
}

std::wstring VOverstepPackage::GetSectionText() const
{
    return directionCode + L"-" + pathText;
}

void StoreOverstepPackage(const VOverstepPackage& package, const std::wstring& sectionFolder)
{
    if (package.pathId.empty())
        WriteLog(LogLevelWarn, L"Отступление " + package.overstep->GetDescription() + L" не имеет кода ЕКАСУИ");
    const std::wstring text = package.WriteOverstepXmlPackage();
    const std::wstring name = VFileName::SanitizeName(package.MakeOverstepPackageName());
    const std::filesystem::path folder = BaseFolder(sectionFolder) / PathOf(PackageFolder);
    StoreCopy(folder / PathOf(PackageFtpFolder), name, text, false);
    StoreCopy(folder / PathOf(PackageWebFolder), name, text, true);
}
