#include "Game/Weapons/ThrowConsumables.h"

#include "Abilities/GameplayAbilitySpec.h"
#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Core/Log.h"
#include "Core/NumberText.h"
#include "Core/TransparentStringHash.h"
#include "Game/Gadgets/ChugSplash.h"
#include "Game/Gadgets/JunkRift.h"
#include "Game/Items/Consumables.h"
#include "Game/Items/ZorvWeapon.h"
#include "Game/Weapons/ProjectileSystem.h"
#include "Core/ExactClass.h"
#include "World/Controller.h"
#include "World/Pawn.h"
#include "World/PlayerState.h"

#include <fmt/format.h>

#include <array>
#include <cmath>
#include <numbers>
#include <utility>

namespace vorel
{

namespace
{

const std::array<std::pair<std::string_view, ZorvThrowConsumables::FThrow>, 3>& ThrowRows()
{
    static const std::array<std::pair<std::string_view, ZorvThrowConsumables::FThrow>, 3> Rows{{
        {ZorvThrowConsumables::IceGrenade,
         {"GA_Orvane_IceGrenade",
          "/Game/Orvane/Items/Consumables/IceGrenade/B_Prj_Orvane_IceGrenade.B_Prj_Orvane_IceGrenade_C",
          {12.0f, 20.0f, 70.0f},
          {12.0f, 20.0f, 46.0f}}},
        {ZorvThrowConsumables::ChillBronco,
         {"GA_Orvane_ChillBronco",
          "/Game/Orvane/Items/Consumables/ChillBronco/B_Prj_Orvane_ChillBronco.B_Prj_Orvane_ChillBronco_C",
          {12.0f, 25.0f, 68.0f},
          {12.0f, 25.0f, 46.0f}}},
        {ZorvThrowConsumables::ZavudUdavod,
         {"GA_Orvane_ZavudUdavod",
          "/Game/Orvane/Items/Consumables/ZavudUdavod/B_Prj_Orvane_ZavudUdavod.B_Prj_Orvane_ZavudUdavod_C",
          {12.0f, 20.0f, 70.0f},
          {12.0f, 20.0f, 46.0f}}},
    }};
    return Rows;
}

constexpr std::array<std::pair<std::string_view, float>, 9> ThrowSpeedRows{{
    {"GA_Orvane_AppleSauce_GrenadeWithTrajectory_C", 3800.0f},
    {"GA_Orvane_Vovezo_DeepDishHome_C", 6000.0f},
    {"GA_Orvane_BoomBox_ZOVWithTrajectory_C", 1500.0f},
    {"GA_Orvane_C4_C", 2500.0f},
    {"GA_Orvane_DogSweater_WithTrajectory_C", 3000.0f},
    {"GA_Orvane_FireworksMortar_WithTrajectory_C", 2500.0f},
    {"GA_Orvane_GasGrenade_WithTrajectory_C", 4000.0f},
    {"GA_Orvane_Grenade_WithTrajectory_C", 4000.0f},
    {"GA_Orvane_StickyGrenade_WithTrajectory_C", 6000.0f},
}};

std::string VectorText(const FVector& V)
{
    return fmt::format("({}, {}, {})", FormatFixed(V.X, 2), FormatFixed(V.Y, 2), FormatFixed(V.Z, 2));
}

} // namespace

std::string ZorvThrowConsumables::FThrow::ToString() const
{
    return fmt::format("FThrow {{ Ability = {}, ProjectileClass = {}, Offset = {}, OffsetCrouched = {} }}", Ability,
                       ProjectileClass, VectorText(Offset), VectorText(OffsetCrouched));
}

const ZorvThrowConsumables::FThrow* ZorvThrowConsumables::RowFor(std::string_view ItemName)
{
    for (const auto& [Key, Row] : ThrowRows())
        if (Key == ItemName) return &Row;
    return nullptr;
}

std::optional<std::string> ZorvThrowConsumables::ProjectileClassFor(std::string_view ItemName)
{
    const FThrow* Row = RowFor(ItemName);
    if (Row == nullptr) return std::nullopt;
    return Row->ProjectileClass;
}

float ZorvThrowConsumables::NormalizeAxis(float Degrees)
{
    float Angle = std::fmod(Degrees, 360.0f);
    if (Angle > 180.0f) Angle -= 360.0f;
    if (Angle < -180.0f) Angle += 360.0f;
    return Angle;
}

bool ZorvThrowConsumables::TryThrow(AActor& Receiver, const std::optional<int32_t>& Handle)
{
    if (!ExactClass::IsExactly<APlayerState>(&Receiver) || !Handle) return false;
    auto& PlayerState = static_cast<APlayerState&>(Receiver);
    UZorvAbilitySystemComponent* Abilities = PlayerState.AbilitySystemComponent;
    if (Abilities == nullptr) return false;
    auto* Controller = Cast<AController>(PlayerState.Owner.Get());
    APawn* Pawn = Controller != nullptr ? Controller->Pawn.Get() : nullptr;
    if (Pawn == nullptr) return false;
    AZorvWeapon* Weapon = Pawn->CurrentWeapon.Get();
    if (Weapon == nullptr || Weapon->WeaponData == nullptr || Weapon->PrimaryAbilitySpecHandle != *Handle) return false;
    const std::string ItemName = Weapon->WeaponData->Name.ToString();
    const FThrow* Row = RowFor(ItemName);
    if (Row == nullptr) return false;
    const FGameplayAbilitySpec* Spec = Abilities->FindSpec(*Handle);
    if (Spec == nullptr || Spec->Ability == nullptr || !ContainsCaseFold(Spec->Ability->Name.ToString(), Row->Ability))
        return false;
    if (!Pawn->bHasLocation) return false;

    const float Yaw = Pawn->Rotation.Yaw;
    // The view of the client's latest move; a pawn that never sent one
    // throws along its own rotation.
    const FRotator View = Pawn->ViewRotation.value_or(Pawn->Rotation);
    const FVector& Offset = Pawn->bIsCrouched ? Row->OffsetCrouched : Row->Offset;
    const float Radians = Yaw * std::numbers::pi_v<float> / 180.0f;
    const float Cos = std::cos(Radians);
    const float Sin = std::sin(Radians);
    const FVector Start{Pawn->Location.X + (Offset.X * Cos - Offset.Y * Sin),
                        Pawn->Location.Y + (Offset.X * Sin + Offset.Y * Cos), Pawn->Location.Z + Offset.Z};
    // Two degrees above the view, never steeper than 80 degrees up.
    const FRotator Direction{std::min(NormalizeAxis(NormalizeAxis(View.Pitch) + 2.0f), 80.0f), View.Yaw, 0.0f};
    Log::FormatFromPeer("ZorvThrowConsumables: {} throws {} (target data on handle {}) from {}, pitch {} yaw {}.",
                Pawn->Name.ToString(), ItemName, *Handle, Start.ToString(), FormatFixed(Direction.Pitch, 1),
                FormatFixed(Direction.Yaw, 1));
    AZorvProjectileBase* Projectile = ZorvProjectileSystem::SpawnFor(Pawn, Start, Direction, false);
    if (Projectile == nullptr) return true;
    if (ItemName == ChillBronco) ZorvChugSplash::Arm(*Projectile);
    if (ItemName == ZavudUdavod) ZorvJunkRift::Arm(*Projectile);
    return true;
}

float ZorvThrowSpeeds::For(std::optional<std::string_view> ItemName, float Default)
{
    if (!ItemName) return Default;
    const auto& Abilities = ZorvConsumables::FireAbilities();
    const auto Found = Abilities.find(ZorvConsumables::Canonical(*ItemName));
    if (Found == Abilities.end()) return Default;
    const std::string_view Path = Found->second;
    const size_t Dot = Path.rfind('.');
    const std::string_view Short = Dot == std::string_view::npos ? Path : Path.substr(Dot + 1);
    for (const auto& [Ability, Speed] : ThrowSpeedRows)
        if (FCaseFoldEqual{}(Ability, Short)) return Speed;
    return Default;
}

} // namespace vorel
