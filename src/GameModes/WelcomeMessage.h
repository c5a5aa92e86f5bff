#pragma once

#include "Core/WeakObjectPtr.h"
#include "World/WorldSubsystem.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vorel
{

class APlayerController;
class UWorld;

// Resends the operator's WELCOME_MESSAGE a few times after the first copy,
// because a client whose interface is not up yet drops it. Each resend goes
// through two different client calls, marked with the path they took.
class ZorvWelcomeMessage
{
public:
    struct FEntry
    {
        TWeakObjectPtr<APlayerController> Controller;
        float Due = 0.0f;
        int32_t ResendsLeft = 0;
    };
    struct FWelcomeState : FWorldSubsystem
    {
        std::vector<FEntry> Entries;
        float Interval = 6.0f;
        int32_t Repeats = 3;
        void Initialize() override;
        // WELCOME_MESSAGE when set and not empty.
        std::optional<std::string> Text() const;
    };

    static void Schedule(APlayerController& Controller, float Now);
    static void Tick(UWorld& World, float Now);
};

} // namespace vorel
