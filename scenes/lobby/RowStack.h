#pragma once
// Stacks the rows under a scroll view's content from the top, one `step` apart in child order, and
// makes the content as tall as its rows so the view scrolls through them. Rows come and go while the
// lobby runs; the stack follows on the next frame.
#include "engine/core/Component.h"

namespace mopo {

class RowStack : public Component {
  MOPO_COMPONENT(RowStack)
 public:
  float step = 120.f;     // canvas units from one row's centre to the next
  float minHeight = 0.f;  // the content is never shorter than this (the view's height)

  void lateUpdate() override;

 private:
  int laidOut_ = -1;
};

}  // namespace mopo
