#pragma once

namespace vorel
{

class FRepWriter;
struct FActiveGameplayCue;
struct FActiveGameplayEffect;
struct FGameMemberInfo;
struct FGameplayAbilitySpec;
struct FMinigamePlayer;
struct FPropertyOverrideRepl;
struct FReplicatedPredictionKeyItem;
struct FSpecialActorRepData;
struct FVolumePlayerStateInfo;
struct FZorvItemEntry;

// The item writers of the fast arrays, one pair per item type: the plain
// form, and the delta-struct form (the item's members as property commands,
// handle then value; FFastArraySerializerWriter::WriteDelta adds the leading
// 1 bit and the closing packed 0). "Empty array" is 16 bits 0, followed by
// packed 0 in delta-struct form.
//
// Array property             Item                          Plain / delta-struct
// "Inventory"                FZorvItemEntry                WriteItemEntry / ...DeltaStruct
// "ActivatableAbilities"     FGameplayAbilitySpec          WriteAbilitySpec / ...DeltaStruct
// "ActiveGameplayEffects"    FActiveGameplayEffect         WriteActiveGameplayEffect / ...DeltaStruct
// "ActiveGameplayCues"       FActiveGameplayCue            WriteActiveGameplayCue / ...DeltaStruct
// "ReplicatedPredictionKeyMap" FReplicatedPredictionKeyItem WritePredictionKeyItem / ...DeltaStruct
// "SpecialActorRepList"      FSpecialActorRepData          (refuses) / WriteSpecialActorDeltaStruct
// "ReplOverrides"            FPropertyOverrideRepl         WritePropertyOverridePlain / ...DeltaStruct
// "PlayerArray"              FMinigamePlayer               WriteMinigamePlayerPlain / none
// "VolumeActivePlayers"      FVolumePlayerStateInfo        WriteVolumePlayerPlain / ...DeltaStruct
// "GameMemberInfoArray"      FGameMemberInfo               WriteGameMemberInfo / none
class FFastArrayItemWriters
{
public:
    // Count 32, ItemDefinition, OrderIndex 16, Durability, Level 32,
    // LoadedAmmo 32, GUID words A B C D, the five flags, empty array,
    // ParentInventory, GameplayAbilitySpecHandle 32, empty array, empty array.
    static void WriteItemEntry(FRepWriter& Writer, const FZorvItemEntry& Item);
    // [1] to [20] in the plain order.
    static void WriteItemEntryDeltaStruct(FRepWriter& Writer, const FZorvItemEntry& Item);

    // Handle 32, Ability, the two 32-bit fields, SourceObject, the instances
    // (16 bits count, one reference each).
    static void WriteAbilitySpec(FRepWriter& Writer, const FGameplayAbilitySpec& Item);
    // [1] to [5]; [6] the instances as an object-reference array.
    static void WriteAbilitySpecDeltaStruct(FRepWriter& Writer, const FGameplayAbilitySpec& Item);

    static void WriteActiveGameplayEffect(FRepWriter& Writer, const FActiveGameplayEffect& Item);
    static void WriteActiveGameplayEffectDeltaStruct(FRepWriter& Writer, const FActiveGameplayEffect& Item);

    // Tag, prediction key, cue parameters of the cue's object and location.
    static void WriteActiveGameplayCue(FRepWriter& Writer, const FActiveGameplayCue& Item);
    static void WriteActiveGameplayCueDeltaStruct(FRepWriter& Writer, const FActiveGameplayCue& Item);

    static void WritePredictionKeyItem(FRepWriter& Writer, const FReplicatedPredictionKeyItem& Item);
    static void WritePredictionKeyItemDeltaStruct(FRepWriter& Writer, const FReplicatedPredictionKeyItem& Item);

    // Always refuses: the special-actor list only travels in delta-struct form.
    [[noreturn]] static void WriteSpecialActorPlain(FRepWriter& Writer, const FSpecialActorRepData& Item);
    // [1] identifier as a name, [2] tag; with an icon path [4] icon size
    // twice, [14] the icon asset, [19] 3 below 4, [25] 1.0 twice; then [54]
    // the second value, [55] the location (scale 100, 30 bits), [56] the
    // third value.
    static void WriteSpecialActorDeltaStruct(FRepWriter& Writer, const FSpecialActorRepData& Item);

    static void WritePropertyOverridePlain(FRepWriter& Writer, const FPropertyOverrideRepl& Item);
    static void WritePropertyOverrideDeltaStruct(FRepWriter& Writer, const FPropertyOverrideRepl& Item);

    // Net id, 1 bit 0, 8 bits 0, 8 bits 0, three 32-bit zeros, seven 0 bits, a none reference.
    static void WriteMinigamePlayerPlain(FRepWriter& Writer, const FMinigamePlayer& Item);

    static void WriteVolumePlayerPlain(FRepWriter& Writer, const FVolumePlayerStateInfo& Item);
    static void WriteVolumePlayerDeltaStruct(FRepWriter& Writer, const FVolumePlayerStateInfo& Item);

    // SquadId 8, TeamIndex 8, the member's net id.
    static void WriteGameMemberInfo(FRepWriter& Writer, const FGameMemberInfo& Item);
};

} // namespace vorel
