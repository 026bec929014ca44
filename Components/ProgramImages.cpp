/*
 * Paints the program's pictures in code into square buffers of BGRA pixels. TPainter keeps a size
 * x size buffer that starts fully transparent. Each shape method hands Fill a test for whether a
 * point in the 16-unit design square lies inside the shape. Fill samples every pixel 4 x 4 times,
 * turns the share of samples covered into alpha, and lays the colour over the pixel with Over.
 * PaintProgramPixels draws each picture's shapes in order, so later shapes cover earlier ones,
 * then moves the buffer out with Take.
 */
#include "ProgramPictures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace lv {

namespace {

// A point in design units, where 0 to 16 spans the whole picture.
struct TPointF {
  double x, y;
};

// Shapes are drawn in a 16-unit square scaled to the picture, each pixel
// covered by 4 x 4 samples, and laid over what is there with their alpha.
class TPainter {
public:
  // The buffer starts as zeros, which is transparent black. scale_ is pixels per design unit: size
  // 32 gives 2, so design point 8 lands on pixel 16.
  explicit TPainter(int size)
      : pixels_(static_cast<size_t>(size) * static_cast<size_t>(size), 0u), size_(size), scale_(size / 16.0) {}

  // Moves the buffer out and leaves the painter's vector empty, so call it once, after the last
  // shape.
  std::vector<std::uint32_t> Take() { return std::move(pixels_); }

  void Polygon(const std::vector<TPointF>& points, std::uint32_t rgb) {
    Fill([&points](double x, double y) { return Inside(points, x, y); }, rgb);
  }
  void Rect(double left, double top, double right, double bottom, std::uint32_t rgb) {
    // Right and bottom are exclusive, so two rectangles that share an edge never both claim the
    // same sample.
    Fill([=](double x, double y) { return x >= left && x < right && y >= top && y < bottom; }, rgb);
  }
  void Ellipse(double cx, double cy, double rx, double ry, std::uint32_t rgb) {
    Fill([=](double x, double y) { return Sq((x - cx) / rx) + Sq((y - cy) / ry) <= 1.0; }, rgb);
  }
  void Ring(double cx, double cy, double outer, double inner, std::uint32_t rgb) {
    Fill(
        [=](double x, double y) {
          // Compares squared distances, which avoids a square root. A sample counts when it lies
          // between the inner and outer radius, edges included.
          const double d = Sq(x - cx) + Sq(y - cy);
          return d <= outer * outer && d >= inner * inner;
        },
        rgb);
  }
  // A line of the given width between two points.
  void Line(TPointF a, TPointF b, double width, std::uint32_t rgb) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    // (nx, ny) is the segment's normal, scaled to half the width. For a=(5,5), b=(11,11) and width
    // 2.2 the length is about 8.49 and the normal is about (-0.78, 0.78). Offsetting both ends by
    // plus and minus that normal gives a rectangle centred on the segment.
    const double nx = -dy / length * width / 2, ny = dx / length * width / 2;
    Polygon({{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}}, rgb);
  }

private:
  static double Sq(double v) { return v * v; }
  // Even-odd ray test along +x: each edge that the horizontal line through y crosses to the right
  // of x flips the result. j starts at the last point, so the closing edge from the last point
  // back to the first is tested too.
  static bool Inside(const std::vector<TPointF>& points, double x, double y) {
    bool inside = false;
    for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
      const TPointF& p = points[i];
      const TPointF& q = points[j];
      // The straddle test only passes when p.y and q.y differ, so the division never sees a
      // horizontal edge's zero height.
      if ((p.y > y) != (q.y > y) && x < (q.x - p.x) * (y - p.y) / (q.y - p.y) + p.x) inside = !inside;
    }
    return inside;
  }

  void Fill(const std::function<bool(double, double)>& inside, std::uint32_t rgb) {
    constexpr int kSamples = 4;
    for (int py = 0; py < size_; ++py) {
      std::uint32_t* row = pixels_.data() + static_cast<size_t>(py) * static_cast<size_t>(size_);
      for (int px = 0; px < size_; ++px) {
        int covered = 0;
        for (int sy = 0; sy < kSamples; ++sy)
          for (int sx = 0; sx < kSamples; ++sx)
            if (inside((px + (sx + 0.5) / kSamples) / scale_, (py + (sy + 0.5) / kSamples) / scale_)) ++covered;
        // Alpha is the covered share of the 16 samples: 8 covered give 8 * 255 / 16 = 127, and all
        // 16 give 255. Pixels with no covered sample are left as they are.
        if (covered > 0) row[px] = Over(row[px], rgb, covered * 255 / (kSamples * kSamples));
      }
    }
  }

  // rgb (0xRRGGBB) with alpha a laid over a BGRA pixel with straight alpha.
  static std::uint32_t Over(std::uint32_t below, std::uint32_t rgb, int a) {
    const int belowA = static_cast<int>(below >> 24);
    // Coverage of the new colour plus what shows through from below. For example, a = 127 over an
    // opaque pixel gives 127 + 255 * 128 / 255 = 255.
    const int outA = a + belowA * (255 - a) / 255;
    // Both layers are transparent, so there is no colour to divide by outA.
    if (outA == 0) return 0;
    auto channel = [&](int shiftBelow, int shiftRgb) {
      const int top = static_cast<int>((rgb >> shiftRgb) & 0xFF);
      const int low = static_cast<int>((below >> shiftBelow) & 0xFF);
      // Straight alpha: the weighted colours are divided by the result's alpha. Over a transparent
      // pixel the lower term is 0 and the channel keeps its full value, top * a / a.
      return static_cast<std::uint32_t>((top * a + low * belowA * (255 - a) / 255) / outA);
    };
    // BGRA in memory: blue in the low byte.
    return channel(0, 0) | channel(8, 8) << 8 | channel(16, 16) << 16 | static_cast<std::uint32_t>(outA) << 24;
  }

  std::vector<std::uint32_t> pixels_;
  int size_;
  double scale_;
};

// Colours are 0xRRGGBB without alpha; every shape's alpha comes only from its sample coverage.
constexpr std::uint32_t kGreen = 0x2E9E3A, kDarkGreen = 0x1E6E28, kBlue = 0x2F6FD0, kRed = 0xD0302A,
                        kOrange = 0xE8901C, kYellow = 0xF2C94C, kDarkYellow = 0xC79A1E, kWhite = 0xFFFFFF,
                        kPaper = 0xF4F4F4, kNavy = 0x24406E, kEdge = 0x7A7A7A, kBrown = 0x9A5A2A;

void Document(TPainter& p) {
  // The grey outline is drawn first and the paper shape, inset by one unit, over it, which leaves
  // a one-unit border with a cut corner.
  p.Polygon({{3, 1}, {10, 1}, {13, 4}, {13, 15}, {3, 15}}, kEdge);
  p.Polygon({{4, 2}, {9.5, 2}, {12, 4.5}, {12, 14}, {4, 14}}, kPaper);
}

void Triangle(TPainter& p, std::uint32_t rgb) { p.Polygon({{4, 2}, {14, 8}, {4, 14}}, rgb); }

void Bars(TPainter& p, std::uint32_t rgb) {
  p.Rect(3.5, 2.5, 7, 13.5, rgb);
  p.Rect(9, 2.5, 12.5, 13.5, rgb);
}

void Note(TPainter& p, std::uint32_t rgb) {
  p.Ellipse(5, 12, 2.6, 2, rgb);
  p.Ellipse(12, 10.5, 2.6, 2, rgb);
  p.Rect(6.4, 2.5, 7.6, 12, rgb);
  p.Rect(13.4, 1, 14.6, 10.5, rgb);
  p.Polygon({{6.4, 2.5}, {14.6, 1}, {14.6, 3.5}, {6.4, 5}}, rgb);
}

void Film(TPainter& p) {
  p.Rect(1, 3, 15, 13, kEdge);
  for (int i = 0; i < 4; ++i) {
    // Four holes each 1.6 wide, one every 3.5 units, both at the top and at the bottom: the first
    // spans 2 to 3.6 and the last 12.5 to 14.1.
    p.Rect(2 + i * 3.5, 3.8, 3.6 + i * 3.5, 5, kPaper);
    p.Rect(2 + i * 3.5, 11, 3.6 + i * 3.5, 12.2, kPaper);
  }
  p.Rect(2.2, 6, 13.8, 10, kBlue);
}

// A small green plus at the lower right, for "new".
void Plus(TPainter& p) {
  // The white disc goes down first and clears a halo, so the plus stands apart from the shape
  // under it.
  p.Ellipse(12.5, 12.5, 3.4, 3.4, kWhite);
  p.Rect(11.8, 9.8, 13.2, 15.2, kGreen);
  p.Rect(9.8, 11.8, 15.2, 13.2, kGreen);
}

void Folder(TPainter& p) {
  p.Polygon({{1, 3}, {6, 3}, {7.5, 5}, {15, 5}, {15, 14}, {1, 14}}, kDarkYellow);
  p.Polygon({{1.8, 6.2}, {14.2, 6.2}, {14.2, 13.2}, {1.8, 13.2}}, kYellow);
}

// A square bracket of a range, open to the right ('[') or to the left (']'),
// its upright at x.
void Bracket(TPainter& p, double x, bool opensRight, std::uint32_t rgb) {
  const double arm = opensRight ? 3.5 : -3.5;
  p.Rect(x - 1, 1.5, x + 1, 14.5, rgb);
  // min and max keep left below right, since Rect covers nothing when left exceeds right. At x =
  // 13 opening left the arms span 9.5 to 13.
  p.Rect(std::min(x, x + arm), 1.5, std::max(x, x + arm), 3.5, rgb);
  p.Rect(std::min(x, x + arm), 12.5, std::max(x, x + arm), 14.5, rgb);
}

}  // namespace

std::vector<std::uint32_t> PaintProgramPixels(TProgramImage image, int size) {
  TPainter p(size);
  // Within each case the order of the calls sets which shape lies on top; Blank draws nothing and
  // stays fully transparent.
  switch (image) {
    case TProgramImage::NewConversion:
      Document(p);
      p.Rect(9, 6, 11.5, 15.5, kGreen);
      p.Rect(5.5, 9.5, 15, 12, kGreen);
      break;
    case TProgramImage::StartTask:
    // The start command and a running task share the green triangle, as pausing and a paused task
    // share the bars.
    case TProgramImage::TaskRunning:
      Triangle(p, kGreen);
      break;
    case TProgramImage::PauseTask:
    case TProgramImage::TaskPaused:
      Bars(p, kBlue);
      break;
    case TProgramImage::StopTask:
      p.Rect(3, 3, 13, 13, kRed);
      break;
    case TProgramImage::Blank:
      break;
    case TProgramImage::Homepage:
      // A house: the apex is at (8, 1.5) and the eaves at y 8 reach out to x 1 and 15, beyond the
      // walls at 3 and 13.
      p.Polygon({{8, 1.5}, {15, 8}, {13, 8}, {13, 14.5}, {3, 14.5}, {3, 8}, {1, 8}}, kOrange);
      p.Rect(6.5, 9.5, 9.5, 14.5, kBrown);
      break;
    case TProgramImage::NewAudioProfile:
      Note(p, kBlue);
      Plus(p);
      break;
    case TProgramImage::NewVideoProfile:
      Film(p);
      Plus(p);
      break;
    case TProgramImage::SaveProfiles:
      p.Polygon({{1.5, 1.5}, {12.5, 1.5}, {14.5, 3.5}, {14.5, 14.5}, {1.5, 14.5}}, kBlue);
      p.Rect(4, 1.5, 11.5, 6, kPaper);
      p.Rect(9, 2.3, 10.6, 5.2, kBlue);
      p.Rect(3.5, 8.5, 12.5, 14.5, kWhite);
      break;
    case TProgramImage::TaskError:
      p.Ellipse(8, 8, 7, 7, kRed);
      p.Line({5, 5}, {11, 11}, 2.2, kWhite);
      p.Line({11, 5}, {5, 11}, 2.2, kWhite);
      break;
    case TProgramImage::TaskFinished:
      p.Ellipse(8, 8, 7, 7, kGreen);
      p.Line({4.5, 8.5}, {7, 11}, 2.2, kWhite);
      p.Line({7, 11}, {11.8, 5}, 2.2, kWhite);
      break;
    case TProgramImage::RunningRoot:
      p.Ring(8, 8, 7, 4.2, kBlue);
      p.Polygon({{8, 5.2}, {12, 8}, {8, 10.8}}, kGreen);
      break;
    case TProgramImage::Category:
      Folder(p);
      break;
    case TProgramImage::PreviewPlay:
      p.Polygon({{4, 2}, {13.5, 8}, {4, 14}}, kGreen);
      break;
    case TProgramImage::PreviewPause:
      p.Rect(3.5, 2.5, 7, 13.5, kBlue);
      p.Rect(9, 2.5, 12.5, 13.5, kBlue);
      break;
    case TProgramImage::PreviewSetStart:
      // The range starts here: '[' with a flag going right.
      Bracket(p, 3, true, kNavy);
      p.Rect(7, 4, 8.3, 12, kDarkGreen);
      p.Polygon({{8.3, 4}, {14.5, 6.5}, {8.3, 9}}, kGreen);
      break;
    case TProgramImage::PreviewSetEnd:
      // The range ends here: an arrow running into ']'.
      p.Polygon({{1.5, 4}, {8.5, 8}, {1.5, 12}}, kRed);
      Bracket(p, 13, false, kNavy);
      break;
    case TProgramImage::AlertPicture:
      Folder(p);
      p.Ellipse(11, 11, 4.5, 4.5, kGreen);
      p.Line({8.8, 11.2}, {10.4, 12.8}, 1.4, kWhite);
      p.Line({10.4, 12.8}, {13.4, 9.2}, 1.4, kWhite);
      // The ring is drawn after the tick and reaches just past the disc's radius of 4.5, giving
      // the disc a dark rim.
      p.Ring(11, 11, 4.6, 4.1, kDarkGreen);
      break;
    case TProgramImage::ProductPicture:
      p.Ellipse(8, 8, 7.5, 7.5, kBlue);
      p.Ring(8, 8, 7.5, 6.6, kDarkGreen);
      p.Rect(3.5, 5.5, 9.5, 10.5, kWhite);
      p.Polygon({{9.5, 8}, {13, 5.5}, {13, 10.5}}, kWhite);
      break;
  }
  return p.Take();
}

}  // namespace lv
