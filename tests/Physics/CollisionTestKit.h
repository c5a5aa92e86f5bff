#pragma once

#include "Core/Vector.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <stdlib.h>

namespace vorel::test
{

// A fresh folder under the system's temporary folder, removed with its content.
class FCollisionTempFolder
{
public:
    FCollisionTempFolder()
    {
        std::string Pattern = (std::filesystem::temp_directory_path() / "vorel-collision-XXXXXX").string();
        if (!mkdtemp(Pattern.data())) throw std::runtime_error("mkdtemp failed");
        Path = Pattern;
    }
    ~FCollisionTempFolder()
    {
        std::error_code Ignored;
        std::filesystem::remove_all(Path, Ignored);
    }
    FCollisionTempFolder(const FCollisionTempFolder&) = delete;
    FCollisionTempFolder& operator=(const FCollisionTempFolder&) = delete;

    std::string Write(const std::string& Relative, std::span<const uint8_t> Bytes) const
    {
        const std::string File = In(Relative);
        std::ofstream(File, std::ios::binary).write(reinterpret_cast<const char*>(Bytes.data()), std::streamsize(Bytes.size()));
        return File;
    }
    std::string WriteText(const std::string& Relative, std::string_view Text) const
    {
        const std::string File = In(Relative);
        std::ofstream(File, std::ios::binary) << Text;
        return File;
    }
    std::string In(const std::string& Relative) const
    {
        const std::filesystem::path File = std::filesystem::path(Path) / Relative;
        std::filesystem::create_directories(File.parent_path());
        return File.string();
    }

    std::string Path;
};

// Little-endian bake bytes, built field by field.
class FBakeBytesBuilder
{
public:
    FBakeBytesBuilder& Magic(std::string_view Four)
    {
        Bytes.insert(Bytes.end(), Four.begin(), Four.end());
        return *this;
    }
    FBakeBytesBuilder& Int(int32_t Value)
    {
        for (int Shift = 0; Shift < 32; Shift += 8) Bytes.push_back(uint8_t(uint32_t(Value) >> Shift));
        return *this;
    }
    FBakeBytesBuilder& Float(float Value)
    {
        int32_t Bits;
        std::memcpy(&Bits, &Value, 4);
        return Int(Bits);
    }
    FBakeBytesBuilder& Vector(const FVector& V) { return Float(V.X).Float(V.Y).Float(V.Z); }
    FBakeBytesBuilder& Floats(std::span<const float> Values)
    {
        for (const float Value : Values) Float(Value);
        return *this;
    }
    // Translation, quaternion (x, y, z, w) and scale: the 40 bytes after an instance's index.
    FBakeBytesBuilder& Transform(const FVector& T, std::array<float, 4> Q = {0, 0, 0, 1}, const FVector& S = {1, 1, 1})
    {
        return Vector(T).Floats(Q).Vector(S);
    }

    std::vector<uint8_t> Bytes;
};

// The six planes (nx, ny, nz, d) of an axis-aligned box, +X first.
inline std::vector<float> BoxPlanes(const FVector& Min, const FVector& Max)
{
    return {1, 0, 0, Max.X, -1, 0, 0, -Min.X, 0, 1, 0, Max.Y, 0, -1, 0, -Min.Y, 0, 0, 1, Max.Z, 0, 0, -1, -Min.Z};
}

// A hull bake built shape by shape: each shape one box hull (or none), with
// optional exact elements when the bake is "THMX".
class FHullBakeBuilder
{
public:
    struct FShape
    {
        FVector Min;
        FVector Max;
        std::vector<std::vector<float>> Hulls;
        std::vector<std::array<float, 4>> Spheres;
        std::vector<std::array<float, 7>> Capsules;
    };
    struct FInstance
    {
        int32_t Shape = 0;
        FVector Translation;
        std::array<float, 4> Rotation{0, 0, 0, 1};
        FVector Scale{1, 1, 1};
    };

    explicit FHullBakeBuilder(bool bInExact = true) : bExact(bInExact) {}

    int32_t Box(const FVector& Min, const FVector& Max)
    {
        Shapes.push_back({Min, Max, {BoxPlanes(Min, Max)}, {}, {}});
        return int32_t(Shapes.size()) - 1;
    }
    int32_t Shape(FShape Record)
    {
        Shapes.push_back(std::move(Record));
        return int32_t(Shapes.size()) - 1;
    }
    FHullBakeBuilder& Place(int32_t Shape, const FVector& Translation, std::array<float, 4> Rotation = {0, 0, 0, 1},
                            const FVector& Scale = {1, 1, 1})
    {
        Instances.push_back({Shape, Translation, Rotation, Scale});
        return *this;
    }

    std::vector<uint8_t> Bytes() const
    {
        FBakeBytesBuilder Out;
        Out.Magic(bExact ? "THMX" : "THMH").Int(int32_t(Shapes.size()));
        for (const FShape& S : Shapes)
        {
            Out.Vector(S.Min).Vector(S.Max).Int(int32_t(S.Hulls.size()));
            for (const std::vector<float>& Planes : S.Hulls) Out.Int(int32_t(Planes.size() / 4)).Floats(Planes);
            if (!bExact) continue;
            Out.Int(int32_t(S.Spheres.size()));
            for (const auto& Sphere : S.Spheres) Out.Floats(Sphere);
            Out.Int(int32_t(S.Capsules.size()));
            for (const auto& Capsule : S.Capsules) Out.Floats(Capsule);
        }
        Out.Int(int32_t(Instances.size()));
        for (const FInstance& I : Instances) Out.Int(I.Shape).Transform(I.Translation, I.Rotation, I.Scale);
        return Out.Bytes;
    }

    bool bExact;
    std::vector<FShape> Shapes;
    std::vector<FInstance> Instances;
};

// A triangle-mesh bake ("THMT") built mesh by mesh.
class FTriangleBakeBuilder
{
public:
    int32_t Mesh(std::vector<FVector> Vertices, std::vector<int32_t> Indices)
    {
        Meshes.push_back({std::move(Vertices), std::move(Indices)});
        return int32_t(Meshes.size()) - 1;
    }
    FTriangleBakeBuilder& Place(int32_t Mesh, const FVector& Translation, std::array<float, 4> Rotation = {0, 0, 0, 1},
                                const FVector& Scale = {1, 1, 1})
    {
        Instances.push_back({Mesh, Translation, Rotation, Scale});
        return *this;
    }
    // One triangle, placed once at the origin.
    static FTriangleBakeBuilder Single(const FVector& A, const FVector& B, const FVector& C)
    {
        FTriangleBakeBuilder Bake;
        Bake.Place(Bake.Mesh({A, B, C}, {0, 1, 2}), {0, 0, 0});
        return Bake;
    }

    std::vector<uint8_t> Bytes() const
    {
        FBakeBytesBuilder Out;
        Out.Magic("THMT").Int(int32_t(Meshes.size()));
        for (const auto& [Vertices, Indices] : Meshes)
        {
            Out.Int(int32_t(Vertices.size()));
            for (const FVector& V : Vertices) Out.Vector(V);
            Out.Int(int32_t(Indices.size()));
            for (const int32_t Index : Indices) Out.Int(Index);
        }
        Out.Int(int32_t(Instances.size()));
        for (const auto& I : Instances) Out.Int(I.Mesh).Transform(I.Translation, I.Rotation, I.Scale);
        return Out.Bytes;
    }

    struct FMesh
    {
        std::vector<FVector> Vertices;
        std::vector<int32_t> Indices;
    };
    struct FInstance
    {
        int32_t Mesh = 0;
        FVector Translation;
        std::array<float, 4> Rotation{0, 0, 0, 1};
        FVector Scale{1, 1, 1};
    };
    std::vector<FMesh> Meshes;
    std::vector<FInstance> Instances;
};

} // namespace vorel::test
