#include "Game/Zones/Siphon.h"

#include "Abilities/DamageSystem.h"
#include "Abilities/ZorvHealthSet.h"
#include "Core/AssetRegistry.h"
#include "Core/Log.h"
#include "Core/NumberText.h"
#include "Game/Items/DroppedPickups.h"
#include "Game/Items/ZorvItemEntry.h"
#include "Game/Zones/ZoneSettings.h"
#include "GameModes/GameModeRules.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"
#include "World/World.h"

#include <algorithm>
#include <typeinfo>

namespace vorel
{

bool ZorvSiphon::Enabled(UWorld& World)
{
    if (const std::optional<bool> Set = World.Options[ZoneSettings::Siphon]) return *Set;
    return FGameModeRules::IsLateGame(World);
}

void ZorvSiphon::OnElimination(UWorld& World, APlayerState& Victim, APlayerState* Eliminator)
{
    if (Eliminator == nullptr || Eliminator == &Victim || !Enabled(World)) return;

    float HealthAdded = 0.0f;
    float ShieldAdded = 0.0f;
    const float Amount = World.Options[ZoneSettings::SiphonHeal];
    if (UZorvHealthSet* Health = UZorvHealthSet::Of(Eliminator); Amount > 0.0f && !Eliminator->bEliminated && Health)
    {
        using A = UZorvHealthSet::EAttribute;
        HealthAdded = std::min(Amount, std::max(Health->MaxHealth - Health->Health, 0.0f));
        UZorvHealthSet::Set(*Health, A::Health, Health->Health + HealthAdded);
        const float ShieldRoom = (Health->MaxShield > 0.0f ? Health->MaxShield : FallbackMaxShield) - Health->Shield;
        ShieldAdded = std::min(Amount - HealthAdded, std::max(ShieldRoom, 0.0f));
        UZorvHealthSet::Set(*Health, A::Shield, Health->Shield + ShieldAdded);
        ZorvDamageSystem::SendHealCues(Eliminator, HealthAdded > 0.0f, ShieldAdded > 0.0f);
    }

    const int32_t Count = World.Options[ZoneSettings::SiphonDropMaterials];
    bool bDropped = false;
    AActor* Owner = Victim.Owner.Get();
    if (Count > 0 && Owner != nullptr && typeid(*Owner) == typeid(APlayerController))
    {
        auto& Controller = static_cast<APlayerController&>(*Owner);
        if (Controller.Pawn.IsValid())
        {
            for (const std::string_view Material : Materials)
            {
                FZorvItemEntry Entry(World.Random);
                Entry.ItemDefinition = UAssetRegistry::GetOrCreate(Material);
                ZorvDroppedPickups::SpawnDroppedPickup(Controller, Entry, Count, ZorvDroppedPickups::FTossOverride{},
                                                       false);
            }
            bDropped = true;
        }
    }

    std::string Line = "ZorvSiphon: " + Eliminator->Name.ToString() + " siphoned +" + FormatFixed(HealthAdded, 0) +
                       " health / +" + FormatFixed(ShieldAdded, 0) + " shield";
    if (bDropped)
        Line += "; " + std::to_string(Count) + " of each material dropped where " + Victim.Name.ToString() + " fell";
    Log::Line(Line);
}

} // namespace vorel
