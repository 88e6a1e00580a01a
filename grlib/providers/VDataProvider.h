#pragma once

// The source of the points that one graph element draws, with what the user does with them on screen: the
// current point, the selected points, editing and export.

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "baselib/types/VRange.h"
#include "grlib/drawing/VEventHandler.h"

class VAction;

// Point index meaning "no point".
inline constexpr std::uint64_t PROVIDER_NO_INDEX = std::numeric_limits<std::uint64_t>::max();
// Answered by a value-at-x query when the provider has no value to give.
inline constexpr double PROVIDER_NO_VALUE = std::numeric_limits<double>::max();

// Indices run from 0 to GetCount() - 1. A provider is used by one thread at a time and takes no locks.
class VDataProvider : public VEventHandler, public VActiveObject
{
public:
    VDataProvider();
    ~VDataProvider() override;

    // Only the mouse-position provider handles events; the others answer false (no repaint).
    bool ProcessEvent(VEvent& event) override;
    // Providers over the database read their data again here.
    virtual void Load() {}
    virtual void SetName(const std::wstring& value);
    virtual const std::wstring& GetName() const { return name; }

    virtual std::uint64_t GetCount() const = 0;
    virtual double GetX(std::uint64_t index) const = 0;
    virtual double GetY(std::uint64_t index) const = 0;
    // Extent of the point in x: a bar's or a section's length.
    virtual double GetSizeX(std::uint64_t) const { return 0; }
    virtual double GetSizeY(std::uint64_t) const { return 0; }
    // 0 for an ordinary point; elements show a point whose flags are not 0 as marked.
    virtual std::uint64_t GetFlags(std::uint64_t) const { return 0; }
    virtual std::wstring GetLabel(std::uint64_t) const { return {}; }
    virtual std::wstring GetShortLabel(std::uint64_t) const { return {}; }
    // Text for the point's position on the x axis.
    virtual std::wstring GetLabelX(std::uint64_t) const { return {}; }
    virtual std::wstring GetLabelY(std::uint64_t) const { return {}; }
    virtual double GetMinY() const { return 0; }
    virtual double GetMaxY() const { return 0; }
    virtual double GetMinX() const { return 0; }
    virtual double GetMaxX() const { return 0; }

    // Editing; the base edits nothing. Editing providers check IsActive and IsEditable themselves.
    virtual bool IsEditable(std::uint64_t) const { return true; }
    virtual void MovePoint(std::uint64_t, double, double) {}
    virtual void SetFlags(std::uint64_t, std::uint64_t) {}
    // Each provider reads only the arguments it needs; the interactive graphs pass (0, x, y, 0, 0, "", 0).
    virtual void InsertPoint(std::uint64_t, double, double, double, double, const std::wstring&, std::uint64_t) {}
    virtual void DeletePoint(std::uint64_t) {}
    // True when the points were deleted.
    virtual bool DeleteAll() { return false; }

    // Not checked against the count: users check the current index against GetCount before they use it.
    virtual void SetCurrent(std::uint64_t index) { current = index; }
    // PROVIDER_NO_INDEX when there is no current point.
    virtual std::uint64_t GetCurrent() const { return current; }
    virtual void ClearCurrent() { current = PROVIDER_NO_INDEX; }
    // The selection becomes first, first + 1, ..., last; empty when first > last.
    virtual void SelectRange(std::uint64_t first, std::uint64_t last);
    virtual void ClearSelection() { selection.clear(); }

    // y at x; PROVIDER_NO_VALUE when there is none.
    virtual double GetYAt(double) const { return PROVIDER_NO_VALUE; }
    // The points to draw in the window given by its top-left and bottom-right corners in data units: empty, or
    // the first and the last index of an inclusive range. Here every point; the y bounds are used by no
    // provider.
    virtual std::vector<std::uint64_t> GetVisibleRange(double left, double top, double right, double bottom) const;
    // The first index in (from, to) whose flags differ from those of from; to when there is none. Here by reading
    // the flags of every point in between.
    virtual std::uint64_t FindFlagsChange(std::uint64_t from, std::uint64_t to) const;

    // The action to run after an edit has changed stored data; replaces the one held.
    virtual void SetChangeAction(const std::shared_ptr<VAction>& action) { changeAction = action; }
    // The x window outside which ordered providers do not look for points.
    virtual void SetXLimits(const zel::interval<double>& limits) { xLimits = limits; }
    virtual void SetYLimits(const zel::interval<double>& limits) { yLimits = limits; }

    // Export of the points within an x interval; the base exports nothing.
    virtual bool CanSaveAsCSV() const { return false; }
    virtual void SaveAsCSV(const std::wstring&, const zel::interval<double>&) {}
    virtual bool CanSaveSpectre() const { return false; }
    virtual void SaveSpectre(const std::wstring&, const zel::interval<double>&) {}
    virtual bool CanSaveStatistics() const { return false; }
    virtual void SaveStatistics(const std::wstring&, const zel::interval<double>&) {}

    // Selected indices in the order SelectRange appended them.
    const std::vector<std::uint64_t>& GetSelection() const { return selection; }
    const zel::interval<double>& GetXLimits() const { return xLimits; }
    const zel::interval<double>& GetYLimits() const { return yLimits; }

protected:
    // Runs the change action when one is set and enabled; for providers whose edits change stored data.
    void RunChangeAction();

private:
    std::uint64_t current = PROVIDER_NO_INDEX;
    std::vector<std::uint64_t> selection;
    std::shared_ptr<VAction> changeAction;
    std::wstring name;
    zel::interval<double> xLimits{std::numeric_limits<double>::lowest(), std::numeric_limits<double>::max()};
    zel::interval<double> yLimits{std::numeric_limits<double>::lowest(), std::numeric_limits<double>::max()};
};
