// The filter graph component and the controls that follow it.
#include <windows.h>

#include <gtest/gtest.h>

#include "FilterGraph.h"

namespace {

using namespace lv;

// A graph component freed before its video window and seek bar: both let go
// of it, so that neither the bar's timer, a new graph nor their own end
// reach the freed one.
TEST(FilterGraph, ItsVideoWindowAndSeekBarForgetAGraphThatIsFreed) {
  TVideoWindow window(nullptr);
  TDSTrackBar bar(nullptr);
  auto* graph = new TFilterGraph(nullptr);
  window.SetFilterGraph(graph);
  bar.SetFilterGraph(graph);
  delete graph;
  EXPECT_EQ(window.FilterGraph(), nullptr);
  EXPECT_EQ(bar.FilterGraph(), nullptr);
  bar.UpdatePosition();  // no graph: nothing to read
  TFilterGraph other(nullptr);
  window.SetFilterGraph(&other);
  bar.SetFilterGraph(&other);
  EXPECT_EQ(window.FilterGraph(), &other);
  EXPECT_EQ(bar.FilterGraph(), &other);
}

}  // namespace
