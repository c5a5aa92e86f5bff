#pragma once

#include "Replication/RepLayout.h"
#include "Replication/RepPropertyDef.h"
#include "Replication/ReplicatedClass.h"

#include <array>
#include <cstdint>
#include <deque>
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
    // A property list by its name ("ActorProps").
    struct FNamedList
    {
        std::string Name;
        std::vector<FRepPropertyDef> List;
    };
    // What the declarations of every area made, in declaration order: the
    // lists (a list that other lists inherit or cut is kept so that they can
    // read it; element lists are the children of their struct-array
    // entries), the layouts and the class records.
    struct FTables
    {
        std::deque<FNamedList> Lists;
        std::vector<std::unique_ptr<FRepLayout>> OwnedLayouts;
        std::vector<FLayoutEntry> Index;
        // What the own entries of every list are, over all lists (element
        // lists and inline own lists included, inherited entries counted once,
        // the attribute sets' built lists left out): a transcription check.
        struct FDeclCounts
        {
            int32_t Modelled = 0;
            // Placeholders and the few entries declared without a source.
            int32_t Unmodelled = 0;
            int32_t ByteEnums = 0;
            int32_t StructArrays = 0;
        } Counts;
        std::vector<std::string> AllNames;
        int32_t HealthBarDifficultyRating = 1;
        // The records of the declared classes (ReplicatedClass.h).
        std::vector<FReplicatedClassDecl> Classes;

        // A kept list by name; throws std::logic_error when there is none.
        const std::vector<FRepPropertyDef>& List(std::string_view Name) const;
        // A layout by name; throws std::logic_error when there is none.
        const FRepLayout& Layout(std::string_view Name) const;
    };

    // A definition with a name and a kind and nothing else: it takes its
    // handle and is never compared or written.
    static FRepPropertyDef Reserved(std::string Name, ERepPropertyKind Kind);
    // StructRecurse: the sum over the members; every other kind 1.
    static int32_t HandleCount(const FRepPropertyDef& Def);
    // The leading entries that hold exactly Handles handles; throws
    // std::logic_error when the cut falls inside an entry.
    static std::vector<FRepPropertyDef> HandlePrefix(std::span<const FRepPropertyDef> List, int32_t Handles);

    // The layout for an actor by its class record (the Actor layout for null
    // and for classes that inherit it).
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

    // The value source of one attribute-set member.
    using FAttributeValue = FRepPropertyDef::TGetter<float>;

    // A fresh build of every list, layout and class record, checked as
    // Tables' first use checks them. Tables builds once per process; this is
    // what that costs.
    static std::unique_ptr<FTables> BuildTables();
};

} // namespace vorel
