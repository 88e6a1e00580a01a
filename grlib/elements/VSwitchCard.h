#pragma once

// The card of one switch of a ride with measured stock-rail wear: the working-face wear of the stock rail on the
// switch's side over the switch's measured stretch, and below it a band with the switch's symbol. It is never
// shown on screen: the stock-rail wear export draws it once, saves it as PNG and drops it.

#include <cstdint>
#include <memory>

#include "grlib/drawing/VArea.h"
#include "grlib/drawing/VAxes.h"
#include "grlib/drawing/VDrawing.h"

class VDataSet;
class VCoordinatesData;
class VParameterData;
class VSwitchData;
class SwitchCardRecord;

class VSwitchCard : public VDrawing
{
public:
    // switchIndex: an entry of the ride's switch-wear list (RAIL_SWITCHES).
    VSwitchCard(std::shared_ptr<VDataSet> dataSet, std::uint64_t switchIndex);
    ~VSwitchCard() override;

    // Fills the card for a page of the size in device units (96 dots per inch): the wear graph at (50, 0),
    // 550 × 250, the switch band under it, 550 × 50. An index outside the list is std::out_of_range; a second
    // call is refused with std::logic_error.
    void Draw(double width, double height);
    using VDrawing::Draw;

private:
    void BuildWearGraph(double start, double end, std::int32_t side);
    void BuildSwitchBand();

    std::shared_ptr<VDataSet> dataSet;
    std::uint64_t switchIndex;
    bool drawn = false;

    std::shared_ptr<VArea> wearArea;
    std::shared_ptr<VAxes> wearAxes;
    std::shared_ptr<VArea> switchArea;
    std::shared_ptr<VAxes> switchAxes;
    std::shared_ptr<VCoordinatesData> coordinates;
    std::shared_ptr<VParameterData> wear;
    // The switch point that the switch provider reads; the card owns it.
    std::unique_ptr<SwitchCardRecord> switchPoint;
    std::shared_ptr<VSwitchData> switches;
};
