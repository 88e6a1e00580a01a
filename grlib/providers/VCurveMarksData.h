#pragma once

// The marks of the curves of one curve list of a ride (CURVE_MARKS or MODEL_CURVES) as points of a graph: the
// plan marks on the curvature graph, the level marks on the level graph. The graph's gestures (move, insert,
// delete a point, pick a curve) become edits of the data set's curve list, each marking the list changed so
// that the next save of the ride writes it. x is ABS_COORD at the mark's frame (m), y the mark's value.
//
// Which curve is active belongs to the curve list and is shared with every other user of the list. The
// provider keeps only its point list, rebuilt from the data set at every drawing and after its own
// insertions and deletions, so changes made by the marking actions show at the next drawing.

#include <cstdint>
#include <vector>

#include "calclib/dataset/VDataSet.h"
#include "calclib/situation/VCurve.h"
#include "grlib/providers/VXOrderedDataProvider.h"

class VCurveList;

class VCurveMarksData : public VXOrderedDataProvider
{
public:
    // side: PRM_LEVEL shows the level marks, any other code the plan marks. kind: PRM_CURVE_MARKS or
    // PRM_MODEL_CURVES, else std::runtime_error "Неверный тип данных: ...". Loads the list and what its
    // placement rules read; the provider starts active.
    VCurveMarksData(VDataSetPtr dataSet, std::int32_t side, std::int32_t kind);

    std::uint64_t GetCount() const override { return points.size(); }
    // GetX, GetY, GetFlags, MovePoint, DeletePoint and SelectRange raise std::out_of_range for an index at or
    // past the count.
    double GetX(std::uint64_t index) const override;
    double GetY(std::uint64_t index) const override;
    // Low 32 bits: 1 first, 2 inner, 3 last mark of a curve (a single mark is a first one), 4 to 6 the same
    // for the active curve. High 32 bits: the curve's side (-1, 0, 1) as a signed 32-bit value.
    std::uint64_t GetFlags(std::uint64_t index) const override;
    // An empty y range; the x range is not told.
    double GetMinY() const override;
    double GetMaxY() const override;
    double GetMinX() const override { return 0; }
    double GetMaxX() const override { return 0; }

    // Edits do nothing on an inactive provider, and a refused edit changes nothing and says nothing.
    // Moves the mark to the frame nearest x (clamped to the ride) with y as its value, within the frames that
    // its side and its neighbours allow.
    void MovePoint(std::uint64_t index, double x, double y) override;
    // Adds a mark at the frame nearest x (none past the ride) to the active curve, or starts a new curve
    // with it when none is active. Reads x and y only.
    void InsertPoint(std::uint64_t reference, double x, double y, double sizeX, double sizeY, const std::wstring& label,
                     std::uint64_t flags) override;
    // Removes the mark from its curve once that curve is the active one, and the curve when it has no marks
    // left. While another, unfinished curve stays active nothing is removed.
    void DeletePoint(std::uint64_t index) override;
    // The curve of the first point becomes the active curve (when the list lets it switch).
    void SelectRange(std::uint64_t first, std::uint64_t last) override;
    // No active curve, unless the active one is unfinished.
    void ClearSelection() override;
    // The points of the window narrowed to the x limits, widened to whole curves.
    std::vector<std::uint64_t> GetVisibleRange(double left, double top, double right, double bottom) const override;

private:
    struct VMarkPoint
    {
        std::uint64_t curve = 0;
        std::uint64_t mark = 0;
        std::uint64_t frame = 0;
    };

    bool IsLevelSide() const;
    // 0 for CURVE_MARKS, 1 for MODEL_CURVES: the kind flag of the data set's plan and level updates.
    int KindFlag() const;
    VCurveList& GetCurves() const;
    const std::vector<VCurveMark>& MarksOf(const VCurve& curve) const;
    const VCurveMark& MarkAt(std::uint64_t index) const;
    // The frame nearest x; BAD_INDEX without clamping for an x outside the ride.
    std::uint64_t FrameOf(double x, VClamp clamp) const;
    bool IsAllowedFrame(std::uint64_t frame) const;
    // The frame lies strictly between the bounds that the curve's neighbouring marks give mark m; beyond an
    // end mark every frame up to the first where a mark of the side may not lie.
    bool IsWithinMarkBounds(const VCurve& curve, std::uint64_t m, std::uint64_t frame) const;
    void AddMark(VCurve& curve, std::uint64_t frame, double value) const;
    void RebuildPoints() const;

    VDataSetPtr dataSet;
    // Ascending by frame; rebuilt inside the const GetVisibleRange at every drawing.
    mutable std::vector<VMarkPoint> points;
    std::int32_t side = 0;
    std::int32_t kind = 0;
};
