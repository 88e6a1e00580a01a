/*
 * Takes a passport the whole way from database rows through LoadDirectionWay to the HTML page.
 * Names with markup characters are written to the tables first, then the page is searched for
 * their escaped form and given to an HTML parser.
 */
#include "AprinfoDbFixture.h"

#include "VAprinfoHtmlParse.h"
#include "baselib/strlib/VTextFileWriter.h"
#include "calclib/aprinfo/VAprinfo.h"

#include <string>
#include <vector>

namespace
{

bool Contains(const std::wstring& text, const std::wstring& part)
{
    return text.find(part) != std::wstring::npos;
}

} // namespace

class AprinfoHtmlDb : public AprinfoDb
{
};

// Texts of the passport that carry markup characters reach the page as text, and the page of the loaded
// passport is one that an HTML parser reads without complaint.
TEST_F(AprinfoHtmlDb, PageOfALoadedPassportIsEscapedAndParses)
{
    // The updates must run before the load, as the page is built from what the load has read.
    Exec("UPDATE adm_direction SET name = '<i>Москва</i> & \"Петушки\"' WHERE id = 1");
    Exec("UPDATE adm_station SET name = 'Купавна</td></tr></table><script>x()</script>' WHERE id = 1");
    Exec("UPDATE enu_tempspeed_reason SET name = 'Ремонт <пути>' WHERE id = 3");

    VAprinfo aprinfo;
    ASSERT_TRUE(aprinfo.LoadDirectionWay(db, L"12345", L"1", VWaySection(VWayCoord(2, 0), VWayCoord(11, 0)),
                                         VDateTime(2024, 3, 1)))
        << WStringToString(aprinfo.message);
    const VTextFileWriter writer = aprinfo.WriteHtmlReport(VHtmlFrame::Page, VAprinfoLists::Loaded);
    const std::wstring page = Utf8ToWString(writer.GetBuffer());

    // The quotes inside the name are escaped too, not just the angle brackets and the ampersand.
    EXPECT_TRUE(Contains(page, L"<p><strong>Направление:</strong> 12345 [&lt;i&gt;Москва&lt;/i&gt; &amp; "
                               L"&quot;Петушки&quot;]<br>\n"));
    EXPECT_TRUE(Contains(page, L"Купавна&lt;/td&gt;&lt;/tr&gt;&lt;/table&gt;&lt;script&gt;x()&lt;/script&gt;"));
    EXPECT_TRUE(Contains(page, L"Ремонт &lt;пути&gt;"));
    EXPECT_FALSE(Contains(page, L"<script"));
    // The page itself puts its note on an empty picket list in italics, so a kilometre shown
    // without pickets would also fail here.
    EXPECT_FALSE(Contains(page, L"<i>"));
    for (const wchar_t* anchor : {L"nstkm", L"stations", L"pch", L"spdprk", L"spdtmp", L"crossings", L"crvpplan"})
        EXPECT_TRUE(Contains(page, std::wstring(L"<a href=\"#") + anchor + L"\">")) << WStringToString(anchor);

    for (const std::string& error : HtmlParseErrors(writer.GetBuffer()))
        ADD_FAILURE() << error;
}
