// The video filters a user adds on the wizard's filter page: each edits
// itself in its own dialog (FFilterDialogs.h) and gives its stored filter
// text (FilterText.h), which the wizard joins into the conversion's
// VideoFilters.
//
//   std::unique_ptr<TAVFilter> filter = std::make_unique<TLogoFilter>();
//   if (filter->ExecuteNew()) list.Add(filter->GetName(), std::move(filter));
//
// Main thread only (the dialogs are modal windows).
#pragma once

#include <string>
#include <vector>

#include "Graphics.h"

namespace lv {

class TAVFilter {
public:
  virtual ~TAVFilter() = default;
  virtual std::string GetFilterText() const = 0;
  virtual std::string GetName() const = 0;
  // Shows the dialog with its own defaults; on OK takes its values and
  // answers true; on cancel leaves the filter as it was.
  virtual bool ExecuteNew() = 0;
  // The same, the dialog filled from the filter first.
  virtual bool ExecuteEdit() = 0;
};

class TLogoFilter : public TAVFilter {
public:
  int X = 0, Y = 0;
  std::string LogoFile;

  std::string GetFilterText() const override;
  std::string GetName() const override { return "Logo Filter"; }
  bool ExecuteNew() override { return Execute(false); }
  bool ExecuteEdit() override { return Execute(true); }

private:
  bool Execute(bool edit);
};

class TOverlayTextFilter : public TAVFilter {
public:
  std::string Text;
  int FontSize = 0, X = 0, Y = 0;
  TColor FontColor = 0, BgColor = 0;
  std::string FontFile;

  std::string GetFilterText() const override;
  std::string GetName() const override { return "Overlay Text Filter"; }
  bool ExecuteNew() override { return Execute(false); }
  bool ExecuteEdit() override { return Execute(true); }

private:
  bool Execute(bool edit);
};

class TSubtitleFilter : public TAVFilter {
public:
  std::string SubtitleFile, FontFile, CodePage;
  TColor FontColor = 0;

  std::string GetFilterText() const override;
  std::string GetName() const override { return "Hard Subtitle Filter"; }
  bool ExecuteNew() override { return Execute(false); }
  bool ExecuteEdit() override { return Execute(true); }

private:
  bool Execute(bool edit);
};

class TVideoStdFilter : public TAVFilter {
public:
  bool VerticalFilp = false, HorizontalFilip = false, Negate = false, Rotate = false, DrawBox = false;
  int Degree = 0, BX = 0, BY = 0, BWidth = 0, BHeight = 0;
  std::string BColor;

  std::string GetFilterText() const override;
  std::string GetName() const override { return "Standar Filters"; }
  bool ExecuteNew() override { return Execute(false); }
  bool ExecuteEdit() override { return Execute(true); }

private:
  bool Execute(bool edit);
};

// The stored texts of filters in their order, joined as VideoFilters.
std::string BuildFilterChain(const std::vector<const TAVFilter*>& filters);

}  // namespace lv
