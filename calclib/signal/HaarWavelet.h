#pragma once

// The averaging Haar wavelet transform and its inverse. A forward transform of 2^k values holds the finest
// details first, then each coarser level, and last the mean of all values; for lengths that are powers of
// two the inverse gives the values back.

#include <deque>

// Details (x[2j] − x[2j+1]) / 2 of each pair, then the transform of the pair means; an unpaired last value
// is dropped at each level.
std::deque<double> HaarForward(std::deque<double> values);
// For other lengths than powers of two it may give more values than it was given.
std::deque<double> HaarInverse(std::deque<double> coefficients);
