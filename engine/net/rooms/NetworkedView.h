#pragma once
// A networked object's view: who owns it, its number in the room, the components whose state it
// streams, and its remote calls by name. RoomNetwork gives one to every object it creates, on the
// owner's device and on every copy.
//
// A template may carry its own NetworkedView (to set sendRate or list what it observes); otherwise
// RoomNetwork adds one. Observed components are listed in order, by the template or by the components
// themselves in start():
//
//   void verkkotiedot::start() {
//     view_ = gameObject().getComponent<net::rooms::NetworkedView>();
//     view_->observe(this);
//     view_->onRpc("kerrotulos", [this](const net::rooms::RpcCall& c) { kerrotulos(c.text(0)); });
//   }
//   void verkkotiedot::serialize(net::rooms::StreamRecord& s, const net::rooms::StreamInfo&) {
//     if (s.isWriting()) { s.writeInt(mopo); s.writeText(mymessage); s.writeFloat(pitch); }
//     else { mopo = s.readInt(); mymessage = s.readText(); pitch = s.readFloat(); dress(); }
//   }
//   view_->rpc("kerrotulos", {std::string("Sami")});   // runs here at once, then on every other device
//
// The owner's view writes a record of all its observed components, one after another, at sendRate
// records per second of real time, at the end of the frame. A copy reads each record as it arrives, in
// the input phase of the frame. A record whose values are not what the copy's components write (other
// types, another order, too few or too many) is dropped whole before any component reads it, with one
// warning per view; nothing crashes.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/net/rooms/Values.h"

namespace mopo::net::rooms {

class RoomNetwork;
class NetworkedView;

// One record of a view's stream: written on the owner's device, read on the others. Values are the
// codec's typed values; a vector is two floats. A read of the wrong kind or past the end returns 0,
// 0.0, false, "" or (0, 0) and marks the record bad (ok() false).
class StreamRecord {
 public:
  // Writing: appends to `out`.
  explicit StreamRecord(std::vector<Value>& out) : values_(&out), writing_(true) {}
  // Reading: hands out `in` in order.
  explicit StreamRecord(std::span<const Value> in) : in_(in), writing_(false) {}

  bool isWriting() const { return writing_; }
  bool isReading() const { return !writing_; }

  void writeInt(std::int32_t v) { put<std::int32_t>(v); }
  void writeFloat(float v) { put<float>(v); }
  void writeBool(bool v) { put<bool>(v); }
  void writeText(const std::string& v) { put<std::string>(v); }
  void writeVec(Vec2 v) {
    writeFloat(v.x);
    writeFloat(v.y);
  }

  std::int32_t readInt() { return take<std::int32_t>(); }
  float readFloat() { return take<float>(); }
  bool readBool() { return take<bool>(); }
  std::string readText() { return take<std::string>(); }
  Vec2 readVec() {
    const float x = readFloat();
    const float y = readFloat();
    return {x, y};
  }

  bool ok() const { return ok_; }
  // Reading: every value has been read.
  bool atEnd() const { return next_ == in_.size(); }

 private:
  template <class T>
  void put(const T& v) {
    if (values_) values_->emplace_back(std::in_place_type<T>, v);
  }
  template <class T>
  T take() {
    if (ok_ && next_ < in_.size())
      if (const T* t = std::get_if<T>(&in_[next_])) {
        ++next_;
        return *t;
      }
    ok_ = false;
    return T{};
  }
  std::vector<Value>* values_ = nullptr;
  std::span<const Value> in_;
  std::size_t next_ = 0;
  bool writing_;
  bool ok_ = true;
};

// What came with a record.
struct StreamInfo {
  const NetworkedView* view = nullptr;
  std::uint32_t sender = 0;   // the owner's actor number
  double sentTime = 0;        // seconds of service time when the owner wrote it (reading), or now
};

// A component whose state travels in its object's stream. serialize() is called with a writing record
// on the owner's device and with a reading record on every other device; it reads back exactly what it
// writes, in the same order. It is also called with a writing record on copies, to learn the shape of
// a record before one is read, so writing must change nothing.
class Observed {
 public:
  virtual ~Observed() = default;
  virtual void serialize(StreamRecord& stream, const StreamInfo& info) = 0;
};

// One remote call as it runs.
struct RpcCall {
  std::uint32_t sender = 0;      // the actor the service stamped (this device's own when it sent it)
  std::string senderNickname;    // "" when that player is no longer in the room
  std::vector<Value> arguments;

  // The argument at `index` of that kind, or 0, 0.0, false, "" when it is missing or of another kind.
  std::int32_t integer(std::size_t index) const;
  float number(std::size_t index) const;
  bool flag(std::size_t index) const;
  std::string text(std::size_t index) const;
};

using RpcHandler = std::function<void(const RpcCall&)>;

class NetworkedView : public Component {
  MOPO_COMPONENT(NetworkedView)

 public:
  // The service's cap on stream sends per second per object.
  static constexpr float kMaxSendRate = 60.f;

  NetworkedView() = default;
  ~NetworkedView() override;

  // Records per second the owner sends; a scene setting, held to at most kMaxSendRate. 0 sends none.
  float sendRate = 10.f;

  // Owned by this device's player. True on the creator's device from the moment instantiate() returns.
  bool isMine() const { return mine_; }
  // The owner's actor number in the room.
  std::uint32_t ownerActor() const { return owner_; }
  // The owner's room nickname, "" when the owner is not (or no longer) in the room.
  std::string ownerNickname() const;
  // The service's number for the object; 0 on the creator's device until the service has confirmed it.
  std::uint32_t objectId() const { return id_; }
  // The template the object was made from.
  const std::string& templateName() const { return templateName_; }

  // Adds a component to the stream, after the ones already observed. A component observed twice is
  // kept once; one that is removed drops out of the stream.
  void observe(Observed* component);
  std::size_t observedCount() const { return observed_.size(); }

  // Calls `method` with `arguments` on this object on every device of the room: on this one at once
  // (stamped with this player's actor), on the others when it arrives. Before the service has
  // confirmed the object, the call runs here at once and goes out once it has. Calls that come before
  // the object's components have started (and registered their handlers) run after the frame's starts.
  void rpc(const std::string& method, const std::vector<Value>& arguments = {});
  // The handler for calls of `method` on this object; registered in start(), one per method (a
  // second registration replaces the first). Calls of a method with no handler are ignored.
  void onRpc(const std::string& method, RpcHandler handler);

  // ---- for RoomNetwork ----
  void bind(RoomNetwork* network, std::uint32_t id, std::uint32_t owner, bool mine, std::string templateName);
  void confirm(std::uint32_t id) { id_ = id; }
  void detachNetwork() { network_ = nullptr; }
  // Writes the record of every observed component.
  void writeRecord(std::vector<Value>& out, const StreamInfo& info);
  // Reads a record into the observed components; false (and one warning per view) when it does not
  // have the shape they write. Before the components have started it is kept (the newest only) and
  // read after them.
  bool readRecord(std::span<const Value> record, const StreamInfo& info);
  void runRpc(const std::string& method, const RpcCall& call);
  // True when a record is due at real time `now` (seconds); moves the next send on.
  bool sendDue(double now);

  void onDestroy() override;
  // Calls and the newest record that came before the object's components had started run here,
  // after every start of the frame.
  void lateUpdate() override;

 private:
  struct Entry {
    Observed* observed;
    Ref<Component> alive;  // empty for an observed that is not a component
    bool isComponent;
  };
  struct Handler {
    std::string method;
    RpcHandler run;
  };
  void leaveNetwork();
  void prune();

  RoomNetwork* network_ = nullptr;
  std::uint32_t id_ = 0;
  std::uint32_t owner_ = 0;
  bool mine_ = true;
  std::string templateName_;
  std::vector<Entry> observed_;
  std::vector<Handler> handlers_;
  double nextSend_ = -1;
  bool warnedBadRecord_ = false;
  struct EarlyCall {
    std::string method;
    RpcCall call;
  };
  std::vector<EarlyCall> earlyCalls_;
  std::vector<Value> earlyRecord_;
  StreamInfo earlyInfo_;
  bool hasEarlyRecord_ = false;
  std::vector<Value> shape_;  // scratch for the shape check
};

}  // namespace mopo::net::rooms
