#pragma once

#include <compare>
#include <cstddef>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>

namespace vespane {

// The key of a dictionary member: text of up to 30 bytes is held in the key itself, longer text on
// the heap. Window-list keys ("kCGWindowOwnerPID", "kCGWindowSharingState") pass std::string's
// 15 inline bytes; held inline they sit beside their value, so reading a 10,000-entry list touches
// the entries' own cache lines and no separately allocated block per key, whatever the allocator
// did with the list. Compares and orders as the bytes it holds, as std::string does.
class DictionaryKey {
 public:
  static constexpr std::size_t kInline = 30;

  DictionaryKey() { setInlineSize(0); }
  DictionaryKey(std::string_view text) { assign(text); }
  DictionaryKey(const std::string& text) : DictionaryKey(std::string_view(text)) {}
  DictionaryKey(const char* text) : DictionaryKey(std::string_view(text)) {}
  DictionaryKey(const DictionaryKey& other) { assign(other.view()); }
  DictionaryKey(DictionaryKey&& other) noexcept {
    std::memcpy(bytes_, other.bytes_, sizeof bytes_);
    other.setInlineSize(0);
  }
  DictionaryKey& operator=(const DictionaryKey& other) {
    if (this != &other) {
      DictionaryKey copy(other);
      *this = std::move(copy);
    }
    return *this;
  }
  DictionaryKey& operator=(DictionaryKey&& other) noexcept {
    if (this != &other) {
      release();
      std::memcpy(bytes_, other.bytes_, sizeof bytes_);
      other.setInlineSize(0);
    }
    return *this;
  }
  ~DictionaryKey() { release(); }

  std::string_view view() const {
    if (onHeap()) {
      Heap h;
      std::memcpy(&h, bytes_, sizeof h);
      return {h.data, h.size};
    }
    return {bytes_, static_cast<unsigned char>(bytes_[kTag])};
  }
  operator std::string_view() const { return view(); }
  std::string str() const { return std::string(view()); }
  std::size_t size() const { return view().size(); }
  bool empty() const { return view().empty(); }

  friend bool operator==(const DictionaryKey& a, const DictionaryKey& b) {
    return a.view() == b.view();
  }
  friend std::strong_ordering operator<=>(const DictionaryKey& a, const DictionaryKey& b) {
    return a.view() <=> b.view();
  }
  friend bool operator==(const DictionaryKey& a, std::string_view b) { return a.view() == b; }
  friend std::strong_ordering operator<=>(const DictionaryKey& a, std::string_view b) {
    return a.view() <=> b;
  }
  friend bool operator==(const DictionaryKey& a, const std::string& b) { return a.view() == b; }
  friend std::strong_ordering operator<=>(const DictionaryKey& a, const std::string& b) {
    return a.view() <=> std::string_view(b);
  }
  friend bool operator==(const DictionaryKey& a, const char* b) { return a.view() == b; }
  friend std::strong_ordering operator<=>(const DictionaryKey& a, const char* b) {
    return a.view() <=> std::string_view(b);
  }
  friend std::ostream& operator<<(std::ostream& out, const DictionaryKey& key) {
    return out << key.view();
  }

 private:
  struct Heap {
    char* data;
    std::size_t size;
  };
  // The last byte tells which: the length of inline text, or kOnHeap.
  static constexpr std::size_t kTag = 31;
  static constexpr unsigned char kOnHeap = 0xff;

  bool onHeap() const { return static_cast<unsigned char>(bytes_[kTag]) == kOnHeap; }
  void setInlineSize(std::size_t size) { bytes_[kTag] = static_cast<char>(size); }

  void assign(std::string_view text) {
    if (text.size() <= kInline) {
      if (!text.empty()) std::memcpy(bytes_, text.data(), text.size());
      setInlineSize(text.size());
      return;
    }
    Heap h{new char[text.size()], text.size()};
    std::memcpy(h.data, text.data(), text.size());
    std::memcpy(bytes_, &h, sizeof h);
    bytes_[kTag] = static_cast<char>(kOnHeap);
  }
  void release() {
    if (!onHeap()) return;
    Heap h;
    std::memcpy(&h, bytes_, sizeof h);
    delete[] h.data;
  }

  alignas(8) char bytes_[32];
};

}  // namespace vespane
