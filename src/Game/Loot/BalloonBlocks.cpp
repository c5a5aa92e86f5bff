// The supply-drop balloon's health bar: shown once the balloon is hit.
#include "Abilities/ZorvHealthBarComponent.h"
#include "Channels/Actor/PropertyBlockRow.h"
#include "Core/Log.h"
#include "Game/Loot/ZorvOrvaneSupplyDropBalloon.h"

namespace vorel
{

namespace
{
constexpr FPropertyBlockDecl BalloonHealthBar{
    .Name = "BalloonHealthBar",
    .Order = 900,
    .Applies = &IsExactly<AZorvOrvaneSupplyDropBalloon>,
    .Component = [](AActor& Actor) -> UObject* { return static_cast<AZorvOrvaneSupplyDropBalloon&>(Actor).HealthBar; },
    .Layout = "HealthBarComponent",
    .Names =
        [](const UObject&) -> const FRepNameSet& {
            static const FRepNameSet Names{"bIsHealthBarVisible"};
            return Names;
        },
    .PayloadBits = 64,
    // The client keeps its default (hidden) until the bar is first shown.
    .Wanted =
        [](const AActor&, const UObject& Bar, const FRepShadow* Shadow) {
            return static_cast<const UZorvHealthBarComponent&>(Bar).bIsHealthBarVisible ||
                   (Shadow != nullptr && Shadow->Find("bIsHealthBarVisible") != nullptr);
        },
    .LogLine =
        [](const FPropertyBlockSend& Send) {
            const auto& Bar = static_cast<const UZorvHealthBarComponent&>(Send.Component);
            Log::Format("ReplicateBalloonHealthBar: ChIndex={} Actor={} visible={} numPayloadBits={}",
                        Send.Channel.ChIndex, Send.Actor.Name.ToString(), Bar.bIsHealthBarVisible ? "True" : "False",
                        Send.Payload.NumBits());
        },
    .bShadowOnFirstLook = true,
};

const FComponentBlockRegistrar BalloonHealthBarRow(PropertyBlockRow<BalloonHealthBar>);
} // namespace

} // namespace vorel
