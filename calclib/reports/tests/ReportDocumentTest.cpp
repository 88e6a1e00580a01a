// Signed report documents, the signing key setting and the HTML transformation, on documents made in memory and
// files of a temporary folder.

#include "calclib/reports/ReportDocument.h"

#include "calclib/options/OptionSecrets.h"

#include "baselib/folders/tests/SmallFileSystem.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/platform/tests/LoopbackSockets.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "baselib/strlib/VXmlMarkupCheck.h"
#include "baselib/strlib/tests/HostileXml.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <utility>
#include <vector>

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
        {"element renamed",
         [](std::string& t) { ReplaceFirst(t, "<data ", "<report "), ReplaceFirst(t, "</data>", "</report>"); }, true},
        {"line ends CR LF",
         [](std::string& t)
         {
             for (size_t at = 0; (at = t.find('\n', at)) != std::string::npos; at += 2)
                 t.insert(at, "\r");
         },
         true},
        {"cs moved after the root",
         [](std::string& t)
         {
             const size_t begin = t.find("<?cs ");
             const size_t end = t.find("?>", begin) + 2;
             const std::string instruction = t.substr(begin, end - begin);
             t.erase(begin, end - begin);
             t += "\n" + instruction;
         },
         true},
        {"attribute value changed", [](std::string& t) { ReplaceFirst(t, "km=\"13\"", "km=\"14\""); }, false},
        {"text changed", [](std::string& t) { ReplaceFirst(t, "Петушки", "Петушкии"); }, false},
        {"whitespace between elements changed",
         [](std::string& t) { ReplaceFirst(t, "</row>\n  <row", "</row>\n <row"); }, false},
        {"cs removed",
         [](std::string& t)
         {
             const size_t begin = t.find("<?cs ");
             t.erase(begin, t.find("?>", begin) + 2 - begin);
         },
         false},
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
    const std::string key = "abcdEFGH12345678";
    const VXmlDocument document = ReadXmlText("<?pi ignored?><a x=\"1\" y=\"23\"><!--c--><![CDATA[zz]]>t<b/>u</a>");
    // SHA-1 of "abcdEFGH12345678" "1" "23" "t" "u"; its fourth word 0a27b6f0 loses its leading zero.
    EXPECT_EQ(DocumentDigest(document.get(), key), "5de0e02fda191f411e79550a27b6f079cecdcac9");
    const VXmlDocument same = ReadXmlText("<r p=\"1\"><s q=\"23\">t</s><?x y?>u</r>");
    EXPECT_EQ(DocumentDigest(document.get(), key), DocumentDigest(same.get(), key));
    EXPECT_NE(DocumentDigest(document.get(), key), DocumentDigest(document.get(), "0123456789abcdef"));

    const VXmlDocument empty(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")));
    EXPECT_THROW(VerifySignature(empty.get(), key), std::runtime_error);
}

namespace
{
bool IsSigningKey(const std::string& key)
{
    return key.size() == 16 &&
           std::all_of(key.begin(), key.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

void WriteKeyFile(const std::filesystem::path& path, const std::string& bytes, int mode)
{
    std::ofstream(path, std::ios::binary) << bytes;
    std::filesystem::permissions(path, std::filesystem::perms(mode));
}

// The user's key folder of a test, the default one again after it.
class SigningKey : public testing::Test
{
protected:
    ~SigningKey() override { SetOptionKeyFolder(std::string()); }

    // The key of a user whose key folder is the given one, as a program of that user reads it.
    static std::string KeyOf(const std::filesystem::path& folder)
    {
        SetOptionKeyFolder(folder.string());
        return ReadReportSigningKey((folder / "no settings").string());
    }
    // The message of the error the key of that user raises.
    static std::string ErrorOf(const std::filesystem::path& folder)
    {
        try
        {
            KeyOf(folder);
        }
        catch (const std::runtime_error& error)
        {
            return error.what();
        }
        return "no error";
    }
};
} // namespace

// Without a configured key every user gets one of his own, made once from random bytes, kept private and the same
// in every program of his; a configured key of 16 letters and digits wins.
TEST_F(SigningKey, EveryUserHasAPrivateKeyOfHisOwnUnlessOneIsConfigured)
{
    const TempFolder first;
    const TempFolder second;
    const std::string key = KeyOf(first.Path());
    EXPECT_TRUE(IsSigningKey(key)) << key;
    EXPECT_NE(KeyOf(second.Path()), key);
    EXPECT_EQ(KeyOf(first.Path()), key);
    struct stat status
    {
    };
    ASSERT_EQ(::lstat((first.Path() / ".optionkey").c_str(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    struct Case
    {
        const char* file;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"REPORT_SIGNING_KEY = abcdEFGH12345678\n", "abcdEFGH12345678"},
        {"OTHER=1\nREPORT_SIGNING_KEY=short\n", key},
        {"REPORT_SIGNING_KEY=abcdEFGH1234567!\n", key},
        {"OTHER=1\n", key},
    };
    SetOptionKeyFolder(first.Path().string());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(ReadReportSigningKey(first.Write(".debug", c.file).string()), c.expected);
    }
    // A report signed with the configured key verifies with it, and not with the user's own.
    const VXmlDocument document = ReadXmlText(Report);
    SignDocument(document.get(), ReadReportSigningKey(first.Write(".debug", cases[0].file).string()));
    EXPECT_TRUE(VerifySignature(document.get(), "abcdEFGH12345678"));
    EXPECT_FALSE(VerifySignature(document.get(), key));
}

// A key file that cannot be trusted or read is an error naming it and why, and stays as it was: never a key of
// another making, never a built-in one.
TEST_F(SigningKey, AKeyFileThatCannotBeTrustedIsAnErrorAndStays)
{
    const TempFolder elsewhere;
    const std::filesystem::path planted = elsewhere.Write("planted", std::string(32, 'k'));
    const std::filesystem::path nothing = elsewhere.Path() / "none";
    struct Case
    {
        const char* name;
        std::function<void(const std::filesystem::path& key)> make;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"a link to a key", [&](const std::filesystem::path& key) { std::filesystem::create_symlink(planted, key); },
         "стоит ссылка"},
        {"a link to nothing", [&](const std::filesystem::path& key) { std::filesystem::create_symlink(nothing, key); },
         "стоит ссылка"},
        {"a short file", [](const std::filesystem::path& key) { WriteKeyFile(key, "12345", 0600); },
         "повреждён: в нём 5 байт, а ключ — 32 байта"},
        {"a long file", [](const std::filesystem::path& key) { WriteKeyFile(key, std::string(33, 'k'), 0600); },
         "повреждён: в нём больше 32 байт"},
        {"a folder", [](const std::filesystem::path& key) { std::filesystem::create_directory(key); },
         "не личный файл пользователя"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const TempFolder folder;
        const std::filesystem::path key = folder.Path() / ".optionkey";
        c.make(key);
        const auto before = std::filesystem::symlink_status(key).type();
        const std::string message = ErrorOf(folder.Path());
        EXPECT_NE(message.find("Не удалось получить ключ пользователя: "), std::string::npos) << message;
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        EXPECT_NE(message.find(key.string()), std::string::npos) << message;
        EXPECT_EQ(std::filesystem::symlink_status(key).type(), before);
        EXPECT_FALSE(std::filesystem::exists(nothing));
    }
    std::ifstream stays(planted);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(stays), {}), std::string(32, 'k'));
}

// A settings folder this user may not open is an error naming the file and why.
TEST_F(SigningKey, AnUnreadableFolderIsAnError)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root opens every folder";
    const TempFolder folder;
    KeyOf(folder.Path());
    std::filesystem::permissions(folder.Path(), std::filesystem::perms::none);
    const std::string message = ErrorOf(folder.Path());
    std::filesystem::permissions(folder.Path(), std::filesystem::perms::owner_all);
    EXPECT_NE(message.find("не удалось открыть файл ключа " + (folder.Path() / ".optionkey").string() + ": "),
              std::string::npos)
        << message;
}

// Programs that make the key at once all get the one key that came to its place.
TEST_F(SigningKey, ProgramsMakingTheKeyAtOnceShareIt)
{
    const TempFolder folder;
    constexpr int Programs = 6;
    std::vector<std::pair<pid_t, int>> programs;
    for (int i = 0; i < Programs; ++i)
    {
        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            ::close(ends[0]);
            std::string key;
            try
            {
                key = KeyOf(folder.Path());
            }
            catch (const std::exception& error)
            {
                key = error.what();
            }
            const bool written = ::write(ends[1], key.data(), key.size()) == static_cast<ssize_t>(key.size());
            ::_exit(written ? 0 : 1);
        }
        ::close(ends[1]);
        programs.emplace_back(child, ends[0]);
    }
    std::set<std::string> keys;
    for (const auto& program : programs)
    {
        std::string key(256, '\0');
        const ssize_t got = ::read(program.second, key.data(), key.size());
        key.resize(got > 0 ? static_cast<size_t>(got) : 0);
        ::close(program.second);
        int status = 0;
        ::waitpid(program.first, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        keys.insert(key);
    }
    ASSERT_EQ(keys.size(), 1u) << *keys.begin();
    EXPECT_TRUE(IsSigningKey(*keys.begin())) << *keys.begin();
    EXPECT_EQ(KeyOf(folder.Path()), *keys.begin());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
}

// A disk that is full when the key is first made is an error that says so, and leaves no key file behind.
TEST_F(SigningKey, AFullDiskWhenTheKeyIsFirstMadeIsAnError)
{
    SmallFileSystem disk(4096);
    if (!disk.Mounted())
        GTEST_SKIP() << disk.SkipReason();
    disk.Fill();
    const std::string message = ErrorOf(disk.Path());
    EXPECT_NE(message.find("недостаточно места на диске для файла ключа " + (disk.Path() / ".optionkey").string()),
              std::string::npos)
        << message;
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(disk.Path() / ".optionkey")));
    disk.Unfill();
    EXPECT_TRUE(IsSigningKey(KeyOf(disk.Path())));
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

// Templates, comparison results and command documents read through one check: an element of more attributes
// than any real one is refused in UTF-16 too, where U+4E22 holds the byte of '"' (every '=' stood between quote
// bytes), and so are the defaults a DOCTYPE declares, which the parser gives the element one by one.
TEST(ReadXml, RefusesMoreAttributesThanAnyRealOneInUtf16AndByDeclaration)
{
    const auto utf16 = [](int count)
    {
        std::u16string text = u"\uFEFF<r";
        for (int i = 0; i < count; ++i)
            for (const char c : " a" + std::to_string(i) + "\x01=\"\x01\"")
                text += c == '\x01' ? u'\u4E22' : static_cast<char16_t>(c);
        text += u"/>";
        return std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2);
    };
    std::string defaults = "<!DOCTYPE r [<!ATTLIST r";
    for (int i = 0; i < 50000; ++i)
        defaults += " a" + std::to_string(i) + " CDATA '1'";
    defaults += ">]><r/>";
    EXPECT_NE(ReadXmlText(utf16(MaxXmlAttributes)), nullptr);
    VLogCapture log;
    EXPECT_EQ(ReadXmlText(utf16(50000)), nullptr);
    EXPECT_EQ(ReadXmlText(defaults), nullptr);
    EXPECT_EQ(log.Texts(LogLevelError),
              (std::vector<std::string>{"XML не прочитан: у элемента больше 500 атрибутов",
                                        "XML не прочитан: " + WStringToString(InternalSubsetFailure)}));
}

TEST(Transform, StylesheetGivesHtml)
{
    const std::string stylesheet = R"(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html" encoding="UTF-8"/>
  <xsl:template match="/"><html><body><xsl:for-each select="//row"><p><xsl:value-of select="."/></p></xsl:for-each></body></html></xsl:template>
</xsl:stylesheet>)";
    const std::string html = TransformToHtml(Report, stylesheet, L"");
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
            TransformToHtml(c.document, c.stylesheet, platform::ToWide(folder.Path() / "report.xsl"));
            ADD_FAILURE() << "no error";
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_EQ(std::string(error.what()).rfind(c.error, 0), 0u) << error.what();
        }
    }
    EXPECT_FALSE(std::filesystem::exists(written));
}

namespace
{
// The path as a "file:" URL, every byte outside the unreserved ones escaped.
std::string FileUrl(const std::filesystem::path& path)
{
    std::string url = "file://";
    for (const char c : path.string())
    {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || std::strchr("/-._~", c) != nullptr)
            url += c;
        else
        {
            char escaped[4];
            std::snprintf(escaped, sizeof(escaped), "%%%02X", byte);
            url += escaped;
        }
    }
    return url;
}

const std::string StylesheetHead = R"(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">)";

// A folder of templates (its path with spaces and Cyrillic letters, as users have them) beside files it must not
// reach. libxslt takes no letters outside ASCII in the references themselves.
class TemplateFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(templates / "parts");
        root.Write("secret.xml", "<secret>ТАЙНА</secret>");
        root.Write("foreign.xsl",
                   StylesheetHead + R"(<xsl:template name="part">ТАЙНА</xsl:template></xsl:stylesheet>)");
        Write("data.xml", "<d>справка</d>");
        Write("head.xsl", StylesheetHead + R"(<xsl:template name="head">шапка</xsl:template></xsl:stylesheet>)");
        Write("parts/total.xsl", StylesheetHead + R"(<xsl:template name="part">итог</xsl:template></xsl:stylesheet>)");
    }
    void Write(const std::string& name, const std::string& text) const
    {
        std::ofstream(templates / name, std::ios::binary) << text;
    }
    std::string Transform(const std::string& stylesheet) const
    {
        return TransformToHtml(Report, stylesheet, platform::ToWide(templates / "отчёт.xsl"));
    }

    const TempFolder root;
    const std::filesystem::path templates = root.Path() / "шаблоны отчётов";
};
} // namespace

TEST_F(TemplateFolder, StylesheetIncludesImportsAndReadsFilesOfItsFolder)
{
    const std::string stylesheet = StylesheetHead + R"(
  <xsl:import href="parts/total.xsl"/>
  <xsl:include href="head.xsl"/>
  <xsl:output method="html" encoding="UTF-8"/>
  <xsl:template match="/"><p><xsl:call-template name="head"/>-<xsl:call-template name="part"/>-<xsl:value-of select="document('data.xml')/d"/></p></xsl:template>
</xsl:stylesheet>)";
    EXPECT_EQ(Transform(stylesheet), "<p>шапка-итог-справка</p>\n");
}

// The files a stylesheet reads pass the markup check as the stylesheet does: one that declares an entity is refused.
TEST_F(TemplateFolder, FilesTheStylesheetReadsAreCheckedAsItIs)
{
    const std::string entity = "<!DOCTYPE d [<!ENTITY e 'x'>]><d>&e;</d>";
    Write("data.xml", entity);
    Write("parts/total.xsl", "<!DOCTYPE xsl:stylesheet [<!ENTITY e 'x'>]>" + StylesheetHead +
                                 R"(<xsl:template name="part">&e;</xsl:template></xsl:stylesheet>)");
    const std::string reads = StylesheetHead + R"(<xsl:output method="html" encoding="UTF-8"/>
  <xsl:template match="/"><p><xsl:value-of select="document('data.xml')/d"/></p></xsl:template></xsl:stylesheet>)";
    const std::string imports = StylesheetHead + R"(<xsl:import href="parts/total.xsl"/></xsl:stylesheet>)";
    // A document() that cannot be read gives nothing; an import that cannot be read, no stylesheet.
    const auto read = [&](const std::string& stylesheet)
    {
        try
        {
            return Transform(stylesheet);
        }
        catch (const std::exception& error)
        {
            return std::string(error.what());
        }
    };
    const std::pair<std::string, std::string> cases[] = {{reads, "<p></p>\n"},
                                                         {imports, "Ошибка разбора таблицы стилей."}};
    for (const auto& [stylesheet, outcome] : cases)
    {
        VLogCapture log;
        EXPECT_TRUE(read(stylesheet).starts_with(outcome)) << read(stylesheet);
        const std::vector<std::string> errors = log.Texts(LogLevelError);
        EXPECT_TRUE(std::any_of(errors.begin(), errors.end(), [](const std::string& line)
                                { return line.find(WStringToString(InternalSubsetFailure)) != std::string::npos; }));
    }
}

// Nothing outside the template's folder is read, by any way of naming it, and nothing at all over the network.
TEST_F(TemplateFolder, StylesheetReadsNothingOutsideItsFolder)
{
    const VLoopbackListener listener;
    const std::string address = "http://127.0.0.1:" + std::to_string(listener.Port()) + "/part.xsl";
    const std::string outside = FileUrl(root.Path() / "secret.xml");
    const std::string body = R"(<xsl:template match="/"><p><xsl:value-of select="document(')";
    struct Case
    {
        const char* what;
        std::string stylesheet;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"document() by file URL", StylesheetHead + body + outside + "')\"/></p></xsl:template></xsl:stylesheet>",
         "Не удалось сформировать html-документ."},
        {"document() by a path up", StylesheetHead + body + "../secret.xml')\"/></p></xsl:template></xsl:stylesheet>",
         "Не удалось сформировать html-документ."},
        {"import over http", StylesheetHead + "<xsl:import href=\"" + address + "\"/></xsl:stylesheet>",
         "Ошибка разбора таблицы стилей."},
        {"include over http", StylesheetHead + "<xsl:include href=\"" + address + "\"/></xsl:stylesheet>",
         "Ошибка разбора таблицы стилей."},
        {"import by a path up",
         StylesheetHead +
             R"(<xsl:import href="../foreign.xsl"/><xsl:template match="/"><xsl:call-template name="part"/></xsl:template></xsl:stylesheet>)",
         "Ошибка разбора таблицы стилей."},
        {"include by file URL",
         StylesheetHead + "<xsl:include href=\"" + FileUrl(root.Path() / "foreign.xsl") +
             R"("/><xsl:template match="/"><xsl:call-template name="part"/></xsl:template></xsl:stylesheet>)",
         "Ошибка разбора таблицы стилей."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        VLogCapture log;
        try
        {
            const std::string html = Transform(c.stylesheet);
            ADD_FAILURE() << "no error: " << html;
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_EQ(std::string(error.what()).rfind(c.error, 0), 0u) << error.what();
        }
        for (const std::string& text : log.Texts(LogLevelError))
            EXPECT_EQ(text.find("ТАЙНА"), std::string::npos) << text;
    }
    const int reached = listener.Accept(100);
    EXPECT_EQ(reached, -1) << "the stylesheet connected to the listener";
    if (reached >= 0)
        close(reached);
}

// libxml2 and libxslt hand an error over in pieces (its place, its kind, its message); the log gets it whole.
TEST(Transform, EachErrorOfTheLibrariesIsOneLogRecord)
{
    struct Case
    {
        const char* what;
        std::string document;
        std::string stylesheet;
        std::vector<std::string> records;
    };
    const std::vector<Case> cases = {
        {"document not well-formed",
         "<data><row></data>",
         StylesheetHead + "</xsl:stylesheet>",
         {"line 1: Opening and ending tag mismatch: row line 1 and data",
          "line 1: Premature end of data in tag data line 1"}},
        {"select that does not compile",
         Report,
         StylesheetHead + R"(<xsl:template match="/"><xsl:value-of select="1 +"/></xsl:template></xsl:stylesheet>)",
         {"Invalid expression",
          "compilation error: element value-of xsl:value-of : could not compile select expression '1 +'"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        VLogCapture log;
        EXPECT_THROW(TransformToHtml(c.document, c.stylesheet, L""), std::runtime_error);
        EXPECT_EQ(log.Texts(LogLevelError), c.records);
    }
}

// A stylesheet that writes windows-1251: a saved report gets its bytes, a window the same page in UTF-8.
TEST(Transform, FilesTakeTheOutputEncodingWindowsUtf8)
{
    const std::string stylesheet = StylesheetHead + R"(<xsl:output method="html" encoding="windows-1251"/>
  <xsl:template match="/"><html><head><title><xsl:value-of select="/data/@kind"/></title></head><body><p><xsl:value-of select="//row"/></p></body></html></xsl:template></xsl:stylesheet>)";
    const std::string page = "<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=%1%\">\n"
                             "<title>ведомость</title>\n</head>\n<body><p>Москва</p></body>\n</html>\n";
    std::string saved = page;
    ReplaceFirst(saved, "%1%", "windows-1251");
    std::string shown = page;
    ReplaceFirst(shown, "%1%", "UTF-8");
    EXPECT_EQ(TransformToHtml(Report, stylesheet, L""), WStringToCp1251(Utf8ToWString(saved)));
    EXPECT_EQ(TransformToUtf8Html(Report, stylesheet, L""), shown);
}

// Report templates, command documents, route lists and comparison pages: refused with a line of the program log, or
// read with the long value whole.
TEST(ReadXml, HostileDocumentsAreRefusedOrReadInOnePass)
{
    for (const VHostileXml& document : HostileXmlDocuments("report", "row"))
    {
        SCOPED_TRACE(document.name);
        VLogCapture log;
        const VXmlDocument read = ReadXmlText(document.bytes);
        const std::vector<std::string> refusal{"XML не прочитан: " + WStringToString(document.failure)};
        if (!document.failure.empty())
        {
            EXPECT_EQ(read, nullptr);
            ASSERT_EQ(log.Texts(LogLevelError).size(), 1u);
            EXPECT_TRUE(log.Texts(LogLevelError)[0].starts_with(refusal[0])) << log.Texts(LogLevelError)[0];
        }
        else
        {
            ASSERT_NE(read, nullptr);
            EXPECT_TRUE(log.Texts(LogLevelError).empty());
            xmlChar* value = xmlGetProp(xmlDocGetRootElement(read.get())->children, reinterpret_cast<const xmlChar*>("a"));
            EXPECT_EQ(xmlStrlen(value), static_cast<int>(LongValueSize));
            xmlFree(value);
        }
    }
}
