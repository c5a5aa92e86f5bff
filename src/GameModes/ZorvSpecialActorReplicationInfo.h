#pragma once

#include "GameModes/ZorvManagementActor.h"

namespace vorel
{

// A management actor that holds what clients need of the special actors; every client needs it.
class AZorvSpecialActorReplicationInfo : public AZorvManagementActor
{
    VOREL_CLASS(AZorvSpecialActorReplicationInfo)
};

} // namespace vorel
