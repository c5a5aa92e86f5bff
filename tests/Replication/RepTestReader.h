#pragma once

#include "Core/BitReader.h"
#include "Core/Name.h"
#include "Core/RepMovement.h"
#include "Core/Rotator.h"
#include "Core/Vector.h"
#include "Net/UniqueNetIdRepl.h"
#include "Replication/RepPropertyDef.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vorel
{

class FRepLayout;

namespace RepTest
{

struct FDecodedCommand;

// One decoded value; only the fields of its kind are set.
struct FDecodedValue
{
    // Bool, ByteEnum, Int, UInt16, Int64, QuantizedBuildingAttribute (the
    // 16-bit code), GameplayTag (the net index).
    int64_t Int = 0;
    float Float = 0.0f;
    FVector Vector;
    FRotator Rotator;
    FRepMovement Movement;
    FHitResult Hit;
    std::string Text;
    FName Name;
    FUniqueNetIdRepl NetId;
    // ObjectRef: the GUID; ObjectRefArray: one per element.
    uint32_t Guid = 0;
    std::vector<uint32_t> Guids;
    // StructArray: the commands of every element, element by element.
    std::vector<std::vector<FDecodedCommand>> Elements;
    // MinimalTagCountMap and GameplayTagContainer: the net indices.
    std::vector<uint32_t> Tags;
    // GameplayTagContainer: the single 1 bit of an empty container.
    bool bEmptyContainer = false;
};

struct FDecodedCommand
{
    uint32_t Handle = 0;
    std::string Name;
    ERepPropertyKind Kind = ERepPropertyKind::Bool;
    FDecodedValue Value;
};

// How the client decodes a movement value: the quantisation its class uses.
struct FMovementFormat
{
    int32_t LocationScale = 100;
    int32_t LocationBits = 30;
    int32_t VelocityScale = 1;
    int32_t VelocityBits = 24;
    bool RotationShort = false;
};

// Decodes what the server writes, with the client's copy of the layout: a
// client-side view for round-trip tests and for checking what a connection
// receives. Throws GravikSerializationException on a malformed block (an
// unknown handle, a read past the end).
class FRepBlockReader
{
public:
    explicit FRepBlockReader(const FRepLayout& InLayout, FMovementFormat InMovement = {})
        : Layout(InLayout), Movement(InMovement)
    {
    }

    // The leading bit, the commands and the terminator.
    std::vector<FDecodedCommand> ReadPropertyBlock(FBitReader& Reader) const;

    // One value of a definition's kind (also what item readers use).
    void ReadValue(FBitReader& Reader, const FRepPropertyDef& Def, FDecodedValue& Out) const;

private:
    void ReadStructArray(FBitReader& Reader, const FRepPropertyDef& Def, FDecodedValue& Out) const;

    const FRepLayout& Layout;
    FMovementFormat Movement;
};

// One changed item of a fast-array delta.
struct FDecodedItem
{
    int32_t ReplicationId = -1;
    // Delta-struct form: the member commands.
    std::vector<FDecodedCommand> Commands;
    // Plain form: whatever the item reader decoded, as named fields.
    std::map<std::string, FDecodedValue> Fields;
};

struct FDecodedFastArrayDelta
{
    bool bDeltaStruct = false;
    int32_t ArrayReplicationKey = 0;
    int32_t BaseReplicationKey = 0;
    std::vector<int32_t> DeletedIds;
    std::vector<FDecodedItem> Changed;
};

// The member kinds of an item in delta-struct form, by handle.
using FItemMembers = std::map<uint32_t, FRepPropertyDef>;
// Reads one item in plain form.
using FPlainItemReader = std::function<void(FBitReader&, FDecodedItem&)>;

class FFastArrayDeltaReader
{
public:
    // Members for delta-struct items; Plain for plain ones (may be empty when
    // only delta-struct deltas are read).
    FFastArrayDeltaReader(FItemMembers InMembers, FPlainItemReader InPlain);

    FDecodedFastArrayDelta Read(FBitReader& Reader) const;
    // The member commands of one delta-struct item (after its 1 bit), up to
    // and including the closing packed 0.
    std::vector<FDecodedCommand> ReadItemCommands(FBitReader& Reader) const;

private:
    FItemMembers Members;
    FPlainItemReader Plain;
};

// Item members of the writers' delta-struct forms: empty arrays and
// object arrays use the matching kinds.
FItemMembers PropertyOverrideMembers();
FItemMembers VolumePlayerMembers();
FItemMembers ItemEntryMembers();

// Plain readers of the item forms the tests decode.
void ReadPropertyOverridePlain(FBitReader& Reader, FDecodedItem& Item);
void ReadGameMemberInfoPlain(FBitReader& Reader, FDecodedItem& Item);

} // namespace RepTest
} // namespace vorel
