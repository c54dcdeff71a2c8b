#pragma once

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/DictionaryKey.hpp"

namespace vespane {

// A dictionary with string keys, kept as one array sorted by key. The members of a small
// dictionary (a window-list entry, an Info.plist) sit side by side, so reading one touches a few
// neighbouring cache lines rather than a tree of separately allocated nodes. Iteration is in key
// order, byte by byte as std::string compares, the order written property lists and transcripts
// show. Every lookup takes any string-like key without building a string.
//
// Unlike std::map, any insertion or erasure invalidates every iterator and reference into the
// dictionary, and the key of a member must never be changed through an iterator.
//
// A template only so that it can be named while its value type is still incomplete (Value holds
// dictionaries of Values).
template <typename V>
class FlatDictionary {
 public:
  using key_type = DictionaryKey;
  using mapped_type = V;
  using value_type = std::pair<DictionaryKey, V>;
  using size_type = std::size_t;
  using Members = std::vector<value_type>;
  using iterator = typename Members::iterator;
  using const_iterator = typename Members::const_iterator;

  FlatDictionary() = default;

  // Of members with the same key the first is kept, as std::map's constructor does.
  FlatDictionary(std::initializer_list<value_type> members) : members_(members) {
    sortKeepingFirst();
  }

  // The members as inserted one after another with insert_or_assign (a later duplicate replaces
  // an earlier one), in O(n log n) rather than one shift of the array per member.
  static FlatDictionary assignedInOrder(Members members) {
    FlatDictionary d;
    d.members_ = std::move(members);
    std::reverse(d.members_.begin(), d.members_.end());
    d.sortKeepingFirst();
    return d;
  }

  iterator begin() { return members_.begin(); }
  iterator end() { return members_.end(); }
  const_iterator begin() const { return members_.begin(); }
  const_iterator end() const { return members_.end(); }
  const_iterator cbegin() const { return members_.cbegin(); }
  const_iterator cend() const { return members_.cend(); }

  size_type size() const { return members_.size(); }
  bool empty() const { return members_.empty(); }
  void clear() { members_.clear(); }

  const_iterator find(std::string_view key) const {
    // A short array is scanned: lengths are compared first, so only a key of the right length
    // is read.
    if (members_.size() <= kShort) {
      for (auto it = members_.begin(); it != members_.end(); ++it) {
        if (std::string_view(it->first) == key) return it;
      }
      return members_.end();
    }
    auto it = lowerBound(key);
    return it != members_.end() && std::string_view(it->first) == key ? it : members_.end();
  }
  iterator find(std::string_view key) {
    return members_.begin() + (std::as_const(*this).find(key) - members_.cbegin());
  }

  size_type count(std::string_view key) const { return contains(key) ? 1 : 0; }
  bool contains(std::string_view key) const { return find(key) != end(); }

  // As std::map::at: a missing key is a programming error and throws std::out_of_range.
  const V& at(std::string_view key) const {
    auto it = find(key);
    if (it == end()) throw std::out_of_range("FlatDictionary::at");
    return it->second;
  }
  V& at(std::string_view key) { return const_cast<V&>(std::as_const(*this).at(key)); }

  // Adds the member when the key is absent; otherwise leaves the dictionary (and `args`) alone.
  template <typename K, typename... Args>
  std::pair<iterator, bool> try_emplace(K&& key, Args&&... args) {
    const std::string_view k(key);
    auto it = lowerBound(k);
    if (it != members_.end() && std::string_view(it->first) == k) return {it, false};
    it = members_.emplace(it, std::piecewise_construct, std::forward_as_tuple(std::forward<K>(key)),
                          std::forward_as_tuple(std::forward<Args>(args)...));
    return {it, true};
  }
  template <typename K, typename... Args>
  std::pair<iterator, bool> emplace(K&& key, Args&&... args) {
    return try_emplace(std::forward<K>(key), std::forward<Args>(args)...);
  }

  template <typename K, typename M>
  std::pair<iterator, bool> insert_or_assign(K&& key, M&& value) {
    auto [it, added] = try_emplace(std::forward<K>(key), std::forward<M>(value));
    if (!added) it->second = std::forward<M>(value);
    return {it, added};
  }

  template <typename K>
  V& operator[](K&& key) {
    return try_emplace(std::forward<K>(key)).first->second;
  }

  size_type erase(std::string_view key) {
    auto it = find(key);
    if (it == end()) return 0;
    members_.erase(it);
    return 1;
  }
  iterator erase(const_iterator position) { return members_.erase(position); }

  friend bool operator==(const FlatDictionary&, const FlatDictionary&) = default;

 private:
  // Up to this many members an array is short: scanned rather than bisected, sorted in place.
  static constexpr size_type kShort = 16;

  static bool keyLess(const value_type& a, const value_type& b) { return a.first < b.first; }
  static bool sameKey(const value_type& a, const value_type& b) { return a.first == b.first; }

  const_iterator lowerBound(std::string_view key) const {
    return std::lower_bound(
        members_.begin(), members_.end(), key,
        [](const value_type& m, std::string_view k) { return std::string_view(m.first) < k; });
  }
  iterator lowerBound(std::string_view key) {
    return members_.begin() + (std::as_const(*this).lowerBound(key) - members_.cbegin());
  }

  void sortKeepingFirst() {
    // A short array is sorted in place: std::stable_sort takes a buffer from the heap each time.
    if (members_.size() <= kShort) {
      for (auto it = members_.begin(); it != members_.end(); ++it) {
        auto to = std::upper_bound(members_.begin(), it, *it, keyLess);
        std::rotate(to, it, it + 1);
      }
    } else {
      std::stable_sort(members_.begin(), members_.end(), keyLess);
    }
    members_.erase(std::unique(members_.begin(), members_.end(), sameKey), members_.end());
  }

  Members members_;
};

}  // namespace vespane
