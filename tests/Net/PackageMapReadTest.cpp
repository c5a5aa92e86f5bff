#include "Net/PackageMapClient.h"

#include "Core/ErederIzuravi.h"
#include "Core/Log.h"
#include "Core/String.h"
#include "Net/NetGuidCache.h"
#include "Net/NetTestObjects.h"
#include "Net/NetTestUtil.h"

#include <gtest/gtest.h>

namespace vorel
{
namespace
{

// Builds what a client would send.
struct FClientRef
{
    FBitWriter Writer{64, true, false};

    FClientRef& Packed(uint32_t Value)
    {
        Writer.SerializeIntPacked(Value);
        return *this;
    }
    FClientRef& Byte(uint8_t Value)
    {
        Writer.Serialize(&Value, 1);
        return *this;
    }
    FClientRef& Text(std::string_view Value)
    {
        FString::Serialize(Writer, Value);
        return *this;
    }
    FClientRef& Raw(std::string_view HexText)
    {
        const std::vector<uint8_t> Bytes = NetTest::Bytes(HexText);
        Writer.Serialize(Bytes.data(), static_cast<int64_t>(Bytes.size()));
        return *this;
    }
    // A GUID-1 reference whose path nests Outers outer references: Outers - 1
    // named outers and the null reference that ends the chain. Names run
    // from n0 (outermost) to the object's own.
    FClientRef& Nested(int32_t Outers)
    {
        for (int32_t I = 0; I < Outers; ++I) Packed(1).Byte(1);
        Packed(0);
        for (int32_t I = 0; I < Outers; ++I) Text("n" + std::to_string(I));
        return *this;
    }
};

struct FReadResult
{
    UObject* Object = nullptr;
    FNetworkGUID Guid;
    std::string Path;
    bool bError = false;
};

FReadResult Read(const UPackageMapClient* Map, const FBitWriter& Writer, int64_t CutBits = 0)
{
    std::vector<uint8_t> Data(Writer.GetData(), Writer.GetData() + Writer.GetNumBytes());
    Data.push_back(0); // a spare byte past the packet's bits, as a received buffer may have
    NetTest::FReaderOf In(Data, Writer.GetNumBits() - CutBits);
    FReadResult Result;
    EXPECT_NO_THROW(Result.Object = UPackageMapClient::ReadObjectRef(In.Reader, Map, Result.Guid, Result.Path));
    Result.bError = In.Reader.IsError;
    return Result;
}

TEST(PackageMapRead, MalformedReferencesSetTheReaderError)
{
    struct FCase
    {
        const char* What;
        FClientRef Ref;
        int64_t CutBits;
    };
    std::vector<FCase> Cases;
    Cases.push_back({"nothing at all", FClientRef{}, 0});
    Cases.push_back({"packed GUID cut short", std::move(FClientRef{}.Raw("81")), 0}); // continuation, no next byte
    Cases.push_back({"packed GUID past the packet's bits", std::move(FClientRef{}.Packed(6)), 1});
    Cases.push_back({"GUID 1 without flags", std::move(FClientRef{}.Packed(1)), 0});
    Cases.push_back({"outer missing", std::move(FClientRef{}.Packed(1).Byte(1)), 0});
    Cases.push_back({"name missing", std::move(FClientRef{}.Packed(1).Byte(1).Packed(0)), 0});
    Cases.push_back({"name too large", std::move(FClientRef{}.Packed(1).Byte(1).Packed(0).Raw("01 04 00 00 41")), 0});
    Cases.push_back({"name length corrupt", std::move(FClientRef{}.Packed(1).Byte(1).Packed(0).Raw("00 00 00 80")), 0});
    Cases.push_back({"name cut short", std::move(FClientRef{}.Packed(1).Byte(1).Packed(0).Raw("09 00 00 00 41 42")), 0});
    Cases.push_back({"checksum cut short", std::move(FClientRef{}.Packed(1).Byte(5).Packed(0).Text("A").Raw("01 02")), 0});
    Cases.push_back({"17 nested outers", std::move(FClientRef{}.Nested(17)), 0});
    Cases.push_back({"bad outer name", std::move(FClientRef{}.Packed(1).Byte(1).Packed(1).Byte(1).Packed(0).Raw("FF FF FF 7F")), 0});

    NetTest::FTestConnection Connection;
    FNetGUIDCache Cache(RErederIzuravi{});
    UPackageMapClient Map(&Connection, &Cache);
    FLogCapture Capture;
    for (FCase& Case : Cases)
    {
        const FReadResult Result = Read(&Map, Case.Ref.Writer, Case.CutBits);
        EXPECT_TRUE(Result.bError) << Case.What;
        EXPECT_EQ(Result.Object, nullptr) << Case.What;
    }
    EXPECT_EQ(Capture.CountOf("ReadObjectReference: recursion limit reached, refusing to follow the outer chain "
                              "further"),
              1u);
}

TEST(PackageMapRead, SixteenNestedOutersAreRead)
{
    FClientRef Ref;
    Ref.Nested(16);
    const FReadResult Result = Read(nullptr, Ref.Writer);
    EXPECT_FALSE(Result.bError);
    std::string Expected = "n0";
    for (int32_t I = 1; I < 16; ++I) Expected += ".n" + std::to_string(I);
    EXPECT_EQ(Result.Path, Expected);
    EXPECT_EQ(Result.Guid, FNetworkGUID(1));
    EXPECT_EQ(Result.Object, nullptr);
}

TEST(PackageMapRead, ResolvesKnownGuidsAndPaths)
{
    NetTest::FObjects Objects;
    NetTest::FTestConnection Connection;
    FNetGUIDCache Cache(RErederIzuravi{});
    UPackageMapClient Map(&Connection, &Cache);
    UObject* Package = Objects.Package("/Game/Maps/Arena");
    UObject* Level = Objects.Stable(Objects.Stable(Package, "Arena"), "PersistentLevel");
    UObject* Actor = Objects.Actor(Level, "Pawn");
    const FNetworkGUID ActorGuid = Cache.GetOrAssignNetGUID(Actor);

    {
        FClientRef Ref;
        Ref.Packed(ActorGuid.Value);
        const FReadResult Result = Read(&Map, Ref.Writer);
        EXPECT_EQ(Result.Object, Actor);
        EXPECT_TRUE(Result.Path.empty());
        EXPECT_EQ(Read(nullptr, Ref.Writer).Object, nullptr); // no package map: nothing to resolve with
    }
    {
        FClientRef Ref;
        Ref.Packed(40); // never assigned
        const FReadResult Result = Read(&Map, Ref.Writer);
        EXPECT_EQ(Result.Object, nullptr);
        EXPECT_FALSE(Result.bError);
    }
    {
        // A path under an outer the server knows by GUID.
        FClientRef Ref;
        Ref.Packed(1).Byte(1).Packed(Cache.GetNetGUID(Level).Value).Text("Wall_3");
        const FReadResult Result = Read(&Map, Ref.Writer);
        EXPECT_EQ(Result.Object, nullptr);
        EXPECT_FALSE(Result.bError);
        EXPECT_EQ(Result.Path, "/Game/Maps/Arena.Arena.PersistentLevel.Wall_3");
    }
    {
        // A whole path with a checksum, which is skipped.
        FClientRef Ref;
        Ref.Packed(1).Byte(5).Packed(1).Byte(1).Packed(0).Text("/Game/A").Text("B").Raw("DE AD BE EF");
        const FReadResult Result = Read(&Map, Ref.Writer);
        EXPECT_FALSE(Result.bError);
        EXPECT_EQ(Result.Path, "/Game/A.B");
    }
    EXPECT_EQ(UPackageMapClient::FullPathOf(Actor), "/Game/Maps/Arena.Arena.PersistentLevel.Pawn");
}

} // namespace
} // namespace vorel
