// Font coverage asked of fontconfig, where the toolkit finds its fonts and their fallbacks.
#include "framework/FontCoverage.h"

#include <fontconfig/fontconfig.h>

#include <QList>
#include <QString>
#include <cstdio>
#include <memory>
#include <mutex>
#include <set>

namespace fw {

std::string FontCoverage::Missing(const std::vector<std::string>& texts) {
    // Each distinct character at or above U+0020 is kept once, in order of first appearance;
    // control characters are never asked about.
    std::vector<char32_t> wanted;
    std::set<char32_t> seen;
    for (const std::string& text : texts)
        for (char32_t c : QString::fromStdString(text).toUcs4())
            if (c >= 0x20 && seen.insert(c).second) wanted.push_back(c);
    // Nothing to check gives "" without starting fontconfig.
    if (wanted.empty()) return "";
    std::vector<bool> found(wanted.size(), false);
    // When FcInit fails, nothing is marked found, so every wanted character is reported missing.
    if (FcInit()) {
        // An empty pattern matches every installed font, and the object set asks only for each
        // font's character set.
        std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> all(FcPatternCreate(), &FcPatternDestroy);
        std::unique_ptr<FcObjectSet, decltype(&FcObjectSetDestroy)> objects(
            FcObjectSetBuild(FC_CHARSET, nullptr), &FcObjectSetDestroy);
        std::unique_ptr<FcFontSet, decltype(&FcFontSetDestroy)> fonts(
            all && objects ? FcFontList(nullptr, all.get(), objects.get()) : nullptr, &FcFontSetDestroy);
        for (int f = 0; fonts && f < fonts->nfont; ++f) {
            FcCharSet* charset = nullptr;
            // A font without a character set is skipped; a character counts as covered once any
            // single font has it.
            if (FcPatternGetCharSet(fonts->fonts[f], FC_CHARSET, 0, &charset) != FcResultMatch) continue;
            for (size_t i = 0; i < wanted.size(); ++i)
                if (!found[i] && FcCharSetHasChar(charset, wanted[i])) found[i] = true;
        }
    }
    std::u32string missing;
    for (size_t i = 0; i < wanted.size(); ++i)
        if (!found[i]) missing += wanted[i];
    // The missing characters go back to UTF-8 in the order they were first met.
    return QString::fromUcs4(missing.data(), static_cast<qsizetype>(missing.size())).toStdString();
}

void FontCoverage::ReportMissing(const std::vector<std::string>& texts) {
    // call_once runs the check only for the first call's texts, even when that finds nothing;
    // later calls return at once.
    static std::once_flag once;
    std::call_once(once, [&] {
        std::string missing = Missing(texts);
        if (missing.empty()) return;
        std::fprintf(
            stderr,
            "hisomori: no installed font has the characters \"%s\" of the menus and windows, so they show "
            "as empty boxes; install a font that covers Japanese (on Debian: fonts-noto-cjk)\n",
            missing.c_str());
        std::fflush(stderr);
    });
}

}  // namespace fw
