#pragma once
// The police chase's catch from the bike's side. The chase car's body carries the tag "police"; either
// catch crashes the rider, and which part of the bike hit the car decides what becomes of the car.
namespace mopo {

class GameObject;
class Rigidbody2D;
class Scene;

bool isChaseCar(const GameObject& other);

// The bike's body hit the car: its throttle is cut and it stays in the scene.
void caughtByBody(GameObject& car);

// A wheel hit the car: its body is frozen and the scene object "police" is removed.
void caughtByWheel(Scene& scene, Rigidbody2D* carBody);

}  // namespace mopo
