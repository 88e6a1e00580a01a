#include "uilib/common/OutsideXml.h"

#include "baselib/strlib/tests/HostileXml.h"

#include <gtest/gtest.h>

#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include <algorithm>
#include <string>

namespace
{
// Every node of the tree with its type, name, attributes in order, content and line, one to a line.
std::string Dump(const wxXmlNode* node, int level = 0)
{
    std::string lines;
    for (; node != nullptr; node = node->GetNext())
    {
        lines += std::string(2 * level, ' ') + std::to_string(node->GetType()) + " " + node->GetName().utf8_string();
        for (const wxXmlAttribute* a = node->GetAttributes(); a != nullptr; a = a->GetNext())
            lines += " " + a->GetName().utf8_string() + "=[" + a->GetValue().utf8_string() + "]";
        lines += " [" + node->GetContent().utf8_string() + "] " + std::to_string(node->GetLineNumber()) + "\n";
        lines += Dump(node->GetChildren(), level + 1);
    }
    return lines;
}

std::string ToolkitTree(const std::string& text)
{
    wxMemoryInputStream stream(text.data(), text.size());
    wxXmlDocument document;
    return document.Load(stream) ? Dump(document.GetDocumentNode()) : "not loaded";
}

std::string OutsideTree(const std::string& text)
{
    wxXmlDocument document;
    std::wstring failure;
    return LoadOutsideXml(document, text, failure) ? Dump(document.GetDocumentNode()) : "not loaded";
}
} // namespace

// The readers take the tree as the toolkit's own loading gave it: texts, their white space, references and CDATA.
TEST(OutsideXml, BuildsTheTreeTheToolkitsLoadingBuilt)
{
    const std::string texts[] = {
        "<?xml version='1.0' encoding='UTF-8'?>\n<r a='1' b=\"&amp;&#1071;&lt;\" c='x&#10;y'>\n  <e>v</e>\n</r>",
        "<r>\n  text &amp; more\n  <e/>\n tail <![CDATA[ <raw> ]]> after\n</r>",
        "<r> &amp; x</r>",
        "<r>\n   abc\n</r>",
        "<r>&#1071;\n  b</r>",
        "<r>  <![CDATA[]]>  </r>",
        "<!DOCTYPE r><r>&lt;a&gt;</r>",
        "\xEF\xBB\xBF<r x='\xD0\xAF'>\xD0\xAF</r>",
        "<?xml version='1.0' encoding='windows-1251'?><r a='\xC0\xC1'>\xDF &#1071; \xE0</r>",
        "<r xmlns='urn:a' xmlns:p='urn:p'><p:e p:a='1'/></r>",
        "<r><!-- c --><?pi data?>text</r>",
        "<r>a\r\nb\rc</r>",
        "<!-- top -->\n<?pi at top?>\n<r>a<!--c-->b<?pi x?> c\n</r>",
    };
    for (const std::string& text : texts)
        EXPECT_EQ(OutsideTree(text), ToolkitTree(text)) << text;
    // A reply of real size, past the pieces the toolkit handed its parser. Its texts start with a letter: where one of
    // those pieces ended in the white space that starts a text, the toolkit dropped that white space too.
    std::string reply = "<?xml version='1.0' encoding='windows-1251'?>\n<reply>\n";
    for (int i = 0; i < 20000; ++i)
        reply += "  <row id='" + std::to_string(i) + "' name='\xCF\xF3\xF2\xFC &amp; " + std::to_string(i) +
                 "'>\xD2\xE5\xEA\xF1\xF2 &#1071;\n  </row>\n";
    reply += "</reply>\n";
    // Compared whole: a diff of trees this long would take the test's memory.
    const std::string outside = OutsideTree(reply);
    const std::string toolkit = ToolkitTree(reply);
    const auto differs = std::mismatch(outside.begin(), outside.end(), toolkit.begin(), toolkit.end());
    EXPECT_TRUE(outside == toolkit) << std::string(differs.first, outside.end()).substr(0, 300) << "\n----\n"
                                    << std::string(differs.second, toolkit.end()).substr(0, 300);
}

// The RA import's file and the export service's reply: refused, or read with the long value whole.
TEST(OutsideXml, HostileDocumentsAreRefusedOrReadInOnePass)
{
    for (const VHostileXml& document : HostileXmlDocuments("Proezd", "j"))
    {
        SCOPED_TRACE(document.name);
        wxXmlDocument loaded;
        std::wstring failure;
        const bool read = LoadOutsideXml(loaded, document.bytes, failure);
        EXPECT_EQ(read, document.failure.empty());
        EXPECT_NE(failure.find(document.failure), std::wstring::npos);
        if (!read || !document.failure.empty())
            continue;
        const wxXmlNode* row = loaded.GetRoot()->GetChildren();
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->GetAttribute("a").length(), LongValueSize);
    }
}
