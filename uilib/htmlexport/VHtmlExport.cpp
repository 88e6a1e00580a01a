/*
 * Common frame of the HTML exporters: it holds the ride's data set, the page text, the progress
 * window and the error text. An exporter opens the ride, loads what it needs, writes the head and
 * its rows, and saves. Steps that can stop the export return false and leave the reason in the
 * result, which stays empty as long as none has failed. Open has to come first, since the loading
 * and heading methods use the data set it creates.
 */
#include "uilib/htmlexport/VHtmlExport.h"

#include "baselib/folders/VFileName.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/progress/VProgressInterface.h"
#include "baselib/strlib/CurrentError.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "baselib/tagtree/HtmlPage.h"
#include "baselib/types/Directions.h"
#include "baselib/types/VWayCoord.h"
#include "c4flib/VBaseDataFile.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/overstep/KmInstruction.h"
#include "dblib/dblib/VIBDatabase.h"
#include "uilib/common/VProgressWindow.h"

// Takes ownership of the window, which the destructor deletes; a null window is allowed, as
// deleting null does nothing.
VProgressBox::VProgressBox(VProgressInterface* window) : window(window) {}

VProgressBox::~VProgressBox()
{
    delete window;
}

VHtmlExport::VHtmlExport(const std::wstring& progressTitle, unsigned barCount, const std::wstring& firstMessage)
    : page(VWriterLocale::Classic)
{
    // Without a title no window is created, and the progress methods below then do nothing.
    if (!progressTitle.empty())
    {
        progress = std::make_unique<VProgressBox>(CreateProgressWindow(barCount, progressTitle, false));
        SetMessage(firstMessage);
    }
}

VHtmlExport::~VHtmlExport() = default;

// Null when the export runs without a window, so callers test the result before using it.
VProgressInterface* VHtmlExport::GetProgress() const
{
    return progress ? progress->Get() : nullptr;
}

void VHtmlExport::SetMessage(const std::wstring& text)
{
    if (VProgressInterface* window = GetProgress())
    {
        window->SetMessage(0, text);
        window->Update();
    }
}

// Sets the bar for a new run of rows and puts it back to 0; StepRow then advances it once per row.
void VHtmlExport::SetRowCount(unsigned count)
{
    if (VProgressInterface* window = GetProgress())
    {
        window->SetRange(0, count);
        window->SetPosition(0, 0);
    }
}

void VHtmlExport::StepRow()
{
    if (VProgressInterface* window = GetProgress())
        window->Step(0);
}

// Records the reason and returns false, so that a failing step can end with one return statement.
// A later failure replaces the text of an earlier one.
bool VHtmlExport::Fail(const std::wstring& text)
{
    result = text;
    return false;
}

bool VHtmlExport::Open(const VFileName& ride)
{
    // A fresh data set for every call, so nothing loaded from a previous ride remains.
    data = std::make_shared<VDataSet>();
    try
    {
        // A ride without a stored passport still opens; the passport step decides what that means.
        if (data->OpenWithLosses(ride.GetFullName(), VFileOpenMode::Read))
            return true;
    }
    catch (...)
    {
        // Has to be called inside the handler, where the current exception is still available.
        // Exceptions that it does not pass on end in the same refusal as a failed open.
        RethrowUnlessError();
    }
    return Fail(L"Не доступен локальный файл " + ride.GetFullName());
}

VDataSet& VHtmlExport::GetData() const
{
    return *data;
}

// An empty message means that the data set's own last error is used as the reason.
bool VHtmlExport::LoadRequired(std::int32_t code, const std::wstring& message)
{
    if (data->Load(code))
        return true;
    return Fail(message.empty() ? data->GetLastError() : message);
}

// A failure is only logged: the result stays untouched and the export goes on.
void VHtmlExport::LoadOptional(std::int32_t code, const std::wstring& message)
{
    if (!data->Load(code))
        VProgramLog::Instance().Write(VLogRecord(message, LogLevelWarn));
}

bool VHtmlExport::LoadAbsCoord()
{
    return LoadRequired(PRM_ABS_COORD, L"Не удалось загрузить абсолютную координату");
}

namespace
{
bool IsUsable(const boost::shared_ptr<VIBDatabase>& database)
{
    return database && database->IsConnected();
}
}

bool VHtmlExport::LoadAprinfo(VAprinfoSource source, const boost::shared_ptr<VIBDatabase>& database,
                              VAprinfoException onException)
{
    try
    {
        const bool fileFirst =
            source == VAprinfoSource::FileOrDatabase || source == VAprinfoSource::FileOrDatabaseStrict;
        // Despite the name of the flag, a connected database takes precedence: the file block is
        // read here only when the pointer is null or the connection is closed. The other sources
        // go on to the database branch in either case.
        if (fileFirst && !IsUsable(database))
        {
            SetMessage(L"Загрузка априорной информации из файла");
            VAprinfo& aprinfo = data->GetAprinfo();
            if (!aprinfo.LoadFromFileBlock(*data, data->GetRideDate(), VAprinfo::BLOCK_TYPE_APRINFO))
                return Fail(aprinfo.message);
            return true;
        }
        SetMessage(L"Получение априорной информации из базы");
        // Gives a reference even for a null pointer, so the loads below meet an unconnected
        // database and not a null one.
        VIBDatabase& connection = DatabaseOrClosed(database);
        switch (source)
        {
        case VAprinfoSource::StationWay:
            // The station rides are registered under the ride file's own name, without its folder.
            data->LoadAprinfoForExport(connection, VFileName(data->GetFileName()).GetName());
            return true;
        case VAprinfoSource::FileOrDatabaseStrict:
        case VAprinfoSource::DatabaseOnly:
            // The strict source and DatabaseOnly turn a failed load into the result. The default
            // branch below ignores the outcome of its call and continues.
            if (!data->LoadAprinfoFromDB(connection, VDateTime()))
                return Fail(data->GetAprinfo().message);
            return true;
        default:
            data->LoadAprinfoOrUseFile(connection, VDateTime());
            return true;
        }
    }
    catch (const std::exception& error)
    {
        // With End the exception text stops the export. Otherwise it is logged as an error and
        // true is returned, so the caller continues with whatever the data set holds.
        if (onException == VAprinfoException::End)
            return Fail(ExceptionText(error));
        VProgramLog::Instance().Write(VLogRecord(ExceptionText(error), LogLevelError));
        return true;
    }
}

void VHtmlExport::WriteHead(const std::wstring& title)
{
    WriteHeadWithHeading(title, L"<br>" + title + L"</h3>");
}

// The heading is written as ready markup and must close the h3 opened here, as WriteHead does; the
// page title and the file name are escaped.
void VHtmlExport::WriteHeadWithHeading(const std::wstring& title, const std::wstring& heading)
{
    page << HtmlPageHeader(HtmlEscape(title), L"", VHtmlCharset::Utf8);
    page << L"<h3>" << HtmlEscape(data->GetFileName()) << heading;
    page.WriteLineEnds(1);
}

// Opens a paragraph that stays open for the lines after it; WriteRideBounds can close it.
void VHtmlExport::WriteRideDate()
{
    page << L"<p><strong>Дата поездки:</strong> " << data->GetRideDate().FormatDot(VTimeKind::Seconds) << L"<br>";
    page.WriteLineEnds(1);
}

void VHtmlExport::WriteRideBounds(VBoundsEnd end)
{
    const VWayCoord start = data->GetRideBounds().start;
    const VWayCoord finish = data->GetRideBounds().end;
    page << L"<strong>Границы файла:</strong> " << KmPosText(start) << L" - " << KmPosText(finish);
    // Paragraph and BreakParagraph close the paragraph opened by WriteRideDate. LineEnd and
    // Continue leave it open, so the caller must close it after its own lines.
    switch (end)
    {
    case VBoundsEnd::Paragraph:
        page << L"</p>";
        page.WriteLineEnds(2);
        break;
    case VBoundsEnd::BreakParagraph:
        page << L"<br>";
        page.WriteLineEnds(1);
        page << L"</p>";
        page.WriteLineEnds(2);
        break;
    case VBoundsEnd::LineEnd:
        page.WriteLineEnds(1);
        break;
    case VBoundsEnd::Continue:
        page << L"<br>";
        page.WriteLineEnds(1);
        break;
    }
}

void VHtmlExport::WriteRideKind(bool lineBreak)
{
    page << L"<strong>Тип проезда:</strong> " << RideKindText(data->GetRideType());
    if (lineBreak)
        page << L"<br>";
    page.WriteLineEnds(1);
}

// Writes neither a break nor a line end; the caller adds what should follow.
void VHtmlExport::WriteInstruction()
{
    page << L"<strong>Инструкция:</strong> "
         << GetInstructionName(data->GetOverstepCorrectionList().GetInstruction());
}

void VHtmlExport::WriteFooter()
{
    page << HtmlPageFooter();
}

bool VHtmlExport::Save(const VFileName& report)
{
    std::wstring refusal;
    // The file starts with a byte order mark. On failure the writer's own refusal is put on a
    // second line under the general save error.
    if (page.SaveToFile(report.GetFullName(), VByteOrderMark::Written, &refusal))
        return true;
    return Fail(MakeSaveErrorText(report.GetFullName()) + L"\n" + refusal);
}

VIBDatabase& DatabaseOrClosed(const boost::shared_ptr<VIBDatabase>& database)
{
    // One unconnected database shared by all callers that pass null, created on first use. Since
    // it is shared, a change to its state would be seen by later calls.
    static VIBDatabase closed;
    return database ? *database : closed;
}

// Ends the table body and table that the exporter left open, then adds the footer and saves. The
// return value of Save is not needed, because a failure is already in the result. The reference is
// to a member, so it must be copied before the export object goes.
const std::wstring& VHtmlExport::CloseTableAndSave(const VFileName& report)
{
    page << L"</tbody></table>";
    page.WriteLineEnds(1);
    WriteFooter();
    Save(report);
    return result;
}

std::wstring ExceptionText(const std::exception& error)
{
    return StringToWString(error.what());
}

VTextFileWriter& WriteSpeeds(VTextFileWriter& out, const VSpeeds& speeds)
{
    out << speeds.ToText();
    return out;
}

VTextFileWriter& WriteSpeed(VTextFileWriter& out, VSpeed speed)
{
    out << SpeedToText(speed);
    return out;
}

// Puts a backslash between speeds, none before the first or after the last. Two speeds give one
// separator, and an empty list writes nothing.
VTextFileWriter& WriteSpeedList(VTextFileWriter& out, const std::vector<VSpeed>& speeds)
{
    for (std::size_t i = 0; i < speeds.size(); ++i)
    {
        if (i > 0)
            out << L"\\";
        WriteSpeed(out, speeds[i]);
    }
    return out;
}
