#pragma once

// The object file of the ISUZhT export (objects.csv): the header "Координата, Км, М, Длина, Профиль, Тип, Сторона,
// Название", then one line per object point whose x lies in the interval: x, the way kilometre and metre of x,
// the object's length, the profile (whole centimetres when EXPORT_PROFILE_PRECISION_CM is "Да", else two
// decimals), the object type (low 32 bits of the flags), the side (high 32 bits) and the label, all in UTF-8.
// The file is replaced only by a complete new one: it is written beside and renamed over the old, and a failure
// throws VSimpleException naming the file and leaves the old one as it was.

#include <string>

#include "baselib/types/VRange.h"

class VAprinfo;
class VDataProvider;

void SaveObjectsAsCsv(const VDataProvider& objects, const VAprinfo& aprinfo, const std::wstring& file,
                      const zel::interval<double>& range);
