#pragma once

#include <string>

namespace vorel
{

class APlayerController;
class UObject;

// The interact key (the controller's interaction component's one command):
// what the player interacted with, handed to the system that owns that kind
// of object.
class ZorvInteractionCommands
{
public:
    // The object as the interaction's lines name it: its class, and an
    // actor's name; a phrase for nothing.
    static std::string DescribeInteractTarget(const UObject* Object);
    // Where the interacting player looks: the camera's yaw, else the view of
    // its latest move, else its pawn's rotation; 0 without a pawn.
    static float InteractorYaw(const APlayerController& Controller);
};

} // namespace vorel
