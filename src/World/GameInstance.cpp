#include "World/GameInstance.h"

#include "Core/ClassArray.h"
#include "Core/Object.h"
#include "GameModes/GameModeBase.h"
#include "World/ActorSpawnParameters.h"
#include "World/World.h"

namespace vorel
{

AGameModeBase* UGameInstance::CreateGameModeForURL(const FUrl&, UWorld& World)
{
    FActorSpawnParameters Params;
    Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
    Params.ObjectFlags = static_cast<uint32_t>(EObjectFlags::Transient);
    return World.SpawnActor<AGameModeBase>(GUClassArray::StaticClass<AGameModeBase>(), Params);
}

} // namespace vorel
