#pragma once

// The joints of an outside joint-inspection system (Радиоавионика) as that system delivers them: one record
// per rail joint of named, optional values in a tag tree plus the frame of the ride at which the joint lies
// (RA_RAILGAP). The gap import writes the records; the exports read whatever keys a record holds, and the
// list is stored and copied whole, so keys without an accessor here survive too.
//
// Stored form (one tag-tree block of the ride file): "recCount", and for record i every key under "i.key"
// with its frame index under "i.index".
//
// A list holds its records compactly, a flat sorted vector of keys and values each, as the block is read entry by
// entry: a tree of every entry of the block, then one for each record, would take some 60 times the block.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "baselib/tagtree/VTagTree.h"

class VAbsCoordData;
class VBaseDataFile;
class VDataBlock;

// One key of a record (UTF-8) with its value. The kinds of a joint's keys are held in place; any other kind (a
// picture, speeds, a time, a way coordinate) is kept as it was read, shared between copies of the record.
struct VFeatureField
{
    using VValue = std::variant<std::monostate, double, std::int64_t, std::wstring, std::shared_ptr<const VTagValue>>;
    std::string key;
    VValue value;
};

class VFeatureMark
{
public:
    // The key is present.
    bool Has(const std::wstring& key) const { return Find(key) != nullptr; }
    // The value of the key; 0, 0.0 or the empty text when it is missing or holds another kind.
    std::int64_t GetInt(const std::wstring& key) const;
    double GetDouble(const std::wstring& key) const;
    std::wstring GetText(const std::wstring& key) const;
    // Each replaces any earlier value of the key.
    void SetInt(const std::wstring& key, std::int64_t value) { Set(key, value); }
    void SetDouble(const std::wstring& key, double value) { Set(key, value); }
    void SetString(const std::wstring& key, const std::wstring& value) { Set(key, value); }
    // Every key with its value, as a tree; a key without a value, which the stored form leaves out, is left out.
    VTagTree ToTree() const;
    // The fields as read, in any order: of two of one key the later stands.
    void TakeFields(std::vector<VFeatureField> read);
    std::size_t GetFieldCount() const { return fields.size(); }

    bool HasAltitude() const { return Has(L"altitude"); }
    bool HasBallast() const { return Has(L"ballast"); }
    bool HasBolt() const { return Has(L"bolt"); }
    bool HasDiffelasticity() const { return Has(L"diffelasticity"); }
    bool HasEpur() const { return Has(L"epur"); }
    bool HasGstup() const { return Has(L"gstup"); }
    bool HasGapid() const { return Has(L"gapid"); }
    bool HasGaptype() const { return Has(L"gaptype"); }
    bool HasKm() const { return Has(L"km"); }
    bool HasLatitude() const { return Has(L"latitude"); }
    bool HasLeft() const { return Has(L"left"); }
    bool HasLongitude() const { return Has(L"longitude"); }
    bool HasM() const { return Has(L"m"); }
    bool HasNakl() const { return Has(L"nakl"); }
    bool HasNakltype() const { return Has(L"nakltype"); }
    bool HasPic() const { return Has(L"pic"); }
    bool HasPodkl() const { return Has(L"podkl"); }
    bool HasPros() const { return Has(L"pros"); }
    bool HasShpal() const { return Has(L"shpal"); }
    bool HasSkrepl() const { return Has(L"skrepl"); }
    bool HasSmatie() const { return Has(L"smatie"); }
    bool HasSneg() const { return Has(L"sneg"); }
    bool HasSpeedlimit() const { return Has(L"speedlimit"); }
    bool HasStpros() const { return Has(L"stpros"); }
    bool HasSyskoor() const { return Has(L"syskoor"); }
    bool HasTemp() const { return Has(L"temp"); }
    bool HasVstup() const { return Has(L"vstup"); }
    bool HasViplesk() const { return Has(L"viplesk"); }
    bool HasZazor() const { return Has(L"zazor"); }

    double GetAltitude() const { return GetDouble(L"altitude"); }
    std::int64_t GetBallast() const { return GetInt(L"ballast"); }
    std::int64_t GetBolt() const { return GetInt(L"bolt"); }
    std::int64_t GetDiffelasticity() const { return GetInt(L"diffelasticity"); }
    std::int64_t GetEpur() const { return GetInt(L"epur"); }
    std::int64_t GetGstup() const { return GetInt(L"gstup"); }
    std::wstring GetGapid() const { return GetText(L"gapid"); }
    std::int64_t GetGaptype() const { return GetInt(L"gaptype"); }
    std::int64_t GetKm() const { return GetInt(L"km"); }
    double GetLatitude() const { return GetDouble(L"latitude"); }
    // The rail side: non-zero "left" is the left rail; false when missing.
    bool IsLeft() const { return GetInt(L"left") != 0; }
    double GetLongitude() const { return GetDouble(L"longitude"); }
    double GetM() const { return GetDouble(L"m"); }
    std::int64_t GetNakl() const { return GetInt(L"nakl"); }
    std::int64_t GetNakltype() const { return GetInt(L"nakltype"); }
    std::wstring GetPic() const { return GetText(L"pic"); }
    std::int64_t GetPodkl() const { return GetInt(L"podkl"); }
    std::int64_t GetPros() const { return GetInt(L"pros"); }
    std::int64_t GetShpal() const { return GetInt(L"shpal"); }
    std::int64_t GetSkrepl() const { return GetInt(L"skrepl"); }
    std::int64_t GetSmatie() const { return GetInt(L"smatie"); }
    bool IsSneg() const { return GetInt(L"sneg") != 0; }
    std::int64_t GetSpeedlimit() const { return GetInt(L"speedlimit"); }
    std::wstring GetStpros() const { return GetText(L"stpros"); }
    std::int64_t GetSyskoor() const { return GetInt(L"syskoor"); }
    std::int64_t GetTemp() const { return GetInt(L"temp"); }
    std::int64_t GetVstup() const { return GetInt(L"vstup"); }
    std::int64_t GetViplesk() const { return GetInt(L"viplesk"); }
    std::int64_t GetZazor() const { return GetInt(L"zazor"); }

    // The writers of the gap import; the flags are stored as the integers 0 and 1.
    static void WriteBolt(VFeatureMark& record, std::int64_t value) { record.SetInt(L"bolt", value); }
    static void WriteDiffelasticity(VFeatureMark& record, std::int64_t value)
    {
        record.SetInt(L"diffelasticity", value);
    }
    static void WriteEpur(VFeatureMark& record, std::int64_t value) { record.SetInt(L"epur", value); }
    static void WriteGaptype(VFeatureMark& record, std::int64_t value) { record.SetInt(L"gaptype", value); }
    static void WriteKm(VFeatureMark& record, std::int64_t value) { record.SetInt(L"km", value); }
    static void WriteLeft(VFeatureMark& record, bool value) { record.SetInt(L"left", value ? 1 : 0); }
    static void WriteM(VFeatureMark& record, double value) { record.SetDouble(L"m", value); }
    static void WriteNakl(VFeatureMark& record, std::int64_t value) { record.SetInt(L"nakl", value); }
    static void WriteNakltype(VFeatureMark& record, std::int64_t value) { record.SetInt(L"nakltype", value); }
    static void WriteShpal(VFeatureMark& record, std::int64_t value) { record.SetInt(L"shpal", value); }
    static void WriteSkrepl(VFeatureMark& record, std::int64_t value) { record.SetInt(L"skrepl", value); }
    static void WriteSneg(VFeatureMark& record, bool value) { record.SetInt(L"sneg", value ? 1 : 0); }
    static void WriteSyskoor(VFeatureMark& record, std::int64_t value) { record.SetInt(L"syskoor", value); }
    static void WriteTemp(VFeatureMark& record, std::int64_t value) { record.SetInt(L"temp", value); }
    static void WriteZazor(VFeatureMark& record, std::int64_t value) { record.SetInt(L"zazor", value); }

    // The frame of the ride at which the joint lies.
    std::int64_t index = 0;

private:
    const VFeatureField::VValue* Find(const std::wstring& key) const;
    void Set(const std::wstring& key, VFeatureField::VValue value);

    // Sorted by key, each key once.
    std::vector<VFeatureField> fields;
};

// The order of the imported records: by frame index.
bool RaRailgapLess(const VFeatureMark& a, const VFeatureMark& b);

class VFeatureMarkList
{
public:
    // The block type of the list in the ride file.
    static constexpr std::int32_t BlockType = 300;

    // Reads the block and rebuilds the list (FromTagTree); false, "Отсутствует блок данных в файле", the list
    // unchanged, when the block is missing or does not deserialise.
    bool Load(VBaseDataFile& file);
    // The same from a block already read.
    bool LoadFromBuffer(const VDataBlock& block);
    // Empties the list and takes the records 0 .. recCount - 1 of the block form's entries; loaded once a record
    // was taken. False, the list unchanged: "Отсутствует блок данных в файле" when an entry does not read; a count
    // below 0 or above the block's keys, "Некорректное число записей списка стыков: " and the count.
    bool FromBlockForm(std::span<const std::uint8_t> bytes, std::uint64_t entryCount);
    // Writes every key of every record; false, "Отсутствует блок данных в файле", when the write fails.
    bool Save(VBaseDataFile& file);
    // The records of another ride that lie within this ride's coordinates, each moved to the nearest frame;
    // the list counts as loaded even when nothing was copied. Always true.
    bool CopyFrom(const VFeatureMarkList& source, const VAbsCoordData& sourceCoords, const VAbsCoordData& coords);
    // No records, not loaded, "Загрузка не производилась".
    void Unload();

    std::size_t GetCount() const { return records.size(); }
    const VFeatureMark& GetItem(std::size_t i) const { return records.at(i); }
    VFeatureMark& GetItem(std::size_t i) { return records.at(i); }
    void Add(const VFeatureMark& record) { records.push_back(record); }

    bool loaded = false;
    std::vector<VFeatureMark> records;
    std::wstring message = L"Загрузка не производилась";
};
