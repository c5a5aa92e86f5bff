#include "Channels/Actor/ActorChannel.h"

#include "Channels/Actor/ActorChannelSettings.h"
#include "Channels/Actor/ActorChannelWriters.h"
#include "Channels/Actor/ServerRpcDispatch.h"
#include "Core/Class.h"
#include "Core/ExceptionText.h"
#include "Core/Log.h"
#include "Core/NetDebugLog.h"
#include "Core/PeerText.h"
#include "Core/ServerClass.h"
#include "Game/Gadgets/InfinityGauntlet.h"
#include "Net/Channels/Bunch.h"
#include "Net/ClassNetCache.h"
#include "Net/NetConnection.h"
#include "Net/NetGuidCache.h"
#include "Net/PackageMapClient.h"
#include "Abilities/GameplayAbilityInstance.h"
#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Replication/NativeClassNetCache.h"
#include "World/GameplayRecord.h"
#include "World/OrvaneMarkerComponent.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/ZorvControllerComponent_Interaction.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <unordered_set>

namespace vorel
{

namespace
{
constexpr std::string_view MovePrefix = "ServerMove";
// The verbose block line shows at most this many bits of a block.
constexpr int64_t VerboseHexBits = 512;
// The ball vehicle's blocks are dumped this many times in the process.
constexpr int32_t BallBlockDumpLimit = 80;
constexpr uint32_t CalibrationFirstBound = 2;
constexpr uint32_t CalibrationLastBound = 512;
constexpr size_t CalibrationMaxCandidates = 9;

// Field names whose missing table entry is not worth a line: clients send
// them all the time and nothing on the server needs them.
constexpr std::string_view QuietNames[] = {
    "ServerModifyStat",
    "ServerSetPlayset",
    "ServerUpdateCamera",
    "ServerSetPartyOwner",
    "ServerEndLoadingVolume",
    "ServerCreativeStopFlyUp",
    "ServerUpdateTractorBeam",
    "ServerCreativeStartFlyUp",
    "UpdatePhoneMaterialState",
    "ServerStartLoadingVolume",
    "ServerUpdateScalePressed",
    "ServerUpdatePrecisionMode",
    "ServerSendClientProgressUpdate",
    "ServerSendAimbotDetectionStatus",
    "ServerAnnouncementStoppedOnClient",
    "ServerUpdateVehicleInputStateReliable",
    "ServerUpdateVehicleInputStateUnreliable",
    "TellServer_ClientReceivedPlaysetDataForVolume",
};

bool IsQuietName(std::string_view Name)
{
    return std::find(std::begin(QuietNames), std::end(QuietNames), Name) != std::end(QuietNames);
}

template <typename T>
bool IsExactly(const UObject* Object)
{
    return Object != nullptr && Object->Class != nullptr && Object->Class->ServerClass == &ServerClassOf<T>();
}

std::string NameOf(const UObject* Object) { return Object != nullptr ? Object->Name.ToString() : std::string("NULL"); }

// The vehicle classes whose first block has been reported, for every match of
// the process. Bounded by the vehicle classes the server knows.
struct FReportedVehicleClasses
{
    std::mutex Lock;
    std::unordered_set<const UClass*> Classes;

    bool Add(const UClass* Class)
    {
        std::lock_guard Guard(Lock);
        return Classes.insert(Class).second;
    }
};

FReportedVehicleClasses& ReportedVehicleClasses()
{
    static FReportedVehicleClasses Reported;
    return Reported;
}

std::atomic<int32_t> GBallBlockDumps{0};

// The chain of a sub-object block, by the object's exact class; null when
// the class has none.
const FClassNetCache* SubObjectChain(const UObject& SubObject)
{
    if (IsExactly<UZorvAbilitySystemComponent>(&SubObject)) return &NativeClassNetCache::ZorvAbilitySystemLevel();
    if (IsExactly<UZorvControllerComponent_Interaction>(&SubObject))
        return &NativeClassNetCache::InteractionComponentLevel();
    if (IsExactly<UOrvaneMarkerComponent>(&SubObject)) return &NativeClassNetCache::MarkerComponentLevel();
    if (IsExactly<UGameplayAbilityInstance>(&SubObject))
    {
        std::string ClassNameText;
        std::optional<std::string_view> ClassName;
        if (SubObject.Class != nullptr)
        {
            ClassNameText = SubObject.Class->Name.ToString();
            ClassName = ClassNameText;
        }
        return &NativeClassNetCache::ForAbilityInstance(ClassName);
    }
    return nullptr;
}

// Whether Object lies on Owner's outer chain: a sub-object of that actor.
bool IsSubObjectOf(const UObject& Object, const AActor& Owner)
{
    int32_t Steps = 0;
    for (const UObject* Outer = Object.Outer; Outer != nullptr && Steps < 64; Outer = Outer->Outer, ++Steps)
        if (Outer == &Owner) return true;
    return false;
}
} // namespace

// ---- Ownership --------------------------------------------------------------------------

bool UActorChannel::AcceptsClientRpcs() const
{
    if (IsNetOwner()) return true;
    // Some classes take blocks and commands from a connection that does not
    // own them (a vehicle, its driver's): their gameplay record says.
    const AActor* Bound = Actor.Get();
    if (Connection == nullptr || Bound == nullptr) return false;
    const FChannelBlockRule& Rule = GameplayRecordOf(*Bound).ChannelBlocks;
    return Rule.AcceptsFrom != nullptr && Rule.AcceptsFrom(*Bound, Connection->PlayerController.Get());
}

// ---- The bunch --------------------------------------------------------------------------

void UActorChannel::ReceivedBunch(FInBunch& Bunch)
{
    FBitReader& Reader = Bunch;
    // A malformed read sets the bunch's error flag, which stops this bunch's
    // blocks; the connection would take the flag for a framing fault and
    // close. Client RPC input never closes the connection, so the flag is
    // given back as it came.
    struct FRestoreError
    {
        FBitReader& Reader;
        bool bWasError;
        ~FRestoreError() { Reader.IsError = bWasError; }
    } RestoreError{Reader, Reader.IsError};
    const UPackageMapClient* PackageMap = Connection != nullptr ? Connection->PackageMap.get() : nullptr;
    FRpcReceptionStats* Stats = Connection != nullptr ? &Connection->RpcStats : nullptr;
    const auto Abandoned = [&] {
        if (Stats != nullptr) ++Stats->BlocksAbandoned;
    };
    const auto Refused = [&] {
        if (Stats != nullptr) ++Stats->Refused;
    };

    while (!Reader.AtEnd())
    {
        AActor* Bound = Actor.Get();
        const int64_t BlockStart = Reader.Pos;
        bool bHasRepLayout = false;
        bool bIsActor = true;
        UObject* SubObject = nullptr;
        FNetworkGUID Guid;
        std::string Path;
        uint32_t NumPayloadBits = 0;
        try
        {
            bHasRepLayout = Reader.ReadBit();
            bIsActor = Reader.ReadBit();
            if (!bIsActor)
            {
                const bool bExported = UPackageMapClient::ReadObjectReference(Reader, PackageMap, Guid, Path, 0);
                if (Reader.IsError)
                {
                    Abandoned();
                    Log::FormatFromPeer("UActorChannel.ReceivedBunch: content block header decode failed on ChIndex={} "
                                        "Actor={} - dropping the rest of the bunch",
                                        ChIndex, NameOf(Bound));
                    return;
                }
                if (!bExported && PackageMap != nullptr && PackageMap->GetGuidCache() != nullptr)
                    SubObject = PackageMap->GetGuidCache()->GetObjectFromNetGUID(Guid);
                if (SubObject == nullptr && !Path.empty() && IsExactly<APlayerController>(Bound))
                {
                    const size_t Dot = Path.rfind('.');
                    SubObject = static_cast<APlayerController*>(Bound)->ResolveNamedSubObject(
                        Dot == std::string::npos ? std::string_view(Path) : std::string_view(Path).substr(Dot + 1));
                }
            }
            Reader.SerializeIntPacked(NumPayloadBits);
        }
        catch (const std::exception&)
        {
            // The header ran past the end of the bunch: what follows cannot be
            // framed, so the rest of the bunch goes, as with a bad reference.
            Abandoned();
            Log::FormatFromPeer("UActorChannel.ReceivedBunch: content block header decode failed on ChIndex={} "
                                "Actor={} - dropping the rest of the bunch",
                                ChIndex, NameOf(Bound));
            return;
        }

        const int64_t PayloadStart = Reader.Pos;
        const int64_t BitsLeft = Reader.GetBitsLeft();
        const int64_t PayloadEnd = PayloadStart + std::min<int64_t>(NumPayloadBits, BitsLeft);
        if (!bIsActor && Log::WantsPeerLine())
            Log::Line(fmt::format("UActorChannel.ReceivedBunch: SUB-OBJECT content block ChIndex={} Actor={} guid={} "
                                  "path='{}' resolved={} numPayloadBits={} bitsLeft={}{}",
                                  ChIndex, NameOf(Bound), Guid.Value,
                                  Path.empty() ? std::string("(none - referenced by id)") : PeerText(Path),
                                  NameOf(SubObject), NumPayloadBits, BitsLeft,
                                  int64_t(NumPayloadBits) > BitsLeft ? "  *** TRUNCATED - payload exceeds the bunch ***"
                                                                     : ""));
        if (NetDebugLog::VerboseEnabled() && Log::WantsPeerLine())
        {
            const int64_t HexEnd = std::min(PayloadEnd, BlockStart + VerboseHexBits);
            Log::Line(fmt::format("UActorChannel.ReceivedBunch: content block ChIndex={} Actor={} bHasRepLayout={} "
                                  "numPayloadBits={} raw={}{}",
                                  ChIndex, NameOf(Bound), bHasRepLayout ? "True" : "False", NumPayloadBits,
                                  HexDumpBits(Reader, BlockStart, HexEnd), PayloadEnd - BlockStart > VerboseHexBits ? "..." : ""));
        }

        if (!bIsActor)
        {
            const FClassNetCache* Chain = SubObject != nullptr ? SubObjectChain(*SubObject) : nullptr;
            if (Chain != nullptr)
            {
                if (Bound == nullptr || !AcceptsClientRpcs() || !IsSubObjectOf(*SubObject, *Bound))
                {
                    Refused();
                    Log::FormatFromPeer("UActorChannel.ReceivedBunch: refusing a block on sub-object '{}' on ChIndex={} "
                                        "- the connection does not own it",
                                        NameOf(SubObject), ChIndex);
                }
                else
                {
                    try
                    {
                        ReadContentBlockFields(Reader, *Chain, PayloadEnd, SubObject);
                    }
                    catch (const std::exception& Error)
                    {
                        Abandoned();
                        Log::FormatFromPeer("UActorChannel.ReceivedBunch: sub-object field decode threw on ChIndex={}: {}",
                                            ChIndex, ExceptionFullText(Error));
                    }
                }
            }
            else if (SubObject != nullptr)
            {
                Log::FormatFromPeer("UActorChannel.ReceivedBunch: skipping {} bits on sub-object '{}' of class '{}' - it "
                                    "RESOLVED, but there is no ClassNetCache for that class so the field index cannot "
                                    "be decoded. The rest of the bunch is still read.",
                                    NumPayloadBits, NameOf(SubObject),
                                    SubObject->Class != nullptr ? SubObject->Class->Name.ToString() : std::string());
            }
            else
            {
                Log::FormatFromPeer("UActorChannel.ReceivedBunch: skipping {} bits from unresolved sub-object '{}' - the "
                                    "rest of the bunch is still read",
                                    NumPayloadBits, PeerText(Path));
            }
        }
        else if (const FChannelBlockRule* Rule = Bound != nullptr ? &GameplayRecordOf(*Bound).ChannelBlocks : nullptr;
                 Rule != nullptr && Rule->FieldsUnverified != nullptr && Rule->FieldsUnverified(*Bound))
        {
            if (!AcceptsClientRpcs())
            {
                Refused();
                Log::FormatFromPeer("UActorChannel.ReceivedBunch: refusing a block on {} from a connection that does "
                                    "not drive it",
                                    NameOf(Bound));
            }
            else
            {
                if (Rule->ReadSkippedBlock != nullptr) Rule->ReadSkippedBlock(*Bound, Reader.GetData(), PayloadStart, PayloadEnd);
                const auto BlockName = [&] { return Bound->Name.ToString() + "#block"; };
                bool bFirstOfClass = false;
                if (!bVehicleClassChecked)
                {
                    bVehicleClassChecked = true;
                    bFirstOfClass = ReportedVehicleClasses().Add(Bound->Class);
                }
                const std::string_view DumpNote =
                    Rule->SkippedBlockDumpNote != nullptr ? Rule->SkippedBlockDumpNote(*Bound) : std::string_view();
                if (bFirstOfClass)
                {
                    Log::Line(fmt::format("UActorChannel.ReceivedBunch: skipping content blocks on {} - vehicle field "
                                          "numbering is unverified, VEHICLE_RPC_DECODE=1 to attempt it anyway.",
                                          Bound->Name.ToString()));
                    CalibrateFieldIndexBound(Reader, PayloadStart, PayloadEnd, Bound->Name.ToString());
                    DumpRawRpcPayload(Reader, BlockName(), PayloadStart, PayloadEnd,
                                      "vehicle content block, field numbering unverified");
                }
                else if (!DumpNote.empty() && GBallBlockDumps.load(std::memory_order_relaxed) < BallBlockDumpLimit &&
                         GBallBlockDumps.fetch_add(1, std::memory_order_relaxed) + 1 <= BallBlockDumpLimit)
                {
                    DumpRawRpcPayload(Reader, BlockName(), PayloadStart, PayloadEnd, DumpNote);
                }
            }
        }
        else if (Bound != nullptr)
        {
            if (!AcceptsClientRpcs())
            {
                Refused();
                Log::FormatFromPeer("UActorChannel.ReceivedBunch: refusing RPCs on ChIndex={} Actor={} - the "
                                    "connection does not own the actor",
                                    ChIndex, NameOf(Bound));
            }
            else
            {
                try
                {
                    ReadContentBlockFields(Reader, NativeClassNetCache::Get(ActorChannelWriters::NetCacheFactsOf(*Bound)),
                                           PayloadEnd, nullptr);
                }
                catch (const std::exception& Error)
                {
                    Abandoned();
                    Log::FormatFromPeer("UActorChannel.ReceivedBunch: ReadContentBlockFields threw on ChIndex={} "
                                        "Actor={}: {}",
                                        ChIndex, NameOf(Bound), ExceptionFullText(Error));
                }
            }
        }
        Reader.Pos = PayloadEnd;
    }
}

// ---- The fields of one block ------------------------------------------------------------

void UActorChannel::ReadContentBlockFields(FBitReader& Reader, const FClassNetCache& Chain, int64_t PayloadEnd,
                                           UObject* SubObject)
{
    const int32_t MaxIndex = Chain.GetMaxIndex();
    AActor* Bound = Actor.Get();
    UObject* Target = SubObject != nullptr ? SubObject : Bound;
    const FServerRpcDispatch& Dispatch = ServerRpcDispatch::Installed();
    const FRpcTable* Table = nullptr;
    if (SubObject != nullptr)
    {
        if (Dispatch.SubObjectTable != nullptr) Table = Dispatch.SubObjectTable(*SubObject);
    }
    else
    {
        if (!bActorRpcTableLooked)
        {
            ActorRpcTable = Bound != nullptr && Dispatch.ActorTable != nullptr ? Dispatch.ActorTable(*Bound) : nullptr;
            bActorRpcTableLooked = true;
        }
        Table = ActorRpcTable;
    }
    const UPackageMapClient* PackageMap = Connection != nullptr ? Connection->PackageMap.get() : nullptr;
    FRpcReceptionStats* Stats = Connection != nullptr ? &Connection->RpcStats : nullptr;
    const auto Count = [&](int64_t FRpcReceptionStats::* Field) {
        if (Stats != nullptr) ++(Stats->*Field);
    };
    if (SubObject != nullptr && Log::WantsPeerLine())
        Log::Line(fmt::format("UActorChannel.ReadContentBlockFields: {} maxIndex={} span={} bits rpcTable={} isError={} "
                              "pos={} payloadEnd={}",
                              NameOf(SubObject), MaxIndex, PayloadEnd - Reader.Pos,
                              Table != nullptr ? std::to_string(Dispatch.EntryCount(*Table)) : std::string("NONE"),
                              Reader.IsError ? "True" : "False", Reader.Pos, PayloadEnd));
    APawn* Pawn = BoundPawn() != nullptr ? static_cast<APawn*>(Bound) : nullptr;

    while (Reader.Pos < PayloadEnd && !Reader.IsError)
    {
        // A read past the end of the bunch throws; the block's catch takes it.
        const uint32_t Index = Reader.ReadInt(uint32_t(MaxIndex) + 1);
        uint32_t NumBits = 0;
        Reader.SerializeIntPacked(NumBits);
        const int64_t FieldStart = Reader.Pos;
        if (int64_t(NumBits) > PayloadEnd - FieldStart)
        {
            Count(&FRpcReceptionStats::BlocksAbandoned);
            Log::FormatFromPeer("UActorChannel.ReadContentBlockFields: field[{}] on {} claims {} bits but only {} remain "
                                "in the block - this class's field numbering does not match the client's "
                                "(maxIndex={}). Abandoning the block.",
                                Index, NameOf(Target), NumBits, PayloadEnd - FieldStart, MaxIndex);
            return;
        }
        const int64_t FieldEnd = FieldStart + NumBits;
        const FFieldNetCache* Entry = Chain.GetFromIndex(int32_t(Index));
        const std::string_view Name = Entry != nullptr ? std::string_view(Entry->Name) : std::string_view("?");

        DumpRawRpcPayload(Reader, Name, FieldStart, FieldEnd, std::nullopt);

        // An input the bound pawn's class streams as a field of its own.
        if (Pawn != nullptr)
            if (const FChannelInputRow* Input = GameplayRecordOf(*Bound).ChannelInput(Name))
                Input->Read(*this, *Bound, Reader, FieldStart, FieldEnd);

        bool bDispatched = false;
        try
        {
            bDispatched = Table != nullptr &&
                          Dispatch.Dispatch(*Table, Name, *this, Reader, PackageMap, FieldStart, FieldEnd, Target, Bound);
            if (bDispatched) Count(&FRpcReceptionStats::Dispatched);
        }
        catch (const std::exception& Error)
        {
            bDispatched = true;
            Count(&FRpcReceptionStats::Failed);
            Log::FormatFromPeer("UActorChannel.ReceivedBunch: RPC {} failed to decode on ChIndex={} Actor={}: {}: {}", Name,
                                ChIndex, NameOf(Bound), ExceptionTypeName(Error), PeerText(Error.what()));
            DumpRawRpcPayload(Reader, Name, FieldStart, FieldEnd, "the declared layout threw while reading it");
        }
        if (!bDispatched)
        {
            Count(&FRpcReceptionStats::WithoutEntry);
            if (SubObject != nullptr)
            {
                if (!ZorvInfinityGauntlet::OnAbilityRpc(*SubObject, Index))
                    Log::FormatFromPeer("UActorChannel.ReceivedBunch:   SUB-OBJECT field[{}]={} on {} ({} payload bits) "
                                        "- no handler",
                                        Index, Name, NameOf(SubObject), NumBits);
            }
            else if (!IsQuietName(Name))
            {
                Log::FormatFromPeer("UActorChannel.ReceivedBunch:   field[{}]={} on ChIndex={} Actor={} ({} payload "
                                    "bits) - no NativeRpcHandlers entry (may still be handled by name)",
                                    Index, Name, ChIndex, NameOf(Bound), NumBits);
            }
        }

        if (SubObject == nullptr)
        {
            HandlePossessionRpc(Name);
            if (Name.size() >= MovePrefix.size() && Name.starts_with(MovePrefix))
            {
                SendMovementCorrection();
                SendClientAckGoodMove();
            }
        }
        Reader.Pos = FieldEnd;
    }
}

// ---- Calibration ------------------------------------------------------------------------

bool UActorChannel::ParsesCleanly(FBitReader& Reader, uint32_t Bound, int64_t End)
{
    try
    {
        while (Reader.Pos < End)
        {
            const uint32_t Index = Reader.ReadInt(Bound);
            if (Reader.IsError || Index >= Bound) return false;
            uint32_t NumBits = 0;
            Reader.SerializeIntPacked(NumBits);
            if (Reader.IsError || Reader.Pos + int64_t(NumBits) > End) return false;
            Reader.Pos += NumBits;
        }
        return Reader.Pos == End && !Reader.IsError;
    }
    catch (const std::exception&)
    {
        return false;
    }
}

void UActorChannel::CalibrateFieldIndexBound(FBitReader& Reader, int64_t BlockStart, int64_t BlockEnd,
                                             std::string_view Name)
{
    std::vector<uint32_t> Candidates;
    try
    {
        for (uint32_t Bound = CalibrationFirstBound; Bound <= CalibrationLastBound; ++Bound)
        {
            Reader.Pos = BlockStart;
            if (ParsesCleanly(Reader, Bound, BlockEnd)) Candidates.push_back(Bound);
            if (Candidates.size() >= CalibrationMaxCandidates) break;
        }
    }
    catch (const std::exception& Error)
    {
        Log::Line(fmt::format("UActorChannel.Calibrate: gave up measuring the {} block - {}: {}", Name,
                              ExceptionTypeName(Error), Error.what()));
    }
    Reader.Pos = BlockStart;
    if (Candidates.empty())
    {
        Log::Line(fmt::format("UActorChannel.Calibrate: no field-index bound between 2 and 512 parses this {} block "
                              "cleanly - it may not be a content block at all.",
                              Name));
        return;
    }
    if (Candidates.size() == 1)
    {
        const AActor* Bound = Actor.Get();
        const int32_t ServerBound =
            Bound != nullptr ? NativeClassNetCache::Get(ActorChannelWriters::NetCacheFactsOf(*Bound)).GetMaxIndex() + 1 : 0;
        Log::Line(fmt::format("UActorChannel.Calibrate: {} was written with a field-index bound of {} (this server's "
                              "cache says {}). Correct the generated field list to that many net fields.",
                              Name, Candidates.front(), ServerBound));
        return;
    }
    std::string Joined;
    for (const uint32_t Bound : Candidates)
    {
        if (!Joined.empty()) Joined += ", ";
        Joined += std::to_string(Bound);
    }
    Log::Line(fmt::format("UActorChannel.Calibrate: {} block is consistent with bounds [{}] - too short to tell them "
                          "apart.",
                          Name, Joined));
}

} // namespace vorel
