/*
 * Loads the real lobby scene and checks the heights its room list gives to rows made from the
 * lobby's own template. Rows get their places during a frame, so every test adds rows, runs one
 * frame and only then reads heights. The expected numbers come from the step and the view size
 * found in the scene, not from fixed values.
 */
#include "scenes/lobby/RowStack.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/ui/ScrollView.h"
#include "game/Numbering.h"
#include "game/online/LobbyMainPanel.h"
#include "game/online/LobbyNames.h"
#include "scenes/GameRuntime.h"

namespace mopo {
namespace {

// The room list's content in a loaded lobby, and rows made from the lobby's own template.
struct RoomRows {
  GameRuntime game;
  GameObject* content = nullptr;
  float step = 0;

  RoomRows() {
    EXPECT_TRUE(game.engine().loadSceneNow(kLobbyScene));
    game.frames(1);
    auto* lobby = game.engine().scene()->find(Name(lobbynames::LobbyMainPanel))->getComponent<LobbyMainPanel>();
    lobby->SetActivePanel(lobbynames::RoomListPanel);
    content = lobby->RoomListContent.get();
    step = content->getComponent<RowStack>()->step;
  }
  std::vector<GameObject*> add(int count) {
    std::vector<GameObject*> rows;
    for (int i = 0; i < count; ++i)
      rows.push_back(game.engine().scene()->instantiate(lobbynames::RoomListEntryTemplate, {}, {}, content));
    return rows;
  }
  static std::vector<float> heights(const std::vector<GameObject*>& rows) {
    std::vector<float> y;
    for (GameObject* r : rows) y.push_back(r->localPosition().y);
    return y;
  }
};

TEST(RowStack, RowsStandOneStepApartFromTheTopAndTheContentGrowsWithThem) {
  RoomRows list;
  const float view = list.content->parent()->getComponent<ui::ScrollView>()->size.y;
  for (int count : {2, 6}) {
    std::vector<GameObject*> rows = list.add(count);
    list.game.frames(1);
    // Content shorter than the view takes the view's height, so a few rows still hang from the
    // top.
    const float height = std::max(view, list.step * static_cast<float>(count));
    EXPECT_FLOAT_EQ(list.content->parent()->getComponent<ui::ScrollView>()->contentHeight(), height);
    const std::vector<float> y = RoomRows::heights(rows);
    // Heights are measured from the content's middle: row 0 is centred half a step below the top
    // edge, row 1 one and a half.
    for (int i = 0; i < count; ++i) EXPECT_FLOAT_EQ(y[i], height / 2 - list.step * (i + 0.5f)) << count << " rows, row " << i;
    // Without this the first two rows would still be in the list when the six are added.
    for (GameObject* r : rows) r->destroy();
    list.game.frames(1);
  }
}

// The list holds three rows before and after the swap, so the row count alone doesn't show that
// the new ones need placing.
TEST(RowStack, RowsThatReplaceAsManyGoneOnesAreLaidOutAfresh) {
  RoomRows list;
  std::vector<GameObject*> old = list.add(3);
  list.game.frames(1);
  const std::vector<float> laid = RoomRows::heights(old);
  for (GameObject* r : old) r->destroy();
  list.game.frames(1);  // gone at the end of this frame
  std::vector<GameObject*> fresh = list.add(3);
  list.game.frames(1);
  EXPECT_EQ(RoomRows::heights(fresh), laid);
}

}  // namespace
}  // namespace mopo
