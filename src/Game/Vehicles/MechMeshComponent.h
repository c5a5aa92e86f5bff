#pragma once

#include "Core/Object.h"

namespace vorel
{

// The mech's skeletal mesh ("CharacterMesh0"): a rider's movement base while
// aboard and the gunner shield's attach parent. It carries nothing of its
// own; clients find it by its stable name under the mech.
class UMechMeshComponent : public UObject
{
    VOREL_CLASS(UMechMeshComponent)

    bool IsSupportedForNetworking() const override { return true; }
};

} // namespace vorel
