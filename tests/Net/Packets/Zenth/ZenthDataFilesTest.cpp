#include "Net/Packets/Zenth/ZenthDataFiles.h"
#include "Net/Packets/Zenth/ZenthErrors.h"

#include "Core/Log.h"
#include "ZenthCompactState.h"
#include "ZenthTestModels.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <unistd.h>

namespace vorel
{
namespace
{

namespace fs = std::filesystem;

void WriteBytes(const fs::path& Path, const std::vector<uint8_t>& Bytes)
{
    std::FILE* File = std::fopen(Path.c_str(), "wb");
    ASSERT_NE(File, nullptr);
    std::fwrite(Bytes.data(), 1, Bytes.size(), File);
    std::fclose(File);
}

std::vector<uint8_t> Brotli(const std::vector<uint8_t>& Bytes)
{
    size_t Size = BrotliEncoderMaxCompressedSize(Bytes.size()) + 16;
    std::vector<uint8_t> Out(Size);
    BrotliEncoderCompress(1, 22, BROTLI_MODE_GENERIC, Bytes.size(), Bytes.data(), &Size, Out.data());
    Out.resize(Size);
    return Out;
}

void PutU32(std::vector<uint8_t>& File, size_t Offset, uint32_t Value)
{
    for (int I = 0; I < 4; ++I) File[Offset + static_cast<size_t>(I)] = static_cast<uint8_t>(Value >> (8 * I));
}

class ZenthDataFilesTest : public ::testing::Test
{
public:
    ZenthDataFilesTest()
    {
        Folder = fs::temp_directory_path() / ("zenth-data-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(Folder);
        Dictionary = std::vector<uint8_t>(1000);
        for (size_t I = 0; I < Dictionary.size(); ++I) Dictionary[I] = static_cast<uint8_t>(I * 31 + I / 7);
        Frequencies = ZenthTest::FlatFrequencies();
        Compacted = ZenthCompactState::Compact(Frequencies);
        State = ZenthCompactState::MakeState(Frequencies);
    }
    ~ZenthDataFilesTest() override { fs::remove_all(Folder); }

    std::vector<uint8_t> GoodFile(uint32_t StateVersion = 1) const
    {
        return ZenthDataFiles::MakeRawDictionaryFile(1, StateVersion, 11, Dictionary, Compacted);
    }
    void WriteModel(const std::string& Name, const std::vector<uint8_t>& File, const std::vector<uint8_t>& StateBytes)
    {
        WriteBytes(Folder / (Name + ".raw.udic"), File);
        WriteBytes(Folder / (Name + ".state.br"), Brotli(StateBytes));
    }

    // The type and message of what Load throws.
    template <typename FLoad>
    static std::pair<std::string, std::string> Failure(FLoad&& Load)
    {
        try
        {
            Load();
        }
        catch (const std::exception& Error)
        {
            return {ZenthErrorTypeName(Error), Error.what()};
        }
        return {"none", ""};
    }

    fs::path Folder;
    std::vector<uint8_t> Dictionary, Compacted, State;
    FZenthFrequencyTables Frequencies;
};

TEST_F(ZenthDataFilesTest, HeaderRoundTrips)
{
    const std::vector<uint8_t> File = GoodFile(7);
    const FZenthDictionaryFileHeader Header = ZenthDataFiles::ReadHeader(File);
    FZenthDictionaryFileHeader Expected;
    Expected.DictionaryVersion = 1;
    Expected.StateVersion = 7;
    Expected.HashTableBits = 11;
    Expected.Dictionary = {40, 1000, 1000};
    Expected.State = {1040, static_cast<uint32_t>(Compacted.size()), static_cast<uint32_t>(Compacted.size())};
    EXPECT_EQ(Header, Expected) << Header.ToString();
    EXPECT_EQ(ZenthTest::ToHex(File.data(), 16), "D4AC1B1B01000000070000000B000000");
}

TEST_F(ZenthDataFilesTest, ManagedModelLoadsDictionaryBitsAndState)
{
    WriteModel("M", GoodFile(), State);
    const auto Model = ZenthDataFiles::LoadManagedModel(Folder, "M");
    EXPECT_EQ(Model->GetHashTableBits(), 11);
    EXPECT_TRUE(std::equal(Dictionary.begin(), Dictionary.end(), Model->GetDictionary().begin(),
                           Model->GetDictionary().end()));
    EXPECT_TRUE(std::equal(State.begin(), State.end(), Model->GetState().begin(), Model->GetState().end()));
}

TEST_F(ZenthDataFilesTest, ManagedModelFailures)
{
    const std::string Raw = (Folder / "M.raw.udic").string();
    const std::string StatePath = (Folder / "M.state.br").string();
    struct FCase
    {
        const char* What;
        std::function<void(ZenthDataFilesTest&)> Damage;
        std::string Type;
        std::string Message; // empty: not checked
    };
    std::vector<uint8_t> Longer(State);
    Longer.push_back(0);
    const std::vector<FCase> Cases = {
        {"missing file", [](ZenthDataFilesTest& T) { fs::remove(T.Folder / "M.raw.udic"); },
         "std::filesystem::filesystem_error", ""},
        {"short file", [](ZenthDataFilesTest& T) { WriteBytes(T.Folder / "M.raw.udic", std::vector<uint8_t>(27, 0)); },
         "std::out_of_range", ""},
        {"bad magic",
         [](ZenthDataFilesTest& T)
         {
             auto F = T.GoodFile();
             F[0] ^= 1;
             WriteBytes(T.Folder / "M.raw.udic", F);
         },
         "ZenthInvalidDataException", "Bad Zenth dictionary magic in " + Raw},
        {"compressed dictionary",
         [](ZenthDataFilesTest& T)
         {
             auto F = T.GoodFile();
             PutU32(F, 20, 900);
             WriteBytes(T.Folder / "M.raw.udic", F);
         },
         "ZenthInvalidDataException", Raw + " is LZ-compressed; the managed coder needs the raw copy"},
        {"dictionary past the end",
         [](ZenthDataFilesTest& T)
         {
             auto F = T.GoodFile();
             PutU32(F, 16, static_cast<uint32_t>(F.size()) - 10);
             WriteBytes(T.Folder / "M.raw.udic", F);
         },
         "std::out_of_range", ""},
        {"missing state", [](ZenthDataFilesTest& T) { fs::remove(T.Folder / "M.state.br"); },
         "std::filesystem::filesystem_error", ""},
        {"short state",
         [](ZenthDataFilesTest& T)
         {
             WriteBytes(T.Folder / "M.state.br",
                        Brotli(std::vector<uint8_t>(T.State.begin(), T.State.end() - 1)));
         },
         "ZenthEndOfStreamException", ""},
        {"long state", [Longer](ZenthDataFilesTest& T) { WriteBytes(T.Folder / "M.state.br", Brotli(Longer)); },
         "ZenthInvalidDataException", StatePath + " is longer than one state"},
        {"not brotli",
         [](ZenthDataFilesTest& T) { WriteBytes(T.Folder / "M.state.br", std::vector<uint8_t>(100, 0xFF)); },
         "ZenthInvalidDataException", ""},
        {"too many hash-table bits",
         [](ZenthDataFilesTest& T)
         {
             auto F = T.GoodFile();
             PutU32(F, 12, 40);
             WriteBytes(T.Folder / "M.raw.udic", F);
         },
         "std::invalid_argument", ""},
    };
    for (const FCase& C : Cases)
    {
        WriteModel("M", GoodFile(), State);
        C.Damage(*this);
        const auto [Type, Message] = Failure([this] { ZenthDataFiles::LoadManagedModel(Folder, "M"); });
        EXPECT_EQ(Type, C.Type) << C.What << ": " << Message;
        if (!C.Message.empty())
        {
            EXPECT_EQ(Message, C.Message) << C.What;
        }
    }
}

class ZenthNativeDataFiles : public ZenthDataFilesTest
{
protected:
    const ZenthNativeLibrary& Library = ZenthNativeLibrary::Load(ZenthNativeLibrary::ProgramFolder());
};

TEST_F(ZenthNativeDataFiles, NativeLoadFailures)
{
    const std::string Raw = (Folder / "N.raw.udic").string();
    auto Damaged = [this](size_t Offset, uint32_t Value)
    {
        auto F = GoodFile();
        PutU32(F, Offset, Value);
        return F;
    };
    std::vector<uint8_t> ShortHeader = GoodFile();
    ShortHeader.resize(20);
    struct FCase
    {
        const char* What;
        std::vector<uint8_t> File;
        std::string Type;
        std::string Message;
    };
    const std::vector<FCase> Cases = {
        {"bad magic", Damaged(0, 0x12345678), "ZenthInvalidDataException",
         "Bad Zenth dictionary magic in " + Raw + ": 0x12345678"},
        {"compressed state section", Damaged(32, 10), "ZenthInvalidDataException",
         Raw + " is ZenthLZ-compressed and only 10.40's Windows qv2core can decompress it - ship N.raw.udic "
               "(VorelDev/zenthqze/make_raw_udic.py)"},
        {"state section past the end", Damaged(28, 5000), "std::out_of_range", ""},
        {"rejected version", GoodFile(3), "ZenthInvalidDataException",
         "ZenthNetwork1UDP_State_Uncompact_ForVersion(3) rejected " + Raw},
        {"too many hash-table bits", Damaged(12, 40), "ZenthInvalidDataException", ""},
        {"short header", ShortHeader, "std::out_of_range", ""},
    };
    for (const FCase& C : Cases)
    {
        WriteBytes(Folder / "N.raw.udic", C.File);
        const auto [Type, Message] = Failure([this] { ZenthDataFiles::LoadDictionary(Library, Folder, "N"); });
        EXPECT_EQ(Type, C.Type) << C.What << ": " << Message;
        if (!C.Message.empty())
        {
            EXPECT_EQ(Message, C.Message) << C.What;
        }
    }
}

TEST_F(ZenthNativeDataFiles, NativeFallsBackToTheUdicFile)
{
    WriteBytes(Folder / "N.udic", GoodFile());
    FLogCapture Capture;
    const ZenthDictionary D = ZenthDataFiles::LoadDictionary(Library, Folder, "N");
    EXPECT_NE(D.State, nullptr);
    EXPECT_TRUE(Capture.Contains(
        "ZenthHandlerComponent: loaded N.udic (dictionary=1000 bytes, hashTableBits=11, state v1 via Uncompact_ForVersion)"))
        << Capture.Text();
    fs::remove(Folder / "N.udic");
    EXPECT_EQ(Failure([this] { ZenthDataFiles::LoadDictionary(Library, Folder, "N"); }).first,
              "std::filesystem::filesystem_error");
}

TEST(ZenthNativeLibrary, MissingLibraryIsReportedByType)
{
    const fs::path Empty = fs::temp_directory_path() / "zenth-no-library-here";
    // The system search may not find the stand-in either (it is not installed).
    try
    {
        const ZenthNativeLibrary& L = ZenthNativeLibrary::Load(Empty);
        EXPECT_NE(L.GetPath().find("libqv2net"), std::string::npos);
    }
    catch (const ZenthLibraryNotFoundException& Error)
    {
        EXPECT_NE(std::string(Error.what()).find("Unable to load the Zenth network library"), std::string::npos);
    }
    EXPECT_THROW(ZenthNativeLibrary::LoadFile(Empty / "libnothing.so"), ZenthLibraryNotFoundException);
}

TEST(ZenthNativeLibrary, PlatformIdentifierNamesSystemAndProcessor)
{
    const std::string Id = ZenthNativeLibrary::PlatformIdentifier();
    EXPECT_TRUE(Id == "linux-x64" || Id == "linux-arm64") << Id;
}

} // namespace
} // namespace vorel
