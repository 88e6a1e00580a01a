#pragma once

// What the statement tests read back: a saved page checked for its byte-order mark and CR LF line ends, the
// messages of libxml2's HTML parser, and the cell texts of a page's tables.

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "baselib/folders/VFileName.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/FileReplacement.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/options/tests/DefaultOptions.h"

// The text of a statement whose page the missing folder of its path keeps from being saved: "Не удалось сохранить
// файл: <path>", then why: the page not saved, and the file it was to be written at first.
inline std::wstring MissingFolderSaveError(const VFileName& page)
{
    const std::filesystem::path path = platform::ToPath(page.GetFullName());
    return L"Не удалось сохранить файл: " + page.GetFullName() + L"\nФайл " + page.GetFullName() +
           L" не сохранён: не удалось создать файл " + platform::ToWide(TemporaryPathOf(path)) + L": " +
           StringToWString(std::strerror(ENOENT));
}

// The page without its byte-order mark and with "\n" line ends; a failed expectation when the mark is missing
// (unless withoutMark) or a line feed stands without its carriage return.
std::string ReadSavedPage(const std::filesystem::path& path, bool withoutMark = false);
// The parser's complaints about the page: empty for a page that a browser need not repair (nobr, which every
// browser takes, is none).
std::vector<std::string> HtmlPageErrors(const std::string& page);
// The rows of the page's table number index (from 0), each the texts of its th and td cells, whitespace trimmed.
std::vector<std::vector<std::string>> HtmlTableRows(const std::string& page, int index = 0);
// The number of tables of the page.
int HtmlTableCount(const std::string& page);

// Writes the ride and evaluates it as the workstation's re-decoding does, with the default options, saving the
// oversteps, kilometre scores, curves and the rest into the ride file: the ride file of a statement test.
void WriteEvaluatedRide(const std::filesystem::path& path, const testkit::VSyntheticRide& ride);

// A statement test: the toolkit started, the options at their defaults, and a folder of the test that holds the
// ride file (written by the test) and the pages.
class VStatementTest : public testing::Test
{
protected:
    void SetUp() override;

    VFileName Ride() const { return VFileName(platform::ToWide(ridePath)); }
    VFileName Report(const std::string& name) const { return VFileName(platform::ToWide(folder.Path() / name)); }

    TempFolder folder;
    std::filesystem::path ridePath = folder.Path() / testkit::RideFileName;
    testkit::VSyntheticRide ride;
};
