// Module-level caches behind the game's resource accessors.
#include "game/GameResources.h"

#include "framework/Application.h"

#include <string>

#include "framework/FolderItem.h"
#include "framework/ResourceFork.h"
#include "framework/ResourcePicture.h"

namespace {

struct SoundCache {
    explicit SoundCache(const char* name) : file(name) {}
    const char* file;
    fw::Ref<fw::Sound> sound;
    bool tried = false;
};

SoundCache soundVol{"SoundVolSnd.wav"};
SoundCache test{"TestSnd.wav"};
SoundCache hit{"HitSnd.wav"};
SoundCache out{"OutSnd.wav"};
SoundCache silence{"SilenceSnd.wav"};
SoundCache move1{"Move1Snd.wav"};
SoundCache move2{"Move2Snd.wav"};
SoundCache move3{"Move3Snd.wav"};
SoundCache move4{"Move4Snd.wav"};

fw::Ref<fw::MouseCursor> pointCursor;

fw::Ref<fw::Sound> Load(SoundCache& cache) {
    if (!cache.tried) {
        cache.tried = true;
        fw::Ref<fw::FolderItem> folder = fw::FolderItem::ResourcesFolder();
        if (folder) {
            fw::Ref<fw::FolderItem> file = folder->Child(cache.file);
            if (file) cache.sound = file->OpenAsSound();
        }
    }
    return cache.sound;
}

// The one place that reaches the application's resource file for cursors.
// The cursor comes from the application object's resource file; with no application object yet there
// is none, and the next start of play tries again.
fw::Ref<fw::MouseCursor> ApplicationCursor(int32_t id) {
    fw::Ref<fw::Application> app = fw::Application::Instance();
    if (!app) return nullptr;
    return app->ResourceFork().getCursor(id);
}

}  // namespace

fw::Ref<fw::Sound> SoundVolSnd() {
    return Load(soundVol);
}
fw::Ref<fw::Sound> TestSnd() {
    return Load(test);
}
fw::Ref<fw::Sound> HitSnd() {
    return Load(hit);
}
fw::Ref<fw::Sound> OutSnd() {
    return Load(out);
}
fw::Ref<fw::Sound> SilenceSnd() {
    return Load(silence);
}
fw::Ref<fw::Sound> Move1Snd() {
    return Load(move1);
}
fw::Ref<fw::Sound> Move2Snd() {
    return Load(move2);
}
fw::Ref<fw::Sound> Move3Snd() {
    return Load(move3);
}
fw::Ref<fw::Sound> Move4Snd() {
    return Load(move4);
}

fw::Ref<fw::MouseCursor> PointCursor() {
    if (!pointCursor) pointCursor = ApplicationCursor(168);
    return pointCursor;
}

fw::Ref<fw::Picture> PanelPict() {
    static fw::ResourcePicture picture("PanelPict.png");
    return picture.Get();
}
fw::Ref<fw::Picture> TargetPict() {
    static fw::ResourcePicture picture("TargetPict.png");
    return picture.Get();
}

void ReleaseGameResources() {
    // The run ends here: a start-up after it (the tests start the system many times in one process) loads
    // the sounds again as at their first use.
    for (SoundCache* cache : {&soundVol, &test, &hit, &out, &silence, &move1, &move2, &move3, &move4}) {
        cache->sound = nullptr;
        cache->tried = false;
    }
    pointCursor = nullptr;
}
