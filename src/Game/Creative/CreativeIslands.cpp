#include "Game/Creative/CreativeIslands.h"

#include "Channels/Actor/ClientRpc.h"
#include "Core/InvariantNumber.h"
#include "Core/Log.h"
#include "Core/PeerText.h"
#include "Game/Creative/Creative.h"
#include "Game/Creative/CreativeFileText.h"
#include "Game/Creative/CreativeSaves.h"
#include "Game/Creative/CreativeSettings.h"
#include "Game/Creative/ZorvCreativePortal.h"
#include "Net/NetConnection.h"
#include "Net/IpNetDriver.h"
#include "Net/NetDriver.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"
#include "World/World.h"

#include <fmt/format.h>
#include <openssl/rand.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cwctype>
#include <filesystem>
#include <locale.h>

namespace vorel
{

namespace
{

namespace fs = std::filesystem;

constexpr FRpcParamDef ReplyParams[] = {RpcParam("bSuccess", ERpcParamKind::Bool),
                                        RpcParam("Message", ERpcParamKind::Text)};

constexpr std::string_view NotAvailable = "That island type is not available.";
constexpr std::string_view TooMany = "You already have 50 islands.";
constexpr std::string_view NoSuchIsland = "That island does not exist.";
constexpr std::string_view OnlyIsland = "You cannot delete your only island.";
constexpr std::string_view NotRestorable = "That island cannot be restored.";
constexpr std::string_view BadName = "That name cannot be used.";

std::string IslandText(const std::optional<std::string>& Text) { return Text ? PeerText(*Text) : std::string(); }


bool IsTitleSpace(char32_t Code)
{
    if (Code < 0x80) return Code == ' ' || (Code >= '\t' && Code <= '\r');
    const locale_t Locale = CreativeFileText::Utf8Classes();
    return Code == 0xA0 || Code == 0x85 || (Locale != locale_t(0) && iswspace_l(wint_t(Code), Locale));
}

// A tick count: a 64-bit integer, white space and a leading sign allowed.
std::optional<int64_t> ParseTicks(std::string_view Text)
{
    Text = FInvariantNumber::Trim(Text);
    if (Text.starts_with('+')) Text.remove_prefix(1);
    int64_t Value = 0;
    const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
    if (Error != std::errc() || End != Text.data() + Text.size() || Text.empty()) return std::nullopt;
    return Value;
}


std::string NewIslandId()
{
    uint8_t Bytes[16];
    if (RAND_bytes(Bytes, sizeof(Bytes)) != 1) throw std::runtime_error("ZorvCreativeIslands: no random bits for an id");
    std::string Id;
    Id.reserve(32);
    for (uint8_t Byte : Bytes) Id += fmt::format("{:02x}", Byte);
    return Id;
}

ZorvCreativeIslands::FIsland* LiveIsland(ZorvCreativeIslands::FAccount& Account, std::string_view Id)
{
    for (ZorvCreativeIslands::FIsland& Island : Account.Islands)
        if (!Island.DeletedAt && Island.Id == Id) return &Island;
    return nullptr;
}

// The caller's world and account, logged; none (and no reply) without a
// world with creative plots or a valid unique id.
struct FContext
{
    UWorld* World = nullptr;
    ZorvCreativeIslands::FAccount* Account = nullptr;
};
std::optional<FContext> Context(APlayerController& Controller, std::string_view Description)
{
    UWorld* World = Controller.GetWorld();
    if (World == nullptr || !ZorvCreative::Enabled(*World)) return std::nullopt;
    const std::optional<std::string> Id = ZorvCreative::IdTextOf(Controller.PlayerState.Get());
    if (!Id) return std::nullopt;
    Log::FormatFromPeer("ZorvCreativeIslands: {} - {}", PeerText(*Id), Description);
    return FContext{World, &ZorvCreativeIslands::Of(*World, *Id)};
}

// Deleted islands beyond CREATIVE_MAX_DELETED_ISLANDS go, the oldest first,
// with their save files: a client that deletes and makes islands without end
// grows neither the list nor the folder.
void PurgeDeleted(UWorld& World, ZorvCreativeIslands::FAccount& Account)
{
    const int32_t Keep = World.Options[CreativeSettings::MaxDeletedIslands];
    while (true)
    {
        int32_t Deleted = 0;
        auto Oldest = Account.Islands.end();
        for (auto It = Account.Islands.begin(); It != Account.Islands.end(); ++It)
        {
            if (!It->DeletedAt) continue;
            ++Deleted;
            if (Oldest == Account.Islands.end() || *It->DeletedAt < *Oldest->DeletedAt) Oldest = It;
        }
        if (Deleted <= Keep) return;
        const std::string Save = ZorvCreativeSaves::FileFor(World, Account.Account, Oldest->Id);
        std::error_code Error;
        if (ZorvCreativeSaves::Enabled(World)) fs::remove(Save, Error);
        Log::Format("ZorvCreativeIslands: {} keeps {} deleted island(s) - island {} ('{}') and its save are purged.",
                    PeerText(Account.Account), Keep, Oldest->Id, PeerText(Oldest->Title));
        Account.Islands.erase(Oldest);
    }
}

} // namespace

std::string ZorvCreativeIslands::FIsland::ToString() const
{
    return fmt::format("FIsland {{ Id = {}, Template = {}, Title = {}, LastLoaded = {}, DeletedAt = {} }}", Id,
                       Template, Title, LastLoaded, DeletedAt ? std::to_string(*DeletedAt) : std::string("null"));
}

int64_t ZorvCreativeIslands::TicksOf(std::chrono::system_clock::time_point Time)
{
    // 0001-01-01 to 1970-01-01 in ticks of 100 ns.
    constexpr int64_t UnixEpochTicks = 621355968000000000;
    return UnixEpochTicks +
           std::chrono::duration_cast<std::chrono::nanoseconds>(Time.time_since_epoch()).count() / 100;
}

int64_t ZorvCreativeIslands::NowTicks() { return TicksOf(std::chrono::system_clock::now()); }

// ---- The list and its file ------------------------------------------------------------------

std::string ZorvCreativeIslands::Clean(std::string_view Text)
{
    struct FKept
    {
        size_t At;
        size_t Length;
        char32_t Code;
    };
    std::vector<FKept> Kept;
    size_t At = 0;
    while (At < Text.size())
    {
        size_t Length = 0;
        const size_t Start = At;
        const std::optional<char32_t> Code = CreativeFileText::NextCharacter(Text, At, Length);
        if (!Code || *Code <= 0x1F || (*Code >= 0x7F && *Code <= 0x9F)) continue;
        Kept.push_back({Start, Length, *Code});
    }
    size_t First = 0;
    size_t Last = Kept.size();
    while (First < Last && IsTitleSpace(Kept[First].Code)) ++First;
    while (Last > First && IsTitleSpace(Kept[Last - 1].Code)) --Last;
    std::string Out;
    size_t Units = 0;
    for (size_t I = First; I < Last; ++I)
    {
        // A character beyond the basic plane is two units; one that would not
        // fit whole is left out rather than cut in half.
        const size_t Need = Kept[I].Code > 0xFFFF ? 2 : 1;
        if (Units + Need > MaxTitleUnits) break;
        Units += Need;
        Out.append(Text.substr(Kept[I].At, Kept[I].Length));
    }
    return Out;
}

ZorvCreativeIslands::FListRead ZorvCreativeIslands::ReadList(std::string_view Text)
{
    FListRead Read;
    int32_t LineNumber = 0;
    for (const std::string_view Line : CreativeFileText::Lines(Text))
    {
        ++LineNumber;
        if (Line.starts_with('#')) continue;
        const std::vector<std::string_view> Fields = CreativeFileText::Split(Line, '\t');
        if (Fields.size() < 6) continue;
        const std::optional<int64_t> Loaded = ParseTicks(Fields[3]);
        const std::optional<int64_t> Deleted = ParseTicks(Fields[4]);
        if (!Loaded || *Loaded < 0 || *Loaded > MaxTicks || !Deleted || *Deleted > MaxTicks)
        {
            Read.Islands.clear();
            Read.CurrentId.clear();
            Read.Error = fmt::format("bad tick count: line {}", LineNumber);
            return Read;
        }
        FIsland Island{std::string(Fields[0]), std::string(Fields[1]), std::string(Fields[2]), *Loaded,
                       *Deleted > 0 ? std::optional(*Deleted) : std::nullopt};
        if (Fields[5] == "1") Read.CurrentId = Island.Id;
        Read.Islands.push_back(std::move(Island));
    }
    return Read;
}

std::string ZorvCreativeIslands::ListPath(const UWorld& World, std::string_view AccountId)
{
    return (fs::path(ZorvCreativeSaves::Folder(World)) / (ZorvCreativeSaves::Safe(AccountId) + ".islands.tsv")).string();
}

ZorvCreativeIslands::FAccount* ZorvCreativeIslands::Find(UWorld& World, std::string_view AccountId)
{
    auto& Accounts = World.GetSubsystem<FState>().Accounts;
    const auto Found = Accounts.find(std::string(AccountId));
    return Found != Accounts.end() ? &Found->second : nullptr;
}

ZorvCreativeIslands::FAccount& ZorvCreativeIslands::Of(UWorld& World, std::string_view AccountId)
{
    auto& Accounts = World.GetSubsystem<FState>().Accounts;
    if (const auto Found = Accounts.find(std::string(AccountId)); Found != Accounts.end()) return Found->second;
    FAccount Account;
    Account.Account = std::string(AccountId);
    const std::string Path = ListPath(World, AccountId);
    bool bReadFailed = false;
    std::error_code Missing;
    if (fs::exists(Path, Missing))
    {
        Account.Persisted = true;
        std::string Why;
        const std::optional<std::string> Text = ZorvCreativeSaves::ReadWhole(Path, Why);
        FListRead Read;
        if (Text) Read = ReadList(*Text);
        if (!Text || Read.Error)
        {
            bReadFailed = true;
            // The unreadable list is kept beside under a name of its own, so
            // the fresh list written over its name loses none of its islands.
            const std::string Aside = fmt::format("{}.unreadable-{}", Path, NowTicks());
            std::error_code Moved;
            fs::rename(Path, Aside, Moved);
            Log::Format("ZorvCreativeIslands: could not read {} ({}) - starting {} afresh in memory{}.", PeerText(Path),
                        Text ? *Read.Error : Why, PeerText(AccountId),
                        Moved ? std::string() : fmt::format(" (the file is kept as {})", PeerText(Aside)));
        }
        else
        {
            Account.Islands = std::move(Read.Islands);
            Account.CurrentId = std::move(Read.CurrentId);
        }
    }
    if (LiveCount(Account) == 0)
    {
        FIsland& Island = NewIsland(Account, ZorvCreativeIslandTemplates::Default(), std::nullopt);
        Account.CurrentId = Island.Id;
        const std::string Id = Island.Id;
        FAccount& Stored = Accounts.emplace(std::string(AccountId), std::move(Account)).first->second;
        if (ZorvCreativeSaves::AdoptLegacySave(World, AccountId, Id) || (Stored.Persisted && !bReadFailed))
            Write(World, Stored);
        return Stored;
    }
    return Accounts.emplace(std::string(AccountId), std::move(Account)).first->second;
}

ZorvCreativeIslands::FIsland& ZorvCreativeIslands::Current(FAccount& Account)
{
    for (FIsland& Island : Account.Islands)
        if (Island.Id == Account.CurrentId && !Island.DeletedAt) return Island;
    for (FIsland& Island : Account.Islands)
        if (!Island.DeletedAt) return Island;
    // Every account keeps a live island; one made by hand without any gets
    // its first.
    return Account.Islands.front();
}

int32_t ZorvCreativeIslands::LiveCount(const FAccount& Account)
{
    return int32_t(std::count_if(Account.Islands.begin(), Account.Islands.end(),
                                 [](const FIsland& Island) { return !Island.DeletedAt; }));
}

ZorvCreativeIslands::FIsland& ZorvCreativeIslands::NewIsland(FAccount& Account,
                                                             const ZorvCreativeIslandTemplates::FTemplate& Template,
                                                             const std::optional<std::string>& Title)
{
    const size_t SameTemplate = size_t(std::count_if(Account.Islands.begin(), Account.Islands.end(),
                                                     [&](const FIsland& Island) { return Island.Template == Template.Name; }));
    FIsland Island;
    Island.Id = NewIslandId();
    Island.Template = Template.Name;
    const bool bBlank = !Title || std::all_of(Title->begin(), Title->end(), [](char C) {
        return C == ' ' || (C >= '\t' && C <= '\r');
    });
    if (bBlank)
    {
        Island.Title = Template.Title;
        const std::string Index = std::to_string(SameTemplate + 1);
        for (size_t At = Island.Title.find("{islandIndex}"); At != std::string::npos;
             At = Island.Title.find("{islandIndex}", At + Index.size()))
            Island.Title.replace(At, 13, Index);
    }
    else
        Island.Title = Clean(*Title);
    Island.LastLoaded = NowTicks();
    Account.Islands.push_back(std::move(Island));
    return Account.Islands.back();
}

std::string ZorvCreativeIslands::ListText(FAccount& Account)
{
    const std::string CurrentId = Account.Islands.empty() ? std::string() : Current(Account).Id;
    std::string Text(Header);
    Text += '\n';
    for (const FIsland& Island : Account.Islands)
        Text += fmt::format("{}\t{}\t{}\t{}\t{}\t{}\n", Island.Id, Island.Template, Island.Title, Island.LastLoaded,
                            Island.DeletedAt.value_or(0), Island.Id == CurrentId ? "1" : "0");
    return Text;
}

void ZorvCreativeIslands::Write(UWorld& World, FAccount& Account)
{
    if (!ZorvCreativeSaves::Enabled(World)) return;
    Account.Persisted = true;
    const std::string Path = ListPath(World, Account.Account);
    if (const std::optional<std::string> Failed = ZorvCreativeSaves::WriteWhole(Path, ListText(Account)))
        Log::Format("ZorvCreativeIslands: could not write {} ({}).", PeerText(Path), *Failed);
}

void ZorvCreativeIslands::Sync(UWorld& World, APlayerController& Controller)
{
    const std::optional<std::string> Id = ZorvCreative::IdTextOf(Controller.PlayerState.Get());
    if (!Id) return;
    const FAccount& Account = Of(World, *Id);
    std::vector<const FIsland*> Order;
    Order.reserve(Account.Islands.size());
    for (const FIsland& Island : Account.Islands) Order.push_back(&Island);
    std::stable_sort(Order.begin(), Order.end(),
                     [](const FIsland* A, const FIsland* B) { return A->LastLoaded > B->LastLoaded; });
    Controller.CreativeIslands.clear();
    for (const FIsland* Island : Order)
        Controller.CreativeIslands.push_back({Island->Id, Island->Title, "", 0, Island->LastLoaded,
                                              Island->DeletedAt.value_or(0), Island->DeletedAt.has_value()});
    Controller.FlushNetDormancy();
}

void ZorvCreativeIslands::Reply(APlayerController& Controller, std::string_view Rpc, bool bSuccess,
                                std::string_view Message)
{
    UNetConnection* Connection = Controller.NetConnection;
    if (Connection == nullptr) return;
    const auto Found = Connection->ActorChannels.find(TWeakObjectPtr<UObject>(&Controller));
    auto* Channel = Found != Connection->ActorChannels.end() ? dynamic_cast<UActorChannel*>(Found->second) : nullptr;
    if (Channel == nullptr) return;
    const FClientRpcDef Def{Rpc, ReplyParams};
    SendClientRpc(*Channel, Def, bSuccess,
                  Message.empty() ? std::optional<std::string_view>() : std::optional<std::string_view>(Message));
}

// ---- The requests ---------------------------------------------------------------------------

void ZorvCreativeIslands::MakeNew(APlayerController& Controller, FRpcObjectOrPathRef PlotType,
                                  const std::optional<std::string>& Title)
{
    std::optional<std::string> Type;
    if (PlotType.Path != nullptr)
        Type = *PlotType.Path;
    else if (PlotType.Object != nullptr)
        Type = PlotType.Object->Name.ToString();
    const std::optional<FContext> Caller =
        Context(Controller, fmt::format("new island from {} titled '{}'", Type ? PeerText(*Type) : "nothing",
                                        IslandText(Title)));
    if (!Caller) return;
    constexpr std::string_view Rpc = "ClientBroadcastOnMakeNewCreativePlotFinished";
    const ZorvCreativeIslandTemplates::FTemplate* Template =
        ZorvCreativeIslandTemplates::Find(Type ? std::optional<std::string_view>(*Type) : std::nullopt);
    if (Template == nullptr)
    {
        Log::FormatFromPeer("ZorvCreativeIslands: '{}' is not an island template this build offers - refused.",
                            Type ? PeerText(*Type) : "nothing");
        Reply(Controller, Rpc, false, NotAvailable);
        return;
    }
    FAccount& Account = *Caller->Account;
    if (LiveCount(Account) >= MaxLiveIslands)
    {
        Reply(Controller, Rpc, false, TooMany);
        return;
    }
    const FIsland& Island = NewIsland(Account, *Template, Title);
    const std::string Made = fmt::format("ZorvCreativeIslands: {} made '{}' ({}, id {}).", PeerText(Account.Account),
                                         PeerText(Island.Title), Template->Name, Island.Id);
    Write(*Caller->World, Account);
    Sync(*Caller->World, Controller);
    Reply(Controller, Rpc, true, "");
    Log::LineFromPeer(Made);
}

void ZorvCreativeIslands::Destroy(APlayerController& Controller, const std::optional<std::string>& IslandId)
{
    const std::optional<FContext> Caller = Context(Controller, "delete island " + IslandText(IslandId));
    if (!Caller) return;
    constexpr std::string_view Rpc = "ClientBroadcastOnDestroyCreativePlotFinished";
    FAccount& Account = *Caller->Account;
    FIsland* Island = LiveIsland(Account, IslandId.value_or(""));
    if (Island == nullptr || !IslandId)
    {
        Reply(Controller, Rpc, false, NoSuchIsland);
        return;
    }
    if (LiveCount(Account) <= 1)
    {
        Reply(Controller, Rpc, false, OnlyIsland);
        return;
    }
    const bool bWasCurrent = &Current(Account) == Island;
    Island->DeletedAt = NowTicks();
    if (bWasCurrent)
    {
        FIsland* Latest = nullptr;
        for (FIsland& Other : Account.Islands)
            if (!Other.DeletedAt && (Latest == nullptr || Other.LastLoaded > Latest->LastLoaded)) Latest = &Other;
        ZorvCreative::LoadIsland(*Caller->World, Controller, Account, *Latest);
    }
    PurgeDeleted(*Caller->World, Account);
    Write(*Caller->World, Account);
    Sync(*Caller->World, Controller);
    Reply(Controller, Rpc, true, "");
}

void ZorvCreativeIslands::Restore(APlayerController& Controller, const std::optional<std::string>& IslandId)
{
    const std::optional<FContext> Caller = Context(Controller, "restore island " + IslandText(IslandId));
    if (!Caller) return;
    constexpr std::string_view Rpc = "ClientBroadcastOnRestoreCreativePlotFinished";
    FAccount& Account = *Caller->Account;
    FIsland* Island = nullptr;
    for (FIsland& Candidate : Account.Islands)
        if (IslandId && Candidate.DeletedAt && Candidate.Id == *IslandId) Island = &Candidate;
    if (Island == nullptr)
    {
        Reply(Controller, Rpc, false, NotRestorable);
        return;
    }
    if (LiveCount(Account) >= MaxLiveIslands)
    {
        Reply(Controller, Rpc, false, TooMany);
        return;
    }
    Island->DeletedAt.reset();
    Write(*Caller->World, Account);
    Sync(*Caller->World, Controller);
    Reply(Controller, Rpc, true, "");
}

void ZorvCreativeIslands::Duplicate(APlayerController& Controller, const std::optional<std::string>& IslandId,
                                    const std::optional<std::string>& Title)
{
    const std::optional<FContext> Caller = Context(
        Controller, fmt::format("duplicate island {} as '{}'", IslandText(IslandId), IslandText(Title)));
    if (!Caller) return;
    constexpr std::string_view Rpc = "ClientBroadcastOnDuplicateCreativePlotFinished";
    FAccount& Account = *Caller->Account;
    const FIsland* Source = LiveIsland(Account, IslandId.value_or(""));
    if (Source == nullptr || !IslandId)
    {
        Reply(Controller, Rpc, false, NoSuchIsland);
        return;
    }
    if (LiveCount(Account) >= MaxLiveIslands)
    {
        Reply(Controller, Rpc, false, TooMany);
        return;
    }
    const ZorvCreativeIslandTemplates::FTemplate* Found = ZorvCreativeIslandTemplates::Find(Source->Template);
    const ZorvCreativeIslandTemplates::FTemplate& Template =
        Found != nullptr ? *Found : ZorvCreativeIslandTemplates::Default();
    const bool bBlank = !Title || std::all_of(Title->begin(), Title->end(), [](char C) {
        return C == ' ' || (C >= '\t' && C <= '\r');
    });
    const std::string SourceId = Source->Id;
    const std::string Copied = bBlank ? Source->Title + " (copy)" : *Title;
    const FIsland& Copy = NewIsland(Account, Template, Copied);
    ZorvCreativeSaves::CopySave(*Caller->World, Account.Account, SourceId, Copy.Id);
    Write(*Caller->World, Account);
    Sync(*Caller->World, Controller);
    Reply(Controller, Rpc, true, "");
}

void ZorvCreativeIslands::Rename(APlayerController& Controller, const std::optional<std::string>& IslandId,
                                 const std::optional<std::string>& Title)
{
    const std::optional<FContext> Caller = Context(
        Controller, fmt::format("rename island {} to '{}'", IslandText(IslandId), IslandText(Title)));
    if (!Caller) return;
    constexpr std::string_view Rpc = "ClientBroadcastOnUpdateCreativePlotName";
    FAccount& Account = *Caller->Account;
    FIsland* Island = nullptr;
    for (FIsland& Candidate : Account.Islands)
        if (IslandId && Candidate.Id == *IslandId && Island == nullptr) Island = &Candidate;
    const std::string Cleaned = Clean(Title.value_or(""));
    if (Island == nullptr || Cleaned.empty())
    {
        Reply(Controller, Rpc, false, BadName);
        return;
    }
    Island->Title = Cleaned;
    Write(*Caller->World, Account);
    Sync(*Caller->World, Controller);
    Reply(Controller, Rpc, true, "");
}

void ZorvCreativeIslands::LoadForPortal(APlayerController& Controller, FRpcObjectOrPathRef Portal,
                                        const std::optional<std::string>& IslandId)
{
    const std::string PortalName = Portal.Object != nullptr ? Portal.Object->Name.ToString()
                                   : Portal.Path != nullptr ? PeerText(*Portal.Path)
                                                            : std::string("none");
    const std::optional<FContext> Caller =
        Context(Controller, fmt::format("load island {} (portal {})", IslandText(IslandId), PortalName));
    if (!Caller) return;
    FAccount& Account = *Caller->Account;
    if (auto* Asked = dynamic_cast<AZorvCreativePortal*>(Portal.Object);
        Asked != nullptr && Controller.OwnedPortal.IsValid() && Controller.OwnedPortal.Get() != Asked)
    {
        Log::FormatFromPeer("ZorvCreativeIslands: {} asked through a portal that is not theirs - refused.",
                            PeerText(Account.Account));
        return;
    }
    FIsland* Island = IslandId ? LiveIsland(Account, *IslandId) : nullptr;
    if (Island == nullptr)
    {
        Log::FormatFromPeer("ZorvCreativeIslands: {} has no island {} - nothing loaded.", PeerText(Account.Account),
                            IslandText(IslandId));
        return;
    }
    ZorvCreative::LoadIsland(*Caller->World, Controller, Account, *Island);
    Sync(*Caller->World, Controller);
}

// ---- The self-test --------------------------------------------------------------------------

void ZorvCreativeIslands::TickTest(UWorld& World)
{
    const std::optional<std::string>& Switch = World.Options[CreativeSettings::TestSwitch];
    if (!Switch || Switch->empty() || World.NetDriver == nullptr) return;
    FState& State = World.GetSubsystem<FState>();
    const float Now = World.TimeSeconds;
    for (UNetConnection* Connection : World.NetDriver->GetClientConnections())
    {
        APlayerController* Controller = Connection->PlayerController.Get();
        if (Controller == nullptr || !Controller->OwnedPortal.IsValid()) continue;
        const std::optional<std::string> Id = ZorvCreative::IdTextOf(Controller->PlayerState.Get());
        if (!Id) continue;
        FAccount& Account = Of(World, *Id);
        const auto Seen = State.TestFirstSeen.find(*Id);
        if (Seen == State.TestFirstSeen.end())
        {
            State.TestFirstSeen.emplace(*Id, Now);
            continue;
        }
        int32_t& Stage = State.TestStage[*Id];
        const FRpcObjectOrPathRef OwnedPortal{Controller->OwnedPortal.Get(), nullptr};
        const auto FirstOfTemplate = [&]() -> std::optional<std::string> {
            for (const FIsland& Island : Account.Islands)
                if (FCaseFoldEqual{}(Island.Template, *Switch)) return Island.Id;
            return std::nullopt;
        };
        if (Stage == 0 && Now - Seen->second > 10.0f)
        {
            Stage = 1;
            MakeNew(*Controller, FRpcObjectOrPathRef{nullptr, &*Switch}, std::string("switch test"));
            Rename(*Controller, Account.Islands.back().Id, std::string("switch test (renamed)"));
            Duplicate(*Controller, Account.Islands.front().Id, std::nullopt);
            if (const std::optional<std::string> Target = FirstOfTemplate())
                LoadForPortal(*Controller, OwnedPortal, Target);
        }
        else if (Stage == 1 && Now - Seen->second > 20.0f)
        {
            Stage = 2;
            std::optional<std::string> Switched;
            for (const FIsland& Island : Account.Islands)
                if (!Switched && Island.Title.starts_with("switch test")) Switched = Island.Id;
            if (Switched)
            {
                Destroy(*Controller, Switched);
                Restore(*Controller, Switched);
            }
            LoadForPortal(*Controller, OwnedPortal, Account.Islands.front().Id);
            Log::Format("ZorvCreativeIslands: switch test done for {} - {} island(s) listed.", PeerText(*Id),
                        Controller->CreativeIslands.size());
        }
    }
}

} // namespace vorel
