// A plot game's counts: eliminations, deaths and score per player and per
// team bucket, the end conditions on them, the winner and the end of a game.

#include "Core/Log.h"
#include "Core/NumberText.h"
#include "Game/Creative/Creative.h"
#include "Game/Creative/CreativeMinigame.h"
#include "Game/Creative/ZorvMinigame.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"
#include "World/World.h"

#include <algorithm>
#include <cmath>

namespace vorel
{

namespace
{

// Counts wrap as the 32-bit counters they are: amounts come from options
// a client sets, up to the 32-bit limits.
int32_t ScoreWrapped(int32_t A, int32_t B) { return int32_t(uint32_t(A) + uint32_t(B)); }

std::string ScoreSigned(int32_t Value) { return Value > 0 ? "+" + std::to_string(Value) : std::to_string(Value); }

int32_t ScoreBucketIndexOf(const AZorvMinigame& Minigame, const FUniqueNetIdRepl& Player)
{
    const std::string Text = Player.ToDebugString();
    for (size_t Bucket = 0; Bucket < Minigame.PlayerBuckets.size(); ++Bucket)
        for (const FUniqueNetIdRepl& Id : Minigame.PlayerBuckets[Bucket].PlayerIds)
            if (Id.ToDebugString() == Text) return int32_t(Bucket);
    return -1;
}

ZorvCreativeMinigame::FGame* ScoreFirstGameContaining(UWorld& World, const std::optional<FVector>& Location)
{
    if (!Location) return nullptr;
    for (const auto& Game : World.GetSubsystem<ZorvCreativeMinigame::FState>().Games)
        if (ZorvCreative::PlotContains(Game->PlotIndex, *Location)) return Game.get();
    return nullptr;
}

} // namespace

FMinigameStat& ZorvCreativeMinigame::StatOf(std::vector<FMinigameStat>& Stats, UObject* Filter)
{
    for (FMinigameStat& Stat : Stats)
        if (Stat.Filter == Filter) return Stat;
    return Stats.emplace_back(FMinigameStat{Filter, 0});
}

FMinigameStat& ZorvCreativeMinigame::PlayerStat(AZorvMinigame& Minigame, const FUniqueNetIdRepl& Player, UObject* Filter)
{
    const std::string Text = Player.ToDebugString();
    auto Entry = std::find_if(Minigame.PlayerStats.begin(), Minigame.PlayerStats.end(),
                              [&](const FMinigamePlayerStats& Stats) { return Stats.Player.ToDebugString() == Text; });
    if (Entry == Minigame.PlayerStats.end())
    {
        Minigame.PlayerStats.push_back(FMinigamePlayerStats{{}, Player});
        Entry = Minigame.PlayerStats.end() - 1;
    }
    FMinigamePlayerStats& Stats = *Entry;
    BucketStat(Minigame, Player, Filter);
    return StatOf(Stats.Stats, Filter);
}

FMinigameStat* ZorvCreativeMinigame::BucketStat(AZorvMinigame& Minigame, const FUniqueNetIdRepl& Player, UObject* Filter)
{
    const int32_t Bucket = ScoreBucketIndexOf(Minigame, Player);
    if (Bucket < 0) return nullptr;
    auto Entry = std::find_if(Minigame.PlayerBucketStats.begin(), Minigame.PlayerBucketStats.end(),
                              [&](const FMinigameBucketStats& Stats) { return Stats.BucketIndex == Bucket; });
    if (Entry == Minigame.PlayerBucketStats.end())
    {
        Minigame.PlayerBucketStats.push_back(FMinigameBucketStats{{}, Bucket});
        Entry = Minigame.PlayerBucketStats.end() - 1;
    }
    return &StatOf(Entry->Stats, Filter);
}

int32_t ZorvCreativeMinigame::AddStat(AZorvMinigame& Minigame, const FUniqueNetIdRepl& Player, UObject* Filter, int32_t Delta)
{
    FMinigameStat& Own = PlayerStat(Minigame, Player, Filter);
    Own.Count = ScoreWrapped(Own.Count, Delta);
    const int32_t After = Own.Count;
    if (FMinigameStat* Bucket = BucketStat(Minigame, Player, Filter)) Bucket->Count = ScoreWrapped(Bucket->Count, Delta);
    Minigame.FlushNetDormancy();
    return After;
}

int32_t ZorvCreativeMinigame::BucketCount(const AZorvMinigame& Minigame, int32_t Bucket, UObject* Filter)
{
    for (const FMinigameBucketStats& Stats : Minigame.PlayerBucketStats)
        if (Stats.BucketIndex == Bucket)
        {
            for (const FMinigameStat& Stat : Stats.Stats)
                if (Stat.Filter == Filter) return Stat.Count;
            return 0;
        }
    return 0;
}

void ZorvCreativeMinigame::AwardScore(UWorld& World, FGame& Game, APlayerController& Controller, int32_t Amount,
                                      uint8_t Mode, std::string_view Reason)
{
    if (Mode == 0) return;
    const APlayerState* PlayerState = Controller.PlayerState.Get();
    AZorvMinigame* Minigame = Game.Minigame.Get();
    if (PlayerState == nullptr || !PlayerState->UniqueId.IsValid() || Minigame == nullptr) return;
    if (Minigame->CurrentState != Warmup && Minigame->CurrentState != InProgress) return;
    const FUniqueNetIdRepl& Id = PlayerState->UniqueId;
    const int32_t Current = PlayerStat(*Minigame, Id, AZorvMinigame::ScoreFilter()).Count;
    int32_t Change = 0;
    if (Mode == 1)
        Change = Amount;
    else if (Mode == 2)
        Change = int32_t(0u - uint32_t(Amount));
    else if (Mode == 3)
        Change = int32_t(uint32_t(Amount) - uint32_t(Current));
    const int32_t Now = AddStat(*Minigame, Id, AZorvMinigame::ScoreFilter(), Change);
    Log::Format("ZorvCreativeMinigame: {} scores {} ({}) - {} now, plot {}.", Controller.Name.ToString(), ScoreSigned(Change),
                Reason, Now, Game.PlotIndex + 1);
    CheckEnd(World, Game, Controller.Name.ToString(), "ScoreForEndCondition", Now, "score");
}

void ZorvCreativeMinigame::AwardScore(UWorld& World, APlayerController& Controller, int32_t Amount, uint8_t Mode,
                                      std::string_view Reason)
{
    const APawn* Pawn = Controller.Pawn.Get();
    const std::optional<FVector> Location =
        Pawn != nullptr && Pawn->bHasLocation ? std::optional<FVector>(Pawn->Location) : std::nullopt;
    if (FGame* Game = ScoreFirstGameContaining(World, Location)) AwardScore(World, *Game, Controller, Amount, Mode, Reason);
}

void ZorvCreativeMinigame::CheckEnd(UWorld& World, FGame& Game, std::string_view Who, std::string_view Key,
                                    int32_t Value, std::string_view What)
{
    AZorvMinigame* Minigame = Game.Minigame.Get();
    if (Minigame == nullptr || Minigame->CurrentState != InProgress) return;
    const std::optional<float> Limit = GameSetting(World, Game, Key);
    if (!Limit || !(*Limit > 0.0f) || float(Value) < *Limit) return;
    Log::Format("ZorvCreativeMinigame: {} reached the {} to end ({}) - plot {}'s game is over.", Who, What,
                FormatFixed(*Limit, 0), Game.PlotIndex + 1);
    Finish(World, Game, false);
}

void ZorvCreativeMinigame::OnElimination(UWorld& World, APlayerState& Victim, APlayerState* Killer,
                                         const std::optional<FVector>& Location)
{
    FGame* Game = ScoreFirstGameContaining(World, Location);
    AZorvMinigame* Minigame = Game != nullptr ? Game->Minigame.Get() : nullptr;
    if (Minigame == nullptr || Minigame->CurrentState != InProgress) return;
    if (Victim.UniqueId.IsValid())
    {
        AddStat(*Minigame, Victim.UniqueId, AZorvMinigame::DeathsFilter(), 1);
    }
    if (Killer == nullptr || Killer == &Victim || !Killer->UniqueId.IsValid()) return;
    const int32_t Kills = AddStat(*Minigame, Killer->UniqueId, AZorvMinigame::KillsFilter(), 1);
    const std::optional<float> Multiplier = GameSetting(World, *Game, "StatMultiplier");
    // Truncated toward zero; what no 32-bit count can hold counts as none.
    const int32_t PerKill = Multiplier && std::isfinite(*Multiplier) && std::abs(*Multiplier) < 2147483648.0f
                                ? int32_t(std::trunc(*Multiplier))
                                : 0;
    const int32_t Score = PerKill != 0 ? AddStat(*Minigame, Killer->UniqueId, AZorvMinigame::ScoreFilter(), PerKill)
                                       : PlayerStat(*Minigame, Killer->UniqueId, AZorvMinigame::ScoreFilter()).Count;
    const std::string KillerName = Killer->Name.ToString();
    if (PerKill != 0)
        Log::Format("ZorvCreativeMinigame: {} eliminated {} on plot {} - {} elimination(s), {} score ({} now).",
                    KillerName, Victim.Name.ToString(), Game->PlotIndex + 1, Kills, ScoreSigned(PerKill), Score);
    else
        Log::Format("ZorvCreativeMinigame: {} eliminated {} on plot {} - {} elimination(s).", KillerName,
                    Victim.Name.ToString(), Game->PlotIndex + 1, Kills);
    CheckEnd(World, *Game, KillerName, "NumKillsForEndCondition", Kills, "eliminations");
    if (PerKill != 0) CheckEnd(World, *Game, KillerName, "ScoreForEndCondition", Score, "score");
}

int32_t ZorvCreativeMinigame::WinningBucket(const AZorvMinigame& Minigame)
{
    if (Minigame.PlayerBuckets.empty()) return -1;
    std::vector<UObject*> Deciding(Minigame.ScoreboardStats.begin(), Minigame.ScoreboardStats.end());
    if (Deciding.empty()) Deciding.push_back(AZorvMinigame::ScoreFilter());
    const auto KeyOf = [&](int32_t Bucket) {
        std::vector<int64_t> Key;
        for (UObject* Filter : Deciding)
        {
            const int64_t Count = BucketCount(Minigame, Bucket, Filter);
            Key.push_back(Filter == AZorvMinigame::DeathsFilter() ? -Count : Count);
        }
        return Key;
    };
    int32_t Best = 0;
    std::vector<int64_t> BestKey = KeyOf(0);
    bool bTie = false;
    for (int32_t Bucket = 1; Bucket < int32_t(Minigame.PlayerBuckets.size()); ++Bucket)
    {
        const std::vector<int64_t> Key = KeyOf(Bucket);
        if (Key > BestKey)
        {
            Best = Bucket;
            BestKey = Key;
            bTie = false;
        }
        else if (Key == BestKey)
            bTie = true;
    }
    if (bTie) return -1;
    if (Minigame.PlayerBuckets.size() == 1 && std::all_of(BestKey.begin(), BestKey.end(), [](int64_t V) { return V == 0; }))
        return -1;
    return Best;
}

void ZorvCreativeMinigame::Finish(UWorld& World, FGame& Game, bool bAbandoned)
{
    AZorvMinigame* Minigame = Game.Minigame.Get();
    if (Minigame == nullptr) return;
    Minigame->ServerTime.EndTime = World.TimeSeconds;
    if (bAbandoned) return SetState(World, Game, Abandoned, 1.0f);
    const int32_t Winner = WinningBucket(*Minigame);
    Minigame->RoundWinHistory.assign(1, Winner);
    const float ResultsSeconds = std::max(Minigame->GameWinnerDisplayTime + Minigame->GameScoreDisplayTime, 4.0f);
    std::string WinnerText = "nobody";
    if (Winner >= 0)
    {
        const FMinigamePlayerBucket& Bucket = Minigame->PlayerBuckets[size_t(Winner)];
        WinnerText = "bucket " + std::to_string(Winner) + " (team " + std::to_string(Bucket.TeamIdAtGameStart) + ", " +
                     std::to_string(Bucket.PlayerIds.size()) + " player(s))";
    }
    Log::Format("ZorvCreativeMinigame: plot {}'s game is won by {}; results stay up {} s.", Game.PlotIndex + 1,
                WinnerText, FormatFixed(ResultsSeconds, 0));
    SetState(World, Game, Results, ResultsSeconds);
}

} // namespace vorel
