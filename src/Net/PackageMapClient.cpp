#include "Net/PackageMapClient.h"

#include "Core/AssetRegistry.h"
#include "Core/BitReader.h"
#include "Core/BitWriterMark.h"
#include "Core/Class.h"
#include "Core/HexText.h"
#include "Core/LittleEndian.h"
#include "Core/Log.h"
#include "Core/Name.h"
#include "Core/NetDebugLog.h"
#include "Core/String.h"
#include "Net/NetGuidCache.h"
#include "Net/NetReadGuard.h"
#include "Net/ObjectNet.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace vorel
{
namespace
{

// Set while an export writes into an export bunch, so that the reference
// writer knows to add flags and paths. Per thread: replication workers write
// for different connections at once.
thread_local bool GIsExporting = false;

struct FExportingScope
{
    FExportingScope() { GIsExporting = true; }
    ~FExportingScope() { GIsExporting = false; }
};

void WriteByte(FBitWriter& Writer, uint8_t Value) { Writer.Serialize(&Value, 1); }

std::string NameTextOf(const UObject* Obj) { return Obj ? ObjectNet::NameOf(Obj).ToString() : std::string(); }

bool NearlyZero(float Value) { return std::fabs(Value) <= 0.001f; }

bool NearlyZero(const FVector& V) { return NearlyZero(V.X) && NearlyZero(V.Y) && NearlyZero(V.Z); }

std::string HexOfFirstBytes(const uint8_t* Data, int64_t Bytes)
{
    return HexText(std::span<const uint8_t>(Data, static_cast<size_t>(std::clamp<int64_t>(Bytes, 0, 16))));
}

} // namespace

UPackageMapClient::UPackageMapClient(IPackageMapConnection* InConnection, FNetGUIDCache* InGuidCache)
    : Connection(InConnection), GuidCache(InGuidCache)
{
}

UPackageMapClient::~UPackageMapClient() = default;

bool UPackageMapClient::IsExporting() { return GIsExporting; }

int64_t UPackageMapClient::MaxBunchBits() const { return Connection ? Connection->GetMaxSingleBunchSizeBits() : 0; }

FNetworkGUID UPackageMapClient::SerializeObject(FBitWriter& Writer, UObject* Obj)
{
    const FNetworkGUID Guid = GuidCache ? GuidCache->GetOrAssignNetGUID(Obj) : FNetworkGUID();
    InternalWriteObject(Writer, Guid, Obj, {}, nullptr);
    if (!Guid.IsDefault() && Obj && ShouldSendFullPath(Obj, Guid)) ExportNetGUID(Guid, Obj, {}, nullptr);
    return Guid;
}

bool UPackageMapClient::WritesAlike(FNetworkGUID Guid) { return !Guid.IsDefault() && !GIsExporting; }

void UPackageMapClient::NoteReferenceWrittenAlike(UObject* Obj, FNetworkGUID Guid)
{
    // SerializeObject's steps but the write (InternalWriteObject writes the
    // GUID alone here).
    NoteMustBeMapped(Guid, GuidCache && GuidCache->CanClientLoadObject(Obj, Guid));
    if (!Guid.IsDefault() && Obj && ShouldSendFullPath(Obj, Guid)) ExportNetGUID(Guid, Obj, {}, nullptr);
}

void UPackageMapClient::NoteMustBeMapped(FNetworkGUID Guid, bool bCanLoad)
{
    if (GuidCache && GuidCache->ShouldAsyncLoad() && !GIsExporting && bCanLoad) AddMustBeMapped(Guid);
}

bool UPackageMapClient::ShouldSendFullPath(const UObject* Obj, FNetworkGUID Guid) const
{
    if (!Connection || !Guid.IsValid()) return false;
    if (!ObjectNet::IsNameStableForNetworking(Obj)) return false;
    if (Guid.IsDefault()) return true;
    return !ExportedGuids.contains(Guid.Value);
}

void UPackageMapClient::AddMustBeMapped(FNetworkGUID Guid)
{
    if (std::find(MustBeMappedGuids.begin(), MustBeMappedGuids.end(), Guid) == MustBeMappedGuids.end())
    {
        MustBeMappedGuids.push_back(Guid);
    }
}

void UPackageMapClient::InternalWriteObject(FBitWriter& Writer, FNetworkGUID Guid, UObject* Obj,
                                            std::string_view PathName, UObject* ObjOuter)
{
    const bool bCanLoad = GuidCache && GuidCache->CanClientLoadObject(Obj, Guid);
    NoteMustBeMapped(Guid, bCanLoad);

    Writer.WriteIntPacked(Guid.Value);
    if (!Guid.IsValid()) return;
    if (Guid.IsDefault())
    {
        WriteByte(Writer, ExportFlagHasPath);
    }
    else
    {
        // Outside an export a reference is its GUID alone.
        if (!GIsExporting) return;
        const bool bHasPath = Obj ? ShouldSendFullPath(Obj, Guid) : !PathName.empty();
        WriteByte(Writer, static_cast<uint8_t>((bHasPath ? ExportFlagHasPath : 0) | (bCanLoad ? 0 : ExportFlagNoLoad)));
        if (!bHasPath) return;
    }

    std::string PathText(PathName);
    if (Obj)
    {
        PathText = NameTextOf(Obj);
        ObjOuter = ObjectNet::OuterOf(Obj);
    }
    const FNetworkGUID OuterGuid = GuidCache ? GuidCache->GetOrAssignNetGUID(ObjOuter) : FNetworkGUID();
    InternalWriteObject(Writer, OuterGuid, ObjOuter, {}, nullptr);
    FString::Serialize(Writer, PathText);

    if (GuidCache)
    {
        const FName Exported = PathText.empty() ? FName() : FNameHelper::MakeDetectNumber(PathText, EFindName::Add);
        GuidCache->UpdateExportedPath(Guid, Exported, OuterGuid);
    }
    if (GIsExporting) CurrentExportNetGuids.push_back(Guid);
    ExportedGuids.insert(Guid.Value);
}

bool UPackageMapClient::ExportNetGUID(FNetworkGUID Guid, UObject* Obj, std::string_view PathName, UObject* ObjOuter)
{
    for (int32_t Attempt = 0; Attempt < 2; ++Attempt)
    {
        if (!CurrentExportBunch)
        {
            CurrentExportBunch = std::make_unique<FOutBunch>(this, MaxBunchBits(), /*bAllowResize=*/false);
            CurrentExportBunch->bHasPackageMapExports = true;
            CurrentExportBunch->WriteBit(false); // no replication-layout export
            WriteLittleEndian(*CurrentExportBunch, int32_t{0}); // the count, patched when finished
            ExportNetGUIDCount = 0;
        }
        FBitWriter& Bunch = *CurrentExportBunch;
        const FBitWriterMark Mark(Bunch);
        {
            const FExportingScope Exporting;
            InternalWriteObject(Bunch, Guid, Obj, PathName, ObjOuter);
        }

        if (NetDebugLog::RepEnabled())
        {
            Log::Line(fmt::format("ExportNetGUID: guid={} obj={} pathName='{}' objOuter={} "
                                  "currentExportNetGuidsCount={} currentExportBunchIsError={} "
                                  "currentExportBunchNumBits={}",
                                  Guid.Value, NameTextOf(Obj), PathName, NameTextOf(ObjOuter),
                                  CurrentExportNetGuids.size(), Bunch.IsError ? "True" : "False",
                                  Bunch.GetNumBits()));
        }

        if (CurrentExportNetGuids.empty())
        {
            Mark.Pop(Bunch);
            ExportedGuids.erase(Guid.Value);
            return false;
        }
        if (!Bunch.IsError)
        {
            std::vector<FNetworkGUID>& Exported = CurrentExportBunch->ExportNetGUIDs;
            Exported.insert(Exported.end(), CurrentExportNetGuids.begin(), CurrentExportNetGuids.end());
            CurrentExportNetGuids.clear();
            ++ExportNetGUIDCount;
            return true;
        }

        // Overflow: take back everything this export wrote and claimed.
        Mark.Pop(Bunch);
        for (const FNetworkGUID& Written : CurrentExportNetGuids) ExportedGuids.erase(Written.Value);
        CurrentExportNetGuids.clear();
        const std::string PathText = Obj ? NameTextOf(Obj) : std::string(PathName);
        if (ExportNetGUIDCount > 0 && Attempt == 0)
        {
            Log::Line(fmt::format("ExportNetGUID: export bunch full at {} GUID(s) ({} bits) - spilling '{}' into a "
                                  "new one. This is the path whose absence disconnected a client on 2026-09-04.",
                                  ExportNetGUIDCount, Bunch.GetNumBits(), PathText));
            ExportNetGUIDHeader();
            continue;
        }
        Log::Line(fmt::format("ExportNetGUID: '{}' ({}) does not fit in an empty export bunch - dropping it. The "
                              "client will read this reference as unresolved. Real QZE treats this as fatal; the "
                              "path is probably malformed.",
                              PathText, Obj ? NameTextOf(Obj) : std::string("no object")));
        return false;
    }
    return false;
}

void UPackageMapClient::ExportNetGUIDHeader()
{
    if (!CurrentExportBunch) return;
    PatchExportBunchHeaderCount(*CurrentExportBunch, ExportNetGUIDCount);
    VerifyExportBunchHeader(*CurrentExportBunch, ExportNetGUIDCount);
    if (NetDebugLog::RepEnabled())
    {
        const FBitWriter& Bunch = *CurrentExportBunch;
        Log::Line(fmt::format("ExportNetGUIDHeader: finished export bunch - {} guid(s), {}/{} bits{}",
                              ExportNetGUIDCount, Bunch.GetNumBits(), MaxBunchBits(),
                              Bunch.IsError ? " *** ERRORED ***" : ""));
    }
    if (!CurrentExportBunch->ExportNetGUIDs.empty()) ExportBunches.push_back(std::move(CurrentExportBunch));
    CurrentExportBunch.reset();
    ExportNetGUIDCount = 0;
}

void UPackageMapClient::PatchExportBunchHeaderCount(FOutBunch& Bunch, int32_t Count)
{
    // The bit 0 and the 32-bit count in front of the exports are rewritten in
    // place; the exports behind them stay where they are.
    FBitWriter& Writer = Bunch;
    if (Writer.GetNumBits() < ExportBunchHeaderBits) return;
    const uint8_t NoRepLayoutExport = 0;
    Writer.OverwriteBits(0, &NoRepLayoutExport, 1);
    const uint32_t Value = static_cast<uint32_t>(Count);
    const uint8_t Bytes[4] = {static_cast<uint8_t>(Value), static_cast<uint8_t>(Value >> 8),
                              static_cast<uint8_t>(Value >> 16), static_cast<uint8_t>(Value >> 24)};
    Writer.OverwriteBits(1, Bytes, 32);
}

void UPackageMapClient::VerifyExportBunchHeader(const FOutBunch& Bunch, int32_t Count) const
{
    const FBitWriter& Writer = Bunch;
    const int64_t Bits = Writer.GetNumBits();
    if (Bits < ExportBunchHeaderBits)
    {
        Log::Line(fmt::format("ExportNetGUIDHeader: BUNCH TOO SHORT to hold its own header - {} bits, expected at "
                              "least 33 (1 + int32) for count={}",
                              Bits, Count));
        return;
    }
    const int64_t Bytes = (Bits + 7) / 8;
    std::vector<uint8_t> Copy(Writer.GetData(), Writer.GetData() + Bytes);
    FBitReader Reader(std::span<uint8_t>(Copy), Bits);
    const bool bRepLayoutExport = Reader.ReadBit();
    int32_t ReadCount = 0;
    NetReadGuard::ReadInt32(Reader, ReadCount);
    if (!bRepLayoutExport && ReadCount == Count && Count <= MaxExportsPerBunch) return;
    Log::Line(fmt::format("ExportNetGUIDHeader: THIS BUNCH WILL DISCONNECT THE CLIENT. Read back bRepLayoutExport={} "
                          "count={}, expected false/{}. {} bits, {} exported guid(s), error={}, first bytes={}",
                          bRepLayoutExport ? "True" : "False", ReadCount, Count, Bits, Bunch.ExportNetGUIDs.size(),
                          Writer.IsError ? "True" : "False", HexOfFirstBytes(Writer.GetData(), Bytes)));
}

size_t UPackageMapClient::AppendExportBunches(FOutgoingBunchList& Outgoing)
{
    if (ExportNetGUIDCount > 0) ExportNetGUIDHeader();
    const size_t Count = ExportBunches.size();
    for (std::unique_ptr<FOutBunch>& Bunch : ExportBunches) Outgoing.push_back(FOutgoingBunch::Own(std::move(Bunch)));
    ExportBunches.clear();
    return Count;
}

FNetworkGUID UPackageMapClient::SerializeNewActor(FBitWriter& Writer, UObject* Actor, const FNewActorTransform& Transform)
{
    const FNetworkGUID Guid = SerializeObject(Writer, Actor);
    // The client finds a static actor by its path.
    if (!Guid.IsValid() || Guid.IsStatic()) return Guid;
    UObject* Archetype = Actor->Class != nullptr ? Actor->Class->GetDefaultObject() : nullptr;
    SerializeObject(Writer, Archetype);
    WriteNewActorTail(Writer, Transform);
    return Guid;
}

void UPackageMapClient::WriteNewActorTail(FBitWriter& Writer, const FNewActorTransform& Transform)
{
    Writer.WriteIntPacked(0); // no object after the archetype

    constexpr int32_t QuantizeScale = 10;
    constexpr int32_t QuantizeMaxBits = 24;

    const bool bLocation = !NearlyZero(Transform.Location);
    Writer.WriteBit(bLocation);
    if (bLocation) Transform.Location.NetSerializeWriteQuantized(Writer, QuantizeScale, QuantizeMaxBits);

    const FRotator& R = Transform.Rotation;
    const bool bRotation = !(NearlyZero(FRotator::NormalizeAxis(R.Pitch)) && NearlyZero(FRotator::NormalizeAxis(R.Yaw)) &&
                             NearlyZero(FRotator::NormalizeAxis(R.Roll)));
    Writer.WriteBit(bRotation);
    if (bRotation) R.NetSerializeWrite(Writer);

    const FVector& S = Transform.Scale;
    const bool bScale = !(NearlyZero(S.X - 1.0f) && NearlyZero(S.Y - 1.0f) && NearlyZero(S.Z - 1.0f));
    Writer.WriteBit(bScale);
    if (bScale) S.NetSerializeWriteQuantized(Writer, QuantizeScale, QuantizeMaxBits);

    const bool bVelocity = !NearlyZero(Transform.Velocity);
    Writer.WriteBit(bVelocity);
    if (bVelocity) Transform.Velocity.NetSerializeWriteQuantized(Writer, QuantizeScale, QuantizeMaxBits);
}

std::string UPackageMapClient::FullPathOf(const UObject* Obj)
{
    if (!Obj) return {};
    const UObject* Outer = ObjectNet::OuterOf(Obj);
    if (!Outer) return NameTextOf(Obj);
    return FullPathOf(Outer) + "." + NameTextOf(Obj);
}

std::string UPackageMapClient::ObjectPathOf(const UObject& Object)
{
    const std::optional<std::string_view> AssetPath = UAssetRegistry::PathOf(&Object);
    return AssetPath ? std::string(*AssetPath) : FullPathOf(&Object);
}

bool UPackageMapClient::ReadObjectReference(FBitReader& Reader, const UPackageMapClient* PackageMap,
                                            FNetworkGUID& OutGuid, std::string& OutPath, int32_t Depth)
{
    OutGuid = FNetworkGUID();
    OutPath.clear();
    if (Depth > MaxReadDepth)
    {
        Log::LineFromPeer("ReadObjectReference: recursion limit reached, refusing to follow the outer chain further");
        Reader.IsError = true;
        return false;
    }
    if (!NetReadGuard::ReadIntPacked(Reader, OutGuid.Value)) return false;
    if (!OutGuid.IsDefault()) return false;

    uint8_t Flags = 0;
    if (!NetReadGuard::ReadBytes(Reader, &Flags, 1)) return false;
    if ((Flags & ExportFlagHasPath) == 0) return false;

    FNetworkGUID OuterGuid;
    std::string OuterPath;
    ReadObjectReference(Reader, PackageMap, OuterGuid, OuterPath, Depth + 1);
    if (Reader.IsError) return true;

    if (OuterPath.empty() && OuterGuid.IsValid() && !OuterGuid.IsDefault() && PackageMap && PackageMap->GuidCache)
    {
        if (const UObject* Outer = PackageMap->GuidCache->GetObjectFromNetGUID(OuterGuid)) OuterPath = FullPathOf(Outer);
    }

    std::string Name;
    if (!NetReadGuard::Run(Reader, [&] { Name = FString::Deserialize(Reader); })) return true;
    if ((Flags & ExportFlagHasChecksum) != 0)
    {
        uint8_t Checksum[4];
        if (!NetReadGuard::ReadBytes(Reader, Checksum, 4)) return true;
    }
    OutPath = OuterPath.empty() ? std::move(Name) : OuterPath + "." + Name;
    return true;
}

UObject* UPackageMapClient::ReadObjectRef(FBitReader& Reader, const UPackageMapClient* PackageMap,
                                          FNetworkGUID& OutGuid, std::string& OutPath)
{
    const bool bPathRead = ReadObjectReference(Reader, PackageMap, OutGuid, OutPath, 0);
    if (bPathRead || Reader.IsError) return nullptr;
    if (!PackageMap || !PackageMap->GuidCache) return nullptr;
    return PackageMap->GuidCache->GetObjectFromNetGUID(OutGuid);
}

} // namespace vorel
