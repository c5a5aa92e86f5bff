#include "Game/Building/Map/DynamicFoundations.h"

#include "Core/ErederIzuravi.h"
#include "Core/Log.h"
#include "Core/Name.h"
#include "Core/Vector.h"
#include "Game/Building/Map/MapSettings.h"
#include "Game/Building/ZorvDynamicFoundation.h"
#include "Net/IpNetDriver.h"
#include "World/World.h"

#include <fmt/format.h>

#include <cmath>
#include <vector>

namespace vorel
{

std::string ZorvDynamicFoundations::FFoundation::ToString() const
{
    return fmt::format("FFoundation {{ Name = {}, X = {}, Y = {}, Z = {}, Pitch = {}, Yaw = {}, Roll = {}, Enabled = {}, "
                       "Level = {} }}",
                       Name, X, Y, Z, Pitch, Yaw, Roll, Enabled ? "True" : "False", Level.value_or(""));
}

std::array<float, 4> ZorvDynamicFoundations::Quat(float Pitch, float Yaw, float Roll)
{
    constexpr float HalfDegree = 0.008726646f;
    const float SP = std::sin(Pitch * HalfDegree), CP = std::cos(Pitch * HalfDegree);
    const float SY = std::sin(Yaw * HalfDegree), CY = std::cos(Yaw * HalfDegree);
    const float SR = std::sin(Roll * HalfDegree), CR = std::cos(Roll * HalfDegree);
    return {CR * SP * SY - SR * CP * CY, -CR * SP * CY - SR * CP * SY, CR * CP * SY - SR * SP * CY,
            CR * CP * CY + SR * SP * SY};
}

void ZorvDynamicFoundations::Tick(UWorld& World)
{
    FState& State = World.GetSubsystem<FState>();
    if (State.bSetUp || World.NetDriver == nullptr) return;
    State.bSetUp = true;
    if (!World.Options[MapSettings::DynamicFoundations]) return;
    const std::string* TheBlock = World.Options.TextOf(MapSettings::TheBlock);
    const bool bStreamDisabled = World.Options[MapSettings::StreamDisabledFoundations];
    int32_t Count = 0;
    int32_t Enabled = 0;
    for (const FFoundation& Row : Rows())
    {
        Enabled += Row.Enabled ? 1 : 0;
        bool bEnabled = Row.Enabled;
        if (IsSlab(Row.Name))
        {
            if (TheBlock != nullptr && *TheBlock == "0") continue;
            bEnabled = Row.Name == ((TheBlock != nullptr && *TheBlock == "blank") ? "SLAB_4" : "SLAB_1");
        }
        try
        {
            std::string Path(LevelPrefix());
            Path.append(Row.Name);
            AZorvDynamicFoundation* Actor = World.MapActorRegistry.GetOrCreate<AZorvDynamicFoundation>(Path);
            if (Actor == nullptr) throw std::runtime_error("'" + Path + "' is registered as another class");
            std::array<float, 4> Q = Quat(Row.Pitch, Row.Yaw, Row.Roll);
            if (Q[3] < 0.0f)
                for (float& C : Q) C = -C;
            Actor->bPlayerPlaced = false;
            Actor->Translation = FVector{Row.X, Row.Y, Row.Z};
            Actor->Rotation = FVector{Q[0], Q[1], Q[2]};
            Actor->EnabledState = bEnabled ? 1 : 2;
            if (Row.Level && (bEnabled || bStreamDisabled))
            {
                Actor->LevelToStream = FNameHelper::MakeDetectNumber(*Row.Level, EFindName::Add);
                Actor->bServerStreamedInLevel = true;
            }
            if (!World.NetDriver->GetNetworkObjects().Contains(Actor))
            {
                Actor->SetReplicates(true);
                World.NetDriver->AddNetworkActor(*Actor);
            }
            ++Count;
        }
        catch (const std::exception& Error)
        {
            Log::Format("ZorvDynamicFoundations: no stand-in for {} - {}", Row.Name, Error.what());
        }
    }
    Log::Format("ZorvDynamicFoundations: {} dynamic foundation(s) replicated ({} enabled, {} disabled).", Count,
                Enabled, int32_t(Rows().size()) - Enabled);
}

namespace
{

// The places of the rows that can hold a point back: disabled, streamed with
// a level, and not a slab. The table is fixed, and a loot sweep asks for
// every point it has, so the name tests are made once.
const std::vector<FVector>& DisabledStreamedPlaces()
{
    static const std::vector<FVector> Places = [] {
        std::vector<FVector> Result;
        for (const ZorvDynamicFoundations::FFoundation& Row : ZorvDynamicFoundations::Rows())
            if (!Row.Enabled && Row.Level && !ZorvDynamicFoundations::IsSlab(Row.Name))
                Result.push_back(FVector{Row.X, Row.Y, Row.Z});
        return Result;
    }();
    return Places;
}

} // namespace

std::span<const FVector> ZorvDynamicFoundations::DisabledPlaces(const UWorld& World)
{
    if (World.Options[MapSettings::StreamDisabledFoundations]) return {};
    return DisabledStreamedPlaces();
}

bool ZorvDynamicFoundations::InAny(std::span<const FVector> Places, float X, float Y, float Z)
{
    for (const FVector& Place : Places)
    {
        const float DX = X - Place.X;
        const float DY = Y - Place.Y;
        if (DX * DX + DY * DY <= 49000000.0f && std::fabs(Z - Place.Z) <= 4000.0f) return true;
    }
    return false;
}

bool ZorvDynamicFoundations::InDisabledFoundation(UWorld& World, float X, float Y, float Z)
{
    return InAny(DisabledPlaces(World), X, Y, Z);
}

} // namespace vorel
