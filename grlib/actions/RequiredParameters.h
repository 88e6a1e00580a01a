#pragma once

// The ride parameters an action cannot do without, loaded in order.

#include <cstdint>
#include <initializer_list>

class VDataSet;

// True when every code loads. At the first that does not, the program log gets the error "В файле отсутствует
// необходимый параметр: " with its display name, and the codes after it are not tried.
bool LoadRequiredParameters(VDataSet& dataSet, std::initializer_list<std::int32_t> codes);
