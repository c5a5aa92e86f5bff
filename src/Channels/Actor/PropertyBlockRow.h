#pragma once

#include "Channels/Actor/ActorChannel.h"
#include "Channels/Actor/ActorChannelWriters.h"
#include "Channels/Actor/ComponentBlock.h"
#include "Core/ObjectKey.h"
#include "Replication/NativeRepLayouts.h"
#include "Replication/RepNameSet.h"
#include "Replication/RepShadow.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <type_traits>

namespace vorel
{

// What a property block's log line is handed once its bunch is written.
struct FPropertyBlockSend
{
    const UActorChannel& Channel;
    const AActor& Actor;
    const UObject& Component;
    const ActorChannelWriters::FPayload& Payload;
    const FRepChangeList& Changes;
};

// A component block that is one property comparison: a component or an
// attribute set of the actor, compared with this connection's shadow of it
// through its layout and name set, the changes sent as its block in a
// reliable bunch of their own. A feature declares one as a constexpr spec and
// registers PropertyBlockRow<Spec>; the row's functions are made for the
// spec, so a pass pays no more than the writer written out by hand.
struct FPropertyBlockSpec
{
    std::string_view Name = {};
    int32_t Order = 0;
    bool (*Applies)(const AActor& Actor) = nullptr;
    // The component or set the block sends, or null while the actor has none.
    UObject* (*Component)(AActor& Actor) = nullptr;
    // Its layout's name (NativeRepLayouts::Find); without one, no block.
    std::string_view Layout = {};
    // The names compared and sent, for the component as it is now.
    const FRepNameSet& (*Names)(const UObject& Component) = nullptr;
    // What the payload writer starts with.
    int64_t PayloadBits = 256;
    // Whether the block is looked at now (a setting, a client default kept
    // until the value first leaves it); Shadow is null while none was made.
    // Null: always.
    bool (*Wanted)(const AActor& Actor, const UObject& Component, const FRepShadow* Shadow) = nullptr;
    // The block's log line; null: the common one
    // (UActorChannel::ReplicateComponentBlock's).
    void (*LogLine)(const FPropertyBlockSend& Send) = nullptr;
    // The shadow is made at the first wanted look, not with the channel: for
    // a block most of the class's channels never send.
    bool bShadowOnFirstLook = false;
    // Another component object (a replaced set) is a new object to the
    // client: it is sent in full.
    bool bRestartOnNewComponent = false;
    // The actor's property that refers to the component: once the client
    // has the component, the actor's next update sends the reference again.
    std::string_view RefreshedRef = {};
};

namespace PropertyBlock
{
struct FNothing
{
};

// What a property block keeps per channel.
template <const FPropertyBlockSpec& Spec>
struct TState
{
    std::conditional_t<Spec.bShadowOnFirstLook, std::unique_ptr<FRepShadow>, FRepShadow> Shadow{};
    // The component the shadow is of.
    [[no_unique_address]] std::conditional_t<Spec.bRestartOnNewComponent, FObjectKey, FNothing> Of{};
    [[no_unique_address]] std::conditional_t<!Spec.RefreshedRef.empty(), bool, FNothing> bRefRefreshed{};

    // The shadow, or null while none was made.
    FRepShadow* ShadowIfMade()
    {
        if constexpr (Spec.bShadowOnFirstLook)
            return Shadow.get();
        else
            return &Shadow;
    }
};

template <const FPropertyBlockSpec& Spec>
bool Replicate(UActorChannel& Channel, AActor& Actor, void* StateBytes)
{
    UObject* Component = Spec.Component(Actor);
    if (Component == nullptr) return false;
    static const FRepLayout* const Layout = NativeRepLayouts::Find(Spec.Layout);
    if (Layout == nullptr) return false;
    TState<Spec>& State = *static_cast<TState<Spec>*>(StateBytes);
    FRepShadow* Shadow = State.ShadowIfMade();
    if constexpr (Spec.bRestartOnNewComponent)
    {
        const FObjectKey Key(Component);
        if (!(State.Of == Key))
        {
            State.Of = Key;
            if (Shadow != nullptr) Shadow->Clear();
        }
    }
    if constexpr (Spec.Wanted != nullptr)
        if (!Spec.Wanted(Actor, *Component, Shadow)) return false;
    if constexpr (Spec.bShadowOnFirstLook)
    {
        if (Shadow == nullptr)
        {
            State.Shadow = std::make_unique<FRepShadow>();
            Shadow = State.Shadow.get();
        }
    }
    bool bSent = false;
    if constexpr (Spec.LogLine == nullptr)
    {
        bSent = Channel.ReplicateComponentBlock(*Component, *Layout, Spec.Names(*Component), *Shadow);
    }
    else
    {
        bSent = Channel.SendComponentBlock(*Component, *Layout, Spec.Names(*Component), *Shadow, Spec.PayloadBits,
                                           [&](const ActorChannelWriters::FPayload& Payload,
                                               const FRepChangeList& Changes) {
                                               Spec.LogLine({Channel, Actor, *Component, Payload, Changes});
                                           });
    }
    if constexpr (!Spec.RefreshedRef.empty())
    {
        if (bSent && !State.bRefRefreshed)
        {
            State.bRefRefreshed = true;
            Channel.ActorShadow.Remove(Spec.RefreshedRef);
        }
    }
    return bSent;
}
} // namespace PropertyBlock

// The row of a property block.
template <const FPropertyBlockSpec& Spec>
inline constexpr FComponentBlockRow PropertyBlockRow{
    .Name = Spec.Name,
    .Order = Spec.Order,
    .Applies = Spec.Applies,
    .StateSize = TComponentBlockState<PropertyBlock::TState<Spec>>::Size,
    .StateAlign = TComponentBlockState<PropertyBlock::TState<Spec>>::Align,
    .Construct = &TComponentBlockState<PropertyBlock::TState<Spec>>::Construct,
    .Destroy = &TComponentBlockState<PropertyBlock::TState<Spec>>::Destroy,
    .Replicate = &PropertyBlock::Replicate<Spec>,
};

} // namespace vorel
