#pragma once

// A row's place on its way and what the importer frame asks of two places: whether they share metres or a point,
// whether a refused row at one was to replace a stored row at the other, and what of a stored row an accepted row
// leaves.

#include <cstdint>
#include <vector>

// A row's place on its way: the kilometre and metre of its start and of its end (its start again for a row of one
// point).
struct VGorsStretch
{
    std::int32_t startKm = 0;
    double startM = 0;
    std::int32_t endKm = 0;
    double endM = 0;
};

// Whether the first kilometre and metre lie before the second.
bool Before(std::int32_t km, double m, std::int32_t otherKm, double otherM);
// A place whose end lies before its start runs from its end.
VGorsStretch Ordered(const VGorsStretch& at);
// Whether two places share a point, ends included.
bool Meet(const VGorsStretch& one, const VGorsStretch& other);
// Whether two places share more than a point: some metres of both.
bool Overlap(const VGorsStretch& one, const VGorsStretch& other);
bool IsPoint(const VGorsStretch& at);
// Whether a refused row at one place was to replace a stored row at the other: stretches that share metres, or a
// point on the other place (a switch, a kilometre's row); stretches that only touch at an end replace nothing of
// each other.
bool Replaces(const VGorsStretch& one, const VGorsStretch& other);
// Whether the place lies within the other, ends included.
bool Within(const VGorsStretch& inner, const VGorsStretch& outer);
// Whether a stored row taken by an accepted row would leave metres (or a point) of a refused row, which the stored
// row covers, without a row: those that the refused row was to replace and the accepted row does not cover.
bool LeftBare(const VGorsStretch& refused, const VGorsStretch& stored, const VGorsStretch& accepted);
// The stretches of a stored row that an accepted row sharing metres with it does not cover, in their order: none,
// one or two (the accepted row inside the stored one), each of some metres; ordered places.
std::vector<VGorsStretch> LeftOf(const VGorsStretch& stored, const VGorsStretch& accepted);
