/*
 * Collects an HTML page in memory, one table row for each ride that could be judged, and writes it
 * to disk at the end. The constructor puts in the page header, AddFile opens a ride, lets a
 * VVerifyFileList calculate its tests and adds the row, and Finish closes the page and saves it.
 * The ride and its tests live for one AddFile call; between calls the text written so far and
 * headWritten are what remains.
 */
#include "calclib/correction/VVerifyReport.h"

#include <filesystem>
#include <memory>
#include <stdexcept>

#include "baselib/platform/WidePaths.h"
#include "baselib/progress/VProgressInterface.h"
#include "baselib/strlib/CurrentError.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "baselib/tagtree/HtmlPage.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/correction/VVerifyFileList.h"
#include "calclib/dataset/VDataSet.h"

VVerifyReport::VVerifyReport(std::wstring path) : writer(VWriterLocale::Classic), path(std::move(path))
{
    writer << HtmlPageHeader(L"Оценка качества файлов", L"", VHtmlCharset::Utf8);
}

bool VVerifyReport::AddFile(const std::wstring& rideFile, VProgressInterface* sink, std::wstring& error)
{
    error.clear();
    auto dataSet = std::make_shared<VDataSet>();
    VVerifyFileList list;
    // Errors of opening and loading become a text that starts with the file's name, so the caller
    // can go on with the next ride. The calculation lies outside the try, and an exception from it
    // reaches the caller.
    try
    {
        dataSet->Open(rideFile, VFileOpenMode::Read);
        list.Load(dataSet, sink);
    }
    catch (...)
    {
        error =
            platform::ToWide(platform::ToPath(rideFile).filename()) + L": " + CurrentErrorText(VErrorText::FullText);
        return false;
    }
    list.CalculatePending(sink, true);
    // Checked before anything is written, so a cancelled ride leaves neither a head nor part of a
    // row.
    if (sink != nullptr && sink->IsCancelled())
        return false;
    // The head waits for the first ride that gets this far, because its column titles come from
    // that ride's tests. Later rows fill the columns by position.
    if (!headWritten)
    {
        writer << L"<table><thead><tr><th>Имя файла</th><th>Дата поездки</th><th>Номер вагона</th>";
        for (std::uint64_t i = 0; i < list.GetCount(); ++i)
            writer << L"<th>" << list.GetItem(i).GetTitle() << L"</th>";
        writer << L"<th>Ориентация</th><th>Направление</th><th>Длина пути</th></tr></thead>\n<tbody>";
        headWritten = true;
    }
    writer << L"<tr>\n";
    // File names and car numbers can hold characters such as & or <, which would otherwise be read
    // as markup.
    writer << L"<td>" << HtmlEscape(platform::ToWide(platform::ToPath(rideFile).filename())) << L"</td>";
    writer << L"<td>" << list.GetDateText() << L"</td>";
    writer << L"<td>" << HtmlEscape(dataSet->GetCarNumber()) << L"</td>";
    for (std::uint64_t i = 0; i < list.GetCount(); ++i)
    {
        const VVerifyFile& test = list.GetItem(i);
        writer << L"<td>"
               << (test.GetResult().status == VVerifyStatus::NotLoaded ? L"Данные не загружены" : test.GetComment())
               << L"</td>";
    }
    writer << L"<td>" << list.GetOrientationText() << L"</td><td>" << list.GetDirectionText() << L"</td>";
    const VAbsCoordData& coords = dataSet->GetAbsCoord();
    // The length is the last coordinate less the first, 3500 for a ride from 1200 to 4700; without
    // coordinates there is no last item to read, and 0 is shown.
    writer << L"<td>" << (coords.GetCount() > 0 ? coords.GetItem(coords.GetCount() - 1) - coords.GetItem(0) : 0.0)
           << L"</td></tr>\n";
    return true;
}

// Call it once, after the last AddFile: the closing tags go into the same writer, and a second
// call would add them again.
bool VVerifyReport::Finish(std::wstring* refusal)
{
    writer << L"</tbody></table>\n" << HtmlPageFooter();
    return writer.SaveToFile(path, VByteOrderMark::Written, refusal);
}
