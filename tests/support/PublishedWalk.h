// Walks the published tables (Published.h) of two objects of one settings
// class side by side, nested objects and collection items included, so that
// a test compares every stored value without listing them by hand.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Published.h"

namespace lv::test {

// Calls same(path, equal) for every published value of x and y.
inline void WalkPublished(const TPublishedClass& table, const void* x, const void* y, const std::string& path,
                          const std::function<void(const std::string& path, bool equal)>& same) {
  for (const TPublishedProperty& p : table.Properties()) {
    const std::string name = path.empty() ? p.name : path + "." + p.name;
    if (IsOrdinalKind(p.kind)) {
      same(name, p.getOrdinal(x) == p.getOrdinal(y));
      continue;
    }
    switch (p.kind) {
      case TPropertyKind::Float:
      case TPropertyKind::DateTime: same(name, p.getFloat(x) == p.getFloat(y)); break;
      case TPropertyKind::String: same(name, p.getString(x) == p.getString(y)); break;
      case TPropertyKind::StringList: same(name, p.getList(x) == p.getList(y)); break;
      case TPropertyKind::Object:
        WalkPublished(p.objectClass(), p.getObject(x), p.getObject(y), name, same);
        break;
      case TPropertyKind::Collection: {
        const void* cx = p.getObject(x);
        const void* cy = p.getObject(y);
        const int count = p.itemCount(cx);
        same(name + ".Count", count == p.itemCount(cy));
        if (count != p.itemCount(cy) || p.itemClass == nullptr) break;
        for (int i = 0; i < count; ++i)
          WalkPublished(p.itemClass(), p.getItem(cx, i), p.getItem(cy, i), name + "[" + std::to_string(i) + "]", same);
        break;
      }
      default: break;
    }
  }
}

// Every published value of x equals y's.
template <class T>
void ExpectSamePublished(const T& x, const T& y) {
  WalkPublished(Published<T>(), &x, &y, "", [](const std::string& path, bool equal) {
    EXPECT_TRUE(equal) << path << " differs";
  });
}

// The published values of filled that are still those of a fresh object.
template <class T>
std::vector<std::string> ValuesLeftAtDefault(const T& filled) {
  const T fresh;
  std::vector<std::string> left;
  WalkPublished(Published<T>(), &filled, &fresh, "", [&left](const std::string& path, bool equal) {
    if (equal) left.push_back(path);
  });
  return left;
}

}  // namespace lv::test
