#!/usr/bin/env python3
"""Writes content/NetFields/WeaponNetFields.json: the Blueprint rows of the
weapon net field tables (the native weapon levels are built into the server).

The rows are this project's own synthetic weapon classes. They keep the shape
the server relies on: 87 class rows and 87 level rows in the main tables, 29
class rows and 33 level rows in the extra tables, 120 Blueprint levels of which
105 add no field, every class's levels running from ZorvWeapon through its
native parent to the class itself (1 to 6 Blueprint levels), and the field
lists of the Blueprint levels that add fields, stored in chain order.

Deterministic: the same script always writes the same file.
Usage: gen_weapon_net_fields.py [output path]
"""

import json
import os
import sys

# Native paths from ZorvWeapon down to each native parent a Blueprint uses.
NATIVE_PATHS = {
    "ZorvWeapon": ["ZorvWeapon"],
    "ZorvWeaponRanged": ["ZorvWeapon", "ZorvWeaponRanged"],
    "ZorvWeaponRangedDual": ["ZorvWeapon", "ZorvWeaponRanged", "ZorvWeaponRangedDual"],
    "ZorvWeaponRangedDualFerret": ["ZorvWeapon", "ZorvWeaponRanged", "ZorvWeaponRangedDual",
                                   "ZorvWeaponRangedDualForVehicle", "ZorvWeaponRangedDualFerret"],
    "ZorvWeaponRangedDualMountedTurret": ["ZorvWeapon", "ZorvWeaponRanged", "ZorvWeaponRangedDual",
                                          "ZorvWeaponRangedDualForVehicle", "ZorvWeaponRangedDualMountedTurret"],
    "ZorvWeaponRangedMountedCannon": ["ZorvWeapon", "ZorvWeaponRanged", "ZorvWeaponRangedForVehicle",
                                      "ZorvWeaponRangedMountedCannon"],
    "ZorvWeaponRangedOctopusTowhook": ["ZorvWeapon", "ZorvWeaponRanged", "ZorvWeaponRangedForVehicle",
                                       "ZorvWeaponRangedOctopusTowhook"],
    "ZorvWeaponRanged_Ostrich": ["ZorvWeapon", "ZorvWeaponRanged", "ZorvWeaponRangedForVehicle",
                                 "ZorvWeaponRanged_Ostrich"],
    "ZorvWeaponPickaxeOrvane": ["ZorvWeapon", "ZorvWeaponPickaxeOrvane"],
    "ZorvDecoTool": ["ZorvWeapon", "ZorvDecoTool"],
    "ZorvCustomizableAbilityDecoTool": ["ZorvWeapon", "ZorvDecoTool", "ZorvAbilityDecoTool",
                                        "ZorvCustomizableAbilityDecoTool"],
    "ZorvTrapTool": ["ZorvWeapon", "ZorvDecoTool", "ZorvTrapTool"],
    "ZorvDecoTool_ContextTrap": ["ZorvWeapon", "ZorvDecoTool", "ZorvTrapTool", "ZorvDecoTool_ContextTrap"],
    "ZorvWeap_BuildingTool": ["ZorvWeapon", "ZorvWeap_BuildingToolBase", "ZorvWeap_BuildingTool"],
    "ZorvWeap_EditingTool": ["ZorvWeapon", "ZorvWeap_BuildingToolBase", "ZorvWeap_EditingTool"],
    "ZorvCreativeMoveTool": ["ZorvWeapon", "ZorvCreativeMoveTool"],
}

PIERCE = ["SetWeaponPierceThrough", "SetWeaponPierceThrough_ClientRep"]
CREATIVE_BASE = ["ActiveBlueprintPreviewers", "BlueprintWorldTransform", "BuildingPieceCenterAndRadius",
                 "PhoneMaterialState", "PosessedBlueprintPreviewers", "Previews", "RemoveActiveBlueprintPreview",
                 "SelectedActor", "ServerSpawnPreview", "UpdateBuildingPieceLocationAndRadius",
                 "UpdateBuildingPreviewTransform", "UpdatePhoneMaterialState"]

# Blueprint levels that only lie between a native parent and classes.
RANGED_BASE = "BP_Orv_RangedBase_C"
RANGED_BASE_EXTRA = "BP_Orv_RangedBase_Extra_C"
RANGED_DUAL_EXTRA = "BP_Orv_RangedDual_Extra_C"
CREATIVE_TOOL_BASE = "BP_Orv_CreativeInteractionTool_Base_C"

FIELDS = {
    RANGED_BASE: PIERCE,
    RANGED_BASE_EXTRA: PIERCE,
    RANGED_DUAL_EXTRA: PIERCE,
    CREATIVE_TOOL_BASE: CREATIVE_BASE,
    "BP_Orv_DualFerretGun_Twin_C": PIERCE,
    "BP_Orv_TurretGun_Twin_C": PIERCE,
    "BP_Orv_MountedCannon_Heavy_C": PIERCE,
    "BP_Orv_Towhook_Reel_C": PIERCE,
    "BP_Orv_Rifle_Burst_C": ["EjectClip", "ResetClipEject"],
    "BP_Orv_Minigun_Spinner_C": ["bPlayedSpinDownAudio", "bPlayedSpinUpAudio", "CurrentSpinAudioComponent",
                                 "SpinVolumeMultiplier"],
    "BP_Orv_DualFerretGun_Snow_C": ["FerretSnowmanCheck"],
    "BP_Orv_TurretGun_Snow_C": ["FerretSnowmanCheck"],
    "BP_Orv_DeployTool_Shroud_C": ["UnhideWeaponMeshAll"],
    "BP_Orv_DeployTool_Cairn_C": ["StoneTags"],
    "B_CreativeMoveTool_Orvane_C": ["ServerPlayGameplayAbility"],
}

RANGED_FAMILIES = ["Rifle", "Carbine", "Shotgun", "Pistol", "Smg", "Sniper", "Launcher", "Bow"]
RANGED_VARIANTS = ["Auto", "Burst", "Scoped", "Heavy", "Light", "Suppressed"]
HAND_FAMILIES = ["Throwable", "Consumable", "Melee", "Gadget", "Trinket"]
HAND_VARIANTS = ["Basic", "Sticky", "Cluster", "Frost", "Spark", "Drift", "Echo"]


def ranged_names(count, start):
    names = []
    i = start
    while len(names) < count:
        family = RANGED_FAMILIES[i % len(RANGED_FAMILIES)]
        variant = RANGED_VARIANTS[(i // len(RANGED_FAMILIES)) % len(RANGED_VARIANTS)]
        names.append(f"BP_Orv_{family}_{variant}_C")
        i += 1
    return names


def build():
    class_levels = {}   # main class table, in generation order
    extra_class_levels = {}
    extra_level_keys = set()  # Blueprint levels stored in the extra level table

    def add(table, name, parent_path, blueprint_parents=()):
        assert name not in class_levels and name not in extra_class_levels, name
        table[name] = list(parent_path) + list(blueprint_parents) + [name]

    # Ranged weapons: 43 in the main table, 20 in the extra table.
    main_ranged = ["BP_Orv_Rifle_Burst_C", "BP_Orv_Minigun_Spinner_C"]
    main_ranged += [n for n in ranged_names(45, 0) if n not in main_ranged][:41]
    for name in main_ranged:
        add(class_levels, name, NATIVE_PATHS["ZorvWeaponRanged"], [RANGED_BASE])
    # Two main-table classes whose level rows were added later, in the extra level table.
    extra_level_keys.update(main_ranged[-2:])
    for name in ranged_names(20, 48):
        add(extra_class_levels, name.replace("_C", "_Extra_C"), NATIVE_PATHS["ZorvWeaponRanged"],
            [RANGED_BASE_EXTRA])

    # Hand-held items on ZorvWeapon: 20 in the main table, 8 in the extra one.
    # One line of throwables derives class from class, six Blueprint levels deep.
    line = []
    for depth in range(6):
        name = f"BP_Orv_Throwable_{HAND_VARIANTS[depth]}_C"
        add(class_levels, name, NATIVE_PATHS["ZorvWeapon"], line)
        line.append(name)
    hand = [f"BP_Orv_{f}_{v}_C" for f in HAND_FAMILIES[1:] for v in HAND_VARIANTS]
    for name in hand[:14]:
        add(class_levels, name, NATIVE_PATHS["ZorvWeapon"])
    for name in hand[14:22]:
        add(extra_class_levels, name.replace("_C", "_Extra_C"), NATIVE_PATHS["ZorvWeapon"])

    # Deployable-ability tools.
    for suffix in ["Shroud", "Cairn", "Beacon", "Lantern", "Totem", "Snare", "Banner"]:
        add(class_levels, f"BP_Orv_DeployTool_{suffix}_C", NATIVE_PATHS["ZorvCustomizableAbilityDecoTool"])

    # Vehicle-mounted weapons.
    for name in ["BP_Orv_MountedCannon_Heavy_C", "BP_Orv_MountedCannon_Light_C", "BP_Orv_MountedCannon_Flak_C"]:
        add(class_levels, name, NATIVE_PATHS["ZorvWeaponRangedMountedCannon"])
    for name in ["BP_Orv_DualFerretGun_Twin_C", "BP_Orv_DualFerretGun_Snow_C"]:
        add(class_levels, name, NATIVE_PATHS["ZorvWeaponRangedDualFerret"])
    for name in ["BP_Orv_TurretGun_Twin_C", "BP_Orv_TurretGun_Snow_C"]:
        add(class_levels, name, NATIVE_PATHS["ZorvWeaponRangedDualMountedTurret"])
    for name in ["BP_Orv_Towhook_Reel_C", "BP_Orv_Towhook_Grapple_C"]:
        add(class_levels, name, NATIVE_PATHS["ZorvWeaponRangedOctopusTowhook"])

    # One of each of the rest.
    add(class_levels, "BP_Orv_Pickaxe_Default_C", NATIVE_PATHS["ZorvWeaponPickaxeOrvane"])
    add(class_levels, "BP_Orv_OstrichCannon_C", NATIVE_PATHS["ZorvWeaponRanged_Ostrich"])
    add(class_levels, "BP_Orv_DecoTool_Placer_C", NATIVE_PATHS["ZorvDecoTool"])
    add(class_levels, "BP_Orv_BuildingTool_C", NATIVE_PATHS["ZorvWeap_BuildingTool"])
    add(class_levels, "BP_Orv_EditingTool_C", NATIVE_PATHS["ZorvWeap_EditingTool"])
    add(class_levels, "BP_Orv_TrapTool_C", NATIVE_PATHS["ZorvTrapTool"])
    add(class_levels, "BP_Orv_ContextTrapTool_C", NATIVE_PATHS["ZorvDecoTool_ContextTrap"])
    add(class_levels, "B_CreativeMoveTool_Orvane_C", NATIVE_PATHS["ZorvCreativeMoveTool"], [CREATIVE_TOOL_BASE])
    add(extra_class_levels, "BP_Orv_Pistol_Dual_Extra_C", NATIVE_PATHS["ZorvWeaponRangedDual"], [RANGED_DUAL_EXTRA])

    # Level rows: every Blueprint level named by a class row, once.
    level_fields = {}
    extra_level_fields = {}
    extra_level_keys.update([RANGED_BASE_EXTRA, RANGED_DUAL_EXTRA])
    extra_level_keys.update(extra_class_levels)
    native = {n for path in NATIVE_PATHS.values() for n in path}
    for table in (class_levels, extra_class_levels):
        for levels in table.values():
            for level in levels:
                if level in native or level in level_fields or level in extra_level_fields:
                    continue
                target = extra_level_fields if level in extra_level_keys else level_fields
                target[level] = FIELDS.get(level, [])
    assert not set(FIELDS) - set(level_fields) - set(extra_level_fields)

    # The shape the server's tests check.
    assert len(class_levels) == 87 and len(extra_class_levels) == 29, (len(class_levels), len(extra_class_levels))
    assert len(level_fields) == 87 and len(extra_level_fields) == 33, (len(level_fields), len(extra_level_fields))
    assert sum(1 for f in list(level_fields.values()) + list(extra_level_fields.values()) if not f) == 105
    for levels in list(class_levels.values()) + list(extra_class_levels.values()):
        blueprint = [l for l in levels if l not in native]
        assert 1 <= len(blueprint) <= 6 and len(levels) <= 7, levels
    return {
        "ClassLevels": class_levels,
        "ExtraClassLevels": extra_class_levels,
        "LevelFields": level_fields,
        "ExtraLevelFields": extra_level_fields,
    }


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "content", "NetFields",
                                                             "WeaponNetFields.json")
    text = json.dumps(build(), indent=2) + "\n"
    with open(out, "w", encoding="utf-8", newline="\n") as f:
        f.write("// Generated by tools/NetFieldVerify/gen_weapon_net_fields.py - do not edit.\n")
        f.write(text)


if __name__ == "__main__":
    main()
