/*
 * Animates a label by counting physics steps: each step moves or scales it, then ages it and
 * destroys it once its age passes the limit. The text is looked up once at start, and a label
 * without one still rises, only without fading.
 */
#include "game/ride/coinlappu.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"

namespace mopo {

const TypeInfo& coinlappu::staticType() {
  static const TypeInfo t = TypeBuilder<coinlappu>("coinlappu")
                                .field("mytime", &coinlappu::mytime)
                                .field("maxtime", &coinlappu::maxtime)
                                .field("aarvo", &coinlappu::aarvo)
                                .field("isnewrecord", &coinlappu::isnewrecord)
                                .field("kasvaja", &coinlappu::kasvaja)
                                .field("iskypara", &coinlappu::iskypara)
                                .build();
  return t;
}

void coinlappu::start() { text_ = gameObject().getComponent<ui::Text>(); }

void coinlappu::fixedUpdate() {
  // 1. Motion: 22 stands still, 0 rises and fades, anything else grows.
  if (iskypara == 0 && isnewrecord != 22) {
    if (isnewrecord != 0) {
      kasvaja += 0.005f;
      gameObject().setLocalScale({kasvaja, kasvaja, kasvaja});
    } else {
      // With the default values the label goes in step 51 at an opacity of about 0.49, so it never
      // fades out fully.
      aarvo -= 0.01f;
      gameObject().translate({0, 0.1f, 0}, Space::Self);
      if (text_) text_->color = Color{1, 1, 1, aarvo};
    }
  }
  // 2. Lifetime.
  mytime += 1;
  if (mytime > maxtime) gameObject().destroy();
}

}  // namespace mopo
