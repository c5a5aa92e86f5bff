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
// reliable bunch of their own. A feature declares one as a constexpr
// declaration and registers PropertyBlockRow<Decl>; the row's functions are
// made for the declaration, so a pass pays no more than the writer written
// out by hand.
struct FPropertyBlockDecl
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
template <const FPropertyBlockDecl& Decl>
struct TState
{
    std::conditional_t<Decl.bShadowOnFirstLook, std::unique_ptr<FRepShadow>, FRepShadow> Shadow{};
    // The component the shadow is of.
    [[no_unique_address]] std::conditional_t<Decl.bRestartOnNewComponent, FObjectKey, FNothing> Of{};
    [[no_unique_address]] std::conditional_t<!Decl.RefreshedRef.empty(), bool, FNothing> bRefRefreshed{};

    // The shadow, or null while none was made.
    FRepShadow* ShadowIfMade()
    {
        if constexpr (Decl.bShadowOnFirstLook)
            return Shadow.get();
        else
            return &Shadow;
    }
};

template <const FPropertyBlockDecl& Decl>
bool Replicate(UActorChannel& Channel, AActor& Actor, void* StateBytes)
{
    UObject* Component = Decl.Component(Actor);
    if (Component == nullptr) return false;
    static const FRepLayout* const Layout = NativeRepLayouts::Find(Decl.Layout);
    if (Layout == nullptr) return false;
    TState<Decl>& State = *static_cast<TState<Decl>*>(StateBytes);
    FRepShadow* Shadow = State.ShadowIfMade();
    if constexpr (Decl.bRestartOnNewComponent)
    {
        const FObjectKey Key(Component);
        if (!(State.Of == Key))
        {
            State.Of = Key;
            if (Shadow != nullptr) Shadow->Clear();
        }
    }
    if constexpr (Decl.Wanted != nullptr)
        if (!Decl.Wanted(Actor, *Component, Shadow)) return false;
    if constexpr (Decl.bShadowOnFirstLook)
    {
        if (Shadow == nullptr)
        {
            State.Shadow = std::make_unique<FRepShadow>();
            Shadow = State.Shadow.get();
        }
    }
    bool bSent = false;
    if constexpr (Decl.LogLine == nullptr)
    {
        bSent = Channel.ReplicateComponentBlock(*Component, *Layout, Decl.Names(*Component), *Shadow);
    }
    else
    {
        bSent = Channel.SendComponentBlock(*Component, *Layout, Decl.Names(*Component), *Shadow, Decl.PayloadBits,
                                           [&](const ActorChannelWriters::FPayload& Payload,
                                               const FRepChangeList& Changes) {
                                               Decl.LogLine({Channel, Actor, *Component, Payload, Changes});
                                           });
    }
    if constexpr (!Decl.RefreshedRef.empty())
    {
        if (bSent && !State.bRefRefreshed)
        {
            State.bRefRefreshed = true;
            Channel.ActorShadow.Remove(Decl.RefreshedRef);
        }
    }
    return bSent;
}
} // namespace PropertyBlock

// The row of a property block.
template <const FPropertyBlockDecl& Decl>
inline constexpr FComponentBlockRow PropertyBlockRow{
    .Name = Decl.Name,
    .Order = Decl.Order,
    .Applies = Decl.Applies,
    .StateSize = TComponentBlockState<PropertyBlock::TState<Decl>>::Size,
    .StateAlign = TComponentBlockState<PropertyBlock::TState<Decl>>::Align,
    .Construct = &TComponentBlockState<PropertyBlock::TState<Decl>>::Construct,
    .Destroy = &TComponentBlockState<PropertyBlock::TState<Decl>>::Destroy,
    .Replicate = &PropertyBlock::Replicate<Decl>,
};

} // namespace vorel
