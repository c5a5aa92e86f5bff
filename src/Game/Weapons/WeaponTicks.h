#pragma once

// The per-tick entry points and hooks of the thrown items, in the places the
// phase tick and the command handlers keep for them.

#include "Game/Weapons/ProjectileSystem.h"
#include "Game/Weapons/ThrowConsumables.h"
