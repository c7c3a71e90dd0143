/*
 * Runs the Python audit script on a DXF file and turns the JSON it prints into Qt objects and
 * plain strings.
 */
#include "tests/drawings/dxf_read_back.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cstdio>

QJsonObject readBack(const std::filesystem::path& dxf) {
  const std::string command = "/usr/bin/python3 " ZENDAVO_SOURCE_DIR
                              "/tests/drawings/dxf_tool.py audit '" +
                              dxf.string() + "'";
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    pclose(pipe);
  }
  // Output that is missing or not valid JSON gives an empty object, not an error.
  return QJsonDocument::fromJson(QByteArray::fromStdString(out)).object();
}

std::vector<std::string> textsOn(const QJsonObject& drawing, const char* layer) {
  std::vector<std::string> texts;
  // An absent layer converts to an empty array, so the result is empty.
  for (const auto& text : drawing["texts"].toObject()[layer].toArray()) {
    texts.push_back(text.toString().toStdString());
  }
  return texts;
}
