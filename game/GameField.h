// The game board: 96 leaves, the hidden insect, the phases of a game and the rules applied once a tick.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "components/OffscreenCanvas.h"
#include "components/SoundPlayer.h"
#include "framework/Event.h"
#include "framework/Ref.h"

class GameField : public OffscreenCanvas {
public:
    enum Phase : int32_t {
        PhaseIntro = 0,
        PhaseReady = 1,
        PhaseCountdown = 2,
        PhasePlaying = 3,
        PhaseFound = 4,
        PhaseTimeOut = 5,
        PhaseGameOver = 6,
    };

    bool Event_MouseDown(int32_t x, int32_t y) override;
    virtual void GameStep();
    virtual void GameStart();
    virtual bool IsGameReady() const;
    virtual void SetGameLevel(int32_t level);
    virtual int32_t RefGameLevel() const;
    virtual void SetSoundVolume(int32_t step);
    virtual int32_t RefSoundVolume() const;
    virtual void RestoreSoundStatus(const std::string& code);
    virtual std::string SaveSoundStatus() const;
    virtual void PlaySoundQueue();

    // True: the field has become ready; false: a game has started.
    fw::Event<void(GameField&, bool)> UpdateStatus;
    // The remaining time in whole seconds, at the end of every tick.
    fw::Event<void(GameField&, int32_t)> UpdateRemain;

protected:
    void PaintOffscreen() override;
    void Initialize() override;
    virtual void MouseClick(int32_t column, int32_t row);

    int32_t TargetIndex = 0;
    // Leaf states: 0 at rest, 1..4 shaking, 5..7 settling in, below 0 open for that many ticks.
    std::array<int32_t, 96> PanelArrey{};
    int32_t TestIndex = 0;
    int32_t GamePhase = PhaseIntro;
    // Remaining time of the game in ticks (not the gauge, which shows seconds).
    int32_t GameRemain = 0;
    int32_t SubPhase = 0;
    int32_t TargetTimimg = 0;
    int32_t TargetDirection = 0;
    int32_t GameLevel = 0;
    fw::Ref<SoundPlayer> ItsSoundPlayer;

private:
    void PlayStep();
};
