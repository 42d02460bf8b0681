/*
 * Checks the effect catalogue three ways: numbers 1 to 120 fall into families that each share one
 * worker and derive their index from the number, the names match the configuration box's captions,
 * and every entry plays through the dispatcher. Catalogue() is indexed by number minus one, and
 * FindEffect returns the address of that same entry or null outside the range.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "EffectHarness.h"
#include "trans/Catalogue.h"
#include "trans/TransThread.h"

namespace trans {
namespace {

TEST(Catalogue, NumbersFamiliesAndIndices) {
  using T = TTransThread;
  struct Family {
    int first, last;
    FamilyWorker worker;
    // For example, effect 30 in the unfold family (base 22) gets index 8.
    int base;  // index = number - base; -1: no index (0 is passed)
  } families[] = {{1, 22, &T::PlaySlideEffect, 0},      {23, 64, &T::PlayUnfoldEffect, 22},
                  {65, 68, &T::PlayLineDropEffect, 64}, {69, 69, &T::PlayBoxOutAt, -1},
                  {70, 70, &T::PlayBoxInAt, -1},        {71, 76, &T::PlayEllipseEffect, 70},
                  {77, 95, &T::PlayShapeEffect, 76},    {96, 100, &T::PlayPatternEffect, 95},
                  {101, 102, &T::PlaySpiralSweep, 100}, {103, 114, &T::PlayZoomEffect, 102},
                  {115, 116, &T::PlayFadeEffect, 114},  {117, 120, &T::PlayFadeUnfoldEffect, 116}};
  const auto table = Catalogue();
  // The families are listed in number order, so this counter, stepping once per number, catches
  // any gap or overlap between them.
  int expected = 1;
  for (const Family& f : families) {
    for (int n = f.first; n <= f.last; ++n, ++expected) {
      // Number n lives at n - 1, so effect 1 is table[0].
      const CatalogueEntry& e = table[n - 1];
      EXPECT_EQ(e.number, expected);
      EXPECT_TRUE(e.worker == f.worker) << n;
      // Box Out and Box In have base -1, so their entries carry index 0.
      EXPECT_EQ(e.index, f.base < 0 ? 0 : n - f.base) << n;
      EXPECT_EQ(FindEffect(n), &e);
    }
  }
  // Ending on 121 proves the twelve families cover exactly 1 to 120.
  EXPECT_EQ(expected, 121);
  for (int n : {0, -1, 121, 1000}) EXPECT_EQ(FindEffect(n), nullptr) << n;
}

TEST(Catalogue, NamesAsTheConfigurationBoxListsThem) {
  const auto table = Catalogue();
  struct {
    int number;
    const char* name;
  } spots[] = {{1, "Slide From Up Left"},
               {10, "Door Open"},
               {20, "Sliding Columns From Up & Bottom"},
               {22, "Blinds Slide Left"},
               {23, "Unfold From Left"},
               {42, "Unfolding Columns Vertically"},
               {43, "Vertical Lines From Sides"},
               {64, "Download From Up"},
               {65, "Line Drop From Right"},
               {69, "Box Out"},
               {76, "Ellipse From Bottom"},
               {77, "Diagonal Unfold From Up Left"},
               {82, "Propeller Counter-Clockwise"},
               {95, "Diagonal Unfold From Corners 2"},
               {96, "Random Horizontal Lines"},
               {102, "Sweep From Outside In"},
               {103, "Zoom In"},
               {114, "Quattro Zoom In"},
               {115, "Crossfade"},
               {120, "Fade Unfold From Bottom"}};
  for (const auto& s : spots) EXPECT_STREQ(table[s.number - 1].name, s.name) << s.number;

  // 89 and 90 share a caption but are different effects; every other name is unique.
  EXPECT_STREQ(table[88].name, "Quarter Clock To Up Left");
  // Array slots 88 and 89 hold effects 89 and 90.
  EXPECT_STREQ(table[89].name, "Quarter Clock To Up Left");
  EXPECT_NE(table[88].index, table[89].index);
  std::set<std::string> names;
  for (const CatalogueEntry& e : table) {
    EXPECT_FALSE(std::string(e.name).empty());
    names.insert(e.name);
  }
  // 120 entries, with one name used twice, leave 119 distinct names.
  EXPECT_EQ(names.size(), 119u);
}

// Every effect, through the dispatcher, draws frames and ends on the new picture.
TEST(Catalogue, EveryEffectPlaysAndEndsOnTheNewPicture) {
  for (const CatalogueEntry& e : Catalogue()) {
    SCOPED_TRACE(std::to_string(e.number) + " " + e.name);
    // A small 48 x 36 frame with 8 steps keeps the run over all 120 effects short.
    const auto run = effect_harness::RunEffect(e.number, 48, 36, 8);
    EXPECT_EQ(run.effect, e.number);
    EXPECT_GT(run.FrameCount(), 0);
    EXPECT_GT(run.CopyCount(), 0u);
    EXPECT_TRUE(run.final_copy.has_value());
    EXPECT_EQ(effect_harness::DifferingPixels(run.image, run.to), 0);
  }
}

}  // namespace
}  // namespace trans
