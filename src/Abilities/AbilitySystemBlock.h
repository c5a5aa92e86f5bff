#pragma once

#include "Channels/Actor/ComponentBlock.h"
#include "Core/ObjectKey.h"
#include "Replication/RepNameSet.h"
#include "Replication/RepShadow.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace vorel
{

class AActor;
class FNetFastTArrayBaseState;
class FOutBunch;
class UActorChannel;
class UZorvAbilitySystemComponent;

// The content block of an actor's ability-system component: the component's
// properties and its four fast arrays as custom-delta fields, after the
// header-only blocks that announce its attribute sets and ability instances
// to the client. Each class that carries a component declares its block in
// its own area and registers AbilitySystemBlockRow<Decl>; it runs first in a
// pass, since the other blocks may name what it announces.
struct FAbilitySystemBlockDecl
{
    std::string_view Name = {};
    bool (*Applies)(const AActor& Actor) = nullptr;
    UZorvAbilitySystemComponent* (*Component)(AActor& Actor) = nullptr;
    // Only the owner's connection sees the effects and abilities (unless
    // EFFECTS_TO_ALL / ABILITIES_TO_ALL open them to all); otherwise every
    // connection does.
    bool bOwnerAudience = false;
    // The actor's property that refers to the component: once the client
    // has the component, the actor's next update sends it again.
    std::string_view RefreshedRef = {};
    // That property is also the class's held reference
    // (FReplicatedClass::RefHeldUntilAcked), which the first block lets go.
    bool bRefIsHeld = false;
};

namespace AbilitySystemBlock
{
// What one channel keeps of the block; made at the first look that finds a
// component (many building actors have none).
struct FState
{
    FRepShadow Shadow;
    // The ability instances this client was sent, with the state last sent
    // of those that replicate one, and the attribute sets it was announced;
    // by weak key, so that an object made where a freed one was is new.
    struct FSentInstance
    {
        FObjectKey Instance;
        uint8_t State = 0;
        bool bStateSent = false;
    };
    std::vector<FSentInstance> SentInstances;
    std::vector<FObjectKey> AnnouncedSets;
    bool bRefRefreshed = false;

    // What the block read at its last look, so that an idle look need not
    // reach into the base-state map or the announced sets.
    struct FLook
    {
        // The channel's committed base state of each of the component's four
        // arrays as last read. The committed fields of a base change only in
        // UActorChannel::CommitFastArrayBaseStates, which marks these stale.
        struct FBase
        {
            FNetFastTArrayBaseState* State = nullptr; // a map node: never moves
            int32_t ArrayReplicationKey = -1;
            bool bWasSent = false;
            bool bKnowsItems = false; // the client holds items of the array
            bool bFresh = false;
        };
        std::array<FBase, 4> Bases;
        // SpawnedAttributes[i] as last found needing no announcement: a look
        // that finds the same set there again has nothing to do for it. Such
        // a set stays settled: it was announced (the announced sets only
        // lose sets that are gone) or stably named (an object's flags only
        // ever gain bits). Room for the ten sets a player state spawns and a
        // few more; sets further down the list are asked every time.
        std::array<FObjectKey, 12> SettledAttributeSetAt{};
    } Look;
};

// The component's properties the block compares and sends (with its
// minimal tags while it replicates them).
const FRepNameSet& Names(bool bWithTags);

bool Replicate(const FAbilitySystemBlockDecl& Decl, UActorChannel& Channel, AActor& Actor,
               std::unique_ptr<FState>& State, bool bOpening);
void BaseStatesCommitted(std::unique_ptr<FState>& State);
} // namespace AbilitySystemBlock

// The row of an ability-system block (pass order 100: the first).
template <const FAbilitySystemBlockDecl& Decl>
inline constexpr FComponentBlockRow AbilitySystemBlockRow{
    .Name = Decl.Name,
    .Order = 100,
    .Applies = Decl.Applies,
    .StateSize = TComponentBlockState<std::unique_ptr<AbilitySystemBlock::FState>>::Size,
    .StateAlign = TComponentBlockState<std::unique_ptr<AbilitySystemBlock::FState>>::Align,
    .Construct = &TComponentBlockState<std::unique_ptr<AbilitySystemBlock::FState>>::Construct,
    .Destroy = &TComponentBlockState<std::unique_ptr<AbilitySystemBlock::FState>>::Destroy,
    .Replicate =
        [](UActorChannel& Channel, AActor& Actor, void* State) {
            return AbilitySystemBlock::Replicate(
                Decl, Channel, Actor, *static_cast<std::unique_ptr<AbilitySystemBlock::FState>*>(State), false);
        },
    .ReplicateAbilitySystem =
        [](UActorChannel& Channel, AActor& Actor, void* State, bool bOpening) {
            return AbilitySystemBlock::Replicate(
                Decl, Channel, Actor, *static_cast<std::unique_ptr<AbilitySystemBlock::FState>*>(State), bOpening);
        },
    .BaseStatesCommitted =
        [](void* State) {
            AbilitySystemBlock::BaseStatesCommitted(*static_cast<std::unique_ptr<AbilitySystemBlock::FState>*>(State));
        },
};

} // namespace vorel
