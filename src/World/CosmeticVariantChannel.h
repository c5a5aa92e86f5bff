#pragma once

#include "Core/Name.h"

#include <string>

namespace vorel
{

class UObject;

// One chosen style of a cosmetic item on a pawn.
struct FCosmeticVariantChannel
{
    FName ChannelTag;
    FName ActiveTag;
    // The cosmetic item definition (process-wide; never freed).
    UObject* UsedFor = nullptr;

    bool operator==(const FCosmeticVariantChannel&) const = default;
    std::string ToString() const;
};

} // namespace vorel
