/*
 * Keeps one Mersenne Twister generator, seeded once from std::random_device, behind a
 * function-local mutex that every entry point takes before touching it.
 */
#include "trans/Random.h"

#include <chrono>
#include <mutex>
#include <random>

namespace trans {
namespace {

std::mutex& GeneratorMutex() {
  static std::mutex m;
  return m;
}

std::mt19937& Generator() {
  static std::mt19937 gen{std::random_device{}()};
  return gen;
}

}  // namespace

int Random(int n) {
  if (n <= 0) return 0;
  std::lock_guard lock(GeneratorMutex());
  // The distribution includes both ends, hence n - 1: Random(6) yields 0..5.
  return std::uniform_int_distribution<int>(0, n - 1)(Generator());
}

void Randomize() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  const auto wall = std::chrono::system_clock::now().time_since_epoch().count();
  // Each tick count is split into its low and high halves so the seed uses all of it.
  std::seed_seq seq{static_cast<unsigned>(now), static_cast<unsigned>(now >> 32),
                    static_cast<unsigned>(wall), static_cast<unsigned>(wall >> 32)};
  std::lock_guard lock(GeneratorMutex());
  Generator().seed(seq);
}

void RandSeed(unsigned seed) {
  std::lock_guard lock(GeneratorMutex());
  Generator().seed(seed);
}

}  // namespace trans
