#pragma once

#include "Replication/RepLayout.h"
#include "Replication/RepPropertyDef.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorel
{

class AActor;
class AZorvPickup;
class AZorvWeapon;
struct FZorvItemEntry;
class RErederIzuravi;

// The per-class replication declarations: for every class the server
// replicates, its properties in the client's handle order (handle N is the
// N-th leaf of the client's own layout for the class, so the lists name the
// client's properties, with placeholders for the ones the server never sends)
// and the FRepLayout built from each list.
//
// Everything is built once per process on first use, checked against the
// handle numbers and counts the tables state (a list that drifts from its
// class fails the build with a message naming the list), and read-only
// afterwards: every world, connection and replication worker shares it
// without a lock.
class NativeRepLayouts
{
public:
    // A layout, its name and the handle count its table states.
    struct FLayoutEntry
    {
        std::string_view Name;
        const FRepLayout* Layout = nullptr;
        int32_t ExpectedHandles = 0;
    };
    // The lists and layouts, in declaration order. A list that other lists
    // inherit or cut is kept so that they can read it; element lists are the
    // children of their struct-array entries.
    struct FTables
    {
        std::vector<FRepPropertyDef> ActorProps;
        std::vector<FRepPropertyDef> ControllerProps;
        std::vector<FRepPropertyDef> CreativeIslandProps;
        std::vector<FRepPropertyDef> PlayerControllerProps;
        std::vector<FRepPropertyDef> InventoryProps;
        std::vector<FRepPropertyDef> BroadcastRemoteClientInfoProps;
        std::vector<FRepPropertyDef> ZiplineHarnessProps;
        std::vector<FRepPropertyDef> QtlVariantChannelInfoProps;
        std::vector<FRepPropertyDef> PawnProps;
        std::vector<FRepPropertyDef> MechProps;
        std::vector<FRepPropertyDef> RaduriPawnProps;
        std::vector<FRepPropertyDef> PlayerStateProps;
        std::vector<FRepPropertyDef> NameElementProps;
        std::vector<FRepPropertyDef> AircraftFlightInfoProps;
        std::vector<FRepPropertyDef> GameStateProps;
        std::vector<FRepPropertyDef> AircraftProps;
        std::vector<FRepPropertyDef> SafeZoneIndicatorProps;
        std::vector<FRepPropertyDef> PickupProps;
        std::vector<FRepPropertyDef> WeaponProps;
        std::vector<FRepPropertyDef> DecoToolProps;
        std::vector<FRepPropertyDef> VehicleWeaponProps;
        std::vector<FRepPropertyDef> OstrichWeaponProps;
        std::vector<FRepPropertyDef> ProjectileProps;
        std::vector<FRepPropertyDef> TowhookProjectileProps;
        std::vector<FRepPropertyDef> ExplodingArrowProps;
        std::vector<FRepPropertyDef> TntProjectileProps;

        std::unique_ptr<FRepLayout> Actor;
        std::unique_ptr<FRepLayout> Controller;
        std::unique_ptr<FRepLayout> PlayerController;
        std::unique_ptr<FRepLayout> Inventory;
        std::unique_ptr<FRepLayout> BroadcastRemoteClientInfo;
        std::unique_ptr<FRepLayout> ZiplineHarness;
        std::unique_ptr<FRepLayout> Pawn;
        std::unique_ptr<FRepLayout> Mech;
        std::unique_ptr<FRepLayout> RaduriPawn;
        std::unique_ptr<FRepLayout> PlayerState;
        std::unique_ptr<FRepLayout> GameState;
        std::unique_ptr<FRepLayout> Aircraft;
        std::unique_ptr<FRepLayout> SafeZoneIndicator;
        std::unique_ptr<FRepLayout> Pickup;
        std::unique_ptr<FRepLayout> Weapon;
        std::unique_ptr<FRepLayout> DecoTool;
        std::unique_ptr<FRepLayout> VehicleWeapon;
        std::unique_ptr<FRepLayout> OstrichWeapon;
        std::unique_ptr<FRepLayout> Projectile;
        std::unique_ptr<FRepLayout> TowhookProjectile;
        std::unique_ptr<FRepLayout> ExplodingArrow;
        std::unique_ptr<FRepLayout> TntProjectile;

        std::vector<FLayoutEntry> Index;
        std::vector<std::string> AllNames;
        int32_t HealthBarDifficultyRating = 1;
    };

    // A definition with a name and a kind and nothing else: it takes its
    // handle and is never compared or written.
    static FRepPropertyDef Reserved(std::string Name, ERepPropertyKind Kind);
    // StructRecurse: the sum over the members; every other kind 1.
    static int32_t HandleCount(const FRepPropertyDef& Def);
    // The leading entries that hold exactly Handles handles; throws
    // std::logic_error when the cut falls inside an entry.
    static std::vector<FRepPropertyDef> HandlePrefix(std::span<const FRepPropertyDef> List, int32_t Handles);

    // The layout for an actor by its class (the Actor layout for null and for
    // classes no rule names).
    static const FRepLayout& Get(const AActor* Actor);
    // The command names of every layout in declaration order, concatenated.
    static const std::vector<std::string>& AllPropertyNames();
    static std::span<const FLayoutEntry> Layouts();
    // A layout by its name, or null.
    static const FRepLayout* Find(std::string_view Name);
    static const FTables& Tables();

    // The pickup's primary item entry; throws std::logic_error when it has none.
    static const FZorvItemEntry& Entry(const AZorvPickup& Pickup);
    // Word Part (0 to 3) of the GUID of the weapon's inventory entry, read
    // from its 16-byte form as four little-endian signed 32-bit words. The
    // server keeps the GUID as those four words, so word N is field N.
    static int32_t WeaponGuidPart(const AZorvWeapon& Weapon, int32_t Part);

    // HEALTH_BAR_DIFFICULTY as an integer, else 1.
    static int32_t ParseHealthBarDifficulty(const RErederIzuravi& Settings);
    static int32_t HealthBarDifficultyRating();
};

} // namespace vorel
