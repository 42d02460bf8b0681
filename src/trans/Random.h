#pragma once

namespace trans {

// The process-wide random generator shared by the engine and the slideshow. Safe to call
// from the worker and the main thread at once.

// 0 .. n - 1; 0 when n <= 0.
int Random(int n);

// Reseeds from the clock.
void Randomize();

// Fixed seed, for reproducible runs (tests, the render tool).
void RandSeed(unsigned seed);

}  // namespace trans
