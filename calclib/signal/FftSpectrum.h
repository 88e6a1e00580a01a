#pragma once

// The one-sided amplitude spectrum of a series sampled at equal steps: (frequency, amplitude) for bins
// k = 0 .. n/2, frequency k/(n·Δ) in cycles per unit of x (Δ the mean step), amplitude |X[k]|/n, not doubled.

#include <vector>

#include "baselib/geometry/PlaneGeometry.h"

// (x, y) pairs in, (frequency, amplitude) pairs out; empty for fewer than two pairs, which have no step.
std::vector<VPlanePoint> FftSpectrum(std::vector<VPlanePoint> series);
