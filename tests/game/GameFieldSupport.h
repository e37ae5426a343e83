// Test support for the game field: a scripted Rnd, a field with its fields opened up, a host window.
#pragma once

#include <gtest/gtest.h>

#include "framework/Application.h"

#include <cstdint>
#include <deque>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "framework/Numbers.h"
#include "framework/Sound.h"
#include "framework/Window.h"
#include "game/GameField.h"
#include "game/GameResources.h"

// Rnd answers from a queue; running dry is a test failure, since it means a draw the test did not expect.
class ScriptedRnd {
public:
    ScriptedRnd() {
        fw::SetRndSource([this] {
            if (values_.empty()) {
                ADD_FAILURE() << "the random script ran out";
                throw std::runtime_error("the random script ran out");
            }
            double v = values_.front();
            values_.pop_front();
            ++used_;
            return v;
        });
    }
    ~ScriptedRnd() { fw::SetRndSource(nullptr); }
    ScriptedRnd(const ScriptedRnd&) = delete;
    ScriptedRnd& operator=(const ScriptedRnd&) = delete;

    void Push(double v) { values_.push_back(v); }
    void Repeat(double v, int n) {
        for (int i = 0; i < n; ++i) values_.push_back(v);
    }
    size_t Remaining() const { return values_.size(); }
    int64_t Used() const { return used_; }

private:
    std::deque<double> values_;
    int64_t used_ = 0;
};

// The Rnd value whose draw Floor(Rnd * scale) gives exactly n (and so n mod m for any modulus).
inline double Gives(int32_t n, double scale) {
    return (n + 0.5) / scale;
}
inline double Settling(int32_t state) {
    return Gives(state - 3, 5);
}
inline double Rustle(int32_t choice) {
    return Gives(choice, 100);
}
inline double Cell(int32_t cell) {
    return Gives(cell, 10000);
}
inline double Heading(int32_t heading) {
    return Gives(heading, 10000);
}
inline double GustChance(int32_t n) {
    return Gives(n, 12000);
}
inline double Turn(int32_t n) {
    return Gives(n, 10000);
}
inline double SecondChance(int32_t n) {
    return Gives(n, 3000);
}

// The field with its state reachable, and its clicks recorded.
class FieldProbe : public GameField {
public:
    using GameField::GamePhase;
    using GameField::GameRemain;
    using GameField::OffscreenPicture;
    using GameField::PaintOffscreen;
    using GameField::PanelArrey;
    using GameField::SubPhase;
    using GameField::TargetDirection;
    using GameField::TargetIndex;
    using GameField::TargetTimimg;
    using GameField::TestIndex;

    std::vector<std::pair<int32_t, int32_t>> clicks;

    void MouseClick(int32_t column, int32_t row) override {
        clicks.emplace_back(column, row);
        GameField::MouseClick(column, row);
    }
};

// A window like the main one: the field at (14, 14), 388 x 260, its picture made when it is created.
// Events are logged as "status 1", "remain 150"...
class FieldWindow : public fw::Window {
public:
    fw::Ref<FieldProbe> field = fw::New<FieldProbe>();
    std::vector<std::string> events;
    bool makePicture = true;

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
        field->Created.Attach([this](OffscreenCanvas& c) {
            if (makePicture) c.CreateOffscreen(8, true);
        });
        field->UpdateStatus.Attach([this](GameField&, bool ready) {
            events.push_back(std::string("status ") + (ready ? "1" : "0"));
        });
        field->UpdateRemain.Attach(
            [this](GameField&, int32_t seconds) { events.push_back("remain " + std::to_string(seconds)); });
    }

    // One tick as the main window runs it; returns the events it raised.
    std::vector<std::string> Tick() {
        events.clear();
        field->GameStep();
        field->PlaySoundQueue();
        return events;
    }
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) Tick();
    }
};

// Opens a field whose leaves all start in the given settling state, and scripts those draws.
inline fw::Ref<FieldWindow> OpenField(ScriptedRnd& rnd, int32_t settling = 3, bool makePicture = true) {
    rnd.Repeat(Settling(settling), 96);
    auto w = fw::New<FieldWindow>();
    w->makePicture = makePicture;
    w->Construct();
    return w;
}

// From an opened field with all leaves at 3: through the intro, a start and the countdown into play.
// Play begins with the insect on the given cell and heading, at the given wind level.
inline void BeginPlay(FieldWindow& w, ScriptedRnd& rnd, int32_t cell, int32_t heading, int32_t level = 0) {
    w.Ticks(10);
    w.field->SetGameLevel(level);
    w.field->GameStart();
    w.Ticks(3);
    rnd.Push(Cell(cell));
    rnd.Push(Heading(heading));
    w.Tick();
}

// A still clock (so the idle sound stays quiet unless a test moves it) and an empty play log.
class FieldTest : public ::testing::Test {
protected:
    double now = 0;
    void SetUp() override {
        fw::Sound::ClearPlayLog();
        fw::SetMicrosecondsClock([this] { return now; });
        // The pointing cursor comes from the application object's resource file.
        fw::Application::Register(fw::New<fw::Application>());
        fw::Window::HoldOpens(false);
    }
    void TearDown() override {
        fw::Application::Unregister();
        fw::SetMicrosecondsClock(nullptr);
        // Each test is a run of its own: the next one loads the sounds afresh, from its own resources folder.
        ReleaseGameResources();
    }

    // The sounds heard since the last call, by file name.
    static std::vector<std::string> Heard() {
        std::vector<std::string> names;
        for (const auto& r : fw::Sound::PlayLog()) names.push_back(r.name);
        fw::Sound::ClearPlayLog();
        return names;
    }
};

using Events = std::vector<std::string>;
using Names = std::vector<std::string>;
