// The character a key types without Shift, from the X server's keyboard mapping.
#include "framework/KeyboardLayout.h"

#include <QGuiApplication>
#include <cstdlib>
#include <memory>
#include <optional>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>

#include <QtGui/qguiapplication_platform.h>
#endif

namespace fw {
namespace {

constexpr uint32_t kNoSymbol = 0;

// The character that typing the keysym gives, as far as a shortcut's letter or digit goes: Latin-1 keysyms
// are their character, the keypad's digits their digit, Unicode keysyms their code point. 0 for the others.
char32_t CharacterOf(uint32_t keysym) {
    if ((keysym >= 0x20 && keysym <= 0x7e) || (keysym >= 0xa0 && keysym <= 0xff)) return keysym;
    if (keysym >= 0xffb0 && keysym <= 0xffb9) return U'0' + (keysym - 0xffb0);  // KP_0 to KP_9
    if (keysym >= 0x01000100 && keysym <= 0x0110ffff) return keysym - 0x01000000;
    return 0;
}

// The keysym of the key without modifiers in the event's layout group; nullopt where the X server cannot be
// asked.
std::optional<uint32_t> UnshiftedKeysym(const QKeyEvent& e) {
#if QT_CONFIG(xcb)
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    const quint32 code = e.nativeScanCode();
    if (!connection || code == 0) return std::nullopt;
    const xcb_setup_t* setup = xcb_get_setup(connection);
    if (code < setup->min_keycode || code > setup->max_keycode) return std::nullopt;
    // The core mapping holds the first two groups as pairs: unshifted, shifted. The state's bits 13 and 14
    // carry the group.
    const quint32 group = (e.nativeModifiers() >> 13) & 3;
    if (group > 1) return std::nullopt;
    auto cookie = xcb_get_keyboard_mapping(connection, static_cast<xcb_keycode_t>(code), 1);
    std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&std::free)> reply(
        xcb_get_keyboard_mapping_reply(connection, cookie, nullptr), &std::free);
    if (!reply) return std::nullopt;
    const int count = xcb_get_keyboard_mapping_keysyms_length(reply.get());
    const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(reply.get());
    const int column = static_cast<int>(group) * 2;
    // A second group that the key does not have is the first.
    if (column < count && keysyms[column] != kNoSymbol) return keysyms[column];
    if (count > 0 && keysyms[0] != kNoSymbol) return keysyms[0];
    return std::nullopt;
#else
    (void)e;
    return std::nullopt;
#endif
}

char32_t Upper(char32_t c) {
    return c >= U'a' && c <= U'z' ? c - U'a' + U'A' : c;
}

}  // namespace

bool KeyboardLayout::NeedsShift(const QKeyEvent& e, char c) {
    std::optional<uint32_t> unshifted = UnshiftedKeysym(e);
    if (!unshifted) return c >= '0' && c <= '9';
    return Upper(CharacterOf(*unshifted)) != Upper(static_cast<char32_t>(c));
}

}  // namespace fw
