#pragma once

namespace vorel
{

class UWorld;

// The base of every per-world feature state: what a feature keeps for one
// match lives in one of these, handed out by UWorld::GetSubsystem<T>(). A
// subclass must be constructible without arguments; Initialize runs once,
// right after creation, with World already set. Destructors run when the
// world is disposed, newest first, and must join any thread they started.
class FWorldSubsystem
{
public:
    FWorldSubsystem() = default;
    FWorldSubsystem(const FWorldSubsystem&) = delete;
    FWorldSubsystem& operator=(const FWorldSubsystem&) = delete;
    virtual ~FWorldSubsystem();

    virtual void Initialize();

    UWorld* World = nullptr;
};

} // namespace vorel
