// The scan of the ride-file information dialog: the ride read once as a data set and once as a bare block file,
// written as the lines of the tree.

#include "baselib/strlib/RussianCounts.h"
#include "baselib/log/WriteLog.h"
#include "uilib/dialogs/VFileInfoDialog.h"

#include <iomanip>
#include <locale>
#include <memory>
#include <numbers>
#include <sstream>

#include <wx/button.h>
#include <wx/treectrl.h>

#include "baselib/log/VProgramLog.h"
#include "baselib/progress/VProgressInterface.h"
#include "baselib/strlib/VException.h"
#include "baselib/tagtree/VTagTree.h"
#include "baselib/types/Directions.h"
#include "baselib/types/VWayCoord.h"
#include "c4flib/VBlockHeader.h"
#include "c4flib/VDataBlock.h"
#include "c4flib/VMainFile.h"
#include "c4flib/VTagTreeBlock.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/overstep/KmInstruction.h"
#include "calclib/params/VHistory.h"
#include "uilib/common/VProgressWindow.h"

namespace
{
// The classic locale keeps the decimal separator a period and adds no thousands grouping, whatever
// locale the program runs under. Fixed notation keeps large coordinates out of exponent form:
// 1234567.8 with 0 decimals gives "1234568".
std::wstring Fixed(double value, int decimals)
{
    std::wostringstream out;
    out.imbue(std::locale::classic());
    out << std::fixed << std::setprecision(decimals) << value;
    return out.str();
}

// Gives lowercase digits without a prefix, so the caller writes the "0x" itself: 255 becomes "ff".
std::wstring Hex(std::uint64_t value)
{
    std::wostringstream out;
    out << std::hex << value;
    return out.str();
}

std::wstring Stamp(const VDateTime& time)
{
    return time.FormatDot(VTimeKind::Seconds);
}

// The stored byte is read as signed, so 255 is shown as -1 and gets the undefined name, as does
// any value but 0, 1 and 2. The names carry the closing bracket because the return line writes
// just the opening one.
std::wstring DirectionTypeText(std::uint8_t stored)
{
    const auto type = static_cast<std::int8_t>(stored);
    const wchar_t* name = type == 0 ? L"Направление)" : type == 1 ? L"Станция)" : type == 2 ? L"Парк)" : L"Не определен)";
    return L"Тип направления: " + std::to_wstring(type) + L" (" + name;
}

wxTreeItemId Add(wxTreeCtrl& tree, const wxTreeItemId& parent, const std::wstring& text)
{
    return tree.AppendItem(parent, wxString(text));
}

// The first and the last value of a loaded series of frames.
template <class Series> std::pair<double, double> Ends(const Series& series)
{
    // An empty series has no last index to read, so it yields 0 and 0. AddExtraLines counts on
    // this pair to recognise a counter without values.
    if (series.GetCount() == 0)
        return {0, 0};
    return {static_cast<double>(series.GetItem(0)), static_cast<double>(series.GetItem(series.GetCount() - 1))};
}

// Writes the main lines directly under the root, in the order in which they are to be read.
// Optional parameters are loaded before their accessors are used, and a line whose parameter does
// not load is left out or shortened. The ride is not const because loading changes it.
void AddRideLines(wxTreeCtrl& tree, const wxTreeItemId& root, VDataSet& ride, const VFileName& file)
{
    // Integer division rounds down to whole units of 1048576 bytes: a file of 5000000 bytes shows
    // 4, and one smaller than a unit shows 0.
    Add(tree, root, L"Размер файла на диске: " + std::to_wstring(file.GetFileSize() / 1048576) + L" Мб");
    if (ride.IsStationRide())
    {
        Add(tree, root, L"Станция: " + ride.GetDirectionName() + L" (" + ride.GetStationCodeText() + L")");
        Add(tree, root, L"Парк: " + ride.GetStretchName());
        Add(tree, root, L"Путь: " + ride.GetWayName());
    }
    else
    {
        Add(tree, root, L"Направление/путь: " + ride.GetDirectionCodeText() + L"-" + ride.GetWayName() + L" (" +
                            ride.GetDirectionName() + L")");
        Add(tree, root, L"Перегон: " + ride.GetStretchName());
    }
    const std::uint32_t frames = ride.GetHeaderFrameCount();
    const std::wstring bounds = L"Границы поездки: " + FormatWaySection(ride.GetRideBounds());
    // The length in brackets needs both a loaded coordinate and at least one frame; without them
    // the bounds are still shown, but alone.
    if (ride.Load(PRM_ABS_COORD) && frames > 0)
    {
        // The span is in metres, and the decimal is dropped once it exceeds 100 km: 45678 gives
        // "45.7", 100000 still gives "100.0", and 123456 gives "123".
        const double length = ride.GetAbsCoordSpan();
        Add(tree, root, bounds + L" [" + Fixed(length / 1000, length > 100000 ? 0 : 1) + L" км]");
    }
    else
        Add(tree, root, bounds);
    // The text "0" stands for a road that was not given, so it is replaced by words instead of
    // being shown as a number.
    const std::wstring road = ride.GetRoadNumberText();
    Add(tree, root, road == L"0" ? L"Номер дороги: не указан" : L"Номер дороги: " + road);
    // The result is kept because two separated groups of lines depend on it: the car and crew
    // here, and the program version, vendor and model at the end.
    const bool addon = ride.Load(PRM_HEADER_ADDON);
    if (addon)
    {
        std::wstring car = ride.GetCarName();
        // The separator appears only when a car name precedes the board number: name "A" with
        // number 12 gives "A :: борт.номер 12", an empty name gives "борт.номер 12". One operand
        // has to be a std::wstring, since two character pointers cannot be added.
        if (!ride.GetBoardNumber().empty())
            car += (car.empty() ? L"" : L" :: ") + std::wstring(L"борт.номер ") + ride.GetBoardNumber();
        if (!car.empty())
            Add(tree, root, L"ВПС: " + car);
        if (!ride.GetShiftChief().empty())
            Add(tree, root, L"Начальник смены: " + ride.GetShiftChief());
        if (!ride.GetCrewNames().empty())
            Add(tree, root, L"Сопровождающие: " + ride.GetCrewNames());
    }
    Add(tree, root, L"Направление движения: " + CoordDirectionText(static_cast<std::int8_t>(ride.GetMoveDirection())));
    if (ride.GetCarOrientation() != 0)
        Add(tree, root, L"Ориентация вагона (знак скорости): " + MoveDirectionText(ride.GetCarOrientation()));
    Add(tree, root, L"Тип проезда: " + RideKindText(ride.GetRideType()));
    Add(tree, root, L"Источник данных: " + ride.GetDataSourceText());
    Add(tree, root, L"Время начала поездки: " + Stamp(ride.GetRideDate()));
    // This is a frame index, not a time. Zero means there is no change of date to show, and an
    // index at or past the end of the coordinate series is rejected before GetItem uses it. The
    // frame's absolute coordinate is then turned into a way coordinate for the text.
    const std::uint64_t dateChange = ride.GetDateChangeIndex();
    if (dateChange != 0 && ride.Load(PRM_ABS_COORD) && dateChange < ride.GetAbsCoord().GetCount())
        Add(tree, root, L"Точка смены даты: " +
                            KmPosText(ride.GetAprinfo().GetWayCoord(ride.GetAbsCoord().GetItem(dateChange))));
    Add(tree, root, L"Время создания файла: " + Stamp(ride.GetFileCreationTime()));
    Add(tree, root, L"Время обновления файла: " + Stamp(ride.GetFileUpdateTime()));
    // The instruction is taken from the overstep correction list, so the line depends on that list
    // having loaded.
    if (ride.Load(PRM_OVRS3))
        Add(tree, root, L"Инструкция по расшифровке: " +
                            GetInstructionName(ride.GetOverstepCorrectionList().GetInstruction()));
    if (addon)
    {
        Add(tree, root, L"Файл записан в программе версии: " + ride.GetHeaderAddonText());
        if (!ride.GetCarVendor().empty())
            Add(tree, root, L"Производитель вагона: " + ride.GetCarVendor());
        if (!ride.GetCarModel().empty())
            Add(tree, root, L"Модель вагона: " + ride.GetCarModel());
    }
}

// Adds the technical details under their own group. Identifiers, start point and counters that
// carry no value are mostly left out, so the number of lines varies from file to file.
void AddExtraLines(wxTreeCtrl& tree, const wxTreeItemId& group, VDataSet& ride)
{
    if (!ride.IsStationRide())
        Add(tree, group, DirectionTypeText(ride.GetDirectionType()));
    if (!ride.GetMachineId().empty())
        Add(tree, group, L"Код машины: " + ride.GetMachineId());
    Add(tree, group, L"GUID/ID фрагмента: " + ride.GetSessionId() + L" : " + ride.GetFragmentGuid());
    // The angles are stored in radians and shown in degrees: 1 radian becomes 57.29578. A pair of
    // exact zeros counts as no position, while a single nonzero value is enough for the line to
    // appear.
    const double latitude = ride.GetStartLatitude();
    const double longitude = ride.GetStartLongitude();
    if (latitude != 0 || longitude != 0)
        Add(tree, group, L"Точка старта поездки: широта " + Fixed(latitude * 180 / std::numbers::pi, 5) +
                             L", долгота " + Fixed(longitude * 180 / std::numbers::pi, 5));
    const std::uint32_t frames = ride.GetHeaderFrameCount();
    Add(tree, group, L"Количество кадров: " + std::to_wstring(static_cast<std::int32_t>(frames)));
    if (frames > 0 && ride.Load(PRM_ABS_COORD))
    {
        const auto [first, last] = Ends(ride.GetAbsCoord());
        Add(tree, group, L"Границы поездки в абс. координатах: " + Fixed(first, 0) + L" - " + Fixed(last, 0));
        Add(tree, group, L"Длина поездки: " + Fixed(ride.GetAbsCoordSpan(), 0) + L" м");
        Add(tree, group, L"Шаг измерений (см): " + ride.GetAbsCoord().GetStepStatisticsText());
    }
    // Shares the checks for the three counters: without frames, or when the parameter does not
    // load, no line is added. The last argument tells whether a range of 0 - 0 is to be hidden.
    const auto counterLine = [&](std::int32_t code, const wchar_t* label, bool needsValue)
    {
        if (frames == 0 || !ride.Load(code))
            return;
        const auto [first, last] = Ends(ride.GetUlongParameter(code));
        // Both ends must be zero for the line to be dropped; a counter running from 0 to 500 is
        // still shown. The system coordinate passes false, so its 0 - 0 is written.
        if (needsValue && first == 0 && last == 0)
            return;
        Add(tree, group, label + Fixed(first, 0) + L" - " + Fixed(last, 0));
    };
    counterLine(PRM_DPP, L"Границы поездки по ДПП: ", true);
    counterLine(PRM_PPR_DPP, L"Границы поездки по ДПП ППР: ", true);
    counterLine(PRM_RA_SYSCOORD, L"Границы поездки по системной координате: ", false);
    if (!ride.GetDfxPath().empty())
        Add(tree, group, L"Путь к файлу DFX: " + ride.GetDfxPath());
}

// The record count of a MultiData block: from its header, else from the tag tree of the whole block.
void AddMultiDataCount(wxTreeCtrl& tree, const wxTreeItemId& item, VDataBlock& block, const VBlockEntry* entry)
{
    WriteLog(LogLevelDebug, L"Тип данных: MultiData [" + std::to_wstring(block.GetRecordCount()) + L" элементов]");
    Add(tree, item, L"Тип данных: MultiData");
    // This is a different count from GetRecordCount, which goes just to the log. Zero here means
    // that the header does not give the number, and the records have to be counted.
    std::uint64_t count = block.GetMultiRecordCount();
    if (count != 0)
        WriteLog(LogLevelDebug, L"Количество записей MultiData указано в заголовке");
    else
    {
        WriteLog(LogLevelDebug, L"Сканирование блока MultiData");
        VTagTree records;
        // The whole payload is read only on this path, as that costs far more than the header.
        // Deserialize runs only if the read succeeded; if either fails, the count stays zero.
        if (block.Read(entry, VPayloadUse::Copy) && VTagTreeBlock::Deserialize(records, block))
        {
            WriteLog(LogLevelDebug, L"Блок загружен");
            // A negative count is raised to 0 before it becomes unsigned; otherwise -1 would turn
            // into 18446744073709551615 and be shown as a real number.
            count = static_cast<std::uint64_t>(std::max<std::int64_t>(0, records.GetRecordCount()));
        }
    }
    // Zero after both attempts means unknown, so the tree keeps the type line without a count
    // instead of claiming that there are no records.
    if (count == 0)
    {
        WriteLog(LogLevelDebug, L"Количество записей MultiData не определено");
        return;
    }
    WriteLog(LogLevelDebug, L"Количество записей: " + std::to_wstring(count));
    Add(tree, item, L"Количество записей: " + std::to_wstring(count));
}

// The lines of one block whose header was read.
void AddBlockLines(wxTreeCtrl& tree, const wxTreeItemId& item, VDataBlock& block, const VBlockEntry* entry)
{
    // 64-bit: a file over 4 GiB has blocks past what 32 bits count.
    const std::uint64_t offset = entry->offset + VBlockHeader::Size;
    Add(tree, item, L"Смещение в файле: 0x" + Hex(offset) + L" (" + std::to_wstring(offset) + L")");
    Add(tree, item, L"Код параметра: " + std::to_wstring(static_cast<std::uint32_t>(block.GetDataType())));
    // The block buffer stands the time of the scan in for a stamp the header lacks; that is not shown as a date.
    const std::uint32_t flags = block.GetFlags();
    // A stamp counts as present only when its flag is set and its value is not null; both dates
    // below rely on this.
    const bool created = (flags & VBlockFlag::CreationTime) != 0 && !block.GetCreationTime().IsNull();
    const bool changed = (flags & VBlockFlag::ChangeTime) != 0 && !block.GetChangeTime().IsNull();
    Add(tree, item, L"Дата создания блока: " + (created ? Stamp(block.GetCreationTime()) : L"не указана"));
    // The stamps are compared to the minute, so 10:15:02 and 10:15:40 give no second line, while
    // 10:15:59 and 10:16:01 do. A block without a creation date shows its change date regardless.
    if (changed && (!created || block.GetChangeTime().FormatDot(VTimeKind::Minutes) !=
                                    block.GetCreationTime().FormatDot(VTimeKind::Minutes)))
        Add(tree, item, L"Дата изменения блока: " + Stamp(block.GetChangeTime()));
    if (block.GetProgramVersion().empty())
        WriteLog(LogLevelDebug, L"Версия ПМО не определена");
    else
    {
        WriteLog(LogLevelDebug, L"Версия ПМО: " + block.GetProgramVersion());
        Add(tree, item, L"Версия ПМО: " + block.GetProgramVersion());
    }
    if (block.GetRecordSize() != 0)
        Add(tree, item, L"Размер записи: " + ByteCountText(block.GetRecordSize()));
    const std::uint64_t full = block.GetDataLength();
    WriteLog(LogLevelDebug, L"Полный размер данных: " + ByteCountText(full));
    Add(tree, item, L"Полный размер данных: " + ByteCountText(full));
    if ((flags & VBlockFlag::Compressed) != 0)
    {
        // The percentage multiplies before it divides, because stored / full in integers would be
        // 0 for any block that shrank. It rounds down: 999 of 1000 bytes gives 99%.
        const std::uint64_t stored = block.GetStoredLength();
        // A block without data has no share to show.
        const std::wstring share = full == 0 ? L"" : L" [" + std::to_wstring(stored * 100 / full) + L"%]";
        Add(tree, item, L"Размер на диске: " + ByteCountText(stored) + share);
        Add(tree, item, block.GetAlgorithm() == 1 ? L"Алгоритм архивации: zstd" : L"Алгоритм архивации: не указан");
    }
    Add(tree, item, L"Версия записи: " + std::to_wstring(block.GetRecordVersion()));
    // Such a block gets its count from AddMultiDataCount, so the function ends here and skips the
    // element type and plain record count below.
    if ((flags & VBlockFlag::MultiRecord) != 0)
    {
        AddMultiDataCount(tree, item, block, entry);
        return;
    }
    const std::wstring type = L"Тип данных: " + GetDataTypeName(static_cast<std::uint32_t>(block.GetElementType()));
    WriteLog(LogLevelDebug, type);
    Add(tree, item, type);
    if (block.GetRecordCount() == 0)
    {
        WriteLog(LogLevelDebug, L"Количество записей неопределено");
        return;
    }
    WriteLog(LogLevelDebug, L"Количество записей: " + std::to_wstring(block.GetRecordCount()));
    Add(tree, item, L"Количество записей: " + std::to_wstring(block.GetRecordCount()));
}

// Adds one item per block whose header can be read, in the order of the file. The others go to the
// program log, so the group can hold fewer items than the total in its title.
void AddBlocks(wxTreeCtrl& tree, const wxTreeItemId& group, VMainFile& blocks, VProgressInterface& progress)
{
    progress.SetRange(0, static_cast<unsigned>(blocks.GetBlockCount()));
    for (std::size_t i = 0; i < blocks.GetBlockCount(); ++i)
    {
        // Declared outside the try because the handler replaces it and the code after both paths
        // uses it.
        const VBlockEntry* entry = nullptr;
        try
        {
            entry = blocks.GetBlock(i);
        }
        catch (const VException&)
        {
            // A block cut short by the end of the file is named as one that does not load.
            entry = blocks.GetEntry(i);
        }
        // A new buffer for each pass keeps values of the previous block from showing up under this
        // one.
        VDataBlock block;
        if (!block.ReadHeader(entry))
        {
            // The header was not read into the block, so the type for the message comes from the
            // copy held in the entry.
            const auto type = static_cast<std::int32_t>(entry->copy.GetDataType());
            GetProgramLog().Write(VLogRecord(L"Не удалось загрузить блок данных с типом " + std::to_wstring(type) +
                                                 L" (" + GetParameterDisplayName(GetParameterIdByDataType(type)) + L")",
                                             LogLevelError));
        }
        else
        {
            const std::wstring& name = GetParameterDisplayName(GetParameterIdByDataType(block.GetDataType()));
            progress.SetMessage(0, name);
            WriteLog(LogLevelDebug, name);
            AddBlockLines(tree, Add(tree, group, name), block, entry);
        }
        // Steps for failed blocks too, so that the steps add up to the range set from the block
        // count.
        progress.Step(0);
    }
}

// Expects the options parameter to be loaded already, which ScanFile checks. Three values are
// picked out by key for the car; the complete options text then follows line by line, those keys
// included if the text holds them.
void AddCarAndSettings(wxTreeCtrl& tree, const wxTreeItemId& root, VDataSet& ride)
{
    const wxTreeItemId car = Add(tree, root, L"Вагон");
    Add(tree, car, L"Номер вагона: " + ride.GetOptionValueText(L"VPS"));
    Add(tree, car, L"Бортовой номер: " + ride.GetOptionValueText(L"VPS_NUMBER"));
    Add(tree, car, L"Код в ЕКАСУИ: " + ride.GetOptionValueText(L"VPS_EKASUI"));
    const wxTreeItemId settings = Add(tree, root, L"Настройки");
    std::wistringstream text(ride.GetOptionsText().text);
    for (std::wstring line; std::getline(text, line);)
    {
        // getline cuts at the line feed only, so text with Windows line ends would keep a carriage
        // return in the item. Blank lines stay as empty items.
        if (!line.empty() && line.back() == L'\r')
            line.pop_back();
        Add(tree, settings, line);
    }
}

// A list that loads but holds nothing does not count. The search stops at the first list with
// items, so the codes after it are not loaded here.
bool AnyListLoaded(VDataSet& ride, std::initializer_list<std::int32_t> codes)
{
    for (std::int32_t code : codes)
        if (ride.Load(code) && ride.GetZazorList(code).GetCount() > 0)
            return true;
    return false;
}
} // namespace

bool VFileInfoDialog::ScanFile(const VFileName& scanned)
{
    file = scanned;
    // The owning pointer removes the progress window on every way out, including an exception from
    // opening the file.
    std::unique_ptr<VProgressInterface> progress(
        CreateProgressWindow(1, L"Сканирование файла: " + scanned.GetName(), false));
    progress->SetMessage(0, L"Подготовка файла");
    const auto blocks = std::make_shared<VMainFile>();
    // The file is opened twice for reading: the block file gives the raw headers and offsets, the
    // data set the interpreted ride values.
    blocks->Open(scanned.GetFullName(), VFileOpenMode::Read);
    const auto ride = std::make_shared<VDataSet>();
    ride->Open(scanned.GetFullName(), VFileOpenMode::Read);

    // The old tree is cleared only after both opens have succeeded; moving this up would leave an
    // empty tree when the file cannot be opened.
    tree->DeleteAllItems();
    const wxTreeItemId root = tree->AddRoot(wxString(scanned.GetFullName()));
    stationRide = ride->IsStationRide();
    AddRideLines(*tree, root, *ride, scanned);
    AddExtraLines(*tree, Add(*tree, root, L"Дополнительные параметры поездки"), *ride);
    AddBlocks(*tree,
              Add(*tree, root, L"Измеренные параметры (всего записей: " + std::to_wstring(blocks->GetBlockCount()) +
                                  L")"),
              *blocks, *progress);
    if (ride->Load(PRM_OPTIONS))
        AddCarAndSettings(*tree, root, *ride);
    // The history is a local copy, so loading from the block file does not alter the one in the
    // ride. That load has to precede the title, which shows the number of entries.
    ride->Load(PRM_HISTORY);
    VHistory history = ride->GetHistory();
    history.Load(*blocks);
    const wxTreeItemId operations =
        Add(*tree, root, L"История операций (записей: " + std::to_wstring(history.GetCount()) + L")");
    for (std::uint64_t i = 0; i < history.GetCount(); ++i)
        Add(*tree, operations, Stamp(history.GetItem(i).time) + L" - " + history.GetItem(i).text);
    tree->Expand(root);

    const bool lsf = (ride->Load(PRM_LSF_INDEX_LEFT) && ride->Load(PRM_LSF_NAME_RIGHT)) ||
                     (ride->Load(PRM_LSF_INDEX_RIGHT) && ride->Load(PRM_LSF_NAME_LEFT));
    // These checks load parameters from the ride, so they must run before it is closed; their
    // results are kept in plain flags for EnableByData.
    const bool systemCoordinate = ride->Load(PRM_RA_SYSCOORD);
    const bool gaps = AnyListLoaded(*ride, {PRM_ZAZOR_LEFT, PRM_ZAZOR_RIGHT, PRM_MAG_ZAZOR_LEFT, PRM_MAG_ZAZOR_RIGHT,
                                            PRM_PPR_ZAZOR_LEFT, PRM_PPR_ZAZOR_RIGHT, PRM_RA_ZAZOR_LEFT,
                                            PRM_RA_ZAZOR_RIGHT});
    const bool railLengths = AnyListLoaded(*ride, {PRM_RAIL_LEN_LEFT, PRM_RAIL_LEN_RIGHT});
    const bool oversteps = ride->Load(PRM_OVRS3);
    const bool odometers = ride->Load(PRM_DPP) && ride->Load(PRM_PPR_DPP);
    // The section is filled while the ride is still open, and the caller can read it after the
    // scan through GetWaySection.
    waySection = VWayDescriptor{ride->GetDirectionCodeText(), ride->GetWayName(), ride->GetRideBounds(), 0, false};
    if (ride->IsOpen())
        ride->Close();
    EnableByData(lsf, systemCoordinate, gaps, railLengths, oversteps, odometers);
    return true;
}

// Sets the buttons both ways, so a rescan can also disable a command whose data is gone. The
// buttons must exist before the first scan, because GetButton throws for an index that is not
// there.
void VFileInfoDialog::EnableByData(bool lsf, bool systemCoordinate, bool gaps, bool railLengths, bool oversteps,
                                   bool odometers)
{
    // Either data source is enough, but all five import commands must be given: with one of them
    // empty the button stays disabled even for a suitable file.
    GetButton(ID_IMPORT_MEASUREMENTS)->Enable((lsf || systemCoordinate) && commands.HasImports());
    // Needs the system coordinate and a non-empty gap list together. No command is checked here,
    // unlike for the two correction buttons.
    GetButton(ID_AVIKON_PICTURES)->Enable(systemCoordinate && gaps);
    GetButton(ID_COMPLEX_JOINTS)->Enable(gaps);
    GetButton(ID_CORRECT_GAPS)->Enable((gaps || railLengths) && commands.correctGaps);
    GetButton(ID_CORRECT_OVERSTEPS)->Enable(oversteps && commands.correctOversteps);
    GetButton(ID_CAMERAS)->Enable(odometers);
}
