#include "GameModes/WarmupStarts.h"

#include "Data/WarmupStartPoints.h"
#include "World/World.h"

#include <stdexcept>
#include <string>

namespace vorel
{

FVector ZorvWarmupStarts::At(int32_t Index)
{
    if (Index < 0 || static_cast<size_t>(Index) >= WarmupStartPointCount)
        throw std::out_of_range("ZorvWarmupStarts.At: no start point " + std::to_string(Index));
    return WarmupStartPoints[static_cast<size_t>(Index)];
}

FVector ZorvWarmupStarts::Centroid()
{
    FVector Sum;
    for (const FVector& Point : WarmupStartPoints)
    {
        Sum.X += Point.X;
        Sum.Y += Point.Y;
        Sum.Z += Point.Z;
    }
    const float Count = static_cast<float>(WarmupStartPointCount);
    return FVector{Sum.X / Count, Sum.Y / Count, Sum.Z / Count};
}

FVector ZorvWarmupStarts::Anchor() { return WarmupStartPoints[0]; }

FVector ZorvWarmupStarts::Next(UWorld& World)
{
    FStartsState& State = World.GetSubsystem<FStartsState>();
    const FVector Point = WarmupStartPoints[static_cast<size_t>(State.NextIndex) % WarmupStartPointCount];
    ++State.NextIndex;
    return Point;
}

} // namespace vorel
