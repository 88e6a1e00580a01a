#include "baselib/strlib/VXmlMarkupCheck.h"

#include <gtest/gtest.h>

#include <string>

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
        {"<!DOCTYPE r [ <!-- it's = = = = --> <!ATTLIST r a CDATA '= = = ='> ]><r a='1'/>", false},
        {"<!DOCTYPE r [ <!ENTITY e 'x'> ]><r a='1' b='2' c='3' d='4'/>", true},
        {"<!DOCTYPE r [ <!-- c --> ]><r a='1' b='2' c='3' d='4'/>", true},
    };
    for (const Case& item : cases)
    {
        SCOPED_TRACE(item.text);
        // Bytes in pieces of every size read as the whole text does.
        for (std::size_t piece = 1; piece <= item.text.size(); piece += 3)
        {
            VXmlMarkupCheck check(limits);
            for (std::size_t at = 0; at < item.text.size(); at += piece)
                check.Feed(std::string_view(item.text).substr(at, piece));
            EXPECT_EQ(!check.Failure().empty(), item.refused) << piece;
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

TEST(XmlMarkupCheck, HoldsTheNestingAndTheEntityDeclarationsWhereAsked)
{
    const VXmlMarkupLimits strict{.depth = 8, .internalEntities = false};
    EXPECT_EQ(XmlMarkupFailure(Nested(8) + "<a/><b></b>" + Nested(8), strict), L"");
    EXPECT_EQ(XmlMarkupFailure("<r>" + Nested(8) + "</r>", strict), L"вложенность элементов глубже 8");
    EXPECT_EQ(XmlMarkupFailure(Nested(1000)), L"");
    const std::string entities = "<!DOCTYPE r [<!ENTITY a 'aaaa'><!ENTITY b '&a;&a;&a;'>]><r v='&b;&b;'/>";
    EXPECT_EQ(XmlMarkupFailure(entities, strict), L"текст объявляет свои сущности");
    EXPECT_EQ(XmlMarkupFailure(entities), L"");
    EXPECT_EQ(XmlMarkupFailure("<!DOCTYPE r [<!ATTLIST r a CDATA '<!ENTITY'>]><r/>", strict), L"");
    EXPECT_EQ(XmlMarkupFailure("<!DOCTYPE r [<!ENTITY % p 'x'>]><r/>"), L"текст объявляет параметрические сущности");
    // An outside entity is never fetched, so nothing of it expands.
    EXPECT_EQ(XmlMarkupFailure("<!DOCTYPE r [<!ENTITY e SYSTEM 'file:///etc/passwd'>]><r>&e;</r>", strict), L"");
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
                const std::u32string declaration = U"<?xml version='1.0' encoding='UTF-16'?>";
                EXPECT_EQ(XmlMarkupFailure(Encoded(declaration + QuoteByteAttributes(50000), width, big, mark)),
                          tooMany);
                EXPECT_EQ(XmlMarkupFailure(Encoded(QuoteByteAttributes(50000), width, big, mark)), tooMany);
                EXPECT_EQ(XmlMarkupFailure(Encoded(QuoteByteAttributes(MaxXmlAttributes), width, big, mark)), L"");
            }
    // Fed in pieces that cut its characters, the text reads as whole.
    const std::string text = Encoded(QuoteByteAttributes(4), 2, false, true);
    for (std::size_t piece = 1; piece <= 7; ++piece)
    {
        VXmlMarkupCheck check({.attributes = 3});
        for (std::size_t at = 0; at < text.size(); at += piece)
            check.Feed(std::string_view(text).substr(at, piece));
        EXPECT_EQ(check.Failure(), L"у элемента больше 3 атрибутов") << piece;
    }
    // A declaration of another encoding than the first bytes show, UCS-4 in an unusual order.
    EXPECT_EQ(XmlMarkupFailure(Encoded(U"<?xml version='1.0' encoding='windows-1251'?><r/>", 2, false, true)),
              L"текст в UTF-16 или UTF-32 объявляет кодировку windows-1251");
    EXPECT_NE(XmlMarkupFailure(std::string("\x00\x00<\x00", 4)), L"");
}

// The rest of the text after its declaration's encoding is read in that encoding: in UTF-7 "+AD0-" is '='.
TEST(XmlMarkupCheck, ReadsTheRestOfTheTextInTheEncodingItsDeclarationNames)
{
    std::string utf7 = "<?xml version=\"1.0\" encoding=\"UTF-7\"?><r";
    for (int i = 0; i < 600; ++i)
        utf7 += " a" + std::to_string(i) + "+AD0-\"1\"";
    EXPECT_EQ(XmlMarkupFailure(utf7 + "/>"), L"у элемента больше 500 атрибутов");
    EXPECT_EQ(XmlMarkupFailure("<?xml version='1.0' encoding='windows-1251'?><r \xC0='\xC1'/>", {.attributes = 1}),
              L"");
    EXPECT_EQ(XmlMarkupFailure("<?xml version='1.0' encoding='no-such-code'?><r/>"),
              L"текст в неизвестной кодировке no-such-code");
    EXPECT_EQ(XmlMarkupFailure("\xEF\xBB\xBF<?xml version='1.0' encoding='UTF-8'?><r a='1' b='2'/>", {.attributes = 1}),
              L"у элемента больше 1 атрибута");
}

// The parsers give an element every default its DOCTYPE declares for it, one by one.
TEST(XmlMarkupCheck, CountsTheAttributesTheDeclarationsAdd)
{
    std::string defaults = "<!DOCTYPE r [<!ATTLIST r";
    for (int i = 0; i < 50000; ++i)
        defaults += " a" + std::to_string(i) + " CDATA \"1\"";
    defaults += ">]><r/>";
    EXPECT_EQ(XmlMarkupFailure(defaults), L"у элемента больше 500 атрибутов");
    const std::string declared = "<!DOCTYPE r [<!ATTLIST r a CDATA #IMPLIED b (x|y) 'x' c CDATA #FIXED \"1\">]>";
    EXPECT_EQ(XmlMarkupFailure(declared + "<r d='1'/>", {.attributes = 3}), L"");
    EXPECT_EQ(XmlMarkupFailure(declared + "<r d='1' e='2'/>", {.attributes = 3}), L"у элемента больше 3 атрибутов");
    EXPECT_EQ(XmlMarkupFailure(declared + "<r/>", {.attributeDeclarations = false}), L"текст объявляет атрибуты");
    // A parameter entity's value may hold declarations, its character references even their '<'.
    EXPECT_EQ(XmlMarkupFailure("<!DOCTYPE r [<!ENTITY % p \"&#60;!ATTLIST r a CDATA '1'>\"> %p;]><r/>"),
              L"текст объявляет параметрические сущности");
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
        VXmlMarkupCheck check({.attributes = 1});
        for (std::size_t at = 0; at < declared.size(); at += piece)
            check.Feed(std::string_view(declared).substr(at, piece));
        EXPECT_EQ(check.Failure(), L"у элемента больше 1 атрибута") << piece;
    }
}
