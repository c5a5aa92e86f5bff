#include "Replication/RepTestReader.h"

#include "Abilities/GameplayTypes.h"
#include "Core/Exceptions.h"
#include "Core/LittleEndian.h"
#include "Core/String.h"
#include "Net/PackageMap.h"
#include "Replication/RepLayout.h"

#include <string>

namespace vorel::RepTest
{
namespace
{

uint32_t ReadPackedValue(FBitReader& Reader)
{
    uint32_t Value = 0;
    Reader.SerializeIntPacked(Value);
    return Value;
}

uint32_t ReadTagIndex(FBitReader& Reader)
{
    return Reader.ReadInt(uint32_t(1) << FGameplayTypes::TagNetIndexBits());
}

FVector ReadVector32(FBitReader& Reader)
{
    return FVector::NetSerializeRead(Reader);
}

float ReadRotatorAxisByte(FBitReader& Reader)
{
    if (!Reader.ReadBit()) return 0.0f;
    return float(ReadLittleEndian<uint8_t>(Reader)) * 360.0f / 256.0f;
}

FRepMovement ReadMovement(FBitReader& Reader, const FMovementFormat& Format)
{
    FRepMovement Movement;
    Movement.LocationScale = Format.LocationScale;
    Movement.LocationBits = Format.LocationBits;
    Movement.VelocityScale = Format.VelocityScale;
    Movement.VelocityBits = Format.VelocityBits;
    Movement.RotationShort = Format.RotationShort;
    Movement.bSimulatedPhysicSleep = Reader.ReadBit();
    Movement.bRepPhysics = Reader.ReadBit();
    Movement.Location = FVector::NetSerializeReadQuantized(Reader, Format.LocationScale, Format.LocationBits);
    if (Format.RotationShort)
    {
        Movement.Rotation = FRotator::NetSerializeRead(Reader);
    }
    else
    {
        Movement.Rotation.Pitch = ReadRotatorAxisByte(Reader);
        Movement.Rotation.Yaw = ReadRotatorAxisByte(Reader);
        Movement.Rotation.Roll = ReadRotatorAxisByte(Reader);
    }
    Movement.LinearVelocity = FVector::NetSerializeReadQuantized(Reader, Format.VelocityScale, Format.VelocityBits);
    if (Movement.bRepPhysics)
        Movement.AngularVelocity = FVector::NetSerializeReadQuantized(Reader, Format.VelocityScale, Format.VelocityBits);
    return Movement;
}

FHitResult ReadHit(FBitReader& Reader) { return FHitResult::NetSerializeRead(Reader, nullptr, {}); }

std::string ReadText(FBitReader& Reader)
{
    const int32_t Flags = ReadLittleEndian<int32_t>(Reader);
    const uint8_t History = ReadLittleEndian<uint8_t>(Reader);
    if (Flags != 0 || History != 0) throw GravikSerializationException("RepTest: unexpected text flags");
    FString::Deserialize(Reader); // namespace
    FString::Deserialize(Reader); // key
    return FString::Deserialize(Reader);
}

std::vector<FDecodedCommand> ReadMemberCommands(FBitReader& Reader, const FItemMembers& Members,
                                                const FRepBlockReader& Values)
{
    std::vector<FDecodedCommand> Commands;
    for (uint32_t Handle = ReadPackedValue(Reader); Handle != 0; Handle = ReadPackedValue(Reader))
    {
        const auto It = Members.find(Handle);
        if (It == Members.end())
            throw GravikSerializationException("RepTest: unknown item member handle " + std::to_string(Handle));
        FDecodedCommand& Command = Commands.emplace_back();
        Command.Handle = Handle;
        Command.Name = It->second.Name;
        Command.Kind = It->second.Kind;
        Values.ReadValue(Reader, It->second, Command.Value);
    }
    return Commands;
}

// A reader without commands, for the values of item members.
const FRepLayout& EmptyRepLayout()
{
    static const FRepLayout Layout{std::span<const FRepPropertyDef>()};
    return Layout;
}

FRepPropertyDef MemberDef(std::string Name, ERepPropertyKind Kind)
{
    return FRepPropertyDef(std::move(Name), Kind);
}

} // namespace

std::vector<FDecodedCommand> FRepBlockReader::ReadPropertyBlock(FBitReader& Reader) const
{
    if (Reader.ReadBit()) throw GravikSerializationException("RepTest: the block's leading bit is set");
    std::vector<FDecodedCommand> Commands;
    for (uint32_t Handle = ReadPackedValue(Reader); Handle != 0; Handle = ReadPackedValue(Reader))
    {
        if (Handle > Layout.Cmds.size())
            throw GravikSerializationException("RepTest: handle " + std::to_string(Handle) + " is not in the layout");
        const FRepPropertyDef& Def = *Layout.Cmds[Handle - 1].Def;
        FDecodedCommand& Command = Commands.emplace_back();
        Command.Handle = Handle;
        Command.Name = Def.Name;
        Command.Kind = Def.Kind;
        ReadValue(Reader, Def, Command.Value);
    }
    return Commands;
}

void FRepBlockReader::ReadStructArray(FBitReader& Reader, const FRepPropertyDef& Def, FDecodedValue& Out) const
{
    const uint16_t Count = ReadLittleEndian<uint16_t>(Reader);
    const uint32_t Members = uint32_t(Def.Children.size());
    Out.Elements.assign(Count, {});
    for (uint32_t Handle = ReadPackedValue(Reader); Handle != 0; Handle = ReadPackedValue(Reader))
    {
        if (Members == 0) throw GravikSerializationException("RepTest: struct array without members");
        const uint32_t Element = (Handle - 1) / Members;
        const uint32_t Member = (Handle - 1) % Members;
        if (Element >= Count) throw GravikSerializationException("RepTest: struct-array element out of range");
        FDecodedCommand& Command = Out.Elements[Element].emplace_back();
        Command.Handle = Handle;
        Command.Name = Def.Children[Member].Name;
        Command.Kind = Def.Children[Member].Kind;
        ReadValue(Reader, Def.Children[Member], Command.Value);
    }
}

void FRepBlockReader::ReadValue(FBitReader& Reader, const FRepPropertyDef& Def, FDecodedValue& Out) const
{
    switch (Def.Kind)
    {
    case ERepPropertyKind::Bool: Out.Int = Reader.ReadBit() ? 1 : 0; return;
    case ERepPropertyKind::ByteEnum:
    {
        uint8_t Value = 0;
        if (Def.EnumBits() > 0) Reader.SerializeBits(&Value, Def.EnumBits());
        Out.Int = Value;
        return;
    }
    case ERepPropertyKind::RepMovement: Out.Movement = ReadMovement(Reader, Movement); return;
    case ERepPropertyKind::HitResult: Out.Hit = ReadHit(Reader); return;
    case ERepPropertyKind::ObjectRefArray:
    {
        const uint16_t Count = ReadLittleEndian<uint16_t>(Reader);
        Out.Guids.clear();
        for (uint32_t Index = ReadPackedValue(Reader); Index != 0; Index = ReadPackedValue(Reader))
        {
            if (Index != Out.Guids.size() + 1) throw GravikSerializationException("RepTest: object array out of order");
            Out.Guids.push_back(ReadPackedValue(Reader));
        }
        if (Out.Guids.size() != Count) throw GravikSerializationException("RepTest: object array count mismatch");
        return;
    }
    case ERepPropertyKind::ObjectRef: Out.Guid = ReadPackedValue(Reader); return;
    case ERepPropertyKind::Name: UPackageMap::StaticSerializeName(Reader, Out.Name); return;
    case ERepPropertyKind::String: Out.Text = FString::Deserialize(Reader); return;
    case ERepPropertyKind::Text: Out.Text = ReadText(Reader); return;
    case ERepPropertyKind::NetId: Out.NetId.NetSerializeLoad(Reader); return;
    case ERepPropertyKind::Int: Out.Int = ReadLittleEndian<int32_t>(Reader); return;
    case ERepPropertyKind::Float: Out.Float = ReadLittleEndian<float>(Reader); return;
    case ERepPropertyKind::VectorQuantize10: Out.Vector = FVector::NetSerializeReadQuantized(Reader, 10, 24); return;
    case ERepPropertyKind::VectorQuantize: Out.Vector = FVector::NetSerializeReadQuantized(Reader, 1, 20); return;
    case ERepPropertyKind::VectorQuantize100: Out.Vector = FVector::NetSerializeReadQuantized(Reader, 100, 30); return;
    case ERepPropertyKind::VectorNormal: Out.Vector = FVector::NetSerializeReadFixed(Reader, 1, 16); return;
    case ERepPropertyKind::Vector: Out.Vector = ReadVector32(Reader); return;
    case ERepPropertyKind::Rotator: Out.Rotator = FRotator::NetSerializeRead(Reader); return;
    case ERepPropertyKind::UInt16:
    case ERepPropertyKind::QuantizedBuildingAttribute: Out.Int = ReadLittleEndian<uint16_t>(Reader); return;
    case ERepPropertyKind::EmptyDynamicArray:
    {
        const uint16_t Count = ReadLittleEndian<uint16_t>(Reader);
        if (Count != 0 || ReadPackedValue(Reader) != 0)
            throw GravikSerializationException("RepTest: an empty array that is not empty");
        return;
    }
    case ERepPropertyKind::Int64: Out.Int = ReadLittleEndian<int64_t>(Reader); return;
    case ERepPropertyKind::StructArray: ReadStructArray(Reader, Def, Out); return;
    case ERepPropertyKind::MinimalTagCountMap:
    {
        uint8_t Count = 0;
        Reader.SerializeBits(&Count, 5);
        Out.Tags.clear();
        for (uint8_t Index = 0; Index < Count; ++Index) Out.Tags.push_back(ReadTagIndex(Reader));
        return;
    }
    case ERepPropertyKind::GameplayTag: Out.Int = ReadTagIndex(Reader); return;
    case ERepPropertyKind::GameplayTagContainer:
    {
        Out.Tags.clear();
        Out.bEmptyContainer = Reader.ReadBit();
        if (Out.bEmptyContainer) return;
        uint8_t Count = 0;
        Reader.SerializeBits(&Count, 7);
        for (uint8_t Index = 0; Index < Count; ++Index) Out.Tags.push_back(ReadTagIndex(Reader));
        return;
    }
    case ERepPropertyKind::StructAtomic:
    case ERepPropertyKind::StructRecurse: break;
    }
    throw GravikSerializationException("RepTest: a kind that is never on the wire");
}

FFastArrayDeltaReader::FFastArrayDeltaReader(FItemMembers InMembers, FPlainItemReader InPlain)
    : Members(std::move(InMembers)), Plain(std::move(InPlain))
{
}

FDecodedFastArrayDelta FFastArrayDeltaReader::Read(FBitReader& Reader) const
{
    const FRepBlockReader Values(EmptyRepLayout());
    FDecodedFastArrayDelta Delta;
    Delta.bDeltaStruct = Reader.ReadBit();
    Delta.ArrayReplicationKey = ReadLittleEndian<int32_t>(Reader);
    Delta.BaseReplicationKey = ReadLittleEndian<int32_t>(Reader);
    const uint32_t NumDeletes = ReadLittleEndian<uint32_t>(Reader);
    const uint32_t NumChanged = ReadLittleEndian<uint32_t>(Reader);
    for (uint32_t Index = 0; Index < NumDeletes; ++Index) Delta.DeletedIds.push_back(ReadLittleEndian<int32_t>(Reader));
    for (uint32_t Index = 0; Index < NumChanged; ++Index)
    {
        FDecodedItem& Item = Delta.Changed.emplace_back();
        Item.ReplicationId = ReadLittleEndian<int32_t>(Reader);
        if (Delta.bDeltaStruct)
        {
            if (!Reader.ReadBit()) throw GravikSerializationException("RepTest: a delta-struct item without its bit");
            Item.Commands = ReadMemberCommands(Reader, Members, Values);
        }
        else
        {
            if (!Plain) throw GravikSerializationException("RepTest: no plain reader for this array");
            Plain(Reader, Item);
        }
    }
    return Delta;
}

std::vector<FDecodedCommand> FFastArrayDeltaReader::ReadItemCommands(FBitReader& Reader) const
{
    return ReadMemberCommands(Reader, Members, FRepBlockReader(EmptyRepLayout()));
}

FItemMembers PropertyOverrideMembers()
{
    return {{1, MemberDef("OptionName", ERepPropertyKind::String)}, {2, MemberDef("OptionValue", ERepPropertyKind::String)}};
}

FItemMembers VolumePlayerMembers()
{
    return {{1, MemberDef("PlayerId", ERepPropertyKind::NetId)}, {2, MemberDef("PlayerState", ERepPropertyKind::ObjectRef)}};
}

FItemMembers ItemEntryMembers()
{
    FItemMembers Members;
    const std::pair<const char*, ERepPropertyKind> Rows[] = {
        {"Count", ERepPropertyKind::Int},
        {"ItemDefinition", ERepPropertyKind::ObjectRef},
        {"OrderIndex", ERepPropertyKind::UInt16},
        {"Durability", ERepPropertyKind::Float},
        {"Level", ERepPropertyKind::Int},
        {"LoadedAmmo", ERepPropertyKind::Int},
        {"A", ERepPropertyKind::Int},
        {"B", ERepPropertyKind::Int},
        {"C", ERepPropertyKind::Int},
        {"D", ERepPropertyKind::Int},
        {"inventory_overflow_date", ERepPropertyKind::Bool},
        {"bWasGifted", ERepPropertyKind::Bool},
        {"bIsReplicatedCopy", ERepPropertyKind::Bool},
        {"bIsDirty", ERepPropertyKind::Bool},
        {"bUpdateStatsOnCollection", ERepPropertyKind::Bool},
        {"StateValues", ERepPropertyKind::EmptyDynamicArray},
        {"ParentInventory", ERepPropertyKind::ObjectRef},
        {"GameplayAbilitySpecHandle", ERepPropertyKind::Int},
        {"AlterationInstances", ERepPropertyKind::EmptyDynamicArray},
        {"GenericAttributeValues", ERepPropertyKind::EmptyDynamicArray},
    };
    uint32_t Handle = 1;
    for (const auto& [Name, Kind] : Rows) Members.emplace(Handle++, MemberDef(Name, Kind));
    return Members;
}

void ReadPropertyOverridePlain(FBitReader& Reader, FDecodedItem& Item)
{
    Item.Fields["OptionName"].Text = FString::Deserialize(Reader);
    Item.Fields["OptionValue"].Text = FString::Deserialize(Reader);
}

void ReadGameMemberInfoPlain(FBitReader& Reader, FDecodedItem& Item)
{
    Item.Fields["SquadId"].Int = ReadLittleEndian<uint8_t>(Reader);
    Item.Fields["TeamIndex"].Int = ReadLittleEndian<uint8_t>(Reader);
    Item.Fields["MemberUniqueId"].NetId.NetSerializeLoad(Reader);
}

} // namespace vorel::RepTest
