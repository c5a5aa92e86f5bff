#include "Rpc/RpcReader.h"

#include "Core/AssetRegistry.h"
#include "Core/BitReader.h"
#include "Core/BoolText.h"
#include "Core/ErederIzuravi.h"
#include "Core/Exceptions.h"
#include "Core/Log.h"
#include "Core/Name.h"
#include "Core/Object.h"
#include "Net/NetworkGuid.h"
#include "Net/PackageMap.h"
#include "Net/PackageMapClient.h"
#include "Rpc/RpcClientParamForms.h"
#include "Rpc/RpcReadStream.h"
#include "Rpc/RpcSettings.h"

#include <fmt/format.h>

namespace vorel
{

// ---- The stream ----------------------------------------------------------------------------

void FRpcParamReadStream::Object(FRpcObjectRef& Ref)
{
    FNetworkGUID Guid;
    Ref.Path.clear();
    Ref.Object = UPackageMapClient::ReadObjectRef(Reader, Map, Guid, Ref.Path);
    Ref.Guid = Guid.Value;
}

FRpcObjectOrPath FRpcParamReadStream::ObjectOrPath()
{
    FRpcObjectRef Ref;
    Object(Ref);
    if (Ref.Object != nullptr) return Ref.Object;
    if (!Ref.Path.empty()) return std::move(Ref.Path);
    Log::FormatFromPeer("FRpcReader: object reference resolved to neither an object nor a path - guid={} valid={} "
                        "default={}",
                        Ref.Guid, BoolText(Ref.Guid != 0), BoolText(Ref.Guid == 1));
    return {};
}

std::optional<std::string> FRpcParamReadStream::AssetPath()
{
    FRpcObjectRef Ref;
    Object(Ref);
    if (!Ref.Path.empty()) return std::move(Ref.Path);
    if (std::optional<std::string_view> Path = UAssetRegistry::PathOf(Ref.Object)) return std::string(*Path);
    return std::nullopt;
}

namespace RpcClientForm
{
void ThrowArrayCount(std::string_view What, uint16_t Count)
{
    throw GravikSerializationException(std::string(What) + std::to_string(Count) + " elements");
}

FGameplayEventDataParam EventData(FRpcParamReadStream& Stream)
{
    constexpr int32_t PreviewBits = 48;
    constexpr int32_t RefCount = 4;
    FGameplayEventDataParam Value;
    Value.EventTag = Tag(Stream);
    try
    {
        FBitReader& Reader = Stream.Bits();
        const bool bDebug = ZIvorevIzozuzo::Options()[RpcSettings::EventDataDebug];
        std::string Refs;
        for (int32_t Index = 0; Index < RefCount; ++Index)
        {
            const int64_t Start = Reader.Pos;
            FRpcObjectRef Ref;
            Stream.Object(Ref);
            if (!bDebug) continue;
            if (Index > 0) Refs += ", ";
            Refs += Ref.Object != nullptr ? Ref.Object->Name.ToString()
                    : !Ref.Path.empty()   ? Ref.Path
                                          : "guid " + std::to_string(Ref.Guid);
            Refs += " (" + std::to_string(Reader.Pos - Start) + "b)";
        }
        const bool bContext = Reader.ReadBit();
        if (bDebug)
        {
            std::string Next;
            for (int64_t Bit = Reader.Pos; Bit < Reader.Num && Bit < Reader.Pos + PreviewBits; ++Bit)
                Next += Reader.Bit(Bit) ? '1' : '0';
            Log::FormatFromPeer("FRpcReader.ReadEventData: {} refs=[{}] context={} next={} left={}",
                                Value.EventTag ? *Value.EventTag : std::string_view("null"), Refs, BoolText(bContext),
                                Next, Reader.GetBitsLeft());
        }
        if (bContext) return Value;
        Value.InstigatorTags = TagContainer(Stream);
    }
    catch (const std::exception&)
    {
        Value.InstigatorTags.reset();
    }
    return Value;
}
} // namespace RpcClientForm

// ---- The reader ----------------------------------------------------------------------------

namespace
{
// The value a form yields, as the argument the kind gives a handler.
template <ERpcParamKind Kind>
FRpcArg ReadKind(FRpcParamReadStream& Stream, const FRpcParamDef& Param)
{
    using FForm = TRpcParamForm<Kind>;
    typename FForm::FValue Value{};
    FForm::Serialize(Stream, Value, Param);
    using K = ERpcParamKind;
    if constexpr (Kind == K::Guid)
        return FGuid{uint32_t(Value.Words[0]), uint32_t(Value.Words[1]), uint32_t(Value.Words[2]),
                     uint32_t(Value.Words[3])};
    else if constexpr (Kind == K::Object)
        return Value.Object != nullptr ? FRpcArg(Value.Object) : FRpcArg();
    else if constexpr (Kind == K::GameplayEventTag)
    {
        const FRpcTagName Name = ZorvGameplayTags::NameOf(Value);
        return Name ? FRpcArg(*Name) : FRpcArg();
    }
    else if constexpr (Kind == K::LevelVisibility || Kind == K::LevelVisibilityArray)
        return Value ? FRpcArg(std::move(*Value)) : FRpcArg();
    else
        return FRpcArg(std::move(Value));
}

FRpcArg FromOptional(std::optional<std::string>&& Text) { return Text ? FRpcArg(std::move(*Text)) : FRpcArg(); }

FRpcArg FromObjectOrPath(FRpcObjectOrPath&& Value)
{
    if (auto* Object = std::get_if<UObject*>(&Value)) return *Object;
    if (auto* Path = std::get_if<std::string>(&Value)) return std::move(*Path);
    return {};
}
} // namespace

FRpcArgs FRpcReader::ReadParams(FBitReader& Reader, std::span<const FRpcParamDef> Params,
                                const UPackageMapClient* PackageMap)
{
    if (Params.size() > FRpcArgs::MaxParams)
        throw std::logic_error("FRpcReader: " + std::to_string(Params.size()) + " parameters, at most " +
                               std::to_string(FRpcArgs::MaxParams));
    FRpcParamReadStream Stream(Reader, PackageMap);
    FRpcArgs Args(Params.size());
    for (size_t Index = 0; Index < Params.size(); ++Index)
    {
        if (!Params[Index].Optional)
        {
            Args[Index] = ReadOne(Stream, Params[Index]);
            continue;
        }
        try
        {
            Args[Index] = ReadOne(Stream, Params[Index]);
        }
        catch (...)
        {
            return Args; // this one and the rest stay absent
        }
    }
    return Args;
}

FRpcArg FRpcReader::ReadOne(FRpcParamReadStream& Stream, const FRpcParamDef& Param)
{
    using K = ERpcParamKind;
    if (Param.Kind == K::Bool) return ReadKind<K::Bool>(Stream, Param);
    const auto Kind = int32_t(Param.Kind);
    if (Kind < 0 || Kind >= RpcClientParamKindCount)
        throw GravikNotSupportedException("FRpcReader: unhandled param kind " + std::to_string(Kind));
    if (!Stream.Bits().ReadBit()) return {};
    switch (Param.Kind)
    {
    case K::Object: return ReadKind<K::Object>(Stream, Param);
    case K::ObjectOrPath: return FromObjectOrPath(ReadObjectOrPath(Stream));
    case K::ObjectPath: return FromOptional(ReadObjectPath(Stream));
    case K::AssetPath: return FromOptional(ReadAssetPath(Stream));
    case K::Name: return FromOptional(ReadName(Stream));
#define VOREL_READ_KIND(Name)                                                                                          \
    case K::Name: return ReadKind<K::Name>(Stream, Param);
        VOREL_READ_KIND(Byte)
        VOREL_READ_KIND(UInt32)
        VOREL_READ_KIND(Int32)
        VOREL_READ_KIND(Guid)
        VOREL_READ_KIND(Float)
        VOREL_READ_KIND(Vector)
        VOREL_READ_KIND(VectorQuantize)
        VOREL_READ_KIND(LevelVisibility)
        VOREL_READ_KIND(LevelVisibilityArray)
        VOREL_READ_KIND(VectorQuantize10)
        VOREL_READ_KIND(VectorQuantize100)
        VOREL_READ_KIND(Rotator)
        VOREL_READ_KIND(String)
        VOREL_READ_KIND(PredictionKey)
        VOREL_READ_KIND(TargetDataHandle)
        VOREL_READ_KIND(AbilityRpcBatch)
        VOREL_READ_KIND(CreateBuildingActorData)
        VOREL_READ_KIND(Enum)
        VOREL_READ_KIND(ClientMarkerRequest)
        VOREL_READ_KIND(MarkerId)
        VOREL_READ_KIND(ZiplinePawnState)
        VOREL_READ_KIND(GameplayEventTag)
        VOREL_READ_KIND(GameplayEventData)
        VOREL_READ_KIND(CreativeItemEntry)
        VOREL_READ_KIND(ObjectOrPathArray)
        VOREL_READ_KIND(Transform)
        VOREL_READ_KIND(Quat)
        VOREL_READ_KIND(StringArray)
        VOREL_READ_KIND(TagContainerArray)
#undef VOREL_READ_KIND
    default: break;
    }
    throw GravikNotSupportedException("FRpcReader: unhandled param kind " + std::to_string(Kind));
}

FGuid FRpcReader::ReadGuid(FRpcParamReadStream& Stream)
{
    return std::get<FGuid>(ReadKind<ERpcParamKind::Guid>(Stream, RpcParam({}, ERpcParamKind::Guid)));
}

std::optional<std::string> FRpcReader::ReadName(FRpcParamReadStream& Stream)
{
    // The package map looks a text name up and never adds it; one it does
    // not know is flagged as malformed. Here that is only an absent value:
    // the bits were read in full, and a bone name the server does not know
    // must not end the rest of the bunch.
    FBitReader& Reader = Stream.Bits();
    const bool bWasError = Reader.IsError;
    FName Name;
    UPackageMap::StaticSerializeName(Reader, Name);
    if (Reader.IsError && !bWasError)
    {
        Reader.IsError = false;
        return std::nullopt;
    }
    return Name.ToString();
}

FRpcObjectOrPath FRpcReader::ReadObjectOrPath(FRpcParamReadStream& Stream) { return Stream.ObjectOrPath(); }

std::optional<std::string> FRpcReader::ReadObjectPath(FRpcParamReadStream& Stream)
{
    FRpcObjectRef Ref;
    Stream.Object(Ref);
    if (Ref.Path.empty()) return std::nullopt;
    return std::move(Ref.Path);
}

std::optional<std::string> FRpcReader::ReadAssetPath(FRpcParamReadStream& Stream) { return Stream.AssetPath(); }

uint8_t FRpcReader::ReadEnum(FRpcParamReadStream& Stream, int32_t Bits)
{
    uint8_t Value = 0;
    RpcParamForm::LowBits(Stream, Value, Bits);
    return Value;
}

FRpcTagName FRpcReader::ReadTagName(FRpcParamReadStream& Stream) { return RpcClientForm::Tag(Stream); }

FRpcQuat FRpcReader::ReadQuat(FRpcParamReadStream& Stream) { return RpcClientForm::Quat(Stream); }

FZorvClientMarkerRequest FRpcReader::ReadClientMarkerRequest(FRpcParamReadStream& Stream)
{
    FZorvClientMarkerRequest Value;
    TRpcParamForm<ERpcParamKind::ClientMarkerRequest>::Read(Stream, Value);
    return Value;
}

FGameplayEventDataParam FRpcReader::ReadEventData(FRpcParamReadStream& Stream)
{
    return RpcClientForm::EventData(Stream);
}

std::vector<std::string> FRpcReader::ReadStringArray(FRpcParamReadStream& Stream)
{
    std::vector<std::string> Value;
    TRpcParamForm<ERpcParamKind::StringArray>::Read(Stream, Value);
    return Value;
}

std::vector<FRpcObjectOrPath> FRpcReader::ReadObjectOrPathArray(FRpcParamReadStream& Stream)
{
    std::vector<FRpcObjectOrPath> Value;
    TRpcParamForm<ERpcParamKind::ObjectOrPathArray>::Read(Stream, Value);
    return Value;
}

std::vector<std::vector<FRpcTagName>> FRpcReader::ReadTagContainerArray(FRpcParamReadStream& Stream)
{
    std::vector<std::vector<FRpcTagName>> Value;
    TRpcParamForm<ERpcParamKind::TagContainerArray>::Read(Stream, Value);
    return Value;
}

} // namespace vorel
