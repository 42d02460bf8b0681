#pragma once

// Turns records into bytes and back by walking their layout (RecordLayout.h). Decoding never
// reads outside the record's own bytes, whatever the length bytes of its texts claim.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "package/format/RecordLayout.h"

namespace package {

inline int32_t LoadI32(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 |
                              static_cast<uint32_t>(p[3]) << 24);
}

inline void StoreI32(uint8_t* p, int32_t value) {
  const auto v = static_cast<uint32_t>(value);
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

struct RecordDecoder {
  const uint8_t* bytes;

  void Int(int offset, const char*, int32_t& field) const { field = LoadI32(bytes + offset); }
  void Flag(int offset, const char*, bool& field) const { field = bytes[offset] != 0; }
  void Byte(int offset, const char*, uint8_t& field) const { field = bytes[offset]; }
  void FixedText(int offset, int width, const char*, std::string& field) const {
    const auto* begin = reinterpret_cast<const char*>(bytes + offset);
    field.assign(begin, strnlen(begin, static_cast<size_t>(width)));
  }
  void CountedText(int offset, int width, const char*, std::string& field) const {
    // A length byte larger than the field is damage; never read into the next field.
    const int length = std::min<int>(bytes[offset], width - 1);
    field.assign(reinterpret_cast<const char*>(bytes + offset + 1), static_cast<size_t>(length));
  }
};

// Writes into a zero-filled buffer; texts must have passed RecordChecker first.
struct RecordEncoder {
  uint8_t* bytes;

  void Int(int offset, const char*, int32_t field) const { StoreI32(bytes + offset, field); }
  void Flag(int offset, const char*, bool field) const { bytes[offset] = field ? 1 : 0; }
  void Byte(int offset, const char*, uint8_t field) const { bytes[offset] = field; }
  void FixedText(int offset, int width, const char*, const std::string& field) const {
    std::memcpy(bytes + offset, field.data(), std::min<size_t>(field.size(), width));
  }
  void CountedText(int offset, int width, const char*, const std::string& field) const {
    const size_t length = std::min<size_t>(field.size(), width - 1);
    bytes[offset] = static_cast<uint8_t>(length);
    std::memcpy(bytes + offset + 1, field.data(), length);
  }
};

// Finds the first text that would not survive a round trip through its field.
struct RecordChecker {
  std::string error;

  void Int(int, const char*, int32_t) {}
  void Flag(int, const char*, bool) {}
  void Byte(int, const char*, uint8_t) {}
  void FixedText(int, int width, const char* name, const std::string& field) {
    if (!error.empty()) return;
    if (field.size() > static_cast<size_t>(width)) {
      error = std::string(name) + " is longer than " + std::to_string(width) + " characters";
    } else if (field.find('\0') != std::string::npos) {
      error = std::string(name) + " contains a zero byte";
    }
  }
  void CountedText(int, int width, const char* name, const std::string& field) {
    if (error.empty() && field.size() > static_cast<size_t>(width - 1)) {
      error = std::string(name) + " is longer than " + std::to_string(width - 1) + " characters";
    }
  }
};

template <class T>
T DecodeRecord(const uint8_t* bytes) {
  T record;
  VisitFields(record, RecordDecoder{bytes});
  return record;
}

// `bytes` holds kRecordSize<T> bytes; reserved bytes are set to zero.
template <class T>
void EncodeRecord(const T& record, uint8_t* bytes) {
  std::memset(bytes, 0, kRecordSize<T>);
  VisitFields(record, RecordEncoder{bytes});
}

// Empty when every text of the record fits its field, else the first problem.
template <class T>
std::string CheckRecord(const T& record) {
  RecordChecker checker;
  VisitFields(record, checker);
  return checker.error;
}

}  // namespace package
