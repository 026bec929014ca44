/*
 * Shows one table as a data set and writes changes back by row id. PrepareStatement builds the
 * select from TableName, the master link or Filter, OrderBy and the limit, and BindParameters
 * fills the link's markers in the same order. Post runs an update or insert whose ":i" parameter
 * is field i. Post and Delete open a transaction of their own only with AutoCommit on and none
 * open, and commit before the data set's rows change.
 */
#include "ASQLite3Table.h"

#include <optional>

#include "ASQLite3DB.h"
#include "SQLiteError.h"
#include "SQLiteTransaction.h"

namespace lv {

namespace {

// A column name as an SQL identifier, whatever characters it holds.
std::string QuoteFieldName(const std::string& name) { return QuoteSQL(name, '"'); }

[[noreturn]] void Fail(const char* message) { throw ESQLiteError(message, ESQLiteError::kLayerError); }

}  // namespace

void TASQLite3Table::SetTableName(const std::string& name) {
  Close();
  tableName_ = name;
  PrepareStatement();
}

void TASQLite3Table::SetOrderBy(const std::string& value) {
  if (value == orderBy_) return;
  Close();
  orderBy_ = value;
}

void TASQLite3Table::PrepareStatement() {
  if (tableName_.empty()) Fail("no table specified");
  // The row id comes back as _sqlite_rowid so that updates and deletes can find the row.
  std::string sql = "select *, rowid as _sqlite_rowid from " + tableName_;
  if (MasterLinkActive()) {
    // The master's values are bound as parameters (BindParameters).
    std::string condition;
    // Master fields A and B give "A"=? and "B"=?; the positions bound below follow
    // MasterLinkFields, so the two orders must match.
    for (const std::string& name : MasterFields())
      condition += (condition.empty() ? "" : " and ") + QuoteFieldName(name) + "=?";
    sql += " where " + condition;
  } else if (!Filter().empty()) {
    sql += " where " + Filter();
  }
  if (!orderBy_.empty()) sql += " order by " + orderBy_;
  // With RecordLimit 1000 and RecordOffset 50, this appends "limit 1000 offset 50"; without a
  // limit, the offset is dropped too.
  if (recordLimit_ != 0) {
    sql += " limit " + std::to_string(recordLimit_);
    if (recordOffset_ != 0) sql += " offset " + std::to_string(recordOffset_);
  }
  PrepareAndDescribe(sql);
}

void TASQLite3Table::BindParameters(const TSQLiteStatement& statement) {
  if (!MasterLinkActive()) return;
  int position = 0;
  for (const TField* field : MasterLinkFields())
    Connection().BindValue(statement, ++position, field->DataType(), field->Value(), field->FieldName());
}

void TASQLite3Table::BeginInsertPostingEdit(bool append) {
  CheckActive();
  // If posting the pending edit throws, no insert begins.
  if (State() == dsEdit || State() == dsInsert) Post();
  BeginInsert(append);
}

void TASQLite3Table::Insert() { BeginInsertPostingEdit(false); }

void TASQLite3Table::Append() { BeginInsertPostingEdit(true); }

void TASQLite3Table::PostRecord(bool append, const std::vector<TFieldValue>& values) {
  BeginInsertPostingEdit(append);
  // Values beyond FieldCount are ignored.
  for (size_t i = 0; i < values.size() && i < static_cast<size_t>(FieldCount()); ++i)
    Fields(static_cast<int>(i)).SetValue(values[i]);
  Post();
}

void TASQLite3Table::InsertRecord(const std::vector<TFieldValue>& values) { PostRecord(false, values); }

void TASQLite3Table::AppendRecord(const std::vector<TFieldValue>& values) { PostRecord(true, values); }

void TASQLite3Table::Edit() {
  CheckActive();
  if (State() == dsEdit || State() == dsInsert) return;
  // An empty table has no row to edit, so Edit inserts instead.
  if (IsEmpty())
    Insert();
  else
    BeginEdit();
}

void TASQLite3Table::Cancel() { CancelEdit(); }

void TASQLite3Table::Post() {
  if (State() != dsEdit && State() != dsInsert) return;
  // The read-only check comes after the state check, so Post while browsing does nothing even on a
  // read-only table.
  if (readOnly_) Fail("Cannot post into a read-only dataset");
  for (int i = 0; i < FieldCount(); ++i) {
    if (Fields(i).Required() && Fields(i).IsNull())
      throw ESQLiteError(Fields(i).FieldName() + " is required.", ESQLiteError::kLayerError);
  }
  TASQLite3DB& db = Connection();
  db.CheckConnected();
  // A transaction of its own, unless the caller has one open: beginning a
  // second one would fail, and the rollback after that failure would undo
  // the caller's work.
  std::optional<TSQLiteTransaction> transaction;
  // Posts always begin a DEFAULT transaction, while deletes use TransactionType.
  if (autoCommit_ && !db.InTransaction()) transaction.emplace(db, "DEFAULT");

  // Field i is parameter ":i".
  TParams values;
  for (int i = 0; i < FieldCount(); ++i)
    values.Add(TParam(Fields(i).FieldName(), Fields(i).DataType(), Fields(i).Value()));
  const bool editing = State() == dsEdit;
  // The key is generated only for inserts whose first field is an integer type.
  const bool autoKey = !editing && primaryAutoInc_ && FieldCount() > 0 &&
                       (Fields(0).DataType() == ftInteger || Fields(0).DataType() == ftLargeint);
  std::string sql;
  if (editing) {
    sql = "update " + tableName_ + " set ";
    for (int i = 0; i < FieldCount(); ++i)
      sql += (i > 0 ? ", " : "") + QuoteFieldName(Fields(i).FieldName()) + "=:" + std::to_string(i);
    // With three fields, this gives "set "a"=:0, "b"=:1, "c"=:2 where rowid=:3", the row id being
    // appended as item 3.
    sql += " where rowid=:" + std::to_string(values.Count());
    values.Add(TParam("rowid", ftLargeint, CurrentRowId()));
  } else {
    std::string names, placeholders;
    for (int i = 0; i < FieldCount(); ++i) {
      names += (i > 0 ? ", " : "") + QuoteFieldName(Fields(i).FieldName());
      // With autoKey and fields ID and Name, this gives "values (null, :1)"; item 0 is still in
      // values but is never referenced.
      placeholders += (i > 0 ? ", " : "") + (i == 0 && autoKey ? std::string("null") : ":" + std::to_string(i));
    }
    sql = "insert into " + tableName_ + " (" + names + ") values (" + placeholders + ")";
  }
  db.ExecuteSQL(sql, &values);
  const std::int64_t rowId = editing ? CurrentRowId() : db.LastInsertRowId();
  if (autoKey) StoreValue(0, rowId);
  // The commit comes before FinishPost, so a failed commit throws while the record is still being
  // edited.
  if (transaction) transaction->Commit();
  // A row whose link fields no longer hold the master's values has left
  // the detail.
  bool leftMaster = false;
  // The comparison uses the values just written: a detail row whose link fields were changed is
  // re-read away by Reopen.
  if (editing && MasterLinkActive() && MasterHasCurrentRow()) {
    for (const TField* masterField : MasterLinkFields()) {
      const TField* field = FindField(masterField->FieldName());
      if (field != nullptr && field->Value() != masterField->Value()) leftMaster = true;
    }
  }
  FinishPost(rowId);
  if (leftMaster) Reopen();
}

void TASQLite3Table::Delete() {
  CheckActive();
  // A record being inserted was never written, so deleting it only cancels the insert.
  if (State() == dsInsert) {
    CancelEdit();
    return;
  }
  if (readOnly_) Fail("Cannot delete from a read-only dataset");
  if (IsEmpty()) Fail("Cannot perform this operation on an empty dataset");
  TASQLite3DB& db = Connection();
  db.CheckConnected();
  std::optional<TSQLiteTransaction> transaction;
  if (autoCommit_ && !db.InTransaction()) transaction.emplace(db, transactionType_);
  TParams values;
  values.Add(TParam("rowid", ftLargeint, CurrentRowId()));
  db.ExecuteSQL("delete from " + tableName_ + " where rowid=:0", &values);
  if (transaction) transaction->Commit();
  // The row leaves the data set only after the delete has committed.
  RemoveCurrentRow();
}

}  // namespace lv
