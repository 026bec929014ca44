// A data set of a free SQL text with positional parameters.
//
// Assigning the SQL text closes the query, prepares the text's first
// statement at once and makes one parameter per SQL parameter ("?", ":name",
// ...), in order, all Null. Opening prepares again and binds the parameters
// by position, keeping the values set since; a Null parameter binds NULL.
// As a detail (SetMasterSource), a parameter named like one of the master
// fields takes the master row's value instead.
// A select fills the data set with its rows; any other statement runs once
// and leaves the query open with no rows. ExecSQL runs the statement and
// leaves the query closed.
//
//   query.SetSQL("update categories set category=?, path=? where ID=?");
//   query.Params()[0].SetAsString(name);
//   ...
//   query.ExecSQL();
#pragma once

#include <string>

#include "Params.h"
#include "SQLite3CustomDataset.h"

namespace lv {

class TASQLite3Query : public TSQLite3CustomDataset {
public:
  using TSQLite3CustomDataset::TSQLite3CustomDataset;

  const std::string& SQL() const { return sql_; }
  // ESQLiteError "no query specified" (code -1) for a text of blanks only;
  // SQLite's failure to prepare as ESQLiteError with its message and code.
  // Needs an open connection.
  void SetSQL(const std::string& sql);

  TParams& Params() { return params_; }
  const TParams& Params() const { return params_; }
  int ParamCount() const { return params_.Count(); }

  void ExecSQL();

protected:
  void PrepareStatement() override;
  void BindParameters(const TSQLiteStatement& statement) override;

private:
  std::string sql_;
  TParams params_;
};

}  // namespace lv
