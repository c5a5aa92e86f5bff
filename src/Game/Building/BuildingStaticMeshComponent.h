#pragma once

#include "Core/Object.h"

namespace vorel
{

// A building piece's mesh sub-object ("StaticMeshComponent0"): it carries no
// state; the tow hook attaches to it.
class UBuildingStaticMeshComponent : public UObject
{
    VOREL_CLASS(UBuildingStaticMeshComponent)

    bool IsSupportedForNetworking() const override { return true; }
};

} // namespace vorel
