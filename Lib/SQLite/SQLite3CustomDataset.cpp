/*
 * Holds one statement's result in memory. PrepareAndDescribe prepares the SQL and builds a field
 * for each result column, and Open has FetchAllRows bind, step and copy every row into rows_
 * before the statement is finalized. Navigation moves current_ over rows_ and keeps eof_ and bof_.
 * Edits and inserts work on a separate record_, which FinishPost writes into rows_ and CancelEdit
 * drops. A master keeps raw pointers to its details and each detail one to its master, and moves
 * of the master's current row call NotifyDetails, which reopens each detail.
 */
#include "SQLite3CustomDataset.h"

#include <algorithm>

#include "ASQLite3DB.h"
#include "DBScreen.h"
#include "SQLiteError.h"

namespace lv {

namespace {

// A result column of this name, in any ASCII case, fills Row::rowId instead of a field.
constexpr char kRowIdColumnName[] = "_sqlite_rowid";

// Equal only for the same length and the same bytes after folding A-Z to a-z; any other byte,
// UTF-8 ones included, must match exactly.
bool SameIgnoringCase(const std::string& a, const std::string& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}

// Failures raised here carry kLayerError, not an SQLite result code.
[[noreturn]] void Fail(const std::string& message) { throw ESQLiteError(message, ESQLiteError::kLayerError); }

}  // namespace

// Registers this data set with the connection; the destructor's Detach undoes it.
TSQLite3CustomDataset::TSQLite3CustomDataset(TASQLite3DB& connection) : connection_(&connection) {
  connection.Attach(this);
}

// Unlinks in every direction: it leaves the connection, leaves the master's details_, and clears
// each detail's master_ so that none keeps a pointer to this object; the details are not reopened.
TSQLite3CustomDataset::~TSQLite3CustomDataset() {
  statement_.Finalize();
  if (connection_ != nullptr) connection_->Detach(this);
  if (master_ != nullptr) std::erase(master_->details_, this);
  for (TSQLite3CustomDataset* detail : details_) detail->master_ = nullptr;
}

void TSQLite3CustomDataset::SetMasterSource(TSQLite3CustomDataset* master, const std::string& masterFields) {
  // Walks up from master through its masters; meeting this data set would close a loop, so master
  // may be neither this one nor any data set below it.
  for (const TSQLite3CustomDataset* link = master; link != nullptr; link = link->master_) {
    if (link == this) Fail("Circular datalinks are not allowed");
  }
  // Splits at ';' and trims spaces (only spaces) from both ends of each name, dropping blank
  // pieces: " ID ; ;Name" gives {"ID", "Name"}, and "" gives none.
  std::vector<std::string> names;
  // Uses <= so that the piece after the last ';', or the whole text when there is none, is read;
  // start then passes the size and the loop ends.
  for (size_t start = 0; start <= masterFields.size();) {
    size_t end = masterFields.find(';', start);
    if (end == std::string::npos) end = masterFields.size();
    const std::string name = masterFields.substr(start, end - start);
    const size_t first = name.find_first_not_of(' ');
    if (first != std::string::npos) names.push_back(name.substr(first, name.find_last_not_of(' ') - first + 1));
    start = end + 1;
  }
  // Leaves the old master's list before joining the new one, so a data set is in at most one
  // master's details_.
  if (master_ != nullptr) std::erase(master_->details_, this);
  master_ = master;
  masterFields_ = std::move(names);
  if (master_ != nullptr) master_->details_.push_back(this);
  // An open data set reads its rows again under the new link; a closed one stays closed.
  Reopen();
}

bool TSQLite3CustomDataset::MasterHasCurrentRow() const {
  // A master that is inserting has only a record not yet in rows_, so it counts as having no row.
  return master_ != nullptr && master_->state_ != dsInactive && master_->state_ != dsInsert && !master_->rows_.empty();
}

// FieldByName throws when a name is not a field of the master.
std::vector<const TField*> TSQLite3CustomDataset::MasterLinkFields() const {
  std::vector<const TField*> fields;
  for (const std::string& name : masterFields_) fields.push_back(&master_->FieldByName(name));
  return fields;
}

// Opens again only while the connection is connected; otherwise the data set is left closed.
void TSQLite3CustomDataset::Reopen() {
  if (!Active()) return;
  Close();
  if (connection_ != nullptr && connection_->Connected()) Open();
}

void TSQLite3CustomDataset::NotifyDetails() {
  // A copy: a detail reopening may link or unlink others.
  const std::vector<TSQLite3CustomDataset*> details = details_;
  // Each detail's Close notifies its own details in turn, so the reopening runs down the whole
  // chain.
  for (TSQLite3CustomDataset* detail : details) detail->Reopen();
}

void TSQLite3CustomDataset::Refresh() { Reopen(); }

// The old filter stays set through Close, and the new one first applies at Open; a closed data set
// only stores it.
void TSQLite3CustomDataset::SetFilter(const std::string& filter) {
  if (!Active()) {
    filter_ = filter;
    return;
  }
  Close();
  filter_ = filter;
  Open();
}

TASQLite3DB& TSQLite3CustomDataset::Connection() const {
  if (connection_ == nullptr) Fail("Dataset has no connection");
  return *connection_;
}

// Also finalizes a statement that was prepared but not yet taken by FetchAllRows.
void TSQLite3CustomDataset::ConnectionClosing() {
  Close();
  statement_.Finalize();
}

// Forgets the connection after closing, so later calls to Connection throw instead of reaching it.
void TSQLite3CustomDataset::ConnectionGone() {
  ConnectionClosing();
  connection_ = nullptr;
}

// Binds nothing by default; data sets with parameters override it.
void TSQLite3CustomDataset::BindParameters(const TSQLiteStatement&) {}

// Moves the statement out and leaves statement_ empty, so from here on the caller owns the
// prepared statement.
TSQLiteStatement TSQLite3CustomDataset::TakeStatement() { return std::move(statement_); }

void TSQLite3CustomDataset::PrepareAndDescribe(const std::string& sql) {
  TASQLite3DB& db = Connection();
  statement_.Finalize();
  // PrepareSQL reports in tail where the first statement ends; the rest of sql is not run here.
  size_t tail = 0;
  statement_ = db.PrepareSQL(sql, tail);

  struct Description {
    std::string name;
    TFieldType type;
    int size;
    int precision;
    bool operator==(const Description&) const = default;
  };
  std::vector<Description> descriptions;
  std::vector<int> columnFields;
  // Whether a field name is already taken, compared without ASCII case.
  const auto described = [&](const std::string& name) {
    return std::any_of(descriptions.begin(), descriptions.end(),
                       [&](const Description& d) { return SameIgnoringCase(d.name, name); });
  };
  // An empty statement gives no columns.
  for (int column = 0, count = statement_ ? statement_.ColumnCount() : 0; column < count; ++column) {
    const std::string columnName = statement_.ColumnName(column);
    if (SameIgnoringCase(columnName, kRowIdColumnName)) {
      columnFields.push_back(kRowIdColumn);
      continue;
    }
    std::string name = columnName;
    // Repeated names take _1, _2 and so on until one is free: three columns named ID become ID,
    // ID_1 and ID_2.
    for (int suffix = 1; described(name); ++suffix) name = columnName + "_" + std::to_string(suffix);

    const std::string declared = statement_.ColumnDeclType(column);
    // A column without a declared type, such as an expression, is typed as "string".
    const TDeclType type = db.ParseDeclType(declared.empty() ? "string" : declared);
    int size = 0;
    // Only a length the declaration names limits a text; long settings and
    // logs in columns declared without one are kept whole.
    if ((type.type == ftString || type.type == ftWideString) && declared.find('(') != std::string::npos)
      size = type.size;
    // A GUID column is cut to 38 characters, whatever its declaration says.
    if (type.type == ftGuid) size = 38;
    columnFields.push_back(static_cast<int>(descriptions.size()));
    // Precision is kept only for ftFloat; other types carry 0, which the comparison below relies
    // on.
    descriptions.push_back({name, type.type, size, type.type == ftFloat ? type.precision : 0});
  }
  columnFields_ = std::move(columnFields);
  // Returning before the comparison keeps the fields from an earlier select.
  if (columnFields_.empty()) return;

  // The same columns keep their field objects, so that fields taken before
  // stay valid when the data set opens again.
  const bool same = std::equal(descriptions.begin(), descriptions.end(), fields_.begin(), fields_.end(),
                               [](const Description& d, const std::unique_ptr<TField>& f) {
                                 // Fields match only with the same count and, pair by pair, the
                                 // same name (exact case), type, size and precision; any
                                 // difference rebuilds them all.
                                 return d == Description{f->FieldName(), f->DataType(), f->Size(), f->Precision()};
                               });
  if (same) return;
  // Destroys the old TField objects, so references to them taken before must not be used after
  // this.
  fields_.clear();
  for (const Description& d : descriptions) {
    const int index = static_cast<int>(fields_.size());
    // A field's index is its position in fields_, and each row's values vector uses the same
    // positions.
    fields_.push_back(std::unique_ptr<TField>(new TField(*this, index, d.name, d.type, d.size, d.precision)));
  }
}

// Checks the connection first, then reads all rows, and only then sets dsBrowse, so a failure at
// any step leaves the data set inactive; First then moves to row 0 and notifies the details.
void TSQLite3CustomDataset::Open() {
  if (Active()) return;
  Connection().CheckConnected();
  PrepareStatement();
  FetchAllRows();
  state_ = dsBrowse;
  First();
}

// Details are reopened only when this one was open; with no rows here, they find no master row and
// read nothing.
void TSQLite3CustomDataset::Close() {
  rows_.clear();
  record_.clear();
  const bool wasActive = Active();
  state_ = dsInactive;
  current_ = 0;
  eof_ = bof_ = true;
  if (wasActive) NotifyDetails();
}

void TSQLite3CustomDataset::FetchAllRows() {
  const TDBCursorScope wait(sqlCursor_);
  TASQLite3DB& db = Connection();
  // Finalized on every way out of here.
  const TSQLiteStatement statement = TakeStatement();
  // rows_ is emptied before any early return, so such a return leaves no old rows behind.
  rows_.clear();
  if (!statement) return;
  // A detail shows nothing while its master has no row to belong to.
  if (MasterLinkActive() && !MasterHasCurrentRow()) return;
  BindParameters(statement);
  std::vector<Row> rows;
  // Steps until SQLITE_DONE and hands any result other than SQLITE_ROW to RaiseError; rows_ is set
  // only after a complete read.
  for (;;) {
    const int result = statement.Step();
    if (result == SQLITE_DONE) break;
    if (result != SQLITE_ROW) db.RaiseError(result);
    rows.push_back(ReadRow(statement));
    // Bookmarks start at 1 and only grow, and Close does not reset lastBookmark_, so a bookmark
    // taken before a Refresh names no row after it.
    rows.back().bookmark = ++lastBookmark_;
  }
  rows_ = std::move(rows);
}

// Each column goes to its field's slot through columnFields_, or to rowId; slots that are not
// filled stay Null.
TSQLite3CustomDataset::Row TSQLite3CustomDataset::ReadRow(const TSQLiteStatement& statement) const {
  TASQLite3DB& db = Connection();
  const TSQLiteApi& api = db.Api();
  sqlite3_stmt* handle = statement.Handle();
  Row row;
  row.values.resize(fields_.size());
  for (int column = 0; column < static_cast<int>(columnFields_.size()); ++column) {
    const int index = columnFields_[static_cast<size_t>(column)];
    if (index == kRowIdColumn) {
      row.rowId = api.sqlite3_column_int64(handle, column);
      continue;
    }
    const TField& field = *fields_[static_cast<size_t>(index)];
    TFieldValue& value = row.values[static_cast<size_t>(index)];
    // No bytes is Null: NULL, and an empty text or blob as well.
    const int bytes = api.sqlite3_column_bytes(handle, column);
    if (bytes == 0) continue;
    // Called lazily, and the byte count is read again after sqlite3_column_text, since that call
    // may convert the value to text.
    const auto text = [&] {
      return std::string(reinterpret_cast<const char*>(api.sqlite3_column_text(handle, column)),
                         static_cast<size_t>(api.sqlite3_column_bytes(handle, column)));
    };
    switch (field.DataType()) {
      case ftString:
      case ftMemo:
      case ftGuid:
      case ftWideString:
      case ftWideMemo:
        // The text passes through the connection's ColumnText and is then cut to the field's size,
        // where 0 keeps it whole.
        value = LimitCharacters(db.ColumnText(text()), field.Size());
        break;
      case ftSmallint:
        // Narrowed to the type's range: 70000 read as ftSmallint or ftWord becomes 4464, and 300
        // read as ftByte becomes 44.
        value = std::int64_t{static_cast<std::int16_t>(api.sqlite3_column_int(handle, column))};
        break;
      case ftInteger:
        // sqlite3_column_int keeps only the low 32 bits of a larger integer; only ftLargeint reads
        // all 64.
        value = std::int64_t{api.sqlite3_column_int(handle, column)};
        break;
      case ftWord:
        value = std::int64_t{static_cast<std::uint16_t>(api.sqlite3_column_int(handle, column))};
        break;
      case ftByte:
        value = std::int64_t{static_cast<std::uint8_t>(api.sqlite3_column_int(handle, column))};
        break;
      case ftLargeint:
        value = std::int64_t{api.sqlite3_column_int64(handle, column)};
        break;
      case ftBoolean:
        // Any non-zero integer is true; a text such as 'True' converts to 0 and reads as false.
        value = api.sqlite3_column_int(handle, column) != 0;
        break;
      case ftFloat:
      case ftCurrency:
        value = api.sqlite3_column_double(handle, column);
        break;
      case ftDate:
      case ftTime:
      case ftDateTime:
        // Dates are parsed by the connection from the column's text form, whatever storage class
        // it has.
        value = db.DateFromSQL(field.DataType(), text());
        break;
      case ftBlob:
      case ftGraphic:
      case ftVariant: {
        const auto* data = static_cast<const std::uint8_t*>(api.sqlite3_column_blob(handle, column));
        value = TBytes(data, data + api.sqlite3_column_bytes(handle, column));
        break;
      }
      // An ftUnknown field stays Null.
      case ftUnknown:
        break;
    }
  }
  return row;
}

int TSQLite3CustomDataset::RecNo() const {
  if (state_ == dsInactive || state_ == dsInsert || rows_.empty()) return -1;
  return current_;
}

void TSQLite3CustomDataset::SetRecNo(int recNo) {
  // Making the current row current again does nothing, so the details are not reopened for it.
  if (state_ != dsBrowse || recNo < 0 || recNo >= RecordCount() || recNo == current_) return;
  current_ = recNo;
  eof_ = bof_ = false;
  NotifyDetails();
}

TBookmark TSQLite3CustomDataset::GetBookmark() const {
  if (state_ == dsInactive || state_ == dsInsert || rows_.empty()) return kNoBookmark;
  return rows_[static_cast<size_t>(current_)].bookmark;
}

// Searches all rows in a straight line.
bool TSQLite3CustomDataset::BookmarkValid(TBookmark bookmark) const {
  return bookmark != kNoBookmark &&
         std::any_of(rows_.begin(), rows_.end(), [&](const Row& row) { return row.bookmark == bookmark; });
}

void TSQLite3CustomDataset::GotoBookmark(TBookmark bookmark) {
  const auto row = std::find_if(rows_.begin(), rows_.end(), [&](const Row& r) { return r.bookmark == bookmark; });
  if (bookmark == kNoBookmark || row == rows_.end()) Fail("Bookmark not found");
  // A pending edit or insert is dropped, not posted, before the move.
  CancelEdit();
  current_ = static_cast<int>(row - rows_.begin());
  eof_ = bof_ = false;
  NotifyDetails();
}

int TSQLite3CustomDataset::CompareBookmarks(TBookmark a, TBookmark b) {
  // Bookmarks grow in the order rows were read or posted, so a row inserted in the middle compares
  // greater than the rows after it.
  if (a == b) return 0;
  return a < b ? -1 : 1;  // kNoBookmark is the smallest
}

void TSQLite3CustomDataset::First() {
  // bof_ is set even when there are rows, so Prior right after First does nothing; the details are
  // notified even if row 0 was already current.
  current_ = 0;
  bof_ = true;
  eof_ = rows_.empty();
  NotifyDetails();
}

// At the last row, only eof_ is set and current_ stays put; bof_ clears in either case, so with
// one row, First and then Next give Eof true and Bof false.
void TSQLite3CustomDataset::Next() {
  if (eof_) return;
  if (current_ + 1 < RecordCount()) {
    ++current_;
    NotifyDetails();
  } else {
    eof_ = true;
  }
  bof_ = false;
}

void TSQLite3CustomDataset::Prior() {
  if (bof_) return;
  // Unlike Next, eof_ stays true only on an empty data set: with rows 0 to 2 after Last, Prior
  // makes row 1 current and Eof false.
  if (current_ > 0) {
    --current_;
    NotifyDetails();
  } else {
    bof_ = true;
  }
  eof_ = rows_.empty();
}

void TSQLite3CustomDataset::Last() {
  // Sets eof_ at once so that a backward loop starts here; an empty data set gets current_ 0 and
  // both flags true.
  current_ = std::max(RecordCount() - 1, 0);
  eof_ = true;
  bof_ = rows_.empty();
  NotifyDetails();
}

TField& TSQLite3CustomDataset::Fields(int index) const {
  // Raises the same out-of-bounds message as TParams.
  if (index < 0 || index >= FieldCount())
    Fail("List index out of bounds (" + std::to_string(index) + ")");
  return *fields_[static_cast<size_t>(index)];
}

TField* TSQLite3CustomDataset::FindField(const std::string& name) const {
  // Returns the first match; PrepareAndDescribe makes names unique without regard to case, so at
  // most one can match.
  for (const auto& field : fields_) {
    if (SameIgnoringCase(field->FieldName(), name)) return field.get();
  }
  return nullptr;
}

TField& TSQLite3CustomDataset::FieldByName(const std::string& name) const {
  TField* field = FindField(name);
  if (field == nullptr) Fail("Field '" + name + "' not found");
  return *field;
}

const TFieldValue& TSQLite3CustomDataset::FieldValue(int index) const {
  static const TFieldValue kNull;
  // index must be a valid field index; it is not checked. Edit and insert read record_, and
  // browsing reads the current row.
  if (state_ == dsEdit || state_ == dsInsert) return record_[static_cast<size_t>(index)];
  if (state_ == dsBrowse && !rows_.empty()) return rows_[static_cast<size_t>(current_)].values[static_cast<size_t>(index)];
  // A closed or empty data set reads a shared Null.
  return kNull;
}

void TSQLite3CustomDataset::SetFieldValue(int index, const TFieldValue& value) {
  if (state_ != dsEdit && state_ != dsInsert) Fail("Dataset not in edit or insert mode");
  StoreValue(index, value);
}

void TSQLite3CustomDataset::StoreValue(int index, const TFieldValue& value) {
  const TField& field = *fields_[static_cast<size_t>(index)];
  // ValueForType converts to the form the field type holds, then texts are cut to the field's
  // size: "Hello" into a field of size 3 stores "Hel".
  TFieldValue stored = ValueForType(field.DataType(), value, field.FieldName());
  if (std::string* text = std::get_if<std::string>(&stored)) *text = LimitCharacters(std::move(*text), field.Size());
  record_[static_cast<size_t>(index)] = std::move(stored);
}

void TSQLite3CustomDataset::CheckActive() const {
  if (!Active()) Fail("Cannot perform this operation on a closed dataset");
}

void TSQLite3CustomDataset::BeginInsert(bool append) {
  record_.assign(fields_.size(), TFieldValue());
  // With 5 rows and row 2 current, Insert puts the new row at 2 and Append at 5; an empty data set
  // uses 0.
  insertAt_ = append || rows_.empty() ? RecordCount() : current_;
  state_ = dsInsert;
  // A detail's new record takes the master's link values into fields of the same names; a link
  // field with no same-named field here is skipped.
  if (MasterLinkActive() && MasterHasCurrentRow()) {
    for (const TField* masterField : MasterLinkFields()) {
      if (const TField* field = FindField(masterField->FieldName())) StoreValue(field->Index(), masterField->Value());
    }
  }
  // Details reopen and read nothing, because an inserting master counts as having no current row.
  NotifyDetails();
}

void TSQLite3CustomDataset::BeginEdit() {
  // Requires a current row; an empty rows_ is not checked here.
  record_ = rows_[static_cast<size_t>(current_)].values;
  state_ = dsEdit;
}

void TSQLite3CustomDataset::FinishPost(std::int64_t rowId) {
  // Inserts a row with a fresh bookmark at insertAt_ and makes it current; CancelEdit below then
  // switches to dsBrowse and notifies the details, since the state is still dsInsert.
  if (state_ == dsInsert) {
    rows_.insert(rows_.begin() + insertAt_, Row{++lastBookmark_, rowId, std::move(record_)});
    current_ = insertAt_;
    eof_ = bof_ = false;
  } else if (state_ == dsEdit) {
    // The state is set to browse here, so CancelEdit afterwards only clears the moved-from
    // record_.
    rows_[static_cast<size_t>(current_)].values = std::move(record_);
    state_ = dsBrowse;
    NotifyDetails();
  }
  CancelEdit();
}

void TSQLite3CustomDataset::CancelEdit() {
  record_.clear();
  const bool inserting = state_ == dsInsert;
  if (state_ == dsEdit || state_ == dsInsert) state_ = dsBrowse;
  // Only leaving an insert notifies the details; an edit never changes which row is current.
  if (inserting) NotifyDetails();
}

void TSQLite3CustomDataset::RemoveCurrentRow() {
  CancelEdit();
  if (rows_.empty()) return;
  // current_ keeps its position, which now holds the next row, or steps back to the new last row:
  // removing row 4 of 5 makes row 3 current.
  rows_.erase(rows_.begin() + current_);
  if (current_ >= RecordCount()) current_ = std::max(RecordCount() - 1, 0);
  eof_ = rows_.empty();
  bof_ = rows_.empty();
  NotifyDetails();
}

std::int64_t TSQLite3CustomDataset::CurrentRowId() const {
  // Gives 0 when there are no rows, the same as a row read without a rowid column.
  return rows_.empty() ? 0 : rows_[static_cast<size_t>(current_)].rowId;
}

}  // namespace lv
