// The program's user options, kept in "Config.Xml" in the XML form of their
// published properties (PropertyXml.h):
//
//   <data PropFormat="node"><TAVConfiguration>
//     <PerformanceOptions><ThreadCount>0</ThreadCount><ThreadPrority>2</ThreadPrority></PerformanceOptions>
//     <OutputFolder>C:\Conversion</OutputFolder>
//   </TAVConfiguration></data>
//
// ShutdownWhenDone and ShowAlert are written only when they differ from their
// declared defaults (false and true). Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "Published.h"

namespace lv {

class TPerformanceOptions {
public:
  static constexpr int kNormalPriority = 2;

  // Codec threads of a new conversion; 0: one per processor.
  int ThreadCount() const { return threadCount_; }
  void SetThreadCount(int value) { threadCount_ = value; }
  // Index into the process priority table (TAVConfiguration::PriorityClass),
  // 0 (idle) to 5 (real time). The name is spelled as it is stored.
  int ThreadPrority() const { return threadPrority_; }
  void SetThreadPrority(int value) { threadPrority_ = value; }

  void Assign(const TPerformanceOptions& source);

private:
  int threadCount_ = 0;
  int threadPrority_ = kNormalPriority;
};

class TAVConfiguration {
public:
  static constexpr bool kDefaultShutdownWhenDone = false;
  static constexpr bool kDefaultShowAlert = true;
  static constexpr char kDefaultOutputFolder[] = "C:\\Conversion";
  static constexpr char kConfigFileName[] = "Config.Xml";

  TAVConfiguration() = default;
  TAVConfiguration(const TAVConfiguration&) = delete;
  TAVConfiguration& operator=(const TAVConfiguration&) = delete;

  // Owned; the setter copies the values.
  TPerformanceOptions& PerformanceOptions() { return performanceOptions_; }
  const TPerformanceOptions& PerformanceOptions() const { return performanceOptions_; }
  void SetPerformanceOptions(const TPerformanceOptions& value) { performanceOptions_.Assign(value); }
  // Shut the computer down when the last running conversion has finished.
  bool ShutdownWhenDone() const { return shutdownWhenDone_; }
  void SetShutdownWhenDone(bool value) { shutdownWhenDone_ = value; }
  // The folder new targets are put into.
  std::string OutputFolder() const { return outputFolder_; }
  void SetOutputFolder(std::string value) { outputFolder_ = std::move(value); }
  // Show the desktop alert when a conversion finishes.
  bool ShowAlert() const { return showAlert_; }
  void SetShowAlert(bool value) { showAlert_ = value; }

  // The Windows priority class of a ThreadPrority: idle, below normal,
  // normal, above normal, high, real time. A value outside 0..5 (a hand-made
  // file) has no entry and gives the normal class.
  static uint32_t PriorityClass(int threadPrority);

  // Save applies the configured priority class through this, when set: the
  // program sets it to its process's SetPriorityClass.
  std::function<void(uint32_t priorityClass)> OnApplyPriority;

  // Writes the configuration file first when it does not exist (with its
  // folders), then reads it. The priority class is not applied here: it
  // takes effect with the next Save.
  void Load(const std::string& configFile);
  // Creates the file's folder with all missing parents, applies the priority
  // class, and writes the file.
  void Save(const std::string& configFile);
  // Gives OnApplyPriority the configured priority class, when it is set.
  void ApplyPriority() const;

  // The XML form alone; both fail with EPropertyXmlError (PropertyXml.h).
  void LoadFromFile(const std::string& fileName);
  void SaveToFile(const std::string& fileName) const;

private:
  TPerformanceOptions performanceOptions_;
  bool shutdownWhenDone_ = kDefaultShutdownWhenDone;
  std::string outputFolder_ = kDefaultOutputFolder;
  bool showAlert_ = kDefaultShowAlert;
};

// The program's one configuration, read at start-up and saved at the end
// (Startup.h); every part of the program reads and changes it here.
TAVConfiguration& AVConfiguration();

template <>
const TPublishedClass& Published<TPerformanceOptions>();
template <>
const TPublishedClass& Published<TAVConfiguration>();

}  // namespace lv
