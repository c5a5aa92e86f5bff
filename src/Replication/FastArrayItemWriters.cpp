#include "Replication/FastArrayItemWriters.h"

#include "Abilities/ActiveGameplayCue.h"
#include "Abilities/ActiveGameplayEffect.h"
#include "Abilities/GameplayAbilitySpec.h"
#include "Abilities/GameplayTypes.h"
#include "Abilities/PredictionKeyItem.h"
#include "Core/AssetRegistry.h"
#include "Core/BitWriter.h"
#include "Core/LittleEndian.h"
#include "Core/Name.h"
#include "Core/String.h"
#include "Game/Creative/MinigamePlayer.h"
#include "Game/Items/ZorvItemEntry.h"

#include <array>
#include "Net/GravikNetException.h"
#include "Replication/FastArraySerializerWriter.h"
#include "Replication/GameMemberInfo.h"
#include "Replication/PropertyOverrideRepl.h"
#include "Data/GameplayTags.h"
#include "Replication/RepWriter.h"
#include "Replication/SpecialActorRepData.h"
#include "Replication/VolumePlayerStateInfo.h"

namespace vorel
{
namespace
{

void FastItemHandle(FRepWriter& Writer, uint32_t Handle)
{
    Writer.Bits.WriteIntPacked(Handle);
}

void FastItemEmptyArray(FRepWriter& Writer, bool bDeltaStruct)
{
    WriteLittleEndian(Writer.Bits, uint16_t(0));
    if (bDeltaStruct) Writer.Bits.WriteIntPacked(0);
}

void FastItemTag(FRepWriter& Writer, std::string_view TagName)
{
    FGameplayTypes::WriteTag(Writer.Bits, TagName.empty() ? ZorvGameplayTags::EmptyTag
                                                          : ZorvGameplayTags::IndexOrWarn(TagName));
}

// A cue's parameters: its source object and location, as far as it has them.
void FastItemCueParameters(FRepWriter& Writer, const FActiveGameplayCue& Item)
{
    FGameplayTypes::WriteCueParameters(Writer, Item.SourceObject, Item.Location, std::nullopt, false, std::nullopt,
                                       std::nullopt);
}

void FastItemEntryField(FRepWriter& Writer, const FZorvItemEntry& Item, int32_t Field)
{
    FBitWriter& Bits = Writer.Bits;
    const std::array<uint32_t, 4> Words = {Item.ItemGuid.A, Item.ItemGuid.B, Item.ItemGuid.C, Item.ItemGuid.D};
    switch (Field)
    {
    case 1: WriteLittleEndian(Bits, Item.Count); return;
    case 2: Writer.WriteObject(Item.ItemDefinition); return;
    // The entry keeps a 32-bit order; the wire carries its low 16 bits.
    case 3: WriteLittleEndian(Bits, static_cast<int16_t>(Item.OrderIndex)); return;
    case 4: WriteLittleEndian(Bits, Item.Durability); return;
    case 5: WriteLittleEndian(Bits, Item.Level); return;
    case 6: WriteLittleEndian(Bits, Item.LoadedAmmo); return;
    case 7:
    case 8:
    case 9:
    case 10: WriteLittleEndian(Bits, Words[size_t(Field - 7)]); return;
    case 11: Bits.WriteBit(Item.inventory_overflow_date); return;
    case 12: Bits.WriteBit(Item.bWasGifted); return;
    case 13: Bits.WriteBit(Item.bIsReplicatedCopy); return;
    case 14: Bits.WriteBit(Item.bIsDirty); return;
    case 15: Bits.WriteBit(Item.bUpdateStatsOnCollection); return;
    case 17: Writer.WriteObject(Item.ParentInventory.Get()); return;
    case 18: WriteLittleEndian(Bits, Item.GameplayAbilitySpecHandle); return;
    default: return;
    }
}

constexpr int32_t FastItemEntryFields = 20;

bool IsFastItemEntryEmptyArray(int32_t Field)
{
    return Field == 16 || Field == 19 || Field == 20;
}

} // namespace

void FFastArrayItemWriters::WriteItemEntry(FRepWriter& Writer, const FZorvItemEntry& Item)
{
    for (int32_t Field = 1; Field <= FastItemEntryFields; ++Field)
    {
        if (IsFastItemEntryEmptyArray(Field))
            FastItemEmptyArray(Writer, false);
        else
            FastItemEntryField(Writer, Item, Field);
    }
}

void FFastArrayItemWriters::WriteItemEntryDeltaStruct(FRepWriter& Writer, const FZorvItemEntry& Item)
{
    for (int32_t Field = 1; Field <= FastItemEntryFields; ++Field)
    {
        FastItemHandle(Writer, uint32_t(Field));
        if (IsFastItemEntryEmptyArray(Field))
            FastItemEmptyArray(Writer, true);
        else
            FastItemEntryField(Writer, Item, Field);
    }
}

void FFastArrayItemWriters::WriteAbilitySpec(FRepWriter& Writer, const FGameplayAbilitySpec& Item)
{
    WriteLittleEndian(Writer.Bits, Item.Handle);
    Writer.WriteObject(Item.Ability);
    WriteLittleEndian(Writer.Bits, Item.Level);
    WriteLittleEndian(Writer.Bits, Item.InputId);
    Writer.WriteObject(Item.SourceObject.Get());
    FFastArraySerializerWriter::WriteObjectArray(Writer, Item.Instances);
}

void FFastArrayItemWriters::WriteAbilitySpecDeltaStruct(FRepWriter& Writer, const FGameplayAbilitySpec& Item)
{
    FastItemHandle(Writer, 1);
    WriteLittleEndian(Writer.Bits, Item.Handle);
    FastItemHandle(Writer, 2);
    Writer.WriteObject(Item.Ability);
    FastItemHandle(Writer, 3);
    WriteLittleEndian(Writer.Bits, Item.Level);
    FastItemHandle(Writer, 4);
    WriteLittleEndian(Writer.Bits, Item.InputId);
    FastItemHandle(Writer, 5);
    Writer.WriteObject(Item.SourceObject.Get());
    FastItemHandle(Writer, 6);
    const size_t Count = std::min(Item.Instances.size(), size_t(65535));
    WriteLittleEndian(Writer.Bits, uint16_t(Count));
    for (size_t Index = 0; Index < Count; ++Index)
    {
        Writer.Bits.WriteIntPacked(uint32_t(Index + 1));
        Writer.WriteObject(Item.Instances[Index]);
    }
    Writer.Bits.WriteIntPacked(0);
}

void FFastArrayItemWriters::WriteActiveGameplayEffect(FRepWriter& Writer, const FActiveGameplayEffect& Item)
{
    FBitWriter& Bits = Writer.Bits;
    const FGameplayEffectSpecForActiveEffect& Spec = Item.Spec;
    Writer.WriteObject(Spec.Def);
    WriteLittleEndian(Bits, uint16_t(Spec.ModifiedAttributes.size()));
    for (const FGameplayEffectModifiedAttribute& Modified : Spec.ModifiedAttributes)
    {
        FString::Serialize(Bits, Modified.AttributeName);
        Writer.WriteObject(Modified.Attribute);
        Writer.WriteObject(Modified.AttributeOwner);
        WriteLittleEndian(Bits, Modified.Magnitude);
    }
    WriteLittleEndian(Bits, Spec.Duration);
    WriteLittleEndian(Bits, Spec.SpareFloat);
    WriteLittleEndian(Bits, Spec.FixedScale);
    Bits.WriteBit(true);
    Bits.WriteBit(true);
    WriteLittleEndian(Bits, uint16_t(Spec.Magnitudes.size()));
    for (const float Magnitude : Spec.Magnitudes) WriteLittleEndian(Bits, Magnitude);
    WriteLittleEndian(Bits, Spec.FixedCount);
    WriteLittleEndian(Bits, uint16_t(0));
    Bits.WriteBit(false);
    WriteLittleEndian(Bits, Spec.FixedFactor);
    FPredictionKey::Write(Bits, Item.PredictionKey);
    WriteLittleEndian(Bits, Item.StartTime);
}

void FFastArrayItemWriters::WriteActiveGameplayEffectDeltaStruct(FRepWriter& Writer, const FActiveGameplayEffect& Item)
{
    FBitWriter& Bits = Writer.Bits;
    const FGameplayEffectSpecForActiveEffect& Spec = Item.Spec;
    FastItemHandle(Writer, 1);
    Writer.WriteObject(Spec.Def);
    FastItemHandle(Writer, 2);
    WriteLittleEndian(Bits, uint16_t(Spec.ModifiedAttributes.size()));
    for (size_t Index = 0; Index < Spec.ModifiedAttributes.size(); ++Index)
    {
        const FGameplayEffectModifiedAttribute& Modified = Spec.ModifiedAttributes[Index];
        const uint32_t Base = uint32_t(Index) * 4;
        FastItemHandle(Writer, Base + 1);
        FString::Serialize(Bits, Modified.AttributeName);
        FastItemHandle(Writer, Base + 2);
        Writer.WriteObject(Modified.Attribute);
        FastItemHandle(Writer, Base + 3);
        Writer.WriteObject(Modified.AttributeOwner);
        FastItemHandle(Writer, Base + 4);
        WriteLittleEndian(Bits, Modified.Magnitude);
    }
    Bits.WriteIntPacked(0);
    FastItemHandle(Writer, 3);
    WriteLittleEndian(Bits, Spec.Duration);
    FastItemHandle(Writer, 4);
    WriteLittleEndian(Bits, Spec.SpareFloat);
    FastItemHandle(Writer, 5);
    WriteLittleEndian(Bits, Spec.FixedScale);
    FastItemHandle(Writer, 6);
    Bits.WriteBit(true);
    FastItemHandle(Writer, 7);
    Bits.WriteBit(true);
    FastItemHandle(Writer, 8);
    WriteLittleEndian(Bits, uint16_t(Spec.Magnitudes.size()));
    for (size_t Index = 0; Index < Spec.Magnitudes.size(); ++Index)
    {
        Bits.WriteIntPacked(uint32_t(Index + 1));
        WriteLittleEndian(Bits, Spec.Magnitudes[Index]);
    }
    Bits.WriteIntPacked(0);
    FastItemHandle(Writer, 9);
    WriteLittleEndian(Bits, Spec.FixedCount);
    FastItemHandle(Writer, 10);
    FastItemEmptyArray(Writer, true);
    FastItemHandle(Writer, 11);
    Bits.WriteBit(false);
    FastItemHandle(Writer, 12);
    WriteLittleEndian(Bits, Spec.FixedFactor);
    FastItemHandle(Writer, 13);
    FPredictionKey::Write(Bits, Item.PredictionKey);
    FastItemHandle(Writer, 14);
    WriteLittleEndian(Bits, Item.StartTime);
}

void FFastArrayItemWriters::WriteActiveGameplayCue(FRepWriter& Writer, const FActiveGameplayCue& Item)
{
    FastItemTag(Writer, Item.CueTag);
    FPredictionKey::Write(Writer.Bits, Item.PredictionKey);
    FastItemCueParameters(Writer, Item);
}

void FFastArrayItemWriters::WriteActiveGameplayCueDeltaStruct(FRepWriter& Writer, const FActiveGameplayCue& Item)
{
    FastItemHandle(Writer, 1);
    FastItemTag(Writer, Item.CueTag);
    FastItemHandle(Writer, 2);
    FPredictionKey::Write(Writer.Bits, Item.PredictionKey);
    FastItemHandle(Writer, 3);
    FastItemCueParameters(Writer, Item);
}

void FFastArrayItemWriters::WritePredictionKeyItem(FRepWriter& Writer, const FReplicatedPredictionKeyItem& Item)
{
    FPredictionKey::Write(Writer.Bits, Item.PredictionKey);
}

void FFastArrayItemWriters::WritePredictionKeyItemDeltaStruct(FRepWriter& Writer,
                                                              const FReplicatedPredictionKeyItem& Item)
{
    FastItemHandle(Writer, 1);
    FPredictionKey::Write(Writer.Bits, Item.PredictionKey);
}

void FFastArrayItemWriters::WriteSpecialActorPlain(FRepWriter&, const FSpecialActorRepData&)
{
    throw GravikNetException("FSpecialActorRepData has no plain-format writer - it is only sent in delta-struct format.");
}

void FFastArrayItemWriters::WriteSpecialActorDeltaStruct(FRepWriter& Writer, const FSpecialActorRepData& Item)
{
    FBitWriter& Bits = Writer.Bits;
    FastItemHandle(Writer, 1);
    Writer.WriteName(FNameHelper::MakeDetectNumber(Item.Identifier, EFindName::Add));
    FastItemHandle(Writer, 2);
    FastItemTag(Writer, Item.TagName);
    if (!Item.IconTexturePath.empty())
    {
        FastItemHandle(Writer, 4);
        WriteLittleEndian(Bits, Item.IconSize);
        WriteLittleEndian(Bits, Item.IconSize);
        FastItemHandle(Writer, 14);
        Writer.WriteObject(UAssetRegistry::GetOrCreate(Item.IconTexturePath));
        FastItemHandle(Writer, 19);
        uint32_t Three = 3;
        Bits.SerializeInt(Three, 4);
        FastItemHandle(Writer, 25);
        WriteLittleEndian(Bits, 1.0f);
        WriteLittleEndian(Bits, 1.0f);
    }
    FastItemHandle(Writer, 54);
    WriteLittleEndian(Bits, Item.SecondValue);
    FastItemHandle(Writer, 55);
    Item.Location.NetSerializeWriteQuantized(Bits, 100, 30);
    FastItemHandle(Writer, 56);
    WriteLittleEndian(Bits, Item.ThirdValue);
}

void FFastArrayItemWriters::WritePropertyOverridePlain(FRepWriter& Writer, const FPropertyOverrideRepl& Item)
{
    FString::Serialize(Writer.Bits, Item.OptionName);
    FString::Serialize(Writer.Bits, Item.OptionValue);
}

void FFastArrayItemWriters::WritePropertyOverrideDeltaStruct(FRepWriter& Writer, const FPropertyOverrideRepl& Item)
{
    FastItemHandle(Writer, 1);
    FString::Serialize(Writer.Bits, Item.OptionName);
    FastItemHandle(Writer, 2);
    FString::Serialize(Writer.Bits, Item.OptionValue);
}

void FFastArrayItemWriters::WriteMinigamePlayerPlain(FRepWriter& Writer, const FMinigamePlayer& Item)
{
    FBitWriter& Bits = Writer.Bits;
    Item.UniquePlayerId.NetSerializeSave(Bits);
    Bits.WriteBit(false);
    WriteLittleEndian(Bits, uint8_t(0));
    WriteLittleEndian(Bits, uint8_t(0));
    for (int Index = 0; Index < 3; ++Index) WriteLittleEndian(Bits, uint32_t(0));
    for (int Index = 0; Index < 7; ++Index) Bits.WriteBit(false);
    Writer.WriteObject(nullptr);
}

void FFastArrayItemWriters::WriteVolumePlayerPlain(FRepWriter& Writer, const FVolumePlayerStateInfo& Item)
{
    Item.PlayerId.NetSerializeSave(Writer.Bits);
    Writer.WriteObject(Item.PlayerState.Get());
}

void FFastArrayItemWriters::WriteVolumePlayerDeltaStruct(FRepWriter& Writer, const FVolumePlayerStateInfo& Item)
{
    FastItemHandle(Writer, 1);
    Item.PlayerId.NetSerializeSave(Writer.Bits);
    FastItemHandle(Writer, 2);
    Writer.WriteObject(Item.PlayerState.Get());
}

void FFastArrayItemWriters::WriteGameMemberInfo(FRepWriter& Writer, const FGameMemberInfo& Item)
{
    WriteLittleEndian(Writer.Bits, Item.SquadId);
    WriteLittleEndian(Writer.Bits, Item.TeamIndex);
    Item.MemberUniqueId.NetSerializeSave(Writer.Bits);
}

} // namespace vorel
