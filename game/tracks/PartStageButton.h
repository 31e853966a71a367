#pragma once
// A stage button of the garage's bike preview: when the preview changes bike, each of its stage
// buttons is told which bike it now fits. The garage's buttons implement it, so the preview needs no
// garage header.

namespace mopo {

class PartStageButton {
 public:
  virtual void fitsBike(int bike) = 0;

 protected:
  ~PartStageButton() = default;
};

}  // namespace mopo
