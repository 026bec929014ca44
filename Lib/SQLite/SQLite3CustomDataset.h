// The common part of queries and tables: the result of one SQL statement,
// read whole into memory when the data set opens.
//
// Preparing the statement makes one field per result column, its type
// parsed from the column's declared type by the connection's mapper; a
// column named "_sqlite_rowid" gives no field but the row id of each row,
// which tables write back by. Opening binds the parameters, reads every row
// and finalizes the statement; later changes of the database are seen only
// after Close and Open.
//
// Navigation follows the desktop framework: after Open the first row is
// current; Next past the last row leaves it current and sets Eof; Eof is
// true at once on an empty data set.
//
//   query.Open();
//   while (!query.Eof()) { ... query.FieldByName("ID").AsInteger() ...; query.Next(); }
//
// A data set belongs to one connection, which must outlive its use; when the
// connection closes, it closes the data set.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Field.h"
#include "SQLiteStatement.h"

namespace lv {

class TASQLite3DB;

enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

class TSQLite3CustomDataset {
public:
  explicit TSQLite3CustomDataset(TASQLite3DB& connection);
  virtual ~TSQLite3CustomDataset();
  TSQLite3CustomDataset(const TSQLite3CustomDataset&) = delete;
  TSQLite3CustomDataset& operator=(const TSQLite3CustomDataset&) = delete;

  // ESQLiteError "Dataset has no connection" once the connection is gone.
  TASQLite3DB& Connection() const;

  // Prepares the statement again, binds the parameters and reads all rows.
  // Does nothing while open. ESQLiteError "Database is not connected" while
  // the connection is closed; SQLite's failures as ESQLiteError with its
  // message and code, the data set staying closed.
  void Open();
  void Close();
  bool Active() const { return state_ != dsInactive; }
  TDataSetState State() const { return state_; }

  int RecordCount() const { return static_cast<int>(rows_.size()); }
  // The current row's position, 0-based; -1 when there is none or a new
  // record is being inserted.
  int RecNo() const;
  bool IsEmpty() const { return rows_.empty(); }
  bool Eof() const { return eof_; }
  bool Bof() const { return bof_; }
  void First();
  void Next();
  void Prior();
  void Last();

  int FieldCount() const { return static_cast<int>(fields_.size()); }
  TField& Fields(int index) const;
  // Names compare without regard to ASCII case.
  TField* FindField(const std::string& name) const;
  // ESQLiteError "Field '<name>' not found" when there is none.
  TField& FieldByName(const std::string& name) const;

protected:
  // Prepares the statement (PrepareAndDescribe) for Open.
  virtual void PrepareStatement() = 0;
  // Binds the parameters of the statement before its rows are read.
  virtual void BindParameters(const TSQLiteStatement& statement);

  // Prepares the first statement of sql and makes the fields of its result
  // columns; a statement without result columns has no fields.
  void PrepareAndDescribe(const std::string& sql);
  const TSQLiteStatement& Statement() const { return statement_; }
  TSQLiteStatement TakeStatement();

  // For data sets that write rows back.
  void CheckActive() const;
  // A new record (every value Null) before the current row, or an edit of
  // the current row; both leave the rows alone until FinishPost.
  void BeginInsert();
  void BeginEdit();
  // Stores the record into the rows: a new row with rowId, or the current
  // row's new values; back to browsing.
  void FinishPost(std::int64_t rowId);
  void CancelEdit();
  // Removes the current row; the next row, or the new last one, is current.
  void RemoveCurrentRow();
  std::int64_t CurrentRowId() const;
  // Sets a value of the record being edited or inserted, as the field's type.
  void StoreValue(int index, const TFieldValue& value);

private:
  friend class TField;
  friend class TASQLite3DB;

  struct Row {
    std::int64_t rowId = 0;
    std::vector<TFieldValue> values;
  };

  const TFieldValue& FieldValue(int index) const;
  void SetFieldValue(int index, const TFieldValue& value);
  void FetchAllRows();
  Row ReadRow(const TSQLiteStatement& statement) const;
  void ConnectionClosing();
  void ConnectionGone();

  TASQLite3DB* connection_;
  TSQLiteStatement statement_;
  std::vector<std::unique_ptr<TField>> fields_;
  // Per result column: the field it fills, or kRowIdColumn.
  static constexpr int kRowIdColumn = -1;
  std::vector<int> columnFields_;
  std::vector<Row> rows_;
  int current_ = 0;
  bool eof_ = true;
  bool bof_ = true;
  TDataSetState state_ = dsInactive;
  std::vector<TFieldValue> record_;  // the record being edited or inserted
  int insertAt_ = 0;
};

}  // namespace lv
