#pragma once

#include "Core/Setting.h"

namespace vorel::LootSettings
{

// Floor loot (the seed is the world's LOOT_SEED, RpcSettings::LootSeed).
inline const FSwitchSetting FloorLootEnabled{"FLOOR_LOOT_ENABLED", ESettingSwitch::OnUnlessZero,
                                             "spawn floor loot at the map's points near players"};
inline const FFloatSetting FloorLootRadius{"FLOOR_LOOT_RADIUS", 12000.0f,
                                           "horizontal reach of a floor-loot viewer, in units; the sign is ignored"};
inline const FIntSetting FloorLootPerSweep{"FLOOR_LOOT_PER_SWEEP", 6,
                                           "floor-loot points spawned per sweep, over all viewers together"};
inline const FFloatSetting FloorLootMaxHeight{"FLOOR_LOOT_MAX_HEIGHT", 2500.0f,
                                              "how far below a viewer a floor-loot point may lie, in units"};
inline const FFloatSetting FloorLootZOffset{"FLOOR_LOOT_Z_OFFSET", 40.0f,
                                            "lift of every pickup put on the ground by floor loot, in units"};

// Supply llamas.
inline const FSwitchSetting LlamasEnabled{"LLAMAS_ENABLED", ESettingSwitch::OnUnlessZero, "place the supply llamas"};
inline const FIntSetting LlamaCount{"LLAMA_COUNT", 5, "number of supply llamas"};
inline const FIntSetting LlamaSeed{"LLAMA_SEED", 20191001, "seed of the llamas' placement draws"};
inline const FSwitchSetting SpawnAtWarmup{"SPAWN_AT_WARMUP", ESettingSwitch::OnUnlessZero,
                                          "stand the llamas on a ring around the warmup island, not across the map, "
                                          "and a row of one vehicle of each class beside it"};
inline const FFloatSetting WarmupLlamaRadius{"WARMUP_LLAMA_RADIUS", 1200.0f,
                                             "radius of the warmup island's llama ring, in units"};

// Vending machines.
inline const FSwitchSetting VendingMachines{"VENDING_MACHINES", ESettingSwitch::OnUnlessZero,
                                            "stock the map's vending machines"};
inline const FOptionalIntSetting VendingSeed{"VENDING_SEED", "the clock",
                                             "seed of the vending machines' draws"};
inline const FSwitchSetting VendingKeepAll{"VENDING_KEEP_ALL", ESettingSwitch::OnOnlyIfOne,
                                           "no vending machine is removed by rarity key 0"};
inline const FTextSetting VendingRarityKeys{"VENDING_RARITY_KEYS", "",
                                            "\"direct\": rarity key k gives rarity k and keys above 4 weigh 0"};
inline const FFloatSetting VendingDispenseDelay{"VENDING_DISPENSE_DELAY", 1.0f,
                                                "seconds from a vending claim to its dispense"};

// Campfires and hydrants.
inline const FSwitchSetting EnvCampfires{"ENV_CAMPFIRES", ESettingSwitch::OnUnlessZero,
                                         "players may light the map's campfires"};
inline const FSwitchSetting HydrantBurst{"HYDRANT_BURST", ESettingSwitch::OnUnlessZero,
                                         "damaged hydrants burst into a water column"};

} // namespace vorel::LootSettings
