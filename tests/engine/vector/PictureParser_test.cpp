// Reading art files: what a good file gives, and that every mistake is named precisely.
#include "engine/render/vector/PictureParser.h"

#include <gtest/gtest.h>

namespace mopo::vector {
namespace {

// "zeta" stands before "alpha" so that sorting by name would be noticed. It also uses "alpha"
// before that picture is defined, which the parser accepts because it stores only the name.
TEST(PictureParser, ReadsPicturesInFileOrderWithTheirLayers) {
  const char* json = R"({
    "palette": {"gold": "#ffcc00"},
    "pictures": {
      "zeta": {"size": [100, 50], "layers": [
        {"type": "circle", "r": 10, "fill": "gold@0.5", "stroke": {"color": "#000000", "width": 2, "cap": "butt"}},
        {"type": "group", "opacity": 0.5, "transform": {"translate": [5, 0], "rotate": 90}, "layers": [
          {"type": "path", "d": "M0 0 L10 0 L0 10 Z", "fill_rule": "evenodd",
           "fill": {"linear": [0, 0, 10, 0], "stops": [[0, "#ffffff"], [1, "gold"]]}}
        ]},
        {"use": "alpha", "transform": {"scale": 0.5}}
      ]},
      "alpha": {"size": [10, 10], "layers": [{"type": "roundbox", "size": [8, 8], "radius": [1, 2, 3, 4], "fill": "#123"}]}
    }
  })";
  // The palette is read first, in a pass of its own, because the pictures need it to resolve names
  // such as "gold".
  Palette palette = parsePalette(json, "test.json");
  ASSERT_EQ(palette.size(), 1u);
  std::vector<Picture> pictures = parsePictures(json, "test.json", palette);
  // Fatal, since the checks below index both pictures.
  ASSERT_EQ(pictures.size(), 2u);
  EXPECT_EQ(pictures[0].name, "zeta");  // file order, not sorted
  EXPECT_EQ(pictures[1].name, "alpha");
  EXPECT_EQ(pictures[0].size, Vec2(100, 50));
  EXPECT_EQ(pictures[0].file, "test.json");

  const auto& layers = pictures[0].layers;
  ASSERT_EQ(layers.size(), 3u);
  // std::get throws if the layer holds another kind of content, which fails the test, so the type
  // needs no check of its own.
  const auto& circle = std::get<ShapeLayer>(layers[0].content);
  // Both optionals are dereferenced below and must be known to be set.
  ASSERT_TRUE(circle.fill && circle.stroke);
  Color fill = std::get<Color>(*circle.fill);
  // The "@0.5" suffix sets the alpha and leaves the palette colour's other channels alone, as the
  // green check shows.
  EXPECT_FLOAT_EQ(fill.a, 0.5f);
  EXPECT_FLOAT_EQ(fill.g, 0xcc / 255.f);
  EXPECT_EQ(circle.stroke->style.cap, LineCap::Butt);
  EXPECT_FLOAT_EQ(circle.stroke->style.width, 2);

  const auto& group = std::get<GroupLayer>(layers[1].content);
  EXPECT_FLOAT_EQ(layers[1].opacity, 0.5f);
  // The point (1, 0) turns to (0, 1) and then moves to (5, 1). Shifting first would give (6, 0)
  // and then (0, 6).
  Vec2 moved = layers[1].transform.apply({1, 0});  // rotated a quarter turn, then shifted
  EXPECT_NEAR(moved.x, 5, 1e-5f);
  EXPECT_NEAR(moved.y, 1, 1e-5f);
  ASSERT_EQ(group.layers.size(), 1u);
  const auto& path = std::get<ShapeLayer>(group.layers[0].content);
  EXPECT_EQ(path.rule, FillRule::EvenOdd);
  EXPECT_TRUE(std::holds_alternative<LinearGradient>(*path.fill));

  // The reference is kept as text. Finding the picture it names is a later step, done by the
  // library.
  EXPECT_EQ(std::get<UseLayer>(layers[2].content).picture, "alpha");
}

TEST(PictureParser, TransformPivotTurnsAboutThatPoint) {
  const char* json = R"({"pictures": {"p": {"size": [10, 10], "layers": [
    {"type": "circle", "r": 1, "fill": "#fff", "transform": {"rotate": 180, "pivot": [5, 5], "translate": [1, 0]}}]}}})";
  // The transform is copied out of the temporary vector, which is gone after this statement. An
  // empty palette is enough because the fill is a literal colour.
  Transform2D t = parsePictures(json, "t.json", {})[0].layers[0].transform;
  // The pivot is unmoved by the turn, so only the translation acts on it: (5, 5) becomes (6, 5).
  Vec2 p = t.apply({5, 5});
  EXPECT_NEAR(p.x, 6, 1e-5f);
  EXPECT_NEAR(p.y, 5, 1e-5f);
  // Half a turn about (5, 5) takes (4, 5) to (6, 5), and the translation then gives (7, 5).
  Vec2 q = t.apply({4, 5});
  EXPECT_NEAR(q.x, 7, 1e-5f);
}

// Each broken file must fail with a message naming the file and, where there is one, the picture
// and the layer.
TEST(PictureParser, ErrorsNameTheFilePictureAndLayer) {
  // Every fragment in the list must occur in the message, in any order, so the rest of the wording
  // may change freely.
  struct Case {
    const char* json;
    std::vector<const char*> mentions;
  };
  // Layers count from 1, and nested ones are joined with " / " from the outside in. Characters in
  // path data count from 1 as well: in "M 0 0 K 1" the K is the seventh. Names in quotes appear
  // only for layers that have one. When adding a case, give it a single mistake, because parsing
  // ends at the exception and a second one might hide the first.
  const Case cases[] = {
      {R"({"pictures": {"p": )", {"bad.json", "not valid JSON"}},
      {R"([1, 2])", {"bad.json", "top level"}},
      {R"({"pictures": {"wheel": {"size": [10, 10], "layers": [
         {"type": "circle", "fill": "#fff"}, {"type": "circle", "name": "rim", "fill": "#fff"}]}}})",
       {"bad.json", "picture 'wheel'", "layer 1 (circle)", "missing 'r'"}},
      {R"({"pictures": {"wheel": {"size": [10, 10], "layers": [
         {"type": "circle", "r": 1, "fill": "#fff"}, {"type": "circle", "name": "rim", "r": -2, "fill": "#fff"}]}}})",
       {"picture 'wheel'", "layer 2 'rim' (circle)", "'r' must be greater than zero"}},
      {R"({"pictures": {"p": {"size": [10, 10], "layers": [{"type": "hexagon", "fill": "#fff"}]}}})",
       {"picture 'p'", "layer 1 (hexagon)", "unknown type 'hexagon'"}},
      {R"({"pictures": {"p": {"size": [10, 10], "layers": [{"type": "circle", "r": 1, "fill": "#ggg"}]}}})",
       {"layer 1 (circle)", "bad colour '#ggg'"}},
      {R"({"pictures": {"p": {"size": [10, 10], "layers": [{"type": "circle", "r": 1, "fill": "mauve"}]}}})",
       {"unknown colour 'mauve'"}},
      {R"({"pictures": {"p": {"size": [10, 10], "layers": [{"type": "circle", "r": 1, "fill": "#fff@2"}]}}})",
       {"bad alpha"}},
      {R"({"pictures": {"p": {"size": [10, 10], "layers": [{"type": "path", "name": "hull", "d": "M 0 0 K 1", "fill": "#fff"}]}}})",
       {"layer 1 'hull' (path)", "bad 'd'", "unknown command 'K' at character 7"}},
      {R"({"pictures": {"bike": {"size": [10, 10], "layers": [
         {"type": "circle", "r": 1, "fill": "#fff"},
         {"type": "group", "name": "body", "layers": [{"type": "polygon", "points": [[0, 0], [1, 1]], "fill": "#fff"}]}]}}})",
       {"picture 'bike'", "layer 2 'body' (group) / layer 1 (polygon)", "at least 3 points"}},
      {R"({"pictures": {"p": {"size": [10, 10], "layers": [{"type": "circle", "raduis": 1, "fill": "#fff"}]}}})",
       {"unknown key 'raduis'"}},
      {R"({"pictures": {"p": {"size": [10, 10], "layers": [{"type": "circle", "r": 1}]}}})",
       {"layer 1 (circle)", "neither 'fill' nor 'stroke'"}},
      {R"({"pictures": {"p": {"size": [10, 10], "layers": [{"type": "circle", "r": 1,
         "fill": {"linear": [0, 0, 1, 0], "stops": [[0.6, "#fff"], [0.2, "#000"]]}}]}}})",
       {"increasing order"}},
      {R"({"pictures": {"p": {"size": [10, 10], "layers": [{"type": "circle", "r": 1, "stroke": {"color": "#fff"}}]}}})",
       {"missing 'width'"}},
      {R"({"pictures": {"p": {"size": [10, 10], "layers": [{"type": "circle", "r": 1, "fill": "#fff",
         "transform": {"rotate": "left"}}]}}})",
       {"'rotate' must be a number"}},
      {R"({"pictures": {"p": {"size": [0, 10], "layers": []}}})", {"picture 'p'", "'size' must be positive"}},
      {R"({"pictures": {"p": {"size": [10, 10]}}})", {"picture 'p'", "missing 'layers'"}},
      {R"({"pictures": {"p": {"size": [10, 10], "layers": [{"use": 5}]}}})",
       {"layer 1 (use)", "'use' must be a string"}},
      {R"({"pictures": {"p": {"size": [10, 10], "layers": [7]}}})", {"layer 1", "must be an object"}},
  };
  for (const Case& c : cases) {
    try {
      // The file name is only a label for messages. The text comes from the case itself and
      // nothing is read from disk.
      parsePictures(c.json, "bad.json", {});
      // Reached only when nothing was thrown. The failure is not fatal, so the remaining cases
      // still run, and the JSON in the message tells which case it was.
      ADD_FAILURE() << "no error for " << c.json;
    } catch (const PictureError& e) {
      std::string message = e.what();
      // The file name must come first, which is stricter than the search for fragments below.
      EXPECT_TRUE(message.starts_with("bad.json")) << message;
      for (const char* m : c.mentions)
        EXPECT_NE(message.find(m), std::string::npos) << message << "\nlacks: " << m;
    }
  }
}

TEST(PictureParser, PaletteErrorsNameTheFileAndColour) {
  try {
    // A palette value has to be a colour in hex form, so a plain colour word is an error even
    // though layers may refer to palette entries by name.
    parsePalette(R"({"palette": {"gold": "yellow"}})", "colours.json");
    ADD_FAILURE() << "no error";
  } catch (const PictureError& e) {
    EXPECT_NE(std::string(e.what()).find("colours.json: palette colour 'gold'"), std::string::npos)
        << e.what();
  }
}

}  // namespace
}  // namespace mopo::vector
