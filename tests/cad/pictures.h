#pragma once

#include <QImage>
#include <QString>
#include <algorithm>
#include <cstdlib>
#include <filesystem>

// The share of clearly differing pixels that a picture may have and still be the same: what
// anti-aliasing leaves; a text or dimension moved goes beyond it. The window's faces come
// from their files, so that the same drawing gives the same picture on any desk.
constexpr double kPictureLimit = 0.002;

// Compares two pictures, tolerant to anti-aliasing: both are brought down to a quarter of
// `expected`'s size, and the share of the pixels that differ clearly there is given (0 to 1).
inline double pictureDifference(const QImage& actual, const QImage& expected) {
  if (actual.isNull() || expected.isNull()) return 1;
  const QSize small = expected.size() / 4;
  const auto shrink = [&](const QImage& image) {
    return image.convertToFormat(QImage::Format_RGB32)
        .scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  };
  const QImage a = shrink(actual), b = shrink(expected);
  int differing = 0;
  for (int y = 0; y < small.height(); ++y) {
    for (int x = 0; x < small.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      const int most = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                 std::abs(qBlue(p) - qBlue(q))});
      if (most > 48) ++differing;
    }
  }
  return static_cast<double>(differing) / (small.width() * small.height());
}

// Compares a picture the window drew with its reference in tests/cad/pictures. With
// ZENDAVO_UPDATE_PICTURES=1 in the environment the picture becomes the new reference.
inline double differenceFromReference(const std::filesystem::path& picture, const char* reference) {
  const QString referenceFile = QString(ZENDAVO_SOURCE_DIR "/tests/cad/pictures/") + reference;
  const QImage actual(QString::fromStdString(picture.string()));
  if (!actual.isNull() && qEnvironmentVariableIntValue("ZENDAVO_UPDATE_PICTURES") == 1)
    actual.save(referenceFile);
  return pictureDifference(actual, QImage(referenceFile));
}
