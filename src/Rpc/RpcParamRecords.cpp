#include "Rpc/RpcParamRecords.h"

#include "Core/BitReader.h"
#include "Core/BoolText.h"
#include "Core/LittleEndian.h"
#include "Core/NumberText.h"
#include "Core/Object.h"
#include "Core/String.h"

#include <fmt/format.h>

namespace vorel
{

namespace
{
std::string TagText(const FRpcTagName& Tag) { return Tag ? std::string(*Tag) : std::string("null"); }

std::string TagsText(const std::vector<FRpcTagName>& Tags)
{
    std::string Text = "[";
    for (size_t Index = 0; Index < Tags.size(); ++Index)
    {
        if (Index > 0) Text += ", ";
        Text += TagText(Tags[Index]);
    }
    return Text + "]";
}
} // namespace

std::string RpcObjectOrPathText(const FRpcObjectOrPath& Value)
{
    if (const auto* Object = std::get_if<UObject*>(&Value)) return *Object != nullptr ? (*Object)->Name.ToString() : "null";
    if (const auto* Path = std::get_if<std::string>(&Value)) return *Path;
    return "null";
}

std::string FRpcObjectOrPathRef::ToString() const
{
    if (Object != nullptr) return Object->Name.ToString();
    return Path != nullptr ? *Path : std::string("null");
}

FRpcObjectOrPath FRpcObjectOrPathRef::ToValue() const
{
    if (Object != nullptr) return Object;
    if (Path != nullptr) return *Path;
    return {};
}

std::string FRpcQuat::ToString() const { return fmt::format("({}, {}, {}, {})", X, Y, Z, W); }

std::string FRpcMarkerId::ToString() const { return fmt::format("({}, {})", First, Second); }

// ---- Building request -------------------------------------------------------------------

std::string FCreateBuildingActorData::ToString() const
{
    return "BuildLoc=" + BuildLoc.ToString() + " Yaw=" + fmt::format("{}", BuildRot.Yaw) +
           " Mirrored=" + BoolText(bMirrored) + " Handle=" + std::to_string(BuildingClassHandle) +
           " UpgradeLevel=" + std::to_string(UpgradeLevel) + " SyncKey=" + FormatFixed(SyncKey, 2);
}

FCreateBuildingActorData FCreateBuildingActorData::NetSerializeRead(FBitReader& Reader)
{
    constexpr uint32_t HandleLimit = 511;
    constexpr uint32_t SyncRange = 16777216; // 24 bits
    constexpr int32_t SyncBias = 8388608;
    constexpr float SyncScale = 13.0f;
    constexpr float Yaws[] = {180.0f, 90.0f, 0.0f, -90.0f};
    FCreateBuildingActorData Data;
    Data.BuildingClassHandle = Reader.ReadInt(HandleLimit);
    Data.bMirrored = ReadLittleEndian<uint32_t>(Reader) != 0;
    Data.BuildLoc = FVector::NetSerializeRead(Reader);
    Data.UpgradeLevel = ReadLittleEndian<uint8_t>(Reader);
    Data.SyncKey = float(int32_t(Reader.ReadInt(SyncRange)) - SyncBias) / SyncScale;
    const uint8_t Turn = ReadLittleEndian<uint8_t>(Reader);
    Data.BuildRot.Yaw = Yaws[Turn < 4 ? Turn : 3];
    return Data;
}

// ---- Level visibility --------------------------------------------------------------------

std::string FUpdateLevelVisibilityLevelInfo::ToString() const
{
    return PackageName + " (visible=" + BoolText(bIsVisible) + ")";
}

bool FUpdateLevelVisibilityLevelInfo::LooksSane() const
{
    if (PackageName.size() < 2 || PackageName.size() > 511 || PackageName.front() != '/') return false;
    for (const char Character : PackageName)
        if (uint8_t(Character) < 32 || uint8_t(Character) > 126) return false;
    return true;
}

std::optional<std::string> FUpdateLevelVisibilityLevelInfo::ReadName(FBitReader& Reader)
{
    if (Reader.AtEnd()) return std::nullopt;
    if (Reader.ReadBit())
    {
        if (Reader.AtEnd()) return std::nullopt;
        uint32_t Index = 0;
        Reader.SerializeIntPacked(Index);
        return "EName(" + std::to_string(Index) + ")";
    }
    const int64_t BitsLeft = Reader.GetBitsLeft();
    if (BitsLeft < 32) return std::nullopt;
    std::string Text = FString::Deserialize(Reader);
    if (Reader.AtEnd()) return std::nullopt;
    if (BitsLeft < 8 * int64_t(Text.size())) return std::nullopt;
    if (Reader.GetBitsLeft() < 32) return std::nullopt;
    const uint32_t Number = ReadLittleEndian<uint32_t>(Reader);
    if (Number == 0) return Text;
    return Text + "_" + std::to_string(Number - 1);
}

std::optional<FUpdateLevelVisibilityLevelInfo> FUpdateLevelVisibilityLevelInfo::NetSerializeRead(FBitReader& Reader)
{
    if (Reader.AtEnd()) return std::nullopt;
    const bool bSameName = Reader.ReadBit();
    if (Reader.AtEnd()) return std::nullopt;
    FUpdateLevelVisibilityLevelInfo Info;
    Info.bIsVisible = Reader.ReadBit();
    std::optional<std::string> Package = ReadName(Reader);
    if (!Package) return std::nullopt;
    Info.PackageName = std::move(*Package);
    if (bSameName)
    {
        Info.FileName = Info.PackageName;
    }
    else
    {
        std::optional<std::string> File = ReadName(Reader);
        if (!File) return std::nullopt;
        Info.FileName = std::move(*File);
    }
    return Info;
}

std::optional<std::vector<FUpdateLevelVisibilityLevelInfo>>
FUpdateLevelVisibilityLevelInfo::NetSerializeReadArray(FBitReader& Reader)
{
    if (Reader.AtEnd() || Reader.GetBitsLeft() < 16) return std::nullopt;
    const uint16_t Count = ReadLittleEndian<uint16_t>(Reader);
    if (Count > MaxEntries) return std::nullopt;
    std::vector<FUpdateLevelVisibilityLevelInfo> Entries;
    Entries.reserve(Count);
    for (uint16_t Index = 0; Index < Count; ++Index)
    {
        std::optional<FUpdateLevelVisibilityLevelInfo> Entry = NetSerializeRead(Reader);
        if (!Entry) return std::nullopt;
        Entries.push_back(std::move(*Entry));
    }
    return Entries;
}

// ---- Markers, ziplines, events, creative items, transforms -------------------------------

std::string FZorvClientMarkerRequest::TypeName(uint8_t MarkerType)
{
    constexpr std::string_view Names[] = {"None", "Location", "Enemy", "Item", "SpecialLocal"};
    if (MarkerType < std::size(Names)) return std::string(Names[MarkerType]);
    return fmt::format("#{}", MarkerType);
}

std::string FZorvClientMarkerRequest::ToString() const
{
    std::string Text = fmt::format("#{} {} at {} offset {} normal {}", InstanceId, TypeName(MarkerType),
                                   WorldPosition.ToString(), WorldPositionOffset.ToString(), WorldNormal.ToString());
    if (!std::holds_alternative<std::monostate>(MarkedActor)) Text += " on " + RpcObjectOrPathText(MarkedActor);
    return Text;
}

std::string FZiplinePawnStateParam::ToString() const
{
    return "FZiplinePawnStateParam { Zipline = " + RpcObjectOrPathText(Zipline) +
           ", bIsZiplining = " + BoolText(bIsZiplining) + ", bJumped = " + BoolText(bJumped) +
           ", AuthoritativeValue = " + std::to_string(AuthoritativeValue) + ", SocketOffset = " +
           SocketOffset.ToString() + " }";
}

std::string FGameplayEventDataParam::ToString() const
{
    return "FGameplayEventDataParam { EventTag = " + TagText(EventTag) +
           ", InstigatorTags = " + (InstigatorTags ? TagsText(*InstigatorTags) : std::string("null")) + " }";
}

std::string FCreativeItemEntryParam::ToString() const
{
    return "FCreativeItemEntryParam { Count = " + std::to_string(Count) +
           ", ItemPath = " + (ItemPath ? *ItemPath : std::string("null")) + " }";
}

std::string FTransformParam::ToString() const
{
    return "FTransformParam { Rotation = " + Rotation.ToString() + ", Translation = " + Translation.ToString() +
           ", Scale3D = " + Scale3D.ToString() + " }";
}

// ---- Any argument ------------------------------------------------------------------------

std::string RpcArgText(const FRpcArg& Arg)
{
    return std::visit(
        [](const auto& Value) -> std::string {
            using T = std::decay_t<decltype(Value)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                return "null";
            else if constexpr (std::is_same_v<T, bool>)
                return BoolText(Value);
            else if constexpr (std::is_same_v<T, uint8_t> || std::is_same_v<T, uint32_t> || std::is_same_v<T, int32_t>)
                return std::to_string(Value);
            else if constexpr (std::is_same_v<T, float>)
                return fmt::format("{}", Value);
            else if constexpr (std::is_same_v<T, UObject*>)
                return Value != nullptr ? Value->Name.ToString() : "null";
            else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view>)
                return std::string(Value);
            else if constexpr (std::is_same_v<T, std::vector<FUpdateLevelVisibilityLevelInfo>> ||
                               std::is_same_v<T, std::vector<std::string>> ||
                               std::is_same_v<T, std::vector<FRpcObjectOrPath>> ||
                               std::is_same_v<T, std::vector<std::vector<FRpcTagName>>>)
                return fmt::format("[{} elements]", Value.size());
            else
                return Value.ToString();
        },
        Arg);
}

} // namespace vorel
