#pragma once

#include <array>
#include <span>

#include "package/EffectSelection.h"

namespace trans {

class TTransThread;

using FamilyWorker = void (TTransThread::*)(int index);

// One effect of the catalogue: its number, the name the configuration box lists, the
// family worker that plays it and the index that worker receives.
struct CatalogueEntry {
  int number;
  const char* name;
  FamilyWorker worker;
  int index;
};

// The effects are counted once, where the settings check effect selections against it.
using package::kEffectCount;

// All effects in number order: entry i is effect i + 1. The dispatcher, the configuration
// box and the tests all walk this one table.
std::span<const CatalogueEntry, kEffectCount> Catalogue();

// The entry of effect 1..120, or nullptr for any other number.
const CatalogueEntry* FindEffect(int number);

}  // namespace trans
