// The one menu bar: File, Edit, Game (with the wind-level and volume submenus) and help.
#pragma once

#include "framework/MenuBar.h"
#include "framework/Ref.h"

class Menu : public fw::MenuBar {
public:
    Menu();
    virtual void Constructor();
    void Untitled1();
    void Untitled2();
    void Untitled3();
    void Untitled4();
};

// The shared instance, made on first use.
fw::Ref<class Menu> Menu();
// Releases the shared instance (shutdown); the next call of Menu() builds a new bar.
void ReleaseMenu();
