#include "Replication/NativeRepLayouts.h"

#include "Core/ErederIzuravi.h"
#include "Core/InvariantNumber.h"
#include "Game/Ai/ZorvRaduriPawn.h"
#include "Game/Items/ZorvDecoTool.h"
#include "Game/Items/ZorvInventory.h"
#include "Game/Items/ZorvPickup.h"
#include "Game/Items/ZorvWeapon.h"
#include "Game/Vehicles/ZorvMechVehicle.h"
#include "GameModes/GameState.h"
#include "GameModes/ZorvOrvaneAircraft.h"
#include "GameModes/ZorvSafeZoneIndicator.h"
#include "Game/Vehicles/ZiplineHarness.h"
#include "Game/Weapons/ZorvProjectileBase.h"
#include "Replication/NativeRepDecl.h"
#include "World/Controller.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"
#include "World/ZorvBroadcastRemoteClientInfo.h"

#include <stdexcept>
#include <typeinfo>
#include <unordered_set>

namespace vorel
{

namespace RepDecl
{
// The own entries of each list, from the tables beside their classes.
std::vector<FRepPropertyDef> ActorOwn();
std::vector<FRepPropertyDef> ControllerOwn();
std::vector<FRepPropertyDef> CreativeIslandElements();
std::vector<FRepPropertyDef> PlayerControllerOwn(const std::vector<FRepPropertyDef>& CreativeIslands);
std::vector<FRepPropertyDef> InventoryOwn();
std::vector<FRepPropertyDef> BroadcastRemoteClientInfoOwn();
std::vector<FRepPropertyDef> ZiplineHarnessOwn();
std::vector<FRepPropertyDef> QtlVariantChannelElements();
std::vector<FRepPropertyDef> PawnOwn(const std::vector<FRepPropertyDef>& VariantChannels);
std::vector<FRepPropertyDef> MechOwn();
std::vector<FRepPropertyDef> RaduriPawnOwn();
std::vector<FRepPropertyDef> PlayerStateOwn();
std::vector<FRepPropertyDef> NameElements();
std::vector<FRepPropertyDef> AircraftFlightInfoElements();
std::vector<FRepPropertyDef> GameStateOwn(const std::vector<FRepPropertyDef>& Names,
                                          const std::vector<FRepPropertyDef>& FlightPaths);
std::vector<FRepPropertyDef> AircraftOwn();
std::vector<FRepPropertyDef> SafeZoneIndicatorOwn();
std::vector<FRepPropertyDef> PickupOwn();
std::vector<FRepPropertyDef> WeaponOwn();
std::vector<FRepPropertyDef> DecoToolOwn();
std::vector<FRepPropertyDef> VehicleWeaponOwn();
std::vector<FRepPropertyDef> OstrichWeaponOwn();
std::vector<FRepPropertyDef> ProjectileOwn();
std::vector<FRepPropertyDef> TowhookProjectileOwn();
std::vector<FRepPropertyDef> ExplodingArrowOwn();
std::vector<FRepPropertyDef> TntProjectileOwn();
} // namespace RepDecl

namespace
{

constexpr std::string_view RepDeclHealthBarKey = "HEALTH_BAR_DIFFICULTY";

void RepDeclFail(std::string_view ListName, const std::string& What)
{
    throw std::logic_error("NativeRepLayouts: " + std::string(ListName) + ": " + What);
}

template <typename T>
bool RepDeclIsExactly(const AActor& Actor)
{
    return typeid(Actor) == typeid(T);
}

std::unique_ptr<FRepLayout> RepDeclLayout(NativeRepLayouts::FTables& Tables, std::string_view Name,
                                          const std::vector<FRepPropertyDef>& List, int32_t ExpectedHandles)
{
    auto Layout = std::make_unique<FRepLayout>(std::span<const FRepPropertyDef>(List));
    if (int32_t(Layout->Cmds.size()) != ExpectedHandles)
        RepDeclFail(Name, "the layout has " + std::to_string(Layout->Cmds.size()) + " handles, its table states " +
                              std::to_string(ExpectedHandles));
    Tables.Index.push_back({Name, Layout.get(), ExpectedHandles});
    return Layout;
}

std::unique_ptr<NativeRepLayouts::FTables> RepDeclBuildTables()
{
    auto Tables = std::make_unique<NativeRepLayouts::FTables>();
    NativeRepLayouts::FTables& T = *Tables;

    T.ActorProps = RepDecl::ActorOwn();
    T.ControllerProps = JoinRepDeclLists(T.ActorProps, RepDecl::ControllerOwn());
    T.CreativeIslandProps = RepDecl::CreativeIslandElements();
    T.PlayerControllerProps = JoinRepDeclLists(T.ControllerProps, RepDecl::PlayerControllerOwn(T.CreativeIslandProps));
    T.InventoryProps = JoinRepDeclLists(T.ActorProps, RepDecl::InventoryOwn());
    T.BroadcastRemoteClientInfoProps = JoinRepDeclLists(T.ActorProps, RepDecl::BroadcastRemoteClientInfoOwn());
    T.ZiplineHarnessProps = JoinRepDeclLists(T.ActorProps, RepDecl::ZiplineHarnessOwn());
    T.QtlVariantChannelInfoProps = RepDecl::QtlVariantChannelElements();
    T.PawnProps = JoinRepDeclLists(T.ActorProps, RepDecl::PawnOwn(T.QtlVariantChannelInfoProps));
    T.MechProps = JoinRepDeclLists(T.PawnProps, RepDecl::MechOwn());
    T.RaduriPawnProps = JoinRepDeclLists(NativeRepLayouts::HandlePrefix(T.PawnProps, 86), RepDecl::RaduriPawnOwn());
    T.PlayerStateProps = JoinRepDeclLists(T.ActorProps, RepDecl::PlayerStateOwn());
    T.NameElementProps = RepDecl::NameElements();
    T.AircraftFlightInfoProps = RepDecl::AircraftFlightInfoElements();
    T.GameStateProps =
        JoinRepDeclLists(T.ActorProps, RepDecl::GameStateOwn(T.NameElementProps, T.AircraftFlightInfoProps));
    T.AircraftProps = JoinRepDeclLists(T.ActorProps, RepDecl::AircraftOwn());
    T.SafeZoneIndicatorProps = JoinRepDeclLists(T.ActorProps, RepDecl::SafeZoneIndicatorOwn());
    T.PickupProps = JoinRepDeclLists(T.ActorProps, RepDecl::PickupOwn());
    T.WeaponProps = JoinRepDeclLists(T.ActorProps, RepDecl::WeaponOwn());
    T.DecoToolProps = JoinRepDeclLists(NativeRepLayouts::HandlePrefix(T.WeaponProps, 35), RepDecl::DecoToolOwn());
    T.VehicleWeaponProps =
        JoinRepDeclLists(NativeRepLayouts::HandlePrefix(T.WeaponProps, 35), RepDecl::VehicleWeaponOwn());
    T.OstrichWeaponProps = JoinRepDeclLists(T.VehicleWeaponProps, RepDecl::OstrichWeaponOwn());
    T.ProjectileProps = JoinRepDeclLists(T.ActorProps, RepDecl::ProjectileOwn());
    T.TowhookProjectileProps = JoinRepDeclLists(T.ProjectileProps, RepDecl::TowhookProjectileOwn());
    T.ExplodingArrowProps = JoinRepDeclLists(T.ProjectileProps, RepDecl::ExplodingArrowOwn());
    T.TntProjectileProps = JoinRepDeclLists(T.ProjectileProps, RepDecl::TntProjectileOwn());

    T.HealthBarDifficultyRating = NativeRepLayouts::ParseHealthBarDifficulty(ZIvorevIzozuzo::Options());

    T.Actor = RepDeclLayout(T, "Actor", T.ActorProps, 15);
    T.Controller = RepDeclLayout(T, "Controller", T.ControllerProps, 17);
    T.PlayerController = RepDeclLayout(T, "PlayerController", T.PlayerControllerProps, 82);
    T.Inventory = RepDeclLayout(T, "Inventory", T.InventoryProps, 18);
    T.BroadcastRemoteClientInfo = RepDeclLayout(T, "BroadcastRemoteClientInfo", T.BroadcastRemoteClientInfoProps, 21);
    T.ZiplineHarness = RepDeclLayout(T, "ZiplineHarness", T.ZiplineHarnessProps, 17);
    T.Pawn = RepDeclLayout(T, "Pawn", NativeRepLayouts::HandlePrefix(T.MechProps, 232), 232);
    T.Mech = RepDeclLayout(T, "Mech", T.MechProps, 240);
    T.RaduriPawn = RepDeclLayout(T, "RaduriPawn", T.RaduriPawnProps, 108);
    T.PlayerState = RepDeclLayout(T, "PlayerState", T.PlayerStateProps, 263);
    T.GameState = RepDeclLayout(T, "GameState", T.GameStateProps, 185);
    T.Aircraft = RepDeclLayout(T, "Aircraft", T.AircraftProps, 28);
    T.SafeZoneIndicator = RepDeclLayout(T, "SafeZoneIndicator", T.SafeZoneIndicatorProps, 32);
    T.Pickup = RepDeclLayout(T, "Pickup", T.PickupProps, 56);
    T.Weapon = RepDeclLayout(T, "Weapon", T.WeaponProps, 36);
    T.DecoTool = RepDeclLayout(T, "DecoTool", T.DecoToolProps, 38);
    T.VehicleWeapon = RepDeclLayout(T, "VehicleWeapon", T.VehicleWeaponProps, 40);
    T.OstrichWeapon = RepDeclLayout(T, "OstrichWeapon", T.OstrichWeaponProps, 41);
    T.Projectile = RepDeclLayout(T, "Projectile", T.ProjectileProps, 25);
    T.TowhookProjectile = RepDeclLayout(T, "TowhookProjectile", T.TowhookProjectileProps, 33);
    T.ExplodingArrow = RepDeclLayout(T, "ExplodingArrow", T.ExplodingArrowProps, 30);
    T.TntProjectile = RepDeclLayout(T, "TntProjectile", T.TntProjectileProps, 27);

    for (const NativeRepLayouts::FLayoutEntry& Entry : T.Index)
        for (const std::string& Name : Entry.Layout->PropertyNames()) T.AllNames.push_back(Name);
    return Tables;
}

} // namespace

std::vector<FRepPropertyDef> BuildRepDeclList(std::string_view ListName, int32_t FirstHandle,
                                              std::span<const FRepDeclRow> Rows,
                                              std::span<const FRepDeclSource> Sources,
                                              std::span<const FRepDeclElements> Elements)
{
    std::vector<FRepPropertyDef> List;
    std::unordered_set<std::string_view> Used;
    int32_t Next = FirstHandle;
    FRepPropertyDef* Struct = nullptr;
    for (const FRepDeclRow& Row : Rows)
    {
        if (Row.Type == ERepDeclRow::Struct)
        {
            if (Row.Kind != ERepPropertyKind::StructRecurse) RepDeclFail(ListName, std::string(Row.Name) + " is no struct");
            List.emplace_back(Row.Name, Row.Kind);
            Struct = &List.back();
            continue;
        }
        if (Row.Handle != 0 && Row.Handle != Next)
            RepDeclFail(ListName, std::string(Row.Name) + " states handle " + std::to_string(Row.Handle) +
                                      " but lands on " + std::to_string(Next));
        ++Next;
        FRepPropertyDef Def(Row.Name, Row.Kind);
        Def.EnumMaxValue = Row.EnumMax;
        if (Row.Kind == ERepPropertyKind::ByteEnum && Row.Type == ERepDeclRow::Modelled && Row.EnumMax < 2)
            RepDeclFail(ListName, std::string(Row.Name) + " is an enum without a maximum");
        if (Row.Type == ERepDeclRow::Modelled)
        {
            const FRepDeclSource* Source = nullptr;
            for (const FRepDeclSource& Candidate : Sources)
                if (std::string_view(Candidate.Name) == Row.Name) Source = &Candidate;
            if (Source == nullptr) RepDeclFail(ListName, std::string(Row.Name) + " has no value source");
            Source->Apply(Def);
            Used.insert(Source->Name);
            if (!Def.HasGetter())
                RepDeclFail(ListName, std::string(Row.Name) + " has a value source of another kind than " +
                                          std::string(RepPropertyKindName(Row.Kind)));
        }
        if (Row.Kind == ERepPropertyKind::StructArray)
        {
            bool bFound = false;
            for (const FRepDeclElements& Element : Elements)
                if (std::string_view(Element.Name) == Row.Name)
                {
                    Def.Children = *Element.Elements;
                    bFound = true;
                }
            if (!bFound) RepDeclFail(ListName, std::string(Row.Name) + " has no element list");
        }
        const std::string_view Name = Row.Name;
        if (Struct != nullptr && Name.starts_with(Struct->Name + "."))
            Struct->Children.push_back(std::move(Def));
        else
        {
            Struct = nullptr;
            List.push_back(std::move(Def));
        }
    }
    for (const FRepDeclSource& Source : Sources)
        if (!Used.contains(Source.Name)) RepDeclFail(ListName, std::string(Source.Name) + " is a value source of no property");
    return List;
}

std::vector<FRepPropertyDef> JoinRepDeclLists(std::vector<FRepPropertyDef> Head, const std::vector<FRepPropertyDef>& Tail)
{
    Head.insert(Head.end(), Tail.begin(), Tail.end());
    return Head;
}

FRepPropertyDef NativeRepLayouts::Reserved(std::string Name, ERepPropertyKind Kind)
{
    return FRepPropertyDef(std::move(Name), Kind);
}

int32_t NativeRepLayouts::HandleCount(const FRepPropertyDef& Def)
{
    if (Def.Kind != ERepPropertyKind::StructRecurse) return 1;
    int32_t Count = 0;
    for (const FRepPropertyDef& Child : Def.Children) Count += HandleCount(Child);
    return Count;
}

std::vector<FRepPropertyDef> NativeRepLayouts::HandlePrefix(std::span<const FRepPropertyDef> List, int32_t Handles)
{
    std::vector<FRepPropertyDef> Taken;
    int32_t Total = 0;
    for (const FRepPropertyDef& Def : List)
    {
        const int32_t Count = HandleCount(Def);
        if (Total + Count > Handles) break;
        Taken.push_back(Def);
        Total += Count;
    }
    if (Total != Handles)
        throw std::logic_error("HandlePrefix: cannot cut this table at handle " + std::to_string(Handles) +
                               " - the nearest entry boundary is " + std::to_string(Total) +
                               ". A struct property must straddle the cut.");
    return Taken;
}

const NativeRepLayouts::FTables& NativeRepLayouts::Tables()
{
    // Built on first use; a thread that arrives while another builds waits.
    static const std::unique_ptr<FTables> Built = RepDeclBuildTables();
    return *Built;
}

const FRepLayout& NativeRepLayouts::Get(const AActor* Actor)
{
    const FTables& T = Tables();
    if (Actor == nullptr) return *T.Actor;
    if (RepDeclIsExactly<AZiplineHarness>(*Actor)) return *T.ZiplineHarness;
    if (RepDeclIsExactly<AZorvOrvaneAircraft>(*Actor)) return *T.Aircraft;
    if (RepDeclIsExactly<AZorvSafeZoneIndicator>(*Actor)) return *T.SafeZoneIndicator;
    if (RepDeclIsExactly<AZorvProjectileBase>(*Actor))
    {
        const auto& Projectile = static_cast<const AZorvProjectileBase&>(*Actor);
        if (Projectile.OwningVehicle.IsValid()) return *T.TowhookProjectile;
        if (Projectile.IsExplodingArrow) return *T.ExplodingArrow;
        if (Projectile.IsTnt) return *T.TntProjectile;
        return *T.Projectile;
    }
    if (RepDeclIsExactly<AZorvPickup>(*Actor)) return *T.Pickup;
    if (RepDeclIsExactly<AZorvDecoTool>(*Actor)) return *T.DecoTool;
    if (const auto* Weapon = dynamic_cast<const AZorvWeapon*>(Actor))
    {
        // A weapon changes layout when it is mounted on a vehicle.
        const AActor* Host = Weapon->HostVehicleCachedActor.Get();
        if (Host == nullptr) return *T.Weapon;
        return RepDeclIsExactly<AZorvMechVehicle>(*Host) ? *T.OstrichWeapon : *T.VehicleWeapon;
    }
    if (RepDeclIsExactly<AZorvInventory>(*Actor)) return *T.Inventory;
    if (RepDeclIsExactly<AZorvBroadcastRemoteClientInfo>(*Actor)) return *T.BroadcastRemoteClientInfo;
    if (RepDeclIsExactly<APlayerController>(*Actor)) return *T.PlayerController;
    if (dynamic_cast<const AController*>(Actor) != nullptr) return *T.Controller;
    if (RepDeclIsExactly<AZorvMechVehicle>(*Actor)) return *T.Mech;
    if (RepDeclIsExactly<AZorvRaduriPawn>(*Actor)) return *T.RaduriPawn;
    if (dynamic_cast<const APawn*>(Actor) != nullptr) return *T.Pawn;
    if (RepDeclIsExactly<AGameState>(*Actor)) return *T.GameState;
    if (RepDeclIsExactly<APlayerState>(*Actor)) return *T.PlayerState;
    return *T.Actor;
}

const std::vector<std::string>& NativeRepLayouts::AllPropertyNames()
{
    return Tables().AllNames;
}

std::span<const NativeRepLayouts::FLayoutEntry> NativeRepLayouts::Layouts()
{
    return Tables().Index;
}

const FRepLayout* NativeRepLayouts::Find(std::string_view Name)
{
    for (const FLayoutEntry& Entry : Tables().Index)
        if (Entry.Name == Name) return Entry.Layout;
    return nullptr;
}

const FZorvItemEntry& NativeRepLayouts::Entry(const AZorvPickup& Pickup)
{
    if (!Pickup.PrimaryPickupItemEntry)
        throw std::logic_error("AZorvPickup.PrimaryPickupItemEntry is null - nothing to replicate.");
    return *Pickup.PrimaryPickupItemEntry;
}

int32_t NativeRepLayouts::WeaponGuidPart(const AZorvWeapon& Weapon, int32_t Part)
{
    const FGuid& Guid = Weapon.ItemEntryGuid;
    switch (Part)
    {
    case 0: return int32_t(Guid.A);
    case 1: return int32_t(Guid.B);
    case 2: return int32_t(Guid.C);
    case 3: return int32_t(Guid.D);
    default: throw std::out_of_range("WeaponGuidPart: part " + std::to_string(Part) + " is not 0 to 3");
    }
}

int32_t NativeRepLayouts::ParseHealthBarDifficulty(const RErederIzuravi& Settings)
{
    const std::optional<std::string> Text = Settings.Get(RepDeclHealthBarKey);
    const std::optional<int32_t> Value = Text ? FInvariantNumber::ParseInt32(*Text) : std::nullopt;
    return Value.value_or(1);
}

int32_t NativeRepLayouts::HealthBarDifficultyRating()
{
    return Tables().HealthBarDifficultyRating;
}

} // namespace vorel
