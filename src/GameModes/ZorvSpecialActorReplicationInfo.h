#pragma once

#include "GameModes/ZorvManagementActor.h"
#include "Replication/FastArraySerializer.h"
#include "Replication/SpecialActorRepData.h"

namespace vorel
{

// A management actor that holds what clients need of the special actors; every client needs it.
class AZorvSpecialActorReplicationInfo : public AZorvManagementActor
{
    VOREL_CLASS(AZorvSpecialActorReplicationInfo)

    // The map icons of the special actors (supply drops, mechs); empty until
    // one is created. Only ever sent in delta-struct form.
    FFastArraySerializer<FSpecialActorRepData> SpecialActorRepList;
};

} // namespace vorel
