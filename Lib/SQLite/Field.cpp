/*
 * Both forward to the owning data set by this field's index.
 */
#include "Field.h"

#include "SQLite3CustomDataset.h"

namespace lv {

const TFieldValue& TField::Value() const { return dataset_.FieldValue(index_); }

void TField::SetValue(const TFieldValue& value) { dataset_.SetFieldValue(index_, value); }

}  // namespace lv
