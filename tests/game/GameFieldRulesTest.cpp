// The game field's rules, tick by tick: phases, events, guesses, the insect, the wind and the sounds.
#include <gtest/gtest.h>

#include <set>

#include "game/GameResources.h"
#include "tests/game/GameFieldSupport.h"

namespace {

using Phase = GameField::Phase;

// Collects every cell whose leaf is in state 4, the state a gust or an insect's step leaves it in.
// The grid has 96 cells, 12 to a row: cell = row × 12 + column, so column 4 in row 3 is cell 40.
std::set<int32_t> ShakenCells(const FieldProbe& f) {
    std::set<int32_t> cells;
    for (int32_t i = 0; i < 96; ++i)
        if (f.PanelArrey[i] == 4) cells.insert(i);
    return cells;
}

class GameFieldRules : public FieldTest {};

}  // namespace

// Opens the window itself rather than through OpenField, so the first two leaves can start at 7
// and 5 while the other 94 start at 3. Settling(s) scripts a draw whose Floor(Rnd × 5) is s − 3,
// so states 3 to 7 can be scripted.
TEST_F(GameFieldRules, IntroSettlesTheLeavesRustlesWhileTheyMoveAndIsReadyOnTheTenthTick) {
    ScriptedRnd rnd;
    rnd.Push(Settling(7));
    rnd.Push(Settling(5));
    rnd.Repeat(Settling(3), 94);
    // One rustle on each of ticks 1 to 4, chosen by the draw mod 4.
    for (int32_t draw : {41, 2, 99, 0}) rnd.Push(Rustle(draw));
    auto w = fw::New<FieldWindow>();
    w->Construct();
    FieldProbe& f = *w->field;
    // The 96 settling draws are all taken while the window is constructed, before any tick.
    EXPECT_EQ(f.PanelArrey[0], 7);
    EXPECT_EQ(f.PanelArrey[1], 5);
    EXPECT_EQ(f.PanelArrey[95], 3);
    EXPECT_EQ(f.GamePhase, Phase::PhaseIntro);
    // A new field starts at wind level 6.
    EXPECT_EQ(f.RefGameLevel(), 6);

    // The residue of the rustle draw mod 4 picks the sample. Here 41 gives 1 (Move1), 2 gives 2,
    // 99 gives 3, and 0 gives Move4. The rustles stop after tick 4, when the leaf that started at
    // 7 has come down to 3.
    Names expected = {"Move1Snd.wav", "Move2Snd.wav", "Move3Snd.wav", "Move4Snd.wav"};
    for (int tick = 1; tick <= 9; ++tick) {
        EXPECT_EQ(w->Tick(), Events{"remain 0"}) << "tick " << tick;
        Names heard = Heard();
        if (tick <= 4)
            EXPECT_EQ(heard, Names{expected[tick - 1]}) << "tick " << tick;
        else
            EXPECT_TRUE(heard.empty()) << "tick " << tick;
        EXPECT_FALSE(f.IsGameReady());
    }
    EXPECT_EQ(f.PanelArrey[0], 0);
    // On the tenth tick the field turns ready, and "status 1" is raised before that tick's
    // "remain" report.
    EXPECT_EQ(w->Tick(), (Events{"status 1", "remain 0"}));
    EXPECT_TRUE(f.IsGameReady());
    EXPECT_EQ(w->Tick(), Events{"remain 0"});
    // No draw is left over: the intro takes exactly the 96 settling draws and four rustle draws,
    // and the ready ticks take none.
    EXPECT_EQ(rnd.Remaining(), 0u);
    w->Close();
}

// A start during the intro is dropped and leaves SubPhase untouched. In the countdown, SubPhase is
// 3; BeginPlay then takes three more ticks and starts play on the fourth.
TEST_F(GameFieldRules, StartIsTakenOnlyWhenReady) {
    ScriptedRnd rnd;
    auto w = OpenField(rnd);
    FieldProbe& f = *w->field;
    w->Ticks(5);
    w->events.clear();
    f.GameStart();
    EXPECT_TRUE(w->events.empty());
    EXPECT_EQ(f.GamePhase, Phase::PhaseIntro);
    EXPECT_EQ(f.SubPhase, 4);

    w->Ticks(5);
    w->events.clear();
    f.GameStart();
    EXPECT_EQ(w->events, Events{"status 0"});
    EXPECT_EQ(f.GamePhase, Phase::PhaseCountdown);
    EXPECT_FALSE(f.IsGameReady());
    w->events.clear();
    f.GameStart();
    EXPECT_TRUE(w->events.empty());
    EXPECT_EQ(f.SubPhase, 3);
    w->Close();
}

TEST_F(GameFieldRules, AWholeGameEndingInAFind) {
    ScriptedRnd rnd;
    auto w = OpenField(rnd);
    FieldProbe& f = *w->field;
    w->Ticks(10);
    // At level 0 no gust blows, but each play tick still takes a gust-chance draw, so the play
    // ticks below each queue one.
    f.SetGameLevel(0);
    w->events.clear();
    f.GameStart();
    EXPECT_EQ(w->events, Events{"status 0"});
    for (int tick = 1; tick <= 3; ++tick) EXPECT_EQ(w->Tick(), Events{"remain 0"});
    EXPECT_TRUE(f.MouseCursor().IsNil());

    // Play begins: the cell and heading draws are taken mod 96 and mod 4.
    rnd.Push(Cell(40 + 96 * 3));
    // 40 + 96 × 3 = 328, and 328 mod 96 = 40. Also 29 mod 4 = 1, heading 1 being right.
    rnd.Push(Heading(29));
    EXPECT_EQ(w->Tick(), Events{"remain 150"});
    EXPECT_EQ(f.GamePhase, Phase::PhasePlaying);
    EXPECT_EQ(f.TargetIndex, 40);
    EXPECT_EQ(f.TargetDirection, 1);
    // The time is kept in tenths of a second and reported rounded up as (GameRemain + 9) / 10, so
    // 1500 gives 150.
    EXPECT_EQ(f.TargetTimimg, 10);
    EXPECT_EQ(f.GameRemain, 1500);
    EXPECT_FALSE(f.MouseCursor().IsNil());
    EXPECT_TRUE(f.MouseCursor() == PointCursor());

    // Ten reports of 150 in all, then 149; the insect only counts down.
    for (int tick = 1; tick <= 10; ++tick) {
        // Play ticks 1 to 9 leave 1499 to 1491, each still reported as 150. Tick 10 leaves 1490,
        // reported as 149. The insect's count falls from 10 to 0 over these ticks without a turn
        // draw.
        rnd.Push(GustChance(tick % 6));
        EXPECT_EQ(w->Tick(), Events{tick < 10 ? "remain 150" : "remain 149"}) << "play tick " << tick;
    }
    EXPECT_EQ(f.TargetTimimg, 0);
    EXPECT_TRUE(Heard().empty());

    // The find: the leaf opens for 20 ticks and costs 100 ticks besides the tick itself.
    f.MouseClick(4, 3);
    rnd.Push(GustChance(0));
    EXPECT_EQ(w->Tick(), Events{"remain 139"});
    EXPECT_EQ(f.GameRemain, 1389);
    EXPECT_EQ(f.PanelArrey[40], -20);
    EXPECT_EQ(f.GamePhase, Phase::PhaseFound);
    EXPECT_EQ(Heard(), Names{"TestSnd.wav"});

    // Found lasts one tick and plays HitSnd. The next tick turns ready and clears the cursor.
    EXPECT_EQ(w->Tick(), Events{"remain 139"});
    EXPECT_EQ(f.GamePhase, Phase::PhaseGameOver);
    EXPECT_EQ(Heard(), Names{"HitSnd.wav"});
    EXPECT_FALSE(f.MouseCursor().IsNil());

    EXPECT_EQ(w->Tick(), (Events{"status 1", "remain 139"}));
    EXPECT_TRUE(f.IsGameReady());
    EXPECT_TRUE(f.MouseCursor().IsNil());
    EXPECT_TRUE(Heard().empty());
    // The insect stays visible under its leaf while the field is ready again.
    EXPECT_EQ(f.PanelArrey[40], -18);

    // The next game's countdown shows no time left, not what this game left.
    f.GameStart();
    EXPECT_EQ(w->Tick(), Events{"remain 0"});
    // Found, game over, ready and countdown ticks take no draws.
    EXPECT_EQ(rnd.Remaining(), 0u);
    w->Close();
}

TEST_F(GameFieldRules, AWholeGameEndingInATimeOut) {
    ScriptedRnd rnd;
    auto w = OpenField(rnd);
    FieldProbe& f = *w->field;
    BeginPlay(*w, rnd, 0, 2);
    // Calm and no turns: gust chance 3, turn 2, rustle 0, whatever the draw is for.
    rnd.Repeat(0.00025, 2000);
    std::vector<int32_t> reports;
    for (int tick = 1; tick <= 1500; ++tick) {
        Events e = w->Tick();
        ASSERT_EQ(e.size(), 1u);
        // substr(7) drops the "remain " prefix.
        reports.push_back(std::stoi(e[0].substr(7)));
        ASSERT_EQ(f.GamePhase, tick < 1500 ? Phase::PhasePlaying : Phase::PhaseTimeOut) << "tick " << tick;
    }
    // Worked reports: after tick 1489, 11 tenths remain, giving (11 + 9) / 10 = 2. Ticks 1490 to
    // 1499 leave 10 down to 1, each reported as 1. Tick 1500 leaves 0 and switches to time-out.
    EXPECT_EQ(reports[0], 150);
    EXPECT_EQ(reports[9], 149);
    EXPECT_EQ(reports[1488], 2);
    for (int tick = 1490; tick <= 1499; ++tick) EXPECT_EQ(reports[tick - 1], 1) << "tick " << tick;
    EXPECT_EQ(reports[1499], 0);
    EXPECT_EQ(f.GameRemain, 0);
    int32_t insect = f.TargetIndex;
    // At the time-out tick the insect's leaf is still not open.
    EXPECT_EQ(f.PanelArrey[insect] >= 0, true);
    Heard();

    // A click after the time-out is too late.
    f.MouseClick(insect % 12, insect / 12);
    EXPECT_EQ(f.TestIndex, -1);

    // Leaving time-out opens the insect's leaf at −20. Rustles may be heard too, so only the last
    // sample is checked.
    EXPECT_EQ(w->Tick(), Events{"remain 0"});
    EXPECT_EQ(f.PanelArrey[insect], -20);
    Names heard = Heard();
    EXPECT_EQ(heard.back(), "OutSnd.wav");
    EXPECT_EQ(f.GamePhase, Phase::PhaseGameOver);
    EXPECT_EQ(w->Tick(), (Events{"status 1", "remain 0"}));
    EXPECT_TRUE(f.IsGameReady());
    w->Close();
}

TEST_F(GameFieldRules, AWrongGuessOpensTheLeafForTenTicksAndCostsTenSeconds) {
    ScriptedRnd rnd;
    auto w = OpenField(rnd);
    FieldProbe& f = *w->field;
    BeginPlay(*w, rnd, 0, 0);
    // A count this high keeps the insect from moving, so no turn draws are needed.
    f.TargetTimimg = 1000;
    // Column 5, row 2 is cell 29, not the insect's cell 0.
    f.MouseClick(5, 2);
    EXPECT_EQ(f.TestIndex, 29);
    rnd.Push(GustChance(0));
    w->Tick();
    EXPECT_EQ(f.PanelArrey[29], -10);
    // A miss costs the same as a find: one tick plus 100 tenths.
    EXPECT_EQ(f.GameRemain, 1500 - 101);
    EXPECT_EQ(f.TestIndex, -1);
    EXPECT_EQ(f.GamePhase, Phase::PhasePlaying);
    EXPECT_EQ(Heard(), Names{"TestSnd.wav"});

    // While open, clicks on it leave no guess.
    f.MouseClick(5, 2);
    EXPECT_EQ(f.TestIndex, -1);
    rnd.Repeat(GustChance(0), 10);
    // The leaf climbs from −10 and is back at 0 on the tenth tick. Each of those ticks costs one
    // tenth: 101 + 10 = 111.
    w->Ticks(9);
    EXPECT_EQ(f.PanelArrey[29], -1);
    w->Tick();
    EXPECT_EQ(f.PanelArrey[29], 0);
    EXPECT_EQ(f.GameRemain, 1500 - 111);
    EXPECT_EQ(rnd.Remaining(), 0u);
    w->Close();
}

TEST_F(GameFieldRules, AGuessOnTheInsectFindsItAlsoWhileItsLeafShakes) {
    ScriptedRnd rnd;
    auto w = OpenField(rnd);
    FieldProbe& f = *w->field;
    // Cell 50 is column 2, row 4.
    BeginPlay(*w, rnd, 50, 0);
    // A leaf still settling (3) does not stop a guess on the insect from finding it.
    f.PanelArrey[50] = 3;
    f.MouseClick(2, 4);
    rnd.Push(GustChance(0));
    w->Tick();
    EXPECT_EQ(f.PanelArrey[50], -20);
    EXPECT_EQ(f.GamePhase, Phase::PhaseFound);
    // 1500 − 1 − 100 = 1399, as for a find on a leaf at rest.
    EXPECT_EQ(f.GameRemain, 1399);
    w->Close();
}

TEST_F(GameFieldRules, OnlyTheLastClickBeforeATickCounts) {
    ScriptedRnd rnd;
    auto w = OpenField(rnd);
    FieldProbe& f = *w->field;
    BeginPlay(*w, rnd, 0, 0);
    f.TargetTimimg = 1000;
    // Cell 7 (column 7, row 0) is opened here so a later click can land on an open leaf.
    f.PanelArrey[7] = -3;

    // Cells 13 and 14. Only 14, the later click, is opened.
    f.MouseClick(1, 1);
    f.MouseClick(2, 1);
    rnd.Push(GustChance(0));
    w->Tick();
    EXPECT_EQ(f.PanelArrey[13], 0);
    EXPECT_EQ(f.PanelArrey[14], -10);

    // A click on an open leaf discards the click before it.
    f.MouseClick(3, 1);
    f.MouseClick(7, 0);
    rnd.Push(GustChance(0));
    int32_t before = f.GameRemain;
    w->Tick();
    EXPECT_EQ(f.PanelArrey[15], 0);
    // The click on open cell 7 clears the pending guess on 15, so the tick costs only its own
    // tenth. The single TestSnd heard is the first tick's guess.
    EXPECT_EQ(f.GameRemain, before - 1);
    EXPECT_TRUE(Heard() == Names{"TestSnd.wav"});
    w->Close();
}

TEST_F(GameFieldRules, AGuessPendingWhenTheTimeRunsOutIsStillEvaluated) {
    struct Case {
        int32_t column, row;
        Phase afterGuess;
        int32_t openedCell, openedState;
        const char* endSound;
    };
    // The insect sits on cell 30 (column 6, row 2).
    for (const Case& c : {Case{6, 2, Phase::PhaseFound, 30, -20, "HitSnd.wav"},
                          Case{1, 1, Phase::PhaseTimeOut, 13, -10, "OutSnd.wav"}}) {
        ScriptedRnd rnd;
        auto w = OpenField(rnd);
        FieldProbe& f = *w->field;
        // GameRemain = 1 makes the guess's own tick use up the last tenth. The 100-tenth penalty
        // stops at 0, so the guess is still evaluated.
        BeginPlay(*w, rnd, 30, 0);
        f.TargetTimimg = 1000;
        f.GameRemain = 1;
        f.MouseClick(c.column, c.row);
        rnd.Push(GustChance(0));
        EXPECT_EQ(w->Tick(), Events{"remain 0"});
        EXPECT_EQ(f.GamePhase, c.afterGuess);
        EXPECT_EQ(f.PanelArrey[c.openedCell], c.openedState);
        EXPECT_EQ(f.GameRemain, 0);
        Heard();
        w->Tick();
        // The insect's leaf is at −20 on leaving time-out, or at −19 one tick after a find.
        EXPECT_EQ(f.PanelArrey[30] <= -19, true);
        EXPECT_EQ(Heard(), Names{c.endSound});
        w->Close();
    }
}

TEST_F(GameFieldRules, AGuessLeavingOneTickOrLessEndsTheGameAtTheNextTick) {
    struct Case {
        int32_t remaining, afterGuess;
        Phase nextPhase;
    };
    // Cell 65 is a miss. Worked: 101 − 1 − 100 = 0, 102 leaves 1 and 103 leaves 2, while 50 stops
    // at 0. The next tick's tenth ends play when 1 or less remains, but 2 leaves 1 and play goes
    // on.
    for (const Case& c : {Case{101, 0, Phase::PhaseTimeOut}, Case{102, 1, Phase::PhaseTimeOut},
                          Case{103, 2, Phase::PhasePlaying}, Case{50, 0, Phase::PhaseTimeOut}}) {
        ScriptedRnd rnd;
        auto w = OpenField(rnd);
        FieldProbe& f = *w->field;
        BeginPlay(*w, rnd, 0, 0);
        f.TargetTimimg = 1000;
        f.GameRemain = c.remaining;
        f.MouseClick(5, 5);
        // Two gust draws, one for each of the two ticks.
        rnd.Repeat(GustChance(0), 2);
        w->Tick();
        EXPECT_EQ(f.GameRemain, c.afterGuess) << c.remaining;
        EXPECT_EQ(f.GamePhase, Phase::PhasePlaying) << c.remaining;
        w->Tick();
        EXPECT_EQ(f.GamePhase, c.nextPhase) << c.remaining;
        w->Close();
    }
}

TEST_F(GameFieldRules, ClicksOutsidePlayAreIgnored) {
    ScriptedRnd rnd;
    auto w = OpenField(rnd);
    FieldProbe& f = *w->field;
    for (Phase p : {Phase::PhaseIntro, Phase::PhaseReady, Phase::PhaseCountdown, Phase::PhaseFound,
                    Phase::PhaseTimeOut, Phase::PhaseGameOver}) {
        f.GamePhase = p;
        f.MouseClick(3, 3);
        EXPECT_EQ(f.TestIndex, -1) << "phase " << p;
    }
    f.GamePhase = Phase::PhasePlaying;
    f.MouseClick(3, 3);
    // Column 3, row 3 is cell 39.
    EXPECT_EQ(f.TestIndex, 39);
    w->Close();
}

TEST_F(GameFieldRules, TheInsectTurnsAndReversesAtTheBorders) {
    struct Case {
        int32_t cell, heading, turn, movedTo, headingAfter;
    };
    const Case cases[] = {
        {40, 1, 7, 41, 1},   // room: one step right
        {5, 0, 2, 17, 2},    // top row heading up: down instead
        {23, 1, 9, 22, 3},   // right column heading right: left instead
        {89, 2, 5, 77, 0},   // bottom row heading down: up instead
        {36, 3, 3, 37, 1},   // left column heading left: right instead
        {0, 3, 0, 12, 2},    // a right turn to up, then reversed at the top
        {95, 0, 10, 94, 3},  // a right turn (10 mod 10) to right, reversed at the right
        {11, 0, 1, 10, 3},   // a left turn with room to go
        {40, 0, 0, 41, 1},   // up, turned right: away from every border
        {40, 0, 1, 39, 3},   // up, turned left
    };
    // Headings are 0 up, 1 right, 2 down and 3 left. Turn 0 (or 10) turns right and 1 turns left;
    // the other values keep the heading. A step moves by −12, +1, +12 or −1. For example, cell 5
    // heading up with turn 2 is on the top row, so the heading reverses to down and the insect
    // lands on 5 + 12 = 17.
    for (const Case& c : cases) {
        ScriptedRnd rnd;
        auto w = OpenField(rnd);
        FieldProbe& f = *w->field;
        BeginPlay(*w, rnd, 0, 0);
        f.TargetIndex = c.cell;
        f.TargetDirection = c.heading;
        f.TargetTimimg = 0;
        rnd.Push(GustChance(0));
        rnd.Push(Turn(c.turn));
        w->Tick();
        EXPECT_EQ(f.TargetIndex, c.movedTo) << "from " << c.cell;
        EXPECT_EQ(f.TargetDirection, c.headingAfter) << "from " << c.cell;
        // The cell stepped onto shakes (state 4), and the insect's count restarts at 4.
        EXPECT_EQ(f.PanelArrey[c.movedTo], 4) << "from " << c.cell;
        EXPECT_EQ(f.TargetTimimg, 4);
        // Each case uses exactly two draws: the gust chance and the turn.
        EXPECT_EQ(rnd.Remaining(), 0u);
        w->Close();
    }
}

TEST_F(GameFieldRules, ATryOntoADisturbedLeafFailsAndShakesTheInsectsOwnLeaf) {
    // The blocking leaf is either settling (2) or open (−5). Neither is at rest at 0.
    for (int32_t blocked : {2, -5}) {
        ScriptedRnd rnd;
        auto w = OpenField(rnd);
        FieldProbe& f = *w->field;
        BeginPlay(*w, rnd, 0, 0);
        f.TargetIndex = 40;
        f.TargetDirection = 1;
        f.TargetTimimg = 0;
        f.PanelArrey[28] = blocked;  // a left turn heads up, onto cell 28
        rnd.Push(GustChance(0));
        rnd.Push(Turn(1));
        w->Tick();
        EXPECT_EQ(f.TargetIndex, 40);
        // The turn still takes effect even though the step is refused.
        EXPECT_EQ(f.TargetDirection, 0);
        EXPECT_EQ(f.PanelArrey[40], 4);
        EXPECT_NE(f.PanelArrey[28], 4);
        EXPECT_EQ(f.TargetTimimg, 4);

        // Its own leaf shakes for four ticks, in which it neither moves nor counts down.
        rnd.Repeat(GustChance(0), 4);
        // A single rustle draw is enough, because the leaf rustles only in the tick after it was
        // shaken. After three ticks the count is still 4; on the fourth the leaf reaches 0 and the
        // count drops to 3.
        rnd.Push(Rustle(0));
        w->Ticks(3);
        EXPECT_EQ(f.TargetTimimg, 4);
        w->Tick();
        EXPECT_EQ(f.PanelArrey[40], 0);
        EXPECT_EQ(f.TargetTimimg, 3);
        EXPECT_EQ(rnd.Remaining(), 0u);
        w->Close();
    }
}

TEST_F(GameFieldRules, TheWindLevelDecidesHowManyGustsBlow) {
    struct Case {
        int32_t level;
        std::vector<double> script;
        std::set<int32_t> shaken;
    };
    // In these cases a first gust blows when the gust draw mod 6 is below the level. At level 3, 3
    // blows none, while 602 (602 mod 6 = 2) blows one. From level 7 a second-chance draw can add a
    // second gust, and each gust takes a cell draw. Level 12 acts as 9 and −3 acts as 0.
    const Case cases[] = {
        {0, {GustChance(0)}, {}},
        {-3, {GustChance(0)}, {}},
        {3, {GustChance(3)}, {}},
        {3, {GustChance(2 + 6 * 100), Cell(7)}, {7}},
        {6, {GustChance(5), Cell(30)}, {30}},
        {7, {GustChance(5), Cell(30), SecondChance(0), Cell(50)}, {30, 50}},
        {7, {GustChance(5), Cell(30), SecondChance(1)}, {30}},
        {8, {GustChance(5), Cell(30), SecondChance(1), Cell(50)}, {30, 50}},
        {8, {GustChance(5), Cell(30), SecondChance(2)}, {30}},
        {9, {GustChance(5), Cell(30), SecondChance(2), Cell(50)}, {30, 50}},
        {12, {GustChance(5), Cell(30), SecondChance(2), Cell(50)}, {30, 50}},
        // A gust onto a leaf that is not at rest does nothing.
        {9, {GustChance(0), Cell(60), SecondChance(0), Cell(61)}, {}},
    };
    for (const Case& c : cases) {
        ScriptedRnd rnd;
        auto w = OpenField(rnd);
        FieldProbe& f = *w->field;
        BeginPlay(*w, rnd, 0, 0, c.level);
        // The insect's count is held high so no turn draw interferes. Leaves 60 and 61 are set
        // away from rest for the last case.
        f.TargetTimimg = 1000;
        f.PanelArrey[60] = 2;
        f.PanelArrey[61] = -7;
        for (double v : c.script) rnd.Push(v);
        w->Tick();
        EXPECT_EQ(ShakenCells(f), c.shaken) << "level " << c.level;
        EXPECT_EQ(rnd.Remaining(), 0u) << "level " << c.level;
        w->Close();
    }
}

TEST_F(GameFieldRules, AGustOnTheInsectsLeafHoldsItStill) {
    ScriptedRnd rnd;
    auto w = OpenField(rnd);
    FieldProbe& f = *w->field;
    BeginPlay(*w, rnd, 20, 0, 6);
    // The count is 10 at play start. On the gust tick it falls to 9 although the leaf shakes.
    EXPECT_EQ(f.TargetTimimg, 10);
    rnd.Push(GustChance(0));
    rnd.Push(Cell(20));
    w->Tick();
    EXPECT_EQ(f.PanelArrey[20], 4);
    EXPECT_EQ(f.TargetTimimg, 9);
    // Gusts onto cell 20 again change nothing while it shakes.
    rnd.Push(Rustle(0));
    for (int i = 0; i < 4; ++i) {
        rnd.Push(GustChance(0));
        rnd.Push(Cell(20));
    }
    w->Ticks(4);
    EXPECT_EQ(f.PanelArrey[20], 4);
    EXPECT_EQ(f.TargetTimimg, 8);
    EXPECT_EQ(rnd.Remaining(), 0u);
    w->Close();
}

TEST_F(GameFieldRules, OneRustleATickForLeavesThatWereShakenInThePreviousTick) {
    ScriptedRnd rnd;
    auto w = OpenField(rnd);
    FieldProbe& f = *w->field;
    w->Ticks(10);
    Heard();
    // Two leaves at 4 and one at 5 shaken in the same tick still take a single rustle draw. An
    // open leaf (−20) takes none.
    f.PanelArrey[0] = 4;
    f.PanelArrey[1] = 4;
    f.PanelArrey[95] = 5;
    f.PanelArrey[2] = -20;
    rnd.Push(Rustle(3));
    w->Tick();
    EXPECT_EQ(Heard(), Names{"Move3Snd.wav"});
    // The leaves now at 3 and 4: one more rustle for the 4, then none.
    rnd.Push(Rustle(6));
    w->Tick();
    EXPECT_EQ(Heard(), Names{"Move2Snd.wav"});
    w->Tick();
    EXPECT_TRUE(Heard().empty());
    EXPECT_EQ(rnd.Remaining(), 0u);
    w->Close();
}

TEST_F(GameFieldRules, InsectPlacedUnderAnOpenLeafStaysVisibleAndStill) {
    ScriptedRnd rnd;
    auto w = OpenField(rnd);
    FieldProbe& f = *w->field;
    w->Ticks(10);
    f.SetGameLevel(0);
    f.GameStart();
    w->Ticks(3);
    // The leaf is opened just before play begins, so the insect is placed under an open leaf.
    f.PanelArrey[50] = -15;
    rnd.Push(Cell(50));
    rnd.Push(Heading(0));
    w->Tick();
    EXPECT_EQ(f.TargetIndex, 50);
    // Column 2, row 4 is cell 50. Its leaf is open, so no guess is left.
    f.MouseClick(2, 4);
    EXPECT_EQ(f.TestIndex, -1);
    rnd.Repeat(GustChance(0), 5);
    w->Ticks(5);
    EXPECT_EQ(f.TargetTimimg, 10);
    // The leaf climbs by one each tick from −15: −14 on the placing tick, then −9 after five more.
    // Meanwhile the insect's count stays at 10.
    EXPECT_EQ(f.PanelArrey[50], -9);
    w->Close();
}

TEST_F(GameFieldRules, VolumeChangesPlayTheSampleAtTheNewVolume) {
    ScriptedRnd rnd;
    auto w = OpenField(rnd);
    FieldProbe& f = *w->field;
    EXPECT_EQ(f.RefSoundVolume(), 0);
    f.SetSoundVolume(3);
    auto log = fw::Sound::PlayLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].name, "SoundVolSnd.wav");
    // The sample is logged at volume 35 for level 3.
    EXPECT_EQ(log[0].volume, 35);
    EXPECT_EQ(f.RefSoundVolume(), 3);
    EXPECT_EQ(f.SaveSoundStatus(), "D");
    fw::Sound::ClearPlayLog();
    // Setting 9 plays no sample.
    f.SetSoundVolume(9);
    EXPECT_TRUE(fw::Sound::PlayLog().empty());
    EXPECT_EQ(f.SaveSoundStatus(), "0");
    f.RestoreSoundStatus("I");
    EXPECT_EQ(f.RefSoundVolume(), 8);
    f.RestoreSoundStatus("1");
    EXPECT_EQ(f.RefSoundVolume(), 0);
    w->Close();
}

TEST_F(GameFieldRules, TheIdleSoundPlaysAfterASecondWithoutSound) {
    ScriptedRnd rnd;
    auto w = OpenField(rnd);
    w->Tick();
    EXPECT_TRUE(Heard().empty());
    // The clock is in microseconds. Just over one second with no sound brings the idle sample.
    now = 1000001;
    w->Tick();
    EXPECT_EQ(Heard(), Names{"SilenceSnd.wav"});
    // Only 0.9 s after the idle sample, so it counts as the last sound and nothing plays.
    now = 1900000;
    w->Tick();
    EXPECT_TRUE(Heard().empty());
    w->Close();
}
