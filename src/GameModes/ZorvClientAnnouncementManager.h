#pragma once

#include "GameModes/ZorvManagementActor.h"

namespace vorel
{

// A management actor that holds the announcements clients show; every client needs it.
class AZorvClientAnnouncementManager : public AZorvManagementActor
{
    VOREL_CLASS(AZorvClientAnnouncementManager)
};

} // namespace vorel
