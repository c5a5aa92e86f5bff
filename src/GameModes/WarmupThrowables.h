#pragma once

#include "World/WorldSubsystem.h"

#include <cstdint>
#include <string_view>

namespace vorel
{

class UWorld;

// Lays out one ring of pickups on the warmup island: every throwable
// consumable the server knows, spread evenly among the test items.
class ZorvWarmupThrowables
{
public:
    struct FWarmupThrowableState : FWorldSubsystem
    {
        bool bPlaced = false;
        // WARMUP_THROWABLES is not exactly "0".
        bool Enabled() const;
        float Radius() const;
        float ZOffset() const;
    };
    struct FLayout
    {
        int32_t Count = 0;
        float Radius = 0.0f;
    };

    static FLayout Layout(UWorld& World);
    static bool IsThrowable(std::string_view ConsumableName);
    static void Tick(UWorld& World);
    static bool Spawn(UWorld& World, std::string_view ConsumableName, float X, float Y, float Z);
};

} // namespace vorel
