#pragma once

#include <cstdint>
#include <vector>

namespace platform {

// System-wide key grabs that keep keys such as Print Screen from their usual handler
// while the saver runs. On X11 they are passive grabs on the root window; elsewhere (or
// off screen) registration does nothing and reports false. Main thread only.
class HotKeys {
 public:
  enum Modifier : uint16_t { kNone = 0, kShift = 1, kControl = 4, kAlt = 8 };

  HotKeys() = default;
  HotKeys(const HotKeys&) = delete;
  HotKeys& operator=(const HotKeys&) = delete;
  ~HotKeys() { UnregisterAll(); }

  // keysym: an X keysym (0xff61 is Print). Returns whether the grab took effect.
  bool Register(int id, uint32_t keysym, uint16_t modifiers);
  void Unregister(int id);
  void UnregisterAll();

 private:
  struct Grab {
    int id;
    uint8_t keycode;
    uint16_t modifiers;
  };
  std::vector<Grab> grabs_;
};

constexpr uint32_t kKeysymPrint = 0xff61;

}  // namespace platform
