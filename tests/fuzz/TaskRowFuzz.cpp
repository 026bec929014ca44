// A task database row as the program reads it back: the unfinished tasks of
// the running list, the finished tasks of a category, and the categories of
// the explorer, each listed with every column of its row.
//
// Input: one byte per stored value choosing how it is stored (text, integer,
// real, blob or NULL: SQLite keeps whatever a file holds, whatever the
// declared type), then the values separated by 0x1F:
//   Converting, ConvertSettings, ConvertedDate, CategoryId, Log   (conversions)
//   ID, Category, Path, Parent                                    (categories)
// Whatever the row holds, reading it ends normally: a row that cannot be
// read is told on the log, never raised or crashed on.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "AVNodes.h"
#include "FuzzSupport.h"
#include "PersistentManager.h"
#include "SQLiteError.h"

namespace {

constexpr size_t kValues = 9;
constexpr char kSeparator = '\x1F';

lv::TTaskDatabase& Database() {
  static lv::TTaskDatabase* database = [] {
    auto* opened = new lv::TTaskDatabase;
    opened->Open(lv::fuzz::TempFolder(), lv::fuzz::TempFolder() + "out");
    // Nothing here needs to survive a crash of the machine.
    opened->dbConfig.ExecuteSQL("PRAGMA synchronous=OFF");
    opened->dbConfig.ExecuteSQL("PRAGMA journal_mode=MEMORY");
    lv::TPersistentManager::SetDatabase(opened);
    return opened;
  }();
  return *database;
}

lv::TParam StoredValue(unsigned char kind, const std::string& text) {
  switch (kind % 5) {
    case 1: return lv::TParam("", lv::ftLargeint, std::int64_t{std::strtoll(text.c_str(), nullptr, 10)});
    case 2: return lv::TParam("", lv::ftFloat, std::strtod(text.c_str(), nullptr));
    case 3: return lv::TParam("", lv::ftBlob, lv::TBytes(text.begin(), text.end()));
    case 4: return lv::TParam("", lv::ftWideString, lv::TFieldValue{});
    default: return lv::TParam("", lv::ftWideString, text);
  }
}

// A task list that shows every column of every row, as painting does.
class TShownList : public lv::ITaskListView {
public:
  void Clear() override {}
  void SetColumns(const std::vector<lv::TListColumn>& columns) override { columns_ = columns.size(); }
  void AddRow(lv::TAVTask& task) override {
    for (size_t column = 0; column < columns_; ++column) (void)task.GetCaption(static_cast<int>(column));
    (void)task.GetImageIndex();
  }
  void DeleteRow(lv::TAVTask&) override {}
  void RefreshRow(lv::TAVTask& task) override { AddRow(task); }

private:
  size_t columns_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lv::fuzz::UseQuietMainThread();
  if (size < kValues) return -1;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> texts;
  for (size_t start = kValues; texts.size() < kValues;) {
    const size_t end = std::min(input.find(kSeparator, start), input.size());
    texts.emplace_back(start <= input.size() ? input.substr(start, end - start) : std::string_view());
    start = end + 1;
  }
  lv::TParams task, category;
  for (size_t i = 0; i < kValues; ++i)
    (i < 5 ? task : category).Add(StoredValue(static_cast<unsigned char>(input[i]), texts[i]));

  lv::TASQLite3DB& db = Database().dbConfig;
  db.ExecuteSQL("delete from conversions");
  db.ExecuteSQL("delete from categories where ID<>1");
  db.ExecuteSQL("insert into conversions(Converting, ConvertSettings, ConvertedDate, CategoryId, Log)"
                " values(:0, :1, :2, :3, :4)", &task);
  try {
    db.ExecuteSQL("insert into categories(ID, Category, Path, Parent) values(:0, :1, :2, :3)", &category);
  } catch (const lv::ESQLiteError&) {
    // An ID that is taken (the root's): the row stays out.
  }

  TShownList list;
  lv::TConvertingNode running;
  running.LoadTaskList(&list);
  (void)running.LoadLog();
  std::vector<lv::TCategoryRow> categories;
  for (int parent : {-1, 1, static_cast<int>(std::strtol(texts[8].c_str(), nullptr, 10))})
    lv::TPersistentManager::LoadConvertedNodes(parent, categories);
  std::vector<int> shown = {1, static_cast<int>(std::strtol(texts[3].c_str(), nullptr, 10))};
  for (const lv::TCategoryRow& row : categories) shown.push_back(row.id);
  for (int id : shown) {
    lv::TConvertedNode node(id, "", "");
    node.LoadTaskList(&list);
    (void)node.LoadLog();
  }
  return 0;
}
