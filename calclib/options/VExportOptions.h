#pragma once

// Exports and their upload targets, kept in the option file ".exportoptions".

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
};
