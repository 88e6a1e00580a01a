#pragma once

// The joints of an outside joint-inspection system (Радиоавионика) carried by a ride (RA_RAILGAP): one record per
// rail joint with its coordinate, side, gap, temperature, joint and joint-bar types, defect counts and picture
// reference, as a tree of named values, and the list of them stored as one tag-tree block of the ride file.
//
// A missing key is never an error: Has tells it apart, and Get gives 0, 0.0 or the empty text for a missing key
// or a value of another kind. The list keeps every key a record holds, also those without an accessor.

#include <cstdint>
#include <string>
#include <vector>

#include "baselib/tagtree/VTagTree.h"

class VAbsCoordData;
class VBaseDataFile;
class VDataBlock;

class VFeatureMark
{
public:
    bool HasAltitude() const { return tree.Contains(L"altitude"); }
    bool HasBallast() const { return tree.Contains(L"ballast"); }
    bool HasBolt() const { return tree.Contains(L"bolt"); }
    bool HasDiffelasticity() const { return tree.Contains(L"diffelasticity"); }
    bool HasEpur() const { return tree.Contains(L"epur"); }
    bool HasGapid() const { return tree.Contains(L"gapid"); }
    bool HasGaptype() const { return tree.Contains(L"gaptype"); }
    bool HasGstup() const { return tree.Contains(L"gstup"); }
    bool HasKm() const { return tree.Contains(L"km"); }
    bool HasLatitude() const { return tree.Contains(L"latitude"); }
    bool HasLeft() const { return tree.Contains(L"left"); }
    bool HasLongitude() const { return tree.Contains(L"longitude"); }
    bool HasM() const { return tree.Contains(L"m"); }
    bool HasNakl() const { return tree.Contains(L"nakl"); }
    bool HasNakltype() const { return tree.Contains(L"nakltype"); }
    bool HasPic() const { return tree.Contains(L"pic"); }
    bool HasPodkl() const { return tree.Contains(L"podkl"); }
    bool HasPros() const { return tree.Contains(L"pros"); }
    bool HasShpal() const { return tree.Contains(L"shpal"); }
    bool HasSkrepl() const { return tree.Contains(L"skrepl"); }
    bool HasSmatie() const { return tree.Contains(L"smatie"); }
    bool HasSneg() const { return tree.Contains(L"sneg"); }
    bool HasSpeedlimit() const { return tree.Contains(L"speedlimit"); }
    bool HasStpros() const { return tree.Contains(L"stpros"); }
    bool HasSyskoor() const { return tree.Contains(L"syskoor"); }
    bool HasTemp() const { return tree.Contains(L"temp"); }
    bool HasViplesk() const { return tree.Contains(L"viplesk"); }
    bool HasVstup() const { return tree.Contains(L"vstup"); }
    bool HasZazor() const { return tree.Contains(L"zazor"); }
    std::int64_t GetBallast() const { return tree.GetInt(L"ballast", 0); }
    std::int64_t GetBolt() const { return tree.GetInt(L"bolt", 0); }
    std::int64_t GetDiffelasticity() const { return tree.GetInt(L"diffelasticity", 0); }
    std::int64_t GetEpur() const { return tree.GetInt(L"epur", 0); }
    std::int64_t GetGaptype() const { return tree.GetInt(L"gaptype", 0); }
    std::int64_t GetGstup() const { return tree.GetInt(L"gstup", 0); }
    std::int64_t GetKm() const { return tree.GetInt(L"km", 0); }
    std::int64_t GetNakl() const { return tree.GetInt(L"nakl", 0); }
    std::int64_t GetNakltype() const { return tree.GetInt(L"nakltype", 0); }
    std::int64_t GetPodkl() const { return tree.GetInt(L"podkl", 0); }
    std::int64_t GetPros() const { return tree.GetInt(L"pros", 0); }
    std::int64_t GetShpal() const { return tree.GetInt(L"shpal", 0); }
    std::int64_t GetSkrepl() const { return tree.GetInt(L"skrepl", 0); }
    std::int64_t GetSmatie() const { return tree.GetInt(L"smatie", 0); }
    std::int64_t GetSpeedlimit() const { return tree.GetInt(L"speedlimit", 0); }
    std::int64_t GetSyskoor() const { return tree.GetInt(L"syskoor", 0); }
    std::int64_t GetTemp() const { return tree.GetInt(L"temp", 0); }
    std::int64_t GetViplesk() const { return tree.GetInt(L"viplesk", 0); }
    std::int64_t GetVstup() const { return tree.GetInt(L"vstup", 0); }
    std::int64_t GetZazor() const { return tree.GetInt(L"zazor", 0); }
    double GetAltitude() const { return tree.GetDouble(L"altitude", 0.0); }
    double GetLatitude() const { return tree.GetDouble(L"latitude", 0.0); }
    double GetLongitude() const { return tree.GetDouble(L"longitude", 0.0); }
    double GetM() const { return tree.GetDouble(L"m", 0.0); }
    std::wstring GetGapid() const { return GetText(L"gapid"); }
    std::wstring GetPic() const { return GetText(L"pic"); }
    std::wstring GetStpros() const { return GetText(L"stpros"); }
    bool IsLeft() const { return tree.GetInt(L"left", 0) != 0; }
    bool IsSneg() const { return tree.GetInt(L"sneg", 0) != 0; }
    void WriteBolt(std::int64_t value) { tree.SetInt(L"bolt", value); }
    void WriteDiffelasticity(std::int64_t value) { tree.SetInt(L"diffelasticity", value); }
    void WriteEpur(std::int64_t value) { tree.SetInt(L"epur", value); }
    void WriteGaptype(std::int64_t value) { tree.SetInt(L"gaptype", value); }
    void WriteKm(std::int64_t value) { tree.SetInt(L"km", value); }
    void WriteNakl(std::int64_t value) { tree.SetInt(L"nakl", value); }
    void WriteNakltype(std::int64_t value) { tree.SetInt(L"nakltype", value); }
    void WriteShpal(std::int64_t value) { tree.SetInt(L"shpal", value); }
    void WriteSkrepl(std::int64_t value) { tree.SetInt(L"skrepl", value); }
    void WriteSyskoor(std::int64_t value) { tree.SetInt(L"syskoor", value); }
    void WriteTemp(std::int64_t value) { tree.SetInt(L"temp", value); }
    void WriteZazor(std::int64_t value) { tree.SetInt(L"zazor", value); }
    void WriteM(double value) { tree.SetDouble(L"m", value); }
    void WriteLeft(bool value) { tree.SetInt(L"left", value ? 1 : 0); }
    void WriteSneg(bool value) { tree.SetInt(L"sneg", value ? 1 : 0); }

    // The text value of the key; the empty text when it is missing or not a text.
    std::wstring GetText(const std::wstring& key) const { return tree.GetString(key, L""); }

    VTagTree tree;
    // Frame index of the ride point at which the joint lies.
    std::int64_t index = 0;
};

class VFeatureMarkList
{
public:
    // Block 300 read as a tag tree and the list rebuilt from it; false, the list unchanged, with "Отсутствует блок
    // данных в файле" when the block is missing or does not read.
    bool Load(VBaseDataFile& file);
    bool LoadFromBuffer(const VDataBlock& block);
    // Record i from the keys "i.*", its frame index from "i.index", while i < "recCount". The list counts as
    // loaded once a record was taken.
    void FromTagTree(const VTagTree& tree);
    // Every record under its number, its frame index under "i.index", and "recCount", as block 300.
    bool Save(VBaseDataFile& file);
    // The source records whose coordinate lies within the target ride, placed on its nearest point. Always true.
    bool CopyFrom(const VFeatureMarkList& source, const VAbsCoordData& sourceCoords, const VAbsCoordData& coords);
    // No records, not loaded, "Загрузка не производилась".
    void Reset();

    std::uint64_t GetCount() const { return records.size(); }
    const VFeatureMark& GetItem(std::uint64_t i) const { return records.at(i); }
    VFeatureMark& GetItem(std::uint64_t i) { return records.at(i); }
    void Add(const VFeatureMark& record) { records.push_back(record); }

    bool loaded = false;
    std::vector<VFeatureMark> records;
    std::wstring message = L"Загрузка не производилась";
};
