#pragma once
// The dark card behind the result panel's board: shown only while the board or its place line has
// something to say. Ordinary tracks never fill the board, and an empty card beside the panel looked
// like a missing picture.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace mopo {

namespace ui {
class Image;
class Text;
}  // namespace ui

class BoardCard : public Component {
  MOPO_COMPONENT(BoardCard)
 public:
  Ref<ui::Text> board;
  Ref<ui::Text> place;

  void start() override;
  void update() override;

 private:
  ui::Image* back_ = nullptr;
};

}  // namespace mopo
