#pragma once

#include "Core/Object.h"

namespace vorel
{

// The health bar shown over an actor (a supply drop's balloon).
class UZorvHealthBarComponent : public UObject
{
    VOREL_CLASS(UZorvHealthBarComponent)

    bool bIsHealthBarVisible = false;
};

} // namespace vorel
