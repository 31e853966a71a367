#pragma once
// The rider's bike: drive ramps and wheel motors, wheelie, air-time and flip counters, the run's coins,
// medal targets and progress, the player's records, and handles to the scene objects it drives.
//
// Sections of the .cpp: type table, start-up, physics step, frame step, pedal input, ride events.
// The drive rule itself is DriveStep; the end of a run (MobileCarControllerRunEnd.cpp) produces a
// RunResult whose consumers (RunResult.h) run in the late frame step.
//
// Fields are public and named as the game's data: templates and other components write them directly
// (bike->_speed = 900.f; the crash sensor sets _isFliped; the riding set-up sets target1..target3).
//
// The riding scene (index 1) must hold, by name: "Canvas" (parent of reward labels), "coins" (ui::Text),
// "coinsparent" (Animation), "mitalikuva" (ui::Image and Animation), "Fuel" (ui::Image), "FuelText" and
// "Warning" (ui::Text), "sound1" (sound1), "Accelerator" (nappikuva and kaasupolin), "FlipLeft"
// (nappikuva), "Main Camera" (a FollowsBike), "Rays" (ParticleSystem and a FollowsBike), and the movers
// "takaliikkuja", "takaliikkuja2", "etuliikkuja", "etuliikkuja2" (each a FollowsBike; TrackPieces.h).
// The bike's own object carries the body and the wheel joints; eturengas and takarengas each carry a
// rengaskoskee and a body.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "game/online/KingRace.h"
#include "game/online/OnlinePieces.h"
#include "game/ride/DriveStep.h"
#include "game/ride/PedalSource.h"
#include "game/ride/RunResult.h"

namespace mopo {

namespace audio {
struct AudioClip;
}
namespace ui {
class Image;
class Text;
}
class Animation;
class AudioSourceComponent;
class ParticleSystem;
class ProfileStore;
class Rigidbody2D;
class WheelJoint2D;
class rengaskoskee;
class sound1;
class verkkotiedot;
namespace net::rooms {
class NetworkedView;
class RoomNetwork;
}  // namespace net::rooms

class MobileCarController : public Component, public DriveState, public CrownClaims {
  MOPO_COMPONENT(MobileCarController)
 public:
  // ---- data, in the game's declaration order; the fields the physics step keeps (kaasulaskuri,
  // kaasulaskuri2, mytime, eturengasoliylhaal, mytimescore, odometer, ilmalaskuri, kaviilmassa,
  // tippuijuuri, tippuijuurilaskuri, restarttas, restarttimer) are those of DriveState ----
  float _speed = 0;            // scene value: motor speed scale; start adds 50 x engine stage
  float _rotationSpeed = 0;    // scene value: scale of the lifting torque
  float _fuel = 0;             // scene value: motors run only while above 0; AddFuel keeps it in 0..100
  float _fuelConsumption = 0;  // scene value, read by nothing
  const audio::AudioClip* _engineSound = nullptr;  // scene value: played once at start
  const audio::AudioClip* _impactSound = nullptr;  // scene value, read by nothing
  Ref<AudioSourceComponent> _srcEngine;            // scene value: its pitch follows the wheels
  Ref<AudioSourceComponent> _srcImpact;            // scene value, read by nothing
  Ref<ui::Image> _fuelImage;                       // "Fuel": total / next target
  Ref<ui::Text> _lowFuelText;                      // "FuelText": total "/" next target
  Ref<ui::Text> _warningFlipText;                  // "Warning": the wheelie label
  Ref<ParticleSystem> _impact;                     // scene value: dust puff
  Ref<ParticleSystem> rays;                        // the effect of "Rays"
  Ref<GameObject> raysobject;                      // "Rays"
  Ref<GameObject> eturengas;                       // scene value: front wheel (with a rengaskoskee)
  Ref<GameObject> takarengas;                      // scene value: rear wheel (with a rengaskoskee)
  Ref<Rigidbody2D> _rig;                           // the bike's body
  std::vector<Ref<WheelJoint2D>> _wheels;          // wheel joints of the body's object, in order
  Vec2 _input;                 // x: pedal input (1 throttle, -1 brake, 0 none); y: stored only
  int antaakaasua = 0;         // read by nothing
  bool _isFliped = false;      // crashed: the frame step ends the run on it
  Vec2 mass;                   // centre of mass, re-applied every frame; (0, -1) from start
  float myspeed = 0;           // 10 x body speed, refreshed every frame
  int kaasuarvo = 0;           // read by nothing
  int lentaa = 0;              // 1 while neither wheel touches
  int topspeed = 70;           // read by nothing
  Ref<GameObject> takatausta1, takatausta2, etutausta1, etutausta2;  // the four scenery movers
  Ref<ui::Text> coinstext;     // "coins"
  int coins = 0;               // the run's coin balance (profile "coins" at start)
  Ref<Animation> coinanimparent;  // pulse of "coinsparent"
  int target1 = 500, target2 = 600, target3 = 700;  // medal targets of the wheelie total
  int tomahdykset = 0;         // packets lost (delivery track)
  std::string mitalikuva2, mitalikuva3;  // scene values: medal pictures
  Ref<GameObject> mitalikuvakohde;       // "mitalikuva" (an Image and an Animation)
  int targetnumber = 0;        // medal stage of this run, 0..3, only grows
  float record = 0;            // best single wheelie on any bike
  float recordbike = 0;        // best single wheelie on this bike
  int moponumero = 0;          // scene value: the bike number
  int nayttirecordin = 0;      // read by nothing
  Ref<GameObject> sound1;      // the event-sound object "sound1"
  int maa = 0;                 // track number
  int moottoriuppi = 0;        // engine stage (slot 1)
  float keulintaarvo = 1;      // factor of the lifting torque
  float eturenkaanmassa = 1;   // front wheel mass while throttling
  float eturenkaanmassaalas = 3;  // front wheel mass with no pedal
  int tekivoltin = 0;          // 1 once this jump's flip is paid
  int elossa = 1;              // 1 while the run can still end
  float mydailyrecord = 0, mychaserecord = 0, mypacketrecord = 0;
  Ref<GameObject> pakettiparent;  // packet stack (delivery track)
  int ready = 0;                  // packet mode armed
  int ismultiplayer = 0;          // 1 in the online riding scene
  int selectedpart0 = 0, selectedpart1 = 0, selectedpart2 = 0, selectedpart3 = 0, selectedpart4 = 0;
  Ref<Component> verkkoView;      // networked view of this bike (online)
  float roomrecord = 0;           // best single wheelie in the room (online)
  Ref<GameObject> mylippu;        // own record flag (online)
  Ref<GameObject> mynametext;     // read by nothing
  std::vector<Ref<GameObject>> respawns;  // riders found by tag (online)
  Vec3 takataustapaikka1, takataustapaikka2, etutaustapaikka1, etutaustapaikka2;  // movers' start places
  float mykingix = 0, vastuskingix = 0;  // king race
  int oonkokingi = 0;                    // king race
  std::string kultainenpotta, normipotta;  // scene values: helmet pictures
  std::string myname;             // the player's display name
  // Scene values of the bike's own rules, from its definition.
  EnginePitchRange enginePitch = kNormalEnginePitch;  // how the engine sound follows the wheels
  int turbo = 0;                  // 1: the turbo blows off when the throttle is let go on boost
  float policeSpeedCut = 100;     // the chase car drives this much slower than the bike's _speed

  // ---- operations ----
  void start() override;
  void fixedUpdate() override;  // the physics step
  void update() override;       // the frame step
  void lateUpdate() override;   // hands a run's result to its consumers
  void onTriggerEnter(Collider2D& other) override;
  void onCollisionEnter(const Collision2D& collision) override;

  // Where each physics step's and frame's pedal input comes from; null for the live pedals and keys.
  // Not owned.
  void setPedalSource(PedalSource* source) { pedalSource_ = source; }

  void SetVerticalInput(int _value);
  void SetHorizontalInput(int _value);
  void AddFuel(float fuelCount);
  // The crown fanfare: the medal-change sound at once, 0.5 s and 1 s later.
  Routine soitakunkkuu();

  // The end of a run (MobileCarControllerRunEnd.cpp).
  void tallennarahat();  // bank coins and odometer into the profile store
  void leaderboardiinjutut();
  void leaderboardiinjutut2();
  void leaderboardiinjututB();
  void leaderboardiinjutut2B();
  void leaderboardiinjututBc();
  void leaderboardiinjutut2Bc();
  void restarttia();        // online restart at the start place
  Routine soitastomppii();  // the stomp sound 2.5 s later
  Routine poistasulut();    // a second after a restart the body moves again

  // The online race (MobileCarControllerOnline.cpp).
  void checkplayers();        // labels the other riders' flags and name tags
  void checkplayers3();       // publishes the own score
  Routine etsilippuni();      // a second after the own bike's start: its flag and name tag
  Routine etsilippuni2();     // a second after a copy's start: its owner's name tag follows it
  void restarttia2();         // crown check and back to the start
  Routine restarttia2c();     // a second later at the start, held still
  void etsikingi();           // crown check after an own attempt
  void kerrouuskunkku(const std::string& nimi) override;  // crown check against a claimant
  void voitinkai();           // victory
  void kerrotulos(const std::string& nimiaa);  // another rider won
  // The scene's crown-check and labelling only look at this device's flags through these.
  bool ownsObject(const GameObject& object) const;

  // The delivery track (MobileCarControllerDelivery.cpp, rules in DeliveryRun).
  Routine otakohdemaahan();  // arms the packet mode 1.2 s into the run
  void koskeenytrengas();    // a hard front landing throws one packet out
  Routine pakettikuolee();   // the crash 1 s after the fourth loss

  // The wheelie total: banked wheelies plus the one in progress.
  float total() const { return mytime + mytimescore; }
  // The result of this bike's latest run end once its consumers have had it; empty before.
  const std::optional<RunResult>& lastRunResult() const { return lastResult_; }

 private:
  // Start-up pieces, in the order the start runs them.
  void driveSetUp();
  void displaySetUp();
  void raysSetUp();

  // Pieces of the physics step.
  void showWheelie();
  void endWheelie();
  void driveWheels(float x);

  // Pieces of the frame step.
  void medalProgress();
  void medalChange(const std::string& picture, int stage);
  void showLabel(const char* templatePath);

  // The frame's pedal, asked for once a frame before its first step or its frame step.
  PedalSource& pedals() { return pedalSource_ ? *pedalSource_ : livePedals_; }
  void takeFrameInput();

  // Contact flags of the wheel watchers, read afresh at each test.
  int front() const;
  int rear() const;
  // False for a copy of another rider's bike in an online race.
  bool ownedHere() const;

  // The online race's pieces (MobileCarControllerOnline.cpp).
  void onlineStart();
  void ownBikeStart();
  void copyStart();
  void attemptEnd(bool longWheelie);
  void notice(const char* templatePath, Vec3 at, const std::string& text = {});
  void publishScore(float total);
  void crownOn();
  // Runs the crown check on the flags in the scene and keeps the flag positions it saw.
  CrownOutcome checkCrownNow();
  std::uint32_t ownerActor(const GameObject& object) const;
  std::string ownerNickname(const GameObject& object) const;
  std::string localNickname() const;
  void tellWinnerTo(GameObject& rider);

  // The end of a run (MobileCarControllerRunEnd.cpp); the results are made in RunResult.h.
  void finishRun();    // the finish trigger, while elossa is 1
  void crashRun();     // the frame step sees _isFliped while elossa is 1
  void dailyResult();  // a wheelie above 10 ends on the daily track
  void recordsOfWheelieInProgress();
  RunTally tally();    // the run's state that a result reads and changes, by reference
  void stopBike();
  void showResultAndHandOff(ModeBoard board);

  // What a label shows (its row or prefix, the rounded number, the target), so labels are rebuilt only
  // when that changes.
  struct ShownNumber {
    int row = -1;
    double whole = 0;
    int target = 0;
    bool operator==(const ShownNumber&) const = default;
  };
  ShownNumber medalShown_, coinsShown_, wheelieShown_;

  ProfileStore* profile_ = nullptr;
  Ref<verkkotiedot> stream_;  // the bike's state stream (online)
  Ref<net::rooms::NetworkedView> view_;  // the bike's networked view (online)
  net::rooms::RoomNetwork* rooms_ = nullptr;
  std::string recordBikeKey_;  // "record" + (moponumero + 1)
  Ref<rengaskoskee> frontWatch_, rearWatch_;
  Ref<Rigidbody2D> frontBody_;
  Ref<::mopo::sound1> sound_;
  Ref<GameObject> canvas_;
  Ref<ui::Image> medalImage_;
  Ref<Animation> medalAnim_;
  // The physics step's wheels, readings and motor commands, kept to spare an allocation per step.
  std::vector<WheelJoint2D*> liveWheels_;
  std::vector<WheelReading> wheelReadings_;
  std::vector<WheelCommand> wheelCommands_;
  LivePedals livePedals_;
  PedalSource* pedalSource_ = nullptr;
  std::int64_t inputFrame_ = -1;  // the frame whose pedal has been asked for
  // Run ends of this frame, for the late frame step; the latest one handed on.
  std::vector<RunResult> pendingResults_;
  std::optional<RunResult> lastResult_;
};

}  // namespace mopo
