/*
 * Runs free SQL as a data set. SetSQL closes the query, replaces the text, clears the parameters
 * and prepares at once. PrepareStatement sizes the parameters to the statement's parameter names,
 * in order. ExecSQL prepares again, binds by position and steps the statement to its end.
 */
#include "ASQLite3Query.h"

#include "ASQLite3DB.h"
#include "SQLiteError.h"

namespace lv {

void TASQLite3Query::SetSQL(const std::string& sql) {
  Close();
  sql_ = sql;
  params_.Clear();
  PrepareStatement();
}

void TASQLite3Query::PrepareStatement() {
  if (sql_.find_first_not_of(" \t\r\n") == std::string::npos)
    throw ESQLiteError("no query specified", ESQLiteError::kLayerError);
  PrepareAndDescribe(sql_);
  std::vector<std::string> names;
  // A text of comments only prepares an empty statement, which gives no parameters.
  for (int position = 1, count = Statement() ? Statement().ParameterCount() : 0; position <= count; ++position)
    names.push_back(Statement().ParameterName(position));
  params_.Resize(names);
}

void TASQLite3Query::BindParameters(const TSQLiteStatement& statement) {
  for (int i = 0; i < params_.Count(); ++i) {
    const TParam& param = params_[i];
    // A detail's parameter named like a link field takes the master's value.
    const TField* masterField = nullptr;
    if (MasterLinkActive() && MasterHasCurrentRow()) {
      for (const TField* field : MasterLinkFields()) {
        // A nameless parameter such as a bare "?" never matches; when several fields match, the
        // last one wins.
        if (!param.Name().empty() && field->FieldName() == param.Name()) masterField = field;
      }
    }
    if (masterField != nullptr)
      Connection().BindValue(statement, i + 1, masterField->DataType(), masterField->Value(), param.Name());
    else if (!param.IsNull())
      Connection().BindValue(statement, i + 1, param.DataType(), param.Value(), param.Name());
  }
}

void TASQLite3Query::ExecSQL() {
  Close();
  TASQLite3DB& db = Connection();
  db.CheckConnected();
  PrepareStatement();
  const TSQLiteStatement statement = TakeStatement();
  // A text of comments only runs nothing.
  if (!statement) return;
  BindParameters(statement);
  int result = statement.Step();
  while (result == SQLITE_ROW) result = statement.Step();
  if (result != SQLITE_DONE) db.RaiseError(result);
}

}  // namespace lv
