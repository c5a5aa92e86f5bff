#pragma once

#include "Core/Vector.h"

#include <optional>
#include <string>
#include <string_view>

namespace vorel
{

class UWorld;

// The creative islands. What the pawn needs: an island setting at a place.
// No island is part of the server yet, so no place has one.
class ZorvCreative
{
public:
    static std::optional<std::string> Setting(UWorld& World, const FVector& Location, std::string_view Key);
};

} // namespace vorel
