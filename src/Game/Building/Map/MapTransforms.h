#pragma once

#include "Core/TransparentStringHash.h"
#include "Core/Vector.h"
#include "Physics/LoadOnce.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vorel
{

// The world transforms of the components placed in the map's levels, from
// the offline transform bake, read once per process: which baked placement a
// hit component near a hit point is, and a world point or normal in that
// placement's frame (the vehicle tow hook's question).
struct ZorvMapTransforms
{
    // How a world point is taken into a placement's frame.
    enum class ELocalMode : uint8_t
    {
        Scale,
        NoScale,
        Body,
        BodyScale,
        Swap,
        SwapScale,
        NegX,
        Cycle,
        Physx,
    };

    struct FPlacement
    {
        float Tx = 0.0f, Ty = 0.0f, Tz = 0.0f;
        float Qx = 0.0f, Qy = 0.0f, Qz = 0.0f, Qw = 0.0f;
        float Sx = 0.0f, Sy = 0.0f, Sz = 0.0f;

        FVector Translation() const { return {Tx, Ty, Tz}; }
        FVector InverseTransformPosition(const FVector& Point, ELocalMode Mode, bool bAxisChange) const;
        FVector InverseTransformNormal(const FVector& Normal, ELocalMode Mode, bool bAxisChange) const;
        FVector PhysxLocal(const FVector& Point, int32_t Permutation, float HeightOffset) const;
        FVector PhysxNormal(const FVector& Normal, int32_t Permutation) const;
        // The vector turned by the inverse of the rotation.
        std::array<float, 3> Unrotate(float X, float Y, float Z) const;

        // Member-wise; two NaNs count as equal.
        bool operator==(const FPlacement& Other) const;
        std::string ToString() const;
    };

    // Scale, NoScale, Body, BodyScale, Swap, SwapScale, NegX: for a caller
    // that tries the modes in turn.
    static constexpr std::array<ELocalMode, 7> CycleModes{ELocalMode::Scale, ELocalMode::NoScale, ELocalMode::Body,
                                                          ELocalMode::BodyScale, ELocalMode::Swap,
                                                          ELocalMode::SwapScale, ELocalMode::NegX};
    // Every ordering of the three axes.
    static constexpr std::array<std::array<int32_t, 3>, 6> AxisPermutations{
        {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}}};

    class FState;
    static FState& Process();

    static void Load();
    // The placement of the hit component nearest the hit; false with the
    // reason otherwise.
    static bool TryFind(std::string_view Path, const FVector& Hit, FPlacement& Out, std::string& Reason);
    static ELocalMode ModeFrom(const std::string* Word);
};

std::string_view ToString(ZorvMapTransforms::ELocalMode Mode);

// The loaded table of one transform bake; a test builds its own over its own file.
class ZorvMapTransforms::FState
{
public:
    using FTable = std::unordered_map<std::string, std::vector<FPlacement>, FCaseFoldHash, FCaseFoldEqual>;

    explicit FState(std::vector<std::string> Candidates);
    static std::vector<std::string> CandidatesFor(const std::string* Setting, std::string_view ProgramFolder);

    void Load();
    bool TryFind(std::string_view Path, const FVector& Hit, FPlacement& Out, std::string& Reason);
    // Null until a bake loaded.
    const FTable* Table();
    const std::vector<std::string>& Candidates() const { return CandidatePaths; }

private:
    void ReadOnce();

    const std::vector<std::string> CandidatePaths;
    FLoadOnce Once;
    std::unique_ptr<const FTable> Loaded;
};

} // namespace vorel
