#include "game/garage/FPSDisplay.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/Screen.h"
#include "engine/ui/Overlay.h"

namespace mopo {

const TypeInfo& FPSDisplay::staticType() {
  static const TypeInfo t = TypeBuilder<FPSDisplay>("FPSDisplay").field("deltaTime", &FPSDisplay::deltaTime).build();
  return t;
}

std::string formatFixed(float value, int decimals) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  // d.dddddde+XX: the 7 significant digits and where the point goes.
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6e", static_cast<double>(std::fabs(value)));
  std::string digits{buf[0]};
  digits.append(buf + 2, 6);
  int point = std::atoi(buf + 9) + 1;  // digits before the decimal point

  // Keep the digits up to `decimals` after the point, rounding the first dropped one half up.
  int keep = point + decimals;
  if (keep < 0) {
    digits = "0";
    point = 1;
  } else if (keep < static_cast<int>(digits.size())) {
    bool up = digits[static_cast<std::size_t>(keep)] >= '5';
    digits.resize(static_cast<std::size_t>(keep));
    for (int i = keep - 1; up && i >= 0; --i) {
      if (digits[static_cast<std::size_t>(i)] == '9') {
        digits[static_cast<std::size_t>(i)] = '0';
      } else {
        ++digits[static_cast<std::size_t>(i)];
        up = false;
      }
    }
    if (up) {
      digits.insert(digits.begin(), '1');
      ++point;
    }
  }

  // Lay the digits out around the point, with zeros where they run short.
  auto digitAt = [&](int i) { return i >= 0 && i < static_cast<int>(digits.size()) ? digits[static_cast<std::size_t>(i)] : '0'; };
  std::string out;
  if (point <= 0) {
    out = "0";
  } else {
    for (int i = 0; i < point; ++i) out += digitAt(i);
  }
  if (decimals > 0) {
    out += '.';
    for (int i = 0; i < decimals; ++i) out += digitAt(point + i);
  }
  if (value < 0 && out.find_first_not_of("0.") != std::string::npos) out.insert(out.begin(), '-');
  return out;
}

std::string FPSDisplay::text(float dt) {
  return formatFixed(dt * 1000.f, 1) + " ms (" + formatFixed(1.f / dt, 0) + " fps)";
}

void FPSDisplay::start() {
  overlay_ = gameObject().getComponent<ui::Overlay>();
  if (!overlay_) overlay_ = &gameObject().addComponent<ui::Overlay>();
}

void FPSDisplay::update() {
  deltaTime += (time().unscaledDeltaTime - deltaTime) * 0.1f;
  drawOverlay();
}

// The text box in screen pixels: left 0, top H / 3, font size 2H / 40, red, upper-left aligned. The
// overlay takes canvas units, so the pixel values go through the canvas's fit to the screen.
void FPSDisplay::drawOverlay() {
  ui::Overlay* overlay = overlay_.get();
  if (!overlay) return;
  const Screen screen = screenOf(engine());
  const int w = screen.width;
  const int h = screen.height;
  const int top = h / 3;
  const int fontSize = h * 2 / 40;
  const CanvasMapping canvas = CanvasMapping::fit(w, h);
  TextStyle style;
  style.size = static_cast<float>(fontSize) / canvas.scale;
  style.color = {1, 0, 0, 1};
  style.align = HAlign::Left;
  style.valign = VAlign::Top;
  overlay->text(canvas.toCanvas({0.f, static_cast<float>(top)}), text(deltaTime), style);
}

}  // namespace mopo
