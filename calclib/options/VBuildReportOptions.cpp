#include "calclib/options/VBuildReportOptions.h"

#include "calclib/options/VOptionTable.h"

namespace
{
const wchar_t* const ReportSection = L"Ведомости";

// The options in the order of the option file.
const VOptionRow ReportOptionRows[] = {
    {ReportSection, L"SAVE_MODE", L"Сохранять ведомости в ...", L"В пользовательскую папку",
     L"В пользовательскую папку;В произвольную папку;Спрашивать при сохранении"},
    {ReportSection, L"SAVE_FOLDER", L"Произвольная папка", L"", nullptr, VOptionKind::Folder},
    {ReportSection, L"OPEN_MODE", L"Открывать ведомости в ...", L"Определяется ОС",
     L"Встроенный просмотр;Определяется ОС;В Microsoft Internet Explorer;В Microsoft Word;В Microsoft Excel;"
     L"Произвольная команда"},
    {ReportSection, L"OPEN_COMMAND", L"Произвольная команда", L""},
    {ReportSection, L"CHART_IMAGE_FORMAT", L"Формат графиков", L"PNG", L"SVG;PNG"},
    {ReportSection, L"REPORT_FILE_FORMAT", L"Формат файла", L"HTML", L"HTML;XML"},
};

struct VOpenCommand
{
    const wchar_t* mode;
    const wchar_t* command;
};

// The programs of the desktop that stand for the ones the choices name: the desktop's own choice for the file
// type, the default web browser, and the office suite's word processor and spreadsheet.
const VOpenCommand OpenCommands[] = {
    {L"Определяется ОС", L"xdg-open \"%f\""},
    {L"В Microsoft Internet Explorer", L"x-www-browser \"%f\""},
    {L"В Microsoft Word", L"libreoffice --writer \"%f\""},
    {L"В Microsoft Excel", L"libreoffice --calc \"%f\""},
    {L"Встроенный просмотр", L""},
};
} // namespace

VBuildReportOptions::VBuildReportOptions()
{
    SetDefaults();
}

VBuildReportOptions::VBuildReportOptions(const std::wstring& file)
{
    SetDefaults();
    LoadFile(file);
}

VBuildReportOptions::~VBuildReportOptions()
{
    SaveOnDestruction();
}

void VBuildReportOptions::SetDefaults()
{
    FillOptionSet(*this, ReportOptionRows);
}

std::wstring VBuildReportOptions::GetOpenCommand() const
{
    const VOptionVar& mode = GetVar(L"OPEN_MODE");
    for (const auto& entry : OpenCommands)
        if (mode.ValueIs(entry.mode))
            return entry.command;
    if (mode.ValueIs(L"Произвольная команда"))
        return GetVar(L"OPEN_COMMAND").GetValue();
    return L"%f";
}
