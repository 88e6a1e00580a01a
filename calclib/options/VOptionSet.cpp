#include "calclib/options/VOptionSet.h"

#include "baselib/folders/VDirectory.h"
#include "baselib/folders/VFileName.h"
#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/platform/VFileUpdateLock.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/VException.h"
#include "baselib/strlib/WholeFiles.h"
#include "c4flib/VBaseDataFile.h"
#include "c4flib/VDataBlock.h"
#include "calclib/options/OptionSecrets.h"

#include <boost/format.hpp>

#include <algorithm>
#include <cerrno>
#include <cwctype>
#include <filesystem>
#include <istream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace
{
const char* LineEndText(VLineEnd lineEnd)
{
    return lineEnd == VLineEnd::CrLf ? "\r\n" : "\n";
}

void WriteVar(std::ostream& output, const VOptionVar& var, VLineEnd lineEnd)
{
    output << "// " << WStringToUtf8(var.GetSection()) << " : " << WStringToUtf8(var.GetTitle());
    if (var.GetChoiceCount() > 0)
    {
        output << " [";
        for (size_t i = 0; i < var.GetChoiceCount(); ++i)
            output << (i > 0 ? ";" : "") << WStringToUtf8(var.GetChoice(i));
        output << "]";
    }
    const bool sealed = var.GetStorage() == VOptionStorage::Sealed && !var.GetValue().empty();
    const std::wstring* unopened = var.Unopened();
    const std::wstring stored = unopened != nullptr ? *unopened
                                : sealed            ? SealOptionSecret(var.GetKey(), var.GetValue())
                                                    : var.GetValue();
    output << LineEndText(lineEnd) << WStringToUtf8(var.GetKey()) << "=" << WStringToUtf8(stored)
           << LineEndText(lineEnd);
}

bool IsBlank(const std::string& line)
{
    return line.find_first_not_of(" \t") == std::string::npos;
}

// A path of the other operating system, kept by option files written there: nothing that names it exists here.
bool IsDrivePath(const VOptionVar& var, const std::wstring& value)
{
    const bool path = var.GetKind() == VOptionKind::Folder || var.GetKind() == VOptionKind::File;
    return path && IsDriveSpec(value.substr(0, 2));
}

std::wstring NotRead(const std::wstring& file)
{
    return boost::str(boost::wformat(L"Не удалось прочитать файл конфигурации %1%") % file);
}

std::wstring LowerCase(std::wstring text)
{
    for (auto& c : text)
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return text;
}
} // namespace

void VOptionSet::AddVar(const VOptionVar& var)
{
    index[var.GetKeyHash()] = vars.size();
    vars.push_back(var);
}

const VOptionVar& VOptionSet::GetVar(const std::wstring& key) const
{
    const auto found = index.find(OptionHash(key));
    if (found == index.end())
        LOCATION_ERROR(boost::str(boost::wformat(L"Переменная %1% отсутствует в списке.") % key));
    return vars[found->second];
}

VOptionVar& VOptionSet::GetVar(const std::wstring& key)
{
    return const_cast<VOptionVar&>(static_cast<const VOptionSet&>(*this).GetVar(key));
}

const VOptionVar& VOptionSet::GetVarByHash(std::uint64_t keyHash) const
{
    const auto found = index.find(keyHash);
    if (found == index.end())
        LOCATION_ERROR(L"Переменная отсутствует в списке.");
    return vars[found->second];
}

VOptionVar& VOptionSet::GetVarByHash(std::uint64_t keyHash)
{
    return const_cast<VOptionVar&>(static_cast<const VOptionSet&>(*this).GetVarByHash(keyHash));
}

void VOptionSet::Load(const std::wstring& file)
{
    const auto bytes = ReadWholeFileIfAny(platform::ToPath(file));
    if (!bytes)
    {
        VLogStream(LogLevelError) << NotRead(file);
        return;
    }
    std::error_code error;
    if (bytes->empty() && !std::filesystem::exists(platform::ToPath(file), error))
    {
        VLogStream(LogLevelDebug) << boost::wformat(L"Не удалось открыть файл конфигурации %1%.") % file;
        return;
    }
    std::istringstream input(*bytes);
    ReadText(input, file);
    // The set's own file read again (a program watching it reads it when another changes it): its values are what the
    // file holds, not this set's changes, and a later save leaves them to whoever changes them next.
    if (file == fileName)
        KeepFileValues();
}

void VOptionSet::LoadFile(const std::wstring& file)
{
    fileName = file;
    Load(file);
    KeepFileValues();
}

void VOptionSet::KeepFileValues() const
{
    fileValues.clear();
    for (const VOptionVar& var : vars)
        fileValues[var.GetKeyHash()] = var.GetValue();
}

void VOptionSet::Save(const std::wstring& file) const
{
    int error = 0;
    std::wstring reason;
    if (ReplaceFileContents(platform::ToPath(file), GetText(VLineEnd::CrLf), &reason, &error))
        return;
    // A full disk is told as such: the operator can free room, and nothing else is wrong. Any other failure names
    // its reason (a read-only file, a leftover that stays).
    if (error == ENOSPC || error == EDQUOT)
        LOCATION_ERROR(boost::str(boost::wformat(L"Недостаточно места на диске для файла конфигурации %1%") % file));
    LOCATION_ERROR(boost::str(boost::wformat(L"Не удалось записать файл конфигурации %1%: %2%") % file % reason));
}

void VOptionSet::Save() const
{
    if (fileName.empty())
        return;
    const VFileUpdateLock held(platform::ToPath(fileName));
    // The lock makes a missing file, empty; a file that exists but cannot be read is kept as it is.
    const auto current = ReadWholeFileIfAny(platform::ToPath(fileName));
    if (!current)
        LOCATION_ERROR(NotRead(fileName) + L": он не перезаписан, изменения параметров не сохранены");
    VOptionSet merged = *this;
    std::istringstream input(*current);
    merged.ReadText(input, fileName);
    for (const VOptionVar& var : vars)
        if (const auto read = fileValues.find(var.GetKeyHash());
            read == fileValues.end() || read->second != var.GetValue())
            merged.GetVarByHash(var.GetKeyHash()).SetValue(var.GetValue());
    // An unchanged file is left alone: no needless write, and no change event for the programs watching it.
    if (*current != merged.GetText(VLineEnd::CrLf))
        merged.Save(fileName);
    KeepFileValues();
}

void VOptionSet::SaveOnDestruction() const noexcept
{
    // The program log is never destroyed, so the option singletons can still report here at process exit.
    try
    {
        Save();
    }
    catch (const std::exception& error)
    {
        try
        {
            VLogStream(LogLevelError) << boost::wformat(L"Не удалось записать файл конфигурации %1% (%2%)") % fileName %
                                             StringToWString(error.what());
        }
        catch (...)
        {
            // The log itself failed; a destructor has no one left to tell.
        }
    }
}

bool VOptionSet::LoadFromBlock(VBaseDataFile& file, std::uint32_t dataType)
{
    std::string text;
    {
        VDataBlock block;
        if (!block.LoadByType(file, static_cast<std::int32_t>(dataType), VPayloadUse::Copy))
        {
            loadStatus = block.GetStatusText();
            return false;
        }
        // A text block holds UTF-8 and a closing zero byte; the text ends at the first zero.
        const char* bytes = reinterpret_cast<const char*>(block.GetData());
        const size_t length = static_cast<size_t>(block.GetDataLength());
        text.assign(bytes, std::find(bytes, bytes + length, '\0'));
    }
    file.UnmapBlockByType(dataType);
    std::istringstream input(text);
    ReadText(input, L"блок параметров файла " + file.GetFileName());
    loadStatus.clear();
    return true;
}

void VOptionSet::ResetLoadStatus()
{
    loadStatus = L"Загрузка не производилась";
}

void VOptionSet::ResetToDefaults()
{
    for (auto& var : vars)
        var.ResetToDefault();
}

std::wstring VOptionSet::ExpandVariables(const std::wstring& text) const
{
    std::wstring result = text;
    for (const auto& var : vars)
    {
        const std::wstring pattern = LowerCase(L"%" + var.GetKey() + L"%");
        size_t position = 0;
        while ((position = LowerCase(result).find(pattern, position)) != std::wstring::npos)
        {
            result.replace(position, pattern.size(), var.GetValue());
            // The inserted value is not searched again by the same variable, so a value holding its own key ends.
            position += var.GetValue().size();
        }
    }
    return result;
}

std::wstring VOptionSet::GetSaveFolder() const
{
    if (GetVar(L"SAVE_MODE").ValueIs(L"В пользовательскую папку"))
        return VDirectory::Instance().GetReportDir().GetFullName();
    return GetVar(L"SAVE_FOLDER").GetValue();
}

std::wstring VOptionSet::UseFolder(const std::wstring& key) const
{
    const std::wstring& folder = GetVar(key).GetValue();
    if (!folder.empty())
        CreateFolders(folder);
    return folder;
}

std::string VOptionSet::GetText(VLineEnd lineEnd) const
{
    std::ostringstream output;
    for (const auto& var : vars)
        WriteVar(output, var, lineEnd);
    for (const std::string& line : otherLines)
        output << line << LineEndText(lineEnd);
    return output.str();
}

void VOptionSet::ReadText(std::istream& input, const std::wstring& source)
{
    const std::string text((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
    size_t begin = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    size_t lineNumber = 0;
    otherLines.clear();
    // The comment line just read, kept with an option this set does not know.
    std::string comment;
    while (begin < text.size())
    {
        size_t end = text.find('\n', begin);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(begin, end - begin);
        begin = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Comment lines carry section, title and choices for the reader of the file; the table has them already.
        if (IsBlank(line) || line.compare(0, 2, "//") == 0)
        {
            comment = IsBlank(line) ? std::string() : line;
            continue;
        }
        const std::string commentOfLine = std::exchange(comment, std::string());

        const size_t equals = line.find('=');
        std::wstring key;
        std::wstring value;
        try
        {
            if (equals != std::string::npos && equals > 0)
            {
                key = DecodeText(line.substr(0, equals));
                value = DecodeText(line.substr(equals + 1));
            }
        }
        catch (const std::exception&)
        {
            key.clear();
        }
        if (key.empty())
        {
            VLogStream(LogLevelWarn) << boost::wformat(L"Файл конфигурации %1%: строка %2% не прочитана.") % source %
                                            lineNumber;
            continue;
        }
        const auto found = index.find(OptionHash(key));
        if (found == index.end())
        {
            // Another release's option (of one sharing the file): its lines are written back as they were.
            VLogStream(LogLevelInfo) << boost::wformat(L"Файл конфигурации %1%: неизвестный параметр %2% оставлен "
                                                       L"как есть.") %
                                            source % key;
            if (!commentOfLine.empty())
                otherLines.push_back(commentOfLine);
            otherLines.push_back(line);
            continue;
        }
        VOptionVar& var = vars[found->second];
        if (var.GetStorage() == VOptionStorage::Sealed && IsSealedOptionSecret(value))
        {
            std::wstring why;
            const auto opened = OpenOptionSecret(var.GetKey(), value, &why);
            if (!opened)
            {
                VLogStream(LogLevelWarn) << boost::wformat(
                                                L"Файл конфигурации %1%: пароль %2% не удалось расшифровать: %3%; "
                                                L"оставлено прежнее значение.") %
                                                source % key % why;
                var.KeepUnopened(value);
                continue;
            }
            value = *opened;
        }
        // A value read for the variable replaces a sealed text read before that could not be opened.
        var.KeepUnopened(std::wstring());
        if (IsDrivePath(var, value))
        {
            VLogStream(LogLevelWarn) << boost::wformat(
                                            L"Файл конфигурации %1%: путь Windows %2% параметра %3% недопустим, "
                                            L"взято значение по умолчанию %4%.") %
                                            source % value % key % var.GetDefault();
            var.ResetToDefault();
            continue;
        }
        if (!var.SetValue(value))
            VLogStream(LogLevelWarn) << boost::wformat(
                                            L"Файл конфигурации %1%: недопустимое значение %2% параметра %3%, "
                                            L"взято значение по умолчанию %4%.") %
                                            source % value % key % var.GetDefault();
    }
}

std::wstring GetOptionFilePath(const std::wstring& fileName)
{
    return VFileName(VDirectory::Instance().GetConfigDir(), fileName).GetFullName();
}

std::ostream& operator<<(std::ostream& output, const VOptionVar& var)
{
    WriteVar(output, var, VLineEnd::Lf);
    return output;
}

std::ostream& operator<<(std::ostream& output, const VOptionSet& set)
{
    return output << set.GetText(VLineEnd::Lf);
}

std::istream& operator>>(std::istream& input, VOptionSet& set)
{
    set.ReadText(input, set.GetFileName().empty() ? std::wstring(L"текст параметров") : set.GetFileName());
    return input;
}
