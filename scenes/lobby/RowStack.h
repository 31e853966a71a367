#pragma once
// Stacks the rows under a scroll view's content from the top, one `step` apart in child order, and
// makes the content as tall as its rows so the view scrolls through them. Rows come and go while the
// lobby runs; the stack follows on the next frame.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace mopo {

class RowStack : public Component {
  MOPO_COMPONENT(RowStack)
 public:
  float step = 120.f;     // canvas units from one row's centre to the next
  float minHeight = 0.f;  // the content is never shorter than this (the view's height)

  void lateUpdate() override;

 private:
  // The rows as last laid out: rows removed and others added between two looks can be as many, and a
  // new row can sit where a removed one was.
  std::vector<Ref<GameObject>> laidOut_;
  bool first_ = true;
};

}  // namespace mopo
