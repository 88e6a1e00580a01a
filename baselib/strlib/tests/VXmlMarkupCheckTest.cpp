#include "baselib/strlib/VXmlMarkupCheck.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::string Attributes(int count)
{
    std::string tag = "<row";
    for (int i = 0; i < count; ++i)
        tag += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
    return tag + "/>";
}

// The text in UTF-16 or UTF-32 of the byte order, with its byte order mark where asked.
std::string Encoded(std::u32string_view text, int width, bool bigEndian, bool mark)
{
    std::string bytes;
    const auto put = [&](char32_t c)
    {
        for (int i = 0; i < width; ++i)
        {
            const int shift = 8 * (bigEndian ? width - 1 - i : i);
            bytes += static_cast<char>((c >> shift) & 0xFF);
        }
    };
    if (mark)
        put(0xFEFF);
    for (const char32_t c : text)
        put(c);
    return bytes;
}

// An element of the attributes whose names and values hold U+4E22, a letter whose UTF-16 holds the byte of '"': read
// as bytes, every '=' stands between quotes.
std::u32string QuoteByteAttributes(int count)
{
    std::u32string tag = U"<r";
    for (int i = 0; i < count; ++i)
    {
        tag += U" a";
        for (const char digit : std::to_string(i))
            tag += static_cast<char32_t>(digit);
        tag += U"\u4E22=\"\u4E22\"";
    }
    return tag + U"/>";
}

std::wstring XmlMarkupFailure(std::string_view bytes, const VXmlMarkupLimits& limits = VXmlMarkupLimits())
{
    std::string text;
    return CheckedXmlText(bytes, text, limits);
}

// The characters the check hands on, the bytes fed in pieces of the size.
std::string CheckedInPieces(std::string_view bytes, std::size_t piece, const VXmlMarkupLimits& limits,
                            std::wstring& failure)
{
    VXmlMarkupCheck check(limits);
    std::string text;
    for (std::size_t at = 0; at < bytes.size(); at += piece)
        check.Feed(bytes.substr(at, piece), text);
    check.Finish(text);
    failure = check.Failure();
    return text;
}

std::string Nested(int depth)
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "<e>";
    for (int i = 0; i < depth; ++i)
        text += "</e>";
    return text;
}
} // namespace

TEST(XmlMarkupCheck, CountsTheAttributesOfEachElementOnlyInItsMarkup)
{
    const VXmlMarkupLimits limits{.attributes = 3};
    struct Case
    {
        std::string text;
        bool refused;
    };
    const Case cases[] = {
        {"<?xml version=\"1.0\" encoding=\"windows-1251\"?><r a='1' b=\"2\" c='3'/>", false},
        {"<r a='1' b='2' c='3' d='4'/>", true},
        {"<r a='1' b='2' c='3'><s a='1' b='2' c='3'>x = y = z = w</s></r>", false},
        {"<r a='=1=' b=\"=2=\" c='>=='/>", false},
        {"<r><!-- <s a='1' b='2' c='3' d='4'> = = = = --></r>", false},
        {"<r><![CDATA[<s a='1' b='2' c='3' d='4'> ]] > ]]></r>", false},
        {"<?pi a='1' b='2' c='3' d='4'?><r/>", false},
        {"<!DOCTYPE r SYSTEM 'r[1].dtd'><r a='1' b='2' c='3'/>", false},
        {"<r a='1' b='2' c='3' d='4'/>", true},
    };
    for (const Case& item : cases)
    {
        SCOPED_TRACE(item.text);
        // Bytes in pieces of every size read as the whole text does, and hand on the same characters.
        for (std::size_t piece = 1; piece <= item.text.size(); piece += 3)
        {
            std::wstring failure;
            const std::string text = CheckedInPieces(item.text, piece, limits, failure);
            EXPECT_EQ(!failure.empty(), item.refused) << piece;
            if (!item.refused && item.text.find("windows-1251") == std::string::npos)
            {
                EXPECT_EQ(text, item.text) << piece;
            }
        }
    }
    EXPECT_EQ(XmlMarkupFailure("<r a='1' b='2' c='3' d='4'/>", limits), L"у элемента больше 3 атрибутов");
}

TEST(XmlMarkupCheck, RefusesAnElementWithMoreAttributesThanAnyRealOne)
{
    EXPECT_EQ(XmlMarkupFailure(Attributes(MaxXmlAttributes)), L"");
    EXPECT_EQ(XmlMarkupFailure(Attributes(50000)),
              L"у элемента больше " + std::to_wstring(MaxXmlAttributes) + L" атрибутов");
}

TEST(XmlMarkupCheck, HoldsTheNestingWhereAsked)
{
    const VXmlMarkupLimits strict{.depth = 8};
    EXPECT_EQ(XmlMarkupFailure(Nested(8) + "<a/><b></b>" + Nested(8), strict), L"");
    EXPECT_EQ(XmlMarkupFailure("<r>" + Nested(8) + "</r>", strict), L"вложенность элементов глубже 8");
    EXPECT_EQ(XmlMarkupFailure(Nested(1000)), L"");
}

// Entities and attribute defaults are declared only in a DOCTYPE's internal subset; its outside identifier, never
// fetched, may be.
TEST(XmlMarkupCheck, RefusesAnInternalSubset)
{
    for (const std::string text : {"<!DOCTYPE r [<!ENTITY a 'aaaa'><!ENTITY b '&a;&a;&a;'>]><r v='&b;&b;'/>",
                                   "<!DOCTYPE r [<!ATTLIST r a CDATA '1'>]><r/>", "<!DOCTYPE r [<!ENTITY % p 'x'>]><r/>",
                                   "<!DOCTYPE r [<!ENTITY e SYSTEM 'file:///etc/passwd'>]><r>&e;</r>",
                                   "<!DOCTYPE r SYSTEM 'r.dtd' [ ]><r/>", "<!DOCTYPE r []><r/>"})
        EXPECT_EQ(XmlMarkupFailure(text), InternalSubsetFailure) << text;
    EXPECT_EQ(XmlMarkupFailure("<!DOCTYPE r PUBLIC '-//[x]//' 'r.dtd'><r/>"), L"");
}

// The characters are handed on in pieces that end where markup ends or hold character data only, so that no piece
// of markup reaches a parser in parts.
TEST(XmlMarkupCheck, HandsOnPiecesThatEndAfterMarkup)
{
    const std::string text = "<?xml version='1.0'?><r a='>>'><!-- > --><![CDATA[>]]>x > y<s/></r>\n";
    VXmlMarkupCheck check;
    std::string handed;
    std::vector<std::string> pieces;
    for (const char byte : text)
    {
        std::string piece;
        check.Feed(std::string_view(&byte, 1), piece);
        if (!piece.empty())
            pieces.push_back(piece);
        handed += piece;
    }
    const std::vector<std::string> markup = {"<?xml version='1.0'?>", "<r a='>>'>", "<!-- > -->", "<![CDATA[>]]>",
                                             "<s/>", "</r>"};
    std::vector<std::string> ended;
    for (const std::string& piece : pieces)
        if (piece.find('<') != std::string::npos)
            ended.push_back(piece);
    EXPECT_EQ(ended, markup);
    EXPECT_TRUE(check.Finish(handed));
    EXPECT_EQ(handed, text);
}

// Each width and byte order, with and without a mark, as the parsers tell them from the first bytes.
TEST(XmlMarkupCheck, ReadsTheCharactersOfUtf16AndUtf32)
{
    const std::wstring tooMany = L"у элемента больше " + std::to_wstring(MaxXmlAttributes) + L" атрибутов";
    for (const int width : {2, 4})
        for (const bool big : {false, true})
            for (const bool mark : {false, true})
            {
                SCOPED_TRACE(std::to_string(width) + (big ? " big" : " little") + (mark ? " marked" : ""));
                const std::u32string declaration =
                    width == 2 ? U"<?xml version='1.0' encoding='UTF-16'?>" : U"<?xml version='1.0' encoding='UTF-32'?>";
                EXPECT_EQ(XmlMarkupFailure(Encoded(declaration + QuoteByteAttributes(50000), width, big, mark)),
                          tooMany);
                EXPECT_EQ(XmlMarkupFailure(Encoded(QuoteByteAttributes(50000), width, big, mark)), tooMany);
                EXPECT_EQ(XmlMarkupFailure(Encoded(QuoteByteAttributes(MaxXmlAttributes), width, big, mark)), L"");
            }
    // Fed in pieces that cut its characters, the text reads as whole.
    const std::string text = Encoded(QuoteByteAttributes(4), 2, false, true);
    for (std::size_t piece = 1; piece <= 7; ++piece)
    {
        std::wstring failure;
        CheckedInPieces(text, piece, {.attributes = 3}, failure);
        EXPECT_EQ(failure, L"у элемента больше 3 атрибутов") << piece;
    }
    // UCS-4 in an unusual order, U+0000, which a parser would take for the pattern of UTF-16.
    EXPECT_NE(XmlMarkupFailure(std::string("\x00\x00<\x00", 4)), L"");
    EXPECT_EQ(XmlMarkupFailure(std::string("\xFF\xFE<\0\0\0?\0", 8)), L"текст содержит символ с кодом 0");
}

// The byte order mark or the first bytes and the declaration must name one encoding: read in the declared one, the
// rest would be other characters than the check read.
TEST(XmlMarkupCheck, RefusesADeclarationThatDisagreesWithTheFirstBytes)
{
    const std::u32string body = U"?><r a='1' b='2'/>";
    const std::string switched = Encoded(U"<?xml version='1.0' encoding='UTF-16BE'", 2, false, true) +
                                 Encoded(body, 2, true, false);
    EXPECT_EQ(XmlMarkupFailure(switched), L"кодировка UTF-16BE в объявлении XML не совпадает с кодировкой UTF-16LE, "
                                          L"которую показывают первые байты текста");
    struct Case
    {
        std::string text;
        bool refused;
    };
    const Case cases[] = {
        {Encoded(U"<?xml version='1.0' encoding='windows-1251'" + body, 2, false, true), true},
        {Encoded(U"<?xml version='1.0' encoding='UTF-16'" + body, 4, false, true), true},
        {Encoded(U"<?xml version='1.0' encoding='UTF-32BE'" + body, 4, false, false), true},
        {"\xEF\xBB\xBF<?xml version='1.0' encoding='windows-1251'?><r/>", true},
        {"<?xml version='1.0' encoding='UTF-16'?><r/>", true},
        {Encoded(U"<?xml version='1.0' encoding='utf-16le'" + body, 2, false, true), false},
        {Encoded(U"<?xml version='1.0' encoding='UTF-16BE'" + body, 2, true, false), false},
        {Encoded(U"<?xml version='1.0' encoding='UCS-4'" + body, 4, true, true), false},
        {"\xEF\xBB\xBF<?xml version='1.0' encoding='utf8'?><r/>", false},
    };
    for (const Case& item : cases)
        EXPECT_EQ(!XmlMarkupFailure(item.text).empty(), item.refused) << item.text.size();
    // What is handed on is UTF-8 without the mark.
    std::string text;
    EXPECT_EQ(CheckedXmlText(Encoded(U"<r a='\u4E22'/>", 2, true, true), text), L"");
    EXPECT_EQ(text, "<r a='\xE4\xB8\xA2'/>");
}

// The rest of the text after its declaration's encoding is read in that encoding: in UTF-7 "+AD0-" is '='.
TEST(XmlMarkupCheck, ReadsTheRestOfTheTextInTheEncodingItsDeclarationNames)
{
    std::string utf7 = "<?xml version=\"1.0\" encoding=\"UTF-7\"?><r";
    for (int i = 0; i < 600; ++i)
        utf7 += " a" + std::to_string(i) + "+AD0-\"1\"";
    EXPECT_EQ(XmlMarkupFailure(utf7 + "/>"), L"у элемента больше 500 атрибутов");
    std::string text;
    EXPECT_EQ(CheckedXmlText("<?xml version='1.0' encoding='windows-1251'?><r \xC0='\xC1'/>", text, {.attributes = 1}),
              L"");
    EXPECT_EQ(text, "<?xml version='1.0' encoding='windows-1251'?><r \xD0\x90='\xD0\x91'/>");
    EXPECT_EQ(XmlMarkupFailure("<?xml version='1.0' encoding='no-such-code'?><r/>"),
              L"текст в неизвестной кодировке no-such-code");
    EXPECT_EQ(XmlMarkupFailure("\xEF\xBB\xBF<?xml version='1.0' encoding='UTF-8'?><r a='1' b='2'/>", {.attributes = 1}),
              L"у элемента больше 1 атрибута");
}

// Only the XML declaration names the text's encoding: a parser reads the encoding word of any other processing
// instruction, whose target merely starts with "xml", as its data. Read in EBCDIC, the text's markup would vanish.
TEST(XmlMarkupCheck, ReadsAnEncodingOnlyFromTheXmlDeclaration)
{
    for (const std::string instruction : {"<?xml-stylesheet encoding='IBM037'?>", "<?xmlx encoding=\"IBM037\"?>"})
    {
        SCOPED_TRACE(instruction);
        EXPECT_EQ(XmlMarkupFailure(instruction + Attributes(600)), L"у элемента больше 500 атрибутов");
    }
    // The declaration's name may be followed by any white space, and is read the same cut anywhere.
    const std::string declared = "<?xml\r\n\tversion='1.0'\tencoding = 'UTF-7' ?><r a+AD0-'1' b+AD0-'2'/>";
    for (std::size_t piece = 1; piece <= declared.size(); ++piece)
    {
        std::wstring failure;
        CheckedInPieces(declared, piece, {.attributes = 1}, failure);
        EXPECT_EQ(failure, L"у элемента больше 1 атрибута") << piece;
    }
}

// Markup that never ends is refused once it passes its limit, as the bytes come, naming what was open and the line
// it opened on; markup of the limit's length, and character data of any length, pass.
TEST(XmlMarkupCheck, RefusesMarkupThatDoesNotEndWithinItsLimit)
{
    const VXmlMarkupLimits limits{.markupBytes = 64};
    struct Case
    {
        std::string open;
        std::wstring what;
    };
    const std::vector<Case> cases = {
        {"<row a='1' b='", L"начальный тег <row"},
        {"<строка a=1 ", L"начальный тег <строка"},
        {"</row ", L"конечный тег"},
        {"<!-- ", L"комментарий"},
        {"<![CDATA[", L"раздел CDATA"},
        {"<?pi ", L"инструкция обработки"},
        {"<!DOCTYPE r SYSTEM '", L"объявление"},
    };
    const std::string head = "<r>\n" + std::string(1000, 't') + "\n";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.open);
        const std::string text = head + c.open + std::string(1000, 'x');
        VXmlMarkupCheck check(limits);
        std::string handed;
        std::size_t fed = 0;
        while (fed < text.size() && check.Feed(std::string_view(text).substr(fed, 1), handed))
            ++fed;
        EXPECT_EQ(fed, head.size() + 64) << "refused at the first byte past the limit";
        EXPECT_EQ(check.Failure(), L"нет конца разметки: " + c.what + L" из строки 3 длиннее 64 байт");
        EXPECT_EQ(handed, head);
    }
    EXPECT_EQ(XmlMarkupFailure("<r a='" + std::string(55, 'x') + "'/>" + std::string(4096, 't') + "</r>", limits), L"");
    EXPECT_NE(XmlMarkupFailure("<r a='" + std::string(56, 'x') + "'/></r>", limits), L"");
    // A long start tag names the first bytes of its name only, never half a character.
    EXPECT_EQ(XmlMarkupFailure("<" + std::string(63, 'n') + "\xD0\xB6" + std::string(100, 'n'), {.markupBytes = 120}),
              L"нет конца разметки: начальный тег <" + std::wstring(63, L'n') + L"ж из строки 1 длиннее 120 байт");
}
