#pragma once

// One table statement of a ride file in the making: the progress window, the ride's own data set, the page being
// written and the result text. An exporter walks the steps in order and stops at the first that fails; each step
// that fails leaves its message as the result and returns false. The page file is touched only by Save, so a
// failed statement leaves any earlier file of that name as it was. Everything the statement holds is released
// when the object goes, on every path.
//
//     VHtmlExport page(L"Экспорт боковых путей", 0, L"Подготовка файла");
//     if (!page.Open(ride) || !page.LoadRequired(SIDEWAYS, L"Не загружены боковые пути"))
//         return page.GetResult();
//     page.WriteHead(L"Боковые пути");
//     ...
//     page.Save(report);
//     return page.GetResult();

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "baselib/strlib/VTextFileWriter.h"
#include "baselib/types/VSpeeds.h"

class VDataSet;
class VFileName;
class VIBDatabase;
class VProgressInterface;

// Owns one progress window: the window goes with the box.
class VProgressBox
{
public:
    explicit VProgressBox(VProgressInterface* window);
    VProgressBox(const VProgressBox&) = delete;
    VProgressBox& operator=(const VProgressBox&) = delete;
    ~VProgressBox();

    // Null when the statement shows no window.
    VProgressInterface* Get() const { return window; }

private:
    VProgressInterface* window;
};

// Where the passport data of a statement comes from, and what a failure of the load does.
enum class VAprinfoSource
{
    // The main way from the database, or the ride file's copy when the database gives nothing.
    MainWay,
    // The station way of the ride file from the database, or the ride file's copy.
    StationWay,
    // No database or a closed one: the ride file's copy, whose failure ends the statement; else as MainWay,
    // whatever comes of it.
    FileOrDatabase,
    // As FileOrDatabase, but the database load must succeed.
    FileOrDatabaseStrict,
    // The main way from the database or the file copy, whatever the state of the database; nothing is checked.
    DatabaseOrFile,
    // The main way from the database whatever its state; a failed load ends the statement.
    DatabaseOnly,
};

// What a standard exception thrown while the passport data loads does.
enum class VAprinfoException
{
    // Its text is the result and the statement ends.
    End,
    // It goes to the program log at the error level and the statement goes on.
    Log,
};

// How the line of the ride's bounds ends.
enum class VBoundsEnd
{
    // "</p>" and two line ends.
    Paragraph,
    // "<br>", a line end, "</p>" and two line ends.
    BreakParagraph,
    // One line end: what follows ends the paragraph.
    LineEnd,
    // "<br>" and a line end: the paragraph goes on with lines of the statement's own.
    Continue,
};

class VHtmlExport
{
public:
    // A progress window of the title with barCount bars (0 or 1) and no cancel button, its line 0 showing
    // firstMessage; no window when the title is empty.
    VHtmlExport(const std::wstring& progressTitle, unsigned barCount, const std::wstring& firstMessage);
    VHtmlExport(const VHtmlExport&) = delete;
    VHtmlExport& operator=(const VHtmlExport&) = delete;
    ~VHtmlExport();

    // Line 0 of the progress window.
    void SetMessage(const std::wstring& text);
    // Null without a window.
    VProgressInterface* GetProgress() const;
    // Bar 0 over count rows, and one row on.
    void SetRowCount(unsigned count);
    void StepRow();

    // Empty while every step went well; else the message of the step that failed.
    const std::wstring& GetResult() const { return result; }
    // Makes the text the result; false, for "return page.Fail(...)" in a step of the statement's own.
    bool Fail(const std::wstring& text);

    // A new data set of the ride, opened for reading: "Не доступен локальный файл " and the ride's path.
    bool Open(const VFileName& ride);
    VDataSet& GetData() const;
    const std::shared_ptr<VDataSet>& GetDataPtr() const { return data; }

    // A block the table cannot do without: message (or, when it is empty, the data set's last error) is the
    // result when it cannot be loaded.
    bool LoadRequired(std::int32_t code, const std::wstring& message);
    // A block the table does without: a warning with the message in the program log.
    void LoadOptional(std::int32_t code, const std::wstring& message);
    // ABS_COORD: "Не удалось загрузить абсолютную координату".
    bool LoadAbsCoord();
    // The passport data of the ride, with the progress messages of its source.
    bool LoadAprinfo(VAprinfoSource source, const boost::shared_ptr<VIBDatabase>& database,
                     VAprinfoException onException = VAprinfoException::End);

    // The page: numbers in the classic notation.
    VTextFileWriter& GetPage() { return page; }
    // The document head of the title, then "<h3>", the ride's path, "<br>", the title, "</h3>" and a line end.
    void WriteHead(const std::wstring& title);
    // As WriteHead, with a heading of its own after the ride's path (it begins with "<br>" and ends with "</h3>").
    void WriteHeadWithHeading(const std::wstring& title, const std::wstring& heading);
    // "<p><strong>Дата поездки:</strong> ", the ride's date and time, "<br>" and a line end.
    void WriteRideDate();
    // "<strong>Границы файла:</strong> ", the ride's first and last way position, and the ending.
    void WriteRideBounds(VBoundsEnd end);
    // "<strong>Тип проезда:</strong> " and the ride kind's text, with "<br>" after it when asked; a line end.
    void WriteRideKind(bool lineBreak);
    // "<strong>Инструкция:</strong> " and the name of the decoding instruction of the ride's oversteps.
    void WriteInstruction();
    // "</body>\n</html>\n".
    void WriteFooter();

    // The page with its byte-order mark under the report's path: "Не удалось сохранить файл: " and the path
    // when it cannot be written.
    bool Save(const VFileName& report);
    // The end of a table page: "</tbody></table>" and a line end, the footer, then Save; the result.
    const std::wstring& CloseTableAndSave(const VFileName& report);

private:
    std::unique_ptr<VProgressBox> progress;
    std::shared_ptr<VDataSet> data;
    VTextFileWriter page;
    std::wstring result;
};

// The connection, or a closed one when there is none: the passport loaders then fail with their message, as they do
// over a closed connection.
VIBDatabase& DatabaseOrClosed(const boost::shared_ptr<VIBDatabase>& database);

// A standard exception's message, from the local code page.
std::wstring ExceptionText(const std::exception& error);

// The speeds of a set as its text; one speed, "-" when not given; speeds separated by "\".
VTextFileWriter& WriteSpeeds(VTextFileWriter& out, const VSpeeds& speeds);
VTextFileWriter& WriteSpeed(VTextFileWriter& out, VSpeed speed);
VTextFileWriter& WriteSpeedList(VTextFileWriter& out, const std::vector<VSpeed>& speeds);
