#pragma once

// Draws a drawing's model space as a CAD program shows it: on a dark ground, every
// entity in its layer's colour, from the same entities and geometry as the DXF writer.

#include <QColor>
#include <QRectF>
#include <QTransform>

#include "platform/cad/cad.h"
#include "platform/cad/geometry.h"

class QPainter;

namespace platform::cad {

// The dark ground of model space.
extern const QColor kModelSpaceGround;

// The colour of a colour number of the drawing's layers (1 red, 2 yellow, ... 7 white
// on the dark ground, 8 and 9 greys, 10-249 the colour wheel, 250-255 greys).
QColor colourOf(int number);

// What a view shows: the point of the drawing at its centre and its pixels per unit.
struct View {
  double centreX = 0, centreY = 0;
  double scale = 50;

  // From drawing units to the pixels of a surface of `size` (y turned upwards).
  QTransform transform(const QSizeF& size) const;
  // The view that shows all of `extents` on a surface of `size`, with a margin round it.
  static View fitting(const Extents& extents, const QSizeF& size);
};

// What a drawing is painted on: the dark ground of model space, as the window shows it, or
// white paper, as a plot shows it: there every colour prints black, as a monochrome plot
// style plots it, so that light colours stay legible.
enum class Ground { Screen, Paper };

// Paints the ground and every entity of `drawing` through `view` onto a surface of `size`.
void paintDrawing(QPainter& painter, const Document& drawing, const View& view, const QSizeF& size,
                  Ground ground = Ground::Screen);

}  // namespace platform::cad
