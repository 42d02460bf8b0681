/*
 * Maps each effect number to a name, a TTransThread worker and the index that worker receives. The
 * table is ordered so that each entry sits at position number minus one. FindEffect relies on that
 * order and never reads an entry's number field, so moving an entry makes lookups land on a
 * different effect. Each worker family counts its own indices from 1: Slide 1 to 22, Unfold 1 to
 * 42, Zoom 1 to 12, and so on. PlayCatalogueEffect looks a number up and calls the worker, with
 * Box Out and Box In reached through adapters that drop the index.
 */
#include "trans/Catalogue.h"

#include "trans/TransThread.h"

namespace trans {
namespace {

using T = TTransThread;

// Box Out and Box In take no index; they get 0.
constexpr std::array<CatalogueEntry, kEffectCount> kCatalogue{{
    {1, "Slide From Up Left", &T::PlaySlideEffect, 1},
    {2, "Slide From Up Right", &T::PlaySlideEffect, 2},
    {3, "Slide From Bottom Right", &T::PlaySlideEffect, 3},
    {4, "Slide From Bottom Left", &T::PlaySlideEffect, 4},
    {5, "Slide From Left", &T::PlaySlideEffect, 5},
    {6, "Slide From Right", &T::PlaySlideEffect, 6},
    {7, "Slide From Bottom", &T::PlaySlideEffect, 7},
    {8, "Slide From Up", &T::PlaySlideEffect, 8},
    {9, "Door Close", &T::PlaySlideEffect, 9},
    {10, "Door Open", &T::PlaySlideEffect, 10},
    {11, "Close From Corners", &T::PlaySlideEffect, 11},
    {12, "Iris Close", &T::PlaySlideEffect, 12},
    {13, "Sliding Jaws Vertical", &T::PlaySlideEffect, 13},
    {14, "Falling Columns", &T::PlaySlideEffect, 14},
    {15, "Sliding Jaws Horizontal", &T::PlaySlideEffect, 15},
    {16, "Sliding Columns", &T::PlaySlideEffect, 16},
    {17, "Vertical Two Part Slide", &T::PlaySlideEffect, 17},
    {18, "Horizontal Two Part Slide", &T::PlaySlideEffect, 18},
    {19, "Sliding Columns From Sides", &T::PlaySlideEffect, 19},
    {20, "Sliding Columns From Up & Bottom", &T::PlaySlideEffect, 20},
    {21, "Blinds Slide Right", &T::PlaySlideEffect, 21},
    {22, "Blinds Slide Left", &T::PlaySlideEffect, 22},
    {23, "Unfold From Left", &T::PlayUnfoldEffect, 1},
    {24, "Unfold From Right", &T::PlayUnfoldEffect, 2},
    {25, "Unfold From Up", &T::PlayUnfoldEffect, 3},
    {26, "Unfold From Bottom", &T::PlayUnfoldEffect, 4},
    {27, "Unfold From Up Left", &T::PlayUnfoldEffect, 5},
    {28, "Unfold From Up Right", &T::PlayUnfoldEffect, 6},
    {29, "Unfold From Bottom Right", &T::PlayUnfoldEffect, 7},
    {30, "Unfold From Bottom Left", &T::PlayUnfoldEffect, 8},
    {31, "Unfold From Both Sides", &T::PlayUnfoldEffect, 9},
    {32, "Unfold From Middle To Sides", &T::PlayUnfoldEffect, 10},
    {33, "Unfold From All Corners", &T::PlayUnfoldEffect, 11},
    {34, "Unfolding Iris", &T::PlayUnfoldEffect, 12},
    {35, "Unfolding Vertical Jaws", &T::PlayUnfoldEffect, 13},
    {36, "Unfolding Falling Columns", &T::PlayUnfoldEffect, 14},
    {37, "Unfolding Horizontal Jaws", &T::PlayUnfoldEffect, 15},
    {38, "Unfolding Horizontal Columns", &T::PlayUnfoldEffect, 16},
    {39, "Vertical Two Part Unfold", &T::PlayUnfoldEffect, 17},
    {40, "Horizontal Two Part Unfold", &T::PlayUnfoldEffect, 18},
    {41, "Unfolding Columns Horizontally", &T::PlayUnfoldEffect, 19},
    {42, "Unfolding Columns Vertically", &T::PlayUnfoldEffect, 20},
    {43, "Vertical Lines From Sides", &T::PlayUnfoldEffect, 21},
    {44, "Horizontal Lines From Up & Bottom", &T::PlayUnfoldEffect, 22},
    {45, "Vertical Lines From Left & Back", &T::PlayUnfoldEffect, 23},
    {46, "Horizontal Lines From Up & Back", &T::PlayUnfoldEffect, 24},
    {47, "Horizontal Lines From Left", &T::PlayUnfoldEffect, 25},
    {48, "Horizontal Lines From Right", &T::PlayUnfoldEffect, 26},
    {49, "Horizontal Lines From Left & Back", &T::PlayUnfoldEffect, 27},
    {50, "Horizontal Lines From Right & Back", &T::PlayUnfoldEffect, 28},
    {51, "Horizontal Lines From Both Sides", &T::PlayUnfoldEffect, 29},
    {52, "Vertical Lines From Up", &T::PlayUnfoldEffect, 30},
    {53, "Vertical Lines From Bottom", &T::PlayUnfoldEffect, 31},
    {54, "Vertical Lines From Up & Back", &T::PlayUnfoldEffect, 32},
    {55, "Vertical Lines From Bottom & Back", &T::PlayUnfoldEffect, 33},
    {56, "Vertical Lines From Up & Bottom", &T::PlayUnfoldEffect, 34},
    {57, "Cross Lines From Bottom Left", &T::PlayUnfoldEffect, 35},
    {58, "Cross Lines From Up Left", &T::PlayUnfoldEffect, 36},
    {59, "Cross Lines From Bottom Right", &T::PlayUnfoldEffect, 37},
    {60, "Cross Lines From Up Right", &T::PlayUnfoldEffect, 38},
    {61, "Sweep From Left", &T::PlayUnfoldEffect, 39},
    {62, "Sweep From Up", &T::PlayUnfoldEffect, 40},
    {63, "Download From Left", &T::PlayUnfoldEffect, 41},
    {64, "Download From Up", &T::PlayUnfoldEffect, 42},
    {65, "Line Drop From Right", &T::PlayLineDropEffect, 1},
    {66, "Line Drop From Left", &T::PlayLineDropEffect, 2},
    {67, "Line Drop From Bottom", &T::PlayLineDropEffect, 3},
    {68, "Line Drop From Up", &T::PlayLineDropEffect, 4},
    {69, "Box Out", &T::PlayBoxOutAt, 0},
    {70, "Box In", &T::PlayBoxInAt, 0},
    {71, "Ellipse Out", &T::PlayEllipseEffect, 1},
    {72, "Ellipse In", &T::PlayEllipseEffect, 2},
    {73, "Ellipse From Left", &T::PlayEllipseEffect, 3},
    {74, "Ellipse From Right", &T::PlayEllipseEffect, 4},
    {75, "Ellipse From Up", &T::PlayEllipseEffect, 5},
    {76, "Ellipse From Bottom", &T::PlayEllipseEffect, 6},
    {77, "Diagonal Unfold From Up Left", &T::PlayShapeEffect, 1},
    {78, "Diagonal Unfold From Up Right", &T::PlayShapeEffect, 2},
    {79, "Diagonal Unfold From Bottom Right", &T::PlayShapeEffect, 3},
    {80, "Diagonal Unfold From Bottom Left", &T::PlayShapeEffect, 4},
    {81, "Propeller Clockwise", &T::PlayShapeEffect, 5},
    {82, "Propeller Counter-Clockwise", &T::PlayShapeEffect, 6},
    {83, "Clock", &T::PlayShapeEffect, 7},
    {84, "Clock Counter-Clockwise", &T::PlayShapeEffect, 8},
    {85, "Chaos Star", &T::PlayShapeEffect, 9},
    {86, "Window Washer", &T::PlayShapeEffect, 10},
    {87, "Triangles", &T::PlayShapeEffect, 11},
    {88, "Quarter Clock To Bottom Right", &T::PlayShapeEffect, 12},
    {89, "Quarter Clock To Up Left", &T::PlayShapeEffect, 13},
    {90, "Quarter Clock To Up Left", &T::PlayShapeEffect, 14},
    {91, "Quarter Clock To Bottom Left", &T::PlayShapeEffect, 15},
    {92, "Diamond In", &T::PlayShapeEffect, 16},
    {93, "Diamond Out", &T::PlayShapeEffect, 17},
    {94, "Diagonal Unfold From Corners 1", &T::PlayShapeEffect, 18},
    {95, "Diagonal Unfold From Corners 2", &T::PlayShapeEffect, 19},
    {96, "Random Horizontal Lines", &T::PlayPatternEffect, 1},
    {97, "Random Vertical Lines", &T::PlayPatternEffect, 2},
    {98, "Random Rectangles", &T::PlayPatternEffect, 3},
    {99, "Random Ellipses", &T::PlayPatternEffect, 4},
    {100, "Random Large Ellipses", &T::PlayPatternEffect, 5},
    {101, "Sweep From Inside Out", &T::PlaySpiralSweep, 1},
    {102, "Sweep From Outside In", &T::PlaySpiralSweep, 2},
    {103, "Zoom In", &T::PlayZoomEffect, 1},
    {104, "Zoom From Up Left", &T::PlayZoomEffect, 2},
    {105, "Zoom From Up Right", &T::PlayZoomEffect, 3},
    {106, "Zoom From Bottom Left", &T::PlayZoomEffect, 4},
    {107, "Zoom From Bottom Right", &T::PlayZoomEffect, 5},
    {108, "Zoom From Left", &T::PlayZoomEffect, 6},
    {109, "Zoom From Up", &T::PlayZoomEffect, 7},
    {110, "Zoom From Right", &T::PlayZoomEffect, 8},
    {111, "Zoom From Bottom", &T::PlayZoomEffect, 9},
    {112, "Zoom Door Close Horizontal", &T::PlayZoomEffect, 10},
    {113, "Zoom Door Close Vertical", &T::PlayZoomEffect, 11},
    {114, "Quattro Zoom In", &T::PlayZoomEffect, 12},
    {115, "Crossfade", &T::PlayFadeEffect, 1},
    {116, "Fade To Black", &T::PlayFadeEffect, 2},
    {117, "Fade Unfold From Left", &T::PlayFadeUnfoldEffect, 1},
    {118, "Fade Unfold From Right", &T::PlayFadeUnfoldEffect, 2},
    {119, "Fade Unfold From Up", &T::PlayFadeUnfoldEffect, 3},
    {120, "Fade Unfold From Bottom", &T::PlayFadeUnfoldEffect, 4},
}};

}  // namespace

// A fixed-extent view of the constexpr table. The table has static storage, so the span stays
// valid for the whole run.
std::span<const CatalogueEntry, kEffectCount> Catalogue() { return kCatalogue; }

// Number 1 is kCatalogue[0]. Effect 23 gives the entry at position 22, Unfold From Left, which
// plays PlayUnfoldEffect(1).
const CatalogueEntry* FindEffect(int number) {
  // Zero, negative numbers and anything past kEffectCount find nothing and return null rather than
  // reading outside the array.
  if (number < 1 || number > kEffectCount) return nullptr;
  // Direct indexing in constant time. It finds the right entry only because the table is written
  // in order: entry 115, Crossfade, sits at kCatalogue[114] and runs PlayFadeEffect(1), and entry
  // 116, Fade To Black, runs PlayFadeEffect(2).
  return &kCatalogue[number - 1];
}

// Plays one effect by catalogue number on the calling thread and returns when the worker returns.
// An unknown number plays nothing and returns at once.
void TTransThread::PlayCatalogueEffect(int effect) {
  // The parentheses around this->*entry->worker are required because a call binds tighter than
  // ->*; without them the expression would not compile. Effect 69, for instance, runs
  // PlayBoxOutAt(0), which plays PlayBoxOut.
  if (const CatalogueEntry* entry = FindEffect(effect)) (this->*entry->worker)(entry->index);
}

// An adapter giving the parameterless Box Out player the int-taking signature shared by every
// worker in the table. The index, 0 in the table, is ignored.
void TTransThread::PlayBoxOutAt(int /*index*/) { PlayBoxOut(); }
// The same adapter for Box In. PlayBoxIn builds each frame in Scratch and shows the whole frame,
// while PlayBoxOut copies only its growing box of the new picture.
void TTransThread::PlayBoxInAt(int /*index*/) { PlayBoxIn(); }

}  // namespace trans
