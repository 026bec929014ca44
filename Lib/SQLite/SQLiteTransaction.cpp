#include "SQLiteTransaction.h"

#include "ASQLite3DB.h"

namespace lv {

TSQLiteTransaction::TSQLiteTransaction(TASQLite3DB& db, const std::string& type) : db_(db) {
  db_.StartTransaction(type);
}

TSQLiteTransaction::~TSQLiteTransaction() {
  if (done_ || !db_.InTransaction()) return;
  try {
    db_.Rollback();
  } catch (...) {
    // The failure that brought us here is the one to report.
  }
}

void TSQLiteTransaction::Commit() {
  db_.Commit();
  done_ = true;
}

}  // namespace lv
