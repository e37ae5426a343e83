// The Help pages' lengths, line structure and the facts the rest of the game agrees with.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/AboutWindow.h"
#include "app/HelpTexts.h"
#include "framework/Text.h"

namespace {

// The ideographic space U+3000 as its UTF-8 bytes; Indent steps through a line by its byte size,
// not by one character.
const std::string kIdeoSpace = "\u3000";

// Splits on '\r' only, and drops any text after the last '\r'. A page that ends in '\r' therefore
// yields one entry per carriage return, and back-to-back returns give empty strings: "a\r\rb\r"
// gives {"a", "", "b"}.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t cr = text.find('\r'); cr != std::string::npos; cr = text.find('\r', start)) {
        lines.push_back(text.substr(start, cr - start));
        start = cr + 1;
    }
    return lines;
}

// How many U+3000 the line opens with.
int Indent(const std::string& line) {
    int n = 0;
    while (line.compare(static_cast<size_t>(n) * kIdeoSpace.size(), kIdeoSpace.size(), kIdeoSpace) == 0) ++n;
    return n;
}

// The kind of a line: 'E' empty, 'P' a paragraph (one U+3000), 'S' the signature (ten), 'C' a change line
// (five), 'T' text with no indent; anything else '?'.
char Kind(const std::string& line) {
    // Tested first, since an empty line also has indent 0 and would otherwise count as 'T'.
    if (line.empty()) return 'E';
    switch (Indent(line)) {
        case 0:
            return 'T';
        case 1:
            return 'P';
        case 5:
            return 'C';
        case 10:
            return 'S';
        default:
            return '?';
    }
}

// The facts each page must match. characters is what fw::Len reports. carriageReturns equals the
// number of lines, because every line ends in '\r'; kinds has that same length.
struct Page {
    int number;
    int32_t characters;
    int carriageReturns;
    std::string kinds;  // one letter per line
    std::vector<std::string> mentions;
};

// Page 4's pattern is six 'T' headings, each with its 'C' lines below it, which the history test
// reads. Page 3 ends with the 'S' signature whose date the third test checks.
const std::vector<Page> kPages = {
    {1, 209, 7, "PEPEPEP", {"虫", "葉っぱ", "風", "無風", "烈風", "10段階", "150秒", "10秒"}},
    {2, 168, 7, "PEPEPEP", {"「開始」", "クリック", "「ゲーム」", "「風速」", "左下", "「効果音」"}},
    {3, 282, 10, "PEPEPPEPES", {"「ひそもり」", "無風", "記録"}},
    {4, 262, 18, "TCCCTCCTCCTCCTCCTC", {}},
    {5, 157, 3, "PEP", {"配布"}},
    {6, 285, 10, "TETTTTTTET", {"Qt", "Debian"}},
};

}  // namespace

TEST(HelpTexts, EachPageHasItsLengthAndLineStructure) {
    for (const Page& page : kPages) {
        SCOPED_TRACE("page " + std::to_string(page.number));
        const std::string& text = HelpPageText(page.number);
        EXPECT_EQ(fw::Len(text), page.characters);
        EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), page.carriageReturns);
        EXPECT_EQ(text.find('\n'), std::string::npos);
        // Asserted before text.back(), which must not run on an empty string.
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.back(), '\r');  // the last line ends with one too
        std::string kinds;
        for (const std::string& line : Lines(text)) kinds += Kind(line);
        EXPECT_EQ(kinds, page.kinds);
        // A plain byte search in UTF-8; streaming word names the missing mention in the failure.
        for (const std::string& word : page.mentions) EXPECT_NE(text.find(word), std::string::npos) << word;
    }
}

TEST(HelpTexts, HistoryListsTheSixVersionsNewestFirst) {
    std::vector<std::string> headings;
    // The unindented lines of page 4 are the headings, each a date, one U+3000 and a version.
    for (const std::string& line : Lines(HelpPageText(4)))
        if (Kind(line) == 'T') headings.push_back(line);
    EXPECT_EQ(headings, (std::vector<std::string>{"2013.03.11\u300010.0.1", "2013.02.10\u300010.0.0",
                                                  "2013.01.26\u30001.2.1", "2004.12.01\u30001.2.0",
                                                  "2002.05.01\u30001.1.0", "2002.02.11\u30001.0.0"}));
}

TEST(HelpTexts, CreditsHoldNoIdeographicSpaceAndTheSignatureGivesTheNewestDate) {
    // Page 6's kinds hold only 'T' and 'E', and this confirms no U+3000 hides inside a line
    // either.
    EXPECT_EQ(HelpPageText(6).find(kIdeoSpace), std::string::npos);
    std::vector<std::string> lines = Lines(HelpPageText(3));
    // The last line of page 3 is its signature, dated the same day as the newest history heading.
    EXPECT_NE(lines.back().find("2013年3月11日"), std::string::npos);
    // Valid page numbers run 1 to 6; the numbers on either side throw.
    EXPECT_THROW(HelpPageText(0), std::out_of_range);
    EXPECT_THROW(HelpPageText(7), std::out_of_range);
}

TEST(HelpTexts, AboutShowsTheNewestVersionOfTheHistory) {
    auto about = AboutWindow();
    // The newest heading comes first, so the version is the text after its U+3000, here "10.0.1".
    std::string newest = Lines(HelpPageText(4)).front();
    std::string version = newest.substr(newest.find(kIdeoSpace) + kIdeoSpace.size());
    EXPECT_EQ(about->AppName()->Text(), "ひそもり " + version);
    // Closed so the About window does not outlive the test.
    about->Close();
}
