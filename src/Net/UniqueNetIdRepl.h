#pragma once

#include "Core/Name.h"

#include <string_view>

#include <cstdint>
#include <optional>
#include <string>

namespace vorel
{

class FArchive;
class FBitReader;
class FBitWriter;
class UPackageMap;

// A player's account id: the online service it belongs to and its text.
//
// The type is held as its text, read by the rules of a name (an empty text,
// or one that only names "None", is "None"), rather than as a name of the
// process's pool: a real client of any online service may bring a type this
// process has never seen, and the pool, which lives as long as the process,
// must not grow with what clients send. The text and the name it would make
// print, compare and travel alike.
struct FUniqueNetId
{
    std::string Type;
    std::string Contents;

    bool operator==(const FUniqueNetId& Other) const = default;
    std::string ToString() const;
};

// The first byte of a unique id's wire form.
namespace EUniqueIdEncodingFlags
{
inline constexpr uint8_t IsEncoded = 1;      // the contents travel as raw bytes
inline constexpr uint8_t IsEmpty = 2;        // no id follows (only with IsEncoded)
inline constexpr uint8_t TypeHashShift = 3;  // bits 3..7
inline constexpr uint8_t TypeHashMask = 31;
inline constexpr uint8_t TypeHashOther = 31; // the type name follows as text
} // namespace EUniqueIdEncodingFlags

// The replicated holder of a unique id, with its compact wire form: a flags
// byte, the type name, and the contents as raw bytes when they are
// lower-case hexadecimal text, else as FString.
class FUniqueNetIdRepl
{
public:
    // The type of a received id whose flags name no type.
    static constexpr const char* DefaultTypeName = "QTL";

    FUniqueNetIdRepl() = default;
    explicit FUniqueNetIdRepl(FUniqueNetId Id) : UniqueNetId(std::move(Id)) {}
    FUniqueNetIdRepl(std::string Type, std::string Contents)
        : UniqueNetId(FUniqueNetId{std::move(Type), std::move(Contents)})
    {
    }
    // An id of one of the server's own types.
    FUniqueNetIdRepl(const FName& Type, std::string Contents) : FUniqueNetIdRepl(Type.ToString(), std::move(Contents)) {}

    bool IsValid() const { return UniqueNetId.has_value(); }
    const std::optional<FUniqueNetId>& Get() const { return UniqueNetId; }

    // "INVALID", or the type name, ":" and the contents.
    std::string ToDebugString() const;
    std::string ToString() const { return "FUniqueNetIdRepl { " + ToDebugString() + " }"; }

    // Writes when the archive is saving (success = IsValid) and reads when it
    // is loading. The package map is not read.
    void NetSerialize(FArchive& Ar, UPackageMap* Map, bool& bOutSuccess);
    void NetSerializeSave(FBitWriter& Writer) const;
    // Reads an id; a malformed one leaves the id empty, sets the reader's
    // error flag where the data ran out or was refused (a type name that is
    // not printable text), and returns false.
    bool NetSerializeLoad(FBitReader& Reader);

    // NetSerialize on the given stream with the success flag dropped.
    static void Serialize(FArchive& Ar, FUniqueNetIdRepl& Id);

    static int32_t GetTypeHashFromEncoding(uint8_t Flags)
    {
        return (Flags >> EUniqueIdEncodingFlags::TypeHashShift) & EUniqueIdEncodingFlags::TypeHashMask;
    }

    // Whether contents go as raw bytes: even length, fewer than 255 bytes,
    // only digits and lower-case a to f. Empty contents count as encodable.
    static bool IsEncodable(const std::string& Contents);

    // A received type's text as the id holds it: "None" for a text that reads
    // as no name, else the text itself.
    static std::string TypeFromText(std::string_view Text);
    // Whether a received type name may be held: no control characters (it is
    // printed in log lines). Its length is bounded by the string's own limit.
    static bool IsPrintableTypeName(std::string_view Text);

    bool operator==(const FUniqueNetIdRepl& Other) const = default;

private:
    std::optional<FUniqueNetId> UniqueNetId;
};

} // namespace vorel
