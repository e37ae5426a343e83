// The sound player: a 16-entry priority queue emptied once per tick, a volume table and an idle sound.
#include "components/SoundPlayer.h"

#include "framework/Numbers.h"

namespace {
// The volume for each step 0 to 8 of SetVolume, each about 0.7 of the one before.
constexpr std::array<int32_t, 9> kVolumes = {100, 70, 50, 35, 25, 17, 12, 8, 6};
// SaveData writes the letter for the current step and RestoreData reads it back; "0" stands for
// sound off.
constexpr std::array<const char*, 9> kCodes = {"A", "B", "C", "D", "E", "F", "G", "H", "I"};
}  // namespace

SoundPlayer::SoundPlayer() {
    SoundEnable = true;
    SoundVolume = 100;
    SoundVolumeIndex = 0;
    PriorityMode = false;
    SoundQueueBound = -1;
    LastPlayTime = 0.0;
    SacrificeInterval = 0;
}

std::string SoundPlayer::VersionInfo() const {
    return "2012-05-19,1";
}

void SoundPlayer::Play(const fw::Ref<fw::Sound>& sound) {
    // A sound that failed to load starts nothing, so it does not postpone the idle sound either.
    if (!SoundEnable || !sound) return;
    // The volume is set on every play, so a sound follows any volume change made since its last
    // play.
    sound->Volume(SoundVolume);
    sound->Play();
    LastPlayTime = fw::Microseconds();
}

void SoundPlayer::SetEnable(bool enable) {
    SoundEnable = enable;
    SoundVolume = enable ? 100 : 0;
    // Index 99 lies outside the table, so SaveData writes "0" for it, and restoring that code
    // gives step 9, still off.
    SoundVolumeIndex = enable ? 0 : 99;
}

bool SoundPlayer::RefEnable() const {
    return SoundEnable;
}

// Nothing is heard while the sound is on either: no caller relies on a beep, and a system bell would
// ignore the volume table.
void SoundPlayer::Beep() {}

void SoundPlayer::SetVolume(int32_t step) {
    if (step >= 0 && step <= 8) {
        SoundEnable = true;
        SoundVolume = kVolumes[static_cast<size_t>(step)];
        SoundVolumeIndex = step;
    } else {
        SoundEnable = false;
        SoundVolume = 0;
        SoundVolumeIndex = 9;
    }
}

int32_t SoundPlayer::RefVolume() const {
    return SoundVolumeIndex;
}

std::string SoundPlayer::SaveData() const {
    if (SoundVolumeIndex >= 0 && SoundVolumeIndex <= 8) return kCodes[static_cast<size_t>(SoundVolumeIndex)];
    return "0";
}

void SoundPlayer::RestoreData(const std::string& code) {
    for (size_t i = 0; i < kCodes.size(); ++i) {
        if (code == kCodes[i]) {
            SetVolume(static_cast<int32_t>(i));
            return;
        }
    }
    // "0" restores sound off, and any unknown code falls back to full volume at step 0.
    SetVolume(code == "0" ? 9 : 0);
}

void SoundPlayer::PushQueue(const fw::Ref<fw::Sound>& sound, int32_t priority) {
    constexpr int32_t upper = static_cast<int32_t>(std::tuple_size_v<decltype(SoundQueue)>) - 1;
    // A sound is dropped silently when it is nil, when its priority is below 1, or when all 16
    // entries are taken.
    if (!sound || priority < 1 || SoundQueueBound >= upper) return;
    if (SoundQueueBound < 0) {
        SoundQueue[0] = sound;
        PriorityQueue[0] = priority;
        SoundQueueBound = 0;
        return;
    }
    int32_t place = 0;
    // Walks up from the last entry, shifting lower priorities down one place, so that equal
    // priorities keep their arrival order. For example, adding a 5 to [9, 5, 3] gives [9, 5, 5,
    // 3].
    for (int32_t i = SoundQueueBound; i >= 0; --i) {
        if (PriorityQueue[i] < priority) {
            SoundQueue[i + 1] = SoundQueue[i];
            PriorityQueue[i + 1] = PriorityQueue[i];
            place = i;
        } else {
            place = i + 1;
            break;
        }
    }
    SoundQueue[place] = sound;
    PriorityQueue[place] = priority;
    ++SoundQueueBound;
}

void SoundPlayer::ClearEntry(int32_t i) {
    SoundQueue[i] = nullptr;
    PriorityQueue[i] = 0;
}

void SoundPlayer::PlayQueue() {
    if (SoundQueueBound < 0) {
        if (SacrificeSound) {
            // The idle time is a 32-bit product, as callers keep the interval within its range.
            auto idle = static_cast<int32_t>(static_cast<uint32_t>(SacrificeInterval) * 100000u);
            // There are 100000 microseconds per tenth, so an interval of 30 waits 3 seconds. Play
            // restarts the wait, so the sound repeats at that pace while the queue stays empty.
            if (fw::Microseconds() - LastPlayTime > static_cast<double>(idle)) Play(SacrificeSound);
        }
        return;
    }
    // The highest entry plays on every tick, whatever the mode.
    Play(SoundQueue[0]);
    ClearEntry(0);
    if (SoundQueueBound == 0) {
        SoundQueueBound = -1;
        return;
    }
    if (!PriorityMode) {
        for (int32_t i = 1; i <= SoundQueueBound; ++i) {
            Play(SoundQueue[i]);
            ClearEntry(i);
        }
        SoundQueueBound = -1;
        return;
    }
    // In priority mode, priorities above 6 play now and those below 4 are dropped. Priorities 4 to
    // 6 move to the front for a later tick; [8, 7, 5, 2] plays 8 and 7 and leaves [5].
    int32_t kept = 0;
    for (int32_t i = 1; i <= SoundQueueBound; ++i) {
        int32_t priority = PriorityQueue[i];
        if (priority > 6) {
            Play(SoundQueue[i]);
            ClearEntry(i);
        } else if (priority < 4) {
            ClearEntry(i);
        } else {
            fw::Ref<fw::Sound> sound = SoundQueue[i];
            ClearEntry(i);
            SoundQueue[kept] = sound;
            PriorityQueue[kept] = priority;
            ++kept;
        }
    }
    SoundQueueBound = kept - 1;
}

void SoundPlayer::SetSacrifice(const fw::Ref<fw::Sound>& sound, int32_t interval) {
    SacrificeSound = sound;
    SacrificeInterval = interval;
}

void SoundPlayer::SetPriorityMode(bool mode) {
    PriorityMode = mode;
}
