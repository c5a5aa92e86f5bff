#pragma once

// The possessed prop's client RPCs.

#include "Core/Vector.h"

namespace vorel
{

class UActorChannel;
class UObject;

bool SendMulticastSetStaticMesh(UActorChannel& Channel, UObject* Mesh, float Value, const FVector& Vector);

} // namespace vorel
