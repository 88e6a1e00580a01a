#pragma once

// Saving and opening of reports, kept in the option file ".reportoptions".

#include "baselib/singleton/VSingleton.h"
#include "calclib/options/VOptionSet.h"

class VBuildReportOptions : public VOptionSet, public VSingleton<VBuildReportOptions>
{
public:
    static constexpr const char* SingletonClassName = "VBuildReportOptions";
    // The name of the set's option file in the settings folder.
    static constexpr const wchar_t* OptionFileName = L".reportoptions";

    // The defaults of the table only; no file.
    VBuildReportOptions();
    // The defaults, then the values the file names; the file becomes the set's own.
    explicit VBuildReportOptions(const std::wstring& file);
    VBuildReportOptions(const VBuildReportOptions&) = default;
    VBuildReportOptions& operator=(const VBuildReportOptions&) = default;
    // Writes the set to its file when it has one and the file differs; a failure goes to the log.
    ~VBuildReportOptions();

    void SetDefaults();

    // The command that opens a saved report by OPEN_MODE. The caller puts the report's full path in place of every
    // "%f"; the built-in commands hold it in double quotes. Empty: show the report in the built-in viewer.
    std::wstring GetOpenCommand() const;
};
