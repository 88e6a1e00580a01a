#pragma once

// Exports and their upload targets, kept in the option file ".exportoptions".

#include <cstdint>

#include "baselib/singleton/VSingleton.h"
#include "calclib/options/VOptionSet.h"

class VExportOptions : public VOptionSet, public VSingleton<VExportOptions>
{
public:
    static constexpr const char* SingletonClassName = "VExportOptions";
    // The name of the set's option file in the settings folder.
    static constexpr const wchar_t* OptionFileName = L".exportoptions";

    // The defaults of the table only; no file.
    VExportOptions();
    // The defaults, then the values the file names; the file becomes the set's own.
    explicit VExportOptions(const std::wstring& file);
    VExportOptions(const VExportOptions&) = default;
    VExportOptions& operator=(const VExportOptions&) = default;
    // Writes the set to its file when it has one and the file differs; a failure goes to the log.
    ~VExportOptions();

    void SetDefaults();

    // The box by which an export refuses a file larger than the set allows, and its title.
    static constexpr const wchar_t* FileTooLargeText = L"Размер файла превышает допустимый.";
    static constexpr const wchar_t* FileTooLargeTitle = L"Внимание";
    // Whether a file of so many bytes may be exported: at most MAX_EXPORT_FILE_SIZE megabytes of 1,000,000
    // bytes (a negative limit allows none). A limit that is no whole number raises the GetValue error.
    bool AllowsFileSize(std::uintmax_t bytes) const;
};
