#!/usr/bin/env python3
"""Writes the compiled-in vehicle seat rows, src/Data/VehicleSeatRows.cpp.

The rows are synthetic content: per vehicle Blueprint class, the seats a
client is told about, in seat order, with the sockets, display text, exit
sockets, sounds, offsets, aiming cone, camera value and flags of each seat.
The server reads none of these fields (it counts the rows and records who
sits where); they are carried for the client. Everything is derived from the
class and seat names, so the output is the same on every machine.

Usage: tools/vehicle-seats/gen_vehicle_seats.py [repository root]

Rules the output keeps (checked here before writing, and again by
tests/Game/Vehicles/VehicleSeatsTest.cpp on the compiled table):
  - 19 rows in 8 classes, in the class order below, with the seat counts below;
  - seat 0 of every class is the driver's: socket "Driver", "DriverSeat" for
    the ball and "DriverSeatTest" for the mech;
  - every display key is 32 hexadecimal digits and every namespace is empty;
  - the quad's driver seat and the push cannon's barrel seat are the two rows
    written out in full below.
"""

import hashlib
import os
import sys

SOUNDS = "KelvoranGame/Content/Orvane/Sounds/Vehicles"

# (class, sound folder, seats); a seat is (role, verb, yaw, pitch).
CLASSES = [
    ("AntelopeVehicle_C", "Quad", [("Driver", "Drive", 75.0, 90.0), ("Passenger", "Ride", 180.0, 30.0)]),
    ("FerretVehicle_C", "Biplane", [
        ("Driver", "Fly", 90.0, 80.0),
        ("Passenger", "Ride", 180.0, 30.0),
        ("Passenger2", "Ride", 180.0, 30.0),
        ("Passenger3", "Ride", 180.0, 30.0),
        ("Passenger4", "Ride", 180.0, 30.0),
    ]),
    ("GolfCartVehicleSK_C", "GolfCart", [
        ("Driver", "Drive", 75.0, 90.0),
        ("Passenger", "Ride", 180.0, 30.0),
        ("Passenger2", "Ride", 90.0, 18.0),
        ("Passenger3", "Ride", 90.0, 18.0),
    ]),
    ("JackalVehicle_Orvane_C", "Hoverboard", [("Driver", "Ride", 180.0, 90.0)]),
    ("OctopusVehicle_C", "Ball", [("DriverSeat", "Roll", 180.0, 90.0)]),
    ("PushCannon_C", "ShipCannon", [("Driver", "Push", 90.0, 30.0), ("Barrel", "Enter", 10.0, 30.0)]),
    ("ShoppingCartVehicleSK_C", "ShoppingCart", [("Driver", "Push", 75.0, 90.0), ("Passenger", "Ride", 180.0, 30.0)]),
    ("TestMechVehicle_C", "Mech", [("DriverSeatTest", "Pilot", 180.0, 80.0), ("Gunner", "Gun", 180.0, 80.0)]),
]

SEATS_PER_CLASS = [2, 5, 4, 1, 1, 2, 2, 2]

QUAD_DRIVER_EXITS = ["DriverExitLeft", "DriverExitRight", "MiddleLExit", "MiddleRExit", "FrontExit"]
QUAD_DRIVER_ENTER = SOUNDS + "/Quad/Quad_Driver_Equip_Cue.0"
QUAD_DRIVER_EXIT = SOUNDS + "/Quad/Quad_Driver_UnEquip_Cue.0"
CANNON_BARREL_EXIT = SOUNDS + "/ShipCannon/Cannon_Barrel_PlayerGetOut_Player_Cue.0"
CANNON_BARREL_EXITS = [
    "BarrelExitFront", "BarrelExitFrontLeft", "BarrelExitFrontRight", "BarrelExitLeft", "BarrelExitRight",
    "BarrelExitBackLeft", "BarrelExitBackRight", "BarrelExitBack", "BarrelExitTop",
]

FLAG_NAMES = [
    "bCanEmote", "bForceCrouch", "bIsSelectable", "bPlayEnterSoundForTransition", "bPlayExitSoundForTransition",
    "bUseGroundMotion", "bUseVehicleIsOnGround", "bConstrainPawnToSeatTransform",
    "bOffsetPlayerRelativeAttachLocation", "bUseExitTimer",
]


def digest(*parts):
    return hashlib.sha256("|".join(parts).encode("utf-8")).digest()


def key_of(class_name, index, verb):
    return digest("seat text", class_name, str(index), verb)[:16].hex().upper()


def small(class_name, index, label, scale):
    """A whole number in [-scale, scale] drawn from the names."""
    raw = int.from_bytes(digest(label, class_name, str(index))[:4], "little")
    return float(raw % (2 * int(scale) + 1) - int(scale))


def base_name(role):
    """The socket family of a seat: the driver's seat of the ball and the
    mech keep the driver's sockets' other names."""
    return "Driver" if role.startswith("Driver") else role


def seat_row(class_name, folder, index, role, verb, yaw, pitch):
    family = base_name(role)
    if class_name == "AntelopeVehicle_C" and index == 0:
        exits, enter, leave = QUAD_DRIVER_EXITS, QUAD_DRIVER_ENTER, QUAD_DRIVER_EXIT
    elif class_name == "PushCannon_C" and index == 1:
        exits, enter, leave = CANNON_BARREL_EXITS, "", CANNON_BARREL_EXIT
    else:
        exits = [family + "ExitLeft", family + "ExitRight"]
        if index == 0:
            exits.append("FrontExit")
        enter = "%s/%s/%s_%s_Equip_Cue.0" % (SOUNDS, folder, folder, family)
        leave = "%s/%s/%s_%s_UnEquip_Cue.0" % (SOUNDS, folder, folder, family)
    offsets = [
        (small(class_name, index, label + "x", 40), small(class_name, index, label + "y", 40),
         small(class_name, index, label + "z", 120))
        for label in ("actor camera", "vehicle camera", "standing fire", "crouching fire", "emote")
    ]
    flag_bits = digest("flags", class_name, str(index))[0]
    flags = [(flag_bits >> bit) & 1 for bit in range(len(FLAG_NAMES))]
    flags[2] = 1  # every seat is offered to a player
    return {
        "class": class_name,
        "socket": role,
        "choice": family + "Choice",
        "indicator": family + "Indicator",
        "key": key_of(class_name, index, verb),
        "verb": verb,
        "collision": family + "Collision",
        "exits": exits,
        "enter": enter,
        "leave": leave,
        "offsets": offsets,
        "yaw": yaw,
        "pitch": pitch,
        "camera": small(class_name, index, "slope camera", 30),
        "flags": flags,
    }


def generate():
    rows = []
    for class_name, folder, seats in CLASSES:
        for index, (role, verb, yaw, pitch) in enumerate(seats):
            rows.append(seat_row(class_name, folder, index, role, verb, yaw, pitch))
    return rows


def check(rows):
    assert len(rows) == 19, len(rows)
    counts = [sum(1 for row in rows if row["class"] == name) for name, _, _ in CLASSES]
    assert counts == SEATS_PER_CLASS, counts
    drivers = [row for index, row in enumerate(rows) if index == 0 or rows[index - 1]["class"] != row["class"]]
    assert [row["socket"] for row in drivers] == [
        "Driver", "Driver", "Driver", "Driver", "DriverSeat", "Driver", "Driver", "DriverSeatTest"]
    for row in rows:
        assert len(row["key"]) == 32 and all(c in "0123456789ABCDEF" for c in row["key"])
    quad = rows[0]
    assert (quad["socket"], quad["choice"], quad["indicator"], quad["verb"], quad["collision"]) == (
        "Driver", "DriverChoice", "DriverIndicator", "Drive", "DriverCollision")
    assert quad["exits"] == QUAD_DRIVER_EXITS and (quad["yaw"], quad["pitch"]) == (75.0, 90.0)
    assert (quad["enter"], quad["leave"]) == (QUAD_DRIVER_ENTER, QUAD_DRIVER_EXIT)
    barrel = [row for row in rows if row["class"] == "PushCannon_C"][1]
    assert barrel["leave"] == CANNON_BARREL_EXIT and len(barrel["exits"]) == 9
    assert (barrel["yaw"], barrel["pitch"]) == (10.0, 30.0)


def number(value):
    return repr(float(value)) + "f"


def text(value):
    return '"' + value + '"'


def write(root, rows):
    lines = [
        "// Generated by tools/vehicle-seats/gen_vehicle_seats.py; do not edit.",
        "// Synthetic seat rows of the vehicle Blueprints, in class and seat order.",
        "",
        '#include "Data/VehicleSeatRows.h"',
        "",
        "namespace vorel",
        "{",
        "",
        "namespace",
        "{",
    ]
    for index, row in enumerate(rows):
        lines.append("constexpr std::string_view Exits%d[] = {%s};" % (index, ", ".join(text(e) for e in row["exits"])))
    lines += ["", "constexpr FVehicleSeatRow Rows[] = {"]
    for index, row in enumerate(rows):
        offsets = ", ".join("{%s, %s, %s}" % tuple(number(v) for v in offset) for offset in row["offsets"])
        flags = ", ".join(str(flag) for flag in row["flags"])
        lines += [
            "    {%s, %s, %s, %s," % (text(row["class"]), text(row["socket"]), text(row["choice"]), text(row["indicator"])),
            '     {"", %s, %s}, %s, Exits%d,' % (text(row["key"]), text(row["verb"]), text(row["collision"]), index),
            "     %s, %s," % (text(row["enter"]), text(row["leave"])),
            "     {{%s}}, %s, %s, %s, {{%s}}}," % (offsets, number(row["yaw"]), number(row["pitch"]),
                                              number(row["camera"]), flags),
        ]
    lines += [
        "};",
        "} // namespace",
        "",
        "std::span<const FVehicleSeatRow> VehicleSeatRows() { return Rows; }",
        "",
        "} // namespace vorel",
        "",
    ]
    path = os.path.join(root, "src", "Data", "VehicleSeatRows.cpp")
    with open(path, "w", newline="\n") as out:
        out.write("\n".join(lines))


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
    rows = generate()
    check(rows)
    write(root, rows)


if __name__ == "__main__":
    main()
