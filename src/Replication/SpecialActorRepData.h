#pragma once

#include "Core/Vector.h"
#include "Replication/FastArraySerializer.h"

#include <string>

namespace vorel
{

// One actor shown on every player's map (supply drops, mechs): its
// identifier, map tag, icon and where it is.
struct FSpecialActorRepData : IFastArrayItem
{
    std::string Identifier;
    std::string TagName;
    std::string IconTexturePath;
    FVector Location;
    float IconSize = 32.0f;
    float SecondValue = 1000000.0f;
    // Set by the creator; the supply and mech drops put the actor's yaw here.
    float ThirdValue = 0.0f;

    bool operator==(const FSpecialActorRepData&) const = default;
};

} // namespace vorel
