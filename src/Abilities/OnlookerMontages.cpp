// The montage other players see on a pawn while its player uses an ability:
// the activation montage arms the ability's release montage, which plays
// when the ability's target data arrives; ending or cancelling stops it.

#include "Abilities/OnlookerMontages.h"

#include "Abilities/AbilityMontages.h"
#include "Abilities/GameplayAbilitySpec.h"
#include "Core/AssetRegistry.h"
#include "Core/ExactClass.h"
#include "World/Pawn.h"
#include "World/PlayerState.h"

namespace vorel
{

namespace
{
// The blend times onlookers' clients use: an activation, a wind-up
// activation (a cook or an aim that loops until release), a release.
constexpr float ActivationBlend = 0.1f;
constexpr float WindupBlend = 0.15f;
constexpr float ReleaseBlend = 0.05f;
} // namespace

void ZorvOnlookerMontages::PlayAbilityMontage(APawn& Pawn, std::string_view MontagePath, float BlendTime)
{
    APawn::FRepAnimMontageInfo& Montage = Pawn.RepAnimMontageInfo;
    Montage.AnimMontage = UAssetRegistry::GetOrCreate(MontagePath);
    Montage.Position = 0.0f;
    Montage.PlayRate = 1.0f;
    Montage.BlendTime = BlendTime;
    Montage.IsStopped = false;
    Montage.SkipPositionCorrection = true;
    Montage.ForcePlayBit = !Montage.ForcePlayBit;
}

void ZorvOnlookerMontages::PlayActivationMontage(APawn* Pawn, const FGameplayAbilitySpec& Spec)
{
    if (Pawn == nullptr) return;
    const ZorvAbilityMontages::FMontages Montages = ZorvAbilityMontages::For(Spec.Ability);
    if (Montages.empty()) return;
    const std::optional<std::string_view> OnActivate = ZorvAbilityMontages::OnActivate(Montages);
    if (!OnActivate) return;
    PlayAbilityMontage(*Pawn, *OnActivate, ZorvAbilityMontages::IsWindup(*OnActivate) ? WindupBlend : ActivationBlend);
    Pawn->PendingReleaseHandle = Spec.Handle;
    const std::optional<std::string_view> OnRelease = ZorvAbilityMontages::OnRelease(Montages);
    Pawn->PendingReleaseMontage = OnRelease ? std::optional<std::string>(*OnRelease) : std::nullopt;
}

void ZorvOnlookerMontages::PlayReleaseMontage(AActor& Actor, std::optional<int32_t> Handle)
{
    if (!ExactClass::IsExactly<APlayerState>(&Actor) || !Handle) return;
    APawn* Pawn = static_cast<APlayerState&>(Actor).GetOwningPawn();
    if (Pawn == nullptr || *Handle != Pawn->PendingReleaseHandle || !Pawn->PendingReleaseMontage) return;
    const std::string Montage = std::move(*Pawn->PendingReleaseMontage);
    Pawn->PendingReleaseHandle = -1;
    Pawn->PendingReleaseMontage.reset();
    PlayAbilityMontage(*Pawn, Montage, ReleaseBlend);
}

void ZorvOnlookerMontages::StopAbilityMontageForOnlookers(APawn& Pawn, int32_t Handle, bool bForce)
{
    APawn::FRepAnimMontageInfo& Montage = Pawn.RepAnimMontageInfo;
    if (Pawn.PendingReleaseHandle != Handle || Montage.IsStopped) return;
    // A melee combo has no release to wait for; any other montage keeps
    // playing when the ability merely ends, so that its release can follow.
    const bool bMeleeCombo = Montage.AnimMontage != nullptr && Montage.AnimMontage->Name.ToString() == "PlayerMeleeCombo";
    if (!bMeleeCombo && !bForce) return;
    Montage.IsStopped = true;
    Pawn.PendingReleaseHandle = -1;
    Pawn.PendingReleaseMontage.reset();
}

} // namespace vorel
