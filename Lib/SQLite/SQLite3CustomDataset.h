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
//
// A data set can be the detail of another one, its master: it then shows
// only the rows that belong to the master's current row, and opens again
// whenever the master moves to another row (see SetMasterSource).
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

// Names a row of an open data set for as long as the row is in it, wherever
// it moves; kNoBookmark names none.
using TBookmark = std::uint64_t;
inline constexpr TBookmark kNoBookmark = 0;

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

  // Closes and opens again, reading the rows anew; does nothing while closed.
  void Refresh();

  // Whether Open shows the data-access wait cursor (DBScreen.h) while the
  // rows are read; on at first.
  bool SQLCursor() const { return sqlCursor_; }
  void SetSQLCursor(bool value) { sqlCursor_ = value; }

  // Kept with the data set and read by nothing: how dates and types are
  // written and read is the connection's mapper's (SpSqliteMapper.h).
  // SQLiteDateFormat and TypeLess start false and true, TableDateFormat
  // empty.
  bool SQLiteDateFormat() const { return sqliteDateFormat_; }
  void SetSQLiteDateFormat(bool value) { sqliteDateFormat_ = value; }
  const std::string& TableDateFormat() const { return tableDateFormat_; }
  void SetTableDateFormat(const std::string& value) { tableDateFormat_ = value; }
  bool TypeLess() const { return typeLess_; }
  void SetTypeLess(bool value) { typeLess_ = value; }

  int RecordCount() const { return static_cast<int>(rows_.size()); }
  // The current row's position, 0-based; -1 when there is none or a new
  // record is being inserted.
  int RecNo() const;
  // Makes row recNo current while browsing; other numbers are ignored.
  void SetRecNo(int recNo);

  // The current row's bookmark; kNoBookmark when there is none or a new
  // record is being inserted.
  TBookmark GetBookmark() const;
  // Makes the row of bookmark current: ESQLiteError "Bookmark not found"
  // (code -1) when the row is not in the data set.
  void GotoBookmark(TBookmark bookmark);
  bool BookmarkValid(TBookmark bookmark) const;
  // 0 for the same row; a missing bookmark orders before a present one;
  // otherwise the order is fixed but says nothing of the rows' positions.
  static int CompareBookmarks(TBookmark a, TBookmark b);

  // A condition in SQL for the rows of a table's select ("CategoryId = 3");
  // the other data sets ignore it. Changing it opens an open data set again.
  const std::string& Filter() const { return filter_; }
  void SetFilter(const std::string& filter);

  // Makes this data set a detail of master (nullptr: of none). masterFields
  // names fields of master, separated by ';': a table then reads the rows
  // whose same-named columns hold the master row's values (in place of its
  // Filter), a query binds its parameters of the same names from them. A
  // detail has no rows while its master has no current row or is inserting,
  // and opens again when the master moves; a new record of the detail starts
  // with the master's values in those fields. ESQLiteError "Circular
  // datalinks are not allowed" (code -1) when master is this data set or one
  // of its details. The master must not be destroyed before its details
  // stop naming it, or it tells them itself when it goes.
  virtual void SetMasterSource(TSQLite3CustomDataset* master, const std::string& masterFields = "");
  TSQLite3CustomDataset* MasterSource() const { return master_; }
  const std::vector<std::string>& MasterFields() const { return masterFields_; }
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
  // columns; a statement without result columns keeps the fields there are
  // (they read Null, there being no rows).
  void PrepareAndDescribe(const std::string& sql);
  const TSQLiteStatement& Statement() const { return statement_; }
  TSQLiteStatement TakeStatement();

  // For data sets that write rows back.
  void CheckActive() const;
  // A new record (every value Null) before the current row (after the last
  // one when appending), or an edit of the current row; both leave the rows
  // alone until FinishPost.
  void BeginInsert(bool append = false);
  void BeginEdit();
  // Stores the record into the rows: a new row with rowId, or the current
  // row's new values; back to browsing.
  void FinishPost(std::int64_t rowId);
  void CancelEdit();
  // Removes the current row; the next row, or the new last one, is current.
  void RemoveCurrentRow();

  // True when a master is set and named fields: the detail's rows depend on
  // the master's current row.
  bool MasterLinkActive() const { return master_ != nullptr && !masterFields_.empty(); }
  // The master has a row that the detail's rows belong to.
  bool MasterHasCurrentRow() const;
  // The master's field of each of MasterFields, in order.
  std::vector<const TField*> MasterLinkFields() const;
  // Opens again when open: the master moved, or a link field changed.
  virtual void Reopen();
  std::int64_t CurrentRowId() const;
  // Sets a value of the record being edited or inserted, as the field's type.
  void StoreValue(int index, const TFieldValue& value);

private:
  friend class TField;
  friend class TASQLite3DB;

  struct Row {
    TBookmark bookmark = kNoBookmark;
    std::int64_t rowId = 0;
    std::vector<TFieldValue> values;
  };

  const TFieldValue& FieldValue(int index) const;
  void SetFieldValue(int index, const TFieldValue& value);
  void FetchAllRows();
  Row ReadRow(const TSQLiteStatement& statement) const;
  void ConnectionClosing();
  void ConnectionGone();
  // Tells the details that the current row changed.
  void NotifyDetails();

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
  TBookmark lastBookmark_ = kNoBookmark;
  std::string filter_;
  TSQLite3CustomDataset* master_ = nullptr;
  std::vector<std::string> masterFields_;
  std::vector<TSQLite3CustomDataset*> details_;
  bool sqlCursor_ = true;
  bool sqliteDateFormat_ = false;
  std::string tableDateFormat_;
  bool typeLess_ = true;
};

}  // namespace lv
