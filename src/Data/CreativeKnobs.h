#pragma once

#include "Core/TransparentStringHash.h"

#include <cstddef>
#include <string_view>
#include <unordered_map>

namespace vorel
{

class AActor;

// The device option table: turns the choice labels that clients store for a
// creative device's options ("1second", "Infinite", "On") into the value
// texts the server works with ("1.0", "-1", "1"), and names each device
// class's option defaults. Content built once per process from the rows of
// Data/CreativeKnobRows.h on first use; shared by every world and only read
// afterwards, from any thread, without locks.
//
// Every key at every level compares without regard to ASCII case. A key
// that repeats within one dictionary replaces the earlier value and keeps
// the spelling first written.
class ZorvCreativeKnobs
{
public:
    // Texts view the compiled-in rows, which live for the process.
    using FChoiceMap = std::unordered_map<std::string_view, std::string_view, FCaseFoldHash, FCaseFoldEqual>;
    // Option name -> default value text.
    using FDefaults = std::unordered_map<std::string_view, std::string_view, FCaseFoldHash, FCaseFoldEqual>;

    struct FList
    {
        std::string_view Name;
        // The list's own options.
        std::unordered_map<std::string_view, FChoiceMap, FCaseFoldHash, FCaseFoldEqual> Options;
        // What a lookup for a class of the list answers from: its own option
        // maps, and the fallback's maps of the options it lacks. A list entry
        // hides the fallback even where it lacks the label, and merging the
        // fallback in here keeps every lookup to three probes.
        std::unordered_map<std::string_view, const FChoiceMap*, FCaseFoldHash, FCaseFoldEqual> Resolved;
    };

    // The five dictionaries.
    struct FTables
    {
        std::unordered_map<std::string_view, const FList*, FCaseFoldHash, FCaseFoldEqual> ClassLists;
        std::unordered_map<std::string_view, FList, FCaseFoldHash, FCaseFoldEqual> ListChoices;
        std::unordered_map<std::string_view, FChoiceMap, FCaseFoldHash, FCaseFoldEqual> FallbackChoices;
        std::unordered_map<std::string_view, FDefaults, FCaseFoldHash, FCaseFoldEqual> ListDefaults;
        std::unordered_map<std::string_view, FChoiceMap, FCaseFoldHash, FCaseFoldEqual> ScopedChoices;
    };
    static const FTables& Tables();

    // The value text of a stored option text: the label's value in the
    // option's map of the class's list (the fallback map when the list lacks
    // the option, or the class has no list), else the stored text itself.
    // The answer views either the table or Stored. At most three hash
    // probes; nothing allocated.
    static std::string_view Stored(std::string_view ClassShortName, std::string_view Option, std::string_view Stored);
    // The same for the actor's class (the empty short name without a path).
    static std::string_view Stored(const AActor& Actor, std::string_view Option, std::string_view Stored);
    // The value of an island setting stored under a scoped key, else the
    // stored text itself.
    static std::string_view StoredScoped(std::string_view ScopedKey, std::string_view Stored);
    // The option defaults of the actor's list, or null (no class, a class
    // outside the table, a list without defaults).
    static const FDefaults* DefaultsFor(const AActor& Actor);

    // The text after the last "." of the class path; the whole path without
    // one; empty without a class or a path.
    static std::string_view ClassShortName(const AActor& Actor);
};

} // namespace vorel
