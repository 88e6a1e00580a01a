#pragma once

// The glyph of one object point of a provider: its type code (the low 32 bits of the point's flags, the number the
// passport editor offers under "Отображать как") chooses the pictogram, the high 32 bits are its side and the
// point's x size its length. A code without a pictogram gives the default glyph.

#include <cstdint>
#include <memory>

#include "grlib/elements/VObjectGlyph.h"

class VDataProvider;

// Never null.
std::shared_ptr<VObjectGlyph> CreateObjectGlyph(std::shared_ptr<VDataProvider> provider, std::uint64_t index);
