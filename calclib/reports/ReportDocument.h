#pragma once

// Report documents as libxml2 trees: reading them with whitespace-only text kept, the keyed SHA-1 digest that
// signs them, and their HTML through the XSLT stylesheet they carry.
//
// libxml2 and libxslt keep process-wide state: they are set up on first use and cleaned up once, at process
// exit; no other thread may use them while a report is read, signed or transformed.

#include <libxml/tree.h>

#include <memory>
#include <string>

struct VXmlDocumentFree
{
    void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};
using VXmlDocument = std::unique_ptr<xmlDoc, VXmlDocumentFree>;

// A file or a text parsed as XML with whitespace-only text nodes kept, no network and no entity expansion;
// null when it is not well-formed XML (libxml2's complaints go to the program log) or has an element of more
// attributes than any real one (VXmlMarkupCheck, an error line of the program log).
VXmlDocument ReadXmlFile(const std::wstring& path);
VXmlDocument ReadXmlText(const std::string& text);
// The document as UTF-8 XML under an XML declaration, without added indentation.
std::string WriteXmlText(xmlDoc* document);

// The 16 ASCII letters and digits that start every digest: the line "REPORT_SIGNING_KEY=..." of the developer
// settings file ".debug", else the user's own signing key, made once from random bytes and kept private with the
// user's key of sealed passwords (UserKeyText). Every program that signs or verifies for a user uses the same key.
// A key that can be neither read nor made is a runtime error naming why; there is no built-in key.
const std::string& ReportSigningKey();
// The key that a settings file gives, else (no line, or a line that is not 16 letters and digits, a warning in the
// program log) the user's own key.
std::string ReadReportSigningKey(const std::string& settingsPath);

// SHA-1 over the key and, from the root element down in document order, the UTF-8 attribute values of every
// element and the content of every text node; the five state words in lower-case hexadecimal without leading
// zeros. A document without a root element is the null-pointer location error.
std::string DocumentDigest(xmlDoc* document, const std::string& key = ReportSigningKey());
// Appends the processing instruction "cs" with the digest to the prolog.
void SignDocument(xmlDoc* document, const std::string& key = ReportSigningKey());
// True when a processing instruction at the document's top level holds the digest of the document.
bool VerifySignature(xmlDoc* document, const std::string& key = ReportSigningKey());

// The document verification of the workstation: logs "Верификация документа: <path>" at info level, then "Ok!"
// at info level when the file verifies, else "Fail!" at error level. A file that is not XML is the VException
// "Ошибка загрузки XML: <path>".
bool VerifyDocumentFile(const std::wstring& path);

// The result of the stylesheet text applied to the document text, as the bytes libxslt writes by the
// stylesheet's output settings (in the encoding of its xsl:output). stylesheetPath is the file the stylesheet
// comes from: its relative references resolve in its folder, and it may read the files of that folder and below
// (xsl:import, xsl:include, document()) and no other; without a path it reads none. It may neither write files
// nor reach the network. A text that is not well-formed XML, a stylesheet that does not compile, a transformation
// that fails or gives nothing are runtime errors: "Ошибка разбора XML-документа.", "Ошибка разбора таблицы
// стилей.", "Не удалось сформировать html-документ.", "Не удалось сохранить html-документ."; libxslt's own
// messages are in the program log.
std::string TransformToHtml(const std::string& documentText, const std::string& stylesheetText,
                            const std::wstring& stylesheetPath);
// The same transformation written as UTF-8 whatever the output encoding, for showing it in a window.
std::string TransformToUtf8Html(const std::string& documentText, const std::string& stylesheetText,
                                const std::wstring& stylesheetPath);

// libxslt's generic error function: the pieces of one printf-style message gathered into one error entry of the
// program log, written when its line ends (a line that only names the message's place waits for the message).
// libxml2's errors come whole through its structured error function, one entry each.
void XsltErrorSink(void* context, const char* format, ...);
// Writes what the sink holds of a message whose line has not ended.
void FlushXsltErrors();
