#pragma once

#include "GameModes/ZorvManagementActor.h"
#include "Replication/FastArraySerializer.h"
#include "Replication/PropertyOverrideRepl.h"

namespace vorel
{

// A management actor that holds the shared property overrides of the playlist; every client needs it.
class AZorvPropertyOverrideReplShared : public AZorvManagementActor
{
    VOREL_CLASS(AZorvPropertyOverrideReplShared)

    // Empty until an override is made; an array that never changed is not sent.
    FFastArraySerializer<FPropertyOverrideRepl> ReplOverrides;
};

} // namespace vorel
