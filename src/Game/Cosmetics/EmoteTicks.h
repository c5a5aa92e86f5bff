#pragma once

// stand-in: subsystem 19 (cosmetics and emotes)

// The per-tick entry point of the server-side emotes, empty until their code
// lands, in the place the world tick keeps for it; no emote runs yet, so
// none is ever stopped.

#include <string_view>

namespace vorel
{

class AController;
class UWorld;

struct ZorvEmoteSystem
{
    static void Tick(UWorld&, float) {}
    static void StopEmote(AController&, std::string_view) {}
};

} // namespace vorel
