/*
 * Polls the room's players on a repeating timer and rebuilds the whole score label each time, so
 * nothing from an earlier refresh stays on it.
 */
#include "game/online/PlayerOverviewPanel.h"

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/RefFields.h"
#include "engine/net/rooms/RoomNetwork.h"
#include "engine/ui/Text.h"
#include "game/online/KingRace.h"

namespace mopo {

const TypeInfo& PlayerOverviewPanel::staticType() {
  using P = PlayerOverviewPanel;
  static const TypeInfo info = TypeBuilder<P>("PlayerOverviewPanel")
                                   .readonly("playerlistss", [](const P& c) { return Value(refName(c.playerlistss)); })
                                   .op("refresh", &P::refresh)
                                   .build();
  return info;
}

void PlayerOverviewPanel::start() { invokeRepeating(&PlayerOverviewPanel::refresh, 1.f, 2.f); }

void PlayerOverviewPanel::refresh() {
  auto* rooms = engine().services().get<net::rooms::RoomNetwork>();
  // Without the label or the network service this turn does nothing, and the timer tries again at
  // the next one.
  if (!playerlistss || !rooms) return;
  std::vector<BoardRow> rows;
  for (const net::rooms::RoomPlayer& p : rooms->players()) rows.push_back({p.nickname, p.score});
  playerlistss->text = scoreBoardText(rows);
}

}  // namespace mopo
