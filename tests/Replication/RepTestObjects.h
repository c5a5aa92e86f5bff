#pragma once

#include "Core/BitWriter.h"
#include "Core/ErederIzuravi.h"
#include "Core/Object.h"
#include "Data/GameplayTags.h"
#include "Net/NetGuidCache.h"
#include "Net/NetTestObjects.h"
#include "Net/PackageMapClient.h"
#include "Net/UniqueNetIdRepl.h"
#include "Replication/RepPropertyDef.h"
#include "Replication/RepWriter.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <string>
#include <vector>

namespace vorel::RepTest
{

// One element of the test object's struct array.
struct FRepTestElement
{
    int32_t Id = 0;
    uint8_t Flag = 0;
    float Weight = 0.0f;
    std::optional<FVector> Normal;
};

// An object with one field per value family, read by the getters below.
class FRepTestObject : public NetTest::FTestActor
{
public:
    uint8_t Byte = 0;
    uint8_t Role = 3;
    uint8_t RemoteRoleField = 1;
    int32_t Int = 0;
    float Float = 0.0f;
    int64_t Long = 0;
    std::optional<FVector> Vector;
    std::optional<FRotator> Rotator;
    FRepMovement Movement;
    FHitResult Hit;
    std::optional<std::string> String;
    FName NameValue;
    std::optional<FUniqueNetIdRepl> NetId;
    UObject* Object = nullptr;
    std::vector<UObject*> Objects;
    std::vector<std::string> Tags;
    std::optional<std::string> Tag;
    std::vector<FRepTestElement> Elements;
};

// The role a connection sees for its actor, as the per-thread role
// override gives it: tests set it per thread before they compare.
inline thread_local int32_t GRepTestRemoteRole = -1;

// A definition of the given kind with the getter of its family over the
// test object's matching field.
FRepPropertyDef TestDef(std::string Name, ERepPropertyKind Kind);
// The struct array of FRepTestElement: Id (Int), Flag (Bool), a
// StructAtomic placeholder, Weight (Float) and, with bNormal, Normal
// (VectorNormal).
FRepPropertyDef TestElementsDef(std::string Name, bool bNormal = false);

// A package map over a GUID cache, for writers and readers of references.
struct FRepTestConnection
{
    NetTest::FObjects Objects;
    NetTest::FTestConnection Connection;
    FNetGUIDCache Cache{RErederIzuravi{}};
    UPackageMapClient Map{&Connection, &Cache};

    FRepTestObject* NewObject(std::string_view Name)
    {
        return Objects.Make<FRepTestObject>(nullptr, Name, EObjectFlags::NoFlags);
    }
};

// Bits of a writer, first written first, as '0'/'1'.
std::string BitString(const FBitWriter& Writer);
// The low Count bits of Value, least significant first.
std::string U(uint64_t Value, int Count);
// A packed unsigned integer.
std::string P(uint32_t Value);
// A float's IEEE bits.
std::string F32(float Value);
// An FString of ASCII text.
std::string S(std::string_view Text);

// Two rows of the real gameplay tag table that the tests send, and the net
// index each travels as; looked up, so a regenerated table keeps them right.
inline constexpr std::string_view KnownTagA = "Event.Damage.Died";
inline constexpr std::string_view KnownTagB = "Abilities.Traps.Cooldown";
inline constexpr std::string_view KnownSupplyDropTag = "SpecialActor.SupplyDrop.Default";
inline uint32_t TagIndexOf(std::string_view Name)
{
    return static_cast<uint32_t>(ZorvGameplayTags::IndexOf(Name).value());
}

} // namespace vorel::RepTest
