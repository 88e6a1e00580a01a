/*
 * Prints a ride file's header and block table as text, and rebuilds corrupt rich points in a ride
 * before saving it. The report works on VMainFile: MakeBlockReport joins WriteHeader and one
 * WriteBlock per entry into a single string. The repair works on VDataSet: RepairRich alters the
 * channels in memory and marks them changed, and the save in RichRepairCommand follows it. Both
 * commands do their work in a lambda given to ShowingErrors and return a flag set as the lambda's
 * last act, so an early return or a throw leaves it false.
 */
#include "admin/commands/RideFileReports.h"

#include <cstring>
#include <sstream>

#include <wx/msgdlg.h>

#include "admin/commands/CommandSupport.h"
#include "baselib/geometry/RailwayFormulas.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/strlib/VException.h"
#include "c4flib/LittleEndian.h"
#include "c4flib/VMainFile.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/params/RideText.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/VMessageBox.h"

namespace H = VRideHeaderLayout;

namespace
{
const wchar_t* RideFilter = L"Файлы поездок(*.c4f)|*.c4f";
const wchar_t* OpenErrorTitle = L"Ошибка при открытии файла";

// Field offsets of the block header that the size correction names.
constexpr std::uint64_t StoredSizeField = 4;
constexpr std::uint64_t RawSizeField = 84;

// The header's text fields have a fixed size, and one that fills its whole field has no closing
// zero. strnlen stops at the zero or at the field's end, so the next field is never read into the
// text.
std::wstring HeaderText(const std::uint8_t* header, std::size_t offset, std::size_t size)
{
    const char* start = reinterpret_cast<const char*>(header + offset);
    return DecodeRideText(std::string(start, strnlen(start, size)));
}

void WriteHeader(std::wostream& out, const std::uint8_t* header)
{
    auto date = [&](std::size_t offset) { return le::DateTime(header + offset).FormatDot(VTimeKind::Seconds); };
    out << L"Дата поездки: " << date(H::StartTime) << L"\n";
    out << L"Дата создания файла: " << date(H::CreationTime) << L"\n";
    out << L"Дата изменения файла: " << date(H::UpdateTime) << L"\n";
    out << L"Число кадров: " << le::U32(header + H::FrameCount) << L"\n";
    // A zero code gives way to the 16-byte text field, so the line shows either the number or the
    // text, followed by the direction's name in brackets.
    const std::uint32_t direction = le::U32(header + H::DirectionCode);
    out << L"Направление: "
        << (direction != 0 ? std::to_wstring(direction) : HeaderText(header, H::DirectionCodeText, 16)) << L" ("
        << HeaderText(header, H::DirectionName, 256) << L")\n";
    // The way is stored twice, in 3 bytes and in 32. When the first 3 bytes agree, the long field
    // is the same name, perhaps continued: "123" beside "1234" prints "1234". When they differ, as
    // with "1" beside an empty long field, the short one is printed.
    const bool longWay = std::memcmp(header + H::WayText, header + H::WayName, 3) == 0;
    out << L"Путь: " << (longWay ? HeaderText(header, H::WayName, 32) : HeaderText(header, H::WayText, 3)) << L"\n";
    out << L"Перегон: " << HeaderText(header, H::StretchName, 256) << L"\n";
    out << L"Источник данных: " << HeaderText(header, H::DataSource, 256) << L"\n\n";
}

void WriteBlock(std::wostream& out, const VBlockEntry& entry)
{
    const VBlockHeader& block = entry.copy;
    out << GetParameterDisplayName(GetParameterIdByDataType(static_cast<std::int32_t>(block.GetDataType()))) << L" ("
        << block.GetDataType() << L")\n";
    // The entry's offset is that of the block header, so the data begin one header size later.
    // std::hex stays set on the stream, and without std::dec the sizes below would come out in
    // hexadecimal.
    out << L"Смещение 0x" << std::hex << entry.offset + VBlockHeader::Size << std::dec << L"\n";
    out << L"Размер блока: " << block.GetStoredLength() << L"\n";
    const std::uint64_t records = block.GetRecordCount();
    const std::uint64_t recordSize = block.GetRecordSize();
    if (records != 0)
        out << L"Количество записей: " << records << L"\n";
    if (recordSize != 0)
        out << L"Размер записи: " << recordSize << L"\n";
    // A block with neither records nor a record size has no element type to name and no size to
    // check. With only one of the two missing the type is still printed, and the size check below
    // is skipped.
    if (records == 0 && recordSize == 0)
    {
        out << L"\n";
        return;
    }
    if (block.HasFlag(VBlockFlag::MultiRecord))
        out << L"Тип данных: multidata\n";
    else
        out << L"Тип данных: " << GetDataTypeName(block.GetElementType()) << L"\n";
    // The stored length of a compressed block is its packed size and says nothing about the
    // records, so the uncompressed length is compared instead.
    const bool compressed = block.HasFlag(VBlockFlag::Compressed);
    const std::uint64_t data = compressed ? block.GetUncompressedLength() : block.GetStoredLength();
    const std::uint64_t expected = records * recordSize;
    if (records != 0 && recordSize != 0 && data != 0 && expected != data)
    {
        // The ratio shows how far the sizes disagree: 1000 records of 4 bytes expect 4000, and a
        // stated size of 2000 gives 2. The check for zero data above keeps this division defined.
        out << L"Ожидаемый размер блока: " << expected << L" ("
            << static_cast<double>(expected) / static_cast<double>(data) << L")\n";
        // The address is that of the size field in the block's own header, not of the data. For a
        // header at 0x100 it is 0x104 for a plain block and 0x154 for a compressed one; the sizes
        // of the example above print as 0x7d0 -> 0xfa0.
        out << L"Коррекция: 0x" << std::hex << data << L" -> 0x" << expected << L" по адресу 0x"
            << entry.offset + (compressed ? RawSizeField : StoredSizeField) << std::dec << L"\n";
    }
    out << L"\n";
}

} // namespace

// All text is made before Close, while the header and the entries still belong to an open file;
// the returned string no longer depends on it.
std::wstring MakeBlockReport(const std::wstring& path)
{
    VMainFile file;
    file.Open(path, VFileOpenMode::Read);
    std::wostringstream out;
    WriteHeader(out, file.GetUserHeader());
    for (std::size_t i = 0; i < file.GetBlockCount(); ++i)
        WriteBlock(out, *file.GetEntry(i));
    file.Close();
    return out.str();
}

std::uint64_t RepairRich(VDataSet& ride)
{
    // A lost rail or fault flag is neither repaired nor written over.
    ride.RequireInputs({PRM_RICH_LEFT, PRM_RICH_RIGHT, PRM_CURV, PRM_CORRUPT});
    // Point by point, left before right, as the right repair takes the left value as it now stands.
    std::uint64_t repaired = 0;
    // One rail is enough to go on. With neither loaded nothing is marked changed and the count is
    // 0.
    const bool left = ride.IsLoaded(PRM_RICH_LEFT);
    const bool right = ride.IsLoaded(PRM_RICH_RIGHT);
    if (!left && !right)
        return 0;
    VParameter* leftRail = left ? &ride.GetParameter(PRM_RICH_LEFT) : nullptr;
    VParameter* rightRail = right ? &ride.GetParameter(PRM_RICH_RIGHT) : nullptr;
    const std::uint64_t n = ride.GetFrameCount();
    for (std::uint64_t i = 0; i < n; ++i)
    {
        // A channel may hold fewer points than the ride has frames; a frame past its end counts as
        // not corrupt there.
        const bool leftCorrupt = leftRail != nullptr && i < leftRail->GetCount() && leftRail->IsCorrupt(i);
        const bool rightCorrupt = rightRail != nullptr && i < rightRail->GetCount() && rightRail->IsCorrupt(i);
        if (!leftCorrupt && !rightCorrupt)
            continue;
        // CURV is read only for a frame that needs repair, so a ride without corrupt points asks
        // nothing of it.
        const double curvature = ApplyScale07134(ride.GetParameter(PRM_CURV).GetItem(i));
        if (leftCorrupt)
        {
            // With both rails corrupt the right value cannot be used, so the left takes the scaled
            // curvature alone; otherwise it takes the mean, as 20 on the right and a curvature of
            // 10 give 15.
            leftRail->GetItem(i) =
                static_cast<float>(rightCorrupt ? curvature : (rightRail->GetItem(i) + curvature) * 0.5);
            leftRail->SetCorrupt(i, false);
            ride.MarkChanged(PRM_RICH_LEFT);
        }
        if (rightCorrupt)
        {
            // If the left was corrupt too, it already equals the curvature here, and the mean
            // gives the right rail that same value.
            rightRail->GetItem(i) = static_cast<float>((leftRail->GetItem(i) + curvature) * 0.5);
            rightRail->SetCorrupt(i, false);
            ride.MarkChanged(PRM_RICH_RIGHT);
        }
        // The corrupt marks are kept under a parameter of their own, so clearing one has to mark
        // that as changed besides the channel.
        ride.MarkChanged(PRM_CORRUPT);
        // Counts frames, not rails: a frame with both rails repaired adds 1.
        ++repaired;
    }
    return repaired;
}

bool BlockReportCommand(wxWindow* parent, const std::wstring& dataFolder)
{
    bool shown = false;
    ShowingErrors(parent,
                  [&]
                  {
                      const std::wstring path = AskOpenPath(parent, L"Открыть", dataFolder, RideFilter);
                      if (path.empty())
                          return;
                      std::wstring report;
                      try
                      {
                          // The whole report is built inside the try, so a VException from reading
                          // the header or blocks is shown under the opening title as well.
                          report = MakeBlockReport(path);
                      }
                      catch (const VException& error)
                      {
                          VMessageBox(error.GetFullText(), OpenErrorTitle, wxOK | wxICON_ERROR, parent);
                          return;
                      }
                      VMessageBox(report, path, wxOK, parent);
                      shown = true;
                  });
    return shown;
}

bool RichRepairCommand(wxWindow* parent, const std::wstring& dataFolder)
{
    bool saved = false;
    ShowingErrors(parent,
                  [&]
                  {
                      const std::wstring path = AskOpenPath(parent, L"Открыть", dataFolder, RideFilter);
                      if (path.empty())
                          return;
                      VDataSet ride;
                      try
                      {
                          ride.Open(path, VFileOpenMode::Read);
                      }
                      catch (const VException& error)
                      {
                          VMessageBox(error.GetFullText(), OpenErrorTitle, wxOK | wxICON_ERROR, parent);
                          return;
                      }
                      // The count is not used: a ride without corrupt points is also saved and
                      // reported as true.
                      RepairRich(ride);
                      // A failed save is thrown to leave the lambda before the log line and the
                      // flag, so neither can claim a repair that did not reach the file.
                      if (!ride.Save(L""))
                          throw VSIMPLE_EXCEPTION(MakeSaveErrorText(path), ride.GetLastError());
                      ride.CloseFile();
                      GetProgramLog().Write(VLogRecord(L"Рихтовка исправлена", LogLevelDebug));
                      saved = true;
                  });
    return saved;
}
