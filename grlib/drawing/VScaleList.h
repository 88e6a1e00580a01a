#pragma once

// The scales an axis offers for zooming: data units per centimetre of paper, ascending and unique, with the
// current one among them.

#include <cstddef>
#include <string>
#include <vector>

class VScaleList
{
public:
    // The standard list, current at its smallest scale.
    VScaleList();
    // The text form (see Parse), current at the smallest scale.
    explicit VScaleList(const std::wstring& text);

    // a, a + step, a + 2 step ... (accumulated) while not above b. A step that is not positive gives no scales.
    static VScaleList FromRange(double a, double b, double step);

    // "v1;v2;..." or "from/to/step"; an empty text gives the standard list. A piece that is not a number as a
    // whole throws the conversion error of StringToDouble; a "/" text of other than three pieces gives no scales.
    void Parse(const std::wstring& text);
    // 63 scales from 0.01 to 1000 made by accumulated addition, so 0.09999999999999999 stands beside 0.1 and
    // 1, 10 and 100 are missing.
    void FillStandard();

    // The current scale; the default (10) while the list is empty.
    double GetScale() const;
    // The default past the end.
    double GetScaleAt(std::size_t index) const;
    std::size_t GetCount() const { return scales.size(); }
    // Adds the value when it is missing and makes it current.
    void Select(double value);
    // To the next smaller scale; nothing at the smallest or on an empty list.
    void StepDown();
    // To the next larger scale; nothing at the largest or on an empty list.
    void StepUp();
    // Values, default and the current value of the other list.
    void Assign(const VScaleList& other);

private:
    void Insert(double value);

    std::vector<double> scales;
    std::size_t current = 0;
    double defaultScale = 10.0;
};
