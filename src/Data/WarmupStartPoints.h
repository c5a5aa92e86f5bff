#pragma once

#include "Core/Vector.h"

#include <array>
#include <cstddef>

namespace vorel
{

inline constexpr size_t WarmupStartPointCount = 121;

// The warmup island's start points (generated content); row 0 is the
// anchor.
extern const std::array<FVector, WarmupStartPointCount> WarmupStartPoints;

} // namespace vorel
