/*
 * Holds the program's single configuration and moves it to and from its file. Load writes a file
 * of the current values when none exists and then reads it back. Save makes the file's folder,
 * applies the priority class through the OnApplyPriority callback, and writes the file. The two
 * Published tables list the properties that the property file functions read and write, in the
 * order they are written.
 */
#include "Configuration.h"

#include <filesystem>
#include <iterator>
#include <system_error>

#include "PropertyXml.h"

namespace lv {

namespace {

// The bytes are taken as UTF-8 through std::u8string, so a non-ASCII name does not pass through
// the narrow code page.
std::filesystem::path PathOf(const std::string& fileName) {
  return std::filesystem::path(std::u8string(fileName.begin(), fileName.end()));
}

}  // namespace

TAVConfiguration& AVConfiguration() {
  // A function-local static is built on the first call and lives until the program ends.
  static TAVConfiguration configuration;
  return configuration;
}

void TPerformanceOptions::Assign(const TPerformanceOptions& source) {
  SetThreadCount(source.ThreadCount());
  SetThreadPrority(source.ThreadPrority());
}

uint32_t TAVConfiguration::PriorityClass(int threadPrority) {
  // Indexed by ThreadPrority in the order the header lists. For example, 2 gives kClasses[2],
  // while -1 or 7 also fall back to index kNormalPriority, which is 2.
  static constexpr uint32_t kClasses[] = {0x40, 0x4000, 0x20, 0x8000, 0x80, 0x100};
  if (threadPrority < 0 || threadPrority >= static_cast<int>(std::size(kClasses)))
    return kClasses[TPerformanceOptions::kNormalPriority];
  return kClasses[threadPrority];
}

void TAVConfiguration::Load(const std::string& configFile) {
  std::error_code error;
  // The error_code overload does not throw, and an error reads as "absent". Save then writes the
  // in-memory values, before any load the member defaults, and applies their priority class.
  if (!std::filesystem::exists(PathOf(configFile), error)) Save(configFile);
  LoadFromFile(configFile);
}

void TAVConfiguration::Save(const std::string& configFile) {
  const std::filesystem::path folder = PathOf(configFile).parent_path();
  if (!folder.empty()) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // A folder that cannot be made shows up as the file that cannot be written.
  }
  // The priority class is applied before writing, so it takes effect even when SaveToFile throws.
  ApplyPriority();
  SaveToFile(configFile);
}

void TAVConfiguration::ApplyPriority() const {
  if (OnApplyPriority) OnApplyPriority(PriorityClass(performanceOptions_.ThreadPrority()));
}

void TAVConfiguration::LoadFromFile(const std::string& fileName) { ReadPropertiesFromFile(*this, fileName); }

void TAVConfiguration::SaveToFile(const std::string& fileName) const { WritePropertiesToFile(*this, fileName); }

// In the order they are written.
template <>
const TPublishedClass& Published<TPerformanceOptions>() {
  using C = TPerformanceOptions;
  // The function-local static table is built once and shared by every caller.
  static const TPublishedClass table{"TPerformanceOptions", {
      IntegerProperty("ThreadCount", &C::ThreadCount, &C::SetThreadCount),
      IntegerProperty("ThreadPrority", &C::ThreadPrority, &C::SetThreadPrority),
  }};
  return table;
}

template <>
const TPublishedClass& Published<TAVConfiguration>() {
  using C = TAVConfiguration;
  static const TPublishedClass table{"TAVConfiguration", {
      ObjectProperty("PerformanceOptions", &C::PerformanceOptions),
      BooleanProperty("ShutdownWhenDone", &C::ShutdownWhenDone, &C::SetShutdownWhenDone, C::kDefaultShutdownWhenDone),
      StringProperty("OutputFolder", &C::OutputFolder, &C::SetOutputFolder),
      BooleanProperty("ShowAlert", &C::ShowAlert, &C::SetShowAlert, C::kDefaultShowAlert),
  }};
  return table;
}

}  // namespace lv
