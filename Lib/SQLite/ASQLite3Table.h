// A data set of one table, whose inserts, edits and deletes are written back
// to the table by row id.
//
// Opening reads "select *, rowid as _sqlite_rowid from <TableName>", with
// the rows that Filter selects (or, as a detail, those of the master's row),
// ordered by OrderBy and limited to RecordLimit rows (1000 unless set; 0
// reads all).
// Post writes the record being inserted or edited with every field's value
// bound as a parameter; Delete removes the current row. Each runs in a
// transaction of its own when AutoCommit is on and no transaction is open on
// the connection, and is rolled back when it fails; inside a transaction of
// the caller's they are part of it.
//
//   table.Insert();
//   table.FieldByName("Converting").SetAsBoolean(true);
//   table.Post();
//   const auto id = table.FieldByName("ID").AsInteger();  // with PrimaryAutoInc
#pragma once

#include <string>
#include <vector>

#include "SQLite3CustomDataset.h"

namespace lv {

class TASQLite3Table : public TSQLite3CustomDataset {
public:
  static constexpr int kDefaultRecordLimit = 1000;

  using TSQLite3CustomDataset::TSQLite3CustomDataset;

  const std::string& TableName() const { return tableName_; }
  // Closes the table and prepares its select at once: ESQLiteError "no table
  // specified" (code -1) for an empty name. Needs an open connection.
  void SetTableName(const std::string& name);
  // The first column is the table's integer key: an insert stores NULL for
  // it, so SQLite gives the new row id, which the first field then reads.
  bool PrimaryAutoInc() const { return primaryAutoInc_; }
  void SetPrimaryAutoInc(bool value) { primaryAutoInc_ = value; }
  // An "order by" clause without the words; closes the table when changed.
  const std::string& OrderBy() const { return orderBy_; }
  void SetOrderBy(const std::string& value);
  int RecordLimit() const { return recordLimit_; }
  void SetRecordLimit(int value) { recordLimit_ = value; }
  // Rows skipped before the first one read; only with a RecordLimit.
  int RecordOffset() const { return recordOffset_; }
  void SetRecordOffset(int value) { recordOffset_ = value; }
  bool AutoCommit() const { return autoCommit_; }
  void SetAutoCommit(bool value) { autoCommit_ = value; }
  // The kind of the transaction of a delete (TASQLite3DB::StartTransaction).
  const std::string& TransactionType() const { return transactionType_; }
  void SetTransactionType(const std::string& value) { transactionType_ = value; }
  // Posts and deletes fail with ESQLiteError "Cannot post into a read-only
  // dataset" and "Cannot delete from a read-only dataset" (code -1).
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool value) { readOnly_ = value; }

  // A new record before the current row, or after the last one (a pending
  // edit is posted first).
  void Insert();
  void Append();
  // Insert or Append, the fields in order set from values (Null for those
  // left out), then Post.
  void InsertRecord(const std::vector<TFieldValue>& values);
  void AppendRecord(const std::vector<TFieldValue>& values);
  // Edits the current row; on an empty table, inserts.
  void Edit();
  // Writes the record being inserted or edited; does nothing while browsing.
  // On failure the record stays being edited, and the rows unchanged.
  void Post();
  void Cancel();
  // Deletes the current row; the next row, or the new last one, becomes
  // current. Deleting a record being inserted cancels it.
  void Delete();

protected:
  void PrepareStatement() override;
  void BindParameters(const TSQLiteStatement& statement) override;

private:
  void BeginInsertPostingEdit(bool append);
  void PostRecord(bool append, const std::vector<TFieldValue>& values);

  std::string tableName_;
  bool primaryAutoInc_ = false;
  std::string orderBy_;
  int recordLimit_ = kDefaultRecordLimit;
  int recordOffset_ = 0;
  bool autoCommit_ = true;
  std::string transactionType_;
  bool readOnly_ = false;
};

}  // namespace lv
