/*
 * Gives bounds-checked access to the parameter list and resizes it by position.
 */
#include "Params.h"

#include "SQLiteError.h"

namespace lv {

namespace {

[[noreturn]] void OutOfBounds(int index) {
  throw ESQLiteError("List index out of bounds (" + std::to_string(index) + ")", ESQLiteError::kLayerError);
}

}  // namespace

TParam& TParams::operator[](int index) {
  if (index < 0 || index >= Count()) OutOfBounds(index);
  return items_[static_cast<size_t>(index)];
}

const TParam& TParams::operator[](int index) const {
  if (index < 0 || index >= Count()) OutOfBounds(index);
  return items_[static_cast<size_t>(index)];
}

TParam& TParams::Add(TParam param) { return items_.emplace_back(std::move(param)); }

// Items up to the new size keep their types and values, extra ones are dropped and new ones start
// Null, then each item takes the name at its position.
void TParams::Resize(const std::vector<std::string>& names) {
  items_.resize(names.size());
  for (size_t i = 0; i < names.size(); ++i) items_[i].SetName(names[i]);
}

}  // namespace lv
