/*
 * Draws a string under its object's transform, and exposes its text and style to the type system
 * by name. The style is built afresh from the public fields on each draw, so a changed field shows
 * at the next draw with nothing to invalidate.
 */
#include "engine/render/TextMesh.h"

#include "engine/core/GameObject.h"

namespace mopo {

const TypeInfo& TextMesh::staticType() {
  static const TypeInfo info = TypeBuilder<TextMesh>("TextMesh")
                                   .field("text", &TextMesh::text)
                                   .field("size", &TextMesh::size)
                                   .field("color", &TextMesh::color)
                                   .field("align", &TextMesh::align)
                                   .field("bold", &TextMesh::bold)
                                   .field("outline", &TextMesh::outline)
                                   .field("sortingOrder", &TextMesh::order)
                                   .op("setText", &TextMesh::setTextOp)
                                   .build();
  return info;
}

void TextMesh::draw(DrawContext& context) {
  // Empty text leaves before the transform is asked for or a style is built.
  if (text.empty()) return;
  TextStyle style;
  style.size = size;
  style.color = color;
  style.align = align;
  style.bold = bold;
  style.outline = outline;
  context.drawText(text, gameObject().localToWorld(), {}, style);
}

}  // namespace mopo
