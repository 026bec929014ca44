#include "ASQLite3DB.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "ASQLite3Query.h"
#include "ASQLite3Table.h"
#include "CodePage.h"
#include "SQLiteError.h"
#include "SQLiteTestFolder.h"
#include "SQLiteTransaction.h"

namespace {

using lv::ESQLiteError;
using lv::test::kSeparator;

// Empty subclasses give separate suite names to tests that share one fixture.
class ASQLite3DB : public lv::test::SQLiteTestFolder {};

TEST_F(ASQLite3DB, OpensInTheDefaultFolderAndClosesAgain) {
  db.SetDefaultExt(".cfg");
  // The name is trimmed and, because an extension was set before, ".cfg" is added.
  db.SetDatabase("  av  ");
  EXPECT_EQ(db.Database(), "av.cfg");
  db.SetDefaultDir(Folder());
  db.SetConnected(true);
  ASSERT_TRUE(db.Connected());
  // The stored folder gains a trailing separator.
  EXPECT_EQ(db.DefaultDir(), Folder() + kSeparator);
  EXPECT_EQ(db.Version().substr(0, 2), "3.");
  // With MustExist false, connecting creates the file.
  EXPECT_TRUE(std::filesystem::exists(lv::test::PathFromUtf8(Folder() + kSeparator + "av.cfg")));

  db.SetConnected(false);
  EXPECT_FALSE(db.Connected());
  db.SetConnected(false);  // closing a closed connection does nothing

  // The library is loaded again on the next connect, and the file is kept.
  db.SetMustExist(true);
  // The file made by the first connect now exists, so MustExist does not block the reconnect.
  db.SetConnected(true);
  EXPECT_TRUE(db.Connected());
}

TEST_F(ASQLite3DB, DefaultsOfTheReadersAreStored) {
  lv::TASQLite3DB fresh;
  fresh.SetDatabase("plain");
  // Until the default extension has been read, a bare name is stored as given.
  EXPECT_EQ(fresh.Database(), "plain");  // no extension was stored yet
  EXPECT_EQ(fresh.DefaultExt(), ".sqb");
  fresh.SetDatabase("plain");
  // Reading DefaultExt stored the ".sqb" default, so the same name now gets it.
  EXPECT_EQ(fresh.Database(), "plain.sqb");
  fresh.SetDatabase("kept.db");
  // A name that already has an extension keeps it.
  EXPECT_EQ(fresh.Database(), "kept.db");
  EXPECT_EQ(fresh.DriverDLL(), lv::kDefaultSQLiteLibrary);
  EXPECT_EQ(fresh.MaxStringSize(), 8192);
}

TEST_F(ASQLite3DB, FailuresToConnectSayWhatIsMissing) {
  const std::string current = lv::test::Utf8(std::filesystem::current_path());
  struct Case {
    const char* what;
    std::string driver, database, defaultDir;
    bool mustExist;
    std::string message;
  };
  // A bare name is looked for in the default folder or, without one, in the current folder; a
  // relative path with a separator is reported as given. Every case fails with the class's own
  // error code -1, not an SQLite code.
  const Case cases[] = {
      {"no database", "", "", Folder(), false, "Missing database property"},
      {"file missing in the default folder", "", "missing.db", Folder(), true,
       "Database " + Folder() + kSeparator + "missing.db does not exist"},
      {"relative path kept as it is", "", std::string("sub") + kSeparator + "missing.db", "", true,
       std::string("Database sub") + kSeparator + "missing.db does not exist"},
      {"bare name in the current folder", "", "missing.db", "", true,
       "Database " + current + kSeparator + "missing.db does not exist"},
      {"library missing", lv::test::kMissingLibrary, "test.db", Folder(), false,
       std::string("Could not load SQLite library(") + lv::test::kMissingLibrary + ")"},
      {"library without SQLite", lv::test::kLibraryWithoutSQLite, "test.db", Folder(), false,
       "DLL::SQlite3Open not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    lv::TASQLite3DB connection;
    connection.SetDriverDLL(c.driver);
    connection.SetDatabase(c.database);
    connection.SetDefaultDir(c.defaultDir);
    connection.SetMustExist(c.mustExist);
    try {
      connection.SetConnected(true);
      ADD_FAILURE() << "connected";
    } catch (const ESQLiteError& error) {
      EXPECT_EQ(error.what(), c.message);
      EXPECT_EQ(error.ErrorCode(), -1);
    }
    EXPECT_FALSE(connection.Connected());
  }
  // None of the failed connects left a database file behind.
  EXPECT_FALSE(std::filesystem::exists(lv::test::PathFromUtf8(Folder() + kSeparator + "test.db")));
}

TEST_F(ASQLite3DB, ConnectsAfterALibraryThatFailedToBind) {
  db.SetDriverDLL(lv::test::kLibraryWithoutSQLite);
  // After a library that lacks the SQLite entry points fails, clearing DriverDLL brings back the
  // default library, and connecting works.
  EXPECT_THROW(Connect(), ESQLiteError);
  db.SetDriverDLL("");
  Connect();
  EXPECT_TRUE(db.Connected());
}

TEST_F(ASQLite3DB, MemoryDatabaseIgnoresFolderAndMustExist) {
  db.SetDefaultDir(Folder() + kSeparator + "no-such-folder");
  db.SetMustExist(true);
  // For this name no extension is added, and neither the missing folder nor MustExist stops the
  // open.
  db.SetDatabase(":MEMORY:");
  EXPECT_EQ(db.Database(), ":MEMORY:");
  db.SetConnected(true);
  db.ExecuteSQL("create table t(a)");
  EXPECT_EQ(Value("select count(*) from t"), "0");
  // Nothing was written to the folder.
  EXPECT_TRUE(std::filesystem::is_empty(lv::test::PathFromUtf8(Folder())));
}

TEST_F(ASQLite3DB, ExecuteSQLRunsEveryStatementAndBindsNumberedParameters) {
  Connect();
  lv::TParams values;
  // ":n" binds params[n] counted from zero, and "?" here stays NULL; the expected row gives
  // a=params[1], c=params[0], g=params[2], the date as 'YYYY-MM-DD hh:mm:ss' text and true as 1.
  values.Add(lv::TParam("a", lv::ftWideString, std::string("it's \"zero\"")));
  values.Add(lv::TParam("b", lv::ftInteger, std::int64_t{1}));
  values.Add(lv::TParam("c", lv::ftFloat, 2.5));
  values.Add(lv::TParam("d", lv::ftDateTime, lv::EncodeDateTime({2010, 11, 12, 13, 14, 15})));
  values.Add(lv::TParam("e", lv::ftBoolean, true));
  values.Add(lv::TParam("f", lv::ftWideString, lv::TFieldValue()));
  // Both statements run, and whitespace after the last ";" is ignored.
  EXPECT_EQ(db.ExecuteSQL("create table t(a, b, c, d, e, f, g);\n"
                          "insert into t values(:1, ?, :0, :3, :4, :5, :2);  \n  ",
                          &values),
            SQLITE_OK);
  EXPECT_EQ(Value("select quote(a)||','||quote(b)||','||quote(c)||','||quote(d)||','||quote(e)||','||"
                  "quote(f)||','||quote(g) from t"),
            "1,NULL,'it''s \"zero\"','2010-11-12 13:14:15',1,NULL,2.5");

  try {
    db.ExecuteSQL("insert into nowhere values(1)");
    FAIL() << "no failure";
  } catch (const ESQLiteError& error) {
    // The message and code come straight from SQLite.
    EXPECT_EQ(std::string(error.what()), "no such table: nowhere");
    EXPECT_EQ(error.ErrorCode(), SQLITE_ERROR);
  }
  // A named parameter and an index past the last parameter both throw, and the count of 1 shows
  // that neither row was inserted.
  EXPECT_THROW(db.ExecuteSQL("insert into t(a) values(:x)", &values), ESQLiteError);
  EXPECT_THROW(db.ExecuteSQL("insert into t(a) values(:9)", &values), ESQLiteError);
  EXPECT_EQ(Value("select count(*) from t"), "1");
}

TEST_F(ASQLite3DB, TransactionsCommitAndRollBack) {
  Connect();
  db.ExecuteSQL("create table t(a)");
  EXPECT_FALSE(db.InTransaction());

  db.StartTransaction();
  EXPECT_TRUE(db.InTransaction());
  db.ExecuteSQL("insert into t values(1)");
  db.Rollback();
  EXPECT_FALSE(db.InTransaction());
  EXPECT_EQ(Value("select count(*) from t"), "0");

  // The text is passed as the transaction kind.
  db.StartTransaction("immediate");
  db.ExecuteSQL("insert into t values(2)");
  db.Commit();
  EXPECT_FALSE(db.InTransaction());
  EXPECT_EQ(Value("select group_concat(a) from t"), "2");

  // A transaction object that is left by an exception rolls back.
  try {
    // The object begins a transaction when it is built and rolls back on leaving scope unless
    // Commit was called.
    lv::TSQLiteTransaction transaction(db, "EXCLUSIVE");
    db.ExecuteSQL("insert into t values(3)");
    throw std::runtime_error("work failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(db.InTransaction());
  {
    lv::TSQLiteTransaction transaction(db);
    db.ExecuteSQL("insert into t values(4)");
    transaction.Commit();
  }
  // Row 3 was rolled back by the exception, and row 4 was committed.
  EXPECT_EQ(Value("select group_concat(a) from t"), "2,4");

  // Committing without a transaction is SQLite's error.
  EXPECT_THROW(db.Commit(), ESQLiteError);
}

TEST_F(ASQLite3DB, QueryFirstValueAnswersTheFirstValueOrEmptyText) {
  Connect();
  db.ExecuteSQL("create table t(id integer, name varchar(20)); insert into t values(1, 'one'), (2, NULL)");
  lv::TParams params;
  params.Add(lv::TParam("", lv::ftLargeint, std::int64_t{1}));
  // "?" binds the first parameter.
  EXPECT_EQ(db.QueryFirstValue("select name from t where id=?", &params), "one");
  params[0].SetAsInteger(2);
  // A NULL value and no row at all (575) both give empty text, so the two cannot be told apart.
  EXPECT_EQ(db.QueryFirstValue("select name from t where id=?", &params), "");
  params[0].SetAsInteger(3);
  EXPECT_EQ(db.QueryFirstValue("select name from t where id=?", &params), "");
  EXPECT_EQ(Value("select 1.5"), "1.5");
  // A query that fails is not reported: it finds nothing.
  for (const char* failing : {"select id from nowhere", "selec 1"})
    EXPECT_EQ(Value(failing), "") << failing;
  EXPECT_EQ(Value("select count(*) from t"), "2");

  // It connects a closed connection first.
  db.SetConnected(false);
  EXPECT_EQ(Value("select count(*) from t"), "2");
  EXPECT_TRUE(db.Connected());
}

TEST_F(ASQLite3DB, ClosingTheConnectionClosesItsDataSets) {
  Connect();
  db.ExecuteSQL("create table t(a integer); insert into t values(1)");
  lv::TASQLite3Table table(db);
  table.SetTableName("t");
  table.Open();
  lv::TASQLite3Query prepared(db);
  prepared.SetSQL("select a from t");

  // Disconnecting closes the open table; reopening it throws, and ExecuteSQL does not connect on
  // its own, unlike QueryFirstValue.
  db.SetConnected(false);
  EXPECT_FALSE(table.Active());
  EXPECT_THROW(table.Open(), ESQLiteError);
  EXPECT_THROW(db.ExecuteSQL("select 1"), ESQLiteError);

  Connect();
  // A query set up before the disconnect opens normally after reconnecting.
  prepared.Open();
  EXPECT_EQ(prepared.FieldByName("a").AsInteger(), 1);

  auto orphan = std::make_unique<lv::TASQLite3Query>(db);
  {
    lv::TASQLite3DB other;
    lv::TASQLite3Query query(other);
    other.SetDatabase(":memory:");
    other.SetConnected(true);
    query.SetSQL("select 1");
    // other is destroyed at the end of this block, which leaves orphan without a connection.
    orphan = std::make_unique<lv::TASQLite3Query>(other);
  }
  try {
    orphan->Open();
    FAIL() << "opened without a connection";
  } catch (const ESQLiteError& error) {
    // Open reports the missing connection instead of using the destroyed one.
    EXPECT_EQ(std::string(error.what()), "Dataset has no connection");
  }
}

}  // namespace

namespace {

class ASQLite3DBHooks : public lv::test::SQLiteTestFolder {};

TEST_F(ASQLite3DBHooks, EventsComeAroundOpeningAndClosing) {
  std::string seen;
  auto note = [&](const char* what) {
    // Each event records its name and whether the connection was open, so "BC- AC+ BD+ AD- " shows
    // the open state on both sides of connect and disconnect.
    return [&seen, what](lv::TASQLite3DB& sender) { seen += std::string(what) + (sender.Connected() ? "+ " : "- "); };
  };
  db.BeforeConnect = note("BC");
  db.AfterConnect = note("AC");
  db.BeforeDisconnect = note("BD");
  db.AfterDisconnect = note("AD");
  Connect();
  db.SetConnected(false);
  EXPECT_EQ(seen, "BC- AC+ BD+ AD- ");
}

TEST_F(ASQLite3DBHooks, ProgressEventCanInterruptAStatement) {
  Connect();
  // Counting a million recursive rows takes long enough for the progress handler to run many
  // times.
  const char* kLongQuery =
      "with recursive n(i) as (select 1 union all select i + 1 from n where i < 1000000) select count(*) from n";
  int calls = 0;
  db.OnProgress = [&](lv::TASQLite3DB& sender, int& abort) {
    EXPECT_EQ(&sender, &db);
    // A nonzero abort on the tenth call stops the running statement.
    abort = ++calls >= 10 ? 1 : 0;
  };
  // An interrupted one-value query finds nothing; a statement reports it.
  EXPECT_EQ(db.QueryFirstValue(kLongQuery), "");
  EXPECT_EQ(calls, 10);
  calls = 0;
  try {
    db.ExecuteSQL(kLongQuery);
    FAIL() << "not interrupted";
  } catch (const ESQLiteError& error) {
    EXPECT_EQ(error.ErrorCode(), SQLITE_INTERRUPT);
  }
  EXPECT_EQ(calls, 10);
  db.OnProgress = nullptr;
  // Without the handler the same query runs to the end.
  EXPECT_EQ(db.QueryFirstValue(kLongQuery), "1000000");
}

TEST_F(ASQLite3DBHooks, ProfileListenersHearEveryFinishedStatement) {
  std::vector<std::string> heard;
  lv::TProfileListener listener{[&](lv::TASQLite3DB& sender, const std::string& sql, std::uint64_t) {
    EXPECT_EQ(&sender, &db);
    heard.push_back(sql);
  }};
  lv::TProfileListener silent;  // no event: skipped
  lv::TProfileListeners::Add(&silent);
  lv::TProfileListeners::Add(&listener);
  Connect();
  db.ExecuteSQL("create table t(a); insert into t values (1)");
  lv::TProfileListeners::Remove(&listener);
  lv::TProfileListeners::Remove(&silent);
  db.ExecuteSQL("insert into t values (2)");
  // Each statement in one string is reported on its own, cut after its ";" and keeping its leading
  // space; the statement run after Remove is not heard.
  EXPECT_EQ(heard, (std::vector<std::string>{"create table t(a);", " insert into t values (1)"}));
}

TEST_F(ASQLite3DBHooks, PasswordAndEncodingAreSentAfterOpening) {
  // SQLite ignores the key pragmas; a quote in the password stays inside
  // the text instead of ending the statement.
  struct Case {
    bool hex;
    lv::TDatabaseEncoding encoding;
    const char* expected;
  };
  int file = 0;
  for (const Case& c : {Case{false, lv::ecAnsi, "UTF-8"}, Case{true, lv::ecUtf16le, "UTF-16le"},
                        Case{false, lv::ecUtf16be, "UTF-16be"}}) {
    SCOPED_TRACE(c.expected);
    // Contains a quote followed by a second statement.
    db.SetPassword("x'; create table injected(a); --");
    db.SetHexPassword(c.hex);
    db.SetEncoding(c.encoding);
    // A new file for each case, so each setting of the encoding applies to a fresh database.
    Connect("file" + std::to_string(++file) + ".db");
    EXPECT_EQ(Value("pragma encoding"), c.expected);
    // The quote in the password was escaped, so the injected statement never ran.
    EXPECT_EQ(Value("select count(*) from sqlite_master where name = 'injected'"), "0");
    db.SetConnected(false);
  }
}

}  // namespace

namespace {

class ASQLite3DBAnsi : public lv::test::SQLiteTestFolder {};

TEST_F(ASQLite3DBAnsi, AnsiEncodingKeepsTextsInTheSystemCodePage) {
  // Switches the fixture's mapper so that texts go to SQLite in the system code page.
  mapper.SetEncoding(lv::emAnsi);
  Connect();
  // Two statements with non-ASCII text before the ";": both run.
  db.ExecuteSQL("create table [été](nom varchar(20)); insert into [été] values ('café')");
  lv::TASQLite3Query query(db);
  query.SetSQL("select nom as [prénom], count(*) as n from [été] where nom = ?");
  query.Params()[0].SetAsString("café");
  query.Open();
  // Under ANSI mapping, text columns come back typed as ftString.
  EXPECT_EQ(query.FieldByName("prénom").DataType(), lv::ftString);
  EXPECT_EQ(query.FieldByName("prénom").AsString(), "café");
  EXPECT_EQ(query.FieldByName("n").AsInteger(), 1);
  EXPECT_EQ(Value("select nom from [été]"), "café");

  // SQLite holds the code page's bytes.
  std::string hex;
  // Builds upper-case hex of the code page bytes, in the same form that SQLite's hex() returns.
  for (unsigned char c : lv::Utf8ToAnsi("café")) {
    static const char kDigits[] = "0123456789ABCDEF";
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  EXPECT_EQ(Value("select hex(nom) from [été]"), hex);
}

}  // namespace
