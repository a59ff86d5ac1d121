#pragma once
// The intents' fixed choices (VossaIntentsBus/IntentOptionValues.h) and what each stands for: a
// session's style or length, a focus duration, a mode, a main-window section.

#include <VossaIntentsBus/IntentOptionValues.h>

#include <DomainModel/Breathing.h>
#include <DomainModel/FocusSession.h>
#include <DomainModel/Strictness.h>
#include <VossaAppCore/Router.h>

namespace vossa::app {

// What each option stands for.
domain::BreathStyle breathStyle(BreathStyleOption option);
domain::BreathLength breathLength(BreathLengthOption option);
domain::FocusSession::Duration focusDuration(FocusLengthOption option);
domain::Mode mode(FocusModeOption option);
bool isOn(BlockSwitchOption option);
appcore::Router::Section section(VossaSectionOption option);

}  // namespace vossa::app
