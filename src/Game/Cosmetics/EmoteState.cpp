#include "Game/Cosmetics/EmoteState.h"

#include "Core/MathUtil.h"
#include "Core/NumberText.h"
#include "Core/ValueRecord.h"
#include "Game/Cosmetics/CosmeticsSettings.h"
#include "World/Pawn.h"
#include "World/World.h"

#include <fmt/format.h>

namespace vorel
{

bool ZorvEmoteSystem::FPendingEmojiCue::operator==(const FPendingEmojiCue& Other) const
{
    return Pawn == Other.Pawn && EmoteAsset == Other.EmoteAsset && SameFloat(DueAt, Other.DueAt);
}

size_t ZorvEmoteSystem::FPendingEmojiCue::GetHashCode() const
{
    return FRecordHash().Value(std::hash<TWeakObjectPtr<APawn>>{}(Pawn)).Object(EmoteAsset).Float(DueAt).Get();
}

std::string ZorvEmoteSystem::FPendingEmojiCue::ToString() const
{
    return fmt::format("FPendingEmojiCue {{ Pawn = {}, EmoteAsset = {}, DueAt = {} }}", RecordObjectText(Pawn.Get()),
                       RecordObjectText(EmoteAsset), FormatShortest(DueAt));
}

float ZorvEmoteSystem::FEmoteState::EmojiCueDelay() const
{
    if (World == nullptr) return CosmeticsSettings::EmojiCueDelay.DefaultValue();
    return World->Options[CosmeticsSettings::EmojiCueDelay];
}

void ZorvEmoteSystem::FEmoteState::QueueEmojiCue(APawn& Pawn, UObject* EmoteAsset)
{
    const UWorld* PawnWorld = Pawn.GetWorld();
    const float Now = PawnWorld != nullptr ? PawnWorld->TimeSeconds : 0.0f;
    PendingEmojiCues.push_back(FPendingEmojiCue{TWeakObjectPtr<APawn>(&Pawn), EmoteAsset, Now + EmojiCueDelay()});
}

int16_t ZorvEmoteSystem::FEmoteState::TakePredictionKey()
{
    const int16_t Key = NextPredictionKey;
    // Wraps as a 16-bit counter: 32767 is followed by -32768.
    NextPredictionKey = static_cast<int16_t>(static_cast<uint16_t>(Key) + 1u);
    return Key;
}

} // namespace vorel
