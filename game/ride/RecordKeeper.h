#pragma once
// Keeps the replay of a run that set records, for the back-end client to send with them: when the
// scene's tape has seen the run end, the run is handed to the RecordTapes of the runtime (where there
// are some: a profile on disk) for every board whose record it beat. It sits on the riding scene's
// object "recordkeeper"; replays being ridden again are never kept.
#include <optional>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/ride/RecordTapes.h"
#include "game/ride/RunResult.h"

namespace mopo {

class MobileCarController;
class RunTape;
struct Replay;

class RecordKeeper : public Component {
  MOPO_COMPONENT(RecordKeeper)
 public:
  void start() override;
  void lateUpdate() override;

 private:
  RecordTapes::SetRecords recordsSet(const RunResult& r) const;

  RecordTapes* tapes_ = nullptr;
  Ref<RunTape> tape_;
  Ref<MobileCarController> bike_;
  // The records as the run started; a run that ends above them set them.
  float record_ = 0;
  float bikeRecord_ = 0;
  bool done_ = false;
};

}  // namespace mopo
