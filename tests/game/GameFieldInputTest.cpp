// Mouse-downs on the game field, delivered as real mouse events, and the cells they choose.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "framework/testsupport/TestInput.h"
#include "tests/game/GameFieldSupport.h"

namespace {

using ColRow = std::pair<int32_t, int32_t>;

class GameFieldInput : public FieldTest {};

// The field lies at (14, 14) in the window.
void ClickField(FieldWindow& w, double x, double y) {
    fw::TestInput::Click(w, 14 + x, 14 + y);
}

}  // namespace

TEST_F(GameFieldInput, MouseDownsInsideTheGridGiveTheirCellAndTheBorderGivesNone) {
    struct Case {
        double x, y;
        std::optional<ColRow> cell;
    };
    const Case cases[] = {
        {1, 100, std::nullopt},
        {2, 100, ColRow{0, 3}},
        {33, 100, ColRow{0, 3}},
        {34, 100, ColRow{1, 3}},
        {385, 100, ColRow{11, 3}},
        {386, 100, std::nullopt},
        {100, 1, std::nullopt},
        {100, 2, ColRow{3, 0}},
        {100, 257, ColRow{3, 7}},
        {100, 258, std::nullopt},
        {2, 2, ColRow{0, 0}},
        {385, 257, ColRow{11, 7}},
        // Inside a pixel, as on a screen with two device pixels to a logical one: the pixel counts.
        {1.5, 100, std::nullopt},
        {33.5, 100, ColRow{0, 3}},
        {385.5, 257.5, ColRow{11, 7}},
        {100, 1.5, std::nullopt},
        {385.75, 100.75, ColRow{11, 3}},
    };
    ScriptedRnd rnd;
    auto w = OpenField(rnd);
    FieldProbe& f = *w->field;
    // Run once more with QT_SCALE_FACTOR=2: the scale must then be in force.
    if (const char* scale = std::getenv("QT_SCALE_FACTOR")) {
        ASSERT_EQ(fw::TestInput::DevicePixelRatio(*w), std::stod(scale));
    }
    for (const Case& c : cases) {
        f.clicks.clear();
        ClickField(*w, c.x, c.y);
        if (c.cell) {
            EXPECT_EQ(f.clicks, std::vector<ColRow>{*c.cell}) << c.x << "," << c.y;
        } else {
            EXPECT_TRUE(f.clicks.empty()) << c.x << "," << c.y;
        }
    }
    w->Close();
}

TEST_F(GameFieldInput, TheFieldNeverTakesThePress) {
    ScriptedRnd rnd;
    auto w = OpenField(rnd);
    FieldProbe& f = *w->field;
    fw::TestInput::MousePress(*w, 14 + 100, 14 + 100);
    EXPECT_EQ(f.clicks.size(), 1u);
    EXPECT_FALSE(f.PressCaptured());
    EXPECT_FALSE(f.Event_MouseDown(100, 100));
    fw::TestInput::MouseRelease(*w, 14 + 100, 14 + 100);
    w->Close();
}

TEST_F(GameFieldInput, AClickDuringPlayBecomesTheGuess) {
    ScriptedRnd rnd;
    auto w = OpenField(rnd);
    FieldProbe& f = *w->field;
    BeginPlay(*w, rnd, 0, 0);
    f.TargetTimimg = 1000;
    ClickField(*w, 2 + 32 * 5 + 31, 2 + 32 * 2);
    EXPECT_EQ(f.TestIndex, 29);
    rnd.Push(GustChance(0));
    w->Tick();
    EXPECT_EQ(f.PanelArrey[29], -10);
    w->Close();
}
