/*
 * Converts measurement tables in CSV form into a file of fixed-size binary INM frames, one frame
 * for each accepted row. A table of rules per layout says how to split a line and which columns
 * must be numbers; the converter then maps those columns to frame fields. Three layouts write a
 * frame at once and carry one frame buffer from row to row, while the trolley's frames wait in
 * memory until the mean of their coordinates is known. Output goes to a temporary path that
 * ReplaceWholeFile handles. The two commands at the end wrap file dialogs and error display round
 * the conversion and the wave table report.
 */
#include "admin/commands/CsvToInm.h"

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <numeric>
#include <optional>
#include <vector>

#include "admin/commands/CommandSupport.h"
#include "admin/commands/TextFields.h"
#include "baselib/folders/VFileName.h"
#include "baselib/geometry/RailwayFormulas.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "baselib/strlib/WholeFiles.h"
#include "c4flib/LittleEndian.h"
#include "c4flib/VInmFrame.h"
#include "calclib/dataset/VRailJaggyKm.h"
#include "uilib/common/ErrorBoxes.h"

namespace
{
constexpr double Pi = 3.141592653589793;

using VFrame = std::array<std::uint8_t, InmFrame::Size>;

double Radians(double degrees)
{
    return degrees * Pi / 180;
}

void StoreFloat(VFrame& frame, std::size_t offset, double value)
{
    le::Store<float>(frame.data() + offset, static_cast<float>(value));
}
void StoreDouble(VFrame& frame, std::size_t offset, double value)
{
    le::Store<double>(frame.data() + offset, value);
}
float LoadFloat(const VFrame& frame, std::size_t offset)
{
    return le::F32(frame.data() + offset);
}
// The CSV has one width, so the three width fields get the same value; ppr adds the fourth field
// for the layouts that fill it.
void StoreWidths(VFrame& frame, double width, bool ppr)
{
    for (std::size_t offset : {InmFrame::Width, InmFrame::WidthBack, InmFrame::WidthFront})
        StoreFloat(frame, offset, width);
    if (ppr)
        StoreFloat(frame, InmFrame::PprWidth, width);
}
// The course integrated from the curvature over the frame's way step.
void AddCourse(VFrame& frame, double wayStep)
{
    // Reads back what the frame holds: the curvature must already be stored for this row, and the
    // course must still be that of the previous row. A curvature of 10 over a step of 0.5 adds 10
    // * 0.5 / 50000 = 0.0001.
    StoreFloat(frame, InmFrame::Kurs,
               LoadFloat(frame, InmFrame::Kurs) + LoadFloat(frame, InmFrame::Curv) * wayStep / 50000);
}

// The value for the frame's button byte. The match is exact, case included; other text gives 0, no
// mark.
std::uint8_t TrolleyMark(const std::string& text)
{
    if (text == "Strelka")
        return 0x20;
    if (text == "Piket")
        return 0x80;
    if (text == "Most")
        return 0x04;
    if (text == "Vokzal")
        return 0x10;
    return 0;
}

// How a line of one layout is split and checked before the converter sees it.
struct VLayoutRules
{
    const char* separators;
    // Must exceed the highest column read, since fields are then indexed without a further check.
    // The trolley also reads the text of column 3.
    std::size_t minFields;
    // Has to name each column that the converter takes as a number. A column left out arrives as
    // NaN and would be written into the frame.
    std::vector<std::size_t> numericColumns;
    // True makes an unreadable number end the conversion with an error; false drops the row and
    // goes on.
    bool stopOnBadNumber;
};

const VLayoutRules& RulesOf(VCsvLayout layout)
{
    static const VLayoutRules rezoz{";", 13, {1, 4, 5, 6, 7, 9, 10, 11}, true};
    static const VLayoutRules infotrans{";\t", 11, {3, 4, 5, 8, 9, 10}, false};
    static const VLayoutRules trolley{" ", 18, {0, 2, 4, 6, 7, 8, 12, 13, 14}, false};
    static const VLayoutRules vniizht{";\t", 9, {0, 3, 4, 5, 6, 7, 8}, false};
    // Vniizht leaves the switch for the return below, so the function returns a value on every
    // path.
    switch (layout)
    {
    case VCsvLayout::Rezoz:
        return rezoz;
    case VCsvLayout::Infotrans:
        return infotrans;
    case VCsvLayout::Trolley:
        return trolley;
    case VCsvLayout::Vniizht:
        break;
    }
    return vniizht;
}

// Turns parsed rows into frames. Rows are added in file order, since the course and the way
// accumulate, and Finish must follow the last one: without it the trolley's frames are never
// written.
class VCsvConverter
{
public:
    VCsvConverter(VCsvLayout layout, std::ofstream& out) : layout(layout), out(out) { frame.fill(0); }

    // One row of fields with its numbers (by column; unused columns NaN).
    void AddRow(const std::vector<std::string>& fields, const std::vector<double>& c)
    {
        // The zero-based number of the frame about to be made. Skipped rows do not count, so
        // coordinates derived from it have no gaps there.
        const double n = static_cast<double>(written + kept.size());
        switch (layout)
        {
        case VCsvLayout::Rezoz:
            // The coordinate comes from column 1 with a fixed shift, and the same sum is stored
            // below as the way passed.
            StoreDouble(frame, InmFrame::AbsCoord, c[1] + 2906.6);
            StoreWidths(frame, c[7], false);
            StoreFloat(frame, InmFrame::Level, -c[4]);
            StoreFloat(frame, InmFrame::PitLeft, c[10]);
            StoreFloat(frame, InmFrame::PitRight, c[9]);
            StoreFloat(frame, InmFrame::RichLeft, -c[6]);
            StoreFloat(frame, InmFrame::RichRight, -c[5]);
            // The curvature is the mean of the two alignment columns, scaled and with the sign
            // turned, as the alignments themselves are. It must be stored before AddCourse, which
            // reads it from the frame.
            StoreFloat(frame, InmFrame::Curv, -ApplyScale14017((c[5] + c[6]) / 2));
            StoreFloat(frame, InmFrame::Speed, -c[11]);
            AddCourse(frame, 0.1);
            StoreDouble(frame, InmFrame::WayPassed, c[1] + 2906.6);
            Write();
            break;
        case VCsvLayout::Infotrans:
            // No coordinate column is read for this layout, so the position follows from the frame
            // number: the first frame is at 7030000, the third at 7030000 + 0.185 * 2 =
            // 7030000.37.
            StoreDouble(frame, InmFrame::AbsCoord, 7030000 + 0.185 * n);
            StoreWidths(frame, c[8], true);
            StoreFloat(frame, InmFrame::Level, c[3]);
            StoreFloat(frame, InmFrame::Grad, 0);
            // The pits are halved and change sign: 4 in the column becomes -2 in the frame.
            StoreFloat(frame, InmFrame::PitLeft, -0.5 * c[10]);
            StoreFloat(frame, InmFrame::PitRight, -0.5 * c[9]);
            StoreFloat(frame, InmFrame::RichLeft, c[5]);
            StoreFloat(frame, InmFrame::RichRight, c[4]);
            StoreFloat(frame, InmFrame::Curv, ApplyScale14017((c[4] + c[5]) / 2));
            StoreFloat(frame, InmFrame::Speed, 60);
            // The step here, in the way passed and in WayStep must stay the same number, or the
            // course would no longer match the distance.
            AddCourse(frame, 0.185);
            StoreDouble(frame, InmFrame::WayPassed, 0.185 * n);
            StoreFloat(frame, InmFrame::WayStep, 0.185);
            Write();
            break;
        case VCsvLayout::Trolley:
            AddTrolleyRow(fields, c);
            break;
        case VCsvLayout::Vniizht:
            // The coordinate is taken from column 0, while the way passed below is counted in
            // steps of 0.5 from the frame number; the two need not advance alike.
            StoreDouble(frame, InmFrame::AbsCoord, c[0]);
            StoreWidths(frame, c[4], true);
            StoreFloat(frame, InmFrame::Level, c[3]);
            StoreFloat(frame, InmFrame::Grad, 0);
            StoreFloat(frame, InmFrame::PitLeft, -0.5 * c[6]);
            StoreFloat(frame, InmFrame::PitRight, -0.5 * c[5]);
            StoreFloat(frame, InmFrame::RichLeft, c[8]);
            StoreFloat(frame, InmFrame::RichRight, c[7]);
            StoreFloat(frame, InmFrame::Curv, ApplyScale14017((c[7] + c[8]) / 2));
            StoreFloat(frame, InmFrame::Speed, 60);
            AddCourse(frame, 0.5);
            StoreDouble(frame, InmFrame::WayPassed, 0.5 * n);
            StoreFloat(frame, InmFrame::WayStep, 0.5);
            Write();
            break;
        }
    }

    // The trolley's frames, their coordinate taken about the mean of column 0; the number of frames written.
    std::uint64_t Finish()
    {
        // Kept frames exist for the trolley only. The test also keeps the mean from being divided
        // by zero when no row was accepted.
        if (!kept.empty())
        {
            const double mean = std::accumulate(trolleyCoords.begin(), trolleyCoords.end(), 0.0) /
                                static_cast<double>(trolleyCoords.size());
            for (std::size_t i = 0; i < kept.size(); ++i)
            {
                // Shifts the coordinates so that their mean falls on 1500: 10, 12 and 14 become
                // 1498, 1500 and 1502.
                StoreDouble(kept[i], InmFrame::AbsCoord, trolleyCoords[i] - mean + 1500);
                out.write(reinterpret_cast<const char*>(kept[i].data()), InmFrame::Size);
            }
            written += kept.size();
            // Emptied so that a second call would not write these frames again.
            kept.clear();
        }
        return written;
    }

private:
    // The trolley gives its position and attitude in degrees; the altitude is in metres and stays as recorded.
    void AddTrolleyRow(const std::vector<std::string>& fields, const std::vector<double>& c)
    {
        // A fresh zeroed frame, not the shared member: between trolley rows just the coordinates
        // and the way are carried over. AbsCoord stays 0 until Finish sets it.
        VFrame row{};
        const double width = c[4] + 50;
        StoreWidths(row, width, true);
        // Turns the angle of column 7 into a height difference across the width. With column 4 at
        // 1470 the width is 1520, and 1 degree gives about 26.5.
        StoreFloat(row, InmFrame::Level, std::sin(Radians(c[7])) * width);
        // The angle in radians times 1000, so 1 degree is stored as about 17.45.
        StoreFloat(row, InmFrame::Grad, Radians(c[8]) * 1000);
        row[InmFrame::Buttons] = TrolleyMark(fields[3]);
        StoreFloat(row, InmFrame::Speed, c[2]);
        StoreFloat(row, InmFrame::Kurs, Radians(c[6]));
        // The first row has no predecessor and starts the way at 0. The absolute difference lets
        // the way grow even where column 0 falls: 5, 8, 6 give 0, 3, 5.
        if (!trolleyCoords.empty())
            trolleyWay += std::fabs(c[0] - trolleyCoords.back());
        StoreDouble(row, InmFrame::WayPassed, trolleyWay);
        StoreFloat(row, InmFrame::GyrKren, -Radians(c[7]));
        StoreFloat(row, InmFrame::GyrTangage, Radians(c[8]));
        StoreFloat(row, InmFrame::GyrKurs, Radians(c[6]));
        StoreFloat(row, InmFrame::GyrLat, Radians(c[12]));
        StoreFloat(row, InmFrame::GyrLong, Radians(c[13]));
        StoreFloat(row, InmFrame::GyrSpeed, c[2]);
        // The same angles as GyrLat and GyrLong above, stored here in double precision, which the
        // float fields cannot hold.
        StoreDouble(row, InmFrame::GpsLat, Radians(c[12]));
        StoreDouble(row, InmFrame::GpsLong, Radians(c[13]));
        StoreDouble(row, InmFrame::GpsAlt, c[14]);
        // Added only after the way was measured, because back() must still be the previous row
        // there. The two vectors grow together, and Finish pairs them by index.
        trolleyCoords.push_back(c[0]);
        kept.push_back(row);
    }

    // The member frame is not cleared after writing: the next row needs its course, and the other
    // fields a layout uses are stored again. A failed write shows in the state of the stream,
    // which ConvertCsvToInm checks.
    void Write()
    {
        out.write(reinterpret_cast<const char*>(frame.data()), InmFrame::Size);
        ++written;
    }

    VCsvLayout layout;
    // Borrowed: the stream must outlive the converter.
    std::ofstream& out;
    VFrame frame;
    // Counts frames handed to the stream; for the trolley it stays 0 until Finish.
    std::uint64_t written = 0;
    std::vector<VFrame> kept;
    std::vector<double> trolleyCoords;
    double trolleyWay = 0;
};

// The frames of the rows of the file after its title line, written to the stream; their number.
std::uint64_t ConvertRows(VFileLines& in, const std::wstring& csvPath, VCsvLayout layout, std::ofstream& output)
{
    const VLayoutRules& rules = RulesOf(layout);
    VCsvConverter converter(layout, output);
    std::string line;
    in.Next(line);
    std::vector<double> numbers;
    for (std::uint64_t lineNumber = 2; in.Next(line); ++lineNumber)
    {
        // Without this a file with Windows line ends would carry the '\r' into its last field,
        // which in a nine-field Vniizht line is one of the numbers.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::vector<std::string> fields = SplitFields(line, rules.separators);
        // Short and empty lines are passed over for every layout, including the one that stops at
        // a bad number.
        if (fields.size() < rules.minFields)
            continue;
        // Reset for each line, so a number from an earlier row cannot slip into a column this row
        // does not parse.
        numbers.assign(fields.size(), std::numeric_limits<double>::quiet_NaN());
        bool parsed = true;
        for (std::size_t column : rules.numericColumns)
        {
            const std::optional<double> value = ParseNumber<double>(fields[column]);
            if (!value && rules.stopOnBadNumber)
                throw VSIMPLE_EXCEPTION(L"Ошибка преобразования числа", L"строка " + std::to_wstring(lineNumber) +
                                                                            L", поле " + std::to_wstring(column) +
                                                                            L": \"" + StringToWString(fields[column]) +
                                                                            L"\"");
            if (!value)
            {
                parsed = false;
                break;
            }
            numbers[column] = *value;
        }
        if (parsed)
            converter.AddRow(fields, numbers);
    }
    // Tells a read failure from the end of the file. It stands before Finish, so a broken read
    // throws before the trolley's frames are written.
    if (!in.ReadToEnd())
        throw VSIMPLE_EXCEPTION(L"Не удалось прочитать файл", csvPath);
    return converter.Finish();
}
} // namespace

std::wstring InmPathOf(const std::wstring& csvPath)
{
    // Replaces only the last extension and keeps the folder: "run.1.csv" becomes "run.1.inm".
    return platform::ToWide(platform::ToPath(csvPath).replace_extension("inm"));
}

std::uint64_t ConvertCsvToInm(const std::wstring& csvPath, VCsvLayout layout)
{
    // The source is opened before the replacement starts, so a CSV that cannot be opened throws
    // before an output file is begun.
    VFileLines in(platform::ToPath(csvPath));
    if (!in.IsOpen())
        throw VSIMPLE_EXCEPTION(L"Не удалось открыть файл", csvPath);
    std::uint64_t frames = 0;
    ReplaceWholeFile(InmPathOf(csvPath),
                     [&](const std::filesystem::path& temporary)
                     {
                         std::ofstream output(temporary, std::ios::binary | std::ios::trunc);
                         frames = ConvertRows(in, csvPath, layout, output);
                         // Closed explicitly because the last buffered bytes are written here and
                         // may fail. The state after closing covers the earlier writes too, and it
                         // is what ReplaceWholeFile gets as the result.
                         output.close();
                         return !output.fail();
                     });
    return frames;
}

bool ConvertCsvToInmCommand(wxWindow* parent, VCsvLayout layout)
{
    // Set as the last step, so it stays false when the dialog is cancelled or the conversion
    // throws.
    bool written = false;
    ShowingErrors(parent,
                  [&]
                  {
                      const std::wstring csv =
                          AskOpenPath(parent, L"Выберите файл CSV", std::wstring(), L"Файл CSV (*.csv)|*.csv");
                      if (csv.empty())
                          return;
                      ConvertCsvToInm(csv, layout);
                      written = true;
                  });
    return written;
}

bool ShortWaveTestCommand(wxWindow* parent)
{
    bool written = false;
    ShowingErrors(parent,
                  [&]
                  {
                      const std::wstring csv =
                          AskOpenPath(parent, L"Выберите файл CSV", std::wstring(), L"Файл CSV (*.csv)|*.csv");
                      if (csv.empty())
                          return;
                      const VFileName source(csv);
                      const std::wstring page = AskSavePath(parent, L"Сохранить отчет...", source.GetPath(),
                                                            source.GetName() + L".html", L"Файлы html|*.html");
                      if (page.empty())
                          return;
                      // The report is written to the temporary path, and its success or failure is
                      // passed on to ReplaceWholeFile. The CSV is read from its own path, after
                      // both dialogs have been answered.
                      ReplaceWholeFile(page, [&](const std::filesystem::path& temporary)
                                       { return WriteWaveTableHtml(csv, platform::ToWide(temporary)); });
                      written = true;
                  });
    return written;
}
