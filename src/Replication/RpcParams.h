#pragma once

#include "Abilities/PredictionKey.h"
#include "Core/Name.h"
#include "Core/Rotator.h"
#include "Core/Vector.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace vorel
{

class UObject;
struct FHitResult;

// The kinds of RPC parameters. Values 0 to 34 are the kinds a client's RPCs
// to the server carry, in the order the RPC tables number them; the values
// from 64 on are forms only the server writes, in its RPCs to clients, which
// no RPC a client sends contains.
enum class ERpcParamKind : int32_t
{
    Bool = 0,
    Byte = 1,
    UInt32 = 2,
    Int32 = 3,
    Guid = 4,
    Object = 5,
    ObjectOrPath = 6,
    ObjectPath = 7,
    AssetPath = 8,
    Name = 9,
    Float = 10,
    Vector = 11,
    VectorQuantize = 12,
    LevelVisibility = 13,
    LevelVisibilityArray = 14,
    VectorQuantize10 = 15,
    VectorQuantize100 = 16,
    Rotator = 17,
    String = 18,
    PredictionKey = 19,
    TargetDataHandle = 20,
    AbilityRpcBatch = 21,
    CreateBuildingActorData = 22,
    Enum = 23,
    ClientMarkerRequest = 24,
    MarkerId = 25,
    ZiplinePawnState = 26,
    GameplayEventTag = 27,
    GameplayEventData = 28,
    CreativeItemEntry = 29,
    ObjectOrPathArray = 30,
    Transform = 31,
    Quat = 32,
    StringArray = 33,
    TagContainerArray = 34,

    // Text (FText::Serialize).
    Text = 64,
    // A unit direction: three fixed compressed floats, maximum 1, 16 bits each.
    FixedVector = 65,
    // The camera transition of a view-target change (FRpcViewTargetTransition).
    ViewTargetTransition = 66,
    // A dying player's death report (FRpcDeathReport).
    DeathReport = 67,
    // Gameplay cue parameters, each field present or not (FRpcCueParameters).
    CueParameters = 68,
    // The event data of an ability activation (FRpcAbilityEventData).
    AbilityEventData = 69,
    // The activation info of an ended ability (FRpcAbilityActivationInfo).
    AbilityActivationInfo = 70,
    // Hit results with a 16-bit count (std::span<const FHitResult>).
    HitResultArray = 71,
    // One batch of hit and damage cues (FRpcDamageCueBatch).
    DamageCueBatch = 72,
    // The executed effect behind a cue (FRpcEffectSpecForRpc).
    EffectSpecForRpc = 73,
};

// The number of kinds a client's RPC can carry (0 to 34).
inline constexpr int32_t RpcClientParamKindCount = 35;

// One declared parameter of an RPC, in wire order.
struct FRpcParamDef
{
    // The parameter's name as the client declares it.
    std::string_view Name = {};
    // The bit width of an Enum parameter (1 to 8); 0 for other kinds.
    int32_t EnumBits = 0;
    ERpcParamKind Kind = ERpcParamKind::Bool;
    // A failure while reading it ends the decoding quietly (client RPCs).
    bool Optional = false;
    // Written without its presence bit: a few of the server's parameters go
    // out that way, as the client reads them.
    bool bBare = false;
};

constexpr FRpcParamDef RpcParam(std::string_view Name, ERpcParamKind Kind) { return {Name, 0, Kind}; }
constexpr FRpcParamDef RpcEnumParam(std::string_view Name, int32_t Bits)
{
    return {Name, Bits, ERpcParamKind::Enum};
}
constexpr FRpcParamDef RpcBareParam(std::string_view Name, ERpcParamKind Kind)
{
    FRpcParamDef Def{Name, 0, Kind};
    Def.bBare = true;
    return Def;
}

// ---- The values of the server-written composite kinds --------------------------------------

// Four 32-bit words A, B, C, D of a GUID.
struct FRpcGuidWords
{
    int32_t Words[4] = {};
};

// A reference as a client's RPC names it: the resolved object, else the
// exported path, with the network id it came by.
struct FRpcObjectRef
{
    UObject* Object = nullptr;
    std::string Path;
    uint32_t Guid = 0;
};

struct FRpcViewTargetTransition
{
    float BlendTime = 0.0f;
    uint32_t BlendFunction = 1; // below 6
    float BlendExponent = 2.0f;
    bool bLockOutgoing = false;
};

// The death report's values, in the order the damage system passes them.
struct FRpcDeathReport
{
    UObject* A = nullptr;
    UObject* B = nullptr;
    UObject* C = nullptr;
    bool bFlag = false;
    float X = 0.0f;
    float Y = 0.0f;
};

// The cue parameters' inputs, each present or not (FGameplayTypes::WriteCueParameters).
struct FRpcCueParameters
{
    UObject* Object = nullptr;
    std::optional<FVector> Location;
    std::optional<float> SecondMagnitude;
    bool bHasEffectContext = false;
    std::optional<float> FirstMagnitude;
    std::optional<FVector> Normal;
};

struct FRpcAbilityEventData
{
    UObject* Instigator = nullptr;
    UObject* Target = nullptr;
    // None: the empty tag, without a warning.
    std::optional<std::string_view> TagName;
    UObject* OptionalObject = nullptr;
    float Magnitude = 0.0f;
};

struct FRpcAbilityActivationInfo
{
    uint8_t Mode = 3; // confirmed
    bool bPredicted = false;
    FPredictionKey Key;
};

// Flags: the five leading caller flags in bits 0-4, the three trailing ones
// in bits 5-7.
struct FRpcDamageCueBatch
{
    FVector Location;
    FVector Direction;
    float Magnitude = 0.0f;
    uint8_t Flags = 0;
    UObject* First = nullptr;
    UObject* Second = nullptr;
};

// The executed effect a cue carries: the effect definition, its modified
// attributes (FGameplayEffectModifiedAttribute) and, when there is one, an
// effect context naming the instigator.
struct FRpcModifiedAttribute
{
    std::string_view Name;
    UObject* Attribute = nullptr;
    UObject* OwnerClass = nullptr;
    float Magnitude = 0.0f;
};
struct FRpcEffectSpecForRpc
{
    UObject* EffectDefinition = nullptr;
    std::span<const FRpcModifiedAttribute> ModifiedAttributes;
    bool bHasEffectContext = false;
    UObject* Instigator = nullptr;
    float First = 1.0f;
    float Second = -1.0f;
};

// ---- The forms -------------------------------------------------------------------------------
//
// Each kind's wire form is TRpcParamForm<Kind>::Serialize(Stream, Value, Def),
// one template for both directions (RpcParamForms.h defines them): Stream
// is a writer stream (FRpcParamWriteStream) or a reader stream, which says
// which it is with bLoading and offers Bits() (its bit archive), Object(ref)
// and Name(name) through its package map. FValue is what a read yields,
// FWritten what a writer is given (the same but for references, which a
// writer passes as the object, and strings, which it passes as a view). The
// presence bit is not part of a form: the row writer (and reader) puts it
// before every parameter but a Bool or a bare one.
template <ERpcParamKind Kind>
struct TRpcParamForm;

template <ERpcParamKind Kind>
using TRpcKind = std::integral_constant<ERpcParamKind, Kind>;

// The kind's name ("VectorQuantize10"), or "" for a value that is no kind.
std::string_view RpcParamKindName(ERpcParamKind Kind);

} // namespace vorel
