// The game field: its rules, one tick at a time, its drawing and the mapping of a click to a leaf.
#include "game/GameField.h"

#include "framework/Color.h"
#include "framework/Graphics.h"
#include "framework/Numbers.h"
#include "game/GameResources.h"

namespace {

constexpr int32_t kCells = 96;
constexpr int32_t kColumns = 12;

// One fresh draw: Rnd scaled, floored and taken as a 32-bit integer.
int32_t Draw(double scale) {
    return static_cast<int32_t>(fw::Floor(fw::Rnd() * scale));
}

}  // namespace

void GameField::Initialize() {
    ItsSoundPlayer = fw::New<SoundPlayer>();
    ItsSoundPlayer->SetSacrifice(SilenceSnd(), 10);
    // Each leaf starts at 3 or more, so GameStep hears rustling in the first ticks and counts
    // every leaf down to rest.
    for (int32_t i = 0; i < kCells; ++i) PanelArrey[i] = Draw(5) + 3;
    TargetIndex = 0;
    TestIndex = -1;
    GameRemain = 0;
    GamePhase = PhaseIntro;
    // SubPhase 9 is counted down once per tick, so the tenth GameStep turns the intro into
    // PhaseReady.
    SubPhase = 9;
    // At level 6 the random shake in PlayStep happens every tick, because a Draw taken modulo 6 is
    // at most 5.
    GameLevel = 6;
}

void GameField::GameStep() {
    bool rustle = false;
    // Every nonzero leaf moves one step toward 0 per tick: a shaking leaf counts down, and an open
    // (negative) leaf counts up until it closes.
    for (int32_t i = 0; i < kCells; ++i) {
        int32_t v = PanelArrey[i];
        if (v == 0) continue;
        // Rustling is judged on the values before this tick's step, so a leaf that PlayStep sets
        // to 4 is heard in the next tick.
        if (v > 3) rustle = true;
        PanelArrey[i] = v > 0 ? v - 1 : v + 1;
    }
    if (rustle) {
        // One of four rustle sounds is picked; a remainder of 0 falls to the default and plays
        // Move4Snd, while a Draw of 57 gives 1 and plays Move1Snd.
        switch (Draw(100) % 4) {
            case 1:
                ItsSoundPlayer->PushQueue(Move1Snd(), 8);
                break;
            case 2:
                ItsSoundPlayer->PushQueue(Move2Snd(), 8);
                break;
            case 3:
                ItsSoundPlayer->PushQueue(Move3Snd(), 8);
                break;
            default:
                ItsSoundPlayer->PushQueue(Move4Snd(), 8);
                break;
        }
    }

    switch (GamePhase) {
        case PhaseIntro:
            if (SubPhase > 0) {
                --SubPhase;
            } else {
                GamePhase = PhaseReady;
                // True tells listeners that the field is ready for a start.
                UpdateStatus.Raise(*this, true);
            }
            break;
        case PhaseReady:
            break;
        case PhaseCountdown:
            // GameStart sets SubPhase to 3, so three ticks count it down and the fourth starts
            // play.
            if (SubPhase > 0) {
                --SubPhase;
            } else {
                // The insect goes on a random leaf: a Draw of 29 gives leaf 29, which is row 2,
                // column 5. TargetTimimg 10 keeps it in place for its first ten ticks at rest.
                TargetIndex = Draw(10000) % kCells;
                TargetDirection = Draw(10000) % 4;
                TargetTimimg = 10;
                TestIndex = -1;
                // 1500 ticks show as 150 seconds, the highest value the gauge accepts.
                GameRemain = 1500;
                GamePhase = PhasePlaying;
                // The cursor is set at every start of play, so PointCursor retries a cursor that
                // failed to load before.
                MouseCursor(PointCursor());
            }
            break;
        case PhasePlaying:
            PlayStep();
            break;
        case PhaseFound:
            // PlayStep set this phase in the previous tick. The hit sound and the pass through
            // PhaseGameOver each take one tick before the field is ready again.
            ItsSoundPlayer->PushQueue(HitSnd(), 6);
            GamePhase = PhaseGameOver;
            break;
        case PhaseTimeOut:
            // Opening the target's leaf for 20 ticks shows where the insect was.
            PanelArrey[TargetIndex] = -20;
            ItsSoundPlayer->PushQueue(OutSnd(), 6);
            GamePhase = PhaseGameOver;
            break;
        case PhaseGameOver:
            GamePhase = PhaseReady;
            // This drops the cursor set at the start of play.
            MouseCursor(nullptr);
            UpdateStatus.Raise(*this, true);
            break;
        default:
            break;
    }

    // Ticks are rounded up to seconds: 1491 to 1500 show 150, 1490 shows 149, and only 0 shows 0.
    UpdateRemain.Raise(*this, (GameRemain + 9) / 10);
    // The field is repainted every tick, in every phase.
    PaintOffscreen();
    RefreshPicture(false);
}

void GameField::PlayStep() {
    // Time runs first, so a guess in the last tick is still evaluated and may win.
    if (GameRemain > 1) {
        --GameRemain;
    } else {
        GameRemain = 0;
        // A count of 1 ends the game in this tick, so a game that starts at 1500 times out on its
        // 1500th tick of play.
        GamePhase = PhaseTimeOut;
    }

    if (TestIndex >= 0) {
        // A click on a leaf that opened after the click was made is dropped without penalty.
        if (PanelArrey[TestIndex] >= 0) {
            ItsSoundPlayer->PushQueue(TestSnd(), 5);
            // A correct guess opens the leaf for 20 ticks and a wrong one for 10. Either costs 100
            // ticks, ten seconds on the gauge, and the count never goes below 0.
            if (TestIndex == TargetIndex) {
                PanelArrey[TestIndex] = -20;
                GamePhase = PhaseFound;
            } else {
                PanelArrey[TestIndex] = -10;
            }
            GameRemain -= 100;
            if (GameRemain < 0) GameRemain = 0;
        }
        // The click is cleared in every case, so each click is judged at most once.
        TestIndex = -1;
    }

    int32_t shake = -1;
    // At level L a random leaf is picked with chance L in 6 per tick: level 3 on remainders 0..2,
    // and level 6 and above always.
    if (Draw(12000) % 6 < GameLevel) shake = Draw(10000) % kCells;

    // The insect rests while its own leaf is disturbed, and only counts down while it lies still.
    if (PanelArrey[TargetIndex] == 0) {
        if (TargetTimimg > 0) {
            --TargetTimimg;
        } else {
            // Once the count runs out, the insect steps once and then waits four more ticks at
            // rest. Directions are 0 up, 1 right, 2 down and 3 left.
            TargetTimimg = 4;
            int32_t column = TargetIndex % kColumns;
            int32_t row = TargetIndex / kColumns;
            // One draw in ten turns it right and one in ten turns it left; the rest keep its
            // heading.
            int32_t turn = Draw(10000) % 10;
            if (turn == 0)
                TargetDirection = (TargetDirection + 1) % 4;
            else if (turn == 1)
                TargetDirection = (TargetDirection + 3) % 4;
            switch (TargetDirection) {
                case 0:
                    // At an edge it turns round and steps the other way: on row 0 heading up, it
                    // turns to head down and moves to row 1.
                    if (row > 0)
                        --row;
                    else {
                        TargetDirection = 2;
                        ++row;
                    }
                    break;
                case 1:
                    if (column < 11)
                        ++column;
                    else {
                        TargetDirection = 3;
                        --column;
                    }
                    break;
                case 2:
                    if (row < 7)
                        ++row;
                    else {
                        TargetDirection = 0;
                        --row;
                    }
                    break;
                default:
                    if (column > 0)
                        --column;
                    else {
                        TargetDirection = 1;
                        ++column;
                    }
                    break;
            }
            int32_t next = row * kColumns + column;
            // The insect moves only onto a leaf at rest. Either way, the leaf it ends on replaces
            // this tick's random shake, so its own leaf becomes nonzero and it rests again.
            if (PanelArrey[next] == 0) {
                TargetIndex = next;
                shake = next;
            } else {
                shake = TargetIndex;
            }
        }
    }

    // Only a leaf at rest is set shaking, so open and shaking leaves keep their counts.
    if (shake >= 0 && PanelArrey[shake] == 0) PanelArrey[shake] = 4;

    if (GameLevel > 6) {
        // Levels above 6 add a second shake: level 7 with chance 1 in 3, level 8 with 2 in 3, and
        // level 9 and up every tick. When the draw fails, shake still names the leaf just set to
        // 4, so the check below leaves it alone.
        if (Draw(3000) % 3 < GameLevel - 6) shake = Draw(10000) % kCells;
        if (shake >= 0 && PanelArrey[shake] == 0) PanelArrey[shake] = 4;
    }
}

void GameField::GameStart() {
    // A start during the intro or a game is ignored.
    if (GamePhase != PhaseReady) return;
    GameRemain = 0;
    GamePhase = PhaseCountdown;
    SubPhase = 3;
    UpdateStatus.Raise(*this, false);
}

void GameField::MouseClick(int32_t column, int32_t row) {
    if (GamePhase != PhasePlaying) return;
    // The click is only stored here. PlayStep judges it at the next tick, and a later click in the
    // same tick replaces it.
    TestIndex = row * kColumns + column;
    // A leaf that is already open cannot be guessed.
    if (PanelArrey[TestIndex] < 0) TestIndex = -1;
}

bool GameField::IsGameReady() const {
    return GamePhase == PhaseReady;
}

void GameField::SetGameLevel(int32_t level) {
    GameLevel = level;
}

int32_t GameField::RefGameLevel() const {
    return GameLevel;
}

void GameField::SetSoundVolume(int32_t step) {
    ItsSoundPlayer->SetVolume(step);
    // The volume sound plays at once so the new level can be heard.
    ItsSoundPlayer->Play(SoundVolSnd());
}

int32_t GameField::RefSoundVolume() const {
    return ItsSoundPlayer->RefVolume();
}

void GameField::RestoreSoundStatus(const std::string& code) {
    ItsSoundPlayer->RestoreData(code);
}

std::string GameField::SaveSoundStatus() const {
    return ItsSoundPlayer->SaveData();
}

void GameField::PlaySoundQueue() {
    ItsSoundPlayer->PlayQueue();
}

void GameField::PaintOffscreen() {
    // Without a picture there is nothing to draw into.
    if (!IsOffscreenAveil) return;
    // The field is 388 x 260: 12 x 32 by 8 x 32 leaves plus a frame, drawn on a light background
    // with a black border.
    fw::Graphics& g = *OffscreenGraphics;
    g.PenWidth(1);
    g.PenHeight(1);
    g.ForeColor(fw::RGB(255, 204, 153));
    g.FillRect(0, 0, 388, 260);
    g.ForeColor(fw::RGB(0, 0, 0));
    g.DrawRect(0, 0, 388, 260);

    // Taken once per paint: a missing picture is looked for again at the next tick, not per leaf.
    fw::Ref<fw::Picture> panel = PanelPict();
    fw::Ref<fw::Picture> target = TargetPict();
    for (int32_t i = 0; i < kCells; ++i) {
        int32_t x = 32 * (i % kColumns);
        int32_t y = 32 * (i / kColumns);
        int32_t v = PanelArrey[i];
        // During the intro only leaves at rest are drawn, so the board fills in as the opening
        // shakes die down.
        if (GamePhase == PhaseIntro) {
            if (v == 0) g.DrawPicture(panel, x + 3, y + 3);
            continue;
        }
        // States 1..4 shift the leaf one pixel around its resting offset of (3, 3). Every other
        // state shows the target picture instead: the insect square at source y 32 on the insect's
        // leaf, and the ground at y 0 elsewhere.
        switch (v) {
            case 0:
                g.DrawPicture(panel, x + 3, y + 3);
                break;
            case 1:
                g.DrawPicture(panel, x + 4, y + 2);
                break;
            case 2:
                g.DrawPicture(panel, x + 4, y + 4);
                break;
            case 3:
                g.DrawPicture(panel, x + 2, y + 4);
                break;
            case 4:
                g.DrawPicture(panel, x + 2, y + 2);
                break;
            default:
                g.DrawPicture(target, x + 3, y + 3, 32, 32, 0, i == TargetIndex ? 32 : 0, 32, 32);
                break;
        }
    }
}

bool GameField::Event_MouseDown(int32_t x, int32_t y) {
    // Only the inside, 2..385 by 2..257, maps to leaves, so the frame is left out; x 178 gives
    // (178 - 2) / 32 = column 5. The press is never reported as handled.
    if (1 < x && x < 386 && 1 < y && y < 258) MouseClick((x - 2) / 32, (y - 2) / 32);
    return false;
}
