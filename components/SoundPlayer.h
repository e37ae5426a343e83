// Sound effects queued by priority during a tick and started together, with a volume table and an idle sound.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "framework/Ref.h"
#include "framework/Sound.h"

class SoundPlayer {
public:
    SoundPlayer();
    virtual ~SoundPlayer() = default;

    virtual std::string VersionInfo() const;
    virtual void Play(const fw::Ref<fw::Sound>& sound);
    virtual void SetEnable(bool enable);
    virtual bool RefEnable() const;
    virtual void Beep();
    virtual void SetVolume(int32_t step);
    virtual int32_t RefVolume() const;
    virtual std::string SaveData() const;
    virtual void RestoreData(const std::string& code);
    virtual void PushQueue(const fw::Ref<fw::Sound>& sound, int32_t priority);
    virtual void PlayQueue();
    virtual void SetSacrifice(const fw::Ref<fw::Sound>& sound, int32_t interval);
    virtual void SetPriorityMode(bool mode);

    // Idle time before the idle sound, in tenths of a second.
    int32_t SacrificeInterval = 0;

protected:
    bool SoundEnable = true;
    int32_t SoundVolume = 100;
    int32_t SoundVolumeIndex = 0;
    std::array<fw::Ref<fw::Sound>, 16> SoundQueue;
    int32_t SoundQueueBound = -1;
    fw::Ref<fw::Sound> SacrificeSound;
    double LastPlayTime = 0.0;
    std::array<int32_t, 16> PriorityQueue{};
    bool PriorityMode = false;

private:
    void ClearEntry(int32_t i);
};
