// stand-in: subsystem 13 (loot)

#include "Core/Log.h"
#include "Core/TransparentStringHash.h"
#include "Game/Loot/LootTicks.h"
#include "Game/Loot/ZorvEnvCampfire.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"

namespace vorel
{

bool ZorvEnvCampfires::IsCampfirePath(std::string_view Path)
{
    const size_t Dot = Path.find_last_of(".:");
    return ContainsCaseFold(Dot == std::string_view::npos ? Path : Path.substr(Dot + 1), "Campfire");
}

void ZorvEnvCampfires::Light(UWorld&, AZorvEnvCampfire& Campfire, std::string_view Path, APawn* Pawn)
{
    if (Campfire.BeenUsed) return;
    Campfire.BeenUsed = true;
    Campfire.LitRepBool = 1;
    Campfire.InteractingPawn = Pawn;
    Campfire.FlushNetDormancy();
    Log::FormatFromPeer("ZorvEnvCampfires: {} lit '{}'", Pawn != nullptr ? Pawn->Name.ToString() : std::string("nobody"),
                        Path);
}

bool ZorvVendingMachines::TryClaim(APlayerController& Controller, std::string_view MachinePath)
{
    if (!ContainsCaseFold(MachinePath, "B_Orvane_VendingMachine")) return false;
    Log::FormatFromPeer("ZorvVendingMachines: {} tried to claim from '{}' - not a known machine",
                        Controller.Name.ToString(), MachinePath);
    return true;
}

} // namespace vorel
