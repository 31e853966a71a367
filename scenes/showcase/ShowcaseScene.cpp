/*
 * Builds the showcase scene in code: a small world with sprites, particle effects and tweens, and
 * over it a canvas with three panels of controls. buildWorld() runs first and returns pointers to
 * what it made; buildShowcase() copies them into the director, then the panel builders bind their
 * buttons to the director's methods and give it the widgets it updates. Clip names, sound indices
 * and the scroll travel set here are relied on by the director, so a change to them has to be
 * matched there. The small helpers at the top return the new component, so callers can adjust it
 * further.
 */
#include "scenes/showcase/ShowcaseScene.h"

#include <string>
#include <vector>

#include "engine/audio/AudioSourceComponent.h"
#include "engine/core/Engine.h"
#include "engine/fx/Animation.h"
#include "engine/fx/ParticlePresets.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "engine/ui/Anchor.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Look.h"
#include "engine/ui/Overlay.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widgets.h"
#include "game/showcase/ShowcaseNames.h"
#include "scenes/showcase/GroundStrip.h"
#include "scenes/showcase/ScreenFade.h"
#include "scenes/showcase/ShowcaseDirector.h"

namespace mopo {
namespace {

// The world is laid out with the ground's top at y = 0; the camera frames it between the side panels.
constexpr float kCameraY = 2.85f;
const Color kSky = Color::rgb(0x7CC3EE);
const Color kHeading = Color::rgb(0xFFC531);
const Color kSoftText = Color::rgb(0xE9F3FF, 0.85f);
const Color kBarBack = Color::rgb(0x0B1330, 0.75f);

// Positions are sprite centres: the bike, 2.71 high at y 1.36, has its lower edge at about 0, on
// the ground line. A higher order draws nearer the front.
SpriteRenderer& sprite(Scene& scene, const char* name, const char* picture, Vec3 position, Vec2 size, int order = 0) {
  GameObject& o = scene.createObject(name);
  o.setPosition(position);
  auto& s = o.addComponent<SpriteRenderer>(picture);
  s.setSize(size);
  s.order = order;
  return s;
}

TextMesh& worldText(Scene& scene, const char* name, std::string text, Vec3 position, float size) {
  GameObject& o = scene.createObject(name);
  o.setPosition(position);
  auto& t = o.addComponent<TextMesh>(std::move(text));
  t.size = size;
  t.bold = true;
  t.outline = true;
  t.order = 20;
  return t;
}

// The preset runs before the system is returned, so a caller's own settings, such as a sorting
// order, must be made afterwards or the preset could overwrite them.
ParticleSystem& effect(Scene& scene, const char* name, Vec3 position, void (*preset)(ParticleSystem&, float), float unit) {
  GameObject& o = scene.createObject(name);
  o.setPosition(position);
  auto& p = o.addComponent<ParticleSystem>();
  preset(p, unit);
  return p;
}

// A panel drawn as a smooth rounded box with a faint light rim: the panel picture only suits its own
// proportions, and these panels are far taller or wider.
// `anchor` is the point of the screen that `position` counts from (the rim too).
GameObject& roundedPanel(GameObject& canvas, const char* name, Vec2 size, Vec3 position, Vec2 anchor) {
  // The rim is a sibling of the panel, made first so that it lies behind. It is 6 units larger in
  // both directions, which leaves 3 showing on each side, and its corner radius is 3 larger to
  // keep the border evenly wide around the corners.
  GameObject& rim = canvas.scene().createObject(std::string(name) + "Rim", &canvas);
  rim.setLocalPosition(position);
  auto& edge = rim.addComponent<ui::Image>();
  edge.size = size + Vec2{6, 6};
  edge.color = Color::rgb(0xFFFFFF, 0.22f);
  edge.cornerRadius = ui::look::kPanelRadius + 3.f;
  // Decoration only, so it must not catch pointer input.
  edge.raycastTarget = false;
  GameObject& o = ui::makePanel(canvas, name, size, position);
  auto& image = *o.getComponent<ui::Image>();
  image.setPicture("");
  image.color = Color::rgb(0x14213D, 0.9f);
  image.cornerRadius = ui::look::kPanelRadius;
  // Both need the same anchor, or the rim would part from its panel when the screen size changes.
  ui::anchorTo(rim, anchor);
  ui::anchorTo(o, anchor);
  return o;
}

ui::Text& label(GameObject& parent, const char* name, std::string text, Vec2 size, float fontSize, Vec3 position,
                HAlign align = HAlign::Center) {
  auto& t = *ui::makeLabel(parent, name, std::move(text), size, fontSize, position).getComponent<ui::Text>();
  t.align = align;
  return t;
}

ui::Text& heading(GameObject& panel, const char* text, float y) {
  ui::Text& t = label(panel, "Heading", text, {300, 44}, 32, {0, y, 0});
  t.bold = true;
  t.outline = true;
  t.color = kHeading;
  return t;
}

// A button bound to one of the director's operations on `target`.
template <class F>
ui::Button& button(GameObject& parent, const char* name, const char* caption, Vec2 size, Vec3 position,
                   GameObject& target, F ShowcaseDirector::*operation, Arg arg = {}, float fontSize = 0.f) {
  // F is deduced from the member pointer, so the same helper binds operations without parameters
  // and playSound(int), whose clip number travels in `arg`. A fontSize of 0 keeps the size
  // makeButton() chose. Setting another one relies on the caption being a child named "Text", as
  // the lookup is not checked.
  GameObject& o = ui::makeButton(parent, name, caption, size, position);
  auto& b = *o.getComponent<ui::Button>();
  ui::bind(b.onClick, target, operation, std::move(arg));
  if (fontSize > 0.f) o.findChild("Text")->getComponent<ui::Text>()->fontSize = fontSize;
  return b;
}

ui::Image& bar(GameObject& parent, const char* name, Vec2 size, Vec3 position, Color fill, float amount) {
  // Two images of the same size and place: a dark back that stays whole and, created after it, the
  // coloured fill that setFillAmount() cuts. A radius of half the height rounds the ends fully.
  // The fill is what is returned, so the caller can animate it.
  GameObject& back = parent.scene().createObject(std::string(name) + "Back", &parent);
  back.setLocalPosition(position);
  auto& b = back.addComponent<ui::Image>();
  b.size = size;
  b.color = kBarBack;
  b.cornerRadius = size.y * 0.5f;
  b.raycastTarget = false;
  GameObject& o = parent.scene().createObject(name, &parent);
  o.setLocalPosition(position);
  auto& i = o.addComponent<ui::Image>();
  i.size = size;
  i.color = fill;
  i.cornerRadius = size.y * 0.5f;
  i.raycastTarget = false;
  i.setFillAmount(amount);
  return i;
}

ui::Image& picture(GameObject& parent, const char* name, const char* pictureName, Vec2 size, Vec3 position, float fill = 1.f) {
  GameObject& o = parent.scene().createObject(name, &parent);
  o.setLocalPosition(position);
  auto& i = o.addComponent<ui::Image>(pictureName);
  i.size = size;
  i.preserveAspect = true;
  i.raycastTarget = false;
  i.setFillAmount(fill);
  return i;
}

// Carries the pointers from buildWorld() to buildShowcase(), where they are copied into the
// director's references. It owns nothing and is dropped when the build ends.
struct World {
  ParticleSystem *dust, *dirt, *rays, *confetti;
  Animation *pulse, *fade, *slide, *spin;
  ScreenFade* screenFade;
};

World buildWorld(Scene& scene) {
  World w{};
  GameObject& cam = scene.createObject(showcasenames::MainCamera);
  cam.setPosition({0, kCameraY, -10});
  auto& camera = cam.addComponent<Camera>();
  camera.isMain = true;
  camera.orthographicSize = 5.f;
  camera.backgroundColor = kSky;
  w.screenFade = &cam.addComponent<ScreenFade>();

  // Scenery, back to front.
  sprite(scene, "HillFar", "hill", {-5.5f, 1.2f, 0}, {13, 6.5f}, -30);
  sprite(scene, "HillFar2", "hill", {6.f, 0.9f, 0}, {12, 6}, -30).flipX = true;
  sprite(scene, "Cloud", "cloud", {4.2f, 6.1f, 0}, {2.4f, 1.5f}, -25);
  // The starting x of -3 holds only until the director plays "Drift", which moves the cloud from
  // -10 to 10 at the same height of 5.4.
  SpriteRenderer& drifter = sprite(scene, "DriftingCloud", "cloud", {-3.f, 5.4f, 0}, {3.f, 1.875f}, -24);
  sprite(scene, "Tree", "tree", {-6.1f, 1.45f, 0}, {2.4f, 3.f}, -20);
  sprite(scene, "Tree2", "tree", {5.4f, 1.2f, 0}, {1.9f, 2.4f}, -20);
  // Left at the default position, so the strip's top edge is the y = 0 that the rest of the world
  // is laid out on.
  GameObject& ground = scene.createObject("Ground");
  ground.addComponent<GroundStrip>();

  // The bike with its name tag, kicking up dirt from the rear wheel.
  sprite(scene, "mopo", "bike", {-0.45f, 1.36f, 0}, {3.f, 2.71f}, 5);
  worldText(scene, "NameTag", "Rider", {-0.3f, 2.9f, 0}, 0.42f);
  w.dirt = &effect(scene, "DirtSpray", {-1.55f, 0.1f, 0}, makeDirtSpray, 1.f);
  w.dust = &effect(scene, "DustPuff", {-1.3f, 0.15f, 0}, makeDustPuff, 1.f);
  // One above the bike's order of 5, so the puff drifts in front of it.
  w.dust->settings.sortingOrder = 6;

  // The finish flag with its label and confetti.
  sprite(scene, "Finish", "flag_finish", {2.75f, 0.98f, 0}, {2.f, 2.f}, 2);
  worldText(scene, "FinishText", "FINISH", {2.95f, 2.3f, 0}, 0.36f);
  w.confetti = &effect(scene, "ConfettiBurst", {2.9f, 0.4f, 0}, makeConfetti, 0.8f);
  // In front of the flag, pickups and bike, yet below the world texts at 20.
  w.confetti->settings.sortingOrder = 10;

  // Pickups, each driven by one tween, and the big coin's light rays.
  SpriteRenderer& bigCoin = sprite(scene, "BigCoin", "coin10", {1.25f, 4.55f, 0}, {1.2f, 1.2f}, 3);
  // Placed from the coin's own position, so moving the coin in this function takes the rays along;
  // they are not parented to it.
  w.rays = &effect(scene, "LightRays", bigCoin.gameObject().position(), makeLightRays, 0.55f);
  SpriteRenderer& coin = sprite(scene, "Coin", "coin", {-2.55f, 3.6f, 0}, {0.8f, 0.8f}, 3);
  SpriteRenderer& medal = sprite(scene, "Medal", "medal_gold", {-1.1f, 5.35f, 0}, {1.f, 1.f}, 3);
  SpriteRenderer& fuel = sprite(scene, "Fuel", "fuel", {3.05f, 3.85f, 0}, {0.85f, 0.85f}, 3);

  // The clip names here and below are the keys the director plays by; a renamed clip has to be
  // renamed there too.
  w.pulse = &medal.gameObject().addComponent<Animation>();
  w.pulse->addClip(AnimationClip::scalePulse("Pulse", 0.6f, 1.35f));
  w.fade = &fuel.gameObject().addComponent<Animation>();
  // "Out" ends at the 0.15 where "In" begins, so the change-over does not jump. Together they take
  // 1.4 s, which fits within the director's default cycle of 2.5 s.
  w.fade->addClip(AnimationClip::fade("Out", 0.7f, 1.f, 0.15f, Ease::InOutQuad));
  w.fade->addClip(AnimationClip::fade("In", 0.7f, 0.15f, 1.f, Ease::InOutQuad));
  w.slide = &drifter.gameObject().addComponent<Animation>();
  // 20 units in 16 s, a steady 1.25 per second; linear easing keeps the speed even for the whole
  // pass.
  w.slide->addClip(AnimationClip::slide("Drift", 16.f, {-10.f, 5.4f, 0}, {10.f, 5.4f, 0}, Ease::Linear).looping());
  w.spin = &coin.gameObject().addComponent<Animation>();
  // 720 degrees are two whole turns, so the coin ends facing as it began.
  w.spin->addClip(AnimationClip::spin("Flip", 1.2f, 720.f, SpinAxis::Y, Ease::OutQuad));
  return w;
}

void buildWidgets(GameObject& canvas, ShowcaseDirector& director, GameObject& target) {
  // Position counts from the left edge of the screen: the centre at 175 less half the width of 330
  // leaves a 10 unit margin.
  GameObject& panel = roundedPanel(canvas, "Widgets", {330, 610}, {175, -15, 0}, {-0.5f, 0});
  heading(panel, "Widgets", 265);
  label(panel, "About", "Labels in any size and colour,\nwith line breaks.", {290, 50}, 19, {0, 218, 0}).color = kSoftText;

  label(panel, "FuelLabel", "Fuel", {90, 30}, 22, {-100, 168, 0}, HAlign::Left);
  bar(panel, "FuelBar", {190, 24}, {50, 168, 0}, Color::rgb(0x5FC23E), 0.65f);
  label(panel, "BoostLabel", "Boost", {90, 30}, 22, {-100, 130, 0}, HAlign::Left);
  // The 0.5 is only a starting value, since the director's update() sets the fill each frame.
  director.boostBar = &bar(panel, "BoostBar", {190, 24}, {50, 130, 0}, Color::rgb(0xFF8D3A), 0.5f);

  // Stars filled to 1, 1/2 and 0: the fill amount on a picture.
  picture(panel, "Star", "star", {60, 60}, {-72, 76, 0});
  // The empty star goes in first and the half-filled one over it at the same spot, so the missing
  // half shows the empty picture.
  picture(panel, "HalfStarBack", "star_empty", {60, 60}, {0, 76, 0});
  picture(panel, "HalfStar", "star", {60, 60}, {0, 76, 0}, 0.5f);
  picture(panel, "EmptyStar", "star_empty", {60, 60}, {72, 76, 0});

  // The clip is looked up by its sound name and passed as the int that playSound() takes, so the
  // button keeps its sound if the list is reordered.
  button(panel, "EnabledButton", "Enabled", {140, 56}, {-75, 10, 0}, target, &ShowcaseDirector::playSound,
         static_cast<int>(sounds::soundIndex(sounds::kButtonClick)), 24);
  button(panel, "DisabledButton", "Disabled", {140, 56}, {75, 10, 0}, target, &ShowcaseDirector::playSound,
         static_cast<int>(sounds::soundIndex(sounds::kButtonClick)), 24)
      .interactable = false;

  GameObject& field = ui::makeInputField(panel, "NameField", "Your name", {290, 54}, {0, -60, 0});
  auto& input = *field.getComponent<ui::InputField>();
  input.setCharacterLimit(12);
  input.setTextWithoutNotify("Rider");

  GameObject& drop = ui::makeDropdown(panel, "TrackChoice", {"Easy track", "Normal track", "Hard track"}, {290, 54},
                                      {0, -126, 0});
  auto& dropdown = *drop.getComponent<ui::Dropdown>();
  // Index 1 is "Normal track". Setting it without notifying means no listener writes the label, so
  // the text below has to name the same choice by hand.
  dropdown.setValueWithoutNotify(1);
  ui::Text& chosen = label(panel, "Chosen", "Chosen: Normal track", {290, 30}, 19, {0, -172, 0});
  chosen.color = kSoftText;
  // The listener holds references it can test rather than the local C++ references, so it does
  // nothing if the label or the dropdown is gone when the event arrives.
  Ref<ui::Text> chosenRef(&chosen);
  Ref<ui::Dropdown> dropRef(&dropdown);
  dropdown.onValueChanged.listen([chosenRef, dropRef](const Arg&) {
    if (chosenRef && dropRef) chosenRef->text = "Chosen: " + dropRef->caption();
  });

  button(panel, "FadeScreen", "Fade screen", {290, 56}, {0, -232, 0}, target, &ShowcaseDirector::fadeScreen,
         {}, 26);
  label(panel, "Hint", "Tap, drag, type: it all works.", {290, 26}, 17, {0, -282, 0}).color = kSoftText;
}

void buildSounds(GameObject& canvas, ShowcaseDirector& director, GameObject& target) {
  GameObject& panel = roundedPanel(canvas, "Sounds", {330, 610}, {-175, -15, 0}, {0.5f, 0});
  heading(panel, "Sounds", 265);
  ui::Text& playing = label(panel, "NowPlaying", "Tap a sound to play it", {290, 30}, 19, {0, 224, 0});
  playing.color = kSoftText;
  director.nowPlaying = &playing;

  // Two columns of clip buttons in a list taller than its view.
  constexpr float kRow = 60.f, kViewHeight = 470.f;
  // Adding 1 before halving rounds up, so an odd last clip still gets a row: 20 clips make 10
  // rows, and 19 do as well.
  constexpr int kRows = static_cast<int>(sounds::kAll.size() + 1) / 2;
  // The extra 10 is a margin of 5 above the first row and 5 below the last; 10 rows make 610.
  const float contentHeight = kRows * kRow + 10.f;
  GameObject& view = ui::makeScrollView(panel, "SoundList", {296, kViewHeight}, contentHeight, {-6, -35, 0});
  auto& scroll = *view.getComponent<ui::ScrollView>();
  GameObject& content = *scroll.contentObject();
  for (std::size_t index = 0; index < sounds::kAll.size(); ++index) {
    int i = static_cast<int>(index);
    float x = i % 2 == 0 ? -73.f : 73.f;
    // Content coordinates start at the centre with y upwards. For 10 rows, clips 0 and 1 share y =
    // 305 - 5 - 30 = 270, and the last row lies at -270.
    float y = contentHeight * 0.5f - 5.f - kRow * (static_cast<float>(i / 2) + 0.5f);
    std::string name = "Sound_" + std::string(sounds::kAll[index]);
    // The loop index is both the label's index and the argument for playSound(), so caption and
    // sound stay paired.
    button(content, name.c_str(), ShowcaseDirector::buttonLabel(index), {138, 50}, {x, y, 0}, target,
           &ShowcaseDirector::playSound, i, 21);
  }
  director.soundList = &scroll;

  // A slim scroll indicator beside the list.
  GameObject& track = panel.scene().createObject("ScrollTrack", &panel);
  track.setLocalPosition({153, -35, 0});
  auto& trackImage = track.addComponent<ui::Image>();
  trackImage.size = {6, kViewHeight};
  trackImage.color = kBarBack;
  trackImage.cornerRadius = 3;
  trackImage.raycastTarget = false;
  // The handle takes the same share of the track as the view does of the content: 470 * 470 / 610
  // is about 362. The content must stay taller than the view; at 7 rows (430) the handle would
  // outgrow the track and the travel turn negative.
  float handleHeight = kViewHeight * kViewHeight / contentHeight;
  // A child of the track, so its local y counts from the track's centre, which is what the
  // director's update() expects.
  GameObject& handle = panel.scene().createObject("ScrollHandle", &track);
  auto& handleImage = handle.addComponent<ui::Image>();
  handleImage.size = {6, handleHeight};
  handleImage.color = Color::rgb(0xFFC531, 0.9f);
  handleImage.cornerRadius = 3;
  handleImage.raycastTarget = false;
  director.scrollHandle = &handleImage;
  // The travel is what the handle leaves free, about 108 for 10 rows. The director moves it by
  // half of that either way, so its ends just meet the track's ends.
  director.scrollTrackHeight = kViewHeight - handleHeight;
}

void buildEffectButtons(GameObject& canvas, GameObject& target) {
  // Anchored to the bottom edge: the centre 77 up less half the height of 138 leaves 8 units below
  // the panel.
  GameObject& panel = roundedPanel(canvas, "Effects", {574, 138}, {0, 77, 0}, {0, -0.5f});
  struct Entry {
    const char* caption;
    void (ShowcaseDirector::*operation)();
  };
  using D = ShowcaseDirector;
  // Effects fill the upper row and tweens the lower. The loop below counts to 4 for both tables,
  // so they must keep the same length and the loop must change with them.
  const Entry effects[] = {{"Dust", &D::playDust},
                           {"Dirt", &D::toggleDirt},
                           {"Rays", &D::playRays},
                           {"Confetti", &D::playConfetti}};
  const Entry tweens[] = {
      {"Pulse", &D::playPulse}, {"Fade", &D::playFade}, {"Slide", &D::playSlide}, {"Spin", &D::playSpin}};
  for (int i = 0; i < 4; ++i) {
    // Columns lie at -207, -69, 69 and 207; a step of 138 with buttons 128 wide leaves gaps of 10.
    float x = -207.f + 138.f * static_cast<float>(i);
    // The caption doubles as the object's name, so captions should stay distinct within the panel.
    button(panel, effects[i].caption, effects[i].caption, {128, 50}, {x, 31, 0}, target, effects[i].operation, {}, 22);
    button(panel, tweens[i].caption, tweens[i].caption, {128, 50}, {x, -31, 0}, target, tweens[i].operation, {}, 22);
  }
}

}  // namespace

void buildShowcase(Scene& scene) {
  // Must come first, as the director is wired from what it returns.
  World world = buildWorld(scene);

  GameObject& host = scene.createObject(showcasenames::Showcase);
  auto& director = host.addComponent<ShowcaseDirector>();
  // The director's start() plays the dirt and the slide straight away, so the references have to
  // be set before it runs.
  director.dust = world.dust;
  director.dirt = world.dirt;
  director.rays = world.rays;
  director.confetti = world.confetti;
  director.pulse = world.pulse;
  director.fade = world.fade;
  director.slide = world.slide;
  director.spin = world.spin;
  director.screenFade = world.screenFade;
  // Speaker and overlay sit on the director's own object. `director` is used again after these are
  // added, so it relies on components keeping their address.
  director.speaker = &host.addComponent<AudioSourceComponent>();
  director.overlay = &host.addComponent<ui::Overlay>();

  GameObject& canvas = ui::makeCanvas(scene, showcasenames::Canvas);
  ui::Text& title = label(canvas, "Title", "Mopo showcase", {600, 56}, 44, {0, -42, 0});
  // The anchor is the top edge, so y = -42 means 42 units below it; with a height of 56 the title
  // starts 14 units from the edge.
  ui::anchorTo(title.gameObject(), {0, 0.5f});
  title.bold = true;
  title.outline = true;
  // The panel builders get the director to store widgets in, and its host object as the target the
  // button bindings call into.
  buildWidgets(canvas, director, host);
  buildSounds(canvas, director, host);
  buildEffectButtons(canvas, host);
}

// Only hands over the builder function under the scene's index and name; no object is created
// here.
void registerShowcase(Engine& engine) { engine.registerScene(kShowcaseSceneIndex, kShowcaseSceneName, buildShowcase); }

}  // namespace mopo
