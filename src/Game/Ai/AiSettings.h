#pragma once

#include "Core/Setting.h"

#include <cstdint>
#include <string>

namespace vorel::AiSettings
{

namespace Detail
{
// Text lower-cased in the invariant way (ASCII letters only).
inline std::string LowerInvariant(const std::string& Text)
{
    std::string Lower = Text;
    for (char& Letter : Lower)
        if (Letter >= 'A' && Letter <= 'Z') Letter = char(Letter - 'A' + 'a');
    return Lower;
}

// The fiend kinds RADURI_KINDS names, one bit each (fiend 1, ranged 2, brute
// 4) by plain substring tests of the lower-cased text: "brutes" names the
// brute, an empty value names none.
inline uint8_t ParseKinds(const TSetting<uint8_t>& Setting, const std::string* Text)
{
    if (Text == nullptr) return Setting.DefaultValue();
    const std::string Lower = LowerInvariant(*Text);
    return uint8_t((Lower.find("fiend") != std::string::npos ? 1 : 0) |
                   (Lower.find("ranged") != std::string::npos ? 2 : 0) |
                   (Lower.find("brute") != std::string::npos ? 4 : 0));
}

// 0 no leash, 2 a fiend that leaves the box dies, 1 (anything else, unset
// included) targets and steps kept inside the box.
inline uint8_t ParseLeash(const TSetting<uint8_t>&, const std::string* Text)
{
    if (Text == nullptr) return 1;
    const std::string Lower = LowerInvariant(*Text);
    if (Lower == "0") return 0;
    if (Lower == "kill") return 2;
    return 1;
}
} // namespace Detail

inline const FSwitchSetting Raduri{"RADURI", ESettingSwitch::OnUnlessZero, "the fiend encounters and their mutator"};
inline const FOptionalTextSetting PlaylistMutators{"PLAYLIST_MUTATORS",
                                                   "gameplay-mutator class paths, \",\"-separated, in place of the "
                                                   "playlist's built-in ones"};

// ---- Spawning and rifts ------------------------------------------------------------------

inline const FIntSetting RaduriRifts{"RADURI_RIFTS", 5,
                                     "rifts standing at once; below 1 none, and fiends spawn around the players"};
inline const FSwitchSetting RaduriRiftPreplace{"RADURI_RIFT_PREPLACE", ESettingSwitch::OnOnlyIfOne,
                                               "place the rifts once the bus flies, before anybody arrives"};
inline const FFloatSetting RaduriRiftInterval{"RADURI_RIFT_INTERVAL", 30.0f,
                                              "seconds between rift placements while players are there; at least 1"};
inline const FFloatSetting RaduriInterval{"RADURI_INTERVAL", 2.0f,
                                          "seconds between spawn waves; at least 0.25, so a wave never runs per tick"};
inline const FIntSetting RaduriMax{"RADURI_MAX", 35, "fiends in the zone at once, corpses included"};
inline const FIntSetting RaduriPerInterval{"RADURI_PER_INTERVAL", 10, "fiends one wave spawns at most"};
inline const FFloatSetting RaduriSpeed{"RADURI_SPEED", 0.0f, "chase speed of every kind when above 0"};
inline const TSetting<uint8_t> RaduriKinds{"RADURI_KINDS", "text", 7, "fiend,ranged,brute", &Detail::ParseKinds,
                                           "the kinds spawned, by name anywhere in the text, ignoring case"};
inline const FIntSetting RaduriRiftSites{"RADURI_RIFT_SITES", 10, "rift sites the survey keeps; at least 1"};
inline const FIntSetting RaduriRiftHealth{"RADURI_RIFT_HEALTH", 4000, "a rift's hit points; at least 1"};
inline const FSwitchSetting RaduriRiftBurst{"RADURI_RIFT_BURST", ESettingSwitch::OnUnlessZero,
                                            "the death cue of a destroyed rift"};
inline const FFloatSetting RaduriRiftDieSeconds{"RADURI_RIFT_DIE_SECONDS", 2.0f,
                                                "seconds from a rift's death to its death cue"};
inline const FFloatSetting RaduriRiftRemoveSeconds{"RADURI_RIFT_REMOVE_SECONDS", 3.0f,
                                                   "seconds from the death cue to the rift's removal"};

// ---- Perception and steering -------------------------------------------------------------

inline const FSwitchSetting RaduriPerception{"RADURI_PERCEPTION", ESettingSwitch::OnUnlessZero,
                                             "targets need sight, the leash box and a look every 0.5 s"};
inline const FSwitchSetting RaduriHunt{"RADURI_HUNT", ESettingSwitch::OnUnlessZero,
                                       "fiends without a target wander"};
inline const FSwitchSetting RaduriPathing{"RADURI_PATHING", ESettingSwitch::OnUnlessZero,
                                          "stuck fiends ask for a path in the background"};
inline const TSetting<uint8_t> RaduriZoneLeash{"RADURI_ZONE_LEASH", "\"0\", \"kill\" or anything else", 1, "unset",
                                               &Detail::ParseLeash,
                                               "\"0\" no leash, \"kill\" fiends die leaving the box, else kept inside"};

// ---- Attacks --------------------------------------------------------------------------------

inline const FSwitchSetting RaduriSmashBuilds{"RADURI_SMASH_BUILDS", ESettingSwitch::OnUnlessZero,
                                              "fiends swing at player builds in their way"};
inline const FOptionalFloatSetting RaduriDamage{"RADURI_DAMAGE", "the kind's melee damage (5)", ESettingNumber::Plain,
                                                "damage of a basic or ranged fiend's swing"};
inline const FFloatSetting RaduriBruteDamage{"RADURI_BRUTE_DAMAGE", 20.0f, "damage of a brute's swing"};
inline const FFloatSetting RaduriBuildDamage{"RADURI_BUILD_DAMAGE", 47.0f,
                                             "damage of a basic or ranged fiend's swing at a build, truncated"};
inline const FFloatSetting RaduriBruteBuildDamage{"RADURI_BRUTE_BUILD_DAMAGE", 50.0f,
                                                  "damage of a brute's swing at a build, truncated"};
inline const FSwitchSetting RaduriRangedFire{"RADURI_RANGED_FIRE", ESettingSwitch::OnUnlessZero,
                                             "ranged fiends throw their shots"};
inline const FFloatSetting RaduriRangedDamage{"RADURI_RANGED_DAMAGE", 5.0f, "damage of a thrown shot"};

// ---- Damage, death and loot -----------------------------------------------------------------

inline const FSwitchSetting RaduriHitReact{"RADURI_HIT_REACT", ESettingSwitch::OnUnlessZero,
                                           "fiends stagger when hits drain their meter"};
inline const FFloatSetting RaduriMeleeVulnerability{"RADURI_MELEE_VULNERABILITY", 4.0f,
                                                    "factor of melee damage to fiends"};
inline const FFloatSetting RaduriExplosiveVulnerability{"RADURI_EXPLOSIVE_VULNERABILITY", 2.0f,
                                                        "factor of explosion damage to fiends"};
inline const FFloatSetting RaduriCorpseSeconds{"RADURI_CORPSE_SECONDS", 3.0f, "seconds a corpse stays"};
inline const FSwitchSetting RaduriDissolve{"RADURI_DISSOLVE", ESettingSwitch::OnUnlessZero,
                                           "corpses dissolve 0.8 s after death"};
inline const FOptionalFloatSetting RaduriKillShield{"RADURI_KILL_SHIELD", "the kind's kill shield (3)",
                                                    ESettingNumber::Plain,
                                                    "shield given for killing a basic or ranged fiend"};
inline const FFloatSetting RaduriBruteKillShield{"RADURI_BRUTE_KILL_SHIELD", 10.0f,
                                                 "shield given for killing a brute"};

} // namespace vorel::AiSettings
