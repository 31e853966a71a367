#pragma once
// Ready-made effects. Each replaces the system's settings with a tuned look and waits for play();
// adjust fields afterwards for a variant. Sizes and speeds are in metres for the World pass; `unit`
// scales every distance (pass about 60 for a Ui-pass effect in canvas units and set settings.pass).
//
// Pictures used: "particle" (a soft round blob), "ray" (a long thin beam, base at the bottom) and
// "confetti" (a small square); without them the particles draw as plain rectangles.
namespace mopo {

class ParticleSystem;

// A burst of grey-brown soft puffs that swell and fade: landings, skids.
void makeDustPuff(ParticleSystem& system, float unit = 1.f);
// A continuous spray of brown bits thrown backwards and up, for the rear wheel of a bike facing +x.
// Put it on an object that follows the wheel without spinning with it, or the spray turns too.
void makeDirtSpray(ParticleSystem& system, float unit = 1.f);
// Golden rays fanned evenly around a point, slowly turning behind it: the "big air" moment.
// They move with the object (local space) and draw behind its neighbours (sorting order -10).
void makeLightRays(ParticleSystem& system, float unit = 1.f);
// A burst of colourful squares flung up that tumble and fall.
void makeConfetti(ParticleSystem& system, float unit = 1.f);

}  // namespace mopo
