// One tick of play (the rules and the full repaint of the 388 x 260 field) against one whole-picture
// FillRect.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "framework/Color.h"
#include "framework/Graphics.h"
#include "framework/Picture.h"
#include "framework/Platform.h"
#include "framework/Window.h"
#include "game/GameField.h"
#include "game/GameResources.h"

namespace {

// A window shaped like the game's: 416 x 296 and not resizable, with one GameField at (14, 14)
// sized 388 x 260. Only the field is measured.
class BenchWindow : public fw::Window {
public:
    fw::Ref<GameField> field = fw::New<GameField>();
    void Layout() override {
        Resizeable(false);
        Width(416);
        Height(296);
    }
    void CreateControls() override {
        AddControl("TheGameField", field);
        field->Left(14);
        field->Top(14);
        field->Width(388);
        field->Height(260);
        // The field's picture is made through the Created event when the field opens: 8 bits deep,
        // with the old renderer.
        field->Created.Attach([](OffscreenCanvas& c) { c.CreateOffscreen(8, true); });
    }
};

void GameStepOfPlay(benchmark::State& state) {
    auto w = fw::New<BenchWindow>();
    w->Construct();
    GameField& f = *w->field;
    // This is checked after Construct has opened the field. When a picture is missing, the run is
    // reported as an error instead of timing a field with nothing to draw.
    if (PanelPict().IsNil() || TargetPict().IsNil()) {
        state.SkipWithError("the field's pictures did not load");
        return;
    }
    // Ten steps before GameStart and four after it bring the field into play before the timed loop
    // begins.
    f.SetGameLevel(9);
    for (int i = 0; i < 10; ++i) f.GameStep();
    f.GameStart();
    for (int i = 0; i < 4; ++i) f.GameStep();
    for (auto _ : state) {
        f.GameStep();
        // Keeps the game in play when a long run reaches the time-out.
        if (f.IsGameReady()) f.GameStart();
    }
    w->Close();
}
BENCHMARK(GameStepOfPlay)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

void FillWholePicture(benchmark::State& state) {
    // The picture has the field's size and depth, so one fill of it is the baseline for the
    // repaint part of a step.
    auto picture = fw::New<fw::Picture>(388, 260, 8);
    auto g = picture->Graphics();
    g->ForeColor(fw::RGB(255, 204, 153));
    for (auto _ : state) g->FillRect(0, 0, 388, 260);
}
BENCHMARK(FillWholePicture)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // The last argument 0 keeps a QT_QPA_PLATFORM that is already set. Otherwise the run uses
    // offscreen and needs no display.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    fw::Platform::Init(argc, argv);
    benchmark::Initialize(&argc, argv);
    // An argument the benchmark library does not know ends the run with status 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
