#pragma once

// The values a client's RPC parameters decode to: the records of the
// structured kinds and FRpcArg, the tagged value one parameter yields.

#include "Abilities/GameplayAbilityTargetData.h"
#include "Abilities/PredictionKey.h"
#include "Abilities/ServerAbilityRPCBatch.h"
#include "Core/Guid.h"
#include "Core/Rotator.h"
#include "Core/Vector.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace vorel
{

class FBitReader;
class UObject;

// A reference that resolved to an object, else the path the client
// exported, else nothing.
using FRpcObjectOrPath = std::variant<std::monostate, UObject*, std::string>;
std::string RpcObjectOrPathText(const FRpcObjectOrPath& Value);

// An ObjectOrPath argument as a handler is given it, without a copy of the
// path: the object it resolved to, else the path the client exported, else
// neither (absent). Valid while the handler runs.
struct FRpcObjectOrPathRef
{
    UObject* Object = nullptr;
    // Set only when there is no object.
    const std::string* Path = nullptr;

    bool IsAbsent() const { return Object == nullptr && Path == nullptr; }
    // The object's name, else the path, else "null".
    std::string ToString() const;
    // A value that outlives the handler.
    FRpcObjectOrPath ToValue() const;
};

// A tag name from the tag table (the view lives for the process), or none
// for an index without a name.
using FRpcTagName = std::optional<std::string_view>;

struct FRpcQuat
{
    float X = 0.0f;
    float Y = 0.0f;
    float Z = 0.0f;
    float W = 1.0f;

    bool operator==(const FRpcQuat&) const = default;
    std::string ToString() const;
};

// The request of ServerCreateBuildingActor.
struct FCreateBuildingActorData
{
    FVector BuildLoc;
    // Only the yaw is set.
    FRotator BuildRot;
    // Below 511: the client's handle of the piece class.
    uint32_t BuildingClassHandle = 0;
    float SyncKey = 0.0f;
    bool bMirrored = false;
    uint8_t UpgradeLevel = 0;

    bool operator==(const FCreateBuildingActorData&) const = default;
    std::string ToString() const;
    // Checks nothing: a read past the end throws.
    static FCreateBuildingActorData NetSerializeRead(FBitReader& Reader);
};

// One level the client reports as loaded or unloaded.
struct FUpdateLevelVisibilityLevelInfo
{
    std::string PackageName;
    std::string FileName;
    bool bIsVisible = false;

    bool operator==(const FUpdateLevelVisibilityLevelInfo&) const = default;
    std::string ToString() const;
    // 2 to 511 printable ASCII characters starting with '/'.
    bool LooksSane() const;

    // Short or malformed data gives nullopt; only the string read itself
    // throws ("String is too large", "Archive is corrupted").
    static std::optional<FUpdateLevelVisibilityLevelInfo> NetSerializeRead(FBitReader& Reader);
    // At most MaxEntries entries; one failed entry drops the whole list.
    static std::optional<std::vector<FUpdateLevelVisibilityLevelInfo>> NetSerializeReadArray(FBitReader& Reader);
    static std::optional<std::string> ReadName(FBitReader& Reader);
    static constexpr uint16_t MaxEntries = 2048;
};

// The request of ServerAddMapMarker.
struct FZorvClientMarkerRequest
{
    int32_t InstanceId = 0;
    // 0 to 7 on the wire.
    uint8_t MarkerType = 0;
    FVector WorldPosition;
    FVector WorldPositionOffset;
    FVector WorldNormal;
    FRpcObjectOrPath MarkedActor;

    bool operator==(const FZorvClientMarkerRequest&) const = default;
    std::string ToString() const;
    // "None", "Location", "Enemy", "Item", "SpecialLocal", else "#" + number.
    static std::string TypeName(uint8_t MarkerType);
};

struct FZiplinePawnStateParam
{
    FRpcObjectOrPath Zipline;
    bool bIsZiplining = false;
    bool bJumped = false;
    int32_t AuthoritativeValue = 0;
    FVector SocketOffset;

    bool operator==(const FZiplinePawnStateParam&) const = default;
    std::string ToString() const;
};

struct FGameplayEventDataParam
{
    FRpcTagName EventTag;
    // Null when the event carried a context (nothing after it is read).
    std::optional<std::vector<FRpcTagName>> InstigatorTags;

    bool operator==(const FGameplayEventDataParam&) const = default;
    std::string ToString() const;
};

struct FCreativeItemEntryParam
{
    int32_t Count = 0;
    std::optional<std::string> ItemPath;

    bool operator==(const FCreativeItemEntryParam&) const = default;
    std::string ToString() const;
};

struct FTransformParam
{
    FRpcQuat Rotation;
    FVector Translation;
    FVector Scale3D;

    bool operator==(const FTransformParam&) const = default;
    std::string ToString() const;
};

struct FRpcMarkerId
{
    int32_t First = 0;
    int32_t Second = 0;

    bool operator==(const FRpcMarkerId&) const = default;
    std::string ToString() const;
};

// What one parameter decoded to; monostate when it was absent, produced
// nothing, or decoding stopped before it. Byte and Enum both give uint8_t;
// String, Name, ObjectPath and AssetPath give std::string; GameplayEventTag
// gives a tag name (std::string_view).
using FRpcArg = std::variant<std::monostate, bool, uint8_t, uint32_t, int32_t, float, FGuid, UObject*, std::string,
                             std::string_view, FVector, FRotator, FRpcQuat, FPredictionKey, FRpcMarkerId,
                             FUpdateLevelVisibilityLevelInfo, std::vector<FUpdateLevelVisibilityLevelInfo>,
                             FGameplayAbilityTargetDataHandle, FServerAbilityRPCBatch, FCreateBuildingActorData,
                             FZorvClientMarkerRequest, FZiplinePawnStateParam, FGameplayEventDataParam,
                             FCreativeItemEntryParam, FTransformParam, std::vector<FRpcObjectOrPath>,
                             std::vector<std::string>, std::vector<std::vector<FRpcTagName>>>;

// The text of one argument for log lines ("null" when absent).
std::string RpcArgText(const FRpcArg& Arg);
// The same of a typed argument as a handler is given it.
template <typename T>
std::string RpcArgText(const std::optional<T>& Value)
{
    return Value ? RpcArgText(FRpcArg(*Value)) : std::string("null");
}
template <typename T>
std::string RpcArgText(const T* Value)
{
    return Value != nullptr ? RpcArgText(FRpcArg(*Value)) : std::string("null");
}

// The arguments of one RPC, one per declared parameter, held inline: the
// longest list (ServerMoveDual) has 13 parameters.
class FRpcArgs
{
public:
    static constexpr size_t MaxParams = 16;

    explicit FRpcArgs(size_t InCount = 0) : Count(InCount) {}
    size_t size() const { return Count; }
    bool empty() const { return Count == 0; }
    FRpcArg& operator[](size_t Index) { return Values[Index]; }
    const FRpcArg& operator[](size_t Index) const { return Values[Index]; }
    std::span<const FRpcArg> View() const { return {Values.data(), Count}; }

    // The argument at Index as a T, or null when it is absent or another type.
    template <typename T>
    const T* Get(size_t Index) const
    {
        return Index < Count ? std::get_if<T>(&Values[Index]) : nullptr;
    }

private:
    std::array<FRpcArg, MaxParams> Values;
    size_t Count = 0;
};

} // namespace vorel
