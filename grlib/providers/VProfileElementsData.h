#pragma once

// The profile marks of a ride (PROF_MARKS) at the coordinates of their frames and their heights, cm, which the user
// moves, inserts, deletes and turns into vertical-curve starts on the profile graph. Every edit changes the data
// set's marks, marks PROF_MARKS changed and has the data set rebuild the element slopes, the ideal profile and the
// deviations from it. The marks are read at every call.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "grlib/providers/VXOrderedDataProvider.h"

class VDataSet;
struct VProfileMark;

class VProfileElementsData : public VXOrderedDataProvider
{
public:
    // Loads PROF_MARKS; "Null pointer" for an empty data set.
    explicit VProfileElementsData(std::shared_ptr<VDataSet> dataSet);

    std::uint64_t GetCount() const override;
    // std::out_of_range past the marks.
    double GetX(std::uint64_t index) const override;
    double GetY(std::uint64_t index) const override;
    // 1 for a mark where a vertical curve starts.
    std::uint64_t GetFlags(std::uint64_t index) const override;
    std::wstring GetLabel(std::uint64_t index) const override;
    // The measured PROFILE between its first and last non-zero values; 0 without it.
    double GetMinY() const override;
    double GetMaxY() const override;
    // The coordinates of the ride's first and last frame.
    double GetMinX() const override;
    double GetMaxX() const override;

    // The edits but SetFlags do nothing while the provider is inactive. A mark goes to the frame nearest x and is
    // refused (nothing changes) on a frame that holds a mark or less than 5 m from one. A moved mark takes the
    // measured profile when DROP_MARKS_ON_PROFILE is "Да", else y kept within 20 cm of the profile; an inserted
    // one the measured profile.
    void MovePoint(std::uint64_t index, double x, double y) override;
    void SetFlags(std::uint64_t index, std::uint64_t value) override;
    void InsertPoint(std::uint64_t, double x, double, double, double, const std::wstring&, std::uint64_t) override;
    void DeletePoint(std::uint64_t index) override;
    // Empties the marks (the list stays loaded) and rebuilds the profile in full; its result, false while inactive.
    bool DeleteAll() override;

private:
    const VProfileMark& Mark(std::uint64_t index) const;
    // The marks in frame order (then by x) in place of the list's, which stays loaded, and PROF_MARKS changed.
    void StoreMarks(std::vector<VProfileMark> marks);
    std::uint64_t FrameAt(double x) const;

    std::shared_ptr<VDataSet> dataSet;
};
