/*
 * Pins down how Dictionary and its DictionaryKey order, store, find and change entries. Each test
 * feeds keys in through several entry points, such as emplace, indexing and assignedInOrder, then
 * compares what iteration or lookup gives back with a written-out list, a std::string comparison
 * or a second dictionary. The two helpers at the top read a dictionary's keys back in iteration
 * order and generate runs of keys. SCOPED_TRACE labels each case or size, so a failure inside a
 * loop names the input that caused it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/Value.hpp"

namespace vespane {
namespace {

// Nothing is sorted here, so a wrong iteration order in the container shows up in the comparison.
std::vector<std::string> keys(const Dictionary& d) {
  std::vector<std::string> out;
  for (const auto& [key, value] : d) out.push_back(key.str());
  return out;
}

// "k00", "k01", ... in the order asked for.
std::vector<std::string> numbered(int count, bool descending) {
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) {
    const int n = descending ? count - 1 - i : i;
    // Two digits make bytewise order agree with numeric order: "k09" comes before "k10". This
    // holds for counts up to 100; "k100" would sort before "k11".
    out.push_back((n < 10 ? "k0" : "k") + std::to_string(n));
  }
  return out;
}

// Iteration is bytewise key order, as std::string compares, whatever order the keys came in:
// property lists are written and transcripts printed in this order.
TEST(DictionaryTest, IteratesInBytewiseKeyOrderWhateverTheInsertionOrder) {
  struct Case {
    const char* name;
    std::vector<std::string> inserted;
    std::vector<std::string> expected;
  };
  // The accented key begins with byte 0xc3, which follows '~' (0x7e) only when bytes compare as
  // unsigned. The explicit length 3 keeps the NUL and the 'b' after it, where a plain literal
  // conversion would stop at "a".
  const Case cases[] = {
      {"capitals first", {"b", "a", "B", "A"}, {"A", "B", "a", "b"}},
      {"prefix first", {"ab", "abc", "a", ""}, {"", "a", "ab", "abc"}},
      {"bytes past ASCII last", {"\xc3\xa9", "z", "~"}, {"z", "~", "\xc3\xa9"}},
      {"embedded NUL", {std::string("a\0b", 3), "a"}, {"a", std::string("a\0b", 3)}},
      {"window entry",
       {"kCGWindowOwnerPID", "kCGWindowLayer", "kCGWindowAlpha", "kCGWindowBounds"},
       {"kCGWindowAlpha", "kCGWindowBounds", "kCGWindowLayer", "kCGWindowOwnerPID"}},
      {"longer than a short array", numbered(40, true), numbered(40, false)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Dictionary byIndex, byEmplace;
    // Members keeps the insertion order, so assignedInOrder receives the keys still unsorted.
    Dictionary::Members members;
    for (const std::string& key : c.inserted) {
      byIndex[key] = Value(1);
      byEmplace.emplace(key, Value(1));
      members.emplace_back(key, Value(1));
    }
    EXPECT_EQ(keys(byIndex), c.expected);
    EXPECT_EQ(keys(byEmplace), c.expected);
    EXPECT_EQ(keys(Dictionary::assignedInOrder(members)), c.expected);
  }
}

// A key is held in itself up to 30 bytes and on the heap beyond: on both sides of that length,
// and from either kind to the other, copies and moves keep the bytes, and keys sort as strings.
TEST(DictionaryTest, KeysOfEveryLengthSurviveCopiesMovesAndSorting) {
  std::vector<std::string> texts;
  for (std::size_t length : {0, 1, 15, 16, 29, 30, 31, 32, 100}) {
    texts.push_back(std::string(length, 'k'));
    // The twin has the same length but ends in NUL, so code that stopped at a NUL would lose its
    // last byte. No two texts are equal.
    if (length > 0) texts.push_back(std::string(length - 1, 'k') + std::string(1, '\0'));
  }
  for (const std::string& from : texts) {
    for (const std::string& to : texts) {
      SCOPED_TRACE(std::to_string(from.size()) + " bytes over " + std::to_string(to.size()));
      // The targets start out holding the other text, so each assignment must replace a key of
      // possibly different storage: 31 bytes over 30 goes from in itself to heap.
      DictionaryKey source(from), copied(to), moved(to);
      copied = source;
      EXPECT_EQ(copied.view(), from);
      // Checked before the move below, after which source is not read again.
      EXPECT_EQ(source.view(), from);
      moved = std::move(source);
      EXPECT_EQ(moved.view(), from);
      DictionaryKey constructed(std::move(moved));
      EXPECT_EQ(constructed.view(), from);
      // Going through a reference avoids the warning some compilers give for a plain
      // self-assignment.
      const DictionaryKey& same = copied;
      copied = same;  // assigning a key to itself keeps it
      EXPECT_EQ(copied.view(), from);
      EXPECT_EQ(DictionaryKey(from) < DictionaryKey(to), from < to);
      EXPECT_EQ(DictionaryKey(from) == to, from == to);
    }
  }
  std::vector<std::string> sorted = texts;
  std::sort(sorted.begin(), sorted.end());
  Dictionary d;
  for (auto it = texts.rbegin(); it != texts.rend(); ++it) d.emplace(*it, Value(1));
  EXPECT_EQ(keys(d), sorted);
}

// Every member is found and no near miss is, on both sides of the length where lookup stops
// scanning and starts bisecting.
TEST(DictionaryTest, FindsEveryKeyAndNoNearMissAtEverySize) {
  for (int size = 0; size <= 40; ++size) {
    SCOPED_TRACE(size);
    Dictionary d;
    // Only even numbers go in, leaving each odd one as a near miss. From size 6 on, "key10"
    // arrives last yet sorts before "key2", so insertion is no longer in key order.
    for (int i = 0; i < size; ++i) d.emplace("key" + std::to_string(i * 2), Value(i));
    ASSERT_EQ(d.size(), static_cast<std::size_t>(size));
    for (int i = 0; i < size; ++i) {
      const std::string key = "key" + std::to_string(i * 2);
      auto it = d.find(key);
      ASSERT_NE(it, d.end()) << key;
      EXPECT_EQ(it->second, Value(i));
      const std::string odd = "key" + std::to_string(i * 2 + 1);
      EXPECT_EQ(d.find(odd), d.end()) << odd;
      EXPECT_FALSE(d.contains(key + "x")) << key;
    }
    // These miss at the edges: "" sorts before every key and "kez" after, "key" is a prefix of
    // them all, and "key00" extends "key0".
    for (const char* miss : {"", "key", "Key0", "kez", "key00"}) {
      EXPECT_EQ(d.count(miss), 0u) << miss;
    }
  }
}

TEST(DictionaryTest, DuplicatesAndChanges) {
  struct Case {
    const char* name;
    Dictionary got;
    Dictionary expected;
  };
  // Each change starts from a fresh {a: 1, c: 3}, so rows can't affect one another.
  auto changed = [](auto change) {
    Dictionary d{{"a", Value(1)}, {"c", Value(3)}};
    change(d);
    return d;
  };
  // The expectations inside the erase lambdas run while this table is being built, before the loop
  // sets any trace.
  const Case cases[] = {
      {"construction keeps the first of a key",
       Dictionary{{"a", Value(1)}, {"b", Value(2)}, {"a", Value(9)}},
       Dictionary{{"b", Value(2)}, {"a", Value(1)}}},
      {"assigned in order keeps the last of a key",
       Dictionary::assignedInOrder({{"a", Value(1)}, {"b", Value(2)}, {"a", Value(9)}}),
       Dictionary{{"a", Value(9)}, {"b", Value(2)}}},
      {"assigned in order keeps the last of a key, long",
       [] {
         Dictionary::Members members;
         for (const std::string& key : numbered(30, true)) members.emplace_back(key, Value(1));
         // "k07" is already among the 30 keys with value 1, so this later duplicate must win with
         // 2.
         members.emplace_back("k07", Value(2));
         return Dictionary::assignedInOrder(members);
       }(),
       [] {
         Dictionary d;
         for (const std::string& key : numbered(30, false)) d.emplace(key, Value(1));
         d.insert_or_assign("k07", Value(2));
         return d;
       }()},
      {"emplace leaves a present key", changed([](Dictionary& d) { d.emplace("a", Value(7)); }),
       Dictionary{{"a", Value(1)}, {"c", Value(3)}}},
      {"insert_or_assign replaces it",
       changed([](Dictionary& d) { d.insert_or_assign("a", Value(7)); }),
       Dictionary{{"a", Value(7)}, {"c", Value(3)}}},
      {"insert between", changed([](Dictionary& d) { d.insert_or_assign("b", Value(2)); }),
       Dictionary{{"a", Value(1)}, {"b", Value(2)}, {"c", Value(3)}}},
      {"index adds none", changed([](Dictionary& d) { d["b"]; }),
       Dictionary{{"a", Value(1)}, {"b", Value()}, {"c", Value(3)}}},
      {"erase a present key", changed([](Dictionary& d) { EXPECT_EQ(d.erase("a"), 1u); }),
       Dictionary{{"c", Value(3)}}},
      {"erase an absent key", changed([](Dictionary& d) { EXPECT_EQ(d.erase("b"), 0u); }),
       Dictionary{{"a", Value(1)}, {"c", Value(3)}}},
      {"erase at an iterator", changed([](Dictionary& d) { d.erase(d.find("c")); }),
       Dictionary{{"a", Value(1)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.got, c.expected);
    // The keys are compared as well, so the order of iteration is checked separately from
    // equality.
    EXPECT_EQ(keys(c.got), keys(c.expected));
  }
  // An integer 1 and a floating-point 1.0 count as different values. The parentheses keep the
  // macro from splitting its arguments at the commas inside the braces.
  EXPECT_NE((Dictionary{{"a", Value(1)}}), (Dictionary{{"a", Value(1.0)}}));
  EXPECT_NE((Dictionary{{"a", Value(1)}}), (Dictionary{{"b", Value(1)}}));
}

}  // namespace
}  // namespace vespane
