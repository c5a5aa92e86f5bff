#include "Game/Ai/RaduriProfile.h"

#include "Core/BoolText.h"
#include "Core/MathUtil.h"
#include "Core/NumberText.h"

#include <fmt/format.h>

namespace vorel
{

std::string_view RaduriKindName(ERaduriKind Kind)
{
    switch (Kind)
    {
    case ERaduriKind::Fiend: return "Fiend";
    case ERaduriKind::Ranged: return "Ranged";
    case ERaduriKind::Brute: return "Brute";
    }
    return "Fiend";
}

// The brute regenerates its meter ten times faster than the others: 350 a
// second, so only a steady stream of heavy hits staggers it.
const FRaduriProfile FRaduriProfile::Fiend{ERaduriKind::Fiend,
                                           "/Game/Orvane/Raduri/Pawns/Raduri_Fiend.Raduri_Fiend_C",
                                           34.0f, 100.0f, 50.0f, 350.0f, 5.0f, 0.23f, 1.1f, 0.2f, 3.0f, 1.1f, 150.0f,
                                           45.0f, true, EDeathCause::BasicFiend};
const FRaduriProfile FRaduriProfile::Ranged{ERaduriKind::Ranged,
                                            "/Game/Orvane/Raduri/Pawns/Raduri_Ranged.Raduri_Ranged_C",
                                            34.0f, 123.8f, 50.0f, 350.0f, 5.0f, 0.23f, 1.1f, 0.2f, 3.0f, 1.1f, 150.0f,
                                            45.0f, true, EDeathCause::RangedFiend};
const FRaduriProfile FRaduriProfile::Brute{ERaduriKind::Brute,
                                           "/Game/Orvane/Raduri/Pawns/Raduri_Brute.Raduri_Brute_C",
                                           38.0f, 125.0f, 300.0f, 375.0f, 20.0f, 0.31f, 1.1f, 0.2f, 10.0f, 1.87f, 700.0f,
                                           350.0f, false, EDeathCause::BasicBrute};

const FRaduriProfile& FRaduriProfile::Of(ERaduriKind Kind)
{
    switch (Kind)
    {
    case ERaduriKind::Ranged: return Ranged;
    case ERaduriKind::Brute: return Brute;
    case ERaduriKind::Fiend: break;
    }
    return Fiend;
}

bool FRaduriProfile::operator==(const FRaduriProfile& Other) const
{
    return Kind == Other.Kind && ClassPath == Other.ClassPath && SameFloat(Radius, Other.Radius) &&
           SameFloat(HalfHeight, Other.HalfHeight) && SameFloat(Health, Other.Health) &&
           SameFloat(Speed, Other.Speed) && SameFloat(MeleeDamage, Other.MeleeDamage) &&
           SameFloat(SwingHitDelay, Other.SwingHitDelay) && SameFloat(SwingLength, Other.SwingLength) &&
           SameFloat(SwingCooldown, Other.SwingCooldown) && SameFloat(KillShield, Other.KillShield) &&
           SameFloat(FullBodyHitLength, Other.FullBodyHitLength) &&
           SameFloat(MaxControlResistance, Other.MaxControlResistance) &&
           SameFloat(ControlRegenRate, Other.ControlRegenRate) && ChainStun == Other.ChainStun &&
           Cause == Other.Cause;
}

std::string FRaduriProfile::ToString() const
{
    return fmt::format("FRaduriProfile {{ Kind = {}, ClassPath = {}, Radius = {}, HalfHeight = {}, Health = {}, "
                       "Speed = {}, MeleeDamage = {}, SwingHitDelay = {}, SwingLength = {}, SwingCooldown = {}, "
                       "KillShield = {}, FullBodyHitLength = {}, MaxControlResistance = {}, ControlRegenRate = {}, "
                       "ChainStun = {}, Cause = {} }}",
                       RaduriKindName(Kind), ClassPath, FormatShortest(Radius), FormatShortest(HalfHeight),
                       FormatShortest(Health), FormatShortest(Speed), FormatShortest(MeleeDamage),
                       FormatShortest(SwingHitDelay), FormatShortest(SwingLength), FormatShortest(SwingCooldown),
                       FormatShortest(KillShield), FormatShortest(FullBodyHitLength),
                       FormatShortest(MaxControlResistance), FormatShortest(ControlRegenRate), BoolText(ChainStun),
                       DeathCauseName(Cause));
}

} // namespace vorel
