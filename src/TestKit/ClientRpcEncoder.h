#pragma once

// What a game client writes when it calls server functions: content blocks
// of fields on an actor channel, and each parameter kind's wire form, written
// bit by bit from the protocol's tables (bits least significant first,
// little-endian words, packed integers 7 bits a byte with the low bit saying
// another byte follows). Independent of the server's reader, so a test
// checks the reader against the protocol rather than against itself.

#include "Core/BitWriter.h"
#include "Core/Vector.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorel::test
{

class FClientBits
{
public:
    FClientBits() : Writer(1 << 16, true) {}

    FClientBits& Bit(bool bValue)
    {
        Writer.WriteBit(bValue);
        return *this;
    }
    // The low Count bits of Value, least significant first.
    FClientBits& Bits(uint64_t Value, int32_t Count)
    {
        for (int32_t Index = 0; Index < Count; ++Index) Bit(((Value >> Index) & 1) != 0);
        return *this;
    }
    FClientBits& U8(uint8_t Value) { return Bits(Value, 8); }
    FClientBits& U16(uint16_t Value) { return Bits(Value, 16); }
    FClientBits& U32(uint32_t Value) { return Bits(Value, 32); }
    FClientBits& I32(int32_t Value) { return U32(uint32_t(Value)); }
    FClientBits& F32(float Value)
    {
        uint32_t Word = 0;
        std::memcpy(&Word, &Value, 4);
        return U32(Word);
    }
    // A value below Max: bits least significant first while the value so far
    // plus the next bit's weight stays below Max.
    FClientBits& Int(uint32_t Value, uint32_t Max)
    {
        uint32_t SoFar = 0;
        for (uint32_t Mask = 1; Mask != 0 && SoFar + Mask < Max; Mask <<= 1)
        {
            const bool bSet = (Value & Mask) != 0;
            Bit(bSet);
            if (bSet) SoFar |= Mask;
        }
        return *this;
    }
    FClientBits& Packed(uint32_t Value)
    {
        do
        {
            const uint32_t Group = Value & 0x7F;
            Value >>= 7;
            U8(uint8_t((Group << 1) | (Value != 0 ? 1 : 0)));
        } while (Value != 0);
        return *this;
    }
    // An FString of one-byte characters with its terminator.
    FClientBits& String(std::string_view Text)
    {
        if (Text.empty()) return I32(0);
        I32(int32_t(Text.size() + 1));
        for (const char Character : Text) U8(uint8_t(Character));
        return U8(0);
    }
    FClientBits& Vector(float X, float Y, float Z) { return F32(X).F32(Y).F32(Z); }
    // A quantised vector: n below MaxBits, then each component (scaled and
    // biased by 2^(n+1)) in n + 2 bits.
    FClientBits& Quantized(int32_t N, int32_t MaxBits, int32_t X, int32_t Y, int32_t Z)
    {
        Int(uint32_t(N), uint32_t(MaxBits));
        const int64_t Bias = int64_t(1) << (N + 1);
        for (const int32_t Component : {X, Y, Z}) Bits(uint64_t(Component + Bias), N + 2);
        return *this;
    }
    // Each axis: bit 0 for 0 degrees, else bit 1 and 16 bits.
    FClientBits& Rotator(std::optional<uint16_t> Pitch, std::optional<uint16_t> Yaw, std::optional<uint16_t> Roll)
    {
        for (const auto& Axis : {Pitch, Yaw, Roll})
        {
            Bit(Axis.has_value());
            if (Axis) U16(*Axis);
        }
        return *this;
    }
    // An object reference by network id (0 for none).
    FClientBits& ObjectId(uint32_t NetGuid) { return Packed(NetGuid); }
    // An exported reference: id 1, flags 1, the outer (or none), the name.
    FClientBits& ObjectPath(std::string_view Path)
    {
        const size_t Dot = Path.rfind('.');
        Packed(1).U8(1);
        if (Dot == std::string_view::npos)
            Packed(0);
        else
            ObjectPath(Path.substr(0, Dot));
        return String(Dot == std::string_view::npos ? Path : Path.substr(Dot + 1));
    }
    // A name by its text and number (0 = none).
    FClientBits& NameText(std::string_view Text, int32_t Number = 0) { return Bit(false).String(Text).I32(Number); }
    // A hit result: blocking, the impact point at its location, the normal
    // (0, 0, 1) for the impact normal, no item, face or depth; the struck
    // actor by network id (0 for none), no material or component, no bone.
    FClientBits& HitResult(const FVector& Where, const FVector& From, uint32_t ActorGuid)
    {
        return HitResultWith(Where, From, [&] { ObjectId(ActorGuid); });
    }
    // The same with the struck actor by its object path (a map actor the
    // client knows only from its level).
    FClientBits& HitResultOnPath(const FVector& Where, const FVector& From, std::string_view ActorPath)
    {
        return HitResultWith(Where, From, [&] { ObjectPath(ActorPath); });
    }
    template <typename FActor>
    FClientBits& HitResultWith(const FVector& Where, const FVector& From, FActor&& Actor)
    {
        Bit(true).Bit(false).Bit(true).Bit(true).Bit(true).Bit(true).Bit(true);
        F32(0.5f);
        // As a client packs a location: n + 1 bits hold the largest
        // component's magnitude (n at least 0, below 20).
        const auto Location = [&](const FVector& V) {
            const int32_t X = int32_t(std::lround(V.X)), Y = int32_t(std::lround(V.Y)), Z = int32_t(std::lround(V.Z));
            const int64_t Largest = std::max({std::abs(int64_t(X)), std::abs(int64_t(Y)), std::abs(int64_t(Z))});
            int32_t N = 0;
            while (N < 19 && (int64_t(1) << (N + 1)) < Largest + 1) ++N;
            Quantized(N, 20, X, Y, Z);
        };
        Location(Where);
        // Fixed-point components of 16 bits: 0 is 32768, 1 is 32768 + 32767.
        Bits(32768, 16).Bits(32768, 16).Bits(32768 + 32767, 16);
        Location(From);
        Location(Where);
        ObjectId(0);
        Actor();
        ObjectId(0);
        return NameText("");
    }
    FClientBits& Append(const FClientBits& Other)
    {
        for (int64_t Index = 0; Index < Other.Num(); ++Index) Bit(Other.BitAt(Index));
        return *this;
    }

    int64_t Num() const { return Writer.GetNumBits(); }
    bool BitAt(int64_t Index) const { return (Writer.GetData()[Index >> 3] >> (Index & 7)) & 1; }
    std::vector<uint8_t> Bytes() const
    {
        return std::vector<uint8_t>(Writer.GetData(), Writer.GetData() + Writer.GetNumBytes());
    }

private:
    FBitWriter Writer;
};

// ServerAttemptInteract's parameters as a client sends them for an actor it
// names by its net GUID: no component, interaction type 0, no data.
inline FClientBits InteractionParams(uint32_t TargetGuid)
{
    FClientBits Params;
    Params.Bit(true).ObjectId(TargetGuid).Bit(true).ObjectId(0).Bit(true).U8(0).Bit(true).ObjectId(0);
    return Params;
}

// ServerTryActivateAbility's parameters as a client sends them when the fire
// input activates the grant Handle: input pressed, prediction key 7.
inline FClientBits FireActivationParams(int32_t Handle)
{
    FClientBits Params;
    Params.Bit(true).I32(Handle).Bit(true);
    Params.Bit(true).Bit(true).Bit(false).Bit(false).U16(7);
    return Params;
}

// ServerAbilityRPCBatch's parameters for one shot of the grant Handle
// (prediction key 8): a single-target hit at Where seen from From on the
// actor of net GUID ActorGuid, and the input released.
inline FClientBits SingleHitBatchParams(int32_t Handle, const FVector& Where, const FVector& From, uint32_t ActorGuid)
{
    FClientBits Batch;
    Batch.Bit(true).I32(Handle);
    Batch.Bit(true).Bit(false).Bit(false).U16(8);
    Batch.U8(0).U8(1);
    Batch.ObjectPath("/Script/GameplayAbilities.GameplayAbilityTargetData_SingleTargetHit");
    Batch.HitResult(Where, From, ActorGuid);
    Batch.Bit(true).Bit(false);
    return Batch;
}

// One field: its index in the target's chain (below MaxIndex + 1) and its
// parameter bits; Claimed overrides the size written (for an over-long one).
struct FClientField
{
    uint32_t Index = 0;
    FClientBits Params;
    std::optional<uint32_t> Claimed;
};

// Appends one content block: the layout bit, the actor bit (with the
// sub-object reference when not the actor), the packed payload size
// (ClaimedPayload overrides it) and the fields.
inline void AppendBlock(FClientBits& Out, const std::vector<const FClientField*>& Fields, uint32_t MaxIndex,
                        const FClientBits* SubObjectRef = nullptr, std::optional<uint32_t> ClaimedPayload = {})
{
    FClientBits Payload;
    for (const FClientField* Field : Fields)
    {
        Payload.Int(Field->Index, MaxIndex + 1);
        Payload.Packed(Field->Claimed.value_or(uint32_t(Field->Params.Num())));
        Payload.Append(Field->Params);
    }
    Out.Bit(false);
    Out.Bit(SubObjectRef == nullptr);
    if (SubObjectRef != nullptr) Out.Append(*SubObjectRef);
    Out.Packed(ClaimedPayload.value_or(uint32_t(Payload.Num())));
    Out.Append(Payload);
}

} // namespace vorel::test
