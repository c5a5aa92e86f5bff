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
    FBakeBytesBuilder& UInt16(uint16_t Value)
    {
        Bytes.push_back(uint8_t(Value));
        Bytes.push_back(uint8_t(Value >> 8));
        return *this;
    }
    FBakeBytesBuilder& Int16(int16_t Value) { return UInt16(uint16_t(Value)); }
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

// A landscape bake ("THLC") built component by component.
class FLandscapeBakeBuilder
{
public:
    struct FComponent
    {
        FVector Location;
        std::array<float, 4> Rotation{0, 0, 0, 1};
        FVector Scale{100, 100, 1};
        int32_t Size = 0;
        // Size × Size raw heights, row-major; 32768 is height 0.
        std::vector<uint16_t> Raw;
    };

    // A flat square of Size × Size vertices at local height Height (whole
    // steps of 1/128).
    FLandscapeBakeBuilder& Flat(const FVector& Location, int32_t Size, float Quad = 100.0f, float Height = 0.0f)
    {
        Components.push_back({Location, {0, 0, 0, 1}, {Quad, Quad, 1}, Size,
                              std::vector<uint16_t>(size_t(Size) * size_t(Size), uint16_t(32768.0f + Height * 128.0f))});
        return *this;
    }
    FLandscapeBakeBuilder& Component(FComponent Record)
    {
        Components.push_back(std::move(Record));
        return *this;
    }

    std::vector<uint8_t> Bytes() const
    {
        FBakeBytesBuilder Out;
        Out.Magic("THLC").Int(int32_t(Components.size()));
        for (const FComponent& C : Components)
        {
            Out.Vector(C.Location).Floats(C.Rotation).Vector(C.Scale).Int(C.Size);
            for (const uint16_t Raw : C.Raw) Out.UInt16(Raw);
        }
        return Out.Bytes;
    }

    std::vector<FComponent> Components;
};

// A height grid ("THM1"): the header and the cells row by row.
struct FHeightGridBuilder
{
    float OriginX = 0.0f;
    float OriginY = 0.0f;
    float CellSize = 100.0f;
    int32_t Width = 0;
    int32_t Height = 0;
    std::vector<int16_t> Cells;

    static constexpr int16_t NoData = -32768;

    // Width × Height cells of one value.
    static FHeightGridBuilder Filled(int32_t Width, int32_t Height, int16_t Value, float CellSize = 100.0f)
    {
        return {0.0f, 0.0f, CellSize, Width, Height, std::vector<int16_t>(size_t(Width) * size_t(Height), Value)};
    }
    int16_t& At(int32_t Column, int32_t Row) { return Cells[size_t(Column) + size_t(Row) * size_t(Width)]; }

    std::vector<uint8_t> Bytes() const
    {
        FBakeBytesBuilder Out;
        Out.Magic("THM1").Float(OriginX).Float(OriginY).Float(CellSize).Int(Width).Int(Height);
        for (const int16_t Cell : Cells) Out.Int16(Cell);
        return Out.Bytes;
    }
};

// A wall-span bake ("THMW"): the header and the spans as given (the bake
// keeps them sorted by cell).
struct FWallBakeBuilder
{
    struct FSpan
    {
        int32_t Cell = 0;
        int16_t Low = 0;
        int16_t High = 0;
    };
    float OriginX = 0.0f;
    float OriginY = 0.0f;
    float CellSize = 100.0f;
    int32_t Width = 1;
    int32_t Height = 1;
    std::vector<FSpan> Spans;

    FWallBakeBuilder& Span(int32_t Column, int32_t Row, int16_t Low, int16_t High)
    {
        Spans.push_back({Column + Row * Width, Low, High});
        return *this;
    }
    std::vector<uint8_t> Bytes() const
    {
        FBakeBytesBuilder Out;
        Out.Magic("THMW").Float(OriginX).Float(OriginY).Float(CellSize).Int(Width).Int(Height).Int(int32_t(Spans.size()));
        for (const FSpan& Span : Spans) Out.Int(Span.Cell).Int16(Span.Low).Int16(Span.High);
        return Out.Bytes;
    }
};

// A complex-mesh bake ("THMC"): meshes, then one mesh index per hull
// instance of the map's hull bake (−1: none).
struct FComplexBakeBuilder
{
    struct FMesh
    {
        std::vector<FVector> Vertices;
        std::vector<int32_t> Indices;
    };
    std::vector<FMesh> Meshes;
    std::vector<int32_t> InstanceMesh;

    int32_t Mesh(std::vector<FVector> Vertices, std::vector<int32_t> Indices)
    {
        Meshes.push_back({std::move(Vertices), std::move(Indices)});
        return int32_t(Meshes.size()) - 1;
    }
    // The four walls of the box Min..Max, upright quads of two triangles each
    // (no floor, no roof), with a square opening of half edge Opening in the
    // middle of the −X wall; 0: no opening.
    int32_t Shell(const FVector& Min, const FVector& Max, float Opening = 0.0f)
    {
        std::vector<FVector> V;
        std::vector<int32_t> I;
        const auto Quad = [&](const FVector& A, const FVector& B, const FVector& C, const FVector& D) {
            const int32_t First = int32_t(V.size());
            V.insert(V.end(), {A, B, C, D});
            I.insert(I.end(), {First, First + 1, First + 2, First, First + 2, First + 3});
        };
        const float MidY = (Min.Y + Max.Y) * 0.5f;
        const float MidZ = (Min.Z + Max.Z) * 0.5f;
        if (Opening > 0.0f)
        {
            const float Y0 = MidY - Opening, Y1 = MidY + Opening, Z0 = MidZ - Opening, Z1 = MidZ + Opening;
            const float X = Min.X;
            Quad({X, Min.Y, Min.Z}, {X, Y0, Min.Z}, {X, Y0, Max.Z}, {X, Min.Y, Max.Z});
            Quad({X, Y1, Min.Z}, {X, Max.Y, Min.Z}, {X, Max.Y, Max.Z}, {X, Y1, Max.Z});
            Quad({X, Y0, Min.Z}, {X, Y1, Min.Z}, {X, Y1, Z0}, {X, Y0, Z0});
            Quad({X, Y0, Z1}, {X, Y1, Z1}, {X, Y1, Max.Z}, {X, Y0, Max.Z});
        }
        else
            Quad({Min.X, Min.Y, Min.Z}, {Min.X, Max.Y, Min.Z}, {Min.X, Max.Y, Max.Z}, {Min.X, Min.Y, Max.Z});
        Quad({Max.X, Min.Y, Min.Z}, {Max.X, Max.Y, Min.Z}, {Max.X, Max.Y, Max.Z}, {Max.X, Min.Y, Max.Z});
        Quad({Min.X, Min.Y, Min.Z}, {Max.X, Min.Y, Min.Z}, {Max.X, Min.Y, Max.Z}, {Min.X, Min.Y, Max.Z});
        Quad({Min.X, Max.Y, Min.Z}, {Max.X, Max.Y, Min.Z}, {Max.X, Max.Y, Max.Z}, {Min.X, Max.Y, Max.Z});
        return Mesh(std::move(V), std::move(I));
    }

    std::vector<uint8_t> Bytes() const
    {
        FBakeBytesBuilder Out;
        Out.Magic("THMC").Int(int32_t(Meshes.size()));
        for (const FMesh& M : Meshes)
        {
            Out.Int(int32_t(M.Vertices.size()));
            for (const FVector& V : M.Vertices) Out.Vector(V);
            Out.Int(int32_t(M.Indices.size()));
            for (const int32_t Index : M.Indices) Out.Int(Index);
        }
        Out.Int(int32_t(InstanceMesh.size()));
        for (const int32_t Mesh : InstanceMesh) Out.Int(Mesh);
        return Out.Bytes;
    }
};

} // namespace vorel::test
