// Untrusted surface: the settings file, read at start-up from a path the
// environment may choose - the JSON reader with comments and trailing commas
// (numbers kept as text, a nesting limit, a NUL byte inside, a byte-order
// mark), the flat NAME: value form, the merge with the preset the file's
// MODE names, and the typed getters (integer, float, flag, the two switch
// forms) over every key the file gave.
//
// Input: the whole file. It is written to an in-memory file and read by its
// /proc/self/fd path, as the server reads its file.

#include "Core/ErederIzuravi.h"
#include "Core/Log.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace vorel::fuzz
{
namespace
{

int GSettingsFile = -1;
std::string GSettingsPath;
// What the getters returned, kept so that no read is optimised away.
volatile int64_t GSettingsSink = 0;

} // namespace
} // namespace vorel::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    using namespace vorel;
    Log::SetSilenced(true);
    fuzz::GSettingsFile = memfd_create("beacon.jsonc", MFD_CLOEXEC);
    if (fuzz::GSettingsFile < 0)
    {
        std::perror("SettingsParserFuzz: memfd_create");
        std::abort();
    }
    fuzz::GSettingsPath = "/proc/self/fd/" + std::to_string(fuzz::GSettingsFile);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    using namespace vorel;
    const int File = fuzz::GSettingsFile;
    if (ftruncate(File, 0) != 0 || pwrite(File, Data, Size, 0) != static_cast<ssize_t>(Size))
    {
        std::perror("SettingsParserFuzz: writing the in-memory file");
        std::abort();
    }

    const FSettingPairs Pairs = RErederIzuravi::ReadFile(fuzz::GSettingsPath);
    const RErederIzuravi Settings = RErederIzuravi::FromSources(Pairs, std::nullopt, {});
    int64_t Sum = 0;
    for (const auto& [Key, Value] : Pairs)
    {
        Sum += Settings.Int(Key, 7);
        const float Number = Settings.Float(Key, 0.5f);
        Sum += std::isnan(Number) ? 1 : 0;
        Sum += Settings.Flag(Key, true) + Settings.IsOnUnlessZero(Key) + Settings.IsOnOnlyIfOne(Key);
    }
    fuzz::GSettingsSink = Sum;
    return 0;
}
