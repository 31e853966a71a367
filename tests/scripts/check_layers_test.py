#!/usr/bin/env python3
"""scripts/check-layers on small trees: each case is one include in one file, and whether it must fail."""
import pathlib
import subprocess
import sys
import tempfile
import unittest

CHECK = sys.argv.pop(1) if len(sys.argv) > 1 else str(pathlib.Path(__file__).resolve().parents[2] / "scripts" / "check-layers")

# (file, included, passes)
CASES = [
    ("engine/core/Scene.cpp", "engine/core/Engine.h", True),
    ("engine/core/Engine.cpp", "engine/physics/PhysicsWorld.h", False),
    ("engine/core/Engine.cpp", "game/ride/MobileCarController.h", False),
    ("engine/physics/Rigidbody2D.cpp", "engine/core/Scene.h", True),
    ("engine/physics/Rigidbody2D.cpp", "engine/render/Camera.h", False),
    ("engine/render/Renderer.cpp", "engine/fx/ParticleSystem.h", True),
    ("engine/render/Renderer.cpp", "engine/net/HttpGet.h", False),
    ("engine/net/HttpGet.cpp", "engine/ui/Text.h", False),
    ("engine/net/rooms/TransformView.cpp", "engine/physics/Rigidbody2D.h", True),
    ("engine/physics/Rigidbody2D.cpp", "engine/net/rooms/RoomClient.h", False),
    ("engine/ads/HouseAds.cpp", "engine/ui/Button.h", True),
    ("engine/ui/Button.cpp", "engine/ads/AdService.h", False),
    ("engine/newpart/Thing.cpp", "engine/core/Log.h", False),
    ("engine/render/vector/Canvas.cpp", "../Renderer.h", False),
    ("engine/render/Renderer.cpp", "vector/Canvas.h", True),
    ("game/ride/kaasupolin.cpp", "game/profile/ProfileStore.h", True),
    ("game/ride/kaasupolin.cpp", "game/Numbering.h", True),
    ("game/ride/kaasupolin.cpp", "game/tracks/trackmanager.h", False),
    ("game/online/tulosoma.cpp", "game/ads/mainosnayta.h", False),
    ("game/ads/mainosnayta.cpp", "game/garage/GarageNames.h", True),
    ("game/race/Race.cpp", "game/garage/garagemenu.h", True),
    ("game/Numbering.h", "game/profile/ProfileStore.h", False),
    ("game/ride/kaasupolin.cpp", "scenes/GameRuntime.h", False),
    ("game/ride/kaasupolin.cpp", "app/Options.h", False),
    ("scenes/ride/RideScene.cpp", "game/ride/kaasupolin.h", True),
    ("scenes/ride/RideScene.cpp", "app/Options.h", False),
    ("app/main.cpp", "scenes/GameRuntime.h", True),
    ("services/backend/Server.cpp", "engine/net/HttpGet.h", True),
    ("services/backend/Server.cpp", "engine/audio/AudioClip.h", False),
    ("services/backend/Server.cpp", "game/profile/ProfileStore.h", False),
    ("services/rooms/Room.cpp", "scenes/GameRuntime.h", False),
]


def run(files):
    with tempfile.TemporaryDirectory() as tree:
        root = pathlib.Path(tree)
        for path, text in files.items():
            (root / path).parent.mkdir(parents=True, exist_ok=True)
            (root / path).write_text(text)
        return subprocess.run([sys.executable, CHECK, tree], capture_output=True, text=True)


class CheckLayers(unittest.TestCase):
    def test_each_include_against_the_rules(self):
        for path, target, passes in CASES:
            with self.subTest(file=path, include=target):
                r = run({path: f'// x\n#include "{target}"\n'})
                self.assertEqual(r.returncode == 0, passes, r.stdout + r.stderr)
                if not passes:
                    self.assertIn(f"{path}:2: includes {target}", r.stderr, "names the file and line")


if __name__ == "__main__":
    unittest.main()
