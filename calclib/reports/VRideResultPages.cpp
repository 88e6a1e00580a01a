/*
 * Appends ride messages as rows to HTML pages, one page per group of messages, and closes the
 * pages at the end. WriteRideResultPage chooses the page, composes the row in memory and appends
 * it; WriteRideResultPages later adds the table end and the foot. Nothing is remembered between
 * calls but the files themselves: a page that does not exist yet gets its head and table head
 * together with its first row, and a page without rows is never made. Live pages grow under their
 * final names, the others under a temporary name until they are closed.
 */
#include "calclib/reports/VRideResultPages.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>

#include "baselib/platform/FileReplacement.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "baselib/strlib/VTextFileWriter.h"
#include "baselib/tagtree/HtmlPage.h"
#include "calclib/detectors/VKespMessageData.h"
#include "calclib/kmscore/VKmScoreSections.h"
#include "calclib/overstep/KmInstruction.h"
#include "calclib/reports/VNotificationWriter.h"
#include "calclib/situation/VSituation.h"

namespace
{

// The values index RIDE_RESULT_PAGES, so their order must match the order of that table.
enum VPageIndex : std::size_t
{
    PAGE_APRINFO,
    PAGE_MARKS,
    PAGE_GEOMETRY,
    PAGE_EXPRESS,
    PAGE_EXTRA,
    PAGE_SERVICE,
    PAGE_KM_RESULT,
};

std::optional<std::size_t> PageOf(const VKespMessageData& message)
{
    switch (message.kind)
    {
    case MESSAGE_APRINFO_EVENT:
        return PAGE_APRINFO;
    case MESSAGE_MARK:
        return PAGE_MARKS;
    // A message without its overstep is an error here, because the caller dereferences the pointer
    // without a test of its own. Withdrawals, which carry none either, must be dropped before this
    // call.
    case MESSAGE_OVERSTEP:
        if (!message.overstep)
            NULL_POINTER_ERROR;
        switch (message.overstep->GetGroup())
        {
        case OVERSTEP_GROUP_MAIN:
            return PAGE_GEOMETRY;
        case OVERSTEP_GROUP_EXPRESS_GAUGE:
        case OVERSTEP_GROUP_EXPRESS_OTHER:
            return PAGE_EXPRESS;
        case OVERSTEP_GROUP_EXTRA:
            return PAGE_EXTRA;
        default:
            // Any group not named above lands here, so an overstep of a further group is still
            // written.
            return PAGE_SERVICE;
        }
    case MESSAGE_KM_RESULT:
        if (!message.kmData)
            NULL_POINTER_ERROR;
        return PAGE_KM_RESULT;
    default:
        // Kinds without a page are no error: the caller writes nothing for them.
        return std::nullopt;
    }
}

// Names the direction and the track of the situation installed when the page's first row is
// written; later rows do not renew them. The last paragraph is left open: the event head closes
// it, and the kilometre head first adds the instruction line to it.
void WritePageHead(VTextFileWriter& writer, const VRideResultPage& page)
{
    const VSituation& situation = VSituation::CheckInstance(VSituation::Instance());
    const VAprinfo& aprinfo = situation.GetAprinfo();
    writer << HtmlPageHeader(page.title, L"", VHtmlCharset::Utf8);
    writer << L"<h3>" << page.title << L"</h3>";
    writer.WriteLineEnds(2);
    writer << L"<p><strong>Направление:</strong> " << HtmlEscape(aprinfo.dirCode) << L" ("
           << HtmlEscape(aprinfo.dirName) << L")<br>";
    writer.WriteLineEnds(1);
    writer << L"<strong>Путь:</strong> " << HtmlEscape(aprinfo.wayName) << L"<br>";
    writer.WriteLineEnds(1);
}

void WriteEventRow(VTextFileWriter& writer, const VKespMessageData& message, bool newPage)
{
    if (newPage)
    {
        writer << L"</p><table><thead><tr><th>координата</th><th>событие</th></thead><tbody>";
        writer.WriteLineEnds(1);
    }
    writer << L"<tr><td>" << KmPosText(message.wayCoord) << L"</td><td class=left>" << HtmlEscape(message.text)
           << L"</td></tr>";
    writer.WriteLineEnds(1);
}

void WriteOverstepRow(VTextFileWriter& writer, const VBasicOverstep& overstep, bool newPage)
{
    if (newPage)
    {
        writer << L"<table><thead><tr><th>координата</th><th>префикс</th><th>тип</th><th>разм</th><th>длина</th>"
                  L"<th>к-во</th><th>степ</th>"
               << L"<th>баллы</th><th>приказ</th><th>огр-е</th><th>примечания</th></tr></thead><tbody>";
        writer.WriteLineEnds(1);
    }
    const std::wstring td = HtmlTdOpen(L"");
    const std::wstring tdClose = HtmlTdClose();
    const std::wstring emptyCell = HtmlEmptyCells(1);
    const bool excluded = overstep.IsExcluded();
    writer << HtmlTrOpen() << td << KmPosText(overstep.GetWayCoord()) << tdClose;
    writer << td << HtmlEscape(overstep.GetPrefixText()) << tdClose;
    writer << L"<td class=left>" << HtmlEscape(overstep.GetTypeText()) << tdClose;
    writer << td << HtmlEscape(overstep.GetValueText()) << tdClose;
    writer << td << HtmlEscape(overstep.GetLengthText()) << tdClose;
    writer << td << HtmlEscape(overstep.GetAmountText()) << tdClose;
    writer << L"<td class=left>" << HtmlEscape(overstep.GetDegreeText()) << tdClose;
    // An excluded overstep keeps its row but shows neither penalty nor restriction. The empty
    // cells hold their places, so that the row still has eleven cells under the eleven column
    // heads.
    if (excluded)
        writer << emptyCell;
    else
        writer << td << HtmlEscape(overstep.GetPenaltyText()) << tdClose;
    writer << td << overstep.GetSpeeds().ToText() << tdClose;
    if (excluded)
        writer << emptyCell;
    else
        writer << td << HtmlEscape(overstep.GetRestrictionSpeedsText()) << tdClose;
    writer << L"<td class=left>" << HtmlEscape(overstep.GetCommentText()) << L"</td></tr>";
    writer.WriteLineEnds(1);
}

void WriteKmRow(VTextFileWriter& writer, const VKESPKmData& km, bool newPage)
{
    if (newPage)
    {
        // The instruction shown above the table is that of the first kilometre on the page; later
        // rows do not repeat it.
        writer << L"<strong>Инструкция:</strong> " << GetInstructionName(km.GetInstruction()) << L"</p>";
        writer.WriteLineEnds(1);
        writer << L"<table>" << WriteKmTableHead(true) << L"<tbody>";
    }
    writer << VKmResultRow::FromKmData(km).WriteHtml(true);
}

bool FileExists(const std::wstring& path)
{
    std::error_code error;
    // The form with an error code reports failure by its result, so a path that cannot be examined
    // counts as missing instead of ending the write with an exception.
    return std::filesystem::exists(platform::ToPath(path), error);
}

// Whether the page already ends with its foot: the end of the html element and nothing but line ends after it.
bool EndsWithFoot(const std::wstring& path)
{
    std::ifstream file(platform::ToPath(path), std::ios::binary | std::ios::ate);
    // The file was opened at its end, so the position is its size. A file that cannot be opened
    // gives -1 and an empty one 0; neither has a foot.
    const std::streamoff size = file.tellg();
    if (!file || size <= 0)
        return false;
    // The closing tag takes 7 bytes, so 64 leave room for 57 bytes of blanks and line ends after
    // it. Of a page of 5000 bytes only those from 4936 on are read; a shorter page is read whole.
    const std::streamoff tail = std::min<std::streamoff>(size, 64);
    std::string end(static_cast<std::size_t>(tail), '\0');
    file.seekg(size - tail);
    file.read(end.data(), tail);
    // When the tail is nothing but blanks the search gives npos, and adding 1 wraps it to 0, so
    // the whole text is erased and the test below fails.
    end.erase(end.find_last_not_of(" \r\n\t") + 1);
    return end.ends_with("</html>");
}

constexpr const wchar_t* PAGE_WRITE_ERROR = L"Не удалось записать страницу результатов поездки";

void Append(const VTextFileWriter& writer, const std::wstring& path)
{
    if (!writer.AppendToFile(path))
        throw VSIMPLE_EXCEPTION(PAGE_WRITE_ERROR, path);
}

// The file a run appends the page's rows to.
std::wstring WrittenPath(const std::wstring& pagePath, VPageWriting writing)
{
    if (writing == VPageWriting::Live)
        return pagePath;
    // Rows gather beside the page, so a page already standing under the final name stays untouched
    // until the closing. The temporary name must come out the same on each call, since every row
    // and the closing look for the same file.
    return StringToWString(TemporaryPathOf(platform::ToPath(pagePath)).string());
}

// The end of its table and the page foot, appended; a page written whole then goes to its own name.
bool ClosePage(const std::wstring& pagePath, VPageWriting writing)
{
    const std::wstring path = WrittenPath(pagePath, writing);
    // A missing file means that the page got no rows, which is a success. A live page that already
    // has its foot is left alone, so closing it twice does not add a second foot.
    if (!FileExists(path) || (writing == VPageWriting::Live && EndsWithFoot(path)))
        return true;
    VTextFileWriter writer(VWriterLocale::Current);
    writer << L"</tbody></table>";
    writer.WriteLineEnds(1);
    writer << HtmlPageFooter();
    writer.WriteLineEnds(1);
    if (!writer.AppendToFile(path))
        return false;
    // A live page is already in its place. For the other kind the foot must be appended before the
    // move, so that the final name receives only a finished page.
    return writing == VPageWriting::Live || MoveIntoPlace(platform::ToPath(path), platform::ToPath(pagePath));
}

} // namespace

std::wstring RideResultPagePath(const std::wstring& folder, const std::wstring& baseName, const VRideResultPage& page)
{
    const std::filesystem::path path = platform::ToPath(folder) / WStringToString(FileNamePart(baseName + page.suffix));
    return StringToWString(path.string());
}

void WriteRideResultPage(const VKespMessageData& message, const std::wstring& folder, const std::wstring& baseName,
                         VNotificationWriter* notifications, VPageWriting writing)
{
    // A row shown ahead that may still move, or the withdrawal of one, is not the ride's: the row that stands in its
    // place is.
    if (message.provisional || (message.kind == MESSAGE_OVERSTEP && !message.overstep && message.replaces) ||
        (message.kind == MESSAGE_KM_RESULT && !message.kmData && message.replacesKm))
        return;
    // Must follow the return above: PageOf would treat the withdrawal of an overstep or of a
    // kilometre row as a missing pointer.
    const std::optional<std::size_t> index = PageOf(message);
    if (!index)
        return;
    const VRideResultPage& page = RIDE_RESULT_PAGES[*index];
    const std::wstring path = WrittenPath(RideResultPagePath(folder, baseName, page), writing);
    // Taken before anything is appended, as the append creates the file. Since the file is the
    // only sign, a run that finds a page begun earlier goes on with its table and writes no second
    // head.
    const bool newPage = !FileExists(path);
    VTextFileWriter writer(VWriterLocale::Current);
    if (newPage)
        WritePageHead(writer, page);
    switch (message.kind)
    {
    case MESSAGE_APRINFO_EVENT:
    case MESSAGE_MARK:
        WriteEventRow(writer, message, newPage);
        break;
    case MESSAGE_OVERSTEP:
        // Provisional rows have returned above, so the notifications receive only oversteps that
        // count for the ride. The pointer itself is passed on, as the writer may hold it in a list
        // after this call.
        WriteOverstepRow(writer, *message.overstep, newPage);
        if (notifications)
            notifications->AddOverstep(message.overstep);
        break;
    // Only kilometre results get here, since PageOf gave no page for other kinds, and it has
    // checked their data pointer.
    default:
        WriteKmRow(writer, *message.kmData, newPage);
    }
    // The heads and the row go out in one append. If composing the row throws, no file with a head
    // alone is left behind, which the next call would take for a page with its table begun.
    Append(writer, path);
}

void WriteRideResultPages(const std::wstring& folder, const std::wstring& baseName, VPageWriting writing)
{
    // Every page that can be closed is, before the first that could not be is reported.
    std::wstring failed;
    for (const VRideResultPage& page : RIDE_RESULT_PAGES)
    {
        const std::wstring path = RideResultPagePath(folder, baseName, page);
        if (!ClosePage(path, writing) && failed.empty())
            failed = path;
    }
    if (!failed.empty())
        throw VSIMPLE_EXCEPTION(PAGE_WRITE_ERROR, failed);
}

// Goes by the end of the name and the file's tail alone. A path with a fitting suffix that cannot
// be opened also counts as unclosed, because EndsWithFoot is false for it.
bool IsUnclosedRideResultPage(const std::wstring& path)
{
    return std::any_of(std::begin(RIDE_RESULT_PAGES), std::end(RIDE_RESULT_PAGES),
                       [&](const VRideResultPage& page) { return path.ends_with(page.suffix); }) &&
           !EndsWithFoot(path);
}
