/*
 * Writes the input files of the import tests: numbered GORS packages, rowset exports, EKASUI
 * entity files, semicolon-separated texts and zip archives. Rows come either from a
 * VPassportTable, whose values PassportValue computes from the row and attribute indices, or from
 * ready lists written in their given order. The GORS package and EKASUI writers each share a frame
 * function that writes the header and root and calls back for each row. XML values are escaped on
 * output, CSV cells are not. A file that cannot be opened ends in a std::runtime_error.
 */
#include "brenk/testkit/PassportTestData.h"

#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>

#include <sys/stat.h>

#include "baselib/platform/ArchiveReplacement.h"
#include "baselib/strlib/Strings.h"

namespace fs = std::filesystem;

namespace
{
bool EndsWith(const std::string& text, const std::string& end)
{
    // The size is compared first because the subtraction would wrap round for a text shorter than
    // the ending.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Counted from 1: whether the row is an n-th one.
bool Every(std::size_t every, std::size_t row)
{
    // Zero switches the defect off and must be tested before the division. With every = 3 the rows
    // 2, 5 and 8, counted from 0, are hit.
    return every != 0 && (row + 1) % every == 0;
}

// Works byte by byte, which suits UTF-8: the bytes of a multibyte character are never equal to one
// of the five ASCII marks, so Cyrillic passes unchanged.
std::string Escaped(const std::string& text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text)
        switch (c)
        {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        case '\'': escaped += "&apos;"; break;
        default: escaped += c;
        }
    return escaped;
}

// Changes ASCII letters only and does not depend on the locale; bytes of other letters stay as
// they are.
std::string Upper(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::ofstream OpenOutput(const fs::path& path)
{
    // Binary mode keeps the line ends exactly as the writers give them, also on Windows. An
    // existing file is replaced; a missing folder is an error.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
    return out;
}

void WriteComment(std::ostream& out, const VPassportTable& table, std::size_t row)
{
    if (Every(table.defects.commentEvery, row))
        out << "  <!-- строка " << row << " -->\n";
}

// The attributes of a row as XML attributes.
void WriteAttributes(std::ostream& out, const VPassportTable& table, std::size_t row)
{
    // An attribute without a value is skipped with its name, not written as empty.
    for (std::size_t attribute = 0; attribute < table.attributes.size(); ++attribute)
        if (const auto value = PassportValue(table, row, attribute))
            out << ' ' << table.attributes[attribute] << "=\"" << Escaped(*value) << '"';
}
} // namespace

// The result depends only on the table and the two indices, so a test can call this to learn what
// a written file holds, before escaping. No value means that the attribute is left out of the row.
std::optional<std::string> PassportValue(const VPassportTable& table, std::size_t row, std::size_t attribute)
{
    const VPassportDefects& defects = table.defects;
    // Only the last attribute can go missing. This comes before the choice by name, so a date in
    // last place is dropped as well.
    if (attribute + 1 == table.attributes.size() && Every(defects.missingAttributeEvery, row))
        return std::nullopt;
    const std::string name = Lower(table.attributes.at(attribute));
    // The date test goes first: a name holding "date" and ending in "code" gets a date.
    if (name.find("date") != std::string::npos)
    {
        // A date of the right form that no calendar has.
        if (Every(defects.badDateEvery, row))
            return "31.02.2023";
        char date[64];
        // Days stop at 28, so the date exists in any month. Row 0 gives 01.01.2000 and row 30
        // gives 03.07.2005.
        std::snprintf(date, sizeof(date), "%02zu.%02zu.%04zu", row % 28 + 1, row % 12 + 1, 2000 + row % 25);
        return date;
    }
    // Row 3, attribute 1 gives "22", or "Путь'№3-1" with the quoted codes, whose apostrophe has to
    // be escaped in XML. The plain numbers differ throughout a table of up to seven attributes;
    // with eight, attribute 7 of row 0 equals attribute 0 of row 1.
    if (EndsWith(name, "nom") || EndsWith(name, "code"))
        return defects.quotedCyrillicCodes ? "Путь'№" + std::to_string(row) + "-" + std::to_string(attribute)
                                           : std::to_string(row * 7 + attribute);
    // Other values look like decimals with a comma: row 3, attribute 1 is "3,1".
    return std::to_string(row) + "," + std::to_string(attribute);
}

namespace
{
// The numbered files of a GORS package of the entity, with their headers, the rows written by writeRow.
std::vector<fs::path> WriteGorsFiles(const fs::path& folder, const std::string& entity, std::size_t rows,
                                     const VGorsPackageOptions& options, const std::optional<int>& stuckFile,
                                     const std::function<void(std::ostream&, std::size_t)>& writeRow)
{
    // Zero rows per file counts as one, which keeps the division below defined.
    const std::size_t perFile = options.rowsPerFile == 0 ? 1 : options.rowsPerFile;
    // Rounds up: 5 rows at 2 per file make 3 files. Without rows there is still one file, holding
    // only the header and an empty root.
    const std::size_t files = rows == 0 ? 1 : (rows + perFile - 1) / perFile;
    std::vector<fs::path> paths;
    // Runs on from file to file, so writeRow gets the index within the whole table.
    std::size_t row = 0;
    for (std::size_t file = 0; file < files; ++file)
    {
        char suffix[32];
        // File names count from 00 but package_num from 1, so the first file ends in .00.xml and
        // carries number 1.
        std::snprintf(suffix, sizeof(suffix), ".%02zu.xml", file);
        paths.push_back(folder / (entity + suffix));
        std::ofstream out = OpenOutput(paths.back());
        // The stuck file gives its index instead of index + 1 and so repeats its predecessor's
        // number: three files with file 2 stuck say 1, 2, 2. With file 0 stuck the first number is
        // 0.
        const bool stuck = stuckFile && static_cast<std::size_t>(*stuckFile) == file;
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<objects version_bpd=\"" << Escaped(options.version)
            << "\" dor=\"" << Escaped(options.road) << "\" package_num=\"" << (stuck ? file : file + 1)
            << "\" package_count=\"" << files << "\">\n";
        // The limit is fixed once, before row advances; min shortens the last file. Five rows at 2
        // per file go as 0-1, 2-3 and 4.
        for (const std::size_t end = std::min(rows, row + perFile); row < end; ++row)
            writeRow(out, row);
        out << "</objects>\n";
        // A write error may show only when the buffer is emptied, and the stream's destructor
        // would not report it.
        if (!out.flush())
            throw std::runtime_error("cannot write " + paths.back().string());
    }
    return paths;
}
} // namespace

std::vector<fs::path> WriteGorsPackage(const fs::path& folder, const VPassportTable& table,
                                       const VGorsPackageOptions& options)
{
    return WriteGorsFiles(folder, table.entity, table.rows, options, table.defects.stuckPackageFile,
                          [&table](std::ostream& out, std::size_t row)
                          {
                              WriteComment(out, table, row);
                              out << "  <" << table.entity;
                              WriteAttributes(out, table, row);
                              out << "/>\n";
                          });
}

// The range excludes end: 10 and 12 give the rows 10 to 11 and 11 to 12, each starting where the
// one before stops. Each carries the same extra attribute.
std::vector<VGorsRow> GorsKilometreRows(int first, int end, const std::pair<std::string, std::string>& attribute)
{
    std::vector<VGorsRow> rows;
    // A reversed range would turn into a huge size when cast, so it counts as 0; the loop then
    // adds nothing.
    rows.reserve(static_cast<std::size_t>(std::max(end - first, 0)));
    for (int km = first; km < end; ++km)
        rows.push_back({{"up_nom", "100"},
                        {"put_nom", "1"},
                        {"begin_km", std::to_string(km)},
                        {"begin_m", "0"},
                        {"end_km", std::to_string(km + 1)},
                        {"end_m", "0"},
                        attribute});
    return rows;
}

std::vector<fs::path> WriteGorsRows(const fs::path& folder, const std::string& entity,
                                    const std::vector<VGorsRow>& rows, const VGorsPackageOptions& options)
{
    // Ready rows take no defects from a table, hence no stuck file; a test puts its faults into
    // the values themselves.
    return WriteGorsFiles(folder, entity, rows.size(), options, std::nullopt,
                          [&entity, &rows](std::ostream& out, std::size_t row)
                          {
                              out << "  <" << entity;
                              for (const auto& [name, value] : rows[row])
                                  out << ' ' << name << "=\"" << Escaped(value) << '"';
                              out << "/>\n";
                          });
}

// Calls makeRow once for each row as it is written, in order from 0, so a large export need not be
// held in memory.
void WriteGorsExport(const fs::path& path, std::size_t rows, const std::function<VGorsRow(std::size_t row)>& makeRow,
                     const VGorsExportOptions& options)
{
    std::ofstream out = OpenOutput(path);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<xml xmlns:s=\"uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882\" xmlns:dt=\"uuid:C2F41010-65B3-11d1-A29F-00AA00C14882\"\n"
           "     xmlns:rs=\"urn:schemas-microsoft-com:rowset\" xmlns:z=\"#RowsetSchema\">\n"
           "  <s:Schema id=\"RowsetSchema\"><s:ElementType name=\"row\" content=\"eltOnly\"/></s:Schema>\n";
    // Without data the file is still well formed but holds the schema alone, and makeRow is not
    // called.
    if (options.withData)
    {
        out << "  <rs:data>\n";
        for (std::size_t row = 0; row < rows; ++row)
        {
            out << "    <z:row";
            for (const auto& [name, value] : makeRow(row))
                out << ' ' << name << "=\"" << Escaped(value) << '"';
            // Ends the file inside this row's tag, after its attributes: a cut at row 2 leaves
            // rows 0 and 1 whole and closes neither row 2, the data nor the root. A cut at or
            // beyond the number of rows has no effect.
            if (options.cutAtRow == row)
            {
                out.flush();
                return;
            }
            out << "/>\n";
        }
        out << "  </rs:data>\n";
    }
    out << "</xml>\n";
    if (!out.flush())
        throw std::runtime_error("cannot write " + path.string());
}

void WriteGorsExport(const fs::path& path, const std::vector<VGorsRow>& rows, const VGorsExportOptions& options)
{
    WriteGorsExport(path, rows.size(), [&rows](std::size_t row) { return rows[row]; }, options);
}

void WriteGorsWays(const fs::path& folder, const std::vector<VGorsExportWay>& ways)
{
    // The file name is fixed, so a second call for the same folder replaces the first list.
    WriteGorsExport(folder / "kv_putgl.xml", ways.size(),
                    [&ways](std::size_t row)
                    {
                        const VGorsExportWay& way = ways[row];
                        return VGorsRow{{"PUTGL_ID", way.id},
                                        {"NHAPR", way.direction},
                                        {"NPUT", way.way},
                                        {"NAME", way.name},
                                        {"H_PUT_TYPE", way.type}};
                    });
}

namespace
{
// An EKASUI entity file of the entity with its rows written by writeRow.
void WriteEkasuiDocument(const fs::path& path, const std::string& entity, std::size_t rows,
                         const std::string& versionDate,
                         const std::function<void(std::ostream&, const std::string&, std::size_t)>& writeRow)
{
    std::ofstream out = OpenOutput(path);
    // The case of the entity does not matter: "way" and "WAY" both give the root WAY_result and
    // rows named way.
    const std::string root = Upper(entity) + "_result";
    const std::string rowName = Lower(entity);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" << root;
    // An empty date leaves the attribute out altogether.
    if (!versionDate.empty())
        out << " VersionDate=\"" << Escaped(versionDate) << '"';
    out << ">\n";
    for (std::size_t row = 0; row < rows; ++row)
        writeRow(out, rowName, row);
    out << "</" << root << ">\n";
    if (!out.flush())
        throw std::runtime_error("cannot write " + path.string());
}
} // namespace

// With the Attributes layout a row is one empty element carrying its values; with the other each
// value becomes a child element named after its attribute. Both take their values from
// PassportValue, so the same defects apply to either.
void WriteEkasuiFile(const fs::path& path, const VPassportTable& table, VEkasuiLayout layout,
                     const std::string& versionDate)
{
    WriteEkasuiDocument(path, table.entity, table.rows, versionDate,
                        [&table, layout](std::ostream& out, const std::string& rowName, std::size_t row)
                        {
                            WriteComment(out, table, row);
                            out << "  <" << rowName;
                            if (layout == VEkasuiLayout::Attributes)
                            {
                                WriteAttributes(out, table, row);
                                out << "/>\n";
                                return;
                            }
                            out << '>';
                            for (std::size_t attribute = 0; attribute < table.attributes.size(); ++attribute)
                                if (const auto value = PassportValue(table, row, attribute))
                                    out << '<' << table.attributes[attribute] << '>' << Escaped(*value) << "</"
                                        << table.attributes[attribute] << '>';
                            out << "</" << rowName << ">\n";
                        });
}

void WriteEkasuiRows(const fs::path& path, const std::string& entity, const std::vector<VGorsRow>& rows,
                     const std::string& versionDate)
{
    WriteEkasuiDocument(path, entity, rows.size(), versionDate,
                        [&rows](std::ostream& out, const std::string& rowName, std::size_t row)
                        {
                            out << "  <" << rowName;
                            for (const auto& [name, value] : rows[row])
                                out << ' ' << name << "=\"" << Escaped(value) << '"';
                            out << "/>\n";
                        });
}

// The content stays empty because WriteZipPackage reads the file whenever source is set. An empty
// path therefore gives an entry with no bytes.
VZipEntrySpec VZipEntrySpec::File(std::string name, fs::path source)
{
    VZipEntrySpec entry(std::move(name), {});
    entry.source = std::move(source);
    return entry;
}

// A link's content is its target path, which is how zip archives made on Unix store symbolic
// links.
VZipEntrySpec VZipEntrySpec::Link(std::string name, std::string target)
{
    VZipEntrySpec entry(std::move(name), std::move(target));
    entry.symlink = true;
    return entry;
}

void WriteZipPackage(const fs::path& path, const std::vector<VZipEntrySpec>& entries)
{
    VArchiveReplacement package(path);
    zip_t* const zip = package.Archive();
    if (zip == nullptr)
        throw std::runtime_error("cannot create " + path.string());
    // Appends the archive's own last error, so it must be called before another libzip call on the
    // archive changes it.
    auto fail = [zip](const std::string& what) { throw std::runtime_error(what + ": " + zip_strerror(zip)); };
    for (const VZipEntrySpec& entry : entries)
    {
        // The buffer is not copied (last argument 0), and libzip reads the data only when the
        // archive is written out. The entries and the files they name must therefore stay in place
        // until Place has run. Length -1 means up to the end of the file.
        zip_source_t* source = entry.source.empty()
                                   ? zip_source_buffer(zip, entry.content.data(), entry.content.size(), 0)
                                   : zip_source_file(zip, entry.source.c_str(), 0, -1);
        if (source == nullptr)
            fail("source of " + entry.name);
        // No overwriting is asked for, so a name that occurs twice makes the call fail.
        const zip_int64_t index = zip_file_add(zip, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0)
        {
            // The archive takes over the source only when adding succeeds; after a failure it
            // still belongs to this function.
            zip_source_free(source);
            fail("add " + entry.name);
        }
        // On Unix the upper 16 bits of the external attributes hold the file mode: 0120777, or
        // 0xA1FF, becomes 0xA1FF0000. Without it an unpacker would make an ordinary file
        // containing the target path.
        if (entry.symlink && zip_file_set_external_attributes(zip, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                                              static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16) != 0)
            fail("link " + entry.name);
    }
    if (!package.Place())
        throw std::runtime_error("close " + path.string() + ": " + WStringToUtf8(package.Refusal()));
}

namespace
{
// Writes lines of cells parted by semicolons, without quoting, so a semicolon inside a cell would
// begin a new one.
class VCsvLineWriter
{
public:
    VCsvLineWriter(const std::filesystem::path& path, bool crlf) : out(path, std::ios::binary), crlf(crlf)
    {
        if (!out)
            throw std::runtime_error("cannot write " + path.string());
    }
    void Line(const std::vector<std::string>& cells)
    {
        // One empty cell gives a blank line, three give ";;".
        for (std::size_t i = 0; i < cells.size(); ++i)
            out << (i == 0 ? "" : ";") << cells[i];
        out << (crlf ? "\r\n" : "\n");
    }

private:
    std::ofstream out;
    bool crlf;
};
} // namespace

void WriteGorsCsv(const std::filesystem::path& path, const VGorsCsvTable& table)
{
    VCsvLineWriter out(path, table.defects.crlf);
    std::vector<std::string> title{table.title};
    // Adds empty cells behind the title: a padding of 3 ends the line in ";;;".
    title.resize(1 + table.titlePadding);
    out.Line(title);
    for (const VGorsCsvWay& way : table.ways)
    {
        out.Line({"Направление: " + way.directionName + " (" + way.directionCode + ")", "Путь " + way.way});
        for (const VGorsCsvDistance& distance : way.distances)
        {
            out.Line({"ПЧ-" + distance.code});
            // These lines stand between the distance and its rows: column names with a trailing
            // semicolon, a blank line, and a line of separators only.
            if (table.defects.headerLines)
            {
                out.Line({"ПЧ", "Путь", "Км", "М", "Длина", "Тип", ""});
                out.Line({""});
                out.Line({"", "", ""});
            }
            for (const auto& row : distance.rows)
                out.Line(row);
        }
        // The station repeats the first row of the way's first distance, so that row occurs twice
        // in the file. The checks go from outside in because front() needs a vector that is not
        // empty; a way whose first distance has no rows gets no station.
        if (table.defects.stationRows && !way.distances.empty() && !way.distances.front().rows.empty())
        {
            out.Line({"Станция: Узловая", ""});
            out.Line(way.distances.front().rows.front());
        }
    }
}

void WritePassportCsv(const fs::path& path, const std::vector<std::vector<std::string>>& lines,
                      const VPassportCsvOptions& options)
{
    std::ofstream out = OpenOutput(path);
    for (std::size_t line = 0; line < lines.size(); ++line)
    {
        for (std::size_t cell = 0; cell < lines[line].size(); ++cell)
            out << (cell == 0 ? "" : ";") << lines[line][cell];
        // Line ends between lines are always written; the option decides only about the last. No
        // lines at all give an empty file.
        if (line + 1 < lines.size() || options.finalLineEnd)
            out << (options.crlf ? "\r\n" : "\n");
    }
    if (!out.flush())
        throw std::runtime_error("cannot write " + path.string());
}
