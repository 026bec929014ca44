// A transaction that is rolled back unless it was committed.
//
//   TSQLiteTransaction transaction(db);
//   ... statements ...
//   transaction.Commit();
//
// When a statement throws, the destructor rolls back; a failure of that
// rollback is ignored, so the caller sees the failure that ended the work.
#pragma once

#include <string>

namespace lv {

class TASQLite3DB;

class TSQLiteTransaction {
public:
  // Begins a transaction of type (the connection's TransactionType when empty).
  explicit TSQLiteTransaction(TASQLite3DB& db, const std::string& type = "");
  ~TSQLiteTransaction();
  TSQLiteTransaction(const TSQLiteTransaction&) = delete;
  TSQLiteTransaction& operator=(const TSQLiteTransaction&) = delete;

  // Commits; when the commit fails, the destructor still rolls back.
  void Commit();

private:
  TASQLite3DB& db_;
  bool done_ = false;
};

}  // namespace lv
