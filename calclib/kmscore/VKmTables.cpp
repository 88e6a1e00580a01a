// The HTML of the kilometre estimate: the km table's head and rows and the summary table by track distance.

#include <sstream>

#include "baselib/tagtree/HtmlPage.h"
#include "calclib/kmscore/VKmScoreSections.h"
#include "calclib/overstep/KmInstruction.h"

namespace
{
// Text with exactly three decimals, rounded: 1.23456 gives 1.235 and 0 gives 0.000. The stream
// starts with the global C++ locale, so the decimal sign follows that.
std::wstring Fixed3(double x)
{
    std::wostringstream text;
    text << std::fixed;
    text.precision(3);
    text << x;
    return text.str();
}

// The result is markup, so it must not go through HtmlEscape. A zero turns into a blank by
// KmCountText: Pair(3, 0) shows the 3 and the slash with nothing after it.
std::wstring Pair(std::int64_t a, std::int64_t b)
{
    return KmCountText(a) + L"&nbsp;/&nbsp;" + KmCountText(b);
}

// The text is escaped here, so callers pass it plain. The dash is an entity and has to stay
// unescaped.
std::wstring OrDash(const std::wstring& text)
{
    return text.empty() ? std::wstring(L"&ndash;") : HtmlEscape(text);
}

const VTypeCodeSet& PitKinds()
{
    // Built on the first call and kept for the whole run, so WriteHtml can take the set's address.
    static const VTypeCodeSet set{5, 6};
    return set;
}

const VTypeCodeSet& RichKinds()
{
    static const VTypeCodeSet set{13, 14, 92};
    return set;
}
} // namespace

// Zero becomes a non-breaking space, which keeps the cell from being empty while showing no digit.
std::wstring KmCountText(std::int64_t count)
{
    return count == 0 ? std::wstring(L"&nbsp;") : std::to_wstring(count);
}

// The head has 15 columns, or 19 when extended. The second header row fills only the spans of 7
// and 2; the other columns reach down by rowspan. WriteHtml must write its cells in the same
// number and order, with the same extended flag, or the columns shift.
std::wstring WriteKmTableHead(bool extended)
{
    std::wostringstream text;
    text << L"<thead>" << L"\n";
    text << L"<tr><th rowspan=2>№ км</th><th rowspan=2>Пров.км</th>" << L"\n";
    text << L"<th colspan=7>Кол-во отступлений<br>2ст. / 3ст.</th>" << L"\n";
    text << L"<th rowspan=2>4ст. / сочет.<br>кривые<br>другие</th>" << L"\n";
    text << L"<th rowspan=2>Баллы ГРК/Крв/Доп</th>" << L"<th rowspan=2>Оценка</th>" << L"\n";
    text << L"<th colspan=2>Скорость</th>" << L"\n";
    text << L"<th rowspan=2>Примечания</th>";
    if (extended)
        text << L"<th rowspan=2>Начало абс.</th><th rowspan=2>Конец абс.</th>"
             << L"<th rowspan=2>Длина</th><th rowspan=2>Адм. подчинение</th>" << L"\n";
    text << L"</tr><tr>" << L"\n";
    text << L"<th>Суж</th><th>Уш</th><th>У</th>" << L"\n";
    text << L"<th>П</th><th>Пр</th><th>Р</th><th>Итого</th><th>Приказ</th><th>Ограничение</th>" << L"\n";
    text << L"</thead>" << L"\n" << L"\n";
    return text.str();
}

std::wstring VKmResultRow::WriteHtml(bool extended) const
{
    const int rating = kmData.GetKmRating();
    std::wostringstream text;
    const std::wstring td = L"<td class=center>";
    text << L"<tr" << (rating == 2 ? L" class=bad" : L"") << L">";
    text << L"<th>" << km << L"</th>";
    const double section = GetSectionLength();
    // The checked part of the section: 950 checked of a length of 1000 give 0.950. A section
    // without length shows 0.000 instead of dividing by zero.
    text << td << Fixed3(section > 0 ? GetCheckedLength() / section : 0) << L"</td>" << L"\n";
    // The order of the codes is the order of the headings Суж, Уш, У, П. Each cell pairs degree 2
    // with degree 3.
    for (int kind : {2, 1, 9, 11})
        text << td << Pair(GetAmountByType(kind, 2), GetAmountByType(kind, 3)) << L"</td>" << L"\n";
    // Continues with the columns Пр, Р and Итого. The list holds pointers so that the sets are not
    // copied.
    for (const VTypeCodeSet* set : {&PitKinds(), &RichKinds(), &TotalOverstepKinds()})
        text << td << Pair(kmData.GetAmountBySetAndDegree(*set, 2), kmData.GetAmountBySetAndDegree(*set, 3)) << L"</td>"
             << L"\n";
    // The left count is of degree 4 over the total kinds; the right one asks for the combination
    // kinds with degree 0.
    text << td
         << Pair(kmData.GetAmountBySetAndDegree(TotalOverstepKinds(), 4),
                 kmData.GetAmountBySetAndDegree(CombinationOverstepKinds(), 0))
         << L"</td>";
    text << td << kmData.GetKmScore() << L"/" << kmData.GetCurveScore() << L"/" << kmData.GetExtraScore() << L"</td>";
    text << td << GetRatingLetter(rating) << L"</td>";
    text << td << kmData.speeds.GetMaxSpeed().GetValue() << L"</td>";
    // Without a restriction the cell is still written, with a blank, to keep the later columns in
    // place.
    const VSpeed restriction = GetRestrictionSpeeds().GetMaxSpeed();
    if (restriction.IsSet())
        text << td << restriction.GetValue() << L"</td>";
    else
        text << td << L"&nbsp;</td>";
    text << L"<td class=left>" << L"<b>ГРК:</b> " << OrDash(kmData.GetRestrictionText(MainTypeCodes())) << L"<br>"
         << L"<b>Крв:</b> " << OrDash(kmData.GetRestrictionText(CurveTypeCodes())) << L"<br>" << L"<b>Доп:</b> "
         << OrDash(kmData.GetRestrictionText(ExtraTypeCodes())) << L"</td>" << L"\n";
    // The casts cut off any fraction, each value by itself, so the printed length can differ by
    // one from the difference of the printed ends.
    if (extended)
        text << td << static_cast<long long>(range.begin) << L"</td>" << td << static_cast<long long>(range.end)
             << L"</td>" << td << static_cast<long long>(range.Length()) << L"</td>" << td << HtmlEscape(adminText)
             << L"</td>" << L"\n";
    text << L"</tr>";
    return text.str();
}

// Ends inside an open tbody: the rows of WriteSummaryRowHtml come next, and the caller closes
// tbody and table.
std::wstring WriteKmSummaryTable()
{
    return std::wstring(L"<table><thead><tr><th rowspan=2>ПЧ</th><th rowspan=2>Всего км</th>") +
           L"<th colspan=4>Количество км с оценкой</th><th rowspan=2>Км с огран. скор.</th>" +
           L"<th colspan=2>Отступления</th><th rowspan=2>Сред. балл по участку</th></tr>" +
           L"<tr><th>отл</th><th>хор</th><th>уд</th><th>неуд</th><th>4 степ.</th>" +
           L"<th>Сочет.<br>кривые<br>другие</th></tr></thead><tbody>" + L"\n";
}

// Writes the ten cells under the head of WriteKmSummaryTable, so a column added to one must be
// added to the other. The name is escaped here.
std::wstring VKmScoreSections::WriteSummaryRowHtml(const std::wstring& name, std::int32_t rowInstruction) const
{
    std::wostringstream text;
    text << L"<tr><th>" << HtmlEscape(name) << L"</th>";
    text << L"<td>" << Fixed3(GetCheckedKmTotal()) << L"</td>";
    // Best rating first, to match the headings отл, хор, уд, неуд.
    for (int rating : {5, 4, 3, 2})
        text << L"<td>" << Fixed3(GetCheckedKmByRating(rating)) << L"</td>";
    text << L"<td>" << Fixed3(GetRestrictedCheckedKm(true, rowInstruction == INSTRUCTION_436)) << L"</td>";
    // Printed as plain numbers, so a zero shows as 0 here and not as the blank of KmCountText.
    text << L"<td>" << GetAmountOfKinds(TotalOverstepKinds(), 4) << L"</td>";
    text << L"<td>" << GetAmountOfKinds(CombinationOverstepKinds(), 0) << L"</td>";
    // A selection without checked km has no average.
    const std::optional<int> average = GetAverageScore(rowInstruction);
    text << L"<td>" << (average ? std::to_wstring(*average) : std::wstring(L"&ndash;")) << L"</td></tr>" << L"\n";
    return text.str();
}
