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
    EXPECT_EQ(XmlMarkupFailure("<!DOCTYPE r [<!ENTITY % p 'x'>]><r/>", strict), L"текст объявляет свои сущности");
    // An outside entity is never fetched, so nothing of it expands.
    EXPECT_EQ(XmlMarkupFailure("<!DOCTYPE r [<!ENTITY e SYSTEM 'file:///etc/passwd'>]><r>&e;</r>", strict), L"");
}
