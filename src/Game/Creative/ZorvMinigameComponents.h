#pragma once

#include "Core/Object.h"
#include "Core/Vector.h"
#include "Core/WeakObjectPtr.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace vorel
{

class AZorvMinigame;

// The minigame a plot volume runs, or none; made by the minigame for the
// plot's volume, named "ZorvMinigameVolume".
class UZorvMinigameVolumeComponent : public UObject
{
    VOREL_CLASS(UZorvMinigameVolumeComponent)

    // Replicated as a sub-object of its actor.
    bool IsSupportedForNetworking() const override { return true; }

    TWeakObjectPtr<AZorvMinigame> CurrentMinigame;
};

// The minigame a creative device belongs to, or none.
class UZorvMinigameLogicComponent : public UObject
{
    VOREL_CLASS(UZorvMinigameLogicComponent)

    // Replicated as a sub-object of its actor.
    bool IsSupportedForNetworking() const override { return true; }

    TWeakObjectPtr<AZorvMinigame> CurrentMinigame;
};

// One pickup an item spawner shows and hands out. On the wire the entry
// also carries a zero rotation, a unit scale and an instigator handle 0,
// constants of the declaration.
struct FMinigameSpawnerSpawnParams
{
    // The item definition path.
    std::string PickupToSpawn;
    int32_t PickupQuantity = 0;
    // The translation of the spawn transform: where the pickup is put.
    FVector Translation;
};

// The item list of a creative item spawner. The client is shown the entries
// a little at a time, so the component says how many of them are visible.
class UZorvMinigameSpawnerComponent : public UObject
{
    VOREL_CLASS(UZorvMinigameSpawnerComponent)

    // Replicated as a sub-object of its actor.
    bool IsSupportedForNetworking() const override { return true; }

    std::vector<FMinigameSpawnerSpawnParams> ToSpawnList;
    // How many leading entries of ToSpawnList replicate; the maximum means all.
    int32_t PreviewCount = std::numeric_limits<int32_t>::max();

    // The count the calling thread sees: its scoped cap for this component
    // (FScopedSpawnerVisibleLength) while one is set, else PreviewCount.
    int32_t VisibleLength() const;
};

// For the life of the scope the calling thread sees the spawner's list cut
// at Cap. Each connection is shown its own part of the list, and the
// connections of one world replicate on several threads at once, so the cap
// of one connection is kept on its thread instead of on the shared
// component. Scopes nest; the previous cap comes back on exit.
class FScopedSpawnerVisibleLength
{
public:
    FScopedSpawnerVisibleLength(const UZorvMinigameSpawnerComponent& Spawner, int32_t Cap);
    ~FScopedSpawnerVisibleLength();
    FScopedSpawnerVisibleLength(const FScopedSpawnerVisibleLength&) = delete;
    FScopedSpawnerVisibleLength& operator=(const FScopedSpawnerVisibleLength&) = delete;

private:
    const UZorvMinigameSpawnerComponent* SavedSpawner;
    int32_t SavedCap;
};

} // namespace vorel
