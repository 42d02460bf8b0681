/*
 * Checks how a translation table built from text picks out one named section and maps source
 * strings to translations. Parameterised cases exercise TranslationTable::Parse and Translate, and
 * further tests drive the process-wide LoadTranslation, Translate and FreeTranslation functions.
 * The cases show that a section header must equal the name exactly and that lines break on CR LF,
 * LF or CR. A source with no entry comes back unchanged.
 */
#include "package/Translation.h"

#include <gtest/gtest.h>

namespace {

// One parameterised case: a name gtest can use as the case suffix, the table text, the string
// looked up and the expected result, which equals the source whenever the lookup misses.
struct Case {
  const char* name;
  std::string table;
  std::string source;
  std::string expected;
};

class TranslationCaseTest : public ::testing::TestWithParam<Case> {};

// Every expected hit comes from pairs under the bare line Screen Saver. Bracketed, lower-case and
// space-padded headers all miss, so matching is exact.
TEST_P(TranslationCaseTest, LooksUpTheScreenSaverSection) {
  const Case& c = GetParam();
  const auto table = package::TranslationTable::Parse(c.table, package::kTranslationSection);
  EXPECT_EQ(table.Translate(c.source), c.expected);
}

// In LineFeedCarriageReturnIsTwoBreaks, LF followed by CR leaves an empty line between them. An
// empty line itself opens a section, so the pair after it no longer belongs to Screen Saver.
INSTANTIATE_TEST_SUITE_P(
    Cases, TranslationCaseTest,
    ::testing::Values(
        Case{"Found", "Screen Saver\r\nAbout=Info\r\nClose=Ende", "Close", "Ende"},
        Case{"LineFeedsOnly", "Screen Saver\nAbout=Info\nClose=Ende\n", "About", "Info"},
        Case{"CarriageReturnsOnly", "Screen Saver\rAbout=Info\rClose=Ende", "Close", "Ende"},
        Case{"NotFound", "Screen Saver\r\nAbout=Info", "Website", "Website"},
        Case{"BracketedSection", "[Screen Saver]\r\nAbout=Info", "About", "About"},
        Case{"OtherCaseSection", "screen saver\r\nAbout=Info", "About", "About"},
        Case{"SectionWithTrailingSpace", "Screen Saver \r\nAbout=Info", "About", "About"},
        Case{"PairsBeforeAnySection", "About=Info\r\nScreen Saver", "About", "About"},
        Case{"EmptyLineStartsEmptySection", "Screen Saver\r\n\r\nAbout=Info", "About", "About"},
        Case{"LineFeedCarriageReturnIsTwoBreaks", "Screen Saver\n\rAbout=Info", "About", "About"},
        Case{"LaterSectionEndsIt", "Screen Saver\r\nAbout=Info\r\nOther\r\nClose=Ende", "Close",
             "Close"},
        Case{"SectionCanReturn", "Screen Saver\r\nOther\r\nClose=Zu\r\nScreen Saver\r\nClose=Ende",
             "Close", "Ende"},
        Case{"FurtherEqualsBelongToTranslation", "Screen Saver\r\nAbout=A=B", "About", "A=B"},
        Case{"FirstDuplicateWins", "Screen Saver\r\nAbout=Erst\r\nAbout=Zweit", "About", "Erst"},
        Case{"SpaceBeforeKeyDoesNotMatch", "Screen Saver\r\n About=Info", "About", "About"},
        Case{"SpacesAroundEqualsAreKept", "Screen Saver\r\nAbout = Info", "About ", " Info"},
        Case{"KeyIsCaseSensitive", "Screen Saver\r\nabout=Info", "About", "About"},
        Case{"EmptyTranslation", "Screen Saver\r\nAbout=", "About", ""},
        Case{"MarkBecomesLineBreak", "Screen Saver\r\nAbout=Zeile 1#13Zeile 2", "About",
             "Zeile 1\r\nZeile 2"},
        Case{"SourceLineBreakMatchesMark", "Screen Saver\r\nTwo#13Lines=Zwei#13Zeilen",
             "Two\r\nLines", "Zwei\r\nZeilen"},
        Case{"LoneLineFeedInSourceIsNotAMark", "Screen Saver\r\nTwo#13Lines=Zwei", "Two\nLines",
             "Two\nLines"}),
    [](const auto& info) { return std::string(info.param.name); });

// An empty section name turns off section filtering. All three pairs are kept even though a header
// X and an empty line separate them, so size() is 3.
TEST(TranslationTest, EmptySectionKeepsPairsOfEverySection) {
  const auto table = package::TranslationTable::Parse("A=1\r\nX\r\nB=2\r\n\r\nC=3", "");
  EXPECT_EQ(table.size(), 3u);
  EXPECT_EQ(table.Translate("A"), "1");
  EXPECT_EQ(table.Translate("C"), "3");
}

// The run table is process-wide, so the test frees it first. With no table loaded, Translate
// returns its argument unchanged.
TEST(TranslationTest, RunTableLifecycle) {
  package::FreeTranslation();
  EXPECT_EQ(package::Translate("About"), "About");
  package::LoadTranslation("Screen Saver\r\nAbout=Info", package::kTranslationSection);
  EXPECT_EQ(package::Translate("About") + "...", "Info...");
  // Loading again replaces the table rather than adding to it.
  package::LoadTranslation("Screen Saver\r\nClose=Ende", package::kTranslationSection);
  EXPECT_EQ(package::Translate("About"), "About");
  EXPECT_EQ(package::Translate("Close"), "Ende");
  package::FreeTranslation();
  // After FreeTranslation, lookups fall back to the source again.
  EXPECT_EQ(package::Translate("Close"), "Close");
}

}  // namespace
