#pragma once

#include "Core/Vector.h"
#include "Physics/BodyTransform.h"
#include "Physics/SweepHit.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorel
{

class FLandscapeCollisionState;

// The map's terrain for the exact physics: heightfield components baked into
// "THLC" files, each a square grid of heights placed by a location, a
// rotation and a scale. Sweeps walk only the quads under their footprint and
// test each as two triangles; a zero-radius probe straight down gives the
// ground height at a point. The map's landscape and the creative hub's load
// once per process, on first use; creative islands add and remove their own
// sets at an offset while the server runs.
//
// The state lives in one FLandscapeCollisionState; these static operations
// work on the process's instance. A test builds its own over its own files.
class FLandscapeCollision
{
public:
    // One heightfield component, immutable once read.
    class FField
    {
    public:
        // Size × Size local heights, row-major: the column runs along local X,
        // the row along local Y.
        std::vector<float> Heights;
        // Vertices per side (Size − 1 quads).
        int32_t Size = 0;
        // Where vertex (0, 0) at local height 0 stands (an island set's offset included).
        FVector Location;
        FBodyRotation Rotation;
        // X and Y: the spacing of the vertices; Z: world units per local height unit.
        FVector Scale{1.0f, 1.0f, 1.0f};
        // The conjugate of Rotation over its squared length; all zero when that
        // length is at most 1.1920929e-7.
        FBodyRotation InverseRotation{0.0f, 0.0f, 0.0f, 0.0f};
        FVector BoundsMin;
        FVector BoundsMax;

        // Derives InverseRotation, the two rotation matrices and the bounds.
        void Finish();

        // The world position of vertex (Column, Row).
        FVector Vertex(int32_t Column, int32_t Row) const;
        // A world point in grid units: X and Y over the vertex spacing.
        FVector ToGrid(const FVector& World) const;

        std::string ToString() const;

    private:
        // Row-major 3 × 3: v ↦ q ⊗ v ⊗ q⁻¹, and the same for the inverse
        // rotation.
        std::array<float, 9> Forward{};
        std::array<float, 9> Inverse{};
    };

    // The raw height 32768 is local height 0; 128 steps make one unit.
    static float LocalHeight(uint16_t Raw) { return (float(Raw) - 32768.0f) * 0.0078125f; }

    static FLandscapeCollisionState& Process();

    static void EnsureLoaded();
    // Improves the hit where the landscape is met earlier.
    static void SweepSphere(FSweepHit& Hit, float StartX, float StartY, float StartZ, float DeltaX, float DeltaY,
                            float DeltaZ, float Radius);
    // The landscape under (X, Y), not above Z.
    static std::optional<float> HeightAt(float X, float Y, float Z);
    // Adds, replaces or removes (absent path, no file, not THLC) one island's
    // set, every component moved by the offset. False when the bake could not
    // be read: the sets in force stay as they were.
    static bool SetDynamic(std::string_view Key, const std::optional<std::string>& Path, float OffsetX, float OffsetY,
                           float OffsetZ);
    // Counts the changes of the island sets (see WorldCollision::DynamicGeneration).
    static uint64_t DynamicGeneration();
    // The base components and every island set's.
    static int32_t ComponentCount();
};

} // namespace vorel
