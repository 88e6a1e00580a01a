// Signed report documents, the signing key setting and the HTML transformation, on documents made in memory and
// files of a temporary folder.

#include "calclib/reports/ReportDocument.h"

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace
{
const std::string Report = R"(<?xml version="1.0" encoding="UTF-8"?>
<data kind="ведомость">
  <row km="12" way="1">Москва</row>
  <row km="13" way="1">Петушки</row>
</data>)";

std::string Signed(const std::string& text)
{
    const VXmlDocument document = ReadXmlText(text);
    SignDocument(document.get());
    return WriteXmlText(document.get());
}

bool Verifies(const std::string& text)
{
    const VXmlDocument document = ReadXmlText(text);
    return VerifySignature(document.get());
}

void ReplaceFirst(std::string& text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
}
} // namespace

// What a reader may change without breaking the signature, and what it may not.
TEST(SignedDocument, VerifiesUntilAValueOrATextChanges)
{
    struct Case
    {
        const char* change;
        std::function<void(std::string&)> apply;
        bool verifies;
    };
    const std::vector<Case> cases = {
        {"unchanged", [](std::string&) {}, true},
        {"attribute renamed", [](std::string& t) { ReplaceFirst(t, "km=\"12\"", "pk=\"12\""); }, true},
        {"element renamed", [](std::string& t) { ReplaceFirst(t, "<data ", "<report "), ReplaceFirst(t, "</data>", "</report>"); }, true},
        {"line ends CR LF", [](std::string& t) { for (size_t at = 0; (at = t.find('\n', at)) != std::string::npos; at += 2) t.insert(at, "\r"); }, true},
        {"cs moved after the root", [](std::string& t) {
             const size_t begin = t.find("<?cs ");
             const size_t end = t.find("?>", begin) + 2;
             const std::string instruction = t.substr(begin, end - begin);
             t.erase(begin, end - begin);
             t += "\n" + instruction;
         }, true},
        {"attribute value changed", [](std::string& t) { ReplaceFirst(t, "km=\"13\"", "km=\"14\""); }, false},
        {"text changed", [](std::string& t) { ReplaceFirst(t, "Петушки", "Петушкии"); }, false},
        {"whitespace between elements changed", [](std::string& t) { ReplaceFirst(t, "</row>\n  <row", "</row>\n <row"); }, false},
        {"cs removed", [](std::string& t) {
             const size_t begin = t.find("<?cs ");
             t.erase(begin, t.find("?>", begin) + 2 - begin);
         }, false},
    };
    const std::string signedText = Signed(Report);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.change);
        std::string text = signedText;
        c.apply(text);
        EXPECT_EQ(Verifies(text), c.verifies) << text;
    }
}

// The digest is SHA-1 over the key and the values below the root, written word by word without leading zeros.
TEST(SignedDocument, DigestCoversKeyAndValuesOnly)
{
    const VXmlDocument document = ReadXmlText("<?pi ignored?><a x=\"1\" y=\"23\"><!--c--><![CDATA[zz]]>t<b/>u</a>");
    // SHA-1 of "Vornek3RprtSign7" "1" "23" "t" "u".
    const VXmlDocument same = ReadXmlText("<r p=\"1\"><s q=\"23\">t</s><?x y?>u</r>");
    EXPECT_EQ(DocumentDigest(document.get(), DefaultReportSigningKey()),
              DocumentDigest(same.get(), DefaultReportSigningKey()));
    EXPECT_NE(DocumentDigest(document.get(), DefaultReportSigningKey()),
              DocumentDigest(document.get(), "0123456789abcdef"));
    const std::string digest = DocumentDigest(document.get(), DefaultReportSigningKey());
    EXPECT_GE(digest.size(), 5u);
    EXPECT_LE(digest.size(), 40u);
    EXPECT_EQ(digest.find_first_not_of("0123456789abcdef"), std::string::npos);

    const VXmlDocument empty(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")));
    EXPECT_THROW(VerifySignature(empty.get()), std::runtime_error);
}

// The key comes from the developer settings file when its line holds 16 letters and digits.
TEST(SigningKey, SettingOverridesTheBuiltInKey)
{
    const TempFolder folder;
    struct Case
    {
        const char* file;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"REPORT_SIGNING_KEY = abcdEFGH12345678\n", "abcdEFGH12345678"},
        {"OTHER=1\nREPORT_SIGNING_KEY=short\n", DefaultReportSigningKey()},
        {"REPORT_SIGNING_KEY=abcdEFGH1234567!\n", DefaultReportSigningKey()},
        {"OTHER=1\n", DefaultReportSigningKey()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(ReadReportSigningKey(folder.Write(".debug", c.file).string()), c.expected);
    }
    EXPECT_EQ(ReadReportSigningKey((folder.Path() / "missing").string()), DefaultReportSigningKey());
    EXPECT_EQ(DefaultReportSigningKey().size(), 16u);
}

TEST(SignedDocument, VerificationOfAFileIsLogged)
{
    const TempFolder folder;
    const std::string signedText = Signed(Report);
    std::string changed = signedText;
    ReplaceFirst(changed, "way=\"1\"", "way=\"2\"");
    VLogCapture log;
    EXPECT_TRUE(VerifyDocumentFile(StringToWString(folder.Write("good.xml", signedText).string())));
    EXPECT_FALSE(VerifyDocumentFile(StringToWString(folder.Write("bad.xml", changed).string())));
    const std::vector<std::string> info = log.Texts(LogLevelInfo);
    ASSERT_EQ(info.size(), 3u);
    EXPECT_EQ(info[0], "Верификация документа: " + (folder.Path() / "good.xml").string());
    EXPECT_EQ(info[1], "Ok!");
    EXPECT_EQ(log.Texts(LogLevelError), std::vector<std::string>{"Fail!"});
    EXPECT_THROW(VerifyDocumentFile(StringToWString(folder.Write("broken.xml", "<a>").string())), VException);
}

TEST(Transform, StylesheetGivesHtml)
{
    const std::string stylesheet = R"(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html" encoding="UTF-8"/>
  <xsl:template match="/"><html><body><xsl:for-each select="//row"><p><xsl:value-of select="."/></p></xsl:for-each></body></html></xsl:template>
</xsl:stylesheet>)";
    const std::string html = TransformToHtml(Report, stylesheet);
    EXPECT_EQ(html, "<html><body>\n<p>Москва</p>\n<p>Петушки</p>\n</body></html>\n");
}

// Nothing that does not parse or compile passes for an empty report, and a stylesheet may neither write files
// nor read from the network.
TEST(Transform, RefusesBrokenInputAndForbiddenAccess)
{
    const TempFolder folder;
    const std::string written = (folder.Path() / "written.txt").string();
    const std::string head = R"(<xsl:stylesheet version="1.1" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">)";
    struct Case
    {
        const char* what;
        std::string document;
        std::string stylesheet;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"document not XML", "<data>", head + "</xsl:stylesheet>", "Ошибка разбора XML-документа."},
        {"stylesheet not XML", Report, head, "Ошибка разбора таблицы стилей."},
        {"stylesheet does not compile", Report, head + "<xsl:template match=\"[\"/></xsl:stylesheet>",
         "Ошибка разбора таблицы стилей."},
        {"file write", Report,
         head + "<xsl:template match=\"/\"><xsl:document href=\"" + written + "\">x</xsl:document><p/></xsl:template>" +
             "</xsl:stylesheet>",
         "Не удалось сформировать html-документ."},
        {"network read", Report,
         head + "<xsl:template match=\"/\"><p><xsl:value-of select=\"document('http://127.0.0.1:9/a.xml')\"/></p>" +
             "</xsl:template></xsl:stylesheet>",
         "Не удалось сформировать html-документ."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        try
        {
            TransformToHtml(c.document, c.stylesheet);
            ADD_FAILURE() << "no error";
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_EQ(std::string(error.what()).rfind(c.error, 0), 0u) << error.what();
        }
    }
    EXPECT_FALSE(std::filesystem::exists(written));
}
