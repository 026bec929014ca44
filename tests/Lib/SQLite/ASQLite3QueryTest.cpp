/*
 * Runs the query data set against a small categories table that each SetUp creates in a new
 * connection. The tests cover parameters taken from the SQL text, moving through rows, statements
 * that return no columns, error reporting, names given to repeated columns, and the cursor the
 * screen shows while rows are read. SetSQL prepares the statement at once, so parameter counts,
 * field counts and SQL errors are known before Open. Open then binds the current parameter values
 * and reads the rows.
 */
#include "ASQLite3Query.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "DBScreen.h"
#include "SQLiteError.h"
#include "SQLiteTestFolder.h"

namespace {

using lv::ESQLiteError;

class ASQLite3Query : public lv::test::SQLiteTestFolder {
protected:
  // Root has ID 1 and Parent -1, and films and music sit under it. Films' Path is the empty text
  // and music's Path is Null.
  void SetUp() override {
    SQLiteTestFolder::SetUp();
    Connect();
    db.ExecuteSQL(
        "create table categories(ID integer primary key, Category varchar, Path varchar, Parent integer);"
        "insert into categories values(1, 'root', 'C:\\Conversion', -1), (2, 'films', '', 1), (3, 'music', NULL, 1)");
  }
};

TEST_F(ASQLite3Query, ParametersAreMadeFromTheTextAndBoundByPosition) {
  lv::TASQLite3Query query(db);
  // The positional ? gets an empty name and :name gets "name". Both count as parameters in text
  // order, and the query stays closed until Open.
  query.SetSQL("select ID, Category, Path from categories where Parent=? and Category<>:name order by ID");
  ASSERT_EQ(query.ParamCount(), 2);
  EXPECT_EQ(query.Params()[0].Name(), "");
  EXPECT_EQ(query.Params()[1].Name(), "name");
  EXPECT_FALSE(query.Active());

  // With Parent=1 and Category<>'music', films (ID 2) is the only row of the three that is left.
  query.Params()[0].SetAsInteger(1);
  query.Params()[1].SetAsString("music");
  query.Open();
  ASSERT_EQ(query.RecordCount(), 1);
  // The lookup finds column ID from "id", so field names match without regard to case.
  EXPECT_EQ(query.FieldByName("id").AsInteger(), 2);
  EXPECT_EQ(query.FieldByName("Category").AsString(), "films");
  EXPECT_TRUE(query.FieldByName("Path").IsNull());  // empty text reads as Null

  // Opening again binds the values set since.
  query.Close();
  query.Params()[1].Clear();  // Null: Category<>NULL holds for no row
  query.Open();
  EXPECT_EQ(query.RecordCount(), 0);
  EXPECT_TRUE(query.Eof());

  // Index 2 is past the two parameters, and asking for it throws ESQLiteError.
  EXPECT_THROW(query.Params()[2], ESQLiteError);
}

TEST_F(ASQLite3Query, NavigatesItsRows) {
  lv::TASQLite3Query query(db);
  query.SetSQL("select Category from categories order by ID");
  query.Open();
  std::string seen;
  // RecNo counts from 0, so the rows give root0, films1 and music2. Next from music sets Eof
  // without adding a fourth piece.
  for (query.First(); !query.Eof(); query.Next()) seen += query.Fields(0).AsString() + std::to_string(query.RecNo());
  EXPECT_EQ(seen, "root0films1music2");
  EXPECT_EQ(query.Fields(0).AsString(), "music");  // Next past the end stays on the last row
  query.Prior();
  EXPECT_EQ(query.Fields(0).AsString(), "films");
  // Last sets Eof while the last row is still current, as RecNo 2 shows. Stepping onto that row
  // with Next in the loop does not.
  query.Last();
  EXPECT_TRUE(query.Eof());
  EXPECT_EQ(query.RecNo(), 2);
  EXPECT_THROW(query.Fields(0).SetAsString("x"), ESQLiteError);  // not editing
}

TEST_F(ASQLite3Query, AnUpdateRunsOnceWhenOpenedAndLeavesNoRows) {
  lv::TASQLite3Query query(db);
  // Path||'x' on films' empty Path gives 'x'. The one ? supplies the new Category.
  query.SetSQL("update categories set Path=Path||'x', Category=? where ID=2");
  ASSERT_EQ(query.ParamCount(), 1);
  query.Params()[0].SetAsString("电影");
  // Open runs the update once and leaves the data set active with no fields and no rows.
  query.Open();
  EXPECT_TRUE(query.Active());
  EXPECT_EQ(query.RecordCount(), 0);
  EXPECT_EQ(query.FieldCount(), 0);
  EXPECT_EQ(Value("select Path||'|'||Category from categories where ID=2"), "x|电影");

  // The new text replaces the parameters, so index 0 is now the ? of the delete.
  query.SetSQL("delete from categories where ID=?");
  query.Params()[0].SetAsInteger(3);
  // ExecSQL runs the statement without opening the query, so Active stays false. Deleting music
  // leaves 2 rows.
  query.ExecSQL();
  EXPECT_FALSE(query.Active());
  EXPECT_EQ(Value("select count(*) from categories"), "2");
}

// The fields of a select stay when the query's next statement has no
// result columns; they read Null, and the next select makes its own.
TEST_F(ASQLite3Query, AStatementWithoutResultColumnsKeepsTheFields) {
  lv::TASQLite3Query query(db);
  query.SetSQL("select ID, Category from categories where ID=1");
  query.Open();
  lv::TField& category = query.FieldByName("Category");
  EXPECT_EQ(category.AsString(), "root");
  query.SetSQL("update categories set Category='top' where ID=1");
  query.Open();
  ASSERT_EQ(query.FieldCount(), 2);
  // The field is the same object as before, so a reference held across the update stays valid.
  EXPECT_EQ(&query.FieldByName("Category"), &category);
  EXPECT_TRUE(category.IsNull());
  EXPECT_EQ(Value("select Category from categories where ID=1"), "top");
  query.SetSQL("select Path from categories where ID=1");
  query.Open();
  ASSERT_EQ(query.FieldCount(), 1);
  EXPECT_EQ(query.Fields(0).AsString(), "C:\\Conversion");
}

TEST_F(ASQLite3Query, FailuresOfTheStatementAreReported) {
  lv::TASQLite3Query query(db);
  try {
    // Text made only of blanks and line breaks fails in SetSQL with code -1 rather than an SQLite
    // result code.
    query.SetSQL("  \r\n ");
    FAIL() << "blank text accepted";
  } catch (const ESQLiteError& error) {
    EXPECT_EQ(std::string(error.what()), "no query specified");
    EXPECT_EQ(error.ErrorCode(), -1);
  }
  // SetSQL prepares the statement, so an unknown table fails here and not at Open.
  EXPECT_THROW(query.SetSQL("select nothing from nowhere"), ESQLiteError);

  // A statement that SQLite refuses while it runs fails the open, whatever
  // the code of the refusal.
  db.ExecuteSQL("create unique index category_names on categories(Category)");
  query.SetSQL("update categories set Category=? where ID=2");
  // Once the unique index exists, naming films 'root' clashes with ID 1.
  query.Params()[0].SetAsString("root");
  try {
    query.Open();
    FAIL() << "constraint violation reported as success";
  } catch (const ESQLiteError& error) {
    EXPECT_EQ(error.ErrorCode(), SQLITE_CONSTRAINT);
    EXPECT_NE(std::string(error.what()).find("UNIQUE"), std::string::npos) << error.what();
  }
  // The failed open leaves the query closed. ExecSQL reruns the same binding and fails the same
  // way, and films keeps its name.
  EXPECT_FALSE(query.Active());
  EXPECT_THROW(query.ExecSQL(), ESQLiteError);
  EXPECT_EQ(Value("select Category from categories where ID=2"), "films");
}

TEST_F(ASQLite3Query, RepeatedColumnNamesGetANumber) {
  lv::TASQLite3Query query(db);
  // The third alias differs from Name only in case, so it counts as a repeat. The column named
  // _SQLite_RowId makes no field, which leaves 3.
  query.SetSQL("select Category as Name, Path as name, ID as NAME, rowid as _SQLite_RowId from categories");
  ASSERT_EQ(query.FieldCount(), 3);
  EXPECT_EQ(query.Fields(0).FieldName(), "Name");
  // Each repeat keeps its own spelling and gets _ plus its place among the repeats.
  EXPECT_EQ(query.Fields(1).FieldName(), "name_1");
  EXPECT_EQ(query.Fields(2).FieldName(), "NAME_2");
  EXPECT_THROW(query.FieldByName("Missing"), ESQLiteError);
}

// A screen that keeps every cursor it is given.
class TRecordingScreen : public lv::TCustomDBScreen {
public:
  // Records the cursor, then passes it to the base class so that Cursor() reports it.
  void SetCursor(lv::TDBScreenCursor cursor) override {
    set.push_back(cursor);
    TCustomDBScreen::SetCursor(cursor);
  }
  std::vector<lv::TDBScreenCursor> set;
};

// While a data set reads its rows the data-access wait cursor shows (when
// its SQLCursor is on), and the cursor before comes back afterwards, also
// when the reading fails; a wait cursor left from before gives way to the
// default one.
TEST_F(ASQLite3Query, ReadingRowsShowsTheWaitCursorAndGivesTheOldOneBack) {
  using enum lv::TDBScreenCursor;
  // before is set straight on the screen, and during is what the profile listener sees while the
  // select runs. after is what the screen shows once Open returns or throws.
  struct Case {
    const char* name;
    bool sqlCursor;
    const char* sql;
    lv::TDBScreenCursor before, during, after;
    bool fails = false;
  };
  // In the failing case, ID 1 makes the difference the smallest 64-bit integer. SQLite refuses abs
  // of that value with an integer overflow while stepping, so the read fails after the wait cursor
  // is up.
  const Case cases[] = {
      {"default before", true, "select * from categories", dcrDefault, dcrSQLWait, dcrDefault},
      {"hourglass before", true, "select * from categories", dcrHourGlass, dcrSQLWait, dcrHourGlass},
      {"wait before", true, "select * from categories", dcrSQLWait, dcrSQLWait, dcrDefault},
      {"cursor off", false, "select * from categories", dcrHourGlass, dcrHourGlass, dcrHourGlass},
      {"failing", true, "select ID, abs(-9223372036854775807 - ID) from categories", dcrOther, dcrSQLWait,
       dcrOther, true},
  };
  TRecordingScreen screen;
  // SetDBScreen returns the screen it replaces, and that screen is put back at the end.
  lv::TCustomDBScreen* const saved = lv::SetDBScreen(&screen);
  std::vector<lv::TDBScreenCursor> during;
  lv::TProfileListener listener{[&](lv::TASQLite3DB&, const std::string& sql, std::uint64_t) {
    // Only statements that start with select are kept, so each case expects exactly one entry.
    if (sql.rfind("select", 0) == 0) during.push_back(lv::DBScreen().Cursor());
  }};
  lv::TProfileListeners::Add(&listener);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Calling the base SetCursor keeps the starting cursor out of set, so set holds only what the
    // query sets.
    screen.TCustomDBScreen::SetCursor(c.before);
    screen.set.clear();
    during.clear();
    lv::TASQLite3Query query(db);
    // A new query has SQLCursor on.
    EXPECT_TRUE(query.SQLCursor());
    query.SetSQLCursor(c.sqlCursor);
    query.SetSQL(c.sql);
    bool failed = false;
    try {
      query.Open();
      EXPECT_EQ(query.RecordCount(), 3);
    } catch (const ESQLiteError&) {
      failed = true;
      EXPECT_FALSE(query.Active());
    }
    EXPECT_EQ(failed, c.fails);
    EXPECT_EQ(during, std::vector<lv::TDBScreenCursor>{c.during});
    EXPECT_EQ(screen.Cursor(), c.after);
    // With SQLCursor off, the query sets no cursor at all.
    EXPECT_EQ(screen.set.empty(), !c.sqlCursor);
  }
  lv::TProfileListeners::Remove(&listener);

  // A worker's read leaves the screen of the thread that made it alone.
  screen.TCustomDBScreen::SetCursor(dcrHourGlass);
  screen.set.clear();
  // The worker shares db with this thread, and the join makes everything it did visible before the
  // checks.
  std::thread([this] {
    lv::TASQLite3Query query(db);
    query.SetSQL("select * from categories");
    query.Open();
  }).join();
  EXPECT_TRUE(screen.set.empty());
  EXPECT_EQ(screen.Cursor(), dcrHourGlass);
  lv::SetDBScreen(saved);
}

}  // namespace
