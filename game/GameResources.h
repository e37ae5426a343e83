// The game's pictures, sounds and pointing cursor: loaded from the resources on first use and kept.
#pragma once

#include "framework/MouseCursor.h"
#include "framework/Picture.h"
#include "framework/Ref.h"
#include "framework/Sound.h"

// Each sound is loaded at its first call only; a sound that did not load stays nil for the run.
fw::Ref<fw::Sound> SoundVolSnd();
fw::Ref<fw::Sound> TestSnd();
fw::Ref<fw::Sound> HitSnd();
fw::Ref<fw::Sound> OutSnd();
fw::Ref<fw::Sound> SilenceSnd();
fw::Ref<fw::Sound> Move1Snd();
fw::Ref<fw::Sound> Move2Snd();
fw::Ref<fw::Sound> Move3Snd();
fw::Ref<fw::Sound> Move4Snd();

// Cursor 168, the pointer over the field during play; tried again at every call until it loads.
fw::Ref<fw::MouseCursor> PointCursor();

// The leaf, and the ground (top square) and the insect (bottom square); tried again while they fail.
fw::Ref<fw::Picture> PanelPict();
fw::Ref<fw::Picture> TargetPict();

// Shutdown: drops the nine sounds, then the cursor, and ends the run: the next call of an accessor loads its
// sound as at first use. The pictures live until the process ends.
void ReleaseGameResources();
