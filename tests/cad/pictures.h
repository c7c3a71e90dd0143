#pragma once

#include <QImage>
#include <QString>
#include <filesystem>

// Compares a picture the window drew with its reference in tests/cad/pictures, tolerant to
// anti-aliasing: both are brought down to a quarter of the reference's size, and the share
// of the pixels that differ clearly there is given (0 to 1). With ZENDAVO_UPDATE_PICTURES=1
// in the environment the picture becomes the new reference.
inline double differenceFromReference(const std::filesystem::path& picture, const char* reference) {
  const QString referenceFile = QString(ZENDAVO_SOURCE_DIR "/tests/cad/pictures/") + reference;
  const QImage actual(QString::fromStdString(picture.string()));
  if (actual.isNull()) return 1;
  if (qEnvironmentVariableIntValue("ZENDAVO_UPDATE_PICTURES") == 1) actual.save(referenceFile);
  const QImage expected(referenceFile);
  if (expected.isNull()) return 1;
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
