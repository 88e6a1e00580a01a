/*
 * Turns oversteps that carry a speed restriction into HTML notifications in a subfolder of
 * outputFolder. AddOverstep gives a main-group overstep its own page at once, while extra-group
 * ones gather in a list per distance until the list is full, another distance comes up or the
 * object is destroyed. Such a list becomes a notification and a coupon under one number. Lists and
 * single pages are numbered by separate counters, which advance only after a successful save.
 * Texts and paths use aprinfo, baseName and outputFolder as they stand at the moment of writing,
 * in the destructor too.
 */
#include "calclib/reports/VNotificationWriter.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "baselib/strlib/VTextFileWriter.h"
#include "baselib/tagtree/HtmlPage.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/overstep/VWearOverstep.h"
#include "calclib/overstep/VZazorOverstep.h"
#include "calclib/situation/VSituation.h"

namespace
{

constexpr const wchar_t* NOTIFICATION_FOLDER = L"Уведомления";

constexpr const wchar_t* LIST_STYLE = L"body, table { color: black; background: white; font-family: Calibri; "
                                      L"font-size: 10pt }\n"
                                      L"p.right { text-align: right }\n"
                                      L"td { padding-right: 2em }\n";

// Ten cells of 10% each fill the width, five for the notification and five for its coupon.
constexpr const wchar_t* GEOMETRY_STYLE = L"table { color: black; background: white; font-family: Calibri;\n"
                                          L"        font-size: 10pt; width: 100%; border-collapse: collapse }\n"
                                          L"td { text-align: left; border: none; width: 10% }\n"
                                          L"td.c { text-align: center }\n"
                                          L"td.u { border-bottom: solid thin }\n";

std::wstring DateText(const VDateTime& date)
{
    return date.FormatDotDate();
}

// Escapes the option value, so callers can put the result straight into the markup.
std::wstring Option(const wchar_t* key)
{
    return HtmlEscape(VDetectOptions::Instance().GetVar(key).GetValue());
}

bool IsGap(int type)
{
    return type == static_cast<int>(ZAZOR_LEFT_TYPE) || type == static_cast<int>(ZAZOR_RIGHT_TYPE);
}

bool IsWear(int type)
{
    return type == static_cast<int>(WEAR_TYPE) || type == static_cast<int>(WEAR_LEFT_TYPE) ||
           type == static_cast<int>(WEAR_RIGHT_TYPE);
}

std::filesystem::path FsPath(const std::wstring& path)
{
    return platform::ToPath(path);
}

// A row has six cells: position, type, value, length, restriction and comment. The overstep's own
// texts are escaped, because a bare angle bracket or ampersand in them would be read as markup.
void WriteListRows(VTextFileWriter& writer, const std::vector<VBasicOverstepPtr>& oversteps)
{
    const std::wstring td = HtmlTdOpen(L"");
    const std::wstring tdClose = HtmlTdClose();
    for (const VBasicOverstepPtr& overstep : oversteps)
    {
        writer << HtmlTrOpen() << td << KmPosText(overstep->GetWayCoord()) << tdClose;
        writer << td << HtmlEscape(overstep->GetTypeText()) << tdClose;
        writer << td << HtmlEscape(overstep->GetValueText()) << tdClose;
        writer << td;
        const std::wstring length = overstep->GetLengthText();
        // Without a length the cell stays empty rather than showing a lone unit.
        if (!length.empty())
            writer << HtmlEscape(length) << L" м";
        writer << tdClose;
        writer << td << HtmlEscape(overstep->GetRestrictionSpeedsText()) << tdClose;
        writer << td << HtmlEscape(overstep->GetCommentText()) << tdClose << HtmlTrClose();
        writer.WriteLineEnds(1);
    }
}

// The kind line that ends the opening paragraph, then the table of the oversteps.
void WriteListTable(VTextFileWriter& writer, const wchar_t* kindLine, const std::vector<VBasicOverstepPtr>& oversteps)
{
    // Goes out unescaped because it is markup: the kind line closes the paragraph that the caller
    // has opened.
    writer << kindLine;
    writer.WriteLineEnds(1);
    writer << L"<table>";
    writer.WriteLineEnds(1);
    WriteListRows(writer, oversteps);
    writer << L"</table>";
    writer.WriteLineEnds(1);
}

// A forced write of a list is marked before the page foot; the page replaces a file of its name. A page that
// cannot be written is reported.
bool SavePage(VTextFileWriter& writer, bool force, const std::wstring& folder, const std::wstring& name)
{
    if (force)
    {
        writer << L"<!-- flush -->";
        writer.WriteLineEnds(1);
    }
    writer << HtmlPageFooter();
    const std::wstring path = StringToWString((FsPath(folder) / WStringToString(FileNamePart(name))).string());
    // A refused save is logged with this reason, not thrown; the false result keeps the callers
    // from using up the number.
    std::wstring refusal;
    if (writer.SaveToFile(path, VByteOrderMark::Written, &refusal))
        return true;
    VLogStream(LogLevelError) << L"Не удалось записать уведомление " << path << L": " << refusal;
    return false;
}

} // namespace

VNotificationWriter::VNotificationWriter(const VDateTime& checkDate) : checkDate(checkDate) {}

VNotificationWriter::~VNotificationWriter()
{
    try
    {
        // The last chance for lists that are neither full nor followed by another distance, hence
        // the forced write.
        WriteNotificationsPage(true);
    }
    catch (...)
    {
        // A destructor must not throw; what cannot be written is lost, as any failed notification.
    }
}

std::wstring VNotificationWriter::GetNotificationFolder() const
{
    return StringToWString((FsPath(outputFolder) / WStringToString(NOTIFICATION_FOLDER)).string());
}

std::wstring VNotificationWriter::CreateNotificationFolder() const
{
    const std::wstring folder = GetNotificationFolder();
    std::error_code error;
    // The error_code overload reports a file system failure without throwing, and an existing
    // folder is no error. A folder that could not be made shows up later, when SavePage cannot
    // write into it.
    std::filesystem::create_directories(FsPath(folder), error);
    return folder;
}

std::size_t VNotificationWriter::GetCollectedCount() const
{
    std::size_t count = 0;
    for (const VDistanceList& list : lists)
        count += list.oversteps.size();
    return count;
}

void VNotificationWriter::AddOverstep(const VBasicOverstepPtr& overstep)
{
    if (!overstep)
        NULL_POINTER_ERROR;
    // An overstep without a restriction, or of a group other than main and extra, is dropped
    // silently.
    if (!overstep->HasRestriction())
        return;
    if (overstep->GetGroup() == OVERSTEP_GROUP_MAIN)
    {
        WriteGeometryNotification(overstep);
        return;
    }
    if (overstep->GetGroup() != OVERSTEP_GROUP_EXTRA)
        return;
    const VSituation& situation = VSituation::CheckInstance(VSituation::Instance());
    // currentDistance must be set before the write below, which treats lists of other distances as
    // finished. With a list for distance A held, an overstep in B makes A's list due and then
    // starts one for B.
    currentDistance = situation.GetAprinfo().GetPchFullName(overstep->GetCoord());
    // Writing comes before adding, so a list that has reached MAX_LIST_SIZE goes out when the next
    // extra overstep arrives, and that one opens a new list. If the write fails, an overstep of
    // the same distance joins the old list instead.
    WriteNotificationsPage(false);
    const auto held = std::find_if(lists.begin(), lists.end(),
                                   [&](const VDistanceList& list) { return list.distance == currentDistance; });
    if (held == lists.end())
        lists.push_back(VDistanceList{currentDistance, {overstep}});
    else
        held->oversteps.push_back(overstep);
}

void VNotificationWriter::WriteNotificationsPage(bool force)
{
    // The loop header has no step: erase already returns the next list, and a kept list is stepped
    // over by hand. A list that could not be written is tried again whenever it is found due.
    for (auto list = lists.begin(); list != lists.end();)
    {
        const bool due = force || list->distance != currentDistance || list->oversteps.size() >= MAX_LIST_SIZE;
        if (due && WriteList(*list, force))
            list = lists.erase(list);
        else
            ++list;
    }
}

// Returns true only when both pages are saved, which is what allows the caller to erase the list.
bool VNotificationWriter::WriteList(const VDistanceList& list, bool force)
{
    const std::vector<VBasicOverstepPtr>& collected = list.oversteps;
    bool gaps = false;
    bool wear = false;
    for (const VBasicOverstepPtr& overstep : collected)
    {
        gaps = gaps || IsGap(overstep->GetTypeCode());
        wear = wear || IsWear(overstep->GetTypeCode());
    }
    // A list with neither kind is kept, since the pages have wording for gaps and wear only; an
    // empty list ends here too. Once a gap or wear overstep joins the list, it can be written
    // whole, other types included.
    if (!gaps && !wear)
        return false;

    // Read once so that both pages carry the same date.
    const VDateTime now = VDateTime::Now();
    const std::wstring folder = CreateNotificationFolder();
    const std::uint64_t number = gapCount + 1;
    const std::wstring code = HtmlEscape(aprinfo.dirCode);
    const std::wstring dirName = HtmlEscape(aprinfo.dirName);
    const std::wstring wayName = HtmlEscape(aprinfo.wayName);
    const std::wstring distance = HtmlEscape(list.distance);
    const std::wstring vps = Option(L"VPS");
    const std::wstring fileStart = baseName + list.distance + L" доп.пар #" + std::to_wstring(number);

    VTextFileWriter writer(VWriterLocale::Current);
    writer << HtmlPageHeader(code + L"-" + wayName + L" Уведомление № " + std::to_wstring(number), LIST_STYLE,
                             VHtmlCharset::Utf8);
    writer << L"<p class=right>Начальнику " << distance;
    writer.WriteLineEnds(1);
    // back() needs a nonempty list, which the check for gaps and wear has already ensured.
    writer << L"<br>(" << HtmlEscape(aprinfo.GetPchCode(collected.back()->GetCoord())) << L")<br><br>"
           << L"______________________________<br>" << DateText(now) << L"</p>";
    writer.WriteLineEnds(1);
    writer << L"<h3>Уведомление № " << number << L" от " << DateText(now) << L"</h3>";
    writer.WriteLineEnds(1);
    writer << L"<p>" << DateText(checkDate) << L" при проверке " << wayName;
    writer.WriteLineEnds(1);
    writer << L" главного пути направления " << code << L" (" << dirName << L") ";
    writer.WriteLineEnds(1);
    writer << L"путеобследовательской станцией ВЕЛТА № " << vps;
    writer.WriteLineEnds(1);
    // A list with neither kind was turned away above, so the last branch can only mean wear alone.
    WriteListTable(writer,
                   gaps && wear ? L" обнаружены сверхнормативные зазоры и боковой износ рельсов:</p>"
                   : gaps       ? L" обнаружены сверхнормативные зазоры:</p>"
                                : L" обнаружен боковой износ рельсов:</p>",
                   collected);
    writer << L"<p>Проведите осмотр, при подтверждении обеспечьте безопасность.</p>";
    writer.WriteLineEnds(1);
    writer << L"<p>&nbsp;</p>";
    writer.WriteLineEnds(1);
    writer << L"<p>Начальник СПС ВЕЛТА № " << vps << std::wstring(18, L' ') << Option(L"CHIEF")
           << L" __________________________</p>";
    writer.WriteLineEnds(1);
    if (!SavePage(writer, force, folder, fileStart + L" уведомление.html"))
        return false;

    // The coupon reuses the writer, so the notification's text has to be cleared first.
    writer.ClearBuffer();
    writer << HtmlPageHeader(code + L"-" + wayName + L" Отрывной талон к уведомлению № " + std::to_wstring(number),
                             LIST_STYLE, VHtmlCharset::Utf8);
    writer << L"<h3>Отрывной талон к уведомлению № " << number << L" от " << DateText(now) << L"</h3>";
    writer.WriteLineEnds(1);
    writer << L"<p>Уведомление по результатам проверки " << DateText(checkDate) << L" ";
    writer.WriteLineEnds(1);
    writer << wayName << L" главного пути направления ";
    writer.WriteLineEnds(1);
    writer << code << L" (" << dirName << L") ";
    writer.WriteLineEnds(1);
    writer << L"путеобследовательской станцией ВЕЛТА № " << vps;
    writer.WriteLineEnds(1);
    WriteListTable(writer,
                   gaps && wear ? L" по сверхнормативным зазорам и боковому износу рельсов:</p>"
                   : gaps ? L" по сверхнормативным зазорам:</p>"
                          : L" по боковому износу рельсов:</p>",
                   collected);
    writer << L"<p>&nbsp;</p>";
    writer.WriteLineEnds(1);
    writer << L"<p>Получил __________________________________________________________________</p>";
    writer.WriteLineEnds(1);
    writer << L"<p>Представитель " << distance << L" _______________________________________________________</p>";
    writer.WriteLineEnds(1);
    if (!SavePage(writer, force, folder, fileStart + L" отр.талон.html"))
        return false;
    // The number is used up only now. If the coupon fails, a retry under the same number builds
    // the same file names and replaces the notification already saved.
    ++gapCount;
    return true;
}

// The page is one table whose two halves are filled from the same values. If it cannot be saved,
// the overstep is not kept for another try.
void VNotificationWriter::WriteGeometryNotification(const VBasicOverstepPtr& overstep)
{
    if (!overstep)
        NULL_POINTER_ERROR;
    const std::uint64_t number = geometryCount + 1;
    const std::wstring folder = CreateNotificationFolder();
    const VWayCoord& at = overstep->GetWayCoord();
    // The number keeps the names of two oversteps of the same type and place apart. The name takes
    // the raw type text; the escaped one below is for the page.
    const std::wstring fileName =
        baseName + L" #" + std::to_wstring(number) + L" " + KmPosText(at) + L" " + overstep->GetTypeText() + L".html";

    const std::wstring n = std::to_wstring(number);
    const std::wstring date = DateText(checkDate);
    const double coord = overstep->GetCoord();
    const std::wstring station = HtmlEscape(aprinfo.GetStationText(coord, 1, VDistanceText::Omit));
    const std::wstring way = HtmlEscape(aprinfo.wayName);
    const std::wstring km = std::to_wstring(at.km);
    const std::wstring picket = std::to_wstring(aprinfo.GetPicket(coord).pk);
    // Cut to the whole metre: 57.9 prints as 57.
    const std::wstring metre = std::to_wstring(static_cast<std::int64_t>(std::trunc(at.m)));
    const std::wstring degree = HtmlEscape(overstep->GetDegreeText());
    const std::wstring type = HtmlEscape(overstep->GetTypeText());
    const std::wstring value = HtmlEscape(overstep->GetValueText());
    const std::wstring restriction = HtmlEscape(overstep->GetRestrictionSpeedsText());
    const std::wstring detected = VDateTime::Now().FormatDot(VTimeKind::Seconds);
    const std::wstring blank = L"<tr><td colspan=5><br></td><td colspan=5><br></td></tr>";
    // The left five columns are the notification, the right five its coupon.
    const auto both = [](const std::wstring& left, const std::wstring& right)
    { return L"<tr>" + left + right + L"</tr>"; };
    // For rows that read alike on both halves; rows with different text call both directly.
    const auto same = [&](const std::wstring& half) { return both(half, half); };
    // The spans 1 + 1 + 3 make up the five columns of one half.
    const auto lineValue = [](const std::wstring& caption, const std::wstring& text)
    { return L"<td>" + caption + L"</td><td class=u>" + text + L"</td><td colspan=3><br></td>"; };
    // The spans 2 + 1 + 2 also make five, leaving a long caption twice the width.
    const auto wideValue = [](const std::wstring& caption, const std::wstring& text)
    { return L"<td colspan=2>" + caption + L"</td><td class=u>" + text + L"</td><td colspan=2><br></td>"; };

    // Row order is print order. Each half has to span five columns, or the other half shifts out
    // of line. Values go in as they are, so texts that may hold markup characters must be escaped
    // before this point. The left half stays blank beside the removal time and the works warning
    // number, which only the coupon asks for.
    const std::vector<std::wstring> rows{
        blank,
        both(L"<td class=c colspan=5>Уведомление № " + n + L"</td>",
             L"<td class=c colspan=5>Отрывной талон № " + n + L"</td>"),
        blank,
        same(lineValue(L"Дата", date)),
        same(L"<td>Перегон</td><td class=u colspan=4>" + station + L"</td>"),
        same(lineValue(L"Путь", way)),
        same(lineValue(L"Километр", km)),
        same(lineValue(L"Пикет", picket)),
        same(lineValue(L"Метр", metre)),
        same(wideValue(L"Степень неисправности", degree)),
        same(wideValue(L"Вид неисправности", type)),
        same(L"<td colspan=3>Геометрические параметры</td><td class=u colspan=2>" + value + L"</td>"),
        same(L"<td colspan=2>Ограничение скорости</td><td class='c u'>треб.</td><td colspan=2>" + restriction +
             L"</td>"),
        same(L"<td colspan=4>Дата и время выявления неисправности</td><td class=u><br></td>"),
        same(L"<td class=u colspan=5>" + detected + L"</td>"),
        same(L"<td colspan=2>Дата и время вручения</td><td class=u colspan=3><br></td>"),
        same(L"<td colspan=2>Срок устранения</td><td class=u colspan=3><br></td>"),
        both(L"<td colspan=5><br></td>", L"<td colspan=5>Дата и время устранения неисправности</td>"),
        both(L"<td colspan=5><br></td>", L"<td class=u colspan=5><br></td>"),
        both(L"<td colspan=5><br></td>", L"<td colspan=5>№ предупреждения на производство работ</td>"),
        both(L"<td colspan=5><br></td>", L"<td class=u colspan=5><br></td>"),
        same(L"<td colspan=5>Ф.И.О., подпись ПЧ, ПЧЗ, ПЧГ</td>"),
        blank,
        same(L"<td class=u colspan=5><br></td>"),
        both(L"<td colspan=5>Ф.И.О., подпись ПДС, ПД, ПДБ в получении</td>",
             L"<td colspan=5>Ф.И.О., подпись ПДС, ПД, ПДБ об устранении</td>"),
        both(L"<td colspan=2>отрывного талона</td><td class=u colspan=3><br></td>",
             L"<td colspan=2>неисправности</td><td class=u colspan=3><br></td>"),
        blank,
        same(L"<td class=u colspan=5><br></td>"),
        blank,
    };

    VTextFileWriter writer(VWriterLocale::Current);
    writer << HtmlPageHeader(HtmlEscape(aprinfo.dirCode) + L"-" + way + L" Уведомление № " + n, GEOMETRY_STYLE,
                             VHtmlCharset::Utf8);
    writer << L"<table>";
    writer.WriteLineEnds(2);
    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        writer << rows[i];
        // Index 2 is the blank row under the headings; a row added above it would move the extra
        // line break.
        writer.WriteLineEnds(i == 2 ? 2 : 1);
    }
    writer << L"</table>";
    writer.WriteLineEnds(1);
    // This page is never part of a forced flush, so it gets no flush mark. After a failed save the
    // counter stays, and the next overstep is given the same number.
    if (SavePage(writer, false, folder, fileName))
        geometryCount = number;
}
