#pragma once

// Passport packages for the import tests, written from a small description: GORS packages (the numbered files
// NAME.00.xml, NAME.01.xml ... with their header), EKASUI entity files, and ZIP packages of any entries. Files of
// any size are written row by row, never held whole in memory. The values follow from the row and attribute
// numbers (PassportValue), so that a test knows every value a reader must give back.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The faults that real packages carry.
struct VPassportDefects
{
    // Every n-th row (counted from 1; 0 for none) lacks its last attribute.
    std::size_t missingAttributeEvery = 0;
    // A comment stands before every n-th row.
    std::size_t commentEvery = 0;
    // Every n-th row holds an impossible date in its attributes whose names contain "date".
    std::size_t badDateEvery = 0;
    // The codes (attributes whose names end in "nom" or "code") hold an apostrophe and Russian letters.
    bool quotedCyrillicCodes = false;
    // The GORS file of this suffix (1 or more) carries the package number of the file before it.
    std::optional<int> stuckPackageFile;
};

struct VPassportTable
{
    // GORS: the row elements' name and the files' base name; EKASUI: the root is ENTITY_result, the rows entity
    // in lower case.
    std::string entity;
    // The fields' names, lower case in GORS packages.
    std::vector<std::string> attributes;
    std::size_t rows = 0;
    VPassportDefects defects;
};

// The UTF-8 value of a row's attribute (both counted from 0) as the generator writes it; none where the row lacks
// it. Codes are numbers (or Russian text with an apostrophe), dates "DD.MM.YYYY", other fields decimal numbers
// written with a comma.
std::optional<std::string> PassportValue(const VPassportTable& table, std::size_t row, std::size_t attribute);

struct VGorsPackageOptions
{
    std::size_t rowsPerFile = 1000;
    std::string version = "3.1";
    std::string road = "1";
};

// Writes the package into the folder: its files in order.
std::vector<std::filesystem::path> WriteGorsPackage(const std::filesystem::path& folder, const VPassportTable& table,
                                                    const VGorsPackageOptions& options = {});

// One row of a GORS package written as given: its attributes in order, names and UTF-8 values.
using VGorsRow = std::vector<std::pair<std::string, std::string>>;

// The rows of way "100 - 1" a kilometre each, from km first to the km before end, each with the attribute given.
std::vector<VGorsRow> GorsKilometreRows(int first, int end, const std::pair<std::string, std::string>& attribute);

// Writes the rows as a package of the entity (file names and row elements) into the folder, split into files as
// WriteGorsPackage splits them.
std::vector<std::filesystem::path> WriteGorsRows(const std::filesystem::path& folder, const std::string& entity,
                                                 const std::vector<VGorsRow>& rows,
                                                 const VGorsPackageOptions& options = {});

// GORS XML exports (the kv_*.xml files of the GORS passport database): a persisted recordset, the root "xml"
// with a schema element and "rs:data" holding one "z:row" per row, the attributes of each row as written by
// makeRow (a defect is a row that leaves an attribute out, gives it the empty text or a value that is no number).
// The rows stream to the file.
struct VGorsExportOptions
{
    // Without data the file has no "rs:data" element.
    bool withData = true;
    // The file breaks off inside the row of this index (counted from 0): it is no well-formed XML.
    std::optional<std::size_t> cutAtRow{};
};

void WriteGorsExport(const std::filesystem::path& path, std::size_t rows,
                     const std::function<VGorsRow(std::size_t row)>& makeRow, const VGorsExportOptions& options = {});
void WriteGorsExport(const std::filesystem::path& path, const std::vector<VGorsRow>& rows,
                     const VGorsExportOptions& options = {});

// A way of kv_putgl.xml: PUTGL_ID, NHAPR (direction code), NPUT (way code), NAME (direction name), H_PUT_TYPE.
struct VGorsExportWay
{
    std::string id;
    std::string direction;
    std::string way;
    std::string name;
    std::string type = "Главный";
};

// kv_putgl.xml of the ways in the folder.
void WriteGorsWays(const std::filesystem::path& folder, const std::vector<VGorsExportWay>& ways);

enum class VEkasuiLayout
{
    Attributes,
    ChildElements,
};

// Writes one EKASUI entity file; an empty version date leaves the root without VersionDate.
void WriteEkasuiFile(const std::filesystem::path& path, const VPassportTable& table, VEkasuiLayout layout,
                     const std::string& versionDate = "2024-01-15T00:00:00");

// Writes an EKASUI entity file of the rows as given (their attributes in order, names and UTF-8 values): the root
// ENTITY_result with the version date (none when empty), the rows named entity in lower case.
void WriteEkasuiRows(const std::filesystem::path& path, const std::string& entity, const std::vector<VGorsRow>& rows,
                     const std::string& versionDate = "2024-01-15T00:00:00");

// One entry of a ZIP package: its name in the archive (any text: the tests write hostile ones too) and its content,
// from a file when source is given, else the bytes of content; a link entry points at content.
struct VZipEntrySpec
{
    VZipEntrySpec(std::string name, std::string content) : name(std::move(name)), content(std::move(content)) {}
    static VZipEntrySpec File(std::string name, std::filesystem::path source);
    static VZipEntrySpec Link(std::string name, std::string target);

    std::string name;
    std::string content;
    std::filesystem::path source;
    bool symlink = false;
};

// Writes the ZIP package with its entries in order (deflated); throws std::runtime_error when libzip fails.
void WriteZipPackage(const std::filesystem::path& path, const std::vector<VZipEntrySpec>& entries);

// GORS passport CSV tables: the title line, then for each way a direction line ("Направление: name (code)" and
// "Путь way"), for each of its track distances a "ПЧ-code" line and the data lines as given.
struct VGorsCsvDistance
{
    std::string code;
    std::vector<std::vector<std::string>> rows;
};

struct VGorsCsvWay
{
    std::string directionName;
    std::string directionCode;
    std::string way;
    std::vector<VGorsCsvDistance> distances;
};

// The faults of real exports.
struct VGorsCsvDefects
{
    // CR LF line ends.
    bool crlf = false;
    // Before the data of each distance a header line ("ПЧ;Путь;Км;..."), an empty line and a line of empty cells.
    bool headerLines = false;
    // After each way a "Станция:" line followed by a data line of the way's first distance, which belongs to no way.
    bool stationRows = false;
};

struct VGorsCsvTable
{
    std::string title;
    // Empty cells after the title.
    std::size_t titlePadding = 2;
    std::vector<VGorsCsvWay> ways;
    VGorsCsvDefects defects;
};

// Writes the table line by line, cells joined by ";" as GORS writes them (no quoting).
void WriteGorsCsv(const std::filesystem::path& path, const VGorsCsvTable& table);

// A CSV file of the passport imports: the cells of each line as given (UTF-8, or any bytes), joined by ";" without
// quoting.
struct VPassportCsvOptions
{
    // Lines end with CR LF in place of LF.
    bool crlf = false;
    // The last line ends with its line end too.
    bool finalLineEnd = true;
};

void WritePassportCsv(const std::filesystem::path& path, const std::vector<std::vector<std::string>>& lines,
                      const VPassportCsvOptions& options = {});
