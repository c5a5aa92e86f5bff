#pragma once

#include "GameModes/ZorvManagementActor.h"
#include "Replication/FastArraySerializer.h"
#include "Replication/VolumePlayerStateInfo.h"

namespace vorel
{

// A management actor that holds the match's volumes; every client needs it.
class AZorvVolumeManager : public AZorvManagementActor
{
    VOREL_CLASS(AZorvVolumeManager)

    // The players inside a volume; empty until one enters, and not sent
    // while it never changed.
    FFastArraySerializer<FVolumePlayerStateInfo> VolumeActivePlayers;
};

} // namespace vorel
