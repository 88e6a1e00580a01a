/*
 * Prepares ride files for the statement tests and turns saved pages into data they can compare.
 * WriteEvaluatedRide writes a synthetic ride, reopens it and runs RedecodeRide over it. On the way
 * back, ReadSavedPage checks the raw bytes and returns normalised text, which the other page
 * functions take as their input. The table functions parse that text anew on each call and query
 * the tree with XPath, so they share no state.
 */
#include "uilib/htmlexport/tests/HtmlExportTestSupport.h"

#include <fstream>
#include <iterator>
#include <memory>

#include <unistd.h>

#include <gtest/gtest.h>
#include <libxml/HTMLparser.h>
#include <libxml/xmlerror.h>
#include <libxml/xpath.h>

#include <boost/algorithm/string/trim.hpp>

#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "calclib/aprinfo/tests/VAprinfoHtmlParse.h"
#include "calclib/correction/RedecodeRide.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VDetectOptions.h"
#include "uilib/common/tests/WxTestApp.h"

namespace
{
struct VDocFree
{
    void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};
struct VXPathContextFree
{
    void operator()(xmlXPathContext* context) const { xmlXPathFreeContext(context); }
};
struct VXPathObjectFree
{
    void operator()(xmlXPathObject* object) const { xmlXPathFreeObject(object); }
};

// libxml2 repairs broken markup, and these flags silence its messages, so a tree that comes back
// does not prove the page well formed; HtmlPageErrors is the check for that.
std::unique_ptr<xmlDoc, VDocFree> ParsePage(const std::string& page)
{
    return std::unique_ptr<xmlDoc, VDocFree>(htmlReadMemory(page.data(), static_cast<int>(page.size()), "page.html",
                                                            "UTF-8",
                                                            HTML_PARSE_NONET | HTML_PARSE_NOERROR |
                                                                HTML_PARSE_NOWARNING));
}

// The nodes that the expression selects, below the node (or the document).
std::vector<xmlNode*> Select(xmlDoc* document, xmlNode* node, const char* expression)
{
    // The returned pointers belong to the document, so they are valid only while it lives; freeing
    // the context and the result leaves the nodes alone.
    std::unique_ptr<xmlXPathContext, VXPathContextFree> context(xmlXPathNewContext(document));
    // Relative expressions such as "./td|./th" start from this node; "//table" searches from the
    // document root, so null will do there.
    context->node = node;
    std::unique_ptr<xmlXPathObject, VXPathObjectFree> found(
        xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(expression), context.get()));
    std::vector<xmlNode*> nodes;
    // An invalid expression gives no object and an unmatched one may give no node set; both end as
    // an empty vector.
    if (found != nullptr && found->nodesetval != nullptr)
        for (int i = 0; i < found->nodesetval->nodeNr; ++i)
            nodes.push_back(found->nodesetval->nodeTab[i]);
    return nodes;
}

std::string NodeText(xmlNode* node)
{
    // The content is an allocated copy joining the text of all descendants, so inline markup
    // inside a cell disappears. It has to be released with xmlFree.
    xmlChar* content = xmlNodeGetContent(node);
    std::string text = content != nullptr ? reinterpret_cast<const char*>(content) : "";
    xmlFree(content);
    boost::algorithm::trim(text);
    return text;
}
}

std::string ReadSavedPage(const std::filesystem::path& path, bool withoutMark)
{
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.is_open()) << path;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string mark = "\xEF\xBB\xBF";
    // rfind with position 0 tests the start only, so a mark further on is not noticed.
    if (withoutMark)
        EXPECT_NE(bytes.rfind(mark, 0), 0u) << "a byte-order mark where none belongs";
    else if (bytes.rfind(mark, 0) == 0)
        bytes.erase(0, mark.size());
    else
        ADD_FAILURE() << "no byte-order mark in " << path;
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i)
    {
        // Drops the CR of a CR LF pair: "a\r\nb" becomes "a\nb". A CR with no LF after it stays in
        // the text.
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            continue;
        // Looks back in bytes, not in text, where the preceding CR has already been left out.
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r'))
            ADD_FAILURE() << "a line feed without its carriage return at byte " << i << " of " << path;
        text += bytes[i];
    }
    return text;
}

std::vector<std::string> HtmlPageErrors(const std::string& page)
{
    // The tables keep a cell's text on one line with nobr, which every browser honours and libxml2 does not know.
    std::vector<std::string> errors = HtmlParseErrors(page);
    std::erase_if(errors, [](const std::string& error) { return error.starts_with("Tag nobr invalid"); });
    return errors;
}

// No tree, an index out of range and a table without rows all give an empty result. Nested tables
// count in the index too, in document order.
std::vector<std::vector<std::string>> HtmlTableRows(const std::string& page, int index)
{
    std::vector<std::vector<std::string>> rows;
    auto document = ParsePage(page);
    if (document == nullptr)
        return rows;
    const std::vector<xmlNode*> tables = Select(document.get(), nullptr, "//table");
    if (index < 0 || index >= static_cast<int>(tables.size()))
        return rows;
    // The descendant search reaches rows inside thead and tbody, whereas cells are taken only as
    // direct children of their row.
    for (xmlNode* row : Select(document.get(), tables[static_cast<std::size_t>(index)], ".//tr"))
    {
        std::vector<std::string> cells;
        for (xmlNode* cell : Select(document.get(), row, "./td|./th"))
            cells.push_back(NodeText(cell));
        rows.push_back(std::move(cells));
    }
    return rows;
}

int HtmlTableCount(const std::string& page)
{
    auto document = ParsePage(page);
    return document == nullptr ? 0 : static_cast<int>(Select(document.get(), nullptr, "//table").size());
}

// A fixture that overrides this must call it first. The options are reached through shared
// instances, so they are reset here lest one test's changes reach the next.
void VStatementTest::SetUp()
{
    EnsureWxStarted();
    UseDefaultOptions();
}

// Resets the options, discarding what the test set before the call, and leaves WIDTH_SOURCE
// changed afterwards.
void WriteEvaluatedRide(const std::filesystem::path& path, const testkit::VSyntheticRide& ride)
{
    UseDefaultOptions();
    // The synthetic ride records the standard gauge channel only.
    VDetectOptions::Instance().GetVar(L"WIDTH_SOURCE").SetValue(L"стандарт");
    ride.Write(path);
    VDataSet data;
    ASSERT_TRUE(data.Open(platform::ToWide(path), VFileOpenMode::Read)) << WStringToUtf8(data.GetLastError());
    VAprinfo aprinfo;
    ride.FillAprinfo(aprinfo);
    // The run's output folder is named after the way and the second: a way of the test and the process keeps
    // the tests that run side by side out of each other's folders.
    aprinfo.wayName = Utf8ToWString(testing::UnitTest::GetInstance()->current_test_info()->name()) + L"-" +
                      std::to_wstring(getpid());
    // RedecodeRide needs these as outputs; apart from the output folder's path, they are dropped
    // on return.
    std::vector<VBasicOverstepPtr> oversteps;
    std::vector<VKESPKmDataPtr> kms;
    std::vector<VPicture> images;
    std::wstring outputFolder;
    std::wstring imageFolder;
    const bool evaluated = RedecodeRide(true, false, false, data, aprinfo, nullptr, 0, UINT64_MAX, oversteps, kms,
                                        images, outputFolder, imageFolder, VSheetStageFactory());
    // Comes before the assertion so that the folder goes even when the evaluation failed. The
    // error code keeps a failed removal from throwing.
    if (!outputFolder.empty())
    {
        std::error_code error;
        std::filesystem::remove_all(std::filesystem::path(WStringToUtf8(outputFolder)), error);
    }
    ASSERT_TRUE(evaluated);
}
