#pragma once

#include "Data/NativeChainLevels.h"
#include "Net/ClassNetCache.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorel
{

class RErederIzuravi;
class UClass;

// What NativeClassNetCache::Get needs to know of an actor, filled from the
// actor by its owner: which of the tested base classes it derives from, its
// exact server class and its class object.
struct FNetCacheActorFacts
{
    // The actor's exact server class ("AZorvMinigame"); empty for no actor.
    std::string_view ServerClass;
    // Its class object: the class name for projectiles and vehicles, the
    // class path for weapons.
    const UClass* Class = nullptr;
    bool bIsWeapon = false;        // an AZorvWeapon
    bool bIsDeployedActor = false; // an AZorvDeployedActor
    bool bIsBuildingActor = false; // an ABuildingActor
    bool bIsController = false;    // an AController
    bool bIsPawn = false;          // an APawn
    // ZorvCreativeBarrels.IsBarrel for a deployed actor.
    bool bIsCreativeBarrel = false;
    // ABuildingActor.SignalKind: 1 creative trigger, 2 creative button.
    int32_t SignalKind = 0;
    // The deployed actor's class path, if it has one.
    std::optional<std::string_view> DeployedClassPath;
};

// The net field chains of the native classes: which field index every RPC and
// custom-delta field of a class carries on the wire. The client numbers the
// fields from its own class layouts and the server cannot ask it, so the
// layouts are fixed tables (NativeChainLevels) built into chains once, on
// first use, and read-only from then on by every thread.
//
// A level's own names are numbered in chain order: both names lower-cased
// with the culture-invariant mapping, then compared by UTF-16 code unit.
class NativeClassNetCache
{
public:
    // One name of the capture table and the field index real client traffic
    // showed for it.
    struct FCapturePair
    {
        std::string_view Name;
        int32_t Index;
    };

    // The chain order: true when A sorts before B. Case never decides it
    // ("IsActive" before "isDisabled"); "_" sorts after digits and before
    // letters, a space before all of them; a prefix sorts first.
    static bool ChainOrderLess(std::string_view A, std::string_view B);

    // A copy of Names in chain order; the caller's list keeps its order.
    static std::vector<std::string> OwnFieldsSorted(std::span<const std::string> Names);
    static std::vector<std::string> OwnFieldsSorted(std::span<const char* const> Names);

    // The first pair of neighbours of a sorted list that the chain order
    // cannot tell apart (names equal but for case), or none. A level with
    // such a pair is a table error: the client's order between them is unknown.
    static std::optional<std::pair<std::string, std::string>> FindOrderCollision(
        std::span<const std::string> Sorted);

    // The built native level (its chain reaches up through its super levels).
    static const FClassNetCache& Level(ENativeChainLevel Level);

    // The chains other parts of the server ask for by name.
    static const FClassNetCache& ActorLevel() { return Level(ENativeChainLevel::ActorLevel); }
    static const FClassNetCache& OrvaneVehicleLevel() { return Level(ENativeChainLevel::OrvaneVehicleLevel); }
    static const FClassNetCache& ZorvAbilitySystemLevel() { return Level(ENativeChainLevel::ZorvAbilitySystemLevel); }
    static const FClassNetCache& InteractionComponentLevel()
    {
        return Level(ENativeChainLevel::InteractionComponentLevel);
    }
    static const FClassNetCache& MarkerComponentLevel() { return Level(ENativeChainLevel::MarkerComponentLevel); }

    // The chain for RPCs and custom-delta fields on an actor; the actor level
    // when nothing more specific matches (and for no actor). Weapons and
    // vehicles get their generated chains.
    static const FClassNetCache& Get(const FNetCacheActorFacts& Actor);

    // The chain of a replicated gameplay ability instance, from the name of
    // its class (none when it has no class).
    static const FClassNetCache& ForAbilityInstance(std::optional<std::string_view> InstanceClassName);

    // The 51 names whose indices real client traffic showed, in test order.
    static std::span<const FCapturePair> CaptureTable();
    // Names the server sends that the capture does not cover.
    static std::span<const std::string_view> UnverifiedSenders();

    // The start-up check over three chains: the verdict on the capture table
    // and, when it holds, the mech line and one line per unverified sender;
    // when it fails, the failure line with its mismatch and missing lines.
    static std::vector<std::string> VerifyLines(const FClassNetCache& Controller, const FClassNetCache& Pawn,
                                                const FClassNetCache& Mech);
    // What the first use prints: nothing when VERIFY_NET_FIELDS is exactly
    // "0", otherwise VerifyLines over the native controller, pawn and mech chains.
    static std::vector<std::string> StartupReport(const RErederIzuravi& Settings);

    // Own names of every level in the table's order, indexed by ENativeChainLevel.
    using FDeclaredLists = std::array<std::vector<std::string>, NativeChainLevelCount>;
    static FDeclaredLists DeclaredLists();
    // Builds every level from the given declared lists with the table's super
    // levels: each list sorted into chain order, super levels first. Throws
    // std::logic_error on a list with an order collision.
    static std::vector<std::unique_ptr<FClassNetCache>> BuildLevels(const FDeclaredLists& Declared);
};

} // namespace vorel
