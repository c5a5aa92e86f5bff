#include "Game/Weapons/WeaponProjectiles.h"

#include "Core/Object.h"
#include "Core/TransparentStringHash.h"
#include "Game/Items/ZorvWeapon.h"
#include "World/World.h"

#include <fmt/format.h>
#include <string>
#include <unordered_map>

namespace vorel
{

namespace
{

using EKind = ZorvWeaponProjectiles::EKind;
using FProfile = ZorvWeaponProjectiles::FProfile;
using FProfileTable = std::unordered_map<std::string, FProfile, FCaseFoldHash, FCaseFoldEqual>;

// The fourteen projectile classes the weapon stats rows name; the exploding
// arrow and the glider grapnel are keyed by their own names, which other
// rules test.
const FProfileTable& Profiles()
{
    static const FProfileTable Table{
        {"B_Prj_Vorel_Sniper_Bullet_C", {EKind::Bullet, 30000.0f, 0.12f, 3000.0f, 0.5f}},
        {"B_Prj_Vorel_Sniper_Heavy_Bullet_C", {EKind::Bullet, 30000.0f, 0.12f, 3000.0f, 0.5f}},
        {"B_Prj_Vorel_Sniper_Auto_Bullet_C", {EKind::Bullet, 30000.0f, 0.12f, 3000.0f, 0.5f}},
        {"B_Prj_Vorel_Sniper_Auto_Suppressed_Bullet_C", {EKind::Bullet, 50000.0f, 0.12f, 3000.0f, 0.5f}},
        {"B_Prj_Vorel_Rocket_C", {EKind::Rocket, 2000.0f, 0.0f, 3000.0f, 0.5f}},
        {"B_Prj_Vorel_Rocket_Quad_C", {EKind::Rocket, 4000.0f, 0.0f, 3000.0f, 0.5f}},
        {"B_Prj_Vorel_Launcher_Grenade_C", {EKind::Grenade, 2750.0f, 0.3f, 3000.0f, 0.5f}},
        {"B_Prj_Vorel_Crossbow_Bolt_C", {EKind::Bullet, 15000.0f, 0.18f, 3000.0f, 0.5f}},
        {"B_Prj_Vorel_Crossbow_Bolt_Fast_C", {EKind::Bullet, 30000.0f, 0.18f, 3000.0f, 0.5f}},
        {"B_Prj_Vorel_Launcher_Grenade_Proximity_C", {EKind::ProxGrenade, 3200.0f, 0.05f, 3000.0f, 0.5f}},
        {"B_Prj_Arrow_ExplodeOnImpact_Orvane_C", {EKind::StickyArrow, 25000.0f, 0.5f, 3000.0f, 0.5f}},
        {"B_Prj_Vorel_Grappler_Hook_C", {EKind::Hook, 5000.0f, 0.0f, 3000.0f, 0.5f}},
        {"B_Prj_Vorel_Grappler_Hook_Sliding_C", {EKind::Hook, 5000.0f, 0.0f, 3000.0f, 0.5f}},
        {"B_Prj_BadgerGrape_Orvane_C", {EKind::Hook, 7500.0f, 0.0f, 7500.0f, 3.0f}},
    };
    return Table;
}

bool StartsWithCaseFold(std::string_view Text, std::string_view Start)
{
    return Text.size() >= Start.size() && FCaseFoldEqual{}(Text.substr(0, Start.size()), Start);
}

} // namespace

std::string_view ZorvWeaponProjectiles::KindName(EKind Kind)
{
    switch (Kind)
    {
    case EKind::Bullet: return "Bullet";
    case EKind::Rocket: return "Rocket";
    case EKind::Grenade: return "Grenade";
    case EKind::ProxGrenade: return "ProxGrenade";
    case EKind::StickyArrow: return "StickyArrow";
    case EKind::Hook: return "Hook";
    }
    return "?";
}

std::string ZorvWeaponProjectiles::FProfile::ToString() const
{
    return fmt::format("FProfile {{ Kind = {}, Speed = {}, GravityScale = {}, HookRange = {}, HookLifespan = {} }}",
                       KindName(Kind), Speed, GravityScale, HookRange, HookLifespan);
}

const ZorvWeaponProjectiles::FProfile* ZorvWeaponProjectiles::ProfileFor(std::string_view ShortClassName)
{
    const FProfileTable& Table = Profiles();
    const auto Found = Table.find(ShortClassName);
    return Found != Table.end() ? &Found->second : nullptr;
}

size_t ZorvWeaponProjectiles::ProfileCount() { return Profiles().size(); }

bool ZorvWeaponProjectiles::IsGrappler(std::optional<std::string_view> ItemName)
{
    return ItemName && (StartsWithCaseFold(*ItemName, "WID_Hook_Gun") || StartsWithCaseFold(*ItemName, "WID_Badger_Grape"));
}

bool ZorvWeaponProjectiles::SpendsAmmoOnArrival(const AZorvWeapon& Weapon)
{
    return Weapon.WeaponData != nullptr && IsGrappler(Weapon.WeaponData->Name.ToString());
}

FWeaponProjectileState& ZorvWeaponProjectiles::StateOf(UWorld& World)
{
    return World.GetSubsystem<FWeaponProjectileState>();
}

bool ZorvWeaponProjectiles::Intercept(AActor&, const std::optional<int32_t>&, const FGameplayAbilityTargetDataHandle*)
{
    return false;
}

void ZorvWeaponProjectiles::Launch(UWorld&, APawn&, APlayerState&, std::string_view, std::string_view,
                                   const FProfile&, const FWeaponStats&, const FHitResult&)
{
}

void ZorvWeaponProjectiles::Tick(UWorld& World)
{
    FWeaponProjectileState& State = StateOf(World);
    TickStuckArrows(World, State);
    TickRopeLocks(World, State);
    TickGrapnelHooks(World, State);
    TickGrapnelLaunches(World, State);
    TickGrenades(World, State);
}

void ZorvWeaponProjectiles::TickGrenades(UWorld&, FWeaponProjectileState&) {}

void ZorvWeaponProjectiles::BroadcastExplosion(UWorld&, AZorvProjectileBase&) {}

float ZorvWeaponProjectiles::Dist2(const FVector& A, const FVector& B)
{
    const float X = A.X - B.X;
    const float Y = A.Y - B.Y;
    const float Z = A.Z - B.Z;
    return X * X + Y * Y + Z * Z;
}

} // namespace vorel
