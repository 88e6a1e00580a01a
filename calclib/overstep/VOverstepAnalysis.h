#pragma once

// The stored form of an overstep with its manual correction: a copy of a detected overstep (or of another record)
// that keeps the amount, penalty and group it was scored with, the instruction it was evaluated by, and the
// correction made by the operator. Records of one overstep share its hash: the measured record has a negative
// number in row, the current version 0.

#include <boost/shared_ptr.hpp>

#include <cstddef>
#include <cstdint>
#include <string>

#include "baselib/types/VRange.h"
#include "calclib/overstep/VBasicOverstep.h"

class VTagTree;

// "Удаление", "Вставка", "Изменение параметров отступления", "Присвоение признака "стрелка"", "Отмена признака
// "стрелка"" for 1 to 5; empty otherwise.
std::wstring CorrectionKindName(std::int32_t kind);
// The reason's name; empty for 0 and above 4.
std::wstring CorrectionReasonName(std::int32_t reason);
// The name, " [", the abbreviation and "]"; empty for 0, " []" above 4.
std::wstring CorrectionReasonText(std::int32_t reason);
// The clause of the order 1378/р; "нет корректировки" for 0 and unknown clauses.
std::wstring CorrectionPointName(std::int32_t point);

class VOverstepAnalysis : public VBasicOverstep
{
public:
    // Every field zero, false or empty, no speeds.
    VOverstepAnalysis() = default;
    // A record of a detected overstep: its fields, amount, penalty and group, the instruction in force (penalty 0
    // under ЦП-617), uncorrected, the hash from its description.
    explicit VOverstepAnalysis(const VBasicOverstepPtr& detected);
    ~VOverstepAnalysis() override;

    // A new record equal to the given one, hash and correction included; not changed.
    static boost::shared_ptr<VOverstepAnalysis> CopyFrom(const VOverstepAnalysis& record);

    // Size of a record of the fixed form that older ride files keep instead of a tag tree.
    static constexpr std::size_t LEGACY_RECORD_SIZE = 2048;
    // Every field zero, false or empty, no speeds.
    void InitEmpty();
    // Fills the record from LEGACY_RECORD_SIZE bytes of the fixed form: the type by its code, else by its name;
    // the speeds by the layout number; the hash from the description; current version. Always true.
    bool FromRecord(const std::uint8_t* record);
    // One record in the tag form: keys "prefix.index.field", "index.field" for an empty prefix. Reading takes a
    // missing key as 0, false or empty, and a missing or zero hash from the description.
    void Save(VTagTree& tree, std::uint64_t index, const std::wstring& prefix) const;
    void Load(const VTagTree& tree, std::uint64_t index, const std::wstring& prefix);

    int GetGroup() const override;
    int GetAmount() const override;
    int GetPenalty() const override;

    std::uint64_t GetHash() const { return hash; }
    void RecomputeHash();
    std::int32_t GetNumberInRow() const { return numberInRow; }
    void SetNumberInRow(std::int32_t value) { numberInRow = value; }
    std::int32_t GetInstruction() const { return instruction; }
    std::int32_t GetCorrectionKind() const { return correctionKind; }
    std::wstring GetCorrectionKindNames() const { return CorrectionKindName(correctionKind); }
    std::int32_t GetCorrectionReason() const { return correctionReason; }
    std::wstring GetCorrectionReasonText() const { return CorrectionReasonText(correctionReason); }
    std::int32_t GetCorrectionPoint() const { return correctionPoint; }
    std::wstring GetCorrectionPointText() const { return CorrectionPointName(correctionPoint); }
    void SetCorrection(std::int32_t kind, std::int32_t reason, std::int32_t point);
    bool IsCorrected() const { return correctionKind != 0; }
    bool IsEdited() const { return isEdited; }
    void SetEdited() { isEdited = true; }
    void ClearEdited() { isEdited = false; }
    bool IsChanged() const { return changed; }
    void SetChanged() { changed = true; }
    // Edits of an overstep's fields by hand; the hash stays.
    void SetAmount(std::int32_t count) { amount = count; }
    void SetPenalty(std::int32_t points) { penalty = points; }
    void SetType(std::uint32_t code) { kind = code; }
    void SetValue(double measured) { value = measured; }
    void SetLength(double metres) { length = metres; }
    void SetNorma(double norm) { norma = norm; }
    void SetRange(double from, double to);
    void SetCoordinate(const VWayCoord& way, double coordinate);
    // The odometer count and position of the overstep point, of the start and of the end.
    void SetPoint(std::uint32_t count, double latitude, double longitude, double altitude);
    void SetStartPoint(std::uint32_t count, double latitude, double longitude, double altitude);
    void SetEndPoint(std::uint32_t count, double latitude, double longitude, double altitude);
    void SetBpd(double level, double radius);
    void SetPermittedSpeeds(const VSpeeds& permitted) { speeds = permitted; }
    // The comment or prefix list from a TAB-separated text.
    void SetComment(const std::wstring& text);
    void SetPrefix(const std::wstring& text);

    // The description, then in brackets the kind name, the reason text and the clause name, slash-separated.
    std::wstring GetCorrectionText() const;
    // The exclusion reason is exactly "DEFERRED_EXCLUSION" / "DEFERRED_UNEXCLUSION".
    bool IsDeferredExclusion() const;
    bool IsDeferredUnexclusion() const;
    // The exact [start, end] meets the range over more than a point.
    bool IntersectsRange(const VRange& range) const;

private:
    std::int32_t amount = 0;
    std::int32_t instruction = 0;
    bool isEdited = false;
    std::int32_t penalty = 0;
    std::int32_t group = 0;
    std::uint64_t hash = 0;
    std::int32_t numberInRow = 0;
    std::int32_t correctionKind = 0;
    std::int32_t correctionReason = 0;
    std::int32_t correctionPoint = 0;
    bool changed = false;
};

using VOverstepAnalysisPtr = boost::shared_ptr<VOverstepAnalysis>;
