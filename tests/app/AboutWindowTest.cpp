// The About window: its fixed layout, closing by any key or press, and the icon that turns into the logo.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/AboutWindow.h"
#include "app/Appl.h"
#include "app/Menu.h"
#include "framework/FolderItem.h"
#include "framework/Graphics.h"
#include "framework/Label.h"
#include "framework/Picture.h"
#include "framework/Platform.h"
#include "framework/Text.h"
#include "framework/WindowList.h"
#include "framework/testsupport/TestInput.h"
#include "support/InFreshProcess.h"

namespace {

namespace fs = std::filesystem;

// The name and rectangle that one control is expected to have, in the order of Controls.
struct Geometry {
    std::string name;
    int32_t left, top, width, height;
};

// Opens a new About window modally, sends the input from inside the modal run and tells whether the input
// closed it; a window that stayed open is closed afterwards, which ends the modal run.
bool ClosedByInput(const std::function<void(fw::Window&)>& input) {
    bool stayedOpen = false;
    fw::TestInput::WhenNextModalRuns([&](fw::Window& shown) {
        input(shown);
        // If the window can still be found after the input, the input left it open; closing it
        // here lets ShowModal return.
        if (auto w = fw::WindowList::FindByClass<class AboutWindow>()) {
            stayedOpen = true;
            w->Close();
        }
    });
    AboutWindow()->ShowModal();
    // Both must hold: the hook found no open window, and none is left after the modal run.
    return !stayedOpen && !fw::WindowList::FindByClass<class AboutWindow>();
}

// A resources folder of our own, holding copies of the named shipped files.
struct ScratchResources {
    // The shipped path is read before the constructor redirects the resources, so Copy still takes
    // files from the shipped folder.
    fs::path shipped = fw::Platform::ResourcesPath();
    // The process id keeps apart the folders of processes running at the same time.
    fs::path folder = fs::temp_directory_path() / ("hisomori-about-" + std::to_string(::getpid()));
    explicit ScratchResources(const std::vector<std::string>& files) {
        fs::create_directories(folder);
        for (const auto& f : files) Copy(f);
        fw::Platform::SetResourcesPath(folder.string());
    }
    ~ScratchResources() {
        // The destructor points the resources back and deletes the copies, also when an assertion
        // ends the test early.
        fw::Platform::SetResourcesPath("");
        fs::remove_all(folder);
    }
    // By default copy_file throws if the file is missing from the shipped folder or is already in
    // the copy.
    void Copy(const std::string& file) { fs::copy_file(shipped / file, folder / file); }
};

}  // namespace

TEST(AboutWindow, IsAFixedWhiteWindowWithoutTitleBarButtons) {
    auto w = AboutWindow();
    EXPECT_EQ(w->Title(), "ひそもりについて");
    // Equal current, minimum and maximum sizes fix the window at 200 x 80.
    EXPECT_EQ(std::vector<int32_t>(
                  {w->Width(), w->Height(), w->MinWidth(), w->MinHeight(), w->MaxWidth(), w->MaxHeight()}),
              std::vector<int32_t>({200, 80, 200, 80, 200, 80}));
    EXPECT_FALSE(w->Resizeable());
    EXPECT_TRUE(w->HasBackColor());
    EXPECT_EQ(w->BackColor(), fw::RGB(255, 255, 255));
    EXPECT_FALSE(w->CloseButton());
    EXPECT_FALSE(w->MinimizeButton());
    EXPECT_FALSE(w->MaximizeButton());
    w->Close();
}

TEST(AboutWindow, ControlsStandInTheirOrderWithTheirGeometryAndTexts) {
    auto w = AboutWindow();
    const std::vector<Geometry> expected = {{"AppName", 64, 24, 100, 16},
                                            {"AppCopy", 16, 56, 180, 16},
                                            {"AppIcon", 16, 16, 32, 32},
                                            {"TheTargetSystemDisplay", 180, 3, 16, 8}};
    // The ASSERT stops the test before the loop could index past a shorter list.
    ASSERT_EQ(w->Controls().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        auto c = fw::Cast<fw::RectControl>(w->Controls()[i]);
        EXPECT_EQ(c->Name(), expected[i].name);
        EXPECT_EQ(
            std::vector<int32_t>({c->Left(), c->Top(), c->Width(), c->Height()}),
            std::vector<int32_t>({expected[i].left, expected[i].top, expected[i].width, expected[i].height}))
            << expected[i].name;
    }
    // Len counts characters, not bytes: four kana, a space and the six characters of the version
    // make 11.
    EXPECT_EQ(w->AppName()->Text(), "ひそもり 10.0.1");
    EXPECT_EQ(fw::Len(w->AppName()->Text()), 11);
    EXPECT_EQ(fw::Len(w->AppCopy()->Text()), 26);
    EXPECT_EQ(w->AppName()->TextSize(), 12);
    EXPECT_EQ(w->AppCopy()->TextColor(), fw::RGB(0, 0, 0));
    // The icon canvas starts with the same picture object that IconPict returns, compared by
    // pointer.
    EXPECT_EQ(w->AppIcon()->Backdrop().Raw(), IconPict().Raw());
    EXPECT_TRUE(IconPict());
    w->Close();
}

TEST(AboutWindow, BothLabelsShowTheirWholeTextInsideTheirRectangles) {
    auto w = AboutWindow();
    // Events are processed before the screenshot so that the labels have been drawn.
    fw::Platform::ProcessEvents(50);
    auto shot =
        (fs::temp_directory_path() / ("hisomori-about-" + std::to_string(::getpid()) + ".png")).string();
    ASSERT_TRUE(w->SaveScreenshot(shot));
    fw::Ref<fw::Picture> picture = fw::Picture::Open(shot);
    fs::remove(shot);
    ASSERT_TRUE(picture);
    for (const fw::Ref<fw::Label>& label : {w->AppName(), w->AppCopy()}) {
        SCOPED_TRACE(label->Text());
        // By the metrics of the font it is drawn in, the line lies inside the label.
        fw::Label::Box box = label->DrawnTextBox();
        EXPECT_GE(box.left, 0);
        EXPECT_LE(box.left + box.width, label->Width());
        EXPECT_LE(box.top + box.height, label->Height());
        // And that is where it shows: every dark pixel of the label lies in that box.
        int dark = 0, outside = 0;
        for (int32_t y = 0; y < label->Height(); ++y)
            for (int32_t x = 0; x < label->Width(); ++x)
                if (picture->Graphics()->Pixel(label->Left() + x, label->Top() + y).Brightness() < 0.5) {
                    ++dark;
                    if (x < box.left || x >= box.left + box.width || y < box.top || y >= box.top + box.height)
                        ++outside;
                }
        // More than 20 dark pixels show that the text was drawn at all, so zero pixels outside
        // cannot pass on an empty label.
        EXPECT_GT(dark, 20);
        EXPECT_EQ(outside, 0);
    }
    w->Close();
}

TEST(AboutWindow, AnyKeyOrAnyPressOnTheWindowClosesItAndShowModalReturns) {
    using fw::TestInput;
    using Button = TestInput::Button;
    struct Row {
        const char* input;
        std::function<void(fw::Window&)> send;
        bool closes;
    };
    // Each row opens its own About window; closes tells whether that input should end the modal
    // run.
    const Row rows[] = {
        {"a", [](fw::Window& w) { TestInput::KeyPress(w, "a"); }, true},
        {"space", [](fw::Window& w) { TestInput::KeyPress(w, " "); }, true},
        // Keys that choose no menu item: no item has them, Close is disabled here, or not Ctrl alone.
        {"Ctrl+A", [](fw::Window& w) { TestInput::KeyPress(w, "a", true); }, true},
        {"Alt+A", [](fw::Window& w) { TestInput::KeyPress(w, "a", TestInput::Modifiers{.alt = true}); },
         true},
        {"Ctrl+W", [](fw::Window& w) { TestInput::KeyPress(w, "w", true); }, true},
        {"Ctrl+Shift+Q",
         [](fw::Window& w) {
             TestInput::KeyPress(w, "q", TestInput::Modifiers{.control = true, .shift = true});
         },
         true},
        {"left on the background", [](fw::Window& w) { TestInput::Click(w, 120, 8); }, true},
        {"right on the background", [](fw::Window& w) { TestInput::Click(w, 120, 8, Button::Right); }, true},
        {"middle on the background", [](fw::Window& w) { TestInput::Click(w, 120, 8, Button::Middle); },
         true},
        {"left on the name label", [](fw::Window& w) { TestInput::Click(w, 100, 30); }, true},
        {"right on the name label", [](fw::Window& w) { TestInput::Click(w, 100, 30, Button::Right); }, true},
        {"middle on the copyright label", [](fw::Window& w) { TestInput::Click(w, 100, 62, Button::Middle); },
         true},
        // A press on a canvas stays with the canvas.
        {"left on the icon", [](fw::Window& w) { TestInput::Click(w, 30, 30); }, false},
        {"right on the icon", [](fw::Window& w) { TestInput::Click(w, 30, 30, Button::Right); }, false},
        {"left on the target-system mark", [](fw::Window& w) { TestInput::Click(w, 186, 6); }, false},
    };
    // The game's menu bar is in force, as when the game runs.
    auto app = fw::New<Appl>();
    app->MenuBar(Menu());
    fw::Application::Register(app);
    fw::Window::HoldOpens(false);
    for (const Row& row : rows) EXPECT_EQ(ClosedByInput(row.send), row.closes) << row.input;
    // None of the keys, Ctrl+Shift+Q among them, started the application quitting, and every
    // window the rows opened is gone.
    EXPECT_FALSE(app->Quitting());
    EXPECT_EQ(fw::WindowCount(), 0);
    fw::Application::Unregister();
}

TEST(AboutWindow, ModalWindowShowsWithoutTheApplicationsMenuBarAndStillClosesByKey) {
    auto app = fw::New<Appl>();
    app->MenuBar(Menu());
    fw::Application::Register(app);
    fw::Window::HoldOpens(false);
    auto shot =
        (fs::temp_directory_path() / ("hisomori-modal-" + std::to_string(::getpid()) + ".png")).string();
    // The screenshot is taken inside the modal run while the window shows, before q closes it.
    EXPECT_TRUE(ClosedByInput([&](fw::Window& w) {
        w.SaveScreenshot(shot);
        fw::TestInput::KeyPress(w, "q");
    }));
    fw::Ref<fw::Picture> picture = fw::Picture::Open(shot);
    ASSERT_TRUE(picture);
    // 80 is the window's own height, so the picture holds no menu bar strip.
    EXPECT_EQ(picture->Height(), 80);
    fs::remove(shot);
    fw::Application::Unregister();
}

TEST(AboutWindow, TheApplicationsAboutHandlerReturnsTrueOnceTheWindowHasClosed) {
    auto app = fw::New<Appl>();
    fw::Application::Register(app);
    fw::Window::HoldOpens(false);
    bool wasOpen = false;
    // The hook runs inside the modal run that the About handler starts. It records whether the
    // window is open and modal, then closes it with a press on the background.
    fw::TestInput::WhenNextModalRuns([&](fw::Window&) {
        auto w = fw::WindowList::FindByClass<class AboutWindow>();
        wasOpen = w && w->IsOpen() && w->IsModal();
        if (w) fw::TestInput::Click(*w, 120, 8);
    });
    // The handler returns only once the modal run has ended, and it then reports true.
    EXPECT_TRUE(app->AppleAbout_Action());
    EXPECT_TRUE(wasOpen);
    EXPECT_FALSE(fw::WindowList::FindByClass<class AboutWindow>());
    fw::Application::Unregister();
}

TEST(AboutWindow, HandlersCloseAndReturnFalse) {
    auto w = AboutWindow();
    // The key handler closes the window itself and reports the key as not handled.
    EXPECT_FALSE(w->Event_KeyDown("x"));
    EXPECT_TRUE(w->IsClosed());
    auto again = AboutWindow();
    EXPECT_NE(again.Raw(), w.Raw());  // a closed window is built anew
    EXPECT_FALSE(again->Event_MouseDown(3, 70));
    EXPECT_TRUE(again->IsClosed());
}

TEST(AboutWindow, PointerOverTheIconShowsTheLogoAndANewWindowStartsWithTheIcon) {
    auto w = AboutWindow();
    // The pointer first rests on the background, so the move to (30, 30) counts as entering the
    // icon.
    fw::TestInput::MouseMove(*w, 120, 8);
    fw::TestInput::MouseMove(*w, 30, 30);
    ASSERT_TRUE(TovrelPict());
    EXPECT_EQ(w->AppIcon()->Backdrop().Raw(), TovrelPict().Raw());
    fw::TestInput::MouseMove(*w, 120, 8);
    EXPECT_EQ(w->AppIcon()->Backdrop().Raw(), IconPict().Raw());
    fw::TestInput::MouseMove(*w, 30, 30);
    w->Close();  // closed while the logo showed
    auto again = AboutWindow();
    // A new window starts with the icon, not with the logo the closed window showed.
    EXPECT_EQ(again->AppIcon()->Backdrop().Raw(), IconPict().Raw());
    again->Close();
}

// A picture once loaded is kept for the run, so the tests of missing ones run in a fresh process.
TEST(AboutWindow, MissingLogoLeavesTheIconEmptyUnderThePointerAndIsLookedForAtEveryEntry) {
    InFreshProcess([&] {
        // Only the icon is copied, so the logo is missing.
        ScratchResources resources({"IconPict.png"});
        auto w = AboutWindow();
        fw::TestInput::MouseMove(*w, 120, 8);
        fw::TestInput::MouseMove(*w, 30, 30);
        // With the logo missing, entering the icon leaves no picture at all rather than keeping
        // the icon.
        EXPECT_FALSE(w->AppIcon()->Backdrop());
        fw::TestInput::MouseMove(*w, 120, 8);
        EXPECT_TRUE(w->AppIcon()->Backdrop());
        // The logo is added after the window was built, and the next entry finds it, so the logo
        // is looked for again at every entry.
        resources.Copy("TovrelPict.png");
        fw::TestInput::MouseMove(*w, 30, 30);
        ASSERT_TRUE(w->AppIcon()->Backdrop());
        EXPECT_EQ(w->AppIcon()->Backdrop().Raw(), TovrelPict().Raw());
        w->Close();
    });
}

TEST(AboutWindow, MissingPicturesOrFolderLeaveTheAreasEmptyWithoutFailing) {
    InFreshProcess([&] {
        {
            // With an empty resources folder, the window is built with no pictures.
            ScratchResources resources({});
            auto w = AboutWindow();
            EXPECT_FALSE(w->AppIcon()->Backdrop());
            fw::TestInput::MouseMove(*w, 30, 30);
            fw::TestInput::MouseMove(*w, 120, 8);
            EXPECT_FALSE(w->AppIcon()->Backdrop());
            w->UpdateNow();
            fw::Platform::ProcessEvents();
            // With no picture to draw, the target-system mark stays white at (4, 4).
            EXPECT_EQ(w->TheTargetSystemDisplay()->Graphics()->Pixel(4, 4), fw::RGB(255, 255, 255));
            w->Close();
        }
        // For a folder that does not exist, ResourcesFolder gives nil, and so do both pictures.
        fw::Platform::SetResourcesPath((fs::temp_directory_path() / "hisomori-no-such-folder").string());
        EXPECT_FALSE(fw::FolderItem::ResourcesFolder());
        EXPECT_FALSE(IconPict());
        EXPECT_FALSE(TovrelPict());
        auto w = AboutWindow();
        EXPECT_FALSE(w->AppIcon()->Backdrop());
        w->Close();
        fw::Platform::SetResourcesPath("");
        EXPECT_TRUE(IconPict());  // and found once the folder is back
    });
}
