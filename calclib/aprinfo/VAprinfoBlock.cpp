// The a-priori data block of a ride file: recognising its three forms, the version-2 list form, and
// writing the tag form.

#include "baselib/strlib/RussianCounts.h"
#include "calclib/aprinfo/VAprinfo.h"

#include "baselib/strlib/VException.h"
#include "baselib/tagtree/VTagTree.h"
#include "c4flib/VBaseDataFile.h"
#include "c4flib/VDataBlock.h"
#include "c4flib/VTagTreeBlock.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/aprinfo/records/VAprinfoBinaryArchives.h"
#include "calclib/aprinfo/records/VAprinfoLog.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <sstream>
#include <string_view>

namespace
{

constexpr char BLOCK_SIGNATURE[8] = {'A', 'P', 'R', 'I', 'N', 'F', 'O', ' '};
constexpr std::uint64_t PAYLOAD_START = 12;

constexpr std::uint32_t SECTION_END = 0xAB04CEFA;
constexpr std::uint32_t SECTION_MAIN_WAY_HEADER = 0x0AC7FF29;
constexpr std::uint32_t SECTION_STATION_WAY_HEADER = 0x0AC7FF32;
constexpr std::uint32_t SECTION_CHECK_SECTIONS = 0x0AC7FF18;
constexpr std::uint32_t SECTION_PICKETS = 0x0AC7FF31;

std::wstring Hex(std::uint64_t value)
{
    std::wostringstream text;
    text << std::hex << value;
    return text.str();
}

// The stored picket list attached to the kilometres of the same number, with the pickets' first metres
// running on from the kilometre's.
void AttachPickets(VAprinfoParameter<VAprinfoKmRecord>& kmList, const VAprinfoParameter<VAprinfoPkRecord>& pickets)
{
    if (kmList.GetCount() > 0 && pickets.GetCount() == 0)
    {
        LogAprinfo(VAprinfoLogLevel::Warning, L"Таблицы пикетов на километрах заполнены значениями по умолчанию");
        return;
    }
    // Kilometres of one number get the same pickets; they are grouped so that the work stays linear in
    // the records whatever a block holds.
    std::vector<VAprinfoKmRecord>& kms = kmList.GetRecords();
    std::map<std::int32_t, std::vector<std::size_t>> byNumber;
    for (std::size_t i = 0; i < kms.size(); ++i)
        byNumber[kms[i].km].push_back(i);
    std::map<std::int32_t, std::size_t> attached;
    for (const VAprinfoPkRecord& picket : pickets.GetRecords())
    {
        const auto group = byNumber.find(picket.km);
        if (group == byNumber.end() || attached[picket.km]++ >= VAprinfoKmRecord::MAX_PICKETS)
            continue;
        for (std::size_t i : group->second)
            kms[i].pk.push_back(picket);
    }
    for (VAprinfoKmRecord& km : kms)
    {
        for (std::size_t i = 0; i < km.pk.size(); ++i)
            km.pk[i].start_m = i == 0 ? km.start_m : km.pk[i - 1].start_m + km.pk[i - 1].len;
    }
}

// Level curves of more than three marks begin and end at level 0.
void ZeroLevelCurveEnds(VAprinfoCurveSet& set)
{
    for (VAprinfoLevelCurve& curve : set.curveLevelList.GetRecords())
    {
        if (curve.isThere != 0 && curve.label.size() > 3)
        {
            curve.label.front().value = 0;
            curve.label.back().value = 0;
        }
    }
}

// Each check section gives a gauge and a level control area over its range.
void ConvertCheckSections(std::map<std::int32_t, VAprinfoParameter<VAprinfoControlAreaRecord>>& checkSections,
                          const VAprinfoParameter<VAprinfoCheckSectionRecord>& sections)
{
    VAprinfoParameter<VAprinfoControlAreaRecord>& width = checkSections[CHECK_SECTION_WIDTH];
    VAprinfoParameter<VAprinfoControlAreaRecord>& level = checkSections[CHECK_SECTION_LEVEL];
    for (const VAprinfoCheckSectionRecord& section : sections.GetRecords())
    {
        VAprinfoControlAreaRecord area;
        area.base = section.base;
        area.end = section.end;
        area.isThere = section.isThere;
        area.mo = section.mo_width;
        area.sko = section.sko_width;
        width.Add(area);
        area.mo = section.mo_level;
        area.sko = section.sko_level;
        level.Add(area);
    }
    width.SetDefault(false);
    level.SetDefault(false);
}

// The lists of a version-2 block that are not the container's own: pickets go to their kilometres and
// check sections become control areas once read.
struct VSectionScratch
{
    VAprinfoParameter<VAprinfoPkRecord> pickets;
    VAprinfoParameter<VAprinfoCheckSectionRecord> checkSections;
};

// One list section being read: its head and where its records come from.
struct VListSectionRead
{
    VAprinfo& aprinfo;
    VSectionScratch& scratch;
    std::uint32_t type;
    std::uint32_t count;
    std::uint32_t size;
    const VDataBlock& block;
    std::uint64_t& position;

    template <class L> bool Into(L& list) const { return list.ReadBinary(type, count, size, block, position); }
};

// Readers of a section into its target list: a list of the container, a list of one of its curve sets, a
// check-section list of the container by its type, or a scratch list.
template <auto List> bool IntoOwn(const VListSectionRead& r)
{
    return r.Into(r.aprinfo.*List);
}

template <auto Set, auto List> bool IntoCurveSet(const VListSectionRead& r)
{
    return r.Into((r.aprinfo.*Set).*List);
}

template <std::int32_t Type> bool IntoCheckSection(const VListSectionRead& r)
{
    return r.Into(r.aprinfo.checkSections[Type]);
}

template <auto List> bool IntoScratch(const VListSectionRead& r)
{
    return r.Into(r.scratch.*List);
}

struct VListSection
{
    std::uint32_t code;
    bool (*read)(const VListSectionRead&);
    const wchar_t* failure; // logged when the section's records cannot be read
};

constexpr VListSection LIST_SECTIONS[] = {
    {0x0AC7FF01, IntoOwn<&VAprinfo::kmList>, L"Чтение списка километров не удалось."},
    {0x0AC7FF02, IntoOwn<&VAprinfo::pchList>, L"Чтение списка дистанций пути не удалось."},
    {0x0AC7FF03, IntoOwn<&VAprinfo::divisionList>, L"Чтение списка подразделений не удалось."},
    {0x0AC7FF04, IntoOwn<&VAprinfo::wayCatList>, L"Чтение списка категорий пути не удалось."},
    {0x0AC7FF05, IntoOwn<&VAprinfo::pntList>, L"Чтение списка станций не удалось."},
    {0x0AC7FF06, IntoOwn<&VAprinfo::bridgeList>, L"Чтение списка мостов не удалось."},
    {0x0AC7FF07, IntoOwn<&VAprinfo::tonnelList>, L"Чтение списка тоннелей не удалось."},
    {0x0AC7FF08, IntoOwn<&VAprinfo::switchList>, L"Чтение списка стрелок не удалось."},
    {0x0AC7FF09, IntoOwn<&VAprinfo::speedList>, L"Чтение списка скоростей по приказу не удалось."},
    {0x0AC7FF0A, IntoOwn<&VAprinfo::speedTmpList>, L"Чтение списка временных ограничений скорости не удалось."},
    {0x0AC7FF0B, IntoOwn<&VAprinfo::speedProjList>, L"Чтение списка планируемых скоростей не удалось."},
    {0x0AC7FF0C, IntoOwn<&VAprinfo::nwidthStraightList>, L"Чтение списка норм ШК в прямых не удалось."},
    {0x0AC7FF0E, IntoOwn<&VAprinfo::nlevelStraightList>, L"Чтение списка норм возвышения в прямых не удалось."},
    {0x0AC7FF0F, IntoOwn<&VAprinfo::threadStraightList>, L"Чтение списка рихтовочных нитей в прямых не удалось."},
    {0x0AC7FF11, IntoOwn<&VAprinfo::spalaList>, L"Чтение списка типов шпал не удалось."},
    {0x0AC7FF12, IntoOwn<&VAprinfo::holeList>, L"Чтение диаметров отверстий в рельсах не удалось."},
    {0x0AC7FF13, IntoOwn<&VAprinfo::routeList>, L"Чтение участков маршрутов не удалось"},
    {0x0AC7FF14, IntoOwn<&VAprinfo::wobLeftList>, L"Чтение плетей на левой нити не удалось."},
    {0x0AC7FF15, IntoOwn<&VAprinfo::wobRightList>, L"Чтение плетей на правой нити не удалось."},
    {0x0AC7FF16, IntoOwn<&VAprinfo::profList>, L"Чтение списка меток профиля не удалось."},
    {SECTION_CHECK_SECTIONS, IntoScratch<&VSectionScratch::checkSections>,
     L"Чтение списка контрольных участков не удалось."},
    {0x0AC7FF19, IntoOwn<&VAprinfo::repairList>, L"Чтение списка ремонтов не удалось."},
    {0x0AC7FF1A, IntoOwn<&VAprinfo::crossingList>, L"Чтение списка переездов не удалось."},
    {0x0AC7FF1B, IntoOwn<&VAprinfo::chamJointList>, L"Чтение уравнительных приборов не удалось."},
    {0x0AC7FF1C, IntoOwn<&VAprinfo::testrunList>, L"Чтение участков обкатки пути не удалось"},
    {0x0AC7FF1E, IntoOwn<&VAprinfo::railsType>, L"Чтение типов рельсов не удалось."},
    {0x0AC7FF1F, IntoOwn<&VAprinfo::railsBrace>, L"Чтение типов скреплений не удалось"},
    {0x0AC7FF20, IntoOwn<&VAprinfo::insJointList>, L"Чтение изостыков не удалось."},
    {0x0AC7FF21, IntoOwn<&VAprinfo::trafficList>, L"Чтение списка участков грузонапряженности не удалось."},
    {0x0AC7FF22, IntoOwn<&VAprinfo::rfidList>, L"Чтение списка меток шпал не удалось."},
    {0x0AC7FF23, IntoOwn<&VAprinfo::subgradeList>, L"Чтение участков деформации земляного полотна не удалось."},
    {0x0AC7FF24, IntoOwn<&VAprinfo::wayClassList>, L"Чтение классов пути не удалось"},
    {0x0AC7FF25, IntoCurveSet<&VAprinfo::crvPassport, &VAprinfoCurveSet::curvePlanList>,
     L"Чтение паспортных кривых на плане не удалось."},
    {0x0AC7FF26, IntoCurveSet<&VAprinfo::crvPassport, &VAprinfoCurveSet::curveLevelList>,
     L"Чтение паспортных кривых на уровне не удалось."},
    {0x0AC7FF27, IntoCurveSet<&VAprinfo::crvFact, &VAprinfoCurveSet::curvePlanList>,
     L"Чтение фактических кривых на плане не удалось."},
    {0x0AC7FF28, IntoCurveSet<&VAprinfo::crvFact, &VAprinfoCurveSet::curveLevelList>,
     L"Чтение фактических кривых на уровне не удалось."},
    {0x0AC7FF30, IntoOwn<&VAprinfo::gnssList>, L"Чтение меток GNSS не удалось."},
    {SECTION_PICKETS, IntoScratch<&VSectionScratch::pickets>, L"Чтение пикетов не удалось."},
    {0x0AC7FF33, IntoCurveSet<&VAprinfo::crvPassport, &VAprinfoCurveSet::widthList>,
     L"Чтение норм ШК и возвышения с учетом паспортных кривых не удалось"},
    {0x0AC7FF34, IntoCurveSet<&VAprinfo::crvFact, &VAprinfoCurveSet::widthList>,
     L"Чтение норм ШК и возвышения с учетом фактических кривых не удалось"},
    {0x0AC7FF35, IntoOwn<&VAprinfo::lineClassList>, L"Чтение классов линий не удалось"},
    {0x0AC7FF36, IntoCheckSection<1>, L"Чтение списка контрольных участков по ШК не удалось."},
    {0x0AC7FF37, IntoCheckSection<0>, L"Чтение списка контрольных участков по возвышению не удалось."},
    {0x0AC7FF38, IntoCheckSection<2>, L"Чтение списка контрольных участков по накл.гол.рельса левому не удалось."},
    {0x0AC7FF39, IntoCheckSection<3>, L"Чтение списка контрольных участков по накл.гол.рельса правому не удалось."},
    {0x0AC7FF3A, IntoCheckSection<4>, L"Чтение списка контрольных участков по шир.гол.рельса левому не удалось."},
    {0x0AC7FF3B, IntoCheckSection<5>, L"Чтение списка контрольных участков по шир.гол.рельса правому не удалось."},
    {0x0AC7FF3C, IntoCheckSection<6>, L"Чтение списка контрольных участков по нар.износу левому не удалось."},
    {0x0AC7FF3D, IntoCheckSection<7>, L"Чтение списка контрольных участков по нар.износу правому не удалось."},
    {0x0AC7FF3E, IntoCheckSection<8>, L"Чтение списка контрольных участков по плечу бал.призмы левому не удалось."},
    {0x0AC7FF3F, IntoCheckSection<9>, L"Чтение списка контрольных участков по плечу бал.призмы правому не удалось."},
    {0x0AC7FF40, IntoCheckSection<10>, L"Чтение списка контрольных участков по заполнению шпальных ящиков не удалось."},
};

const wchar_t* const PartialWriteText =
    L"Априорная информация прочитана из файла не полностью (только километры) и не может быть записана";

// The entries of the tag form that the way coordinates read (VAprinfo::GetWayCoord).
bool IsKilometreKey(std::string_view key)
{
    return key.starts_with("kmList.") || key == "absCoordBase" || key == "absCoordEnd";
}

// Whether every count under the kilometres is within the entries kept. The whole read bounds each count (and
// their sum) by the size of the whole tree; a tree of the kept entries only bounds them by less, so it reads
// the same lists only when no count reaches past its own size.
bool CountsFitKeptTree(const VTagTree& kept)
{
    const std::uint64_t size = kept.GetSize();
    std::uint64_t claimed = 0;
    for (const auto& [key, value] : kept.GetEntries())
    {
        if (!key.ends_with(L".recCount"))
            continue;
        const std::int64_t count = kept.GetInt(key, 0);
        if (count > 0)
            claimed += std::min<std::uint64_t>(static_cast<std::uint64_t>(count), size + 1);
        if (claimed > size)
            return false;
    }
    return true;
}

const VListSection* FindListSection(std::uint32_t code)
{
    for (const VListSection& section : LIST_SECTIONS)
        if (section.code == code)
            return &section;
    return nullptr;
}

} // namespace

bool VAprinfo::Holds(VAprinfoPart wanted) const
{
    return isLoaded && (part == VAprinfoPart::Whole || wanted == VAprinfoPart::Kilometres);
}

bool VAprinfo::ReadBlock(const VDataBlock& block, const VDateTime& rideDate, VAprinfoPart wanted)
{
    if (Holds(wanted))
        return true;
    // The kilometres only, asked for whole: read again from nothing.
    if (isLoaded)
        Clear();
    if (block.IsMultiRecord() && wanted == VAprinfoPart::Kilometres)
    {
        // Every entry is read, so the block is accepted or refused as whole; only the kilometres are kept.
        VTagTree kept;
        if (!VTagTreeBlock::Deserialize(kept, block, IsKilometreKey))
            return false;
        if (CountsFitKeptTree(kept))
        {
            kmList.ReadTags(kept, L"kmList");
            absCoordBase = kept.GetDouble(L"absCoordBase", 0.0);
            absCoordEnd = kept.GetDouble(L"absCoordEnd", 0.0);
            part = VAprinfoPart::Kilometres;
            isLoaded = true;
            return true;
        }
        // A count beyond the kept entries: the whole tree bounds it.
    }
    if (block.IsMultiRecord())
    {
        VTagTree tree;
        if (!VTagTreeBlock::Deserialize(tree, block))
            return false;
        return ReadTags(tree);
    }
    char signature[sizeof(BLOCK_SIGNATURE)] = {};
    std::uint32_t version = 0;
    std::uint64_t position = 0;
    if (!ReadBufferBytes(signature, sizeof(signature), block, position) ||
        std::memcmp(signature, BLOCK_SIGNATURE, sizeof(signature)) != 0 ||
        !ReadBufferBytes(&version, sizeof(version), block, position))
    {
        message = L"Некорректная версия или размер записи";
        return false;
    }
    bool read = false;
    try
    {
        if (version == 1)
            read = ReadLegacyBlockData(block, PAYLOAD_START);
        else if (version == 2)
            read = ReadBlockData(block, PAYLOAD_START);
        if (read)
            CompleteDefaults();
    }
    catch (const VException& e)
    {
        // Curves inconsistent with their radius elements; the block is refused like any damaged block.
        LogAprinfo(VAprinfoLogLevel::Error, e.GetText());
        read = false;
    }
    if (!read)
        return false;
    dateRide = rideDate;
    isLoaded = true;
    message.clear();
    speedStatus = 3;
    return true;
}

bool VAprinfo::ReadBlockData(const VDataBlock& block, std::uint64_t position)
{
    const bool trace = AprinfoReadDebugLevel() > 0;
    const std::uint64_t dataSize = block.GetDataLength();
    aprinfo_io::VBinaryReader reader(block, position);
    VSectionScratch scratch;

    const auto unexpectedEnd = [&]
    {
        LogAprinfo(VAprinfoLogLevel::Error,
                   L"Неожиданный конец блока на позиции " + std::to_wstring(position) + L". Чтение остановлено.");
        return false;
    };

    while (true)
    {
        std::uint32_t type = 0;
        reader.Field(L"", type);
        if (!reader.ok)
            return unexpectedEnd();
        if (trace)
            LogAprinfo(VAprinfoLogLevel::Debug, L"Тип данных: " + Hex(type));

        if (type == SECTION_END)
            break;

        if (type == SECTION_MAIN_WAY_HEADER || type == SECTION_STATION_WAY_HEADER)
        {
            reader.Field(L"", absCoordBase);
            reader.Field(L"", absCoordEnd);
            reader.Field(L"", section.size);
            reader.Field(L"", section.start.km);
            reader.Field(L"", section.start.m);
            reader.Field(L"", section.end.km);
            reader.Field(L"", section.end.m);
            reader.Field(L"", dateComp, VFieldForm::BothUnchecked);
            if (type == SECTION_MAIN_WAY_HEADER)
            {
                reader.Text(L"", dirCode, VFieldForm::BothUnchecked);
                reader.Text(L"", dirName, VFieldForm::BothUnchecked);
            }
            else
            {
                reader.Text(L"", stCode, VFieldForm::BothUnchecked);
                reader.Text(L"", stName, VFieldForm::BothUnchecked);
                reader.Text(L"", parkName, VFieldForm::BothUnchecked);
            }
            reader.Text(L"", wayName, VFieldForm::BothUnchecked);
            reader.Text(L"", mode, VFieldForm::BothUnchecked);
            if (!reader.ok)
            {
                LogAprinfo(VAprinfoLogLevel::Error, L"Тип данных " + Hex(type) + L": заголовок обрывается на позиции " +
                                                        std::to_wstring(position) + L". Чтение остановлено.");
                return false;
            }
            continue;
        }

        // A count or a size of the section, neither of which can exceed the size of all the data.
        const auto readBounded = [&](std::uint32_t& value, const wchar_t* traceLabel, const wchar_t* name)
        {
            reader.Field(L"", value);
            if (!reader.ok)
                return unexpectedEnd();
            if (trace)
                LogAprinfo(VAprinfoLogLevel::Debug, traceLabel + Hex(value));
            if (value <= dataSize)
                return true;
            LogAprinfo(VAprinfoLogLevel::Error, L"Тип данных " + Hex(type) + L": " + name + L" (" +
                                                    std::to_wstring(value) + L") превышает размер всех данных (" +
                                                    std::to_wstring(dataSize) + L"). Чтение остановлено. ");
            return false;
        };
        std::uint32_t count = 0;
        std::uint32_t size = 0;
        if (!readBounded(count, L"Количество записей: ", L"число записей") ||
            !readBounded(size, L"Размер блока: ", L"длина блока"))
            return false;
        // A section never reaches past the data, whatever its records would read.
        const std::uint64_t left = position < dataSize ? dataSize - position : 0;
        if (size > left)
        {
            LogAprinfo(VAprinfoLogLevel::Error, L"Тип данных " + Hex(type) + L": длина блока (" +
                                                    std::to_wstring(size) + L") превышает размер оставшихся данных (" +
                                                    std::to_wstring(left) + L"). Чтение остановлено. ");
            return false;
        }

        const VListSection* listSection = FindListSection(type);
        if (listSection == nullptr)
        {
            LogAprinfo(VAprinfoLogLevel::Error, L"Пропущен параметр с кодом " + Hex(type) + L": " +
                                                    CountedText(count, {L"запись", L"записи", L"записей"}) + L", " +
                                                    ByteCountText(size) + L".");
            position += size;
            continue;
        }
        if (!listSection->read({*this, scratch, type, count, size, block, position}))
            LogAprinfo(VAprinfoLogLevel::Error, listSection->failure);
        if (type == SECTION_CHECK_SECTIONS)
            ConvertCheckSections(checkSections, scratch.checkSections);
    }

    AttachPickets(kmList, scratch.pickets);
    for (VAprinfoCurveSet* set : {&crvPassport, &crvFact})
    {
        ZeroLevelCurveEnds(*set);
        // The lines follow from the curves: stored width sections are replaced.
        set->BuildPlanLine(absCoordBase, absCoordEnd, *this);
        set->BuildLevelLine(absCoordBase, absCoordEnd, *this);
    }
    return true;
}

bool VAprinfo::LoadFromFileBlock(VBaseDataFile& file, const VDateTime& rideDate, std::uint32_t dataType,
                                 VAprinfoPart wanted)
{
    if (Holds(wanted))
        return true;
    Clear();
    VDataBlock block;
    // A block cut short at the end of the file is damaged like one whose payload fails its checksum: refused with
    // its text, so that the rest of the ride loads.
    try
    {
        if (!block.LoadByType(file, static_cast<std::int32_t>(dataType), VPayloadUse::InPlace))
        {
            message = block.GetStatusText();
            return false;
        }
    }
    catch (const VException& error)
    {
        message = error.what();
        return false;
    }
    const bool read = ReadBlock(block, rideDate, wanted);
    // The buffer may point into the mapped block: it is not used after this.
    file.UnmapBlockByType(dataType);
    blockParamCode = GetParameterIdByDataType(static_cast<std::int32_t>(dataType));
    return read;
}

bool VAprinfo::WriteBlock(VBaseDataFile& file, std::uint32_t dataType)
{
    if (part != VAprinfoPart::Whole)
    {
        message = PartialWriteText;
        return false;
    }
    VTagTree tree;
    WriteTags(tree);
    VDataBlock block;
    bool written =
        VTagTreeBlock::WriteToBlock(tree, block, static_cast<std::int32_t>(dataType), 0) && block.Write(file);
    // The older block type goes only once the new block is safely in the file.
    if (written && dataType != BLOCK_TYPE_APRINFO_2)
    {
        const std::int64_t old = file.FindBlock(BLOCK_TYPE_APRINFO_2, 0);
        if (old >= 0)
            file.DeleteBlock(static_cast<std::size_t>(old));
    }
    message = written ? L"" : L"Не удалось записать блок в файл";
    return written;
}
