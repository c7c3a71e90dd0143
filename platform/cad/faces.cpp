#include "platform/cad/faces.h"

#include <QDirIterator>
#include <QFontDatabase>
#include <QHash>
#include <QRawFont>
#include <QStandardPaths>

namespace platform::cad {
namespace {

const QString kFallbackFile = "DejaVuSans.ttf";

// The font files of the machine by their file name, in lower case.
const QHash<QString, QString>& fontFiles() {
  static const QHash<QString, QString> files = [] {
    QHash<QString, QString> found;
    QStringList folders = QStandardPaths::standardLocations(QStandardPaths::FontsLocation);
    folders << "/usr/share/fonts"
            << "/usr/local/share/fonts";
    for (const QString& folder : folders) {
      QDirIterator it(folder, {"*.ttf", "*.otf"}, QDir::Files, QDirIterator::Subdirectories);
      while (it.hasNext()) {
        it.next();
        found.insert(it.fileName().toLower(), it.filePath());
      }
    }
    return found;
  }();
  return files;
}

// A font file's family and style as the application knows the file itself; the family is
// empty when the machine lacks the file. A family known by name alone would be whatever
// face the platform's font configuration gives for that name.
struct FileFace {
  QString family;
  QString style;
};

const FileFace& faceOfFile(const QString& file) {
  static QHash<QString, FileFace> faces;
  const auto known = faces.constFind(file.toLower());
  if (known != faces.constEnd()) return *known;
  FileFace face;
  const QString path = fontFiles().value(file.toLower());
  const QStringList families =
      path.isEmpty()
          ? QStringList()
          : QFontDatabase::applicationFontFamilies(QFontDatabase::addApplicationFont(path));
  if (!families.isEmpty()) {
    face.family = families.front();
    face.style = QRawFont(path, 100).styleName();
  }
  return *faces.insert(file.toLower(), face);
}

// `face` from its file, with `fallback`'s family next for the characters it lacks.
QFont fontOf(const FileFace& face, const FileFace& fallback) {
  QStringList families;
  for (const QString& family : {face.family, fallback.family})
    if (!family.isEmpty()) families << family;
  QFont font;
  if (!families.isEmpty()) font.setFamilies(families);
  font.setStyleName(face.style);
  return font;
}

}  // namespace

const QFont& styleFace(const std::string& file) {
  static QHash<QString, QFont> fonts;
  const QString name = QString::fromStdString(file);
  const auto known = fonts.constFind(name);
  if (known != fonts.constEnd()) return *known;
  const FileFace& fallback = faceOfFile(kFallbackFile);
  const FileFace& own = faceOfFile(name);
  QFont font = fontOf(own.family.isEmpty() ? fallback : own, fallback);
  font.setPixelSize(100);
  return *fonts.insert(name, font);
}

QFont commandLineFace() {
  QFont font = fontOf(faceOfFile("DejaVuSansMono.ttf"), faceOfFile(kFallbackFile));
  const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  if (fixed.pixelSize() > 0)
    font.setPixelSize(fixed.pixelSize());
  else
    font.setPointSizeF(fixed.pointSizeF());
  return font;
}

}  // namespace platform::cad
