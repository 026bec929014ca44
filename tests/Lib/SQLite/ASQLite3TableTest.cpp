/*
 * Tests the table data set on a conversions table whose ID column is an auto-increment primary
 * key. It covers inserting, editing, deleting, cancelling, failed and read-only posts, order and
 * limits, required fields, filters and bookmarks, master-detail links, blob streams and
 * whole-record inserts. Each test reads results back both through a data set and straight from
 * SQLite with Value or Row, so the data set's view and the stored rows are checked apart. Inserts
 * and edits reach the database at Post, and a refused Post leaves the record in its edit or insert
 * state with no transaction open.
 */
#include "ASQLite3Table.h"

#include <gtest/gtest.h>

#include "ASQLite3Query.h"
#include "SQLiteBlobStream.h"
#include "SQLiteError.h"
#include "SQLiteTestFolder.h"

namespace {

using lv::ESQLiteError;

// The task table as the program declares it.
class ASQLite3Table : public lv::test::SQLiteTestFolder {
protected:
  void SetUp() override {
    SQLiteTestFolder::SetUp();
    Connect();
    db.ExecuteSQL(
        "create table conversions(ID integer primary key, Converting Boolean, ConvertSettings text,"
        " ConvertedDate datetime, CategoryId integer, Log memo)");
    // The name differs in case from the created table, and the data set still finds it.
    table.SetTableName("Conversions");
    // With this on, a posted insert gets its ID from SQLite, and InsertTask reads that ID back.
    table.SetPrimaryAutoInc(true);
  }

  // A row of the table as SQLite has it.
  std::string Row(std::int64_t id) {
    lv::TParams params;
    params.Add(lv::TParam("", lv::ftLargeint, id));
    // quote() keeps Null, text, numbers and blobs apart, so a fresh task reads
    // 1,'<data/>',NULL,NULL.
    return db.QueryFirstValue(
        "select quote(Converting)||','||quote(ConvertSettings)||','||quote(CategoryId)||','||quote(Log)"
        " from conversions where ID=?",
        &params);
  }

  // The table must be open. The new row stays current after Post, so the ID read is the one SQLite
  // gave.
  std::int64_t InsertTask(const std::string& settings) {
    table.Insert();
    table.FieldByName("Converting").SetAsBoolean(true);
    table.FieldByName("ConvertSettings").SetAsString(settings);
    table.Post();
    return table.FieldByName("ID").AsInteger();
  }

  lv::TASQLite3Table table{db};
};

// The date and type settings a data set keeps change nothing of what it
// writes and reads: the mapper decides those.
TEST_F(ASQLite3Table, StoredDateAndTypeSettingsChangeNothing) {
  lv::TASQLite3Query query(db);
  // A table and a query start with the same defaults.
  for (const lv::TSQLite3CustomDataset* dataset : {static_cast<lv::TSQLite3CustomDataset*>(&table),
                                                   static_cast<lv::TSQLite3CustomDataset*>(&query)}) {
    EXPECT_FALSE(dataset->SQLiteDateFormat());
    EXPECT_EQ(dataset->TableDateFormat(), "");
    EXPECT_TRUE(dataset->TypeLess());
  }
  const lv::TDateTime date = lv::EncodeDateTime({2010, 11, 2, 8, 5, 9});
  table.SetSQLiteDateFormat(true);
  table.SetTableDateFormat("dd.MM.yyyy");
  table.SetTypeLess(false);
  table.Open();
  table.Insert();
  table.FieldByName("ConvertedDate").SetAsDateTime(date);
  table.FieldByName("CategoryId").SetAsInteger(7);
  table.Post();
  // Even with all three settings changed, the stored form is the standard one with seconds rather
  // than dd.MM.yyyy. CategoryId keeps SQLite's integer type.
  EXPECT_EQ(db.QueryFirstValue("select ConvertedDate||'|'||typeof(CategoryId) from conversions"),
            "2010-11-02 08:05:09|integer");
  table.Close();
  table.Open();
  EXPECT_EQ(table.FieldByName("ConvertedDate").AsDateTime(), date);
  EXPECT_EQ(table.FieldByName("CategoryId").DataType(), lv::ftInteger);
}

TEST_F(ASQLite3Table, InsertsEditsAndDeletesByRowId) {
  table.Open();
  EXPECT_TRUE(table.Eof());
  const std::int64_t first = InsertTask("<data/>");
  // The auto-increment ID equals SQLite's last insert rowid, and Post returns the state to browse.
  EXPECT_EQ(first, db.LastInsertRowId());
  EXPECT_EQ(table.State(), lv::dsBrowse);
  // Converting true is stored as 1. CategoryId and Log stay Null because nothing set them.
  EXPECT_EQ(Row(first), "1,'<data/>',NULL,NULL");
  const std::int64_t second = InsertTask("<second/>");
  EXPECT_NE(second, first);
  EXPECT_EQ(table.RecordCount(), 2);

  // Edit the first task's row: only that row changes.
  table.First();
  while (!table.Eof() && table.FieldByName("ID").AsInteger() != first) table.Next();
  table.Edit();
  table.FieldByName("Converting").SetAsBoolean(false);
  table.FieldByName("CategoryId").SetAsInteger(7);
  table.FieldByName("Log").SetAsString("line 1\r\nline 2\r\n");
  table.Post();
  EXPECT_EQ(Row(first), "0,'<data/>',7,X'6C696E6520310D0A6C696E6520320D0A'");  // memo maps to a blob
  EXPECT_EQ(Row(second), "1,'<second/>',NULL,NULL");
  EXPECT_FALSE(table.FieldByName("Converting").AsBoolean());

  // Cancel leaves the row as it was.
  table.Edit();
  table.FieldByName("CategoryId").SetAsInteger(8);
  table.Cancel();
  EXPECT_EQ(table.FieldByName("CategoryId").AsInteger(), 7);

  // A new data set reads what was written.
  lv::TASQLite3Table other(db);
  other.SetTableName("conversions");
  other.Open();
  // A second data set sees both rows, so the posts were written to the database.
  EXPECT_EQ(other.RecordCount(), 2);

  // Deleting the first task leaves the second one current as the only row.
  table.Delete();
  EXPECT_EQ(Value("select group_concat(ID) from conversions"), std::to_string(second));
  EXPECT_EQ(table.RecordCount(), 1);
  EXPECT_EQ(table.FieldByName("ID").AsInteger(), second);
}

TEST_F(ASQLite3Table, DeletingTheLastRowMakesTheNewLastOneCurrent) {
  table.Open();
  for (const char* settings : {"a", "b", "c"}) InsertTask(settings);
  table.Close();
  // Ordering by ID makes Last the "c" row. The data set is reopened so that the order applies.
  table.SetOrderBy("ID");
  table.Open();
  table.Last();
  table.Delete();
  // After the last row is deleted, the row before it ("b", RecNo 1) becomes current.
  EXPECT_EQ(table.FieldByName("ConvertSettings").AsString(), "b");
  EXPECT_EQ(table.RecNo(), 1);
  table.Delete();
  table.Delete();
  EXPECT_TRUE(table.Eof());
  // With no rows left, RecNo is -1 and a further Delete throws.
  EXPECT_EQ(table.RecNo(), -1);
  EXPECT_THROW(table.Delete(), ESQLiteError);
  EXPECT_EQ(Value("select count(*) from conversions"), "0");
}

TEST_F(ASQLite3Table, LongTextsAreStoredAndReadBackWhole) {
  db.ExecuteSQL("create table notes(ID integer primary key, Body text, Short varchar(5))");
  // 100,000 characters: a settings text long past 8192, ending in two Chinese ones.
  std::string text;
  // Pieces are added until the text reaches at least 99998 bytes, then it is cut to exactly 99998
  // ASCII bytes. The two characters added next take three UTF-8 bytes each but count as two in
  // SQLite's length(), which gives 100000.
  for (int i = 0; text.size() < 99998; ++i) text += "<o" + std::to_string(i) + "/>";
  text.resize(99998);
  text += "设置";

  lv::TASQLite3Table notes(db);
  notes.SetTableName("notes");
  notes.SetPrimaryAutoInc(true);
  notes.Open();
  notes.Insert();
  notes.FieldByName("Body").SetAsString(text);
  // These are five characters of three UTF-8 bytes each, 15 bytes in all.
  notes.FieldByName("Short").SetAsString("长度有限的");
  notes.Post();
  EXPECT_EQ(notes.FieldByName("Body").AsString(), text);
  // A text column with no declared length has Size 0 and does not limit the text.
  EXPECT_EQ(notes.FieldByName("Body").Size(), 0);
  EXPECT_EQ(Value("select length(Body) from notes"), "100000");

  // Read back by a new open, and through a query.
  notes.Close();
  notes.Open();
  EXPECT_EQ(notes.FieldByName("Body").AsString(), text);
  lv::TASQLite3Query query(db);
  query.SetSQL("select Body from notes");
  query.Open();
  EXPECT_EQ(query.FieldByName("Body").AsString(), text);

  // A length the declaration names still limits the text, in characters.
  EXPECT_EQ(notes.FieldByName("Short").Size(), 5);
  EXPECT_EQ(notes.FieldByName("Short").AsString(), "长度有限的");
  notes.Edit();
  notes.FieldByName("Short").SetAsString("123456");
  // Setting six characters keeps the first five.
  EXPECT_EQ(notes.FieldByName("Short").AsString(), "12345");
}

TEST_F(ASQLite3Table, AFailedPostKeepsTheRecordAndWritesNothing) {
  // This index makes a second task with the same settings fail at Post.
  db.ExecuteSQL("create unique index settings on conversions(ConvertSettings)");
  table.Open();
  InsertTask("same");
  table.Insert();
  table.FieldByName("ConvertSettings").SetAsString("same");
  try {
    table.Post();
    FAIL() << "duplicate posted";
  } catch (const ESQLiteError& error) {
    EXPECT_EQ(error.ErrorCode(), SQLITE_CONSTRAINT);
  }
  // The record stays in insert mode and nothing is stored, so changing the value and posting again
  // succeeds.
  EXPECT_EQ(table.State(), lv::dsInsert);
  EXPECT_FALSE(db.InTransaction());
  EXPECT_EQ(Value("select count(*) from conversions"), "1");

  table.FieldByName("ConvertSettings").SetAsString("other");
  table.Post();
  EXPECT_EQ(table.RecordCount(), 2);
}

TEST_F(ASQLite3Table, WritesInsideTheCallersTransactionAreRolledBackWithIt) {
  table.Open();
  const std::int64_t kept = InsertTask("kept");
  // Post writes inside the caller's transaction without ending it.
  db.StartTransaction();
  InsertTask("dropped");
  // Edit works on the "dropped" row, which InsertTask left current.
  table.Edit();
  table.FieldByName("Log").SetAsString("dropped too");
  table.Post();
  EXPECT_TRUE(db.InTransaction());
  db.Rollback();
  // Rollback removes both the insert and the edit, and the kept task is unchanged.
  EXPECT_EQ(Value("select group_concat(ID) from conversions"), std::to_string(kept));
  EXPECT_EQ(Row(kept), "1,'kept',NULL,NULL");
}

TEST_F(ASQLite3Table, ReadOnlyTablesRefuseToWrite) {
  table.Open();
  InsertTask("row");
  table.SetReadOnly(true);
  struct Case {
    void (lv::TASQLite3Table::*write)();
    const char* message;
  };
  for (const Case& c : {Case{&lv::TASQLite3Table::Edit, "Cannot post into a read-only dataset"},
                        Case{&lv::TASQLite3Table::Insert, "Cannot post into a read-only dataset"},
                        Case{&lv::TASQLite3Table::Delete, "Cannot delete from a read-only dataset"}}) {
    SCOPED_TRACE(c.message);
    // The refusal may come when the write begins or at Post. Either way no row changes, and code
    // -1 marks it as the data set's own error.
    try {
      (table.*c.write)();
      table.Post();
      FAIL() << "written";
    } catch (const ESQLiteError& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
      EXPECT_EQ(error.ErrorCode(), -1);
    }
    // Cancel ends any edit or insert that did begin, so the next case starts from browse.
    table.Cancel();
  }
  EXPECT_EQ(Value("select count(*) from conversions"), "1");
}

TEST_F(ASQLite3Table, ReadsRowsInOrderUpToTheLimit) {
  table.Open();
  for (const char* settings : {"b", "d", "a", "c"}) InsertTask(settings);
  // An empty name is refused, and the next line sets a valid one back.
  EXPECT_THROW(table.SetTableName(""), ESQLiteError);
  table.SetTableName("conversions");
  table.SetOrderBy("ConvertSettings desc");
  table.SetRecordLimit(2);
  table.SetRecordOffset(1);
  // Descending settings give d, c, b, a. Offset 1 skips d, and limit 2 keeps c and b.
  table.Open();
  std::string seen;
  for (; !table.Eof(); table.Next()) seen += table.FieldByName("ConvertSettings").AsString();
  EXPECT_EQ(seen, "cb");
}

}  // namespace

namespace {

TEST_F(ASQLite3Table, RequiredFieldsMustHaveAValueToBePosted) {
  table.Open();
  const std::int64_t id = InsertTask("kept");
  table.FieldByName("ConvertSettings").SetRequired(true);
  struct Case {
    const char* name;
    void (lv::TASQLite3Table::*begin)();
  };
  for (const Case& c : {Case{"insert", &lv::TASQLite3Table::Insert}, Case{"edit", &lv::TASQLite3Table::Edit}}) {
    SCOPED_TRACE(c.name);
    (table.*c.begin)();
    // Clear makes the required field Null while another field gets a value.
    table.FieldByName("ConvertSettings").Clear();
    table.FieldByName("CategoryId").SetAsInteger(5);
    try {
      table.Post();
      FAIL() << "posted";
    } catch (const ESQLiteError& error) {
      EXPECT_EQ(std::string(error.what()), "ConvertSettings is required.");
    }
    // The refused Post leaves no transaction open, and Cancel drops the insert or the edit.
    EXPECT_FALSE(db.InTransaction());
    table.Cancel();
  }
  EXPECT_EQ(Value("select count(*) from conversions"), "1");
  EXPECT_EQ(Row(id), "1,'kept',NULL,NULL");
}

TEST_F(ASQLite3Table, FilterSelectsTheRowsAndBookmarksFollowThem) {
  table.SetOrderBy("ID");
  table.Open();
  for (const char* settings : {"a", "b", "c", "d"}) InsertTask(settings);
  table.Refresh();
  ASSERT_EQ(table.RecordCount(), 4);

  // RecNo counts from 0, so row 2 is "c".
  table.SetRecNo(2);
  const lv::TBookmark c = table.GetBookmark();
  table.First();
  const lv::TBookmark a = table.GetBookmark();
  EXPECT_EQ(lv::TSQLite3CustomDataset::CompareBookmarks(c, c), 0);
  // kNoBookmark sorts before any real bookmark. CompareBookmarks is static and needs no data set.
  EXPECT_LT(lv::TSQLite3CustomDataset::CompareBookmarks(lv::kNoBookmark, c), 0);
  EXPECT_GT(lv::TSQLite3CustomDataset::CompareBookmarks(c, lv::kNoBookmark), 0);
  table.Delete();  // "a": the rows after it move up, "c"'s bookmark still finds it
  EXPECT_FALSE(table.BookmarkValid(a));
  EXPECT_TRUE(table.BookmarkValid(c));
  table.GotoBookmark(c);
  EXPECT_EQ(table.FieldByName("ConvertSettings").AsString(), "c");
  // With "a" gone, "c" moves from RecNo 2 to 1.
  EXPECT_EQ(table.RecNo(), 1);
  try {
    table.GotoBookmark(a);
    FAIL() << "found";
  } catch (const ESQLiteError& error) {
    EXPECT_EQ(std::string(error.what()), "Bookmark not found");
  }

  // The filter is part of the select; changing it reads the rows again.
  table.SetFilter("ConvertSettings > 'b'");
  std::string seen;
  for (table.First(); !table.Eof(); table.Next()) seen += table.FieldByName("ConvertSettings").AsString();
  EXPECT_EQ(seen, "cd");
  EXPECT_FALSE(table.BookmarkValid(c));  // a new reading gives new bookmarks
  table.SetFilter("");
  // Clearing the filter reads the rows again, giving the three left after the delete.
  EXPECT_EQ(table.RecordCount(), 3);
}

TEST_F(ASQLite3Table, ADetailShowsTheRowsOfItsMastersCurrentRow) {
  db.ExecuteSQL(
      "create table categories(CategoryId integer primary key, Name text);"
      "insert into categories values (1, 'one'), (2, 'two'), (3, 'empty');"
      "insert into conversions(ConvertSettings, CategoryId) values ('1a', 1), ('2a', 2), ('1b', 1), ('2b', 2)");
  // The master's rows are categories 1, 2 and 3 in order, and category 3 has no conversions.
  lv::TASQLite3Table master(db);
  master.SetTableName("categories");
  master.SetOrderBy("CategoryId");
  master.Open();
  table.SetOrderBy("ID");
  table.Open();
  // The detail keeps only rows whose CategoryId equals the master's current one, and it reads
  // again when the master moves.
  table.SetMasterSource(&master, "CategoryId");
  lv::TASQLite3Query count(db);
  // Both :CategoryId parameters take the master's field of the same name, so asked shows the value
  // that was used.
  count.SetSQL("select count(*) as n, :CategoryId as asked from conversions where CategoryId = :CategoryId");
  count.SetMasterSource(&master, "CategoryId");
  count.Open();

  const auto settings = [&] {
    std::string seen;
    for (table.First(); !table.Eof(); table.Next()) seen += table.FieldByName("ConvertSettings").AsString() + " ";
    return seen;
  };
  EXPECT_EQ(settings(), "1a 1b ");
  EXPECT_EQ(count.FieldByName("n").AsInteger(), 2);
  master.Next();
  EXPECT_EQ(settings(), "2a 2b ");
  // Last is category 3, which has no rows, so the count is 0 and asked is 3.
  master.Last();
  EXPECT_EQ(settings(), "");
  EXPECT_EQ(count.FieldByName("n").AsInteger(), 0);
  EXPECT_EQ(count.FieldByName("asked").AsInteger(), 3);

  // A new detail record takes the master's value; none while the master inserts.
  InsertTask("3a");
  EXPECT_EQ(Value("select CategoryId from conversions where ConvertSettings = '3a'"), "3");
  // While the master inserts, both dependent data sets are empty. Cancel brings back category 3,
  // now with its new row.
  master.Insert();
  EXPECT_TRUE(table.Eof());
  EXPECT_TRUE(count.IsEmpty());
  master.Cancel();
  EXPECT_EQ(settings(), "3a ");

  // A row moved to another master leaves the detail.
  table.Edit();
  // Giving the row category 1 takes it out of category 3's detail once it is posted.
  table.FieldByName("CategoryId").SetAsInteger(1);
  table.Post();
  EXPECT_TRUE(table.IsEmpty());
  master.First();
  EXPECT_EQ(settings(), "1a 1b 3a ");

  for (lv::TSQLite3CustomDataset* circular : {static_cast<lv::TSQLite3CustomDataset*>(&table),
                                              static_cast<lv::TSQLite3CustomDataset*>(&master)}) {
    try {
      // Linking the table to itself, or the master to its own detail, is refused.
      circular == &table ? table.SetMasterSource(&table, "CategoryId") : master.SetMasterSource(&table, "CategoryId");
      FAIL() << "linked";
    } catch (const ESQLiteError& error) {
      EXPECT_EQ(std::string(error.what()), "Circular datalinks are not allowed");
    }
  }
  // Unlinking shows all five rows.
  table.SetMasterSource(nullptr);
  EXPECT_EQ(table.RecordCount(), 5);
}

}  // namespace

namespace {

TEST_F(ASQLite3Table, BlobStreamsReadAndWriteTheFieldsBytes) {
  // mapper belongs to the fixture. This line makes the declared type widememo map to ftWideMemo.
  mapper.AddMapping("widememo", lv::ftWideMemo);
  db.ExecuteSQL("create table notes(ID integer primary key, Data blob, Wide widememo)");
  lv::TASQLite3Table notes(db);
  notes.SetTableName("notes");
  notes.SetPrimaryAutoInc(true);
  notes.Open();
  notes.Insert();
  const lv::TBytes data{0x00, 0xFF, 0x10, 0x00, 0x7F};
  {
    lv::TSQLiteBlobStream stream(notes.FieldByName("Data"), lv::bmWrite);
    // The two writes append, so all five bytes arrive. Both streams close at the brace, before
    // Post.
    stream.Write(data.data(), 3);
    stream.Write(data.data() + 3, 2);
    // A wide memo's stream holds UTF-16: "é设".
    lv::TSQLiteBlobStream wide(notes.FieldByName("Wide"), lv::bmWrite);
    const lv::TBytes utf16{0xE9, 0x00, 0xBE, 0x8B};
    wide.Write(utf16.data(), utf16.size());
  }
  notes.Post();
  EXPECT_EQ(Value("select hex(Data) || ',' || Wide from notes"), "00FF10007F,é设");

  // Refresh reads the posted row again, so the read stream sees the stored bytes.
  notes.Refresh();
  lv::TSQLiteBlobStream reading(notes.FieldByName("Data"), lv::bmRead);
  EXPECT_EQ(reading.Bytes(), data);
  std::uint8_t last[4] = {};
  // The position becomes 3 of 5, so a read of 4 gets only 2 bytes and last[1] is the fifth byte.
  reading.Seek(-2, lv::soEnd);
  EXPECT_EQ(reading.Read(last, sizeof last), 2u);
  EXPECT_EQ(last[1], 0x7F);
  EXPECT_EQ(lv::TSQLiteBlobStream(notes.FieldByName("Wide"), lv::bmRead).Bytes(), (lv::TBytes{0xE9, 0x00, 0xBE, 0x8B}));

  // Writing needs an edit, and a field that may be changed.
  struct Case {
    bool edit;
    bool readOnly;
    const char* message;
  };
  // The first case writes outside edit. The second enters edit and marks the field read-only, and
  // edit stays on for the write below.
  for (const Case& c : {Case{false, false, "Dataset not in edit or insert mode"},
                        Case{true, true, "Field 'Data' cannot be modified"}}) {
    SCOPED_TRACE(c.message);
    if (c.edit) notes.Edit();
    notes.FieldByName("Data").SetReadOnly(c.readOnly);
    try {
      lv::TSQLiteBlobStream stream(notes.FieldByName("Data"), lv::bmReadWrite);
      FAIL() << "opened for writing";
    } catch (const ESQLiteError& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
  notes.FieldByName("Data").SetReadOnly(false);
  {
    // A read-write stream starts from the current bytes, so writing at offset 1 replaces one byte
    // and keeps the rest.
    lv::TSQLiteBlobStream stream(notes.FieldByName("Data"), lv::bmReadWrite);
    stream.Seek(1, lv::soBeginning);
    const std::uint8_t byte = 0xAB;
    stream.Write(&byte, 1);
    stream.Flush();
  }
  notes.Post();
  EXPECT_EQ(Value("select hex(Data) from notes"), "00AB10007F");
}

}  // namespace

namespace {

TEST_F(ASQLite3Table, WholeRecordsAreInsertedAtTheCurrentRowOrAppended) {
  using Values = std::vector<lv::TFieldValue>;
  // A default TFieldValue is Null. Values follow field order (ID, Converting, ConvertSettings), so
  // SQLite gives the Null ID.
  const lv::TFieldValue null;
  table.Open();
  table.AppendRecord(Values{null, true, std::string("a")});
  table.AppendRecord(Values{null, true, std::string("b")});
  table.First();
  // InsertRecord puts x before the current row at RecNo 0, while AppendRecord goes to the end.
  table.InsertRecord(Values{null, false, std::string("x")});
  EXPECT_EQ(table.RecNo(), 0);
  table.AppendRecord(Values{null, true, std::string("c")});
  EXPECT_EQ(table.RecNo(), 3);
  EXPECT_EQ(table.FieldByName("ID").AsInteger(), db.LastInsertRowId());

  std::string seen;
  for (table.First(); !table.Eof(); table.Next()) seen += table.FieldByName("ConvertSettings").AsString();
  EXPECT_EQ(seen, "xabc");
  // In the database x has the third ID, after a and b: its place in the data set does not set its
  // ID.
  EXPECT_EQ(Value("select group_concat(ConvertSettings || Converting) from conversions order by ID"), "a1,b1,x0,c1");
}

}  // namespace
