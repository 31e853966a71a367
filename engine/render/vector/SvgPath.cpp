/*
 * Turns path text into a Path in one pass from left to right. The read loop picks the current
 * command and hands it to step, which pulls its numbers from the text and appends one segment. The
 * read position, the growing path and the last curve control point are shared state, so a reader
 * serves a single parse. The first failure writes the error text and ends the parse with no path.
 */
#include "engine/render/vector/SvgPath.h"

#include <cctype>
#include <charconv>
#include <cstring>

namespace mopo::vector {
namespace {

class PathReader {
 public:
  explicit PathReader(std::string_view text) : text_(text) {}

  std::optional<Path> read(std::string& error) {
    char command = 0;
    skipSeparators();
    while (pos_ < text_.size()) {
      char c = text_[pos_];
      if (std::isalpha(static_cast<unsigned char>(c))) {
        // The isalpha test above also keeps out a zero byte, which strchr would otherwise match
        // against the string's terminator.
        if (!std::strchr("MmLlHhVvQqTtCcSsZz", c))
          return fail(error, std::string("unknown command '") + c + "'");
        command = c;
        ++pos_;
      } else if (command == 0) {
        return fail(error, "path data must start with a command");
      } else if (command == 'Z' || command == 'z') {
        // Close reads no numbers, so repeating it here would never advance the position and the
        // loop would not end.
        return fail(error, "numbers after Z");
      }
      // After a move, further coordinate pairs are lines, as in SVG.
      if (!step(command, error)) return std::nullopt;
      // "M0 0 10 0 10 5" thus gives one move and two lines; the case is kept, so the pairs after m
      // stay relative.
      if (command == 'M') command = 'L';
      if (command == 'm') command = 'l';
      skipSeparators();
    }
    if (path_.empty()) return fail(error, "path data is empty");
    return path_;
  }

 private:
  bool step(char command, std::string& error) {
    bool rel = std::islower(static_cast<unsigned char>(command));
    // Taken once, before any point is read: all the points of a relative curve are offsets from
    // the segment's start, not from each other.
    Vec2 base = rel ? path_.current() : Vec2();
    char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(command)));
    Vec2 p[3];
    switch (upper) {
      case 'M':
        if (!points(p, 1, base, error)) return false;
        path_.moveTo(p[0]);
        lastControl_.reset();
        return true;
      case 'L':
        if (!points(p, 1, base, error)) return false;
        path_.lineTo(p[0]);
        lastControl_.reset();
        return true;
      case 'H':
      case 'V': {
        float v;
        if (!number(v, error)) return false;
        Vec2 cur = path_.current();
        if (upper == 'H')
          path_.lineTo({rel ? cur.x + v : v, cur.y});
        else
          path_.lineTo({cur.x, rel ? cur.y + v : v});
        lastControl_.reset();
        return true;
      }
      case 'Q':
        if (!points(p, 2, base, error)) return false;
        path_.quadTo(p[0], p[1]);
        lastControl_ = {p[0], 'Q'};
        return true;
      case 'T': {
        if (!points(p, 1, base, error)) return false;
        Vec2 control = reflectedControl('Q');
        path_.quadTo(control, p[0]);
        // The mirrored control is stored like a written one, so a run of T commands keeps
        // reflecting from one segment to the next.
        lastControl_ = {control, 'Q'};
        return true;
      }
      case 'C':
        if (!points(p, 3, base, error)) return false;
        path_.cubicTo(p[0], p[1], p[2]);
        // Only the second control point matters to a following S, as it sets the direction in
        // which this curve arrives.
        lastControl_ = {p[1], 'C'};
        return true;
      case 'S': {
        if (!points(p, 2, base, error)) return false;
        Vec2 control = reflectedControl('C');
        path_.cubicTo(control, p[0], p[1]);
        lastControl_ = {p[0], 'C'};
        return true;
      }
      default:  // Z
        path_.close();
        lastControl_.reset();
        return true;
    }
  }

  // The smooth commands mirror the previous control point of the same kind, else use the pen.
  Vec2 reflectedControl(char kind) const {
    // With the pen at (10,0) and the last control at (8,3), the mirrored control is (12,-3), which
    // carries the tangent on through the joint.
    Vec2 cur = path_.current();
    if (lastControl_ && lastControl_->second == kind) return cur * 2 - lastControl_->first;
    return cur;
  }

  bool points(Vec2* out, int count, Vec2 base, std::string& error) {
    for (int i = 0; i < count; ++i) {
      float x, y;
      if (!number(x, error) || !number(y, error)) return false;
      out[i] = base + Vec2(x, y);
    }
    return true;
  }

  bool number(float& value, std::string& error) {
    skipSeparators();
    std::size_t start = pos_;
    if (pos_ < text_.size() && text_[pos_] == '+') ++pos_;  // from_chars does not take '+'
    const char* first = text_.data() + pos_;
    const char* last = text_.data() + text_.size();
    auto [end, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || end == first) {
      // Steps back over a consumed '+', so the reported position is where the number should have
      // begun.
      pos_ = start;
      fail(error, "expected a number");
      return false;
    }
    // Parsing resumes where the number stopped, so separators are optional: "10-5" reads as 10 and
    // -5, and "1.5.5" as 1.5 and .5.
    pos_ = static_cast<std::size_t>(end - text_.data());
    return true;
  }

  void skipSeparators() {
    while (pos_ < text_.size() &&
           (std::isspace(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == ','))
      ++pos_;
  }

  std::nullopt_t fail(std::string& error, const std::string& message) const {
    error = message + " at character " + std::to_string(pos_ + 1);
    return std::nullopt;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  Path path_;
  std::optional<std::pair<Vec2, char>> lastControl_;
};

}  // namespace

std::optional<Path> parseSvgPath(std::string_view data, std::string& error) {
  return PathReader(data).read(error);
}

}  // namespace mopo::vector
