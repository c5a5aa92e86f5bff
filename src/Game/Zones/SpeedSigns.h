#pragma once

#include "Core/Vector.h"
#include "Core/WeakObjectPtr.h"
#include "World/WorldSubsystem.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

namespace vorel
{

class AActor;
class AZorvSpeedSign;
class UNetDriver;
class UWorld;

// Three roadside speed signs show the speed of what passes them: four times
// a second each measures the moving player pawns and vehicles in its box,
// takes the one nearest the box's centre and writes its speed in miles per
// hour into the level-bound sign actor that clients draw.
//
// Tick thread only; actors are kept weakly.
class ZorvSpeedSigns
{
public:
    struct FSign
    {
        std::string Package;
        std::string Actor;
        FVector Center;
        float Yaw = 0.0f;
        FVector HalfExtent;

        // The sign's map actor in its level.
        std::string Path() const;

        bool operator==(const FSign&) const = default;
        std::string ToString() const;
    };

    struct FSample
    {
        TWeakObjectPtr<AActor> Actor;
        float Time = 0.0f;
        FVector Position;
    };
    struct FSignState
    {
        TWeakObjectPtr<AZorvSpeedSign> SignActor;
        std::vector<FSample> Samples;
        float NextSampleAt = 0.0f;
        bool Active = false;
    };

    struct FState : FWorldSubsystem
    {
        std::vector<FSignState> Signs;

        // The network actors that can ever be measured (pawns and exact
        // vehicles), in the set's walk order, as of CandidatesAt additions
        // to the set: the tick filters these instead of the whole set.
        std::vector<TWeakObjectPtr<AActor>> Candidates;
        std::optional<uint64_t> CandidatesAt;
        // Whether actors of a dynamic type can be measured, asked once per
        // type: the answer depends on the type alone.
        std::vector<std::pair<const std::type_info*, bool>> MeasuredTypes;
        // Scratch of the tick: the live candidates in each sign's box, in
        // the candidates' order.
        std::vector<std::vector<AActor*>> InBox;

        void Initialize() override;
    };

    static constexpr float SamplePeriod = 0.25f;
    static constexpr float VerticalSlack = 90.0f;
    static constexpr float MphPerUnitPerSecond = 0.022369f;
    static constexpr float UnchangedBelow = 0.05f;

    // A sign from its map actor's placement: the box's offset turned by the
    // actor's yaw, the yaw offset, and the scale of the base box.
    static FSign Sign(std::string_view Sublevel, std::string_view Actor, const FVector& ActorLocation, float ActorYaw,
                      const FVector& Offset, float YawOffset, const FVector& Scale);
    static std::span<const FSign> Signs();

    static void Tick(UWorld& World);
    // Inclusive, with VerticalSlack above and below the box.
    static bool Inside(const FSign& Sign, const FVector& Point);
    static void Set(UWorld& World, const FSign& Sign, FSignState& State, float Mph);
    // The sign actor's path as the first client that has its level knows it.
    static std::optional<std::string> LoadedPath(const UNetDriver& Driver, const FSign& Sign);
};

} // namespace vorel
