#include "Game/Creative/ZorvMinigameComponents.h"

namespace vorel
{

namespace
{
struct FSpawnerThreadCap
{
    const UZorvMinigameSpawnerComponent* Spawner = nullptr;
    int32_t Cap = 0;
};

FSpawnerThreadCap& SpawnerThreadCap()
{
    thread_local FSpawnerThreadCap Current;
    return Current;
}
} // namespace

int32_t UZorvMinigameSpawnerComponent::VisibleLength() const
{
    const FSpawnerThreadCap& Current = SpawnerThreadCap();
    return Current.Spawner == this ? Current.Cap : PreviewCount;
}

FScopedSpawnerVisibleLength::FScopedSpawnerVisibleLength(const UZorvMinigameSpawnerComponent& Spawner, int32_t Cap)
{
    FSpawnerThreadCap& Current = SpawnerThreadCap();
    SavedSpawner = Current.Spawner;
    SavedCap = Current.Cap;
    Current = {&Spawner, Cap};
}

FScopedSpawnerVisibleLength::~FScopedSpawnerVisibleLength() { SpawnerThreadCap() = {SavedSpawner, SavedCap}; }

} // namespace vorel
