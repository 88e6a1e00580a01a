// The a-priori data block of a ride file: recognising its three forms, the version-2 list form, and
// writing the tag form.

#include "calclib/aprinfo/VAprinfo.h"

#include "baselib/tagtree/VTagTree.h"
#include "c4flib/VBaseDataFile.h"
#include "c4flib/VDataBlock.h"
#include "c4flib/VTagTreeBlock.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/aprinfo/records/VAprinfoBinaryArchives.h"
#include "calclib/aprinfo/records/VAprinfoLog.h"

#include <cstring>
#include <map>
#include <sstream>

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

struct VListSectionResult
{
    bool hasList = false;
    bool ok = false;
    std::wstring failure;
};

} // namespace

bool VAprinfo::ReadBlock(const VDataBlock& block, const VDateTime& rideDate)
{
    if (isLoaded)
        return true;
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
    VAprinfoParameter<VAprinfoPkRecord> pickets;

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

        std::uint32_t count = 0;
        std::uint32_t size = 0;
        reader.Field(L"", count);
        if (!reader.ok)
            return unexpectedEnd();
        if (trace)
            LogAprinfo(VAprinfoLogLevel::Debug, L"Количество записей: " + Hex(count));
        if (count > dataSize)
        {
            LogAprinfo(VAprinfoLogLevel::Error, L"Тип данных " + Hex(type) + L": число записей (" +
                                                    std::to_wstring(count) + L") превышает размер всех данных (" +
                                                    std::to_wstring(dataSize) + L"). Чтение остановлено. ");
            return false;
        }
        reader.Field(L"", size);
        if (!reader.ok)
            return unexpectedEnd();
        if (trace)
            LogAprinfo(VAprinfoLogLevel::Debug, L"Размер блока: " + Hex(size));
        if (size > dataSize)
        {
            LogAprinfo(VAprinfoLogLevel::Error, L"Тип данных " + Hex(type) + L": длина блока (" +
                                                    std::to_wstring(size) + L") превышает размер всех данных (" +
                                                    std::to_wstring(dataSize) + L"). Чтение остановлено. ");
            return false;
        }
        // A section never reaches past the data, whatever its records would read.
        const std::uint64_t left = position < dataSize ? dataSize - position : 0;
        if (size > left)
        {
            LogAprinfo(VAprinfoLogLevel::Error, L"Тип данных " + Hex(type) + L": длина блока (" +
                                                    std::to_wstring(size) + L") превышает размер оставшихся данных (" +
                                                    std::to_wstring(left) + L"). Чтение остановлено. ");
            return false;
        }

        VListSectionResult result;
        const auto read = [&](auto& list, const wchar_t* failure)
        {
            result.hasList = true;
            result.ok = list.ReadBinary(type, count, size, block, position);
            result.failure = failure;
        };
        VAprinfoParameter<VAprinfoCheckSectionRecord> sections;
        switch (type)
        {
        case 0x0AC7FF01:
            read(kmList, L"Чтение списка километров не удалось.");
            break;
        case 0x0AC7FF02:
            read(pchList, L"Чтение списка дистанций пути не удалось.");
            break;
        case 0x0AC7FF03:
            read(divisionList, L"Чтение списка подразделений не удалось.");
            break;
        case 0x0AC7FF04:
            read(wayCatList, L"Чтение списка категорий пути не удалось.");
            break;
        case 0x0AC7FF05:
            read(pntList, L"Чтение списка станций не удалось.");
            break;
        case 0x0AC7FF06:
            read(bridgeList, L"Чтение списка мостов не удалось.");
            break;
        case 0x0AC7FF07:
            read(tonnelList, L"Чтение списка тоннелей не удалось.");
            break;
        case 0x0AC7FF08:
            read(switchList, L"Чтение списка стрелок не удалось.");
            break;
        case 0x0AC7FF09:
            read(speedList, L"Чтение списка скоростей по приказу не удалось.");
            break;
        case 0x0AC7FF0A:
            read(speedTmpList, L"Чтение списка временных ограничений скорости не удалось.");
            break;
        case 0x0AC7FF0B:
            read(speedProjList, L"Чтение списка планируемых скоростей не удалось.");
            break;
        case 0x0AC7FF0C:
            read(nwidthStraightList, L"Чтение списка норм ШК в прямых не удалось.");
            break;
        case 0x0AC7FF0E:
            read(nlevelStraightList, L"Чтение списка норм возвышения в прямых не удалось.");
            break;
        case 0x0AC7FF0F:
            read(threadStraightList, L"Чтение списка рихтовочных нитей в прямых не удалось.");
            break;
        case 0x0AC7FF11:
            read(spalaList, L"Чтение списка типов шпал не удалось.");
            break;
        case 0x0AC7FF12:
            read(holeList, L"Чтение диаметров отверстий в рельсах не удалось.");
            break;
        case 0x0AC7FF13:
            read(routeList, L"Чтение участков маршрутов не удалось");
            break;
        case 0x0AC7FF14:
            read(wobLeftList, L"Чтение плетей на левой нити не удалось.");
            break;
        case 0x0AC7FF15:
            read(wobRightList, L"Чтение плетей на правой нити не удалось.");
            break;
        case 0x0AC7FF16:
            read(profList, L"Чтение списка меток профиля не удалось.");
            break;
        case SECTION_CHECK_SECTIONS:
            read(sections, L"Чтение списка контрольных участков не удалось.");
            break;
        case 0x0AC7FF19:
            read(repairList, L"Чтение списка ремонтов не удалось.");
            break;
        case 0x0AC7FF1A:
            read(crossingList, L"Чтение списка переездов не удалось.");
            break;
        case 0x0AC7FF1B:
            read(chamJointList, L"Чтение уравнительных приборов не удалось.");
            break;
        case 0x0AC7FF1C:
            read(testrunList, L"Чтение участков обкатки пути не удалось");
            break;
        case 0x0AC7FF1E:
            read(railsType, L"Чтение типов рельсов не удалось.");
            break;
        case 0x0AC7FF1F:
            read(railsBrace, L"Чтение типов скреплений не удалось");
            break;
        case 0x0AC7FF20:
            read(insJointList, L"Чтение изостыков не удалось.");
            break;
        case 0x0AC7FF21:
            read(trafficList, L"Чтение списка участков грузонапряженности не удалось.");
            break;
        case 0x0AC7FF22:
            read(rfidList, L"Чтение списка меток шпал не удалось.");
            break;
        case 0x0AC7FF23:
            read(subgradeList, L"Чтение участков деформации земляного полотна не удалось.");
            break;
        case 0x0AC7FF24:
            read(wayClassList, L"Чтение классов пути не удалось");
            break;
        case 0x0AC7FF25:
            read(crvPassport.curvePlanList, L"Чтение паспортных кривых на плане не удалось.");
            break;
        case 0x0AC7FF26:
            read(crvPassport.curveLevelList, L"Чтение паспортных кривых на уровне не удалось.");
            break;
        case 0x0AC7FF27:
            read(crvFact.curvePlanList, L"Чтение фактических кривых на плане не удалось.");
            break;
        case 0x0AC7FF28:
            read(crvFact.curveLevelList, L"Чтение фактических кривых на уровне не удалось.");
            break;
        case 0x0AC7FF30:
            read(gnssList, L"Чтение меток GNSS не удалось.");
            break;
        case SECTION_PICKETS:
            read(pickets, L"Чтение пикетов не удалось.");
            break;
        case 0x0AC7FF33:
            read(crvPassport.widthList, L"Чтение норм ШК и возвышения с учетом паспортных кривых не удалось");
            break;
        case 0x0AC7FF34:
            read(crvFact.widthList, L"Чтение норм ШК и возвышения с учетом фактических кривых не удалось");
            break;
        case 0x0AC7FF35:
            read(lineClassList, L"Чтение классов линий не удалось");
            break;
        case 0x0AC7FF36:
            read(checkSections[1], L"Чтение списка контрольных участков по ШК не удалось.");
            break;
        case 0x0AC7FF37:
            read(checkSections[0], L"Чтение списка контрольных участков по возвышению не удалось.");
            break;
        case 0x0AC7FF38:
            read(checkSections[2], L"Чтение списка контрольных участков по накл.гол.рельса левому не удалось.");
            break;
        case 0x0AC7FF39:
            read(checkSections[3], L"Чтение списка контрольных участков по накл.гол.рельса правому не удалось.");
            break;
        case 0x0AC7FF3A:
            read(checkSections[4], L"Чтение списка контрольных участков по шир.гол.рельса левому не удалось.");
            break;
        case 0x0AC7FF3B:
            read(checkSections[5], L"Чтение списка контрольных участков по шир.гол.рельса правому не удалось.");
            break;
        case 0x0AC7FF3C:
            read(checkSections[6], L"Чтение списка контрольных участков по нар.износу левому не удалось.");
            break;
        case 0x0AC7FF3D:
            read(checkSections[7], L"Чтение списка контрольных участков по нар.износу правому не удалось.");
            break;
        case 0x0AC7FF3E:
            read(checkSections[8], L"Чтение списка контрольных участков по плечу бал.призмы левому не удалось.");
            break;
        case 0x0AC7FF3F:
            read(checkSections[9], L"Чтение списка контрольных участков по плечу бал.призмы правому не удалось.");
            break;
        case 0x0AC7FF40:
            read(checkSections[10], L"Чтение списка контрольных участков по заполнению шпальных ящиков не удалось.");
            break;
        default:
            break;
        }

        if (!result.hasList)
        {
            LogAprinfo(VAprinfoLogLevel::Error, L"Пропущен параметр с кодом " + Hex(type) + L": " +
                                                    std::to_wstring(count) + L" записей, " + std::to_wstring(size) +
                                                    L" байт.");
            position += size;
            continue;
        }
        if (!result.ok)
            LogAprinfo(VAprinfoLogLevel::Error, result.failure);
        if (type == SECTION_CHECK_SECTIONS)
            ConvertCheckSections(checkSections, sections);
    }

    AttachPickets(kmList, pickets);
    for (VAprinfoCurveSet* set : {&crvPassport, &crvFact})
    {
        ZeroLevelCurveEnds(*set);
        // The lines follow from the curves: stored width sections are replaced.
        set->BuildPlanLine(absCoordBase, absCoordEnd, *this);
        set->BuildLevelLine(absCoordBase, absCoordEnd, *this);
    }
    return true;
}

bool VAprinfo::LoadFromFileBlock(VBaseDataFile& file, const VDateTime& rideDate, std::uint32_t dataType)
{
    if (isLoaded)
        return true;
    Clear();
    VDataBlock block;
    if (!block.LoadByType(file, static_cast<std::int32_t>(dataType), VPayloadUse::InPlace))
    {
        message = block.GetStatusText();
        return false;
    }
    const bool read = ReadBlock(block, rideDate);
    // The buffer may point into the mapped block: it is not used after this.
    file.UnmapBlockByType(dataType);
    blockParamCode = GetParameterIdByDataType(static_cast<std::int32_t>(dataType));
    return read;
}

bool VAprinfo::WriteBlock(VBaseDataFile& file, std::uint32_t dataType)
{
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
